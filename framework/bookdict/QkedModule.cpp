/*
 * Reads an outside browser's property list, loads its converter plug-ins and encrypts text, three
 * jobs that share no state. QkedModule remembers a path at construction, and a successful load
 * refreshes the colours and hit limit that its getters return. ZelkoQkedPlugin opens a library on
 * first request and keeps it in a record with its converter until destruction, so later lookups
 * just search the records. QKEDCipher runs both directions through one routine, which needs the
 * same key text for each.
 */
#include "framework/bookdict/QkedModule.h"

#include "platform/Paths.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <dlfcn.h>

#include <cstdio>
#include <iostream>
#include <sstream>

namespace bookdict {

std::filesystem::path browserPreferencesPath() {
    return platform::resolveInstallPath(std::string("~/Library/Preferences/") + kBrowserBundleIdentifier + ".plist");
}

QkedModule::QkedModule(const std::filesystem::path& preferences) {
    std::error_code ec;
    if (std::filesystem::exists(preferences, ec)) path_ = preferences;
}

std::optional<platform::PlistArray> QkedModule::loadDictListWithPlist() {
    // Dropping the old plist first means a failed read can't leave stale data behind. The colours
    // and hit limit are assigned only after DictList is found, so they keep their earlier values
    // on failure.
    plist_.reset();
    if (!path_.empty()) plist_ = platform::tryReadPlistFile(path_);
    if (!plist_) {
        std::cerr << "Access error " << path_.string() << '\n';
        return std::nullopt;
    }
    const auto* list = plist_->arrayAt("DictList");
    if (!list) {
        std::cerr << "Read error " << path_.string() << '\n';
        plist_.reset();
        return std::nullopt;
    }
    if (const auto* appearance = plist_->find("PreferencesAppearance"); appearance && appearance->isDict()) {
        auto colour = [&](const char* key) {
            // A missing or short text empties just that colour; the fixed defaults below apply
            // only when the whole dictionary is absent.
            auto text = appearance->stringAt(key);
            return text ? stringToColor(*text) : std::nullopt;
        };
        headColor_ = colour("HeadColor");
        textColor_ = colour("TextColor");
        refColor_ = colour("RefColor");
    } else {
        headColor_ = RGBA{0, 0, 1, 1};
        textColor_ = RGBA{0, 0, 0, 1};
        refColor_ = RGBA{0, 1, 0, 1};
    }
    referenceMaxCount_ = 400;
    if (const auto* general = plist_->find("PreferencesGeneral"); general && general->isDict())
        referenceMaxCount_ = int32_t(general->integerAt("FindMax").value_or(0));
    return *list;
}

std::optional<RGBA> QkedModule::stringToColor(const std::string& text) {
    RGBA c{1, 1, 1, 1};
    std::size_t pos = 0;
    // With "0 0.5 1 1" the passes take 0, 0.5, 1 and 1. Runs of blanks count as one separator, a
    // fifth number is ignored, and "0 0.5 1" reaches its end on the fourth pass and gives nothing.
    for (int i = 0; i < 4; ++i) {
        if (pos >= text.size()) return std::nullopt;
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        c[i] = std::strtod(text.substr(pos, end - pos).c_str(), nullptr);
        pos = text.find_first_not_of(' ', end);
        if (pos == std::string::npos) pos = text.size();
    }
    return c;
}

ZelkoQkedPlugin::ZelkoQkedPlugin(std::filesystem::path pluginsFolder) : folder_(std::move(pluginsFolder)) {}

ZelkoQkedPlugin::~ZelkoQkedPlugin() {
    for (auto& r : records_) {
        r.converter.reset();  // the converter's code lives in the library
        if (r.library) dlclose(r.library);
    }
}

std::filesystem::path ZelkoQkedPlugin::defaultPluginsFolder() {
    return platform::resolveInstallPath("/Applications/QKDictionary.localized/QKEDBrowser.app/Contents/PlugIns");
}

QkedConverter* ZelkoQkedPlugin::pluginWithDictName(const std::string& name) const {
    for (const auto& r : records_)
        if (r.name == name) return r.converter.get();
    return nullptr;
}

QkedConverter* ZelkoQkedPlugin::pluginWithDictID(uint32_t id) const {
    for (const auto& r : records_)
        if (r.id == id) return r.converter.get();
    return nullptr;
}

// Answers a loaded converter by name alone; the ID matters only for a first load, where it picks
// the file and the factory symbol. The record keeps ownership, so callers must not delete the
// pointer or use it after this object is gone.
QkedConverter* ZelkoQkedPlugin::pluginWithDictName(const std::string& name, uint32_t id, bool* isAlready) {
    if (isAlready) *isAlready = false;
    for (const auto& r : records_)
        if (r.name == name && r.converter) {
            if (isAlready) *isAlready = true;
            return r.converter.get();
        }
    char idText[16];
    // Eight hex digits, padded with zeros: ID 0x1A gives "0000001a", hence "Bundle0000001a.plugin"
    // and "Epwing2Html0000001a".
    std::snprintf(idText, sizeof idText, "%08lx", static_cast<unsigned long>(id));
    auto bundle = folder_ / (std::string("Bundle") + idText + ".plugin");
    std::error_code ec;
    if (!std::filesystem::exists(bundle, ec)) return nullptr;
    // RTLD_NOW makes unresolved functions fail here rather than in a later call, and RTLD_LOCAL
    // keeps this library's symbols from resolving those of libraries loaded later.
    void* library = dlopen(bundle.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    std::string className = std::string("Epwing2Html") + idText;
    auto factory = reinterpret_cast<QkedConverterFactory>(dlsym(library, className.c_str()));
    std::cerr << "PLoad " << className << ' ' << (factory ? "OK" : "NG") << '\n';
    if (!factory) {
        dlclose(library);
        return nullptr;
    }
    Record r;
    r.name = name;
    r.id = id;
    r.library = library;
    r.converter.reset(factory());
    records_.push_back(std::move(r));
    return records_.back().converter.get();
}

void ZelkoQkedPlugin::findHonbunDicID(uint32_t id, const std::string& identifier, uint32_t& block,
                                      uint32_t& offset) const {
    if (auto* c = pluginWithDictID(id)) c->findHonbunID(identifier, block, offset);
}

namespace {

std::array<unsigned char, 16> deriveKey(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    std::array<unsigned char, 16> key{};
    // AES-128 takes 16 bytes, so the first half of the 32-byte digest serves as the key.
    std::copy(digest, digest + 16, key.begin());
    return key;
}

std::optional<std::string> crypt(const std::string& keyText, const std::string& in, bool encrypting) {
    auto key = deriveKey(keyText);
    unsigned char iv[16];
    std::string input = in;
    std::string out;
    if (encrypting) {
        if (RAND_bytes(iv, sizeof iv) != 1) return std::nullopt;
        out.assign(reinterpret_cast<char*>(iv), sizeof iv);
    } else {
        // The first 16 bytes are the IV that encryption put there; shorter input can't hold one.
        if (in.size() < sizeof iv) return std::nullopt;
        std::copy(in.begin(), in.begin() + sizeof iv, iv);
        input = in.substr(sizeof iv);
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv, encrypting ? 1 : 0) != 1)
        return std::nullopt;
    // CBC padding adds 1 to 16 bytes, so 16 bytes of text become 32, or 48 with the IV; the 32
    // spare bytes cover that.
    std::string buf(input.size() + 32, '\0');
    int n = 0, tail = 0;
    auto* b = reinterpret_cast<unsigned char*>(buf.data());
    if (EVP_CipherUpdate(ctx.get(), b, &n, reinterpret_cast<const unsigned char*>(input.data()), int(input.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), b + n, &tail) != 1) return std::nullopt;
    buf.resize(std::size_t(n + tail));
    return out + buf;
}

// The stored form of a short key only keeps it out of plain sight in files; it is no secret.
constexpr unsigned char kSKeyMask[15] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x48, 0xB3, 0x06,
                                         0x7D, 0xE2, 0x39, 0xA4, 0x1F, 0x68, 0xD5};

}  // namespace

std::optional<std::string> QKEDCipher::encrypt(const std::string& data) const { return crypt(cipherKey_, data, true); }
std::optional<std::string> QKEDCipher::decrypt(const std::string& data) const { return crypt(cipherKey_, data, false); }

std::string QKEDCipher::encryptSKey(const std::string& text) {
    std::string out(15, '\0');
    // Positions past the end of the text count as zero and so store the bare mask byte; text
    // beyond 15 bytes is dropped.
    for (std::size_t i = 0; i < 15; ++i)
        out[i] = char((i < text.size() ? static_cast<unsigned char>(text[i]) : 0) ^ kSKeyMask[i]);
    return out;
}

std::string QKEDCipher::decryptSKey(const std::string& stored) {
    std::string out;
    for (std::size_t i = 0; i < stored.size() && i < 15; ++i) {
        char c = char(static_cast<unsigned char>(stored[i]) ^ kSKeyMask[i]);
        // A zero byte marks the padding, so a text with a zero byte of its own comes back cut at
        // that point.
        if (c == 0) break;
        out += c;
    }
    return out;
}

}  // namespace bookdict
