/*
 * Finds the style plist for the running edition, reads the style titles, the selected style and
 * the engine options from it, and keeps them in one global registry that the free functions at the
 * end reach. A style path has to be set before any load: readStyleFile gives nothing without one,
 * and turns to the edition's default plist when no file exists at the set path. The plist itself
 * is not kept. Each load reads the file anew and copies what it needs into titles_,
 * userDictionaries_ and options_, which the accessors return until a later load replaces them.
 */
#include "framework/services/ZelkoStyle.h"

#include "framework/services/ZelkoPath.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/Unicode.h"

#include <cstring>
#include <filesystem>

// Created by zelkoStyleInitialize and deleted by zelkoStyleTerminate; the free functions below
// test it for null before use.
ZelkoStyle* gZelkoStyle = nullptr;

namespace {

// Newest first, since firstExisting takes the first match.
constexpr const char* kGeneralStyles[] = {
    "/Library/Application Support/Orvantide/ZelkoEiwa/ZelkoStyle2009",
    "/Library/Application Support/Orvantide/ZelkoEiwa/ZelkoStyle2008",
};
constexpr const char* kMedicalStyles[] = {
    "/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2014",
    "/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2013",
    "/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2012",
    "/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2011",
    "/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2010",
    "/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2009",
    "/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2008",
};
constexpr const char* kGeneralTechDicts[] = {"/Applications/ZelkoEiwa.localized/Contents/TechDic.localized/EJ",
                                             "/Applications/ZelkoEiwa.localized/Contents/TechDic.localized/JE"};
constexpr const char* kMedicalTechDicts[] = {"/Applications/Hesperon.localized/Contents/TechDic.localized/EJi",
                                             "/Applications/Hesperon.localized/Contents/TechDic.localized/JE"};

QString local(const char* installPath) {
    return QString::fromStdString(platform::resolveInstallPath(installPath).string());
}

// A style plist named without ".plist", as a file of this machine.
std::filesystem::path plistFile(const QString& pathWithoutExtension) {
    return platform::resolveInstallPath((pathWithoutExtension + QLatin1String(".plist")).toStdString());
}

// The error_code overload makes a file system error count as "not there" instead of throwing.
bool plistExists(const QString& pathWithoutExtension) {
    std::error_code ec;
    return std::filesystem::is_regular_file(plistFile(pathWithoutExtension), ec);
}

// The first candidate whose plist exists; the last one without a test.
template <std::size_t N>
QString firstExisting(const char* const (&candidates)[N]) {
    // With the two general candidates only ZelkoStyle2009 is tested; if it is missing,
    // ZelkoStyle2008 is returned whether or not it exists. The result is therefore never empty,
    // but reading it can still fail.
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (plistExists(local(candidates[i]))) return local(candidates[i]);
    return local(candidates[N - 1]);
}

std::optional<platform::PlistValue> readStylePlist(const QString& pathWithoutExtension) {
    auto plist = platform::tryReadPlistFile(plistFile(pathWithoutExtension));
    // A plist whose root is not a dictionary counts as unreadable, so callers can look up keys
    // without checking the root again.
    if (plist && !plist->isDict()) plist.reset();
    return plist;
}

// The title in Mac Japanese: whole characters up to 255 bytes, ending before the first
// character without a Mac Japanese form.
void setTitle(ZelkoStyleTitle& entry, const std::string& utf8) {
    std::string bytes;
    for (char32_t c : platform::utf8ToUtf32(utf8)) {
        auto encoded = platform::macjapanese::encodeChar(c);
        // Testing the size before appending keeps a multi-byte character from being cut: after 254
        // bytes a two-byte character would make 256, so the title ends at 254.
        if (!encoded || bytes.size() + encoded->size() > 255) break;
        bytes += *encoded;
    }
    // The length byte can hold at most 255, and the text then fills title[1] to title[255]
    // exactly. Bytes after the new text are not cleared, so readers must go by the length and not
    // look for a terminator.
    entry.title[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(entry.title + 1, bytes.data(), bytes.size());
}

// The 32-bit integer of a value, when it is an integer.
std::optional<std::int32_t> integerOf(const platform::PlistValue* v) {
    if (!v || !v->isInteger()) return std::nullopt;
    return static_cast<std::int32_t>(v->integer());
}

// "Selection" maps an application's key to the ID of its style. An applet without a key, a missing
// entry and a non-integer entry all give no selection.
std::optional<std::int32_t> selectedStyle(const platform::PlistValue& plist, std::int32_t applet) {
    const platform::PlistValue* selection = plist.find("Selection");
    const char* key = zelkoAppletStyleKey(applet);
    if (!selection || !selection->isDict() || !key) return std::nullopt;
    return integerOf(selection->find(key));
}

}  // namespace

ZelkoStyle::ZelkoStyle()
    : defaultStylePath_(firstExisting(kGeneralStyles)),
      techDictEJ_(local(kGeneralTechDicts[0])),
      techDictJE_(local(kGeneralTechDicts[1])) {}

// The constructor has already put the general edition's paths in place, so only the medical
// edition has anything to replace.
void ZelkoStyle::setZelkoType(ZELKO_TYPE type) {
    type_ = type;
    if (type != ZELKO_TYPE_MEDICAL) return;
    defaultStylePath_ = firstExisting(kMedicalStyles);
    techDictEJ_ = local(kMedicalTechDicts[0]);
    techDictJE_ = local(kMedicalTechDicts[1]);
}

// The path is stored whatever the result. False says only that this very file could not be read as
// a dictionary; later loads may still succeed through the default plist.
bool ZelkoStyle::setTStyleUrl(const QString& path) {
    stylePath_ = path;
    stylePlistPath_ = path.isNull() ? QString() : path + QLatin1String(".plist");
    return !path.isEmpty() && readStylePlist(path).has_value();
}

void ZelkoStyle::setTechDictUrl(const QString& ejFolder, const QString& jeFolder) {
    techDictEJ_ = ejFolder;
    techDictJE_ = jeFolder;
}

void ZelkoStyle::setUserDictUrl(const QString& folder) { userDict_ = folder; }

// The choice is made on every call, so a configured file that appears later is picked up by the
// next load. One that exists but cannot be read does not fall back to the default.
std::optional<platform::PlistValue> ZelkoStyle::readStyleFile() const {
    if (stylePath_.isEmpty()) return std::nullopt;
    return readStylePlist(plistExists(stylePath_) ? stylePath_ : defaultStylePath_);
}

// Fills titles_ in file order, then reports the applet's selected style. Rows are written as they
// are read, so a false result does not mean that titles_ is unchanged. *styleID is written only on
// full success.
bool ZelkoStyle::loadTitleAndCurrentID(std::int32_t applet, std::int32_t* styleID) {
    const auto plist = readStyleFile();
    if (!plist) return false;
    const platform::PlistArray* styles = plist->arrayAt("Style");
    if (!styles) return false;
    // Rows past the 30th are ignored here, which keeps the index within titles_.
    const std::size_t n = std::min<std::size_t>(styles->size(), kZelkoStyleMaxStyles);
    for (std::size_t i = 0; i < n; ++i) {
        const platform::PlistValue& style = (*styles)[i];
        const auto id = integerOf(style.find("ID"));
        const auto name = style.stringAt("Name");
        if (!style.isDict() || !id || !name) return false;
        titles_[i].styleID = *id;
        setTitle(titles_[i], *name);
    }
    if (!plist->dictAt("Selection")) return false;
    // A caller that wants only the titles passes null and needs no selection for its applet,
    // though the "Selection" dictionary must still exist.
    if (!styleID) return true;
    const auto selected = selectedStyle(*plist, applet);
    if (!selected) return false;
    *styleID = *selected;
    return true;
}

bool ZelkoStyle::loadTranslationStyleWithID(std::int32_t styleID) {
    // Cleared before anything can fail, so a failed load leaves no dictionary names from the
    // previous style. The options are not reset and keep their old values.
    for (QStringList& names : userDictionaries_) names.clear();
    const auto plist = readStyleFile();
    if (!plist) return false;
    const platform::PlistArray* styles = plist->arrayAt("Style");
    if (!styles) return false;
    // The list shows the first 30; loading a style from a longer list is refused.
    if (styles->size() > kZelkoStyleMaxStyles) return false;

    const platform::PlistValue* chosen = nullptr;
    for (const platform::PlistValue& style : *styles) {
        const auto id = integerOf(style.find("ID"));
        // Only entries up to the match are checked: a malformed one before it fails the load, one
        // after it goes unnoticed.
        if (!style.isDict() || !id) return false;
        if (*id == styleID) {
            chosen = &style;
            break;
        }
    }
    // An unknown ID is not an error: the load succeeds with empty dictionary lists and the
    // previous options.
    if (!chosen) return true;

    for (int japanese = 0; japanese < 2; ++japanese) {
        QStringList& names = userDictionaries_[static_cast<std::size_t>(japanese)];
        names.clear();
        const platform::PlistValue* direction = chosen->find(japanese ? "JE" : "EJ");
        // A missing direction or "UD" list just leaves the names empty, and entries that are not
        // strings are skipped.
        if (const platform::PlistArray* list = direction ? direction->arrayAt("UD") : nullptr)
            for (const platform::PlistValue& name : *list)
                if (name.isString()) names << QString::fromStdString(name.string());
    }

    // Each option is kept as soon as it is read; a missing one ends the load there.
    struct Step {
        const char* direction;
        const char* key;
        Option option;
        bool boolean;
    };
    // Options are stored by enum value, so the row order matters only for where a load stops. If
    // "JE" lacks "Opt2", the three "EJ" options and JtoeShugo are new, while JtoeUkemi, JtoeKanshi
    // and JtoeLearning keep their old values.
    constexpr Step steps[] = {
        {"EJ", "Opt1", EtojStyle, false},  {"EJ", "Opt2", EtojThey, false},   {"EJ", "Opt3", EtojLearning, false},
        {"JE", "Opt1", JtoeShugo, false},  {"JE", "Opt2", JtoeUkemi, false},  {"JE", "Opt3", JtoeKanshi, false},
        {"JE", "Opt4", JtoeLearning, true},
    };
    for (const Step& step : steps) {
        const platform::PlistValue* direction = chosen->find(step.direction);
        const platform::PlistValue* value = direction && direction->isDict() ? direction->find(step.key) : nullptr;
        if (step.boolean) {
            if (!value || !value->isBoolean()) return false;
            options_[step.option] = value->boolean() ? 1 : 0;
        } else {
            const auto number = integerOf(value);
            if (!number) return false;
            options_[step.option] = *number;
        }
    }
    return true;
}

// Reads the file once for the selection, and loadTranslationStyleWithID reads it again. Without a
// selection the registry stays as it was.
bool ZelkoStyle::loadTranslationStyleWithApp(std::int32_t applet) {
    const auto plist = readStyleFile();
    if (!plist) return false;
    const auto selected = selectedStyle(*plist, applet);
    return selected && loadTranslationStyleWithID(*selected);
}

QString ZelkoStyle::appKeyWithEnum(std::int32_t applet) const {
    const char* key = zelkoAppletStyleKey(applet);
    return key ? QString::fromLatin1(key) : QString();
}

// The edition is taken from the path registry once, here, so it must be settled before this call.
void zelkoStyleInitialize() {
    gZelkoStyle = new ZelkoStyle();
    gZelkoStyle->setZelkoType(zelkoType());
}

void zelkoStyleTerminate() {
    delete gZelkoStyle;
    // Null again, so later calls get the empty answers instead of a deleted object.
    gZelkoStyle = nullptr;
}

// Before zelkoStyleInitialize (or after zelkoStyleTerminate) nothing loads and every option is 0.
std::uint8_t zelkoStyleSetTStyleUrl(const QString& path) { return gZelkoStyle && gZelkoStyle->setTStyleUrl(path) ? 1 : 0; }
void zelkoStyleSetTechDictUrl(const QString& ejFolder, const QString& jeFolder) {
    if (gZelkoStyle) gZelkoStyle->setTechDictUrl(ejFolder, jeFolder);
}
void zelkoStyleSetUserDictUrl(const QString& folder) {
    if (gZelkoStyle) gZelkoStyle->setUserDictUrl(folder);
}
std::uint8_t zelkoStyleLoadTitleAndCurrentID(std::int32_t applet, std::int32_t* styleID) {
    return gZelkoStyle && gZelkoStyle->loadTitleAndCurrentID(applet, styleID) ? 1 : 0;
}
std::uint8_t zelkoStyleLoadTranslationStyleWithID(std::int32_t styleID) {
    return gZelkoStyle && gZelkoStyle->loadTranslationStyleWithID(styleID) ? 1 : 0;
}
std::uint8_t zelkoStyleLoadTranslationStyleWithApp(std::int32_t applet) {
    return gZelkoStyle && gZelkoStyle->loadTranslationStyleWithApp(applet) ? 1 : 0;
}
// The edition's default style path, not the one set through zelkoStyleSetTStyleUrl.
QString zelkoStyleBaseURL() { return gZelkoStyle ? gZelkoStyle->baseUrl() : QString(); }

// For n outside 0 to 29, or without a registry, the record becomes an empty row with styleID -1,
// so the caller never keeps stale data.
void zelkoStyleTitleID(ZelkoStyleTitle* record, int n) {
    if (!record) return;
    if (gZelkoStyle && n >= 0 && n < kZelkoStyleMaxStyles)
        *record = gZelkoStyle->title(n);
    else
        *record = ZelkoStyleTitle{};
}

namespace {
std::int32_t currentOption(ZelkoStyle::Option o) { return gZelkoStyle ? gZelkoStyle->option(o) : 0; }
}  // namespace

std::int32_t zelkoStyleEtojStyle() { return currentOption(ZelkoStyle::EtojStyle); }
std::int32_t zelkoStyleEtojThey() { return currentOption(ZelkoStyle::EtojThey); }
std::int32_t zelkoStyleEtojLearning() { return currentOption(ZelkoStyle::EtojLearning); }
std::int32_t zelkoStyleJtoeShugo() { return currentOption(ZelkoStyle::JtoeShugo); }
std::int32_t zelkoStyleJtoeUkemi() { return currentOption(ZelkoStyle::JtoeUkemi); }
std::int32_t zelkoStyleJtoeKanshi() { return currentOption(ZelkoStyle::JtoeKanshi); }
std::int32_t zelkoStyleJtoeLearning() { return currentOption(ZelkoStyle::JtoeLearning); }
