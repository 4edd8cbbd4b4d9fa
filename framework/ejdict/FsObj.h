// The file stream object of the dictionary library: binary, read-only or read-and-write,
// opened per operation and closed at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace ejdict {

class FsObj {
public:
    FsObj() = default;
    FsObj(const FsObj&) = delete;
    FsObj& operator=(const FsObj&) = delete;
    ~FsObj() { close(); }

    // Closes first and clears the error state. The file must exist; it is never truncated.
    bool open(const std::string& path, bool readOnly);
    // Opens for reading and writing, creating or truncating the file.
    bool openNew(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    bool seek(std::uint64_t offset);
    // Reads up to n bytes; fewer at the end of the file. Sets the error state on a read error.
    std::size_t read(void* buffer, std::size_t n);
    // All n bytes or false.
    bool readExact(void* buffer, std::size_t n) { return read(buffer, n) == n; }
    bool write(const void* buffer, std::size_t n);
    // Hands the written bytes to the system and, with `durable`, to the disk.
    bool flush(bool durable = false);
    std::optional<std::uint64_t> size();
    bool failed() const { return failed_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
};

// Opens a stream that may not exist yet (null gives false), as the library's `OpenFsObj`.
bool OpenFsObj(FsObj* stream, const std::string& path, bool readOnly);
bool NewOpenFsObj(FsObj* stream, const std::string& path);

}  // namespace ejdict
