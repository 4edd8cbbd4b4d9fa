// The fuzz build as the README runs it: every libFuzzer target the build makes can be run by
// scripts/fuzz.py, and a target that reads the sample installation builds it first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = ORVANTIDE_SOURCE_DIR;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct FuzzTarget {
    fs::path directory;  // relative to the root
    std::string cmake;   // the CMakeLists.txt that makes it
    std::vector<std::string> sources;
};

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The targets linked with libFuzzer, by the helper or by hand.
std::map<std::string, FuzzTarget> cmakeFuzzTargets() {
    std::map<std::string, FuzzTarget> targets;
    const std::regex helper(R"(orvantide_fuzz_target\(\s*(\w+)\s+SOURCES\s+([^)]*?)\s+LIBS)");
    const std::regex byHand(R"(target_link_options\(\s*(\w+)\s+PRIVATE\s+-fsanitize=fuzzer[,) ])");
    const std::regex executable(R"(add_executable\(\s*(\w+)\s+([^)]*)\))");
    for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.starts_with("build") || name.starts_with("."))) {
            it.disable_recursion_pending();
            continue;
        }
        if (name != "CMakeLists.txt") continue;
        const std::string text = readText(it->path());
        const fs::path directory = fs::relative(it->path().parent_path(), kRoot);
        std::map<std::string, std::vector<std::string>> executables;
        for (std::sregex_iterator m(text.begin(), text.end(), executable), end; m != end; ++m)
            executables[(*m)[1]] = words((*m)[2]);
        for (std::sregex_iterator m(text.begin(), text.end(), helper), end; m != end; ++m)
            targets[(*m)[1]] = {directory, text, words((*m)[2])};
        for (std::sregex_iterator m(text.begin(), text.end(), byHand), end; m != end; ++m)
            targets[(*m)[1]] = {directory, text, executables[(*m)[1]]};
    }
    return targets;
}

struct ScriptTarget {
    std::string directory, fixtures;
};

std::map<std::string, ScriptTarget> scriptTargets() {
    const std::string script = readText(kRoot / "scripts" / "fuzz.py");
    const std::regex entry(R"re("(\w+)": \("([^"]+)", "([^"]+)", "(?:hex|raw)"\))re");
    std::map<std::string, ScriptTarget> targets;
    for (std::sregex_iterator m(script.begin(), script.end(), entry), end; m != end; ++m)
        targets[(*m)[1]] = {(*m)[2], (*m)[3]};
    return targets;
}

}  // namespace

// The script knew ten of the fifteen targets: `fuzz.py run` refused the others.
TEST(FuzzBuildFaults, TheScriptRunsEveryFuzzTargetFromItsBuildFolder) {
    const auto made = cmakeFuzzTargets();
    const auto known = scriptTargets();
    EXPECT_GE(made.size(), 15u);
    for (const auto& [name, target] : made) {
        SCOPED_TRACE(name);
        const auto it = known.find(name);
        ASSERT_NE(it, known.end()) << "scripts/fuzz.py does not know it";
        EXPECT_EQ(it->second.directory, target.directory.string());
        // The fixtures lie in the target's own directory's test data.
        EXPECT_TRUE(it->second.fixtures.starts_with(target.directory.string() + "/tests/data/")) << it->second.fixtures;
    }
    for (const auto& [name, target] : known) EXPECT_TRUE(made.count(name)) << name << ": no such target";
}

// A fuzz build is made target by target: a target whose harness reads the sample installation
// (a library to seed from, a book to open) must have it built, or it aborted at start or ran
// without the book.
TEST(FuzzBuildFaults, TargetsThatReadTheSampleInstallationBuildIt) {
    int readers = 0;
    for (const auto& [name, target] : cmakeFuzzTargets()) {
        SCOPED_TRACE(name);
        bool reads = std::regex_search(target.cmake, std::regex("target_compile_definitions\\(" + name +
                                                                "[^)]*ORVANTIDE_SAMPLE_ROOT"));
        for (const std::string& source : target.sources) {
            const std::string text = readText(kRoot / target.directory / source);
            if (text.find("resolveInstallPath") != std::string::npos) reads = true;
        }
        if (!reads) continue;
        ++readers;
        EXPECT_TRUE(std::regex_search(target.cmake, std::regex("add_dependencies\\(" + name +
                                                               "\\s[^)]*\\b(sample_\\w+|ejdict_sample)\\b")))
            << "it reads the sample installation without building it";
    }
    EXPECT_GE(readers, 2);
}
