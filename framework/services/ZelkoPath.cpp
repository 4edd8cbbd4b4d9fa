/*
 * Reads the suite's paths from a property list into a table of values and looks up the applets'
 * application paths. ZELKO_PATH_VALUES drives it: the same list expands to kRows, which tells
 * readValues where each value lies and whether it is required, and to the free getter functions at
 * the end. Call zelkoPathInitialize first and then zelkoPathLoadDictAndHelper, which also sets the
 * edition and the style count for a path that is not empty. The free functions reach the registry
 * through gZelkoPath.
 */
#include "framework/services/ZelkoPath.h"

#include "framework/services/QkcFiles.h"
#include "platform/Paths.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <filesystem>

namespace fs = std::filesystem;

ZelkoPath* gZelkoPath = nullptr;
ZELKO_TYPE gZelkoType = ZELKO_TYPE_GENERAL;
std::int32_t gSyleNum = 10;

namespace {

// The registry's diagnostics, shown only when asked for (QT_LOGGING_RULES="orvantide.path.debug=true").
Q_LOGGING_CATEGORY(lcZelkoPath, "orvantide.path", QtInfoMsg)

enum class Group { Top, Cache, Example, Dictionary, Helper, Module, Qked, URL };

struct Row {
    ZelkoPath::Value value;
    Group group;
    const char* key;
    bool expand;
    bool create;
    int code;  // 0: optional
};

constexpr Row kRows[] = {
#define ZELKO_PATH_ROW(field, group, key, getter, expand, create, code) \
    {ZelkoPath::Value::field, Group::group, key, expand, create, code},
    ZELKO_PATH_VALUES(ZELKO_PATH_ROW)
#undef ZELKO_PATH_ROW
};

// Null for Group::Top, whose rows lie at the root of the plist. The Top rows must therefore lead
// the list: coming back to Top after another group would look up a null key.
constexpr const char* groupKey(Group g) {
    switch (g) {
        case Group::Cache: return "CachePath";
        case Group::Example: return "ExamplePath";
        case Group::Dictionary: return "DictionaryPath";
        case Group::Helper: return "HelperPath";
        case Group::Module: return "ModulePath";
        case Group::Qked: return "QKED";
        case Group::URL: return "OrvantideURL";
        case Group::Top: break;
    }
    return nullptr;
}

constexpr int kCodeUnreadable = 1;  // also: "HelperPath" or "ModulePath" missing

// Callers pass the path without its extension: "X" is read from "X.plist". A plist whose root is
// no dictionary is treated as unreadable.
std::optional<platform::PlistValue> readPlist(const QString& pathWithoutExtension) {
    const fs::path file = platform::resolveInstallPath((pathWithoutExtension + QLatin1String(".plist")).toStdString());
    auto plist = platform::tryReadPlistFile(file);
    if (plist && !plist->isDict()) plist.reset();
    return plist;
}

// "~/" becomes the home folder, a fixed installation path its place on this machine.
QString expandPath(const QString& value) {
    // mid(1) keeps the slash: with the home folder "/home/u", "~/Data" becomes "/home/u/Data". A
    // bare "~" is not expanded.
    if (value.startsWith(QLatin1String("~/")))
        return QString::fromStdString(platform::homeDirectory().string()) + value.mid(1);
    const std::string utf8 = value.toStdString();
    if (platform::isInstallPath(utf8)) return QString::fromStdString(platform::resolveInstallPath(utf8).string());
    return value;
}

QString extract(const platform::PlistValue& dictionary, const char* key, bool expand, bool create) {
    const auto text = dictionary.stringAt(key);
    if (!text) return {};
    QString value = QString::fromStdString(*text);
    if (expand) value = expandPath(value);
    // Creation follows expansion, so it acts on the real place. A folder that cannot be created
    // makes the value absent, which ends the load when the row has a nonzero code.
    if (create && qkcCreateFolder(value) != kQkcNoErr) return {};
    return value;
}

}  // namespace

// Returns 0, kCodeUnreadable or the code of the first required value that is missing. Only a null
// path selects the general plist; an empty one that is not null is used as given.
int ZelkoPath::loadDictAndHelper(const QString& path) {
    plistPath_ = path.isNull() ? QString::fromLatin1(kZelkoGeneralPathPlist) : path;
    plist_ = readPlist(plistPath_);
    if (!plist_) return kCodeUnreadable;
    return readValues(*plist_);
}

int ZelkoPath::readValues(const platform::PlistValue& plist) {
    auto keptGroup = [this](Group g) -> std::optional<platform::PlistValue>* {
        switch (g) {
            case Group::Cache: return &cachePath_;
            case Group::Example: return &examplePath_;
            case Group::Dictionary: return &dictionaryPath_;
            case Group::Helper: return &helperPath_;
            case Group::Module: return &modulePath_;
            default: return nullptr;
        }
    };

    const platform::PlistValue* dictionary = &plist;
    Group current = Group::Top;
    for (const Row& row : kRows) {
        if (row.group != current) {
            current = row.group;
            dictionary = plist.find(groupKey(current));
            if (dictionary && !dictionary->isDict()) dictionary = nullptr;
            if (auto* kept = keptGroup(current)) {
                if (dictionary)
                    *kept = *dictionary;
                else
                    kept->reset();
            }
            // Only these two groups are required as a whole. When another group is absent, the
            // codes of its rows are not consulted.
            if (!dictionary && (current == Group::Helper || current == Group::Module)) return kCodeUnreadable;
        }
        QString& slot = values_[static_cast<std::size_t>(row.value)];
        if (!dictionary) {
            // An optional group that is absent leaves its values absent.
            slot = QString();
            continue;
        }
        slot = extract(*dictionary, row.key, row.expand, row.create);
        // A second key for the same value, tried only when the first gives nothing; the check
        // below sees the outcome of both.
        if (row.value == Value::QkedApplication && slot.isNull())
            slot = extract(*dictionary, "SystemSoftApplication", row.expand, row.create);
        // The load stops here, and the values of later rows keep what they held before.
        if (slot.isNull() && row.code != 0) return row.code;
    }
    return 0;
}

