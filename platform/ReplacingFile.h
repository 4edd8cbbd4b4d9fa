// A file written under a temporary name beside its target and renamed over the target once
// complete, so a reader never sees half a file. Shared by the property-list writers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Who may read a file that replaces another. A shared file is made as the user's umask says
// (documents, styles, results), or keeps the mode of the file it replaces. A private file
// (settings, requests that carry the user's text) is the user's alone: 0600, whatever the
// mask or the mode of the file it replaces.
enum class FileAccess { Shared, Private };

}  // namespace platform

namespace platform::detail {

class ReplacingFile {
public:
    // Creates the temporary file. Throws PlistError (naming the target) when it cannot.
    explicit ReplacingFile(std::filesystem::path target, FileAccess access = FileAccess::Shared);
    // Removes the temporary file unless it was committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const std::filesystem::path& target() const { return target_; }

    // A failed write, close or rename removes the temporary file and throws PlistError;
    // the object is then spent.
    void write(std::string_view bytes);
    void commit();

private:
    [[noreturn]] void fail(const char* step);

    std::filesystem::path target_;
    std::string temp_;
    int fd_ = -1;
};

}  // namespace platform::detail
