#include "platform/ReplacingFile.h"

#include "platform/PropertyList.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
    temp_ = target_.string() + ".XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
        temp_.clear();
        fail("create");
    }
    // Keep the mode of the file being replaced; a new file is readable by all, writable by us.
    struct stat st {};
    ::fchmod(fd_, ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void ReplacingFile::fail(const char* step) {
    int e = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    throw PlistError("cannot write property list " + target_.string() + ": " + step + ": " + std::strerror(e));
}

void ReplacingFile::write(std::string_view bytes) {
    if (fd_ < 0) {
        errno = EBADF;
        fail("write");
    }
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ReplacingFile::commit() {
    if (fd_ < 0) {
        errno = EBADF;
        fail("close");
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail("close");
    if (::rename(temp_.c_str(), target_.c_str()) != 0) fail("rename");
    temp_.clear();
}

}  // namespace platform::detail
