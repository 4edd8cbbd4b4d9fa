/*
 * Converts Japanese text between JIS, Shift-JIS and EUC, and gathers small helpers for number
 * formats, trimming, paths and temporary files. Conversion rests on the arithmetic pair
 * __mbcjistojms and __mbcjmstojis, with Shift-JIS as the meeting point for width and kana changes;
 * the string functions walk their input and call these for each character. Width changes use one
 * shared table, built on first use and constant afterwards. The JIS and Shift-JIS pair returns 0
 * for a code it cannot map, while the width lookups __mbbtombc and __mbctombb return their
 * argument unchanged, so callers must test each in its own way.
 */
#include "framework/bookdict/JapaneseCode.h"

#include "platform/MacJapanese.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace bookdict {
namespace {

namespace mj = platform::macjapanese;

// Packs a two-byte code with the first byte high; 0 means the character has no encoding.
unsigned sjisOf(char32_t c) {
    auto e = mj::encodeChar(c);
    if (!e) return 0;
    return e->size() == 2 ? unsigned(uint8_t((*e)[0])) << 8 | uint8_t((*e)[1]) : uint8_t((*e)[0]);
}

// Single-byte Shift-JIS to its full-width form, and the inverse sorted by full-width code.
struct WidthTables {
    std::array<uint16_t, 256> wide{};  // 0 where a byte has no full-width form
    std::vector<std::pair<uint16_t, uint8_t>> narrow;
    std::vector<std::pair<uint16_t, uint16_t>> voiced;  // full-width voiced katakana -> two half-width bytes

