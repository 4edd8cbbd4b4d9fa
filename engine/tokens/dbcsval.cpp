/*
 * Converts Mac Japanese Shift-JIS to wide characters and back, and walks, searches, trims and
 * repairs such text by whole characters. Reading begins in cleanForConversion, which blanks out
 * what the decoder would refuse but keeps the byte count. mapSJISToUnicode decodes the result in
 * one go; ReadSourceCharacters decodes it character by character, recording byte offsets that
 * ReadEnglishRuns carries over when it turns full-width runs into ASCII. For both converters the
 * size argument is the room on entry and the bytes written on return.
 */
#include "engine/tokens/dbcsval.h"

#include "platform/MacJapanese.h"

#include <cstring>
#include <optional>
#include <vector>

namespace mj = platform::macjapanese;

// Initialised from literals, so the bytes are in place before any constructor runs; JDigits reads
// them during static initialisation, possibly on behalf of another source file.
const char J_ZERO_char[3] = "\x82\x4F";
const char J_1_char[3] = "\x82\x50";
const char J_2_char[3] = "\x82\x51";
const char J_3_char[3] = "\x82\x52";
const char J_4_char[3] = "\x82\x53";
const char J_5_char[3] = "\x82\x54";
const char J_6_char[3] = "\x82\x55";
const char J_7_char[3] = "\x82\x56";
const char J_8_char[3] = "\x82\x57";
const char J_9_char[3] = "\x82\x58";
const char DBCS_SPACE_char[3] = "\x81\x40";

// Set to 0 ahead of all constructors. Each source file that includes the header owns one sJDigits,
// and the count tells the first constructor from the later ones.
int JDigits::sCount = 0;
wchar_t JDigits::J_ZERO[2], JDigits::J_1[2], JDigits::J_2[2], JDigits::J_3[2], JDigits::J_4[2], JDigits::J_5[2],
    JDigits::J_6[2], JDigits::J_7[2], JDigits::J_8[2], JDigits::J_9[2];

JDigits::JDigits() {
    if (sCount++ != 0) return;
    const char* narrow[] = {J_ZERO_char, J_1_char, J_2_char, J_3_char, J_4_char,
                            J_5_char,    J_6_char, J_7_char, J_8_char, J_9_char};
    wchar_t* wide[] = {J_ZERO, J_1, J_2, J_3, J_4, J_5, J_6, J_7, J_8, J_9};
    for (int i = 0; i < 10; ++i) {
        // Room for exactly one character. The length 3 covers the pair and its zero, but the
        // converter writes no terminator, so the second element is set by hand.
        unsigned long bytes = sizeof(wchar_t);
        mapSJISToUnicode(narrow[i], 3, wide[i], &bytes);
        wide[i][1] = 0;
    }
}

// The arrays keep their contents when the count falls to 0; a constructor that finds it there
// fills them again.
JDigits::~JDigits() { --sCount; }

namespace {

inline unsigned char UByte(char c) { return static_cast<unsigned char>(c); }

// Bytes the converter is never shown: layout controls, the user-defined and vendor areas,
// and invalid pairs become spaces. The typographic quotation marks stay what they are: the
// lexer reads them as it reads typed quotes, and a blank put in beside them to keep the byte
// count would come out in front of the translation as if the writer had typed it.
std::vector<char> cleanForConversion(const char* src, unsigned long srcLen) {
    std::vector<char> out;
    out.reserve(srcLen + 1);
    for (unsigned long i = 0; i < srcLen; ++i) {
        unsigned char b = UByte(src[i]);
        // The zero is copied so that callers can find the end with strnlen; whatever follows it is
        // dropped.
        if (b == 0) {
            out.push_back(0);
            break;
        }
        if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)) {
            out.push_back(static_cast<char>(b));
        } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) {
            if (i + 1 < srcLen && IsSJISTrailByte(UByte(src[i + 1]))) {
                // A pair the converter has no character for becomes two blanks rather than
                // making the converter refuse the whole text.
                const bool known = mj::decodePair(b, UByte(src[i + 1])).has_value();
                out.push_back(known ? static_cast<char>(b) : ' ');
                out.push_back(known ? src[i + 1] : ' ');
                ++i;
            } else {
                // The invalid trail byte goes with its lead, unless it ends the string. Each of
                // the two becomes a blank: sentence spans are measured by converting the text
                // back, one byte per blank, and would drift by a byte for every such pair.
                out.push_back(' ');
                // The bytes 82 20 41 give two blanks and 41. The bytes 82 00 give one blank, and
                // the next turn of the loop meets the zero and stops.
                if (i + 1 < srcLen && src[i + 1] != 0) {
                    out.push_back(' ');
                    ++i;
                }
            }
        } else {
            out.push_back(' ');
        }
    }
    return out;
}

