/*
 * Prepares gDriver for a translation or a dictionary search from two plists, the installed path
 * list and an optional style. preTranslation works in a fixed order: engine, paths, style options,
 * user, technical and system dictionaries, then translation memories. The style comes first
 * because its learning choice decides how dictionaries are opened. A user or technical dictionary
 * or a memory that fails to load is reported and passed over; a bad path list or style file, or a
 * system dictionary that fails, ends the setup with false. Loaded items are recorded by id for the
 * result plist.
 */
#include "engine/driver/Configuration.h"

#include "engine/driver/DriverState.h"

#include "platform/Paths.h"

#include <cstdio>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

constexpr std::size_t kMaxUserDictionaries = 5;
constexpr std::size_t kMaxTechnicalDictionaries = 10;
constexpr std::size_t kMaxTranslationMemories = 5;

// Where a configured path is on this machine.
std::string onThisMachine(const std::string& path) { return platform::resolveInstallPath(path).string(); }

// Folder values may start in the user's home folder.
std::string expandHome(const std::string& folder) {
    // Only a leading "~/" is expanded. The slash is kept, so with the home folder "/home/u",
    // "~/Dicts" becomes "/home/u/Dicts".
    if (!folder.starts_with("~/")) return folder;
    return qkcUserFolderCreateCopy().value_or(std::string()) + folder.substr(1);
}

std::optional<std::string> folderAt(const PlistValue& dict, std::string_view key) {
    auto value = dict.stringAt(key);
    if (!value) return std::nullopt;
    return expandHome(*value);
}

std::string lowerAscii(std::string s) {
    // The cast to unsigned char is needed: tolower is undefined for negative values, which bytes
    // of UTF-8 text can be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool containsIgnoringCase(const std::string& text, const std::string& part) {
    return lowerAscii(text).find(lowerAscii(part)) != std::string::npos;
}

// A path without a slash is returned whole, one ending in a slash gives an empty name.
std::string lastComponent(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first `limit` names of an array of file names, empty ones passed over.
std::vector<std::string> namesOf(const PlistArray* array, std::size_t limit) {
    std::vector<std::string> names;
    if (!array) return names;
    // The limit counts places in the array, not names taken: an empty or non-string entry among
    // the first five uses up one of the five.
    for (std::size_t i = 0; i < array->size() && i < limit; ++i)
        if ((*array)[i].isString() && !(*array)[i].string().empty()) names.push_back((*array)[i].string());
    return names;
}

// The callers' option menus count 0, 1, ...; the engine's setters count 1, 2, 3.
int menuValue(const PlistValue* value, int whenNotNumber) {
    // The value must not be null; callers look the option up first.
    if (!value->isNumber()) return whenNotNumber;
    auto n = value->integer();
    // Every number but 0 and 1 gives 3, negative ones included.
    return n == 0 ? 1 : n == 1 ? 2 : 3;
}

// An explicit id wins. -1 means the id stored in "Selection" under the applet's key, or under "QM"
// when no key is given; if that is missing or not a number, the result is 0.
int styleIdFrom(const PlistValue& styles, int styleId, const std::optional<std::string>& appletKey) {
    if (styleId != -1) return styleId;
    const PlistValue* selection = styles.find("Selection");
    if (!selection || !selection->isDict()) return 0;
    const PlistValue* id = selection->find(appletKey ? *appletKey : std::string("QM"));
    if (!id || !id->isNumber()) return 0;
    return static_cast<int>(id->integer());
}

// Falls back to the first style when no entry has the id, so an outdated selection still gives
// usable options. Null comes back when the list is missing or empty, or when its first entry is no
// dictionary. The pointer refers into styles, which must outlive it.
const PlistValue* styleEntry(const PlistValue& styles, int styleId) {
    const PlistArray* list = styles.arrayAt("Style");
    if (!list || list->empty()) return nullptr;
    for (const PlistValue& entry : *list)
        if (auto id = entry.integerAt("ID"); id && *id == styleId) return &entry;
    return list->front().isDict() ? &list->front() : nullptr;
}

}  // namespace

std::optional<platform::PlistValue> qkcPlistFromXMLFile(const std::string& path) {
    // Styles, path lists and requests are a few kilobytes; far more is no such file.
    constexpr std::uint64_t kMaxSettingsPlist = 64u << 20;
    return platform::tryReadPlistFile(path, kMaxSettingsPlist);
}

