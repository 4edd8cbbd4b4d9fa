// The path registry: the installation's folders, dictionaries, engines, helper programs and
// applications, read once from the path plist, and the edition of the running suite.
//
// Hosts call zelkoPathInitialize, then zelkoPathLoadDictAndHelper, then set up the style
// registry (ZelkoStyle.h); everything here runs on the main thread.
//
// Paths come back ready for use on this machine: "~/" becomes the home folder and the fixed
// installation paths ("/Library/...", "/Applications/...") resolve under the installation
// root. The four file-name values and the application paths are the plist's own text.
#pragma once

#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoPathKeys.h"

#include "platform/PropertyList.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The path plists of the two editions, without ".plist".
inline constexpr const char* kZelkoGeneralPathPlist = "/Library/Application Support/Orvantide/ZelkoEiwa/ZelkoPath";
inline constexpr const char* kZelkoMedicalPathPlist = "/Library/Application Support/Orvantide/Hesperon/HesperonPath";

class ZelkoPath {
public:
    enum class Value {
#define ZELKO_PATH_ENUM(field, group, key, getter, expand, create, code) field,
        ZELKO_PATH_VALUES(ZELKO_PATH_ENUM)
#undef ZELKO_PATH_ENUM
        Count
    };

    ZelkoPath() = default;
    virtual ~ZelkoPath() = default;
    ZelkoPath(const ZelkoPath&) = delete;
    ZelkoPath& operator=(const ZelkoPath&) = delete;

    // Loads the plist named by `path` (without ".plist"; null: the general edition's). 0, or the
    // code of the first missing required value.
    virtual int loadDictAndHelper(const QString& path);
    virtual QString pathDictAndHelper() const;
    virtual QString getAppleyPath(std::int32_t applet);
    virtual QString appKeyWithEnum(std::int32_t applet) const;
    // A top-level value of the loaded plist, with "~/" expanded and, with `create`, the folder
    // made; null when absent or when the folder cannot be made.
    virtual QString extractFromPlistCreateCopy(const QString& key, bool create) const;
    virtual QString extractFromDictionaryCreateCopy(const platform::PlistValue& dictionary, const QString& key,
                                                    bool create) const;
    // Copies the file at `source` to `destination` (into it, when it is a folder).
    virtual bool fileCopyAndRename(const QString& source, const QString& destination) const;

    const QString& value(Value v) const { return values_[static_cast<std::size_t>(v)]; }

private:
    int readValues(const platform::PlistValue& plist);

    std::array<QString, static_cast<std::size_t>(Value::Count)> values_;
    std::optional<platform::PlistValue> plist_;  // the whole file, for top-level reads
    std::optional<platform::PlistValue> dictionaryPath_, helperPath_, modulePath_, cachePath_, examplePath_;
    std::optional<platform::PlistValue> applicationPath_;
    QString plistPath_;
};

extern ZelkoPath* gZelkoPath;
extern ZELKO_TYPE gZelkoType;
extern std::int32_t gSyleNum;

void zelkoPathInitialize();
void zelkoPathTerminate();
int zelkoPathLoadDictAndHelper(const QString& path);
QString zelkoPathDictAndHelper();
QString zelkoPathGetAppleyPath(std::int32_t applet);
// Whether the applet's application is where the path registry places it: the suite offers
// only the applications that are installed.
bool zelkoAppletInstalled(std::int32_t applet);
ZELKO_TYPE zelkoType();
std::int32_t styleNum();

#define ZELKO_PATH_GETTER(field, group, key, getter, expand, create, code) QString getter();
ZELKO_PATH_VALUES(ZELKO_PATH_GETTER)
#undef ZELKO_PATH_GETTER
