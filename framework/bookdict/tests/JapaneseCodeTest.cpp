/*
 * Checks the text helpers against codes written out by hand: single characters between JIS,
 * Shift-JIS, EUC and half or full width, then character classes and numbers, then whole strings.
 * Book text gets the closest look, since control codes must vanish together with their parameters
 * while the text after them survives. Path and temporary-file helpers come last and are the only
 * ones that touch the disk.
 */
#include "TestBooks.h"

#include <gtest/gtest.h>

using namespace bookdict;
using namespace bookdict::test;

TEST(JapaneseCode, CodeConversions) {
    EXPECT_EQ(__mbcjistojms(0x2422), 0x82A0u);
    EXPECT_EQ(__mbcjmstojis(0x82A0), 0x2422u);
    EXPECT_EQ(__mbcjistojms(0x3021), 0x889Fu);  // 亜
    EXPECT_EQ(__mbcjmstojis(0xEAA4), 0x7426u);
    // A JIS byte runs from 0x21 to 0x7E, so 0x7F21 is no character and gives 0.
    EXPECT_EQ(__mbcjistojms(0x7F21), 0u);
    EXPECT_EQ(__mbbtombc('A'), 0x8260u);
    EXPECT_EQ(__mbbtombc(' '), 0x8140u);
    EXPECT_EQ(__mbbtombc('~'), 0x8150u);
    EXPECT_EQ(__mbbtombc(0xB1), 0x8341u);  // ｱ -> ア
    EXPECT_EQ(__mbctombb(0x8341), 0xB1u);
    // A character without a half-width form comes back unchanged.
    EXPECT_EQ(__mbctombb(0x889F), 0x889Fu);
    // Two half-width codes packed in one value, the base kana in the high byte and the voicing
    // mark in the low one.
    EXPECT_EQ(__zenKatakana2hanKatakana(0x834B), 0xB6DEu);  // ガ -> ｶﾞ
    EXPECT_EQ(__zenKatakana2hanKatakana(0x8370), 0xCADFu);  // パ -> ﾊﾟ
    EXPECT_EQ(__zenKatakana2hanKatakana(0x8394), 0xB3DEu);  // ヴ -> ｳﾞ
    // ア needs no mark and gives 0 here; __mbctombb handles it.
    EXPECT_EQ(__zenKatakana2hanKatakana(0x8341), 0u);
    EXPECT_EQ(__jmstoeuc('a'), unsigned('a'));
    // EUC puts 0x8E before a half-width katakana.
    EXPECT_EQ(__jmstoeuc(0xB1), 0x8EB1u);
    EXPECT_EQ(__jmstoeuc(0x82A0), 0xA4A2u);
    EXPECT_EQ(GFnConvKatakana(0x82A0), 0x8341u);
    EXPECT_EQ(__ismbblead(0x81), 1);
    EXPECT_EQ(__ismbblead(0xF0), 0);
    const unsigned char text[] = {0x82, 0xA0, 'a', 0x82, 0};
    EXPECT_EQ(__mbsinc(text), text + 2);
    EXPECT_EQ(__mbsnextc(text), 0x82A0u);
    EXPECT_EQ(__mbsinc(text + 3), text + 4);  // a lead byte before the terminator stops there
}

TEST(JapaneseCode, ClassesAndNumbers) {
    EXPECT_EQ(GFnGetStringType(jis("かな")), 2);
    EXPECT_EQ(GFnGetStringType(jis("ＡＢＣ")), 3);
    EXPECT_EQ(GFnGetStringType(jis("０１")), 4);
    // Mixed classes give 1, the same answer as kanji.
    EXPECT_EQ(GFnGetStringType(jis("かＡ")), 1);
    EXPECT_EQ(GFnGetStringType(jis("漢字")), 1);
    EXPECT_EQ(GFnGetStringType(""), 0);
    EXPECT_EQ(IsKanji("\x1B$B"), 16u);
    EXPECT_EQ(IsKanji("\x1B(J"), 64u);
    EXPECT_EQ(IsKanji("\xB1"), 1u);
    EXPECT_EQ(IsKanji("\x82\xA0"), 2u);
    // Masked, because 8E B1 is also a valid Shift-JIS character and other bits may be set as well.
    EXPECT_EQ(IsKanji("\x8E\xB1") & 4, 4u);
    EXPECT_EQ(IsKanji("\xA4\xA2") & 8, 8u);
    const uint8_t bcd[] = {0x00, 0x01, 0x23, 0x45};
    // Each nibble is a decimal digit: 00 01 23 45 reads as 00012345.
    EXPECT_EQ(GFnBCD2DWORD(bcd, 4), 12345u);
    EXPECT_EQ(GFnBCD2DWORD(bcd, 0), 0u);
    EXPECT_EQ(GFnBCD2WORD(bcd + 2, 2), 2345);
    EXPECT_EQ(GFn_Swap(0x1234), 0x3412);
    EXPECT_EQ(GFn_Swap2(0x12345678), 0x78563412u);
    uint8_t le[4];
    Big2LittleUL(0x01020304, le);
    EXPECT_EQ(Little2BigUL(le), 0x01020304u);
}