// If decoding stops early, *ok is false and *dstBytes becomes 0. A complete text longer than the
// room is cut at the last character that fits, with *ok still true.
void decodeInto(const char* text, std::size_t len, wchar_t* dst, unsigned long* dstBytes, bool* ok) {
    auto d = mj::decode(std::string_view(text, len), mj::OnError::Stop);
    *ok = d.complete;
    unsigned long room = *dstBytes / sizeof(wchar_t);
    unsigned long n = 0;
    if (d.complete)
        for (; n < room && n < d.text.size(); ++n) dst[n] = static_cast<wchar_t>(d.text[n]);
    *dstBytes = n * sizeof(wchar_t);
}

}  // namespace

void mapSJISToUnicode(const char* src, unsigned long srcLen, wchar_t* dst, unsigned long* dstBytes) {
    std::vector<char> clean = cleanForConversion(src, srcLen);
    std::size_t len = strnlen(clean.data(), clean.size());
    // decodeInto overwrites *dstBytes, with 0 on failure, so the room is kept for the message that
    // then replaces the whole text.
    unsigned long room = *dstBytes;
    bool ok = true;
    decodeInto(clean.data(), len, dst, dstBytes, &ok);
    if (!ok) {
        static const char kCodeError[] = "Code error.";
        *dstBytes = room;
        decodeInto(kCodeError, sizeof kCodeError - 1, dst, dstBytes, &ok);
    }
}

// Stops at the first character that has no Shift-JIS form or no longer fits, so the output is a
// prefix of the text and *dstBytes tells how long it is.
void mapUnicodeToSJIS(const wchar_t* src, unsigned long srcBytes, char* dst, unsigned long* dstBytes) {
    unsigned long room = *dstBytes, n = 0;
    for (unsigned long i = 0; i < srcBytes / sizeof(wchar_t); ++i) {
        const unsigned form = mj::encodeCharForm(static_cast<char32_t>(src[i]));
        if (!form) break;
        // Above 0x100 the form is two bytes, high byte first: 0x8250 gives 82 50. The value 0x100
        // itself means the zero character, because 0 already says that there is no form.
        if (form > 0x100) {
            // A pair is written whole or not at all, so the output cannot end in half a character.
            if (n + 2 > room) break;
            dst[n++] = static_cast<char>(form >> 8);
            dst[n++] = static_cast<char>(form & 0xFF);
        } else {
            if (n + 1 > room) break;
            dst[n++] = form == 0x100 ? '\0' : static_cast<char>(form);
        }
    }
    *dstBytes = n;
}

// Runs the text through both conversions and back into the same buffer. `length` is the size of
// the buffer, not of the text.
void cleanSJISText(char* text, unsigned long length) {
    if (length == 0) return;
    unsigned long len = strnlen(text, length);
    std::vector<wchar_t> wide(len + 2);
    unsigned long wideBytes = wide.size() * sizeof(wchar_t);
    mapSJISToUnicode(text, len + 1, wide.data(), &wideBytes);
    unsigned long wideLen = wideBytes / sizeof(wchar_t);
    // Two bytes at most for a wide character, plus one held back from the converter for the
    // terminator.
    std::vector<char> narrow(2 * wideLen + 1);
    unsigned long narrowBytes = narrow.size() - 1;
    mapUnicodeToSJIS(wide.data(), wideBytes, narrow.data(), &narrowBytes);
    narrow[narrowBytes] = 0;
    std::memcpy(text, narrow.data(), std::min<unsigned long>(narrowBytes + 1, length));
}

namespace {

// Kana, kanji, half-width katakana and the marks U+3005 to U+3007. The full stop U+3002 is not
// among them, so a full-width run beside it can still read as English, as can one beside 0, the
// value for no neighbour.
bool IsJapaneseLetter(wchar_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF66 && c <= 0xFF9F) || (c >= 0x3005 && c <= 0x3007);
}

bool IsFullWidthAscii(wchar_t c) { return c >= 0xFF01 && c <= 0xFF5E; }

