// Treats arbitrary bytes as a book: unpacks them into files, opens the catalog and runs every
// kind of search and read over it. Shared by the fuzzer and by the regression test that
// replays its findings.
//
// Input: a sequence of files, each a name length (1 byte), the name, a big-endian u32 size
// and the bytes. The book's catalog is the file named "CATALOGS".
#pragma once

#include "framework/bookdict/CSPrivateDicV2.h"
#include "framework/bookdict/CharInfoMenu.h"
#include "framework/bookdict/QKEDEngineText.h"
#include "framework/bookdict/SDicAPI.h"
#include "framework/bookdict/tools/BookWriter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bookdict::fuzz {

inline void unpackBook(const uint8_t* data, std::size_t size, const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::size_t pos = 0;
    for (int files = 0; files < 32 && pos < size; ++files) {
        std::size_t n = data[pos++];
        if (n == 0 || n > 31 || pos + n + 4 > size) return;
        std::string name(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        std::size_t length = std::size_t(data[pos]) << 24 | std::size_t(data[pos + 1]) << 16 |
                             std::size_t(data[pos + 2]) << 8 | data[pos + 3];
        pos += 4;
        length = std::min(length, size - pos);
        bool usable = true;
        for (char c : name) usable &= (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (usable) {
            std::ofstream out(dir / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(data + pos), std::streamsize(length));
        }
        pos += length;
    }
}

inline std::vector<uint8_t> packBook(const std::filesystem::path& dir) {
    std::vector<uint8_t> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        // A book's files only: a folder beside them (the pictures of a book) is no input.
        if (!e.is_regular_file()) continue;
        std::string name = e.path().filename().string();
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        out.push_back(uint8_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(bytes.size() >> s));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// Everything a body refers to: pictures, sounds, movies, and the body as display records and as
// text. References carry no length of their own, so they are read from a copy with room after
// the body, as a caller's buffer would have.
inline void exerciseBody(CSPrivateDicV2& book, const char* body, uint32_t length) {
    std::vector<uint8_t> padded(body, body + length);
    padded.resize(std::size_t(length) + 1024, 0);
    for (uint32_t i = 0; i + 1 < length; i += 2) {
        unsigned u = unsigned(padded[i]) << 8 | padded[i + 1];
        char* label = nullptr;
        uint32_t labelLength = 0, size = 0;
        uint8_t* data = nullptr;
        if (u == 0x1F44 || u == 0x1F4D || u == 0x1F3C) {
            if (book.Fn_GetPictureData(&padded[i], &label, &labelLength, &data, &size) == 0) delete[] data;
        } else if (u == 0x1F4A) {
            if (book.Fn_GetStreamData(&padded[i], &label, &labelLength, &data, &size) == 0) delete[] data;
        } else if (u == 0x1F39) {
            char* file = nullptr;
            uint32_t fileLength = 0, v = 0;
            book.Fn_GetMovieFileName(&padded[i], &file, &fileLength, &label, &labelLength, &v, &v, &v, &v);
            std::free(file);
        }
        std::free(label);
    }
    CharInfoRecord* records = nullptr;
    std::size_t count = 0;
    if (CreateCharInfoMenu(padded.data(), length, reinterpret_cast<SDICHANDLE>(&book), 3, &records, &count))
        std::free(records);
    QKEDEngineText text;
    std::free(text.epwing2ShiftJISBodydata(body, length));
    char head[258];
    text.epwing2ShiftJISHeaddata(body, uint16_t(std::min<uint32_t>(length, 0xFFFF)), head, 255);
}

inline void exerciseBook(const std::filesystem::path& dir) {
    std::string catalog = (dir / "CATALOGS").string();
    std::free(GFnGetDicIconBitmap(catalog.c_str(), true));
    std::free(GFnGetDicIconBitmap(catalog.c_str(), false));
    CSPrivateDicV2 book;
    if (book.Fn_OpenDictionary(catalog.c_str(), nullptr, true, true, nullptr, true, nullptr) != 0 || !book.isOpen())
        return;
    static const char* queries[] = {
        "◆かき", "□a", "■き", "■ー", "▲fruit", "△肺", "◆apple│◆tea", "□a◇⊂◆tea│◆apricot⊃",
        "▽０▼０循環器▼１心不全", "◆心不全", "□心", "▽０▼１１",
    };
    for (int kill = 0; kill < 2; ++kill) {
        book.Fn_KillCompare(kill == 1);
        for (const char* q : queries) {
            std::string jq = writer::keyText(q);
            long count = 0, first = 0;
            if (book.Fn_ExecIndexSearch(jq.c_str(), 0, false, &count, &first) != 0) continue;
            for (long i = 0; i < count && i < 8; ++i) {
                _SDICITEMADDRESS item;
                if (book.Fn_GetSearchResult(uint32_t(i), &item) != 0) continue;
                char* text = nullptr;
                uint16_t hl = 0;
                if (book.Fn_GetHeadword(&item.headword, &text, &hl, false) == 0) {
                    char* shortened = nullptr;
                    if (book.Fn_TruncateHeadword(text, &shortened, 4) == 0) std::free(shortened);
                    std::free(text);
                }
                char* body = nullptr;
                uint32_t bl = 0;
                if (book.Fn_GetBodyData(&item.body, &body, &bl) == 0) {
                    exerciseBody(book, body, bl);
                    std::free(body);
                }
                _SDICADDRESS to;
                book.Fn_GetNextEntryAddress(&item.body, &to);
                book.Fn_GetPrevEntryAddress(&item.body, &to);
                book.Fn_GetZenbunNextEntryAddress(&item.body, &to);
                book.Fn_GetZenbunPrevEntryAddress(&item.body, &to);
                book.Fn_IsValidAddress(&item.body, 1);
            }
        }
    }
    char* data = nullptr;
    uint32_t length = 0;
    bool more = false;
    if (book.Fn_GetMenuData(nullptr, &data, &length, &more) == 0) std::free(data);
    if (book.Fn_GetColorMenuData(nullptr, &data, &length) == 0) std::free(data);
    uint16_t blocks = 0;
    book.Fn_GetMultiSearchCount(&blocks);
    for (uint16_t b = 0; b < blocks && b < 4; ++b) {
        char* name = nullptr;
        if (book.Fn_GetMultiSearchName(b, &name) == 0) std::free(name);
        uint8_t entries = 0;
        book.Fn_GetMultiSearchEntryCount(b, &entries);
        for (uint8_t e = 0; e < entries && e < 4; ++e) {
            char* label = nullptr;
            bool candidates;
            if (book.Fn_GetMultiSearchEntryInfo(b, e, &label, &candidates) == 0) std::free(label);
            _SDICMULTIREFLIST* list = nullptr;
            book.Fn_GetMultiSearchReferenceList(b, e, &list);
        }
    }
    for (bool wide : {true, false}) {
        uint16_t first = book.Fp_StartCharCodeNumber(wide);
        for (uint16_t k = 0; k < 4; ++k) {
            uint8_t* bitmap = nullptr;
            if (book.Fn_GetCustomCharacterBitmap(wide, uint16_t(first + k), 16, &bitmap) == 0) std::free(bitmap);
        }
    }
}

// The pages fuzz target's input, aimed at a book's contents rather than its files: the first
// four bytes pick the book ID and three index kinds with their flags; the rest becomes, as it
// stands, the body, the menu, the three indexes and a multi-search table of one book, written
// into `dir` and then searched and read.
inline void exercisePages(const uint8_t* data, std::size_t size, const std::filesystem::path& dir) {
    if (size < 4) return;
    static const uint32_t ids[] = {7, 101, 102, 103, 300, 309, 0x135, 0x138, 0x92, 0x8B, 3003, 0x130};
    static const uint8_t kinds[] = {0x30, 0x40, 0x60, 0x70, 0x71, 0x72, 0x80, 0x81, 0x90, 0x91, 0x92, 0xA0, 0xA1, 0xB0};
    std::filesystem::remove_all(dir);
    writer::BookWriter w(dir);
    w.literalsOnly = true;
    w.bookID = ids[data[0] % std::size(ids)];
    std::vector<uint8_t> raw(data + 4, data + std::min<std::size_t>(size, 4 + 16384));
    w.addSection(0x0000, "HONMON", raw);
    w.addSection(0x0001, "MENU", raw);
    for (int i = 1; i <= 3; ++i)
        w.addSection(kinds[data[i] % std::size(kinds)], "IDX" + std::to_string(i), raw, uint8_t(data[i] & 0xF0),
                     uint8_t(data[i] << 4), uint8_t(data[i] & 0xC0));
    w.addSection(0x00FF, "MULTI", raw);
    w.finish();
    exerciseBook(dir);
}

}  // namespace bookdict::fuzz
