// User dictionary files for tests: a private temporary file per test, groups built from UTF-8
// texts, and raw access to the file's words for damage.
#pragma once

#include "engine/dictfiles/UserDictionary.h"
#include "engine/linguistics/JapaneseCooking.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace udtest {

inline std::string Sjis(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }

// The big-endian word at pos of a file's bytes.
inline std::uint32_t WordAt(const std::vector<unsigned char>& b, std::uint32_t pos) {
    // Each byte is widened to unsigned before its shift, because a plain byte promotes to int and
    // 0x80 or more shifted by 24 would reach the sign bit. Bytes 2F AD 08 06 give 0x2FAD0806. The
    // caller must keep pos + 3 inside the vector, since nothing checks it here.
    return std::uint32_t(b[pos]) << 24 | std::uint32_t(b[pos + 1]) << 16 | std::uint32_t(b[pos + 2]) << 8 | b[pos + 3];
}

// A fresh empty file, removed with the fixture.
struct TempUD {
    std::string path;
    TempUD() {
        // The temporary file arrives already open. Its descriptor is closed at once and just the
        // path is kept, as the methods below reopen the file by path.
        platform::TempFile file = platform::makeTempFile("userdict", ".ud");
        ::close(file.fd);
        path = file.path.string();
    }
    ~TempUD() { std::filesystem::remove(path); }

    std::vector<unsigned char> Bytes() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::vector<unsigned char>& bytes) const {
        // Truncation matters when the new bytes are fewer than the old: without it the old tail
        // would survive, and a test that cuts a file short would cut nothing.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Reads the whole file again on each call, so it sees what another opener or process has
    // written since.
    std::uint32_t Word(std::uint32_t pos) const { return WordAt(Bytes(), pos); }
    void SetWord(std::uint32_t pos, std::uint32_t value) const {
        auto b = Bytes();
        // The shift runs 24, 16, 8, 0, which puts the high byte first as WordAt expects. The four
        // bytes must already exist, because the vector is not grown.
        for (int i = 0; i < 4; ++i) b[pos + i] = std::uint8_t(value >> (24 - 8 * i));
        Write(b);
    }
    Dictionary_EX Open(bool writable = true) const { return OpenUserDictionaryFile(path, writable); }
};

// The first answer of the translation's menu, or none when it has no menu.
inline std::string AnswerFor(int kind, int prepUse, const std::string& translation) {
    // Indexed by kind, so kind must be 0 to 7. Kind 6 gives 5, or 6 when prepUse is set.
    static const int kGross[] = {2, 0, 1, 2, 3, 4, 5, 0};
    int gross = kind == 6 && prepUse ? 6 : kGross[kind];
    JPOSMenuQueryType type = 0;
    JPOSMenu menu;
    if (GetJPOSMenu(&type, &menu, gross, translation) == 0 && type != 0) return menu.lines[0];
    return std::string();
}

inline UDEntryGroupInfo_EX Group(int kind, std::vector<std::string> forms, const char* translationUtf8,
                                 int transitivity = 0, const char* postpositionUtf8 = "\xE3\x82\x92") {
    UDEntryGroupInfo_EX info;
    info.kind = kind;
    info.transitivity = transitivity;
    for (std::size_t i = 0; i < forms.size() && i < 5; ++i) info.forms[i] = forms[i];
    info.translation = Sjis(translationUtf8);
    // Needs info.translation already converted, as the menu is looked up with those bytes.
    info.jposAnswer = AnswerFor(kind, 0, info.translation);
    if (kind == UDEntryGroupInfo_EX::kVerb && transitivity != 1) info.postposition = Sjis(postpositionUtf8);
    info.idiomType = 0;
    return info;
}

inline UD35EntryGroupInterface_EJ* Groups(const Dictionary_EX& dictionary) {
    return dynamic_cast<UD35EntryGroupInterface_EJ*>(dictionary.GetNamedInterface("UDEntryGroupInterface_EX_"));
}

inline std::vector<Entry_EX> Entries(ForwardIterator<Entry_EX> it) {
    std::vector<Entry_EX> out;
    for (; !it.IsAtEnd(); ++it) out.push_back(*it);
    return out;
}

// The entry-form rows of an entry's fine POS, in order.
inline std::vector<unsigned> Rows(const Entry_EX& entry) {
    std::vector<unsigned> rows;
    // The cookie is a number carried in a pointer. Dropping its low 16 bits leaves the row, so
    // 0x00030002 gives 3.
    for (auto fp = entry.GetFinePOSIterator(); !fp.IsAtEnd(); ++fp)
        rows.push_back(unsigned(reinterpret_cast<std::uintptr_t>((*fp).GetFinePosCookieID()) >> 16));
    return rows;
}

inline std::string Headword(const Entry_EX& entry) {
    // The zeroed 256th byte lies beyond the 255 passed on, so the text stays terminated even when
    // the rest is filled.
    char buffer[256] = {};
    entry.GetRep()->GetSrcText(buffer, 255);
    return buffer;
}

}  // namespace udtest