// Full-width letters and marks typed among English words, and ellipses there, read as their
// ASCII forms; beside kana or kanji they stay as they are, part of the Japanese.
void ReadEnglishRuns(SourceCharacters& in, wchar_t before, wchar_t after) {
    const std::wstring& t = in.text;
    std::size_t k = 0;
    while (k < t.size() && !IsReadInRuns(t[k])) ++k;
    // With no run to rewrite, the text and offsets stay as they are and nothing is copied.
    if (k == t.size()) return;
    SourceCharacters out;
    out.text.reserve(t.size() + 8);
    out.offsets.reserve(t.size() + 9);
    out.text.assign(t, 0, k);
    out.offsets.assign(in.offsets.begin(), in.offsets.begin() + static_cast<std::ptrdiff_t>(k));
    while (k < t.size()) {
        if (!IsReadInRuns(t[k])) {
            out.text.push_back(t[k]);
            out.offsets.push_back(in.offsets[k]);
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < t.size() && IsReadInRuns(t[end])) ++end;
        // The run is judged as a whole by the characters at its two ends; one Japanese neighbour
        // keeps all of it unchanged. `before` and `after` stand in where the run touches an edge
        // of the text.
        const bool english = !IsJapaneseLetter(k == 0 ? before : t[k - 1]) && !IsJapaneseLetter(end == t.size() ? after : t[end]);
        for (; k < end; ++k) {
            wchar_t c = t[k];
            int copies = 1;
            // U+FF21 becomes 0xFF21 - 0xFF01 + 0x21 = 0x41, the letter A. What else a run can hold
            // is a leader: three periods for U+2026, two for U+2025.
            if (english && IsFullWidthAscii(c)) c = c - 0xFF01 + 0x21;
            else if (english) copies = c == 0x2026 ? 3 : 2, c = L'.';
            for (int n = 0; n < copies; ++n) {
                // An ellipsis at byte 5 that lands on index 2 fills indices 2, 3 and 4, all with
                // offset 5, and 3 and 4 are listed here. They are added in rising order, which the
                // binary search in StartsCharacter needs.
                if (n > 0) out.continuations.push_back(static_cast<std::uint32_t>(out.text.size()));
                out.text.push_back(c);
                out.offsets.push_back(in.offsets[k]);
            }
        }
    }
    out.offsets.push_back(in.offsets.back());
    in = std::move(out);
}

}  // namespace

SourceCharacters ReadSourceCharacters(const char* src, std::size_t length, std::uint32_t base, wchar_t before,
                                      wchar_t after) {
    SourceCharacters out;
    const std::vector<char> clean = cleanForConversion(src, length);
    // The cleaning keeps every byte in its place up to the first zero byte, so each character
    // read from it stands at the offset of the bytes it was read from.
    const std::size_t n = strnlen(clean.data(), clean.size());
    out.text.reserve(n);
    out.offsets.reserve(n + 1);
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = UByte(clean[i]);
        // Stays empty when the bytes have no character. A blank is then stored, so each step still
        // adds one character and one offset.
        std::optional<char32_t> c;
        std::size_t len = 1;
        if (IsSJISLeadByte(b) && i + 1 < n) {
            c = mj::decodePair(b, UByte(clean[i + 1]));
            len = 2;
        } else {
            c = mj::decodeByte(b);
        }
        // With base 100, the bytes 41 82 50 42 get the offsets 100, 101 and 103, and the end entry
        // is 104.
        std::uint32_t at = base + static_cast<std::uint32_t>(i);
        // The hyphen of the Japanese character set is the one of English words.
        const wchar_t w = !c ? L' ' : *c == 0x2010 ? L'-' : static_cast<wchar_t>(*c);
        out.text.push_back(w);
        out.offsets.push_back(at);
        i += len;
    }
    out.offsets.push_back(base + static_cast<std::uint32_t>(n));
    // Must come last: it looks at the decoded neighbours of each run and copies the end entry.
    ReadEnglishRuns(out, before, after);
    return out;
}

std::wstring SJISToWide(const std::string& sjis) {
    // A text needs at most one character per byte. The extra 12 hold the 11 characters of the
    // error message when a short text cannot be decoded.
    std::vector<wchar_t> wide(sjis.size() + 12);
    unsigned long bytes = wide.size() * sizeof(wchar_t);
    mapSJISToUnicode(sjis.c_str(), sjis.size() + 1, wide.data(), &bytes);
    return std::wstring(wide.data(), bytes / sizeof(wchar_t));
}

std::string WideToSJIS(const std::wstring& wide) {
    std::string out(wide.size() * 2, '\0');
    unsigned long bytes = out.size();
    mapUnicodeToSJIS(wide.data(), wide.size() * sizeof(wchar_t), out.data(), &bytes);
    out.resize(bytes);
    return out;
}