    WidthTables() {
        for (unsigned b = 0x21; b <= 0x7E; ++b) {
            // Full-width forms follow ASCII order, so 'A' (0x41) becomes U+FF21. The cases below
            // are the exceptions.
            char32_t c = U'\uFF01' + (b - 0x21);
            switch (b) {
            case '"': c = U'\u201D'; break;
            case '\'': c = U'\u2019'; break;
            case '\\': c = U'\uFFE5'; break;
            case '`': c = U'\u2018'; break;
            case '~': c = U'\uFFE3'; break;
            default: break;
            }
            wide[b] = uint16_t(sjisOf(c));
        }
        // The space lies outside the loop's range, and its wide form is not in the same block.
        wide[0x20] = uint16_t(sjisOf(U'\u3000'));
        const std::u32string kana =
            U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
        // The string lists the characters in the order of bytes 0xA1 to 0xDF, so 0xB1 is index 16,
        // the katakana A.
        for (unsigned b = 0xA1; b <= 0xDF; ++b) wide[b] = uint16_t(sjisOf(kana[b - 0xA1]));
        for (unsigned b = 0; b < 256; ++b)
            if (wide[b]) narrow.emplace_back(wide[b], uint8_t(b));
        // __mbctombb finds its entry by binary search, which needs this order.
        std::sort(narrow.begin(), narrow.end());
        const std::u32string voicedKana = U"ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴ";
        for (char32_t v : voicedKana) {
            // From PA to PO, each semi-voiced kana is three code points after the last. It lies
            // two above its base and a voiced one lies one above: PA gives 0xCA 0xDF, GA gives
            // 0xB6 0xDE. VU is not next to U, so its base is named outright.
            bool semi = (v >= U'パ' && v <= U'ポ' && (v - U'パ') % 3 == 0);
            char32_t base = v == U'ヴ' ? U'ウ' : v - (semi ? 2 : 1);
            unsigned half = 0;
            for (unsigned b = 0xA1; b <= 0xDF; ++b)
                if (kana[b - 0xA1] == base) half = b;
            voiced.emplace_back(uint16_t(sjisOf(v)), uint16_t(half << 8 | (semi ? 0xDF : 0xDE)));
        }
        std::sort(voiced.begin(), voiced.end());
    }
};

// The language guarantees that the table is built once, even if several threads make the first
// call.
const WidthTables& tables() {
    static const WidthTables t;
    return t;
}

bool isSjisLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isSjisTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

void put2(std::string& out, unsigned v) {
    out.push_back(char(v >> 8));
    out.push_back(char(v & 0xFF));
}

// Reads two bytes without a check, so i + 1 must lie inside s.
unsigned unitAt(std::string_view s, std::size_t i) { return unsigned(uint8_t(s[i])) << 8 | uint8_t(s[i + 1]); }

// Bytes (code and parameters) a control code takes when book text is turned into plain text.
std::size_t controlLength(std::string_view in, std::size_t i, std::size_t end, unsigned code, uint32_t bookID) {
    // Some codes state their form in the low half of their fourth byte; if the text ends before
    // it, 0 is assumed.
    auto nibble = [&]() -> unsigned { return i + 3 < end ? uint8_t(in[i + 3]) & 15 : 0; };
    switch (code) {
    case 0x1F09: case 0x1F1A: case 0x1F1B: case 0x1F1C: case 0x1F1D: case 0x1F1E: case 0x1F3A: case 0x1F41:
    case 0x1F4C: case 0x1FE0: case 0x1FE4: case 0x1FE6:
        return 4;
    case 0x1F42: return bookID == 309 ? 2 : 4;
    case 0x1F36: return 14;
    case 0x1F37: case 0x1F44: case 0x1F48: case 0x1F49: return 12;
    case 0x1F39: return 46;
    case 0x1F3C: case 0x1F4D: return 20;
    case 0x1F4B: case 0x1F62: case 0x1F63: case 0x1F64: return 8;
    case 0x1F4A: { unsigned n = nibble(); return n == 1 || n == 2 ? 20 : n == 0 ? 18 : 6; }
    case 0x1F4E: { unsigned n = nibble(); return n == 1 || n == 2 ? 44 : n == 0 ? 42 : 6; }
    // Looks 34 bytes ahead for a closing 0x1F6F, which makes the sequence 52 bytes long instead of
    // 38. The first test keeps that look inside the text.
    case 0x1F4F: return i + 36 <= end && unitAt(in, i + 34) == 0x1F6F ? 52 : 38;
    default: return 2;
    }
}

std::string jisToSjis(std::string_view in, std::size_t byteCount, bool narrowing, bool fold, bool toKatakana,
                      uint32_t bookID) {
    // Limits the count to the data and rounds down to whole units, so unitAt never reads past the
    // end.
    std::size_t end = std::min(byteCount, in.size()) & ~std::size_t(1);
    std::string out;
    bool half = false, hidden = false;
    std::size_t i = 0;
    while (i < end) {
        unsigned u = unitAt(in, i);
        // Control codes are skipped together with their parameters, which would otherwise come out
        // as characters. A length that passes the end simply finishes the loop. Width and hidden
        // switches take effect even inside hidden text.
        if ((u >> 8) == 0x1F) {
            if (u == 0x1F04) half = true;
            else if (u == 0x1F05) half = false;
            else if (u == 0x1F0A && !hidden) put2(out, 0x8140);
            else if (bookID == 309 && u == 0x1FE2) hidden = true;
            else if (bookID == 309 && u == 0x1FE3) hidden = false;
            i += controlLength(in, i, end, u, bookID);
            continue;
        }
        i += 2;
        // The position has already moved on, so skipping hidden text cannot stall the loop.
        if (hidden) continue;
        // Units from 0xA121 up have no Shift-JIS equivalent here and become a full-width number
        // sign. In book 103, 0xE153 to 0xE15C are the digits, so 0xE155 gives '2'.
        if (u >= 0xA121) {
            if (bookID == 103 && u >= 0xE153 && u <= 0xE15C) out.push_back(char('0' + (u - 0xE153)));
            else if (!narrowing && bookID == 314 && u == 0xA138) put2(out, 0xA138);
            else put2(out, 0x8194);
            continue;
        }
        if (u < 0x2121) {
            if (!narrowing && u == 0x0020) put2(out, 0x8140);
            continue;
        }
        unsigned s = __mbcjistojms(u);
        if (!s) continue;
        // Done before narrowing because hiragana has no half-width form: KA goes from 0x82A9 to
        // 0x834A, which can then shrink to 0xB6.
        if (toKatakana) s = GFnConvKatakana(s);
        if (bookID == 700 && (s == 0x8140 || s == 0x817C)) continue;
        if (narrowing && half) {
            unsigned b = __mbctombb(s);
            // __mbctombb hands back its argument when there is no narrow form, so a difference
            // means success. Voiced katakana fail this test and are tried as a two-byte pair
            // below.
            if (b != s) {
                if (fold && b >= 'a' && b <= 'z') b -= 0x20;
                out.push_back(char(b));
                continue;
            }
            if (unsigned pair = __zenKatakana2hanKatakana(s)) {
                put2(out, pair);
                continue;
            }
        }
        put2(out, s);
    }
    return out;
}

}  // namespace

