/*
 * Finds dictionary books by name and runs single-keyword lookups on them through the SDic
 * functions. A name is sought first in the registry of open books, then in the browser's DictList,
 * which is read once and kept; a book that opens is registered under its name for later calls. A
 * lookup turns the keyword into a query, loads the book, searches it and copies out the first hit.
 * prepareQKED has to set the temporary path before loadEngine opens the book that uses it.
 */
#include "framework/bookdict/ZelkoQkedEngine.h"

#include "framework/bookdict/JapaneseCode.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"

#include <cstdlib>
#include <iostream>

namespace bookdict {

namespace {
constexpr const char* kPelmark6Copy = "/UserData.app/Contents/Resources/.PELMARK6/PELMARK6.IDX";
constexpr const char* kPelmabbrCopy = "/UserData.app/Contents/Resources/.PELMABBR/PELMABBR.IDX";
// The open step's path buffer of the book API callers: longer paths are refused.
constexpr std::size_t kMaxPathBytes = 1023;

// Passes no sound or picture folder and gives null for any failure, so the status code doesn't
// reach the callers.
SDICHANDLE open(const std::string& catalog, const char* bodyFolder = nullptr) {
    if (catalog.size() > kMaxPathBytes) return nullptr;
    SDICHANDLE h = nullptr;
    if (SDicOpenDictionary(catalog.c_str(), &h, nullptr, false, false, nullptr, false, bodyFolder) != 0) return nullptr;
    return h;
}
}  // namespace

ZelkoQkedEngine::Settings ZelkoQkedEngine::defaultSettings(std::filesystem::path temporaryQKED,
                                                           std::filesystem::path cachesFolder) {
    Settings s;
    s.temporaryQKED = std::move(temporaryQKED);
    s.cachesFolder = std::move(cachesFolder);
    s.tavmed19Path = platform::resolveInstallPath("/Applications/Hesperon.localized/Contents/Resources/TAVMED19/TAVMED19.IDX");
    s.tavmed20Path = platform::resolveInstallPath("/Applications/Hesperon.localized/Contents/Resources/TAVMED20/TAVMED20.IDX");
    return s;
}

ZelkoQkedEngine::ZelkoQkedEngine(Settings settings) : settings_(std::move(settings)) {}

ZelkoQkedEngine::~ZelkoQkedEngine() {
    // An empty folder setting would make the package path relative, and the removal would then act
    // in the working directory.
    if (!settings_.cachesFolder.empty()) removeCachesPackageFolder(settings_.cachesFolder, "UserDataM");
}

std::string ZelkoQkedEngine::entryString(const platform::PlistDict& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->second.isString() ? it->second.string() : std::string();
}

// The pointer leads into list_, so it holds only while that list is unchanged. The first entry
// wins when two share a name.
const platform::PlistDict* ZelkoQkedEngine::findEntry(const std::string& name) {
    if (!list_) {
        QkedModule module(settings_.browserPreferences);
        list_ = module.loadDictListWithPlist();
        // Storing an empty list also keeps a failed read from being repeated on every lookup.
        if (!list_) list_.emplace();  // no preferences behave like an empty list
    }
    for (const auto& e : *list_)
        if (e.isDict() && entryString(e.dict(), "Name") == name) return &e.dict();
    return nullptr;
}

void ZelkoQkedEngine::registerBook(SDICHANDLE h, const std::string& name, const std::filesystem::path& catalog) {
    registry_.setEngine(h, name);
    registry_.initGai2Uni(catalog, name);
}

// Tries the registry, then the DictList entry, then for two names a fixed path from the settings.
// That last step also runs when an entry exists but its file would not open.
SDICHANDLE ZelkoQkedEngine::loadEngine(const std::string& name) {
    if (SDICHANDLE h = registry_.engine(name)) return h;
    SDICHANDLE h = nullptr;
    if (const auto* entry = findEntry(name)) {
        std::string entryName = entryString(*entry, "Name");
        if (entryName == settings_.names.pelmark6) {
            h = open(pelmark6Path_);
            if (!h) std::cerr << "QKED(PMK) dictionary file open error.\n";
            else {
                pelmark6Exist_ = true;
                registerBook(h, entryName, pelmark6Path_);
            }
        } else {
            std::string path = entryString(*entry, "Path");
            h = open(path);
            if (!h) std::cerr << "QKED dictionary file open error.\n";
            else {
                if (entryName == settings_.names.tavmed20) tavmed20Exist_ = true;
                if (entryName == settings_.names.tavmed19) tavmed19Exist_ = true;
                registerBook(h, entryName, path);
            }
        }
    }
    if (!h && name == settings_.names.tavmed20 && (h = open(settings_.tavmed20Path.string())))
        registerBook(h, name, settings_.tavmed20Path);
    if (!h && name == settings_.names.tavmed19 && (h = open(settings_.tavmed19Path.string())))
        registerBook(h, name, settings_.tavmed19Path);
    return h;
}

// Unlike loadEngine, this recognises the two books with temporary copies by a piece of their
// catalog path, and it has no fallback for names outside the list.
SDICHANDLE ZelkoQkedEngine::loadEngineWithDecode(const std::string& name) {
    if (SDICHANDLE h = registry_.engine(name)) return h;
    const auto* entry = findEntry(name);
    if (!entry) return nullptr;
    const std::string temp = settings_.temporaryQKED.string();
    std::string catalog = entryString(*entry, "Path");
    if (catalog.find("PELMARK6") != std::string::npos) catalog = temp + kPelmark6Copy;
    else if (catalog.find("PELMABBR") != std::string::npos) catalog = temp + kPelmabbrCopy;
    std::filesystem::path folder = std::filesystem::path(catalog).parent_path();
    std::string bodyFolder;
    std::error_code ec;
    // This file beside the catalog decides whether a separate body folder is passed: a catalog
    // directly in /books/ABC gives the temporary folder plus
    // "/UserData.app/Contents/Resources/.ABC".
    if (std::filesystem::exists(folder / "HONMON.DIN", ec)) {
        bodyFolder = temp + "/UserData.app/Contents/Resources/." + folder.filename().string();
        std::cerr << bodyFolder << '\n';
    }
    SDICHANDLE h = open(catalog, bodyFolder.empty() ? nullptr : bodyFolder.c_str());
    if (!h) {
        std::cerr << "QKED dictionary file open error.\n";
        return nullptr;
    }
    registerBook(h, entryString(*entry, "Name"), catalog);
    return h;
}

std::optional<platform::PlistDict> ZelkoQkedEngine::loadInfo(const std::string& name) {
    if (const auto* e = findEntry(name)) return *e;
    return std::nullopt;
}

bool ZelkoQkedEngine::isGroup(const std::string& name) {
    const auto* e = findEntry(name);
    if (!e) return false;
    auto it = e->find("Group");
    // A Group value that isn't a boolean counts as false, like a missing one.
    return it != e->end() && it->second.isBoolean() && it->second.boolean();
}

std::string ZelkoQkedEngine::prepareQKED(const std::string&) {
    pelmark6Path_ = settings_.temporaryQKED.string() + kPelmark6Copy;
    return pelmark6Path_;
}

// Writes two leading bytes, the second chosen by direction, then two JIS bytes per character and a
// closing zero. At most 50 key bytes are read, so the result never exceeds 2 + 50 * 2 + 1 = 103
// bytes.
bool ZelkoQkedEngine::makeKeywordQuery(const std::string& key, std::string& query, int direction) {
    if (key.empty()) return false;
    const unsigned char method = direction == 0 ? 0x22 : direction == 1 ? 0x23 : 0x21;
    query.assign(1, char(0x22));
    query += char(method);
    const std::size_t n = std::min<std::size_t>(key.size(), 50);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned c = static_cast<unsigned char>(key[i]);
        unsigned sjis;
        // A lead byte is joined with the byte after it, and i moves past both; other bytes are
        // converted on their own first. Either way one pair is appended: a JIS value of 0x3021
        // goes in as 0x30, then 0x21.
        if (__ismbblead(c) && i + 1 < n) {
            sjis = c << 8 | static_cast<unsigned char>(key[++i]);
        } else {
            sjis = __mbbtombc(c);
        }
        unsigned jis = __mbcjmstojis(sjis);
        query += char(jis >> 8);
        query += char(jis & 0xFF);
    }
    query += '\0';
    return true;
}

