#include "platform/ReplacingFile.h"

#include "platform/PropertyList.h"

#include <cerrno>
#include <cstdint>
#include <random>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

ReplacingFile::ReplacingFile(std::filesystem::path target, FileAccess access) : target_(std::move(target)) {
    // Not mkstemp: its file is 0600 whatever the umask, and the umask cannot be read without
    // changing it, for every thread at once. Opened with the wanted mode, the file gets what
    // the umask lets through.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}() ^ (std::uint64_t(::getpid()) << 32)};
    const mode_t mode = access == FileAccess::Private ? 0600 : 0666;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = target_.string() + ".";
        for (int i = 0; i < 6; ++i) temp_ += kLetters[random() % (sizeof kLetters - 1)];
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temp_.clear();
        fail("create");
    }
    // A shared file keeps the mode of the file it replaces; a private one is the user's alone
    // even where it replaces a file that was not.
    struct stat st {};
    if (access == FileAccess::Private)
        ::fchmod(fd_, 0600);
    else if (::stat(target_.c_str(), &st) == 0)
        ::fchmod(fd_, st.st_mode & 07777);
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
