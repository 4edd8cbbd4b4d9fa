/*
 * Checks the string helpers on text that mixes ASCII with two-byte Shift-JIS characters, where the
 * meaning of a byte depends on the one before it. The tests dwell on the edges: offsets past the
 * end, empty input and replacements that contain their own pattern. Helpers that write to a buffer
 * cut the text to fit and still terminate it.
 */
#include "framework/services/QkcStrings.h"

#include <gtest/gtest.h>

TEST(QkcStrings, ShiftJisByteClasses) {
    const char bytes[] = "\x82\xA0\x41";
    // The answer is 0 for a single byte, 1 for a lead byte, 2 for a trail byte and 3 for an empty
    // string.
    EXPECT_EQ(qkcSJISCode(bytes, 0), 1);
    EXPECT_EQ(qkcSJISCode(bytes, 1), 2);
    EXPECT_EQ(qkcSJISCode(bytes, 2), 0);
    EXPECT_EQ(qkcSJISCode(bytes, 9), 0);  // past the end: the last byte
    EXPECT_EQ(qkcSJISCode("\x82\xA0\x82", 9), 1);
    EXPECT_EQ(qkcSJISCode("", 0), 3);
    EXPECT_EQ(qkcSJISCode("\x82\x30", 1), 0);  // after a lead byte but no trail byte
    // The first 82 A0 is used up as a pair, so the second 82 counts as a lead byte again.
    EXPECT_EQ(qkcSJISCode("\x82\xA0\x82\xA0", 2), 1);

    EXPECT_TRUE(qkcIsJapanese("ab\x88\x9F"));
    EXPECT_FALSE(qkcIsJapanese("abc"));
}

TEST(QkcStrings, Find) {
    EXPECT_EQ(FindString("hello world", "world"), 6);
    EXPECT_EQ(FindString("hello", "x"), -1);
    // An empty pattern is never found, unlike with std::string::find(), which would answer 0.
    EXPECT_EQ(FindString("hello", ""), -1);
    EXPECT_EQ(FindWString("a\x82\xA0z", "z"), 3);
}

TEST(QkcStrings, ReplaceAlwaysEnds) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* fromStart;  // ReplaceString
        const char* forward;    // ReplaceString2
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa", "aaaaaa"},        // the replacement holds the pattern
        {"aab", "ab", "bbaa", "abbaa", "abbaa"},       // brings the pattern back through its neighbour
        {"a    b", "  ", " ", "a b", "a  b"},          // shortening: runs collapse
        {"x<y<z", "<", "&lt;", "x&lt;y&lt;z", "x&lt;y&lt;z"},
        {"abc", "", "z", "abc", "abc"},
        {"", "a", "b", "", ""},
    };
    // Only the row of four spaces tells the two apart: one forward pass turns them into two, while
    // ReplaceString goes on until one is left.
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceString(c.text, c.pattern, c.replacement), c.fromStart) << c.text << " " << c.pattern;
        EXPECT_EQ(ReplaceString2(c.text, c.pattern, c.replacement), c.forward) << c.text << " " << c.pattern;
    }
    // Each byte becomes one wide character, so 82 and A0 stay separate. The literals are split
    // because the "a" or "b" would otherwise be read as a further hex digit.
    EXPECT_EQ(ReplaceWString("a\x82\xA0" "a", "a", "bb"), std::wstring(L"bb\x82\xA0" L"bb"));
}

TEST(QkcStrings, ReplaceIntoABufferStopsAtItsEnd) {
    char out[6];
    EXPECT_TRUE(ReplaceString3("a-b", "-", "+", out, sizeof out));
    EXPECT_STREQ(out, "a+b");
    // The full result would need ten bytes with its terminator. Six hold "a---b", and false
    // reports the cut.
    EXPECT_FALSE(ReplaceString3("a-b-c", "-", "---", out, sizeof out));
    EXPECT_STREQ(out, "a---b");
}

TEST(QkcStrings, CaseCopies) {
    char out[16];
    EXPECT_STREQ(ToUpper(true, "abC-z\x82\xA0", out, sizeof out), "ABC-Z\x82\xA0");
    // With the flag false the text is copied unchanged.
    EXPECT_STREQ(ToUpper(false, "abc", out, sizeof out), "abc");
    EXPECT_STREQ(ToLower(true, "ABc-Z", out, sizeof out), "abc-z");
    EXPECT_STREQ(ToLower(true, "ABCDEFGH", out, 4), "abc");
}
