/*
 * Keeps no copy of the preferences in memory: a read parses the file each time, and a setter
 * locks, parses, changes one key and writes the result back. The constructors first make sure that
 * a dictionary is there, because the setters refuse a file they cannot parse. Reads take no lock.
 */
#include "framework/panels/ZFWPlistController.h"

#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ZFWPlistController* gZFWPlist = nullptr;

namespace {

// Holds an exclusive advisory lock on "<file>.lock" for its lifetime. The file itself is
// replaced by every write, so the lock lives beside it. Without a lock (a folder we cannot
// write) the operation goes on as before: readers and writers still see whole files.
class FileLock {
public:
    explicit FileLock(const QString& file) {
        const QByteArray lockPath = QFile::encodeName(file + QStringLiteral(".lock"));
        // O_CLOEXEC matters because a flock belongs to the open file: a program started meanwhile
        // would inherit the descriptor and keep the lock held after this object is gone.
        fd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            // A signal can interrupt the wait, so EINTR tries again; any other error ends the loop
            // and the work goes on unlocked.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing drops the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// A missing file, an unreadable one and a property list of another type all give the same empty
// answer.
std::optional<platform::PlistValue> readDictionary(const QString& path) {
    auto value = platform::tryReadPlistFile(QFile::encodeName(path).toStdString());
    if (!value || !value->isDict()) return std::nullopt;
    return value;
}

bool writeDictionary(const QString& path, const platform::PlistValue& value) {
    try {
        platform::writePlistFile(QFile::encodeName(path).toStdString(), value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

ZFWPlistController::ZFWPlistController()
    : thisPreference_(preferencePath(zelkoType())), global_(true) {
    gZFWPlist = this;
    ensureFile();
}

ZFWPlistController::ZFWPlistController(const QString& path) : thisPreference_(path) {
    ensureFile();
}

ZFWPlistController::~ZFWPlistController() {
    // A newer instance may have taken the global over; destroying the older one must leave it set.
    if (global_ && gZFWPlist == this) gZFWPlist = nullptr;
}

QString ZFWPlistController::preferencePath(int edition) {
    const QString home = QString::fromStdString(platform::homeDirectory().string());
    const char* suffix = edition == ZELKO_TYPE_MEDICAL ? "_Medical" : "_ZelkoEiwa";
    return home + QStringLiteral("/Library/Preferences/") +
           QLatin1String(kHesperonBundleIdentifier) + QLatin1String(suffix) +
           QStringLiteral(".plist");
}

void ZFWPlistController::ensureFile() {
    QDir().mkpath(QFileInfo(thisPreference_).absolutePath());
    // The folder must exist before this, as the lock file is created in it. Checking under the
    // lock keeps two starting applications from emptying what the other has just written.
    FileLock lock(thisPreference_);
    if (!readDictionary(thisPreference_))
        writeDictionary(thisPreference_, platform::PlistValue(platform::PlistDict{}));
}

std::optional<platform::PlistValue> ZFWPlistController::objectForKey(const QString& key) const {
    const auto file = readDictionary(thisPreference_);
    if (!file) return std::nullopt;
    const platform::PlistValue* value = file->find(key.toStdString());
    if (!value) return std::nullopt;
    // Answers a copy, since the pointer leads into the local dictionary.
    return *value;
}

bool ZFWPlistController::setObjectForKey(const platform::PlistValue& value, const QString& key) {
    FileLock lock(thisPreference_);
    auto file = readDictionary(thisPreference_);
    if (!file) return false;
    (*file)[key.toStdString()] = value;
    return writeDictionary(thisPreference_, *file);
}

bool ZFWPlistController::setEntry(const QString& key, const QString& entry,
                                  const platform::PlistValue& value) {
    // Each FileLock opens the lock file anew, so taking a second one for the same file in this
    // scope would wait for ever. For that reason the setters do not call one another.
    FileLock lock(thisPreference_);
    auto file = readDictionary(thisPreference_);
    if (!file) return false;
    platform::PlistValue& owner = (*file)[key.toStdString()];
    // A new key or a value of another type becomes an empty dictionary; an existing dictionary
    // keeps its other entries.
    if (!owner.isDict()) owner = platform::PlistValue(platform::PlistDict{});
    owner[entry.toStdString()] = value;
    return writeDictionary(thisPreference_, *file);
}
