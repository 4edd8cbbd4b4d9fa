#include "platform/ReplacingFile.h"

#include "platform/PropertyList.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <set>
#include <cstdint>
#include <random>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// "<target>." and six letters or digits: the name a temporary file takes beside its target
// (the one Qt's own saving files take too), which removeStaleTemporaries() knows.
// Never six small letters alone: a user's "<document>.backup" is no temporary file of ours.
std::string temporaryNameFor(const std::filesystem::path& target) {
    thread_local std::mt19937_64 random{std::random_device{}() ^ (std::uint64_t(::getpid()) << 32)};
    for (;;) {
        std::string name = target.string() + ".";
        bool notAWord = false;
        for (int i = 0; i < 6; ++i) {
            const char c = kLetters[random() % (sizeof kLetters - 1)];
            notAWord |= !(c >= 'a' && c <= 'z');
            name += c;
        }
        if (notAWord) return name;
    }
}

}  // namespace

ReplacingFile::ReplacingFile(std::filesystem::path target, FileAccess access) : target_(std::move(target)) {
    // Not mkstemp: its file is 0600 whatever the umask, and the umask cannot be read without
    // changing it, for every thread at once. Opened with the wanted mode, the file gets what
    // the umask lets through.
    const mode_t mode = access == FileAccess::Private ? 0600 : 0666;
#ifdef O_TMPFILE
    // A file without a name until it is whole: a process killed while it writes leaves nothing
    // behind. Where the file system cannot make one, a named file it is.
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    if (::access("/proc/self/fd", X_OK) == 0) fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#endif
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = temporaryNameFor(target_);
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
    if (temp_.empty()) {
        // The file without a name gets one beside the target, then the target's.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 100 && temp_.empty(); ++attempt) {
            std::string name = temporaryNameFor(target_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temp_ = std::move(name);
            else if (errno != EEXIST)
                fail("link");
        }
        if (temp_.empty()) fail("link");
    }
    // Renamed while still open: a temporary file that no process holds is one a killed save
    // left behind (removeStaleTemporaries), never one on its way to its name.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) fail("rename");
    temp_.clear();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail("close");
}

}  // namespace platform::detail

namespace platform {

namespace {

bool isTemporaryNameOf(const std::string& name, const std::string& target) {
    if (name.size() != target.size() + 7 || name.compare(0, target.size(), target) != 0 || name[target.size()] != '.')
        return false;
    bool notAWord = false;
    for (std::size_t i = target.size() + 1; i < name.size(); ++i) {
        const char c = name[i];
        const bool small = c >= 'a' && c <= 'z';
        if (!(small || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
        notAWord |= !small;
    }
    // Six small letters may be a word the user chose ("<document>.backup"): left alone.
    return notAWord;
}

// The files among `candidates` that a live process holds open (as far as this user may see).
std::set<std::string> heldOpen(const std::set<std::string>& candidates) {
    std::set<std::string> held;
    DIR* processes = ::opendir("/proc");
    if (!processes) return candidates;  // cannot tell: keep them all
    while (dirent* process = ::readdir(processes)) {
        if (!std::isdigit(static_cast<unsigned char>(process->d_name[0]))) continue;
        const std::string fds = std::string("/proc/") + process->d_name + "/fd";
        DIR* dir = ::opendir(fds.c_str());
        if (!dir) continue;
        while (dirent* fd = ::readdir(dir)) {
            if (fd->d_name[0] == '.') continue;
            char link[4096];
            const ssize_t n = ::readlink((fds + "/" + fd->d_name).c_str(), link, sizeof link - 1);
            if (n <= 0) continue;
            const std::string path(link, std::size_t(n));
            if (candidates.count(path)) held.insert(path);
        }
        ::closedir(dir);
    }
    ::closedir(processes);
    return held;
}

}  // namespace

int removeStaleTemporaries(const std::vector<std::filesystem::path>& targets) {
    std::set<std::string> candidates;
    for (const std::filesystem::path& target : targets) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
        if (ec || !absolute.has_parent_path()) continue;
        const std::string name = absolute.filename().string();
        for (std::filesystem::directory_iterator it(absolute.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            if (!isTemporaryNameOf(entry, name)) continue;
            struct stat st {};
            if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
            candidates.insert(it->path().string());
        }
    }
    if (candidates.empty()) return 0;
    const std::set<std::string> held = heldOpen(candidates);
    int removed = 0;
    for (const std::string& path : candidates)
        if (!held.count(path) && ::unlink(path.c_str()) == 0) ++removed;
    return removed;
}

}  // namespace platform
