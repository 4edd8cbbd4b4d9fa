/*
 * Checks the text rules that come before a dictionary search: which bytes a headword or an example
 * pair may hold, how a headword turns into its index key, and which byte pairs count as tags. The
 * tests are mostly tables of input and expected result, run in a loop. Japanese inputs are written
 * in UTF-8 and pass through sj, while malformed bytes are given as escapes. No test opens a
 * library or shares state with another, so they can run in any order.
 */
#include "framework/ejdict/HeadwordKeys.h"
#include "framework/ejdict/LibraryLayout.h"

#include "LibraryFixture.h"

using namespace ejdict;
using ejdict::test::sj;

TEST(HeadwordKeys, TextChecks) {
    struct Case {
        int (*check)(const char*);
        std::string text;
        int accepted;
    } cases[] = {
        {ChkMidasiStrE, "a/b", 1},
        {ChkMidasiStrE, "rock_n_roll", 1},
        {ChkMidasiStrE, "Rock & Roll, o'clock.-", 1},
        {ChkMidasiStrE, "b2b", 0},
        {ChkMidasiStrE, "caf\xE9", 0},
        {ChkMidasiStrE, "a!", 0},
        {ChkMidasiStrE, "", 0},
        {Chk1ByteStr, "Hello, world! 123", 1},
        {Chk1ByteStr, "tab\there", 0},
        {ChkMixStr, sj("薬を飲む (take medicine)"), 1},
        {ChkMixStr, "\xF0\x40", 0},   // user-defined area
        {ChkMixStr, "\x88", 0},       // lead byte without its trail
        {ChkMidasiStrJ, sj("…"), 1},
        {ChkMidasiStrJ, sj("かきー"), 1},
        {ChkMidasiStrJ, sj("カルテ－"), 1},
        {ChkMidasiStrJ, sj("\u3000"), 0},  // full-width space
        {ChkMidasiStrJ, sj("ＡＢ"), 0},
        {ChkMidasiStrJ, sj("柿"), 0},
        {ChkMidasiStrJ, sj("かa"), 0},
        {ChkMidasiStrK, sj("柿"), 1},
        {ChkMidasiStrK, sj("かき氷"), 1},
        {ChkMidasiStrK, "", 0},
        {ChkMidasiStrK, sj("α"), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.check(c.text.c_str()), c.accepted) << ejdict::test::u8(c.text);
    // A null pointer passes this check although the empty string in the table above is refused.
    EXPECT_EQ(ChkMidasiStrK(nullptr), 1);
    // Pins the length limit: 65534 bytes are accepted, one more is refused.
    EXPECT_EQ(ChkMidasiStrE(std::string(65534, 'a').c_str()), 1);
    EXPECT_EQ(ChkMidasiStrE(std::string(65535, 'a').c_str()), 0);
}

TEST(HeadwordKeys, ExamplePairs) {
    char en[] = "an apple", ja[] = "\x82\xE8\x82\xF1\x82\xB2", bad[] = "\x01";
    yourei good{en, ja}, wrong{bad, ja}, missing{en, nullptr};
    yourei* pairs[] = {&good, &good};
    yourei* wrongPairs[] = {&good, &wrong};
    yourei* missingPairs[] = {&missing};
    // With no pairs the array may be null; with a count of 1 a null array is refused. Below, one
    // bad or null half is enough to refuse the whole array.
    EXPECT_EQ(ChkYurei(0, nullptr), 1);
    EXPECT_EQ(ChkYurei(1, nullptr), 0);
    EXPECT_EQ(ChkKurei(2, pairs), 1);
    EXPECT_EQ(ChkBunrei(2, wrongPairs), 0);
    EXPECT_EQ(ChkYurei(1, missingPairs), 0);
}

TEST(HeadwordKeys, IndexKeys) {
    struct Case {
        std::string headword;
        int kind;
        std::string key;
    } cases[] = {
        {"Rock & Roll", kKindEJ, "rockandroll"},
        {"o'clock", kKindEJ, "oclock"},
        {"X-ray/MRI_scan.", kKindEJ, "xraymriscan"},
        {"", kKindEJ, ""},
        {sj("かき"), kKindKNA, "\xA9\xAB"},
        {sj("カキ"), kKindKNA, "\xA9\xAB"},
        {sj("ーかき"), kKindKNA, "\xA9\xAB"},            // a leading long vowel counts for nothing
        {sj("ヴァ"), kKindKNA, "\xA4\x9F"},              // ヴ among the first two becomes う
        {sj("ヴァヴ"), kKindKNA, "\xA4\x9F\x94"},         // ... but not later
        {sj("ヵヶ"), kKindKNA, "\xA9\xAF"},
        {sj("かき氷"), kKindKJI, sj("かき氷")},
        {sj("カキ…氷"), kKindKJI, sj("かき氷")},
    };
    for (const auto& c : cases) {
        std::string key;
        ASSERT_EQ(ChangeMidasi(c.headword.c_str(), c.kind, key), kOk) << c.headword;
        EXPECT_EQ(key, c.key) << c.headword;
    }
    // Bad text gives kBadArgument, but an unknown kind or a null headword gives kNotSetUp. In the
    // last call each "&" becomes "and", so 30000 bytes would grow to 90000.
    std::string key;
    EXPECT_EQ(ChangeMidasi(sj("かa").c_str(), kKindKNA, key), kBadArgument);
    EXPECT_EQ(ChangeMidasi("a", 4, key), kNotSetUp);
    EXPECT_EQ(ChangeMidasi(nullptr, kKindEJ, key), kNotSetUp);
    // "&" grows a key; one that would outgrow the limit is refused.
    EXPECT_EQ(ChangeMidasi(std::string(30000, '&').c_str(), kKindEJ, key), kBadArgument);
}

// Unlike ChkMidasiStrE and ChkMidasiStrK, CheckInput lets an empty string through; null is refused
// as kNotSetUp.
TEST(HeadwordKeys, InputFitsKind) {
    EXPECT_EQ(CheckInput(nullptr, kKindEJ), kNotSetUp);
    EXPECT_EQ(CheckInput("", kKindKNA), kOk);
    EXPECT_EQ(CheckInput("abc", kKindEJ), kOk);
    EXPECT_EQ(CheckInput(sj("か").c_str(), kKindEJ), kBadArgument);
    EXPECT_EQ(CheckInput(sj("かき").c_str(), kKindKNA), kOk);
    EXPECT_EQ(CheckInput(sj("かa").c_str(), kKindKJI), kBadArgument);
    EXPECT_EQ(CheckInput("a", 5), kNotSetUp);
}

TEST(HeadwordKeys, Tags) {
    // Starts at a value that is no tag, so the first check proves it was written. The code is the
    // first byte above the second (0xF5, 0xD1 give 0xF5D1), and a refused pair leaves it as it
    // was.
    unsigned code = 7;
    EXPECT_EQ(IsTag(0xF5, 0xD1, &code), 1);
    EXPECT_EQ(code, 0xF5D1u);
    EXPECT_EQ(IsTag(0xF4, 0xB5, nullptr), 1);
    EXPECT_EQ(IsTag(0xF5, 0xE6, &code), 0);
    EXPECT_EQ(code, 0xF5D1u);
    EXPECT_EQ(IsTag(0xF4, 0xB1, &code), 0);
    // Sums the 0 or 1 result over all 65536 byte pairs, so a tag added or lost anywhere changes
    // the total.
    int count = 0;
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b) count += IsTag(a, b, nullptr);
    EXPECT_EQ(count, 28);
}
