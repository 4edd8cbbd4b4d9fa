// An application's own settings: one property list, "~/Library/Preferences/<identifier>.plist",
// read into a working copy and written back whole.
//
//   appkit::AppDefaults& defaults = shell.defaults();   // loaded by AppShell
//   int size = defaults.integer("FontSize", 12);
//   defaults.set("FontSize", 14);                      // emits changed("FontSize")
//   defaults.save();                                   // AppShell also saves on quit
//
// Saving writes the whole file under a temporary name and renames it over the old one, so a
// reader sees the old or the new file, never half of one; a new file is readable by the user
// alone (0600). A file that another process saved since this one read it is read again and
// merged: the keys changed here take their new values, the others keep the file's. A file that exists but cannot be
// read as a dictionary is never overwritten: load() answers false and save() refuses, so the
// user's settings are not lost to a momentary fault; the working copy starts empty.
#pragma once

#include "platform/PlistMerge.h"
#include "platform/PropertyList.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <string_view>

namespace appkit {

class AppDefaults : public QObject {
    Q_OBJECT
public:
    explicit AppDefaults(const QString& identifier, QObject* parent = nullptr);
    // The file of an identifier, "~" resolved to the home folder.
    static std::filesystem::path fileFor(const QString& identifier);

    const std::filesystem::path& file() const { return file_; }

    // Reads the file into the working copy (empty when there is none). False, with
    // errorString(), when it exists but cannot be read.
    bool load();
    // Writes the whole working copy, creating the folder when missing. False, with
    // errorString(), when it cannot, or when the file was found unreadable by load().
    bool save();
    // True when the working copy changed since it was loaded or saved.
    bool isModified() const { return modified_; }
    QString errorString() const { return error_; }

    // The working copy, a dictionary.
    const platform::PlistValue& values() const { return values_; }
    const platform::PlistValue* value(std::string_view key) const { return values_.find(key); }

    // Typed reads: the fallback when the key is absent or holds another type.
    QString string(std::string_view key, const QString& fallback = {}) const;
    std::int64_t integer(std::string_view key, std::int64_t fallback = 0) const;
    double real(std::string_view key, double fallback = 0) const;
    bool boolean(std::string_view key, bool fallback = false) const;
    // A dictionary or array entry; an empty dictionary when absent (for read, copy, change, set).
    platform::PlistValue entry(std::string_view key) const;

    void set(std::string_view key, platform::PlistValue value);
    void set(std::string_view key, const QString& text) { set(key, platform::PlistValue(text.toStdString())); }
    void remove(std::string_view key);

signals:
    // After set() or remove() changed the working copy.
    void changed(const QString& key);

private:
    std::filesystem::path file_;
    platform::PlistValue values_;
    // The file as last read or written, and which version of it that was.
    platform::PlistValue read_;
    platform::FileIdentity readIdentity_;
    bool modified_ = false;
    bool unreadable_ = false;
    QString error_;
};

}  // namespace appkit
