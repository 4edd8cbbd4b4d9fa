// Shift-JIS (Mac Japanese) text in the engine: walking it character by character, cleaning
// it, and converting it to and from the 32-bit wide characters the analysers work on.
//
// A lead byte is 0x81-0x9F or 0xE0-0xFC and takes the byte after it; a valid trail byte is
// 0x40-0x7E or 0x80-0xFC; any other non-zero byte is a character of its own; zero ends a string.
#pragma once

#include "engine/tokens/ModuleInit.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

inline bool IsSJISLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool IsSJISTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Two-byte strings of the full-width digits and the full-width space.
extern const char J_ZERO_char[3], J_1_char[3], J_2_char[3], J_3_char[3], J_4_char[3], J_5_char[3],
    J_6_char[3], J_7_char[3], J_8_char[3], J_9_char[3], DBCS_SPACE_char[3];

class JDigits {
public:
    JDigits();
    ~JDigits();
    JDigits(const JDigits&) = delete;
    JDigits& operator=(const JDigits&) = delete;
    static int sCount;
    // Plain arrays, filled by the first instance: they must not depend on the order in which
    // the static objects of different source files are constructed.
    static wchar_t J_ZERO[2], J_1[2], J_2[2], J_3[2], J_4[2], J_5[2], J_6[2], J_7[2], J_8[2], J_9[2];
};
static JDigits sJDigits;

// Conversion. Lengths are in bytes; srcLen of mapSJISToUnicode counts the terminating zero.
// Neither writes a terminator.
void mapSJISToUnicode(const char* src, unsigned long srcLen, wchar_t* dst, unsigned long* dstBytes);
void mapUnicodeToSJIS(const wchar_t* src, unsigned long srcBytes, char* dst, unsigned long* dstBytes);
void cleanSJISText(char* text, unsigned long length);

// The characters of Shift-JIS text as the source producers hand them to the tokenizer, each with
// the offset of the byte it was read from. Sentence spans and word positions are measured on
// these offsets, never by converting token texts back: the stages after the producer rewrite
// texts (an apostrophe becomes ASCII, a period joins the word after it) but keep one character
// for each one they were given, so a count of characters finds the byte it stands for.
//
// Besides the conversion of mapSJISToUnicode, the reading is the one a reader of English makes
// of typed text: a run of full-width letters, digits and marks that no Japanese character
// touches reads as ASCII, and an ellipsis there as three periods (each of the three carries the
// ellipsis's offset); the hyphen U+2010 reads as "-".
struct SourceCharacters {
    std::wstring text;
    std::vector<std::uint32_t> offsets;  // offsets[k]: first byte of text[k]; one more entry, the end
    std::vector<std::uint32_t> continuations;  // the second and third periods of ellipses, in order
    // The byte where the character at `index` starts; the end of the text for the index past
    // the last character.
    std::uint32_t ByteOffsetOf(std::size_t index) const { return offsets[std::min(index, text.size())]; }
    // Whether text[index] begins the reading of a character of the source (it is not the second
    // or third period of an ellipsis).
    bool StartsCharacter(std::size_t index) const {
        return !std::binary_search(continuations.begin(), continuations.end(), static_cast<std::uint32_t>(index));
    }
};
// `base` is added to every offset (the position of `src` in a longer text); `before` and `after`
// are the characters next to the text on its line, 0 for none.
SourceCharacters ReadSourceCharacters(const char* src, std::size_t length, std::uint32_t base = 0, wchar_t before = 0,
                                      wchar_t after = 0);
// The characters whose reading depends on the run of them they stand in: full-width ASCII
// and the two- and three-dot leaders.
inline bool IsReadInRuns(wchar_t c) { return (c >= 0xFF01 && c <= 0xFF5E) || c == 0x2025 || c == 0x2026; }

// Convenience forms over whole strings, on the same conversions.
std::wstring SJISToWide(const std::string& sjis);
std::string WideToSJIS(const std::wstring& wide);

// Walking.
unsigned long CharsToBytes(unsigned long* bytes, const char* s, unsigned long chars);
bool BytesToChars(const char* s, unsigned long bytes, unsigned long* chars);
const char* FindNextInvalidChar(const char* p, const char* end);
char* FixInvalidChar(char* p, char* end);
void FixAllInvalidChars(char* p, char* end);
const char* MyDBCSstrchr(const char* s, const char* c);
char* DBCSstrchr(char* s, const char* t);
char* DBCSstrchr(char* s, char c);
char* DBCSstrrchr(char* s, const char* t);
char* DBCSstrrchr(char* s, char c);

// Tests.
bool IsDBCSDigit(const char* p);
bool IsDBCSDigit(const wchar_t* p);
bool IsDBCSSpace(const char* s);
bool AllWhite(const char* s);
char* NormalizeJapanese(char* dst, const char* src);

// The engine's narrow and "wide" forms of Shift-JIS text are the same bytes.
unsigned long MapSJISToWideChars2(char* dst, unsigned long dstLen, const char* src, unsigned long srcLen);
unsigned long MapWideToSJISChars2(const char* src, unsigned long srcLen, char* dst, unsigned long dstLen);
std::string MapSJISToWideChars2(const char* s);
std::string MapSJISTowstring2(const char* s);
std::string MapWideToSJISChars2(const char* s);
unsigned long MapSJISToWideCharOffsets2(const char* s, unsigned long n);
unsigned long MapWideToSJISCharOffsets2(const char* s, unsigned long n);
void MapUnicodeRange2(const char* s, long& start, long& length);
std::string FunkyCharSetIndependentMapWideToNarrowChars(const wchar_t* s, unsigned long n);
std::wstring FunkyCharSetIndependentMapNarrowToWideChars(const char* s, unsigned long n);

// Map the full-width forms U+FF01-U+FF5E to ASCII 0x21-0x7E and back, in place; return 0.
int ConvertToHalfWidthChars(std::wstring* s);
int ConvertToFullWidthChars(std::wstring* s);
