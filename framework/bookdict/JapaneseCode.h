// Conversions between book text (two-byte JIS X 0208 with 0x1Fxx control codes), Shift-JIS
// (code page 932), EUC-JP and their half- and full-width forms; character classes; the BCD
// numbers found inside book text; trimming and small path helpers. Plain functions, no state.
//
// The converters return their output instead of writing into a caller's buffer of unknown size,
// so no conversion can overrun what it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace bookdict {

// Character classification.
unsigned IsKanji(std::string_view bytes);
// 0 empty, 2 kana, 3 letters, 4 digits, 1 a mixture or anything else.
int GFnGetStringType(std::string_view jisKey);

// Code page 932 helpers with the behaviour of the classic multibyte functions.
int __ismbblead(unsigned c);
unsigned __mbbtombc(unsigned c);
unsigned __mbctombb(unsigned c);
unsigned __mbcjmstojis(unsigned c);
unsigned __mbcjistojms(unsigned c);
const unsigned char* __mbsinc(const unsigned char* p);
unsigned __mbsnextc(const unsigned char* p);
unsigned __jmstoeuc(unsigned c);
unsigned __zenKatakana2hanKatakana(unsigned c);

// Between JIS, EUC and Shift-JIS.
std::string JisToEucX(std::string_view in);
std::string EucToJisX(std::string_view in);
std::string ZenToHanEuc(std::string_view in);
std::string ConvSJIStoEUC(std::string_view in, std::size_t byteCount);
std::string GFnConvJIS2EUC(std::string_view in, std::size_t byteCount);
std::string GFnConvSJIS2JIS(std::string_view in, std::size_t byteCount);
std::string GFnConvSJIS2JIS2(std::string_view in, std::size_t byteCount);
std::string GFnConvJIS2SJIS(std::string_view in, std::size_t byteCount, bool fold, bool toKatakana,
                            uint32_t bookID);
std::string GFnConvJIS2SJIS2(std::string_view in, std::size_t byteCount, bool ignored, bool toKatakana,
                             uint32_t bookID);
unsigned GFnConvKatakana(unsigned c);
void GFnReplaceKatakana(std::string& text);
void InvertDBCSString(std::string& text);

// Numbers and bytes.
uint32_t GFnBCD2DWORD(const uint8_t* bytes, int n);
uint32_t GFn_BCD2DWORD(const uint8_t* bytes, int n);
uint32_t BCD2ulong(const uint8_t* bytes, int n);
uint16_t GFnBCD2WORD(const uint8_t* bytes, int n);
uint16_t GFn_BCD2WORD(const uint8_t* bytes, int n);
uint16_t GFn_Swap(uint16_t v);
uint32_t GFn_Swap2(uint32_t v);
uint32_t Little2BigUL(const uint8_t* p);
uint16_t Little2BigUS(const uint8_t* p);
void Big2LittleUL(uint32_t v, uint8_t* p);
void Big2LittleUS(uint16_t v, uint8_t* p);
// The big-endian two-byte unit at text[i]: a JIS character or a control code of a book's text.
inline unsigned TextUnitAt(const char* text, std::size_t i) {
    return unsigned(uint8_t(text[i])) << 8 | uint8_t(text[i + 1]);
}

// Text and paths.
void TrimLeft(std::string& text);
void TrimRight(std::string& text);
void Trim(std::string& text);
void GFnRemovePathDelim(std::string& path, char delimiter);
void GFnAddParhDelim(std::string& path, char delimiter);
// A new file "<folder>/<prefix><n>.<extension>" for the first n whose file does not exist,
// created exclusively and opened for writing; null when none could be made.
std::FILE* GFnCreateTmpFile(std::string_view folder, std::string_view prefix, std::string_view extension,
                            std::string& outPath);

}  // namespace bookdict
