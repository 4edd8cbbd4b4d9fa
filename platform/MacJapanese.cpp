/*
 * Converts between Mac Japanese bytes and Unicode, with UTF-32 as the middle form that the UTF-8
 * and UTF-16 functions pass through. Both directions rest on one stateless Table: single and pair
 * turn bytes into a code point, and form turns a code point into a number that appendForm writes
 * out as one or two bytes. The loops report how far they got and whether everything had a
 * counterpart, and the caller chooses between stopping at the first failure and substituting.
 */
#include "platform/MacJapanese.h"

#include "platform/MacJapaneseTables.h"
#include "platform/Unicode.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace platform::macjapanese {

namespace {

// Mac-specific single bytes; the rest of 0x00-0x7F is ASCII and 0xA1-0xDF half-width katakana.
struct MacByte {
    unsigned char byte;
    char32_t code;
};
// The table is read in both directions, but 0x80 is only ever decoded: form answers U+005C as
// ASCII, so a decoded 0x80 is written back as 0x5C.
constexpr MacByte kMacBytes[] = {
    {0x80, 0x005C},  // reverse solidus
    {0xA0, 0x00A0},  // no-break space
    {0xFD, 0x00A9},  // copyright sign
    {0xFE, 0x2122},  // trade mark sign
    {0xFF, 0x2026},  // horizontal ellipsis
};

// The tables live in the program's constant data: nothing is built at start-up.
class Table {
public:
    std::optional<char32_t> single(unsigned char b) const {
        if (b == 0) return 0;
        if (b < 0x80) return b;
        if (b >= 0xA1 && b <= 0xDF) return 0xFF61 + (b - 0xA1);
        for (const MacByte& m : kMacBytes)
            if (m.byte == b) return m.code;
        return std::nullopt;
    }
    // Lead and trail bytes only.
    std::optional<char32_t> pair(unsigned char lead, unsigned char trail) const {
        // A zero cell means the pair has no character. The row and column are computed without a
        // check, so callers test both bytes first.
        char16_t c = tables::kPairRows[tables::LeadRow(lead)][tables::TrailColumn(trail)];
        return c ? std::optional<char32_t>(c) : std::nullopt;
    }
    // 0 when the code point has no form; otherwise one byte (< 0x100) or a pair.
    unsigned form(char32_t c) const {
        // Zero already means "no form", so NUL needs a marker of its own, which appendForm turns
        // back into a zero byte.
        if (c < 0x80) return c == 0 ? 0x100 /* marker for NUL */ : c;
        // Must come before the kPreferredPair lookup, which is indexed by the code point itself.
        if (c >= 0x10000) return 0;
        // The yen sign has no place of its own; Japanese Mac text writes it as 0x5C.
        if (c == 0x00A5) return 0x5C;
        // For example U+FF71 lies 0x10 past U+FF61 and gives 0xB1.
        if (c >= 0xFF61 && c <= 0xFF9F) return 0xA1 + (c - 0xFF61);
        // Pairs are asked before kMacBytes, so a character found in both is written as two bytes.
        if (unsigned pair = tables::kPreferredPair[c]) return pair;
        for (const MacByte& m : kMacBytes)
            if (m.code == c) return m.byte;
        return 0;
    }
};

const Table& table() {
    static const Table t;
    return t;
}

void appendForm(std::string& out, unsigned form) {
    // The marker is above 0xFF too, so it has to be tested before the pairs.
    if (form == 0x100) {
        out.push_back('\0');
    } else if (form > 0xFF) {
        out.push_back(static_cast<char>(form >> 8));
        out.push_back(static_cast<char>(form & 0xFF));
    } else {
        out.push_back(static_cast<char>(form));
    }
}

}  // namespace

std::optional<char32_t> decodeByte(unsigned char b) { return table().single(b); }

