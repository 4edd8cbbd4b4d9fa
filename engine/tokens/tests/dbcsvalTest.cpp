/*
 * Checks the Shift-JIS helpers on short byte strings: conversion to and from wide text, cleaning
 * and repair in place, walking by characters, searching and normalising. Expected values are exact
 * bytes or positions, so a pair that is split or a trail byte taken for a character shows up. Some
 * literals are written in two pieces because a hex escape would otherwise swallow a following
 * letter such as a or b.
 */
#include "engine/tokens/dbcsval.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// n goes in as the room in bytes and comes back as the bytes written, so the result is cut to n /
// sizeof(wchar_t) characters. The length passed includes the terminating zero.
std::wstring toWide(const std::string& bytes) {
    std::wstring out(bytes.size() + 16, L'\0');
    unsigned long n = out.size() * sizeof(wchar_t);
    mapSJISToUnicode(bytes.c_str(), bytes.size() + 1, out.data(), &n);
    out.resize(n / sizeof(wchar_t));
    return out;
}

}  // namespace

TEST(ShiftJIS, ConversionCleansTheSourceFirst) {
    struct Case {
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"a\tb", L"a b"},
        {"\x81\x67x\x81\x68", L"\u201Cx\u201D"},
        {"\xF0\x40", L" @"},                       // user-defined area lead byte
        {"\x93\xFA\x96\x7B\x8C\xEA", L"日本語"},
        {"\xB1\xB2", L"\uFF71\uFF72"},
        {"a\x81\x20", L"a  "},                     // invalid trail: a blank for each byte of the pair
        {"x\r\ny\x7F", L"x  y "},
        {"a\x85\x40" "b", L"a  b"},               // a pair the converter has no character for
        {"ab\0cd", L"ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(toWide(c.bytes), c.wide) << c.bytes;
}

TEST(ShiftJIS, ConversionStopsAtTheRoomGivenAndAtUnrepresentableCharacters) {
    wchar_t out[2];
    unsigned long n = sizeof out;
    // Five bytes of source, the zero included, meet room for two wide characters; n then reports
    // the bytes of those two.
    mapSJISToUnicode("abcd", 5, out, &n);
    EXPECT_EQ(n, 2 * sizeof(wchar_t));

    const wchar_t wide[] = L"a日\U0001F600b";
    char narrow[16];
    unsigned long bytes = sizeof narrow;
    // The conversion ends before U+1F600, so b is not reached: one byte for a and two for 日 make
    // three.
    mapUnicodeToSJIS(wide, 4 * sizeof(wchar_t), narrow, &bytes);
    EXPECT_EQ(std::string(narrow, bytes), "a\x93\xFA");

    bytes = 2;  // room for "a" and half of 日: the pair is not split
    mapUnicodeToSJIS(wide, 4 * sizeof(wchar_t), narrow, &bytes);
    EXPECT_EQ(bytes, 1u);
}

TEST(ShiftJIS, CleanTextReplacesInvalidBytesInPlace) {
    char text[] = "a\x01\x93\xFA\x81\x67q\x81\x68";
    cleanSJISText(text, sizeof text);
    EXPECT_STREQ(text, "a \x93\xFA\x81\x67q\x81\x68");  // typographic quotes stay
}

TEST(ShiftJIS, WalkingCountsWholeCharacters) {
    unsigned long chars = 99;
    // A cut through a pair returns false yet counts the half as one character. Zero bytes count as
    // a whole walk, while a zero byte inside the range fails it.
    EXPECT_FALSE(BytesToChars("\x93\xFA", 1, &chars));
    EXPECT_EQ(chars, 1u);
    EXPECT_TRUE(BytesToChars("\x93\xFA", 2, &chars));
    EXPECT_EQ(chars, 1u);
    EXPECT_TRUE(BytesToChars("abc", 0, &chars));
    EXPECT_FALSE(BytesToChars("a\0c", 3, &chars));

    unsigned long bytes = 0;
    EXPECT_EQ(CharsToBytes(&bytes, "a\x93\xFA" "b", 3), 0u);
    EXPECT_EQ(bytes, 4u);
    // The return value is the number of characters that could not be taken: 5 asked, 2 found, 3
    // left.
    EXPECT_EQ(CharsToBytes(&bytes, "a\x93", 5), 3u);  // a lead byte before the end counts as one byte
    EXPECT_EQ(bytes, 2u);
}

TEST(ShiftJIS, InvalidCharactersAreFoundAndFixedWithinTheBuffer) {
    char buf[] = "a\0\x93\x20z\x93";  // zero byte, invalid pair, final lead byte
    char* end = buf + 6;
    EXPECT_EQ(FindNextInvalidChar(buf, end), buf + 1);
    char guard[4] = {'G', 'G', 'G', 'G'};
    // Each repair keeps the length: a single bad byte becomes '#', a bad pair becomes the pair 81
    // A1. The end is exclusive and leaves out the literal's own zero.
    FixAllInvalidChars(buf, end);
    EXPECT_EQ(std::string(buf, 6), std::string("a#\x81\xA1z#", 6));
    EXPECT_EQ(guard[0], 'G');
    EXPECT_EQ(FindNextInvalidChar(buf, end), end);

    char tail[] = {'x', static_cast<char>(0x93), 'G'};
    EXPECT_EQ(FixInvalidChar(tail + 1, tail + 2), tail + 2);
    EXPECT_EQ(tail[2], 'G');  // nothing written past the end
}

TEST(ShiftJIS, SearchesNeverMatchOnATrailByte) {
    char s[] = "\x83\x5C" "a\\b\\";  // ソ has the trail byte 0x5C, the ASCII backslash
    // The bytes are 83 5C 61 5C 62 5C, so a plain byte search would stop at s + 1, inside the
    // first character.
    EXPECT_EQ(DBCSstrchr(s, '\\'), s + 3);
    EXPECT_EQ(DBCSstrrchr(s, '\\'), s + 5);
    EXPECT_EQ(DBCSstrchr(s, "\x83\x5C"), s);
    EXPECT_EQ(DBCSstrchr(s, ""), s + 6);
    EXPECT_EQ(DBCSstrchr(s, 'z'), nullptr);
    char only[] = "\x83\x5C";
    EXPECT_EQ(DBCSstrchr(only, '\\'), nullptr);
    EXPECT_EQ(MyDBCSstrchr(s, "\\"), s + 3);
    // An empty search string gives null here, whereas DBCSstrchr gives the end of the text.
    EXPECT_EQ(MyDBCSstrchr(s, ""), nullptr);
}

TEST(ShiftJIS, DigitAndSpaceTests) {
    EXPECT_TRUE(IsDBCSDigit("\x82\x50"));
    EXPECT_FALSE(IsDBCSDigit("\x82\x60"));
    EXPECT_TRUE(IsDBCSDigit(L"\uFF11"));
    EXPECT_FALSE(IsDBCSDigit(L"\uFF11x"));
    EXPECT_TRUE(AllWhite("\x81\x40 "));
    EXPECT_TRUE(AllWhite(""));
    EXPECT_FALSE(AllWhite("\x81\x41"));
    // Only the first character counts here, while AllWhite looks at the whole text.
    EXPECT_TRUE(IsDBCSSpace("\x81\x40x"));
    EXPECT_EQ(std::wstring(JDigits::J_1), L"\uFF11");

    char dst[32];
    // Blanks at both ends go, wide, narrow and tab alike, and the return value is the new end. A
    // blank between characters stays, as the second call shows.
    char* end = NormalizeJapanese(dst, "\x81\x40\x81\x40" "ab\t");
    EXPECT_STREQ(dst, "ab");
    EXPECT_EQ(end, dst + 2);
    NormalizeJapanese(dst, " \x93\xFA \x96\x7B\x81\x40");
    EXPECT_STREQ(dst, "\x93\xFA \x96\x7B");
}

TEST(ShiftJIS, ByteMappings) {
    // A byte from 0x80 up is carried as 0xFF00 plus the byte, whatever character it belongs to, so
    // the way back restores it.
    EXPECT_EQ(FunkyCharSetIndependentMapNarrowToWideChars("a\x93", 2), std::wstring(L"a\uFF93"));
    EXPECT_EQ(FunkyCharSetIndependentMapWideToNarrowChars(L"a\uFF93", 2), "a\x93");
    std::wstring w = L"\uFF21\uFF42\uFF11!";
    ConvertToHalfWidthChars(&w);
    EXPECT_EQ(w, L"Ab1!");
    ConvertToFullWidthChars(&w);
    EXPECT_EQ(w, L"\uFF21\uFF42\uFF11\uFF01");
}