QString ZelkoPath::pathDictAndHelper() const { return plistPath_; }

QString ZelkoPath::getAppleyPath(std::int32_t applet) {
    if (plistPath_.isNull()) return {};
    if (!applicationPath_) {
        // Read on first use and kept: a later load does not refresh the applications.
        if (auto plist = readPlist(plistPath_))
            if (const auto* apps = plist->find("ApplicationPath"); apps && apps->isDict()) applicationPath_ = *apps;
        // A failed read is not remembered, so the next call tries again.
        if (!applicationPath_) return {};
    }
    const char* key = zelkoAppletPathKey(applet);
    if (!key) return {};
    const auto path = applicationPath_->stringAt(key);
    // Returned as written in the plist; zelkoLaunchApplet and zelkoAppletInstalled pass it through
    // resolveInstallPath themselves.
    return path ? QString::fromStdString(*path) : QString();
}

QString ZelkoPath::appKeyWithEnum(std::int32_t applet) const {
    const char* key = zelkoAppletPathKey(applet);
    return key ? QString::fromLatin1(key) : QString();
}

QString ZelkoPath::extractFromPlistCreateCopy(const QString& key, bool create) const {
    if (!plist_) return {};
    // Looks only at the root of the loaded plist, not inside its groups, and expands the value.
    return extract(*plist_, key.toStdString().c_str(), true, create);
}

QString ZelkoPath::extractFromDictionaryCreateCopy(const platform::PlistValue& dictionary, const QString& key,
                                                   bool create) const {
    return extract(dictionary, key.toStdString().c_str(), true, create);
}

bool ZelkoPath::fileCopyAndRename(const QString& source, const QString& destination) const {
    const QByteArray from = source.toUtf8(), to = destination.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 400 characters of three bytes each make 1200
    // and are refused.
    if (from.isEmpty() || to.isEmpty() || from.size() > 1023 || to.size() > 1023) return false;
    std::error_code ec;
    fs::path target(to.toStdString());
    // Copying "/a/x.txt" to an existing folder "/b" writes "/b/x.txt"; otherwise the destination
    // is the new file's full name. A file already there is replaced.
    if (fs::is_directory(target, ec)) target /= fs::path(from.toStdString()).filename();
    if (!fs::is_regular_file(fs::path(from.toStdString()), ec)) return false;
    return fs::copy_file(from.toStdString(), target, fs::copy_options::overwrite_existing, ec) && !ec;
}

void zelkoPathInitialize() { gZelkoPath = new ZelkoPath(); }

void zelkoPathTerminate() {
    delete gZelkoPath;
    gZelkoPath = nullptr;
}

int zelkoPathLoadDictAndHelper(const QString& path) {
    // An empty path leaves the edition and the style count as they were. For any other path both
    // are set before the load and stay set even if it fails.
    if (!path.isEmpty()) {
        const bool medical = path.contains(QLatin1String("Medical")) || path.contains(QLatin1String("Hesperon"));
        gZelkoType = medical ? ZELKO_TYPE_MEDICAL : ZELKO_TYPE_GENERAL;
        // The medical edition's style count follows its style file: the 2008 styles had 20.
        int count = 30;
        if (auto plist = readPlist(QString::fromLatin1(kZelkoMedicalPathPlist)))
            if (auto style = plist->stringAt("TranslationStylePath"); style && style->find("2008") != std::string::npos)
                count = 20;
        // A medical path gives 20 when the medical plist's style path contains "2008" and 30
        // otherwise; a general path gives 10 whatever that plist says.
        gSyleNum = medical ? count : 10;
        qCDebug(lcZelkoPath, "Syle Number=%d", gSyleNum);
    }
    return gZelkoPath ? gZelkoPath->loadDictAndHelper(path) : kCodeUnreadable;
}

// Before zelkoPathInitialize (or after zelkoPathTerminate) every value is absent.
QString zelkoPathDictAndHelper() { return gZelkoPath ? gZelkoPath->pathDictAndHelper() : QString(); }
QString zelkoPathGetAppleyPath(std::int32_t applet) { return gZelkoPath ? gZelkoPath->getAppleyPath(applet) : QString(); }
bool zelkoAppletInstalled(std::int32_t applet) {
    // Being listed is not enough: the application must also exist at its resolved place. The
    // error_code overload reports a failed look as a result instead of throwing.
    const QString path = zelkoPathGetAppleyPath(applet);
    std::error_code error;
    return !path.isEmpty() && fs::exists(platform::resolveInstallPath(path.toStdString()), error);
}
ZELKO_TYPE zelkoType() { return gZelkoType; }
std::int32_t styleNum() { return gSyleNum; }

#define ZELKO_PATH_GETTER(field, group, key, getter, expand, create, code) \
    QString getter() { return gZelkoPath ? gZelkoPath->value(ZelkoPath::Value::field) : QString(); }
ZELKO_PATH_VALUES(ZELKO_PATH_GETTER)
#undef ZELKO_PATH_GETTER
