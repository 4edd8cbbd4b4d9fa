/*
 * Checks the two field filters, which cut one record of marked text down to the fields a mode
 * number asks for, then the meaning search that follows references between homographs, and last
 * the label list handed out as one block of memory. The filters run on records written in the
 * tests, while the reference test needs a library built and opened first. Mode 4 gives phrase
 * fields in both filters, but under different field codes.
 */
#include "framework/ejdict/MeaningSearch.h"

#include "LibraryFixture.h"

using namespace ejdict;
using namespace ejdict::test;

TEST(MeaningSearch, EnglishFieldFilters) {
    // The literals are split where a hex digit follows an escape, because an escape takes as many
    // digits as it can: "\xB1" joined to "a" would be a single escape.
    const std::string record = "\xF5\xD1" "word\n"
                               "\xF5\xD3-[N]\n"
                               "\xF5\xD4" "meaning \xF5\xB1" "a\xF5\xC1 x" "\x81\x73\x81\x9A" "note\n"
                               "\xF5\xD6\xF5\xB1" "phrase\xF5\xC1\n"
                               "\xF5\xE4" "phrase meaning\n"
                               "\xF5\xE5" "phrase example\xF5\xD8 pe\n"
                               "\xF5\xD5" "example\xF5\xD8 ex\n";
    // The meaning stops at the bytes 81 73 81 9A, so the note behind them and its newline are gone
    // from the result.
    EXPECT_EQ(ImiFilter(3, record), "\xF5\xD3-[N]\n\xF5\xD4" "meaning \xF5\xB1" "a\xF5\xC1 x");
    EXPECT_EQ(ImiFilter(4, record), "\xF5\xD6\xF5\xB1" "phrase\xF5\xC1\n\xF5\xE4" "phrase meaning\n");
    EXPECT_EQ(ImiFilter(5, record), "\xF5\xE5" "phrase example\xF5\xD8 pe\n\xF5\xD5" "example\xF5\xD8 ex\n");
    EXPECT_EQ(ImiFilter(6, record), "");
    EXPECT_EQ(ImiFilter(5, "\xF5\xD1" "bare\n\xF5\xD4" "x\n"), "");
}

TEST(MeaningSearch, JapaneseFieldFilters) {
    const std::string record = "\xF5\xD1" "yomi\n"
                               "\xF5\xD4" "translation\n"
                               "\xF5\xD5" "phrase1\xF5\xD8 en1\n"
                               "\xF5\xD5/phrase2\xF5\xD8 en2\xF5\xD8 more\n"
                               "\xF5\xD6" "sentence\xF5\xD8 en3\n";
    EXPECT_EQ(ImiFilterJ(3, record), "\xF5\xD4" "translation\n");
    // The set phrases with their first second-text part each; a later one ends the field.
    EXPECT_EQ(ImiFilterJ(4, record), "\xF5\xD5" "phrase1\xF5\xD8 en1\n\xF5\xD5/phrase2\xF5\xD8 en2");
    EXPECT_EQ(ImiFilterJ(5, record), "\xF5\xD6" "sentence\xF5\xD8 en3\n");
    EXPECT_EQ(ImiFilterJ(0, record), "");
}

TEST(MeaningSearch, CrossReferencesToHomographs) {
    std::string folder = buildLibrary("meaning-homographs", R"(
[english]
@ lead{hom:1}
tr 導く
@ lead{hom:2}
tr 鉛
@ lead{hom:3}
tr 主役
@ leed
tr 《米》 = lead{hom:2,1}; lead{hom:1}
@ loop
tr 《米》 = loop
@ many
tr 《英》 = a{hom:1,2,3,4,5,6,7,8,9,1,2}
@ a{hom:1}
tr ひとつ
@ derived
der deriving
tr 派生
)");
    OpenLibrary lib(folder);
    ASSERT_EQ(lib.status, kOk);
    auto r = imiE("leed", nullptr, 3);
    ASSERT_EQ(r.status, kOk);
    ASSERT_EQ(r.items.size(), 3u);  // its own record, lead 2, lead 1 (the repeated pair once)
    EXPECT_NE(r.items[1].find(sj("鉛")), std::string::npos);
    EXPECT_NE(r.items[2].find(sj("導く")), std::string::npos);
    // A record that names itself brings itself along once more; nothing loops.
    EXPECT_EQ(imiE("loop").items.size(), 2u);
    // Eleven numbers: the first ten pairs are looked up (two of them name a 1).
    EXPECT_EQ(imiE("many").items.size(), 3u);
    EXPECT_EQ(imiE("deriving").items.size(), 1u);
    EXPECT_TRUE(imiE("derive").items.empty());
    EXPECT_EQ(imiE("derived ").items.size(), 1u);  // trailing blanks are cut
    EXPECT_EQ(imiE("l3ad").status, kBadArgument);
}

TEST(ResultLists, LabelAddresses) {
    unsigned long size = 0;
    bool ok = false;
    Handle h = makeLabelList({"one", "three"}, size, ok);
    ASSERT_TRUE(ok);
    // Each label takes two bytes, its text and a NUL: 2 + 4 for "one" and 2 + 6 for "three", 14 in
    // all. The second label therefore starts at byte 6 and its text at byte 8.
    ASSERT_EQ(size, 2u + 4 + 2 + 6);
    const char* at[2];
    EXPECT_EQ(GetMemAddr(*h, size, 2, at), 1);
    EXPECT_EQ(at[0], *h);
    EXPECT_STREQ(at[1] + 2, "three");
    // Asking for three addresses in a list of two labels gives 0, as does a null address table.
    EXPECT_EQ(GetMemAddr(*h, size, 3, at), 0);
    EXPECT_EQ(GetMemAddr(*h, size, 1, nullptr), 0);
    DisposeHandle(h);
}