// Tells which encodings the first bytes could belong to. An escape sequence gives a single value
// from 16 to 256; otherwise bits add up, as the ranges overlap: 0xB1 0xB2 gives 9, half-width kana
// (1) plus an EUC pair (8). Bit 2 is a Shift-JIS pair and bit 4 EUC half-width kana.
unsigned IsKanji(std::string_view p) {
    if (p.empty()) return 0;
    unsigned b0 = uint8_t(p[0]);
    unsigned b1 = p.size() > 1 ? uint8_t(p[1]) : 0;
    if (b0 == 0x1B) {
        unsigned b2 = p.size() > 2 ? uint8_t(p[2]) : 0;
        if (b1 == 0x24 && b2 == 0x42) return 16;
        if (b1 == 0x24 && b2 == 0x40) return 32;
        if (b1 == 0x28 && b2 == 0x4A) return 64;
        if (b1 == 0x28 && b2 == 0x42) return 128;
        if (b1 == 0x28 && b2 == 0x49) return 256;
        return 0;
    }
    unsigned bits = 0;
    if (b0 >= 0xA0 && b0 <= 0xDF) bits |= 1;
    if (p.size() > 1 && isSjisLead(b0) && isSjisTrail(b1)) bits |= 2;
    if (b0 == 0x8E && b1 >= 0xA0 && b1 <= 0xDF) bits |= 4;
    if (b0 >= 0xA1 && b0 <= 0xFE && b1 >= 0xA1 && b1 <= 0xFE) bits |= 8;
    return bits;
}

// Returns 2 for kana, 3 for letters, 4 for digits, 1 for mixed or other text, and 0 if nothing
// counted. The space and a few punctuation marks are passed over, so they do not change the type,
// but a letter followed by a digit gives 1.
int GFnGetStringType(std::string_view key) {
    int type = 0;
    for (std::size_t i = 0; i + 1 < key.size(); i += 2) {
        unsigned c = unitAt(key, i);
        if (c == 0) break;
        int t;
        if ((c >= 0x2421 && c <= 0x2473) || (c >= 0x2521 && c <= 0x2576) || c == 0x212B || c == 0x212C ||
            c == 0x213C)
            t = 2;
        else if ((c >= 0x2341 && c <= 0x235A) || (c >= 0x2361 && c <= 0x237A) || (c >= 0x2621 && c <= 0x2638) ||
                 (c >= 0x2641 && c <= 0x2658) || (c >= 0x2721 && c <= 0x2741) || (c >= 0x2751 && c <= 0x2771) ||
                 (c >= 0x2127 && c <= 0x212A))
            t = 3;
        else if (c >= 0x2330 && c <= 0x2339)
            t = 4;
        else if (c == 0x2121 || (c >= 0x2124 && c <= 0x2126))
            continue;
        else
            return 1;
        if (type && type != t) return 1;
        type = t;
    }
    return type;
}

