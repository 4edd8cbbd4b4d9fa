// A file written under a temporary name beside its target and renamed over the target once
// complete, so a reader never sees half a file. Shared by the property-list writers.
#pragma once

#include "platform/FileAccess.h"

#include <filesystem>
#include <string>
#include <string_view>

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