TEST(JapaneseCode, TextConversions) {
    // The half-width a becomes the full-width code 0x2361, wrapped in 0x1F04 and 0x1F05 so that
    // its width is not lost; the plain variant below leaves the wrapping out.
    EXPECT_EQ(GFnConvSJIS2JIS2(sjis("aあ"), 3), std::string("\x1F\x04\x23\x61\x1F\x05\x24\x22", 8));
    EXPECT_EQ(GFnConvSJIS2JIS(sjis("aあ"), 3), std::string("\x23\x61\x24\x22", 4));
    std::string s = jis("あいう");
    // Reverses whole two-byte characters and keeps the byte order within each.
    InvertDBCSString(s);
    EXPECT_EQ(s, jis("ういあ"));
    std::string t = "abc \r\n";
    TrimRight(t);
    EXPECT_EQ(t, "abc");
    // A1 A1 is the full-width space in EUC and is trimmed like a blank.
    t = "\t \xA1\xA1x";
    TrimLeft(t);
    EXPECT_EQ(t, "x");
    EXPECT_EQ(JisToEucX("\x24\x22"), "\xA4\xA2");
    // The half-width pair 8E B1 shrinks to the single byte 0x31, B1 without its high bit, and
    // ASCII passes through.
    EXPECT_EQ(EucToJisX("\xA4\xA2\x8E\xB1z"), "\x24\x22\x31z");
    EXPECT_EQ(ZenToHanEuc("\xA3\xC1\xA5\xAC"), "A\x8E\xB6\x8E\xDE");  // Ａガ
    EXPECT_EQ(ConvSJIStoEUC("\x82\xA0\xB1", 3), "\xA4\xA2\x8E\xB1");
    // The gaiji code A1 21 is copied as it is. Conversion ends at 0x0101, so the あ after it does
    // not come out.
    EXPECT_EQ(GFnConvJIS2EUC(std::string("\x24\x22\xA1\x21\x01\x01\x24\x22", 8), 8), "\xA4\xA2\xA1\x21");

    // Book text to Shift-JIS: half-width runs, new lines, gaiji, katakana.
    std::string book = std::string("\x1F\x04", 2) + jis("ab") + std::string("\x1F\x05\x1F\x0A\xA1\x21", 6) + jis("あ");
    // The new line becomes 81 40 and the gaiji 81 94. The two flags turn ab into AB and あ into ア.
    EXPECT_EQ(GFnConvJIS2SJIS(book, book.size(), true, true, 0), "AB\x81\x40\x81\x94\x83\x41");
    EXPECT_EQ(GFnConvJIS2SJIS(book, book.size(), false, false, 0), "ab\x81\x40\x81\x94\x82\xA0");
    // This variant ignores the half-width run and keeps a and b full width.
    EXPECT_EQ(GFnConvJIS2SJIS2(book, book.size(), false, false, 0), "\x82\x81\x82\x82\x81\x40\x81\x94\x82\xA0");
    std::string digit("\xE1\x55", 2);
    // What a gaiji turns into depends on the book number: book 103 has a digit for this code,
    // while book 314 below leaves its code alone.
    EXPECT_EQ(GFnConvJIS2SJIS(digit, 2, false, false, 103), "2");
    std::string gai("\xA1\x38", 2);
    EXPECT_EQ(GFnConvJIS2SJIS2(gai, 2, false, false, 314), "\xA1\x38");
}

