// The downloaded installer package: written into a folder of its own that only the user can
// enter, under a name the updater makes (never one the server suggests), and hashed with
// SHA-256 as it arrives, so that it can be checked against the version plist before anything
// opens it.
#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace updater {

// SHA-256 of bytes fed piece by piece (OpenSSL).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const char* data, qint64 size);
    // The digest as 64 lower-case hexadecimal digits; the hash is spent afterwards.
    QString finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// True when `expected` is 64 hexadecimal digits (either case) naming `actual`.
bool digestMatches(const QString& expected, const QString& actual);
// Whether the text is a SHA-256 digest at all: 64 hexadecimal digits, in either case.
bool isDigest(const QString& text);

// The package kinds the desktop's installer is handed ("deb", "rpm", ...): anything else is not
// opened, so that a server cannot have a script or a desktop entry run.
bool isPackageExtension(const QString& extension);

// "<record>-<version>-<build>.<extension>", the extension taken from the address and checked
// with isPackageExtension(); a null string when it is not one. Every character of the record,
// version and build outside [A-Za-z0-9.] becomes "_".
QString packageFileName(const QString& record, const QString& version, const QString& build, const QUrl& url);

class PackageFile {
public:
    PackageFile() = default;
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    // Makes a new private folder (0700) in `parent` and the new file `name` (0600) in it.
    // False, with errorString(), when it cannot.
    bool create(const QString& parent, const QString& name);
    bool write(const char* data, qint64 size);
    // Closes the file; the digest of everything written.
    QString finish();
    // Removes the file and its folder (a partial or refused package).
    void discard();

    const QString& path() const { return path_; }
    const QString& folder() const { return folder_; }
    qint64 size() const { return size_; }
    QString errorString() const { return error_; }

private:
    QString folder_;
    QString path_;
    int fd_ = -1;
    qint64 size_ = 0;
    std::unique_ptr<Sha256> hash_;
    QString error_;
};

}  // namespace updater