// Returns how many of the characters asked for were not there, 0 if all were found. For the bytes
// 41 82 50 and 5 characters, *bytes is 3 and the result is 3.
unsigned long CharsToBytes(unsigned long* bytes, const char* s, unsigned long chars) {
    unsigned long i = 0;
    while (chars > 0 && s[i] != 0) {
        // A lead byte right before the terminator counts as one byte, or the walk would step over
        // the zero.
        i += (IsSJISLeadByte(UByte(s[i])) && s[i + 1] != 0) ? 2 : 1;
        --chars;
    }
    *bytes = i;
    return chars;
}

// Returns false if `bytes` ends inside a character or lies beyond the terminator. A character cut
// in half is still counted: for 41 82 50 and 2 bytes, *chars is 2 and the result is false.
bool BytesToChars(const char* s, unsigned long bytes, unsigned long* chars) {
    unsigned long i = 0, n = 0;
    bool exact = true;
    while (i < bytes) {
        if (s[i] == 0) {
            exact = false;
            break;
        }
        unsigned long len = IsSJISLeadByte(UByte(s[i])) ? 2 : 1;
        ++n;
        if (i + len > bytes) {
            exact = false;
            break;
        }
        i += len;
    }
    if (chars) *chars = n;
    return exact;
}

// A zero byte before `end` counts as invalid, since the range is given by pointers and not by a
// terminator. Returns `end` if nothing is found.
const char* FindNextInvalidChar(const char* p, const char* end) {
    while (p < end) {
        unsigned char b = UByte(*p);
        if (b == 0) return p;
        if (IsSJISLeadByte(b)) {
            if (p + 1 >= end || !IsSJISTrailByte(UByte(p[1]))) return p;
            p += 2;
        } else {
            ++p;
        }
    }
    return end;
}

// Repairs the character at p without changing the length of the text and returns where to go on. A
// valid character is only stepped over.
char* FixInvalidChar(char* p, char* end) {
    if (p >= end) return end;
    unsigned char b = UByte(*p);
    if (b == 0) {
        *p = '#';
        return p + 1;
    }
    if (!IsSJISLeadByte(b)) return p + 1;
    if (p + 1 >= end) {
        // A lead byte cut off by the end of the buffer: there is no room for the two-byte
        // white square, so it becomes the one-byte mark.
        *p = '#';
        return p + 1;
    }
    if (!IsSJISTrailByte(UByte(p[1]))) {
        // The byte after the lead is overwritten too, whatever it was, even a zero.
        p[0] = static_cast<char>(0x81);
        p[1] = static_cast<char>(0xA1);
    }
    return p + 2;
}

// Each repair returns a position beyond p, so the loop moves forward and ends at `end`.
void FixAllInvalidChars(char* p, char* end) {
    while ((p = const_cast<char*>(FindNextInvalidChar(p, end))) < end) p = FixInvalidChar(p, end);
}

namespace {

// The searches below step by this, so the second byte of 83 5C is not mistaken for a backslash.
inline unsigned long charLength(const char* s) { return (IsSJISLeadByte(UByte(*s)) && s[1] != 0) ? 2 : 1; }

}  // namespace

// Looks for the first character of c only, where DBCSstrchr looks for the whole of t. A null or
// empty c finds nothing.
const char* MyDBCSstrchr(const char* s, const char* c) {
    if (!c || !*c) return nullptr;
    unsigned long clen = charLength(c);
    for (; *s; s += charLength(s))
        if (std::strncmp(s, c, clen) == 0) return s;
    return nullptr;
}

char* DBCSstrchr(char* s, const char* t) {
    std::size_t tlen = std::strlen(t);
    if (tlen == 0) return s + std::strlen(s);
    for (; *s; s += charLength(s))
        if (std::strncmp(s, t, tlen) == 0) return s;
    return nullptr;
}

// A zero c makes t empty, so the result is the terminator of s, as with strchr.
char* DBCSstrchr(char* s, char c) {
    const char t[2] = {c, 0};
    return DBCSstrchr(s, t);
}

// Walks from the front even though the last match is wanted: going backwards, a byte alone does
// not show whether it is a trail byte.
char* DBCSstrrchr(char* s, const char* t) {
    std::size_t tlen = std::strlen(t);
    if (tlen == 0) return s + std::strlen(s);
    char* last = nullptr;
    for (; *s; s += charLength(s))
        if (std::strncmp(s, t, tlen) == 0) last = s;
    return last;
}

