// Helpers shared by the book engine's tests: JIS text from UTF-8, queries, the sample books
// and small books written on the spot.
#pragma once

#include "framework/bookdict/CSPrivateDicV2.h"
#include "framework/bookdict/JapaneseCode.h"
#include "framework/bookdict/tools/BookWriter.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace bookdict::test {

inline std::string jis(std::string_view utf8) { return writer::keyText(utf8); }
inline std::string sjis(std::string_view utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }
inline std::string utf8OfJis(std::string_view jisText) {
    return platform::macjapanese::toUtf8(GFnConvJIS2SJIS(jisText, jisText.size(), false, false, 0));
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<char, FreeDeleter>;

inline std::filesystem::path sampleBook(const char* folder) {
    return platform::resolveInstallPath(std::string("/Library/Application Support/Orvantide/Books/") + folder +
                                        "/CATALOGS");
}

// A fresh folder under the build tree, removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bookdict-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

inline std::unique_ptr<CSPrivateDicV2> openBook(const std::filesystem::path& catalog, uint32_t* rc = nullptr) {
    auto book = std::make_unique<CSPrivateDicV2>();
    uint32_t r = book->Fn_OpenDictionary(catalog.c_str(), nullptr, false, false, nullptr, false, nullptr);
    if (rc) *rc = r;
    return book;
}

// Runs a query and returns the hits in order.
inline std::vector<_SDICITEMADDRESS> search(CSPrivateDicV2& book, std::string_view queryUtf8, uint32_t* rc = nullptr,
                                            long* firstIndex = nullptr, bool keep = false) {
    std::string q = jis(queryUtf8);
    long count = 0, first = 0;
    uint32_t r = book.Fn_ExecIndexSearch(q.c_str(), 0, keep, &count, &first);
    if (rc) *rc = r;
    if (firstIndex) *firstIndex = first;
    std::vector<_SDICITEMADDRESS> hits;
    for (long i = 0; i < count; ++i) {
        _SDICITEMADDRESS item;
        if (book.Fn_GetSearchResult(uint32_t(i), &item) == 0) hits.push_back(item);
    }
    return hits;
}

inline std::string headword(CSPrivateDicV2& book, const _SDICADDRESS& at) {
    char* text = nullptr;
    uint16_t length = 0;
    if (book.Fn_GetHeadword(&at, &text, &length, false) != 0) return "<error>";
    Buffer owned(text);
    return utf8OfJis(std::string_view(text, length - 2));
}

inline std::vector<std::string> headwords(CSPrivateDicV2& book, const std::vector<_SDICITEMADDRESS>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(headword(book, h.headword));
    return out;
}

}  // namespace bookdict::test