std::optional<ZelkoQkedEngine::Hit> ZelkoQkedEngine::lookupQKED(const std::string& keyword, bool headBody,
                                                                const std::string& name) {
    std::string query;
    auto sjis = platform::macjapanese::fromUtf8(keyword, platform::macjapanese::OnError::Replace).bytes;
    // Checked before loadEngine, so an empty keyword doesn't open a book.
    if (!makeKeywordQuery(sjis, query, 2)) return std::nullopt;  // no search on an unset query
    SDICHANDLE h = loadEngine(name);
    if (!h) return std::nullopt;
    long hits = 0, first = 0;
    uint32_t rc = SDicExecIndexSearch(h, query.c_str(), 0, false, &hits, &first);
    if ((rc != 0 && rc != SDIC_ERR_NOT_AVAILABLE) || hits < 1) return std::nullopt;
    SDICITEMADDRESS item;
    if (SDicGetSearchResult(h, 0, &item) != 0) return std::nullopt;
    Hit hit;
    // The flag picks the text and also the address returned with it: the headword with its own
    // address, or the body with its own.
    if (headBody) {
        char* text = nullptr;
        uint16_t length = 0;
        if (SDicGetHeadword(h, &item.headword, &text, &length, true) != 0) return std::nullopt;
        // Passing the length keeps zero bytes inside the text from cutting it short. The buffer
        // belongs to this caller and is freed once copied.
        hit.body.assign(text, length);
        std::free(text);
        hit.block = item.headword.dwBlock;
        hit.offset = item.headword.dwOffset;
    } else {
        char* data = nullptr;
        uint32_t length = 0;
        if (SDicGetBodyData(h, &item.body, &data, &length) != 0) return std::nullopt;
        hit.body.assign(data, length);
        std::free(data);
        hit.block = item.body.dwBlock;
        hit.offset = item.body.dwOffset;
    }
    return hit;
}