char* DBCSstrrchr(char* s, char c) {
    const char t[2] = {c, 0};
    return DBCSstrrchr(s, t);
}

bool IsDBCSDigit(const char* p) { return UByte(p[0]) == 0x82 && UByte(p[1]) >= 0x4F && UByte(p[1]) <= 0x58; }

// Unlike the narrow form, this wants a string of exactly one character, such as the arrays of
// JDigits.
bool IsDBCSDigit(const wchar_t* p) { return p[0] >= 0xFF10 && p[0] <= 0xFF19 && p[1] == 0; }

bool IsDBCSSpace(const char* s) { return UByte(s[0]) == 0x81 && UByte(s[1]) == 0x40; }

namespace {

inline bool isAsciiSpace(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

// Length of the white-space character at s: 1 (ASCII), 2 (full-width space) or 0.
inline unsigned long whiteLength(const char* s) {
    if (isAsciiSpace(UByte(*s))) return 1;
    if (IsDBCSSpace(s)) return 2;
    return 0;
}

}  // namespace

// An empty string counts as white.
bool AllWhite(const char* s) {
    while (*s) {
        unsigned long n = whiteLength(s);
        if (!n) return false;
        s += n;
    }
    return true;
}

// Trims ASCII and full-width blanks at both ends, keeps those inside, and returns the terminator
// of dst. A text of blanks only becomes empty.
char* NormalizeJapanese(char* dst, const char* src) {
    while (unsigned long n = whiteLength(src)) src += n;
    // Walk whole characters and remember where the last non-white one ended.
    const char* contentEnd = src;
    // Going forward keeps 83 81 40 as a two-byte character and an @; a search back from the end
    // would see 81 40 there, the full-width space.
    for (const char* p = src; *p;) {
        unsigned long n = whiteLength(p);
        if (n) {
            p += n;
        } else {
            p += charLength(p);
            contentEnd = p;
        }
    }
    std::size_t len = static_cast<std::size_t>(contentEnd - src);
    // memmove allows dst and src to overlap, so a text can be trimmed in place.
    std::memmove(dst, src, len);
    dst[len] = 0;
    return dst + len;
}

// The count comes from dstLen and the source length is not read, so src must hold at least dstLen
// bytes.
unsigned long MapSJISToWideChars2(char* dst, unsigned long dstLen, const char* src, unsigned long) {
    std::memcpy(dst, src, dstLen);
    return dstLen;
}

unsigned long MapWideToSJISChars2(const char* src, unsigned long srcLen, char* dst, unsigned long) {
    std::memcpy(dst, src, srcLen);
    return srcLen;
}

std::string MapSJISToWideChars2(const char* s) { return s ? s : ""; }
std::string MapSJISTowstring2(const char* s) { return s ? s : ""; }
std::string MapWideToSJISChars2(const char* s) { return s ? s : ""; }
unsigned long MapSJISToWideCharOffsets2(const char*, unsigned long n) { return n; }
unsigned long MapWideToSJISCharOffsets2(const char* s, unsigned long n) { return s ? n : 0; }
// Both forms are the same bytes, so a range needs no change.
void MapUnicodeRange2(const char*, long&, long&) {}

std::string FunkyCharSetIndependentMapWideToNarrowChars(const wchar_t* s, unsigned long n) {
    std::string out(n, '\0');
    for (unsigned long i = 0; i < n; ++i) out[i] = static_cast<char>(s[i] & 0xFF);
    return out;
}

// Bytes from 0x80 up move to U+FF80 to U+FFFF: 0x82 becomes 0xFF82. The narrowing function above
// keeps the low byte, which gives 0x82 again.
std::wstring FunkyCharSetIndependentMapNarrowToWideChars(const char* s, unsigned long n) {
    std::wstring out(n, L'\0');
    for (unsigned long i = 0; i < n; ++i) {
        unsigned char b = UByte(s[i]);
        out[i] = b < 0x80 ? wchar_t(b) : wchar_t(0xFF00 + b);
    }
    return out;
}

// The blanks 0x20 and U+3000 lie outside the ranges of this function and the next, so neither
// changes them.
int ConvertToHalfWidthChars(std::wstring* s) {
    for (auto& c : *s)
        if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;
    return 0;
}

int ConvertToFullWidthChars(std::wstring* s) {
    for (auto& c : *s)
        if (c >= 0x21 && c <= 0x7E) c = c - 0x21 + 0xFF01;
    return 0;
}
