// The outside dictionary browser's preferences (its list of installed books, display colours
// and hit limit), its per-book display plug-ins, and the framework's small cipher.
#pragma once

#include "platform/PropertyList.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bookdict {

using RGBA = std::array<double, 4>;

// The browser's preferences file: "~/Library/Preferences/<bundle identifier>.plist".
inline constexpr const char* kBrowserBundleIdentifier = "jp.orvantide.QKEDBrowser";
std::filesystem::path browserPreferencesPath();

class QkedModule {
public:
    // Keeps the preferences path only when the file exists.
    explicit QkedModule(const std::filesystem::path& preferences = browserPreferencesPath());

    // Reads the file again: the "DictList" array, or nothing (logged "Access error <file>" or
    // "Read error <file>").
    std::optional<platform::PlistArray> loadDictListWithPlist();

    const std::optional<RGBA>& headColor() const { return headColor_; }
    const std::optional<RGBA>& textColor() const { return textColor_; }
    const std::optional<RGBA>& refColor() const { return refColor_; }
    int32_t referenceMaxCount() const { return referenceMaxCount_; }

    // Four blank-separated numbers: red, green, blue, alpha; fewer give nothing.
    static std::optional<RGBA> stringToColor(const std::string& text);

private:
    std::filesystem::path path_;
    std::optional<platform::PlistValue> plist_;
    std::optional<RGBA> headColor_, textColor_, refColor_;
    int32_t referenceMaxCount_ = 400;
};

// What a book's display plug-in answers. A plug-in is a shared object at
// "<plug-ins folder>/Bundle%08lx.plugin" exporting the C factory "Epwing2Html%08lx" (the book's
// dictionary ID), which makes the converter.
class QkedConverter {
public:
    virtual ~QkedConverter() = default;
    // Turns an identifier into an entry address; false when the plug-in has no such mapping.
    virtual bool findHonbunID(const std::string& /*identifier*/, uint32_t& /*block*/, uint32_t& /*offset*/) {
        return false;
    }
    // The fonts and colours of the page's headwords, body text and references.
    struct PageFont {
        std::string family;
        double size = 12;
        RGBA color{0, 0, 0, 1};
    };
    virtual void setHeadFont(const PageFont& /*head*/, const PageFont& /*body*/, const PageFont& /*ref*/,
                             uint32_t /*dicID*/) {}
    virtual void setDictFolder(const std::string& folder) = 0;
    virtual void setCachesFolder(const std::string& folder) = 0;
    virtual bool openDBF(const std::string& path) = 0;
    // Writes the entry body as HTML; answers the file's path (empty on failure).
    virtual std::string epwing2HtmlBodydata(const uint8_t* body, uint32_t length, uint32_t block, uint32_t offset,
                                           bool continuous, void* engine, void* gai2Uni) = 0;
};
using QkedConverterFactory = QkedConverter* (*)();

class ZelkoQkedPlugin {
public:
    explicit ZelkoQkedPlugin(std::filesystem::path pluginsFolder = defaultPluginsFolder());
    ~ZelkoQkedPlugin();
    ZelkoQkedPlugin(const ZelkoQkedPlugin&) = delete;
    ZelkoQkedPlugin& operator=(const ZelkoQkedPlugin&) = delete;

    QkedConverter* pluginWithDictName(const std::string& name) const;
    QkedConverter* pluginWithDictID(uint32_t id) const;
    QkedConverter* pluginWithDictName(const std::string& name, uint32_t id, bool* isAlready);
    void findHonbunDicID(uint32_t id, const std::string& identifier, uint32_t& block, uint32_t& offset) const;

    static std::filesystem::path defaultPluginsFolder();

private:
    struct Record {
        std::string name;
        uint32_t id = 0;
        void* library = nullptr;
        std::unique_ptr<QkedConverter> converter;
    };
    std::filesystem::path folder_;
    std::vector<Record> records_;
};

// AES-128 (CBC, a random IV in front of the cipher text) with a key derived by SHA-256 from
// the key text that callers set.
class QKEDCipher {
public:
    void setCipherKey(std::string key) { cipherKey_ = std::move(key); }
    const std::string& cipherKey() const { return cipherKey_; }

    std::optional<std::string> encrypt(const std::string& data) const;
    std::optional<std::string> decrypt(const std::string& data) const;
    // A short key text (at most 15 bytes) and its 15-byte stored form.
    static std::string encryptSKey(const std::string& text);
    static std::string decryptSKey(const std::string& stored);

private:
    std::string cipherKey_;
};

}  // namespace bookdict