// Ends at 0xEF because that lead byte already reaches 0x7E, the last JIS row; isSjisLead accepts
// more.
int __ismbblead(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

// A byte without a wide form comes back unchanged.
unsigned __mbbtombc(unsigned c) {
    if (c < 256 && tables().wide[c]) return tables().wide[c];
    return c;
}

// Searching for the code paired with 0 lands on its first table entry. Codes without a narrow form
// come back unchanged.
unsigned __mbctombb(unsigned c) {
    const auto& n = tables().narrow;
    auto it = std::lower_bound(n.begin(), n.end(), std::make_pair(uint16_t(c), uint8_t(0)));
    if (c <= 0xFFFF && it != n.end() && it->first == c) return it->second;
    return c;
}

// Each lead byte covers two JIS rows, and the trail byte tells which. For 0x82A0, the lead gives
// row 0x23; the trail is at least 0x9F, so the row becomes 0x24 and the result is 0x2422.
unsigned __mbcjmstojis(unsigned c) {
    unsigned hi = c >> 8, lo = c & 0xFF;
    if (!__ismbblead(hi) || !isSjisTrail(lo) || c > 0xFFFF) return 0;
    // Lead bytes jump from 0x9F to 0xE0; this closes the gap.
    if (hi >= 0xE0) hi -= 0x40;
    hi = (hi - 0x81) * 2 + 0x21;
    if (lo >= 0x9F) {
        ++hi;
        lo -= 0x7E;
    } else {
        // Trail byte 0x7F is never used, so values above it are one too high.
        if (lo > 0x7F) --lo;
        lo -= 0x1F;
    }
    return hi << 8 | lo;
}

// The reverse of __mbcjmstojis: 0x2422 has an even row, so the trail is 0x22 + 0x7E = 0xA0 and the
// lead is 0x82. Codes outside 0x21 to 0x7E in either byte give 0.
unsigned __mbcjistojms(unsigned c) {
    unsigned hi = c >> 8, lo = c & 0xFF;
    if (hi < 0x21 || hi > 0x7E || lo < 0x21 || lo > 0x7E) return 0;
    if (hi & 1) {
        lo += 0x1F;
        // Steps over the unused trail byte 0x7F: 0x60 + 0x1F becomes 0x80.
        if (lo >= 0x7F) ++lo;
    } else {
        lo += 0x7E;
    }
    hi = ((hi - 0x21) >> 1) + 0x81;
    if (hi > 0x9F) hi += 0x40;
    return hi << 8 | lo;
}

// At the terminator this still moves on by one, so callers must test for the end first.
const unsigned char* __mbsinc(const unsigned char* p) {
    // A lead byte before the terminator must not carry the pointer past it.
    return (__ismbblead(p[0]) && p[1]) ? p + 2 : p + 1;
}

unsigned __mbsnextc(const unsigned char* p) { return (__ismbblead(p[0]) && p[1]) ? unsigned(p[0]) << 8 | p[1] : p[0]; }

// ASCII stays as it is, half-width kana gets the prefix 0x8E (0xB1 gives 0x8EB1), and a
// double-byte code becomes JIS with both high bits set: 0x82A0 gives 0xA4A2.
unsigned __jmstoeuc(unsigned c) {
    if (c < 0x80) return c;
    if (c <= 0xFF) return 0x8E00 + c;
    unsigned j = __mbcjmstojis(c);
    return j ? j | 0x8080 : 0;
}

// Returns the base kana in the high byte and the sound mark in the low one, so 0x834B gives
// 0xB6DE; 0 means the character is not voiced katakana.
unsigned __zenKatakana2hanKatakana(unsigned c) {
    const auto& v = tables().voiced;
    auto it = std::lower_bound(v.begin(), v.end(), std::make_pair(uint16_t(c), uint16_t(0)));
    return (c <= 0xFFFF && it != v.end() && it->first == c) ? it->second : 0;
}

std::string JisToEucX(std::string_view in) {
    std::string out;
    for (char c : in) {
        if (c == 0) break;
        out.push_back(char(uint8_t(c) | 0x80));
    }
    return out;
}

std::string EucToJisX(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size() && in[i]; ++i) {
        uint8_t b = uint8_t(in[i]);
        // A zero stands in for the byte after the last, so a cut-off pair fails both range tests
        // and is copied as a single byte.
        uint8_t n = i + 1 < in.size() ? uint8_t(in[i + 1]) : 0;
        if (b == 0x8E && n >= 0xA1 && n <= 0xDF) {
            out.push_back(char(n & 0x7F));
            ++i;
        } else if (b >= 0xA1 && b <= 0xFE && n >= 0xA1 && n <= 0xFE) {
            out.push_back(char(b & 0x7F));
            out.push_back(char(n & 0x7F));
            ++i;
        } else {
            out.push_back(char(b));
        }
    }
    return out;
}

// Only letters, digits and half-width katakana codes are narrowed; full-width spaces and ASCII
// punctuation stay wide. Voiced katakana grow from two bytes to four, as 0xA5AC becomes 8E B6 8E
// DE.
std::string ZenToHanEuc(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size() && in[i]; ++i) {
        uint8_t b = uint8_t(in[i]);
        uint8_t n = i + 1 < in.size() ? uint8_t(in[i + 1]) : 0;
        if (b >= 0xA1 && b <= 0xFE && n >= 0xA1 && n <= 0xFE) {
            unsigned sjis = __mbcjistojms(unsigned(b & 0x7F) << 8 | (n & 0x7F));
            unsigned narrow = sjis ? __mbctombb(sjis) : sjis;
            bool alnum = narrow < 0x80 && ((narrow >= '0' && narrow <= '9') || (narrow >= 'A' && narrow <= 'Z') ||
                                           (narrow >= 'a' && narrow <= 'z'));
            if (sjis && narrow != sjis && alnum) {
                out.push_back(char(narrow));
            } else if (sjis && narrow != sjis && narrow >= 0xA1 && narrow <= 0xDF) {
                out.push_back(char(0x8E));
                out.push_back(char(narrow));
            } else if (unsigned pair = sjis ? __zenKatakana2hanKatakana(sjis) : 0) {
                out += {char(0x8E), char(pair >> 8), char(0x8E), char(pair & 0xFF)};
            } else {
                out.push_back(char(b));
                out.push_back(char(n));
            }
            ++i;
        } else {
            out.push_back(char(b));
        }
    }
    return out;
}

