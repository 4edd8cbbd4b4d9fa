/*
 * Wraps one C stream and keeps an error flag beside it. Opening closes the former stream first; a
 * seek, read, write or flush that the C library fails sets the flag, which stays until the stream
 * is closed. Switching between reading and writing needs a seek or flush in between, as C requires
 * of update streams.
 */
#include "framework/ejdict/FsObj.h"

#include <cerrno>
#include <unistd.h>

namespace ejdict {

bool FsObj::open(const std::string& path, bool readOnly) {
    close();
    path_ = path;
    file_ = std::fopen(path.c_str(), readOnly ? "rb" : "r+b");
    return file_ != nullptr;
}

bool FsObj::openNew(const std::string& path) {
    close();
    path_ = path;
    file_ = std::fopen(path.c_str(), "w+b");
    return file_ != nullptr;
}

void FsObj::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    failed_ = false;
}

bool FsObj::seek(std::uint64_t offset) {
    if (!file_ || offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
        failed_ = true;
        return false;
    }
    return true;
}

std::size_t FsObj::read(void* buffer, std::size_t n) {
    if (!file_) return 0;
    std::size_t got = std::fread(buffer, 1, n, file_);
    // A short count at the end of the file is no error; ferror tells the two apart.
    if (got < n && std::ferror(file_)) failed_ = true;
    return got;
}

bool FsObj::write(const void* buffer, std::size_t n) {
    if (!file_) return false;
    if (std::fwrite(buffer, 1, n, file_) != n) {
        failed_ = true;
        return false;
    }
    return true;
}

bool FsObj::flush(bool durable) {
    if (!file_) return false;
    // fsync covers only what the system already holds, so fflush must come first.
    if (std::fflush(file_) != 0 || (durable && ::fsync(fileno(file_)) != 0)) {
        failed_ = true;
        return false;
    }
    return true;
}

std::optional<std::uint64_t> FsObj::size() {
    if (!file_) return std::nullopt;
    // This leaves the position at the end of the file, so seek again before reading.
    if (fseeko(file_, 0, SEEK_END) != 0) return std::nullopt;
    off_t end = ftello(file_);
    if (end < 0) return std::nullopt;
    return static_cast<std::uint64_t>(end);
}

bool OpenFsObj(FsObj* stream, const std::string& path, bool readOnly) {
    return stream && stream->open(path, readOnly);
}

bool NewOpenFsObj(FsObj* stream, const std::string& path) { return stream && stream->openNew(path); }

}  // namespace ejdict
