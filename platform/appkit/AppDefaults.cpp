/*
 * Holds an application's settings in a working copy, beside the state and identity of the file as
 * last read. load() sets all three; save() compares the identity, merges when the file has
 * changed, writes, and makes the result the new base. Only set() and remove() emit changed().
 */
#include "platform/appkit/AppDefaults.h"

#include "platform/FileAccess.h"
#include "platform/PlistMerge.h"
#include "platform/Paths.h"

#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace appkit {

// Only works out the path; the settings are not there until load() is called.
AppDefaults::AppDefaults(const QString& identifier, QObject* parent)
    : QObject(parent), file_(fileFor(identifier)) {}

fs::path AppDefaults::fileFor(const QString& identifier) {
    return platform::resolveInstallPath("~/Library/Preferences/" + identifier.toStdString() + ".plist");
}

bool AppDefaults::load() {
    values_ = platform::PlistValue();
    read_ = values_;
    // Taken before the contents are read: if the file is replaced in between, the older identity
    // makes save() merge instead of overwriting the newer file.
    readIdentity_ = platform::FileIdentity::of(file_);
    modified_ = false;
    unreadable_ = false;
    error_.clear();
    std::error_code ec;
    // The link itself is examined, not its target, so a link to a missing file goes on to the read
    // and is not taken for a first run.
    if (!fs::exists(fs::symlink_status(file_, ec))) return true;
    try {
        platform::PlistValue read = platform::readPlistFile(file_);
        if (!read.isDict()) throw platform::PlistError(file_.string() + ": not a dictionary");
        values_ = std::move(read);
        read_ = values_;
        return true;
    } catch (const std::exception& e) {
        unreadable_ = true;
        error_ = QString::fromStdString(e.what());
        return false;
    }
}

bool AppDefaults::save() {
    if (unreadable_) {
        error_ = QStringLiteral("%1: left as it is, it could not be read").arg(QString::fromStdString(file_.string()));
        return false;
    }
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    // Another run of the application (or anyone) may have saved since this one read the file:
    // its settings are merged in, not written over.
    const platform::FileWriteLock lock(file_);
    // Compared with the lock held, which lasts until the function returns. If FontSize was read as
    // 12 and set to 14 here, while another run added a key, the merge writes 14 and keeps that
    // key.
    if (platform::FileIdentity::of(file_) != readIdentity_) {
        if (const auto theirs = platform::tryReadPlistFile(file_); theirs && theirs->isDict())
            values_ = platform::mergePlists(read_, values_, *theirs);
    }
    try {
        platform::writePlistFile(file_, values_, platform::FileAccess::Private);
    } catch (const std::exception& e) {
        // The base and modified_ stay as they were, so a later save() can try again.
        error_ = QString::fromStdString(e.what());
        return false;
    }
    read_ = values_;
    // Without the new identity, the next save() would take this very write for somebody else's.
    readIdentity_ = platform::FileIdentity::of(file_);
    modified_ = false;
    error_.clear();
    return true;
}

QString AppDefaults::string(std::string_view key, const QString& fallback) const {
    if (auto s = values_.stringAt(key)) return QString::fromStdString(*s);
    return fallback;
}

std::int64_t AppDefaults::integer(std::string_view key, std::int64_t fallback) const {
    const platform::PlistValue* v = values_.find(key);
    return v && v->isNumber() ? v->integer() : fallback;
}

double AppDefaults::real(std::string_view key, double fallback) const {
    const platform::PlistValue* v = values_.find(key);
    return v && v->isNumber() ? v->real() : fallback;
}

bool AppDefaults::boolean(std::string_view key, bool fallback) const {
    return values_.booleanAt(key).value_or(fallback);
}

platform::PlistValue AppDefaults::entry(std::string_view key) const {
    const platform::PlistValue* v = values_.find(key);
    return v ? *v : platform::PlistValue();
}

void AppDefaults::set(std::string_view key, platform::PlistValue value) {
    // An equal value sends no signal, so a changed() handler that sets the same value again ends
    // here.
    if (const platform::PlistValue* old = values_.find(key); old && *old == value) return;
    values_[key] = std::move(value);
    modified_ = true;
    // A string_view need not end in a null character, so the size goes along.
    emit changed(QString::fromUtf8(key.data(), qsizetype(key.size())));
}

void AppDefaults::remove(std::string_view key) {
    auto& dict = values_.dict();
    const auto it = dict.find(key);
    if (it == dict.end()) return;
    dict.erase(it);
    modified_ = true;
    emit changed(QString::fromUtf8(key.data(), qsizetype(key.size())));
}

}  // namespace appkit
