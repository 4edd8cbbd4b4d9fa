/*
 * Reads and replaces whole files through raw POSIX descriptors, so that the type check made in
 * reading applies to the very file that was opened, and a write either puts a complete file under
 * the name or leaves the old one there.
 */
#include "apps/rezovarev/core/TSCacheFiles.h"

#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rezovarev {

std::optional<QByteArray> readCacheFile(const QString& path) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging before the type check can
    // turn it away.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

bool writeCacheFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    platform::TempFile temp;
    try {
        // The temporary file lies in the target's own folder because rename() cannot move a file
        // across file systems.
        temp = platform::makeTempFileIn(QFile::encodeName(target.absolutePath()).toStdString(),
                                        "." + QFile::encodeName(target.fileName()).toStdString() + ".");
    } catch (const std::exception&) {
        return false;
    }
    bool written = true;
    for (qsizetype at = 0; written && at < bytes.size();) {
        const ssize_t n = ::write(temp.fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) written = false;
        else at += n;
    }
    // close() can report a write error that was delayed until then, so it counts before the
    // rename.
    if (::close(temp.fd) != 0) written = false;
    if (written && std::rename(temp.path.c_str(), QFile::encodeName(path).constData()) == 0) return true;
    ::unlink(temp.path.c_str());
    return false;
}

}  // namespace rezovarev