// Turns the writer's exceptions into a return code: 0 for written, -1 for failed.
int qkcPlistToXMLFile(const platform::PlistValue& plist, const std::string& path) {
    try {
        platform::writePlistFile(path, plist);
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

std::string qkcCFStringToUTF8string(const std::string& text) {
    constexpr std::size_t kMax = 1023;
    if (text.size() <= kMax) return text;
    // Steps back over UTF-8 continuation bytes, so no character is cut in half. If a three-byte
    // character begins at byte 1022, byte 1023 is a continuation byte, cut drops to 1022 and the
    // character is left out whole.
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::optional<std::string> qkcUserFolderCreateCopy() {
    std::string home = platform::homeDirectory().string();
    // An unknown home folder becomes nullopt, so callers need not test for an empty string.
    if (home.empty()) return std::nullopt;
    return home;
}

// After a false return, gDriver may hold an engine with part of its dictionaries, and the result
// plist lacks the dictionary list; the caller should not go on to translate.
bool preTranslation(const std::optional<std::string>& stylePlistPath, int styleId,
                    const std::optional<std::string>& appletKey) {
    DriverState& d = gDriver;
    // A search creates just the dictionary interface and leaves gEJEngine as it was, possibly
    // null. That is why the style code below tests engine before using it.
    if (d.searchTrans) {
        d.gEJDict = std::make_unique<VadoreDictIF>();
    } else {
        d.gEJEngine = std::make_unique<VadoreIF>();
        d.gEJEngine->SetDefault();
    }
    VadoreIF* engine = d.gEJEngine.get();
    PlistDict dictInfo;
    // Cleared before the first early return, so a failed setup does not leave the previous run's
    // results behind.
    d.resultPlist = PlistValue(PlistDict{});
    d.results.reset();
    int styleInUse = 0;
    // Plist dictionaries have string keys, so ids are written as text.
    auto record = [&](int id, const std::string& name) { dictInfo[std::to_string(id)] = PlistValue(name); };

    auto paths = qkcPlistFromXMLFile(onThisMachine(d.medicalPath ? medicalPathRef : zelkoPathRef));
    if (!paths) {
        printLine(d.medicalPath ? "Hesperon path plist error" : "ZelkoEiwa path plist error");
        return false;
    }
    const PlistValue* dictionaryPath = paths->find("DictionaryPath");
    if (!dictionaryPath || !dictionaryPath->isDict()) {
        printLine("ZelkoEiwa path plist item error (DictionaryPath)");
        return false;
    }
    std::string learningFolder = folderAt(*dictionaryPath, "LearningDictionaryFolder").value_or("");
    // The entry must be present, but its value is not used here.
    if (!paths->find("DocumentsFolder")) {
        printLine("ZelkoEiwa path plist item error (DocumentsFolder)");
        return false;
    }

    // Stays false without a style, and the system dictionaries are then opened without learning
    // files.
    bool learning = false;
    const PlistValue* ej = nullptr;
    std::optional<PlistValue> styles;
    // Without a style the engine keeps its defaults, and ej stays null, so user and technical
    // dictionaries and translation memories are all skipped.
    if (stylePlistPath) {
        styles = qkcPlistFromXMLFile(*stylePlistPath);
        if (!styles) {
            printLine("Translation style plist error");
            return false;
        }
        styleInUse = styleIdFrom(*styles, styleId, appletKey);
        const PlistValue* entry = styleEntry(*styles, styleInUse);
        if (engine) engine->SetFixedType(false);
        ej = entry ? entry->find("EJ") : nullptr;
        // An "EJ" value of the wrong type is treated like a missing one, so the code below can
        // rely on a dictionary.
        if (ej && !ej->isDict()) ej = nullptr;
        if (ej) {
            if (const PlistValue* v = ej->find("Opt1"); v && engine) engine->SetTranslationStyle(menuValue(v, 2));
            if (const PlistValue* v = ej->find("Opt2"); v && engine) engine->SetTranslationThey(menuValue(v, 1));
            // Opt3 sets two things: 0 means learning with strength 2, 1 learning with strength 3,
            // any other number no learning and strength 0. A value that is not a number gives
            // strength 3 without learning. It must be read before the dictionaries are added,
            // because learning decides which AddTechDict and AddSysDict calls are made.
            if (const PlistValue* v = ej->find("Opt3")) {
                int strength = 3;
                if (v->isNumber()) {
                    auto n = v->integer();
                    learning = n == 0 || n == 1;
                    strength = n == 0 ? 2 : n == 1 ? 3 : 0;
                }
                if (engine) engine->SetTranslationStrength(strength);
            }

            auto userFolder = folderAt(*dictionaryPath, "UserDictionaryFolder");
            // User dictionaries are loaded only with the medical path list.
            if (d.medicalPath && userFolder && engine) {
                for (const std::string& name : namesOf(ej->arrayAt("UD"), kMaxUserDictionaries)) {
                    // Ids of loaded dictionaries start at 1; anything lower is a failure, here and
                    // in the later Add calls.
                    int id = engine->AddUserDict(onThisMachine(*userFolder + "/" + name), learning);
                    if (id < 1) {
                        printLine("User dictionary load error");
                        reportDictionaryFault(*engine);
                    } else {
                        record(id, name);
                    }
                }
            }

            std::optional<PlistValue> trInfo;
            // TRInfo is optional. Without it trPaths stays null, and names with ".sdej" are looked
            // for in the technical folder like the others.
            if (std::error_code ec; std::filesystem::exists(onThisMachine(trInfoPath), ec))
                trInfo = qkcPlistFromXMLFile(onThisMachine(trInfoPath));
            const PlistArray* trPaths = trInfo ? trInfo->arrayAt("TRPath") : nullptr;

            auto techFolder = folderAt(*dictionaryPath, "TechnicalDictionaryEJFolder");
            const PlistArray* techNames = ej->arrayAt("TD");
            if (techFolder && techNames) {
                for (const std::string& name : namesOf(techNames, kMaxTechnicalDictionaries)) {
                    std::string path = *techFolder + "/" + name;
                    std::string learningFile = learningFolder + "/" + name;
                    // A search has neither ids nor learning files, so nothing is recorded and a
                    // failure costs just this one dictionary.
                    if (d.searchTrans) {
                        if (!d.gEJDict->AddTechDict(onThisMachine(path))) printLine("Tech dictionary load error");
                        continue;
                    }
                    int id;
                    if (trPaths && containsIgnoringCase(name, ".sdej")) {
                        // Registered technical dictionaries live where TRInfo says.
                        auto found = std::find_if(trPaths->begin(), trPaths->end(), [&](const PlistValue& p) {
                            // Compares without regard to case and accepts the name anywhere in the
                            // registered path; the first match is taken.
                            return p.isString() && containsIgnoringCase(p.string(), name);
                        });
                        if (found == trPaths->end()) {
                            printLine("Tech dictionary load error");
                            continue;
                        }
                        std::string registered = onThisMachine(found->string());
                        // The learning file lies in the learning folder under the configured name,
                        // even when the dictionary itself is registered elsewhere.
                        id = learning ? engine->AddTechDict(registered, onThisMachine(learningFile))
                                      : engine->AddTechDict(registered);
                        printLine("sdej(dicID:" + std::to_string(id) + ") OK");
                    } else {
                        id = learning ? engine->AddTechDict(onThisMachine(path), onThisMachine(learningFile))
                                      : engine->AddTechDict(onThisMachine(path));
                    }
                    if (id < 1) {
                        printLine("Tech dictionary load error");
                        reportDictionaryFault(*engine);
                    } else {
                        record(id, name);
                    }
                }
            }
        }
    }

    // Loaded in the order of this table, each with the message printed when it fails.
    static const std::pair<const char*, const char*> kSystemDictionaries[] = {
        {"MedicalDictionaryEJName", "Medical dictionary load error"},
        {"ProperNounDictionaryEJName", "Proper Noun dictionary load error"},
        {"SystemDictionaryEJ2Name", "System dictionary load error"},
        {"SystemDictionaryEJName", "System dictionary load error"},
    };
    for (auto [key, message] : kSystemDictionaries) {
        auto path = dictionaryPath->stringAt(key);
        // A key missing from the path list is passed over; only a dictionary that is named and
        // cannot be loaded stops the setup.
        if (!path) continue;
        if (d.searchTrans) {
            if (!d.gEJDict->AddSysDict(onThisMachine(*path))) {
                printLine(message);
                return false;
            }
            continue;
        }
        // The learning file takes the dictionary's file name: "/Dicts/EJ.dic" learns into "EJ.dic"
        // in the learning folder.
        int id = learning ? engine->AddSysDict(onThisMachine(*path),
                                               onThisMachine(learningFolder + "/" + lastComponent(*path)))
                          : engine->AddSysDict(onThisMachine(*path));
        if (id < 1) {
            printLine(message);
            reportDictionaryFault(*engine);
            return false;
        }
        // Records the path as configured, not the one resolved for this machine.
        record(id, *path);
    }

    // Outside a search the engine was created above, so no null test is needed here. The names
    // come from the style, hence the test of ej.
    if (d.medicalPath && !d.searchTrans && !d.notUseTMA && ej) {
        std::string folder = folderAt(*dictionaryPath, "UserTMAFolder").value_or("") + "/";
        if (const PlistArray* names = ej->arrayAt("UserTMA")) {
            std::vector<std::string> loaded;
            for (std::size_t i = 0; i < names->size() && i < kMaxTranslationMemories; ++i) {
                // Unlike namesOf, this keeps empty names in the count, so the number in the error
                // message is the place in the style's own list.
                std::string name = (*names)[i].isString() ? (*names)[i].string() : std::string();
                std::string path = folder + name;
                int id = engine->AddUserTMA(onThisMachine(path));
                if (id < 1) {
                    printLine("User TMA(" + std::to_string(i) + ") load error");
                } else {
                    record(id, path);
                    loaded.push_back(name);
                }
            }
            // The engine holds one translation memory: each one added replaces the one before.
            // The style asked for more, so the user hears which one answers.
            if (loaded.size() > 1)
                std::fprintf(stderr, "%zu translation memories named, only the last is used: %s\n", loaded.size(),
                             loaded.back().c_str());
        }
    }

    // Stored last, so the list appears only after a setup that succeeded.
    d.resultPlist["DictInfoEJ"] = PlistValue(std::move(dictInfo));
    d.resultPlist["StyleNumber"] = PlistValue(styleInUse);
    return true;
}
