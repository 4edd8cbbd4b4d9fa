// Runs the built textengine program and collects what it reports.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct EngineRun {
    int status = -1;         // exit status, -1 when it did not exit normally
    std::string output;      // standard output
    std::string errors;      // standard error
    std::vector<std::string> lines() const;
};

// `environment` entries replace or add to the test's own environment. A job still running
// after `secondsAllowed` is killed (status -1).
EngineRun runTextEngine(const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& environment = {}, int secondsAllowed = 300);

// A fresh directory for one test's files, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name, const std::string& content = "") const;  // writes it
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The style plist of the sample installation (medical edition).
std::string sampleStylePlist();