std::optional<char32_t> decodePair(unsigned char lead, unsigned char trail) {
    if (!isLeadByte(lead) || !isTrailByte(trail)) return std::nullopt;
    return table().pair(lead, trail);
}

// Gives the same answers as Table::form; ASCII is merely settled before the table is called.
unsigned encodeCharForm(char32_t c) { return c < 0x80 ? (c == 0 ? 0x100 : c) : table().form(c); }

std::optional<std::string> encodeChar(char32_t c) {
    unsigned f = table().form(c);
    if (!f) return std::nullopt;
    std::string out;
    appendForm(out, f);
    return out;
}

Decoded decode(std::string_view bytes, OnError onError) {
    const Table& t = table();
    Decoded d;
    d.text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[i]);
        std::optional<char32_t> c;
        std::size_t len = 1;
        // A lead byte without a valid trail leaves c empty and len at 1, so only that byte is
        // given up and the next is read afresh: 0x81 0x20 gives U+FFFD and a blank. A well-formed
        // pair without a character costs both bytes and gives one U+FFFD.
        if (isLeadByte(b) && i + 1 < bytes.size() && isTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            c = t.pair(b, static_cast<unsigned char>(bytes[i + 1]));
            len = 2;
        } else if (!isLeadByte(b)) {
            c = t.single(b);
        }
        if (!c) {
            if (onError == OnError::Stop) {
                d.complete = false;
                break;
            }
            d.complete = false;
            d.text.push_back(0xFFFD);
        } else {
            d.text.push_back(*c);
        }
        i += len;
    }
    // After a stop this is the offset of the byte that failed, so the text holds exactly what came
    // before it.
    d.bytesRead = i;
    return d;
}

Encoded encode(std::u32string_view text, OnError onError) {
    const Table& t = table();
    Encoded e;
    e.bytes.reserve(text.size() * 2);
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        unsigned f = t.form(text[i]);
        if (!f) {
            e.complete = false;
            if (onError == OnError::Stop) break;
            e.bytes.push_back('?');
            continue;
        }
        appendForm(e.bytes, f);
    }
    // Counts code points, also for fromUtf8 and fromUtf16, whose callers hold other units. After a
    // stop it is the index of the refused character.
    e.charsRead = i;
    return e;
}

std::string encodeHtml(std::u32string_view text) {
    const Table& t = table();
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text) {
        // The Mac-only single bytes are no Shift_JIS a browser reads: they are written as
        // references too.
        const unsigned f = t.form(c);
        // A form of 0xFD lies above 0xDF and becomes a decimal reference, while the half-width
        // katakana 0xB1 stays a byte. Pairs and the NUL marker are above 0xFF and pass.
        if (f && !(f >= 0x80 && f <= 0xFF && (f < 0xA1 || f > 0xDF))) appendForm(out, f);
        else out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
    }
    return out;
}

bool isMostlyJapanese(std::string_view sjis) {
    long doubles = 0, singles = 0;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        if (isLeadByte(b)) {
            ++doubles;
            // Skips the trail byte unchecked, so that it is not counted as a single.
            ++i;
        } else if (b != ' ' && b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r') {
            ++singles;
        }
    }
    // Avoids dividing by zero; empty or blank text is not Japanese.
    if (singles == 0) return doubles > 0;
    // The division drops the remainder: 2 pairs to 18 singles give 11 and pass, 2 to 19 give 10
    // and do not.
    return doubles * 100 / singles > 10;
}

std::string toUtf8(std::string_view bytes) { return utf32ToUtf8(decode(bytes).text); }
std::u16string toUtf16(std::string_view bytes) { return utf32ToUtf16(decode(bytes).text); }
Encoded fromUtf8(std::string_view utf8, OnError onError) { return encode(utf8ToUtf32(utf8), onError); }
Encoded fromUtf16(std::u16string_view utf16, OnError onError) { return encode(utf16ToUtf32(utf16), onError); }

}  // namespace platform::macjapanese
