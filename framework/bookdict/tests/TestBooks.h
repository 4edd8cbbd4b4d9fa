// Helpers shared by the book engine's tests: JIS text from UTF-8, queries, the sample books
// and small books written on the spot.
#pragma once

#include "framework/bookdict/CSPrivateDicV2.h"
#include "framework/bookdict/JapaneseCode.h"
#include "framework/bookdict/tools/BookWriter.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/testing/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>

namespace bookdict::test {

inline std::string jis(std::string_view utf8) { return writer::keyText(utf8); }
inline std::string sjis(std::string_view utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }
inline std::string utf8OfJis(std::string_view jisText) {
    return platform::macjapanese::toUtf8(GFnConvJIS2SJIS(jisText, jisText.size(), false, false, 0));
}

// Two-byte book units, high byte first.
inline std::string units(std::initializer_list<unsigned> us) {
    std::string s;
    for (unsigned u : us) {
        s += char(u >> 8);
        s += char(u & 0xFF);
    }
    return s;
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<char, FreeDeleter>;

inline std::filesystem::path sampleBook(const char* folder) {
    return platform::resolveInstallPath(std::string("/Library/Application Support/Orvantide/Books/") + folder +
                                        "/CATALOGS");
}

using testsupport::TempDir;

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

inline std::string unitBytes(unsigned u) { return std::string{char(u >> 8), char(u & 0xFF)}; }

// A small book with a full- and a half-width font, a sound clip, colour pictures (a JPEG-shaped
// stream and a "data" record in the block after colorFirst) and a multi-search entry whose
// candidate list has one sub-list.
struct MediaBook {
    std::filesystem::path catalog;
    writer::PlacedMedia clip;
    uint32_t colorFirst = 0;
};
inline MediaBook writeMediaBook(const std::filesystem::path& folder) {
    using namespace writer;
    MediaBook book;
    BookWriter w(folder);
        w.bookID = 7;
        std::vector<std::vector<uint8_t>> full(100, std::vector<uint8_t>(32, 0));
        full[32][0] = 0xAA;  // the 33rd glyph: the first of the second page
        w.addFont(0x00F1, "GAIJIF", 0xA121, full);
        std::vector<std::vector<uint8_t>> half(3, std::vector<uint8_t>(16, 0));
        half[1][0] = 0x80;  // top-left dot of the second half-width glyph
        w.addFont(0x00F2, "GAIJIH", 0xA121, half);

        book.clip = w.addSounds("SOUND", {std::vector<uint8_t>(100, 0x80)})[0];

        // Colour pictures: a directory block, then a JPEG-shaped stream and a "data" record.
        std::vector<uint8_t> color(2048, 0);
        color[2] = 18;  // directory length: one entry of 4 + 14 bytes
        std::vector<uint8_t> entry = {0, 5, 0, 14, 0x00, 0x0E, 0x11, 0x00};
        std::copy(entry.begin(), entry.end(), color.begin() + 16);
        book.colorFirst = w.nextBlock();
        std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xD9, 0x55, 0x55};
        color.insert(color.end(), jpeg.begin(), jpeg.end());
        std::vector<uint8_t> record = {'d', 'a', 't', 'a', 3, 0, 0, 0, 1, 2, 3};
        color.insert(color.end(), record.begin(), record.end());
        w.addSection(0x00D2, "COLOR", color);

        // A candidate list with one sub-list.
        uint32_t cand = w.nextBlock();
        std::string top = unitBytes(0x1F43) + jis("甲") + unitBytes(0x1F63) + bcd(cand + 1, 4) + bcd(0, 2) +
                          unitBytes(0) + unitBytes(0x1F02) + unitBytes(0x1F43) + jis("乙") + unitBytes(0x1F63) +
                          bcd(0, 4) + bcd(0, 2) + unitBytes(0) + unitBytes(0x1F03);
        std::string sub = unitBytes(0x1F43) + jis("子") + unitBytes(0x1F63) + bcd(0, 6) + unitBytes(0) +
                          unitBytes(0x1F03);
        std::vector<uint8_t> lists(top.begin(), top.end());
        lists.resize(2048, 0);
        lists.insert(lists.end(), sub.begin(), sub.end());
        w.addSection(0x0002, "CANDIDATES", lists);
        w.addMultiSearch("MULTI", {MultiEntry{jis("分類"), {MultiItem{1, cand, 2, 0}}}});

        BodyText body(w.nextBlock());
        body.unit(0x1F02);
        body.entry(jis("見出し"), {jis("本文")});
        body.unit(0x1F03);
        w.addSection(0x0000, "HONMON", body.bytes());
    book.catalog = w.finish();
    return book;
}

}  // namespace bookdict::test
