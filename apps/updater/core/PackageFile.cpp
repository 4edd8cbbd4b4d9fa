/*
 * Writes a downloaded package into a fresh private folder and hashes the same bytes on the way.
 * The order is create(), write() for each piece, finish() for the digest, then digestMatches()
 * against the expected one; discard() clears away what is not wanted. The file name comes from
 * packageFileName(), which takes only the extension from the address. Failures are returned as
 * false or an empty string, with the system's reason in errorString() where a file call failed.
 */
#include "apps/updater/core/PackageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() = default;

void Sha256::update(const char* data, qint64 size) {
    if (size > 0) EVP_DigestUpdate(state_->context, data, static_cast<size_t>(size));
}

QString Sha256::finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->context, digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
}

bool isDigest(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(text).hasMatch();
}

bool digestMatches(const QString& expected, const QString& actual) {
    // The format check comes first because finish() gives a null string when nothing was created:
    // two empty strings would otherwise compare as equal.
    return isDigest(expected) && expected.compare(actual, Qt::CaseInsensitive) == 0;
}

bool isPackageExtension(const QString& extension) {
    static const QStringList kinds = {QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("pkg"),
                                      QStringLiteral("dmg")};
    return kinds.contains(extension);
}

// Record "Hesperon2016", version "1.2", build "34 b" and an address ending in "x.DEB" give
// "Hesperon2016-1.2-34_b.deb". Only the part after the last dot counts, so "x.tar.gz" is judged as
// "gz" and refused.
QString packageFileName(const QString& record, const QString& version, const QString& build, const QUrl& url) {
    const QString file = url.fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    const QString extension = file.mid(dot + 1).toLower();
    if (!isPackageExtension(extension)) return {};
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9.]"));
    auto clean = [](QString part) { return part.replace(unsafe, QStringLiteral("_")); };
    return clean(record) + QLatin1Char('-') + clean(version) + QLatin1Char('-') + clean(build) + QLatin1Char('.') +
           extension;
}

// Closes the descriptor only: the file and its folder stay on disk unless discard() was called.
PackageFile::~PackageFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool PackageFile::create(const QString& parent, const QString& name) {
    error_.clear();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        error_ = QStringLiteral("not a package file name: %1").arg(name);
        return false;
    }
    // mkdtemp() replaces the six X characters in this buffer, which is read back as the folder's
    // name.
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(QStringLiteral("OrvantideUpdater-XXXXXX")));
    if (!::mkdtemp(pattern.data())) {
        error_ = QStringLiteral("%1: %2").arg(QFile::decodeName(pattern), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    folder_ = QFile::decodeName(pattern);
    path_ = QDir(folder_).filePath(name);
    // O_EXCL and O_NOFOLLOW make the open fail rather than reuse an existing file or follow a
    // link; O_CLOEXEC keeps the descriptor out of programs started later.
    fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = QStringLiteral("%1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
        // The error text is taken before this call, which may change errno. The cleared paths
        // leave discard() nothing to remove.
        QDir().rmdir(folder_);
        folder_.clear();
        path_.clear();
        return false;
    }
    size_ = 0;
    hash_ = std::make_unique<Sha256>();
    return true;
}

bool PackageFile::write(const char* data, qint64 size) {
    if (fd_ < 0) return false;
    // The whole piece is hashed before it is written, so after a failed write the digest no longer
    // describes the file.
    hash_->update(data, size);
    // A write may take fewer bytes than asked: of 10 bytes, 6 may go first and the remaining 4 on
    // the next pass.
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = QStringLiteral("%1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        data += written;
        size -= written;
        size_ += written;
    }
    return true;
}

QString PackageFile::finish() {
    if (fd_ >= 0) {
        // An earlier write error is kept. A failing close shows only in errorString(), as the
        // digest is returned all the same.
        if (::close(fd_) != 0 && error_.isEmpty())
            error_ = QStringLiteral("%1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
        fd_ = -1;
    }
    return hash_ ? hash_->finish() : QString();
}

void PackageFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!path_.isEmpty()) QFile::remove(path_);
    // rmdir() removes only an empty folder, so the file has to go first.
    if (!folder_.isEmpty()) QDir().rmdir(folder_);
    path_.clear();
    folder_.clear();
}

}  // namespace updater