// With caches /c and name N this makes /c/N.app/Contents/Resources. When a needed folder can't be
// made, the answer is the caches folder or the package instead, so a returned path is no proof
// that Resources exists.
std::filesystem::path ZelkoQkedEngine::createCachesPackageFolder(const std::filesystem::path& caches,
                                                                 const std::string& name) {
    std::error_code ec;
    auto package = caches / (name + ".app");
    // create_directories answers false for a folder that already exists, so existence is tested
    // first; otherwise a second call would look like a failure.
    if (!std::filesystem::exists(package) && !std::filesystem::create_directories(package, ec)) return caches;
    auto contents = package / "Contents";
    if (!std::filesystem::exists(contents) && !std::filesystem::create_directories(contents, ec)) return package;
    std::filesystem::create_directories(contents / "MacOS", ec);
    auto resources = contents / "Resources";
    if (!std::filesystem::exists(resources) && !std::filesystem::create_directories(resources, ec)) return package;
    return resources;
}

void ZelkoQkedEngine::removeCachesPackageFolder(const std::filesystem::path& caches, const std::string& name) {
    std::error_code ec;
    // remove_all treats a missing folder as no error, and the error_code keeps file system
    // failures from throwing out of the destructor.
    std::filesystem::remove_all(caches / (name + ".app"), ec);
}

}  // namespace bookdict