std::string ConvSJIStoEUC(std::string_view in, std::size_t byteCount) {
    std::string out;
    std::size_t end = std::min(byteCount, in.size());
    for (std::size_t i = 0; i < end && in[i];) {
        unsigned b = uint8_t(in[i]);
        unsigned c = b;
        // A lead byte at the end or before a zero is taken alone, so the loop never steps over the
        // terminator.
        if (__ismbblead(b) && i + 1 < end && in[i + 1]) {
            c = b << 8 | uint8_t(in[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        unsigned e = __jmstoeuc(c);
        if (e > 0xFF) put2(out, e);
        else out.push_back(char(e));
    }
    return out;
}

// Units from 0xA121 up pass through unchanged. The first unit outside both ranges, such as a 0x1F
// control code, ends the conversion.
std::string GFnConvJIS2EUC(std::string_view in, std::size_t byteCount) {
    std::string out;
    std::size_t end = std::min(byteCount, in.size());
    for (std::size_t i = 0; i + 1 < end; i += 2) {
        unsigned u = unitAt(in, i);
        if (u >= 0x2121 && u <= 0x7E7E) put2(out, u | 0x8080);
        else if (u >= 0xA121 && u <= 0xFE7E) put2(out, u);
        else break;
    }
    return out;
}

namespace {
// Single bytes are widened first because the output has only two-byte units; characters without a
// JIS code are dropped. With markHalf, runs of single bytes are enclosed so that jisToSjis can
// narrow them again: "A" gives 1F04 2341 1F05.
std::string sjisToJis(std::string_view in, std::size_t byteCount, bool markHalf) {
    std::string out;
    std::size_t end = std::min(byteCount, in.size());
    bool inHalf = false;
    for (std::size_t i = 0; i < end && in[i];) {
        unsigned b = uint8_t(in[i]);
        unsigned sjis;
        bool single = !(__ismbblead(b) && i + 1 < end);
        if (single) {
            sjis = __mbbtombc(b);
            ++i;
        } else {
            sjis = b << 8 | uint8_t(in[i + 1]);
            i += 2;
        }
        if (markHalf && single != inHalf) {
            put2(out, single ? 0x1F04 : 0x1F05);
            inHalf = single;
        }
        if (unsigned jis = __mbcjmstojis(sjis)) put2(out, jis);
    }
    // Closes a half-width run that reaches the end of the text.
    if (markHalf && inHalf) put2(out, 0x1F05);
    return out;
}
}  // namespace

std::string GFnConvSJIS2JIS(std::string_view in, std::size_t byteCount) { return sjisToJis(in, byteCount, false); }
std::string GFnConvSJIS2JIS2(std::string_view in, std::size_t byteCount) { return sjisToJis(in, byteCount, true); }

std::string GFnConvJIS2SJIS(std::string_view in, std::size_t byteCount, bool fold, bool toKatakana, uint32_t bookID) {
    return jisToSjis(in, byteCount, true, fold, toKatakana, bookID);
}

// Unlike GFnConvJIS2SJIS, this keeps every character full-width and ignores the case-folding
// argument.
std::string GFnConvJIS2SJIS2(std::string_view in, std::size_t byteCount, bool, bool toKatakana, uint32_t bookID) {
    return jisToSjis(in, byteCount, false, false, toKatakana, bookID);
}

// Two ranges are needed because the katakana codes skip trail byte 0x7F: 0x82DD becomes 0x837E,
// but 0x82DE becomes 0x8380.
unsigned GFnConvKatakana(unsigned c) {
    if (c >= 0x829F && c <= 0x82DD) return c - 0x829F + 0x8340;
    if (c >= 0x82DE && c <= 0x82F1) return c - 0x82DE + 0x8380;
    return c;
}

// Both scripts use two bytes per character, so the text can be rewritten in place.
void GFnReplaceKatakana(std::string& text) {
    for (std::size_t i = 0; i < text.size() && text[i];) {
        unsigned b = uint8_t(text[i]);
        if (__ismbblead(b) && i + 1 < text.size() && text[i + 1]) {
            unsigned k = GFnConvKatakana(b << 8 | uint8_t(text[i + 1]));
            text[i] = char(k >> 8);
            text[i + 1] = char(k & 0xFF);
            i += 2;
        } else {
            ++i;
        }
    }
}

void InvertDBCSString(std::string& text) {
    std::size_t units = text.size() / 2;
    // An empty text needs its own case, since units - 1 would wrap to a huge index. An odd last
    // byte stays where it is.
    for (std::size_t a = 0, b = units ? units - 1 : 0; a < b; ++a, --b) {
        std::swap(text[2 * a], text[2 * b]);
        std::swap(text[2 * a + 1], text[2 * b + 1]);
    }
}

// Each byte holds two decimal digits: 0x12 0x34 gives 12 * 100 + 34 = 1234. Half-bytes above 9 are
// not rejected, and more than four bytes can overflow.
uint32_t GFnBCD2DWORD(const uint8_t* bytes, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v * 100 + (bytes[i] >> 4) * 10 + (bytes[i] & 15);
    return v;
}
uint32_t GFn_BCD2DWORD(const uint8_t* bytes, int n) { return GFnBCD2DWORD(bytes, n); }
uint32_t BCD2ulong(const uint8_t* bytes, int n) { return GFnBCD2DWORD(bytes, n); }
// Two bytes give at most 9999; three can pass 65535 and then wrap.
uint16_t GFnBCD2WORD(const uint8_t* bytes, int n) {
    uint16_t v = 0;
    for (int i = 0; i < n; ++i) v = uint16_t(v * 100 + (bytes[i] >> 4) * 10 + (bytes[i] & 15));
    return v;
}
uint16_t GFn_BCD2WORD(const uint8_t* bytes, int n) { return GFnBCD2WORD(bytes, n); }
uint16_t GFn_Swap(uint16_t v) { return uint16_t(v << 8 | v >> 8); }
uint32_t GFn_Swap2(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }
// Reads the lowest byte first whatever the machine's own order: 78 56 34 12 gives 0x12345678.
// Big2LittleUL writes the same layout.
uint32_t Little2BigUL(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Little2BigUS(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Big2LittleUL(uint32_t v, uint8_t* p) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Big2LittleUS(uint16_t v, uint8_t* p) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Removes spaces, tabs and the two-byte EUC space 0xA1A1. Line ends are stripped only by
// TrimRight.
void TrimLeft(std::string& text) {
    std::size_t i = 0;
    for (;;) {
        if (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        else if (i + 1 < text.size() && uint8_t(text[i]) == 0xA1 && uint8_t(text[i + 1]) == 0xA1) i += 2;
        else break;
    }
    text.erase(0, i);
}

void TrimRight(std::string& text) {
    for (;;) {
        std::size_t n = text.size();
        if (n && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\n' || text[n - 1] == '\r'))
            text.pop_back();
        else if (n >= 2 && uint8_t(text[n - 2]) == 0xA1 && uint8_t(text[n - 1]) == 0xA1)
            text.resize(n - 2);
        else
            break;
    }
}

void Trim(std::string& text) {
    TrimRight(text);
    TrimLeft(text);
}

// Takes off a single delimiter, so "a//" becomes "a/".
void GFnRemovePathDelim(std::string& path, char delimiter) {
    if (!path.empty() && path.back() == delimiter) path.pop_back();
}

// An empty path becomes the delimiter alone.
void GFnAddParhDelim(std::string& path, char delimiter) {
    if (path.empty() || path.back() != delimiter) path.push_back(delimiter);
}

// Tries names numbered from 0, such as "dir/pre0.ext", until one can be created. The caller owns
// the open file, and outPath is set only on success.
std::FILE* GFnCreateTmpFile(std::string_view folder, std::string_view prefix, std::string_view extension,
                            std::string& outPath) {
    std::string dir(folder);
    GFnRemovePathDelim(dir, '/');
    for (int n = 0; n < 100000; ++n) {
        std::string path = dir + "/" + std::string(prefix) + std::to_string(n) + "." + std::string(extension);
        // Exclusive creation: a file that appears between a check and the open is never reused.
        if (std::FILE* f = std::fopen(path.c_str(), "wx")) {
            outPath = path;
            return f;
        }
        // Only a name already in use is worth another number; other errors, such as a missing
        // folder, end the search at once.
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace bookdict
