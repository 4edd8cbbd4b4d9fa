// The book manager of the look-up panels and the translation editor: opens books by display
// name from the outside browser's list (or the suite's own medical books), keeps them open and
// registered with their special-character tables, and fetches the first hit of an exact search.
#pragma once

#include "framework/bookdict/EngineDictionary.h"
#include "framework/bookdict/QkedModule.h"

#include <filesystem>
#include <optional>
#include <string>

namespace bookdict {

class ZelkoQkedEngine {
public:
    // Display names of the suite's medical books, as the framework's strings give them.
    struct Names {
        std::string pelmark6 = "PELMARK6";
        std::string tavmed19 = "TAVMED19";
        std::string tavmed20 = "TAVMED20";
    };
    struct Settings {
        Names names;
        std::filesystem::path browserPreferences = browserPreferencesPath();
        // The temporary QKED folder that holds the prepared copies.
        std::filesystem::path temporaryQKED;
        std::filesystem::path cachesFolder;
        std::filesystem::path tavmed19Path;
        std::filesystem::path tavmed20Path;
    };
    static Settings defaultSettings(std::filesystem::path temporaryQKED, std::filesystem::path cachesFolder);

    explicit ZelkoQkedEngine(Settings settings);
    // Removes the "UserDataM" caches package; open books stay open.
    ~ZelkoQkedEngine();
    ZelkoQkedEngine(const ZelkoQkedEngine&) = delete;
    ZelkoQkedEngine& operator=(const ZelkoQkedEngine&) = delete;

    void qkedReload() { list_.reset(); }
    SDICHANDLE loadEngine(const std::string& name);
    SDICHANDLE loadEngineWithDecode(const std::string& name);
    Gai2Uni* loadGai2Uni(SDICHANDLE handle) const { return registry_.gai2UniForEngine(handle); }
    std::optional<platform::PlistDict> loadInfo(const std::string& name);
    bool isGroup(const std::string& name);
    std::string prepareQKED(const std::string& unused = {});

    bool existPelmark6() const { return pelmark6Exist_; }
    bool existTavmed19() const { return tavmed19Exist_; }
    bool existTavmed20() const { return tavmed20Exist_; }

    struct Hit {
        std::string body;  // headword or body bytes
        uint32_t block = 0, offset = 0;
    };
    // The first hit of an exact search for the keyword (UTF-8): its headword with `headBody`,
    // else its body. Every failure gives nothing.
    std::optional<Hit> lookupQKED(const std::string& keyword, bool headBody, const std::string& name);

    EngineDictionary& engineDictionary() { return registry_; }

    // 0x22, the method byte (0x22 forward for 0, 0x23 backward for 1, 0x21 exact otherwise),
    // the first 50 bytes of the Shift-JIS keyword as big-endian JIS pairs, and a NUL.
    static bool makeKeywordQuery(const std::string& sjisKeyword, std::string& query, int direction);
    static std::filesystem::path createCachesPackageFolder(const std::filesystem::path& caches, const std::string& name);
    static void removeCachesPackageFolder(const std::filesystem::path& caches, const std::string& name);

private:
    const platform::PlistDict* findEntry(const std::string& name);
    void registerBook(SDICHANDLE h, const std::string& name, const std::filesystem::path& catalog);
    static std::string entryString(const platform::PlistDict& entry, const char* key);

    Settings settings_;
    std::optional<platform::PlistArray> list_;
    EngineDictionary registry_;
    std::string pelmark6Path_;
    bool pelmark6Exist_ = false, tavmed19Exist_ = false, tavmed20Exist_ = false;
};

}  // namespace bookdict