TEST(JapaneseCode, ControlCodesAreDroppedWithTheirParameters) {
    // Each code is followed by more parameter-looking text than it owns; what it does not own
    // must come out as text.
    struct Case {
        unsigned code;
        // Counts the two bytes of the code itself, so 2 means that it has no parameters.
        std::size_t length;
        unsigned param = 0x2321;  // Ａ
        // Some lengths depend on the book: 0x1F42 owns 4 bytes, but only 2 in book 309.
        uint32_t book = 0;
    } cases[] = {
        {0x1F09, 4}, {0x1F1A, 4}, {0x1F3A, 4}, {0x1F41, 4}, {0x1F4C, 4}, {0x1FE0, 4}, {0x1FE6, 4},
        {0x1F42, 4}, {0x1F42, 2, 0x2321, 309}, {0x1F36, 14}, {0x1F37, 12}, {0x1F44, 12}, {0x1F49, 12},
        {0x1F39, 46}, {0x1F3C, 20}, {0x1F4D, 20}, {0x1F4B, 8}, {0x1F64, 8},
        {0x1F4A, 20, 0x2301}, {0x1F4A, 18, 0x2300}, {0x1F4A, 6, 0x2305},
        {0x1F4E, 44, 0x2302}, {0x1F4E, 42, 0x2310}, {0x1F4E, 6, 0x2307}, {0x1F0B, 2},
    };
    for (const auto& c : cases) {
        std::string text;
        text.push_back(char(c.code >> 8));
        text.push_back(char(c.code & 0xFF));
        for (int i = 0; i < 30; ++i) {
            // Only the first unit after the code varies, as that is where 0x1F4A and 0x1F4E take
            // their length from.
            unsigned u = i == 0 ? c.param : 0x2321;
            text.push_back(char(u >> 8));
            text.push_back(char(u & 0xFF));
        }
        std::string out = GFnConvJIS2SJIS2(text, text.size(), false, false, c.book);
        // The text has 31 units, the code and 30 more. A length of 4 drops two of them, leaving 29
        // units or 58 bytes.
        EXPECT_EQ(out.size(), 2 * (31 - c.length / 2)) << std::hex << c.code << " " << std::dec << c.length;
    }
    // 0x1F4F owns 52 bytes when the unit 34 bytes on is 0x1F6F, else 38.
    std::string text(120, '\x23');
    for (std::size_t i = 1; i < text.size(); i += 2) text[i] = '\x21';
    text[0] = '\x1F', text[1] = '\x4F';
    EXPECT_EQ(GFnConvJIS2SJIS2(text, text.size(), false, false, 0).size(), text.size() - 38);
    // Offset 34 is even and so falls on a unit boundary; the result shrinks from 82 to 68 bytes.
    text[34] = '\x1F', text[35] = '\x6F';
    EXPECT_EQ(GFnConvJIS2SJIS2(text, text.size(), false, false, 0).size(), text.size() - 52);
}

TEST(JapaneseCode, PathsAndTemporaryFiles) {
    std::string p = "/a/b/";
    GFnRemovePathDelim(p, '/');
    EXPECT_EQ(p, "/a/b");
    GFnAddParhDelim(p, '/');
    // The second call must not add another delimiter.
    GFnAddParhDelim(p, '/');
    EXPECT_EQ(p, "/a/b/");
    TempDir dir;
    std::string first, second;
    std::FILE* a = GFnCreateTmpFile(dir.path().string() + "/", "tmp", "txt", first);
    // The folder is given without its slash this time and must lead to the same place; tmp0.txt
    // exists by now, so the number moves on to 1.
    std::FILE* b = GFnCreateTmpFile(dir.path().string(), "tmp", "txt", second);
    ASSERT_TRUE(a && b);
    std::fclose(a);
    std::fclose(b);
    EXPECT_EQ(first, dir.path().string() + "/tmp0.txt");
    EXPECT_EQ(second, dir.path().string() + "/tmp1.txt");
    EXPECT_EQ(GFnCreateTmpFile("/nonexistent-folder", "tmp", "txt", first), nullptr);
}
