// Number, time, month and weekday substitution between a sentence key and a stored example.
#include "TmaTestSupport.h"

#include "engine/lookup/TBE_Matcher.h"
#include "engine/lookup/TBE_NumberSubstitution.h"

#include <gtest/gtest.h>

using namespace tmatest;

namespace {

// Copies the two forms of each match pair into standard pairs, keeping their order, so that one
// EXPECT_EQ compares the whole list and order counts as well as content.
std::vector<std::pair<std::string, std::string>> Pairs(const Array<tagMatchPair>& pairs) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& p : pairs) out.emplace_back(p.storedForm, p.newForm);
    return out;
}

class NumberSubstitution : public ::testing::Test {
protected:
    // The matcher is a global that outlives a test. Unless it is emptied first, matches left by an
    // earlier test would upset the count and the index 0 used below.
    void SetUp() override { gTBE_Matcher.ClearMatches(); }
    TempDir dir;
};

}  // namespace

TEST_F(NumberSubstitution, TheStoredJapaneseGetsTheKeysNumber) {
    auto f = OpenNew(dir / "n.tma");
    TBE_Entry e = Entry("I have 3 apples", SJ("りんごを３個持っています"), SJ("りんご３個"));
    ASSERT_TRUE(f->ReplaceNumbersInEntry("I HAVE 5 APPLES", e, kTBEFormal));
    EXPECT_EQ(e.GetFormalJapanese(), SJ("りんごを５個持っています"));
    // Only the requested level survives: the polite text given to the entry above is gone, and the
    // entry carries no ID.
    EXPECT_EQ(e.GetPoliteJapanese(), "");
    EXPECT_EQ(e.GetEntryID(), 0);
    ASSERT_EQ(gTBE_Matcher.CountMatches(), 1u);
    EXPECT_EQ(gTBE_Matcher.GetScores(0), 100u);
    // Extents are half-open byte ranges in the key "I HAVE 5 APPLES": "I" is 0 to 1, "HAVE" 2 to
    // 6, "APPLES" 9 to 15. The substituted number at byte 7 has no extent, yet the score is still
    // 100.
    EXPECT_EQ(gTBE_Matcher.GetMatches(0), (std::vector<EXTENT>{{0, 1}, {2, 6}, {9, 15}}));
}

TEST_F(NumberSubstitution, WordPairsGiveTheirReplacementForms) {
    const std::string h = SJ("時"), m = SJ("分"), colon = SJ("："), g = SJ("月");
    struct Case {
        const char* key;
        const char* stored;
        bool differOnly;
        // Expected pairs in the order produced. Where a unit is added, the longer forms with the
        // unit come before the bare ones.
        std::vector<std::pair<std::string, std::string>> pairs;
    } cases[] = {
        {"I HAVE 5 APPLES", "I HAVE 3 APPLES", true, {{SJ("３"), SJ("５")}, {"3", SJ("５")}}},
        {"MEETING AT 10:30", "MEETING AT 9:15", true,
         {{SJ("９：１５") + m, SJ("１０：３０") + m}, {"9" + colon + "15" + m, SJ("１０：３０") + m},
          {SJ("９：１５"), SJ("１０：３０")}, {"9:15", SJ("１０：３０")}}},
        {"PAY $1,000", "PAY 2,000.", true, {{SJ("２,０００"), SJ("１,０００")}, {"2,000", SJ("１,０００")}}},
        {"SEE YOU IN MAY", "SEE YOU IN MARCH", true,
         {{SJ("３") + g, SJ("５") + g}, {"3" + g, SJ("５") + g}, {"March", "May"}}},
        {"OPEN ON FRIDAY.", "OPEN ON MON.", false, {}},  // "FRIDAY." and "MON." end differently
        {"OPEN ON FRIDAY", "OPEN ON MON.", true, {}},
        {"AT 7", "AT 7:45", true,
         {{SJ("７：４５") + m, SJ("７") + h}, {"7" + colon + "45" + m, SJ("７") + h}, {SJ("７：４５"), SJ("７")}, {"7:45", SJ("７")}}},
        {"I HAVE 3 PENS", "I HAVE 3 PENS", true, {{SJ("３"), SJ("３")}, {"3", SJ("３")}}},
        {"I HAVE PENS", "I HAVE PENS", false, {}},           // nothing to substitute
        {"I HAVE 3 RED PENS", "I HAVE 3 PENS", false, {}},   // a word more
        {"THE MAYOR CAME", "THE MARCH CAME", false, {}},     // MAYOR is no month
        {"ON MAYDAY", "ON MAY", false, {}},
        {"I X", "IX X", false, {}},                          // a word must end where the key word ends
    };
    for (auto& c : cases) {
        Array<tagMatchPair> pairs;
        bool differOnly = OnlyNumbersDiffer(c.key, c.stored, pairs);
        EXPECT_EQ(differOnly, c.differOnly) << c.key;
        // An empty expected list means the pairs are not compared. The case of FRIDAY against
        // "MON." therefore checks only the returned flag.
        if (c.differOnly && !c.pairs.empty()) {
            EXPECT_EQ(Pairs(pairs), c.pairs) << c.key;
        }
    }
}

TEST_F(NumberSubstitution, WeekdaysAndMonthsAreRewrittenInTheJapanese) {
    auto f = OpenNew(dir / "w.tma");
    TBE_Entry e = Entry("Open on Monday", "", SJ("月曜日に開きます"));
    ASSERT_TRUE(f->ReplaceNumbersInEntry("OPEN ON FRI.", e, kTBEPolite));
    EXPECT_EQ(e.GetPoliteJapanese(), SJ("金曜日に開きます"));
    TBE_Entry m = Entry("Born in March", SJ("３月生まれ (March)"));
    // The month is replaced in both spellings, as a number and as an English name. The name keeps
    // the key's abbreviation and full stop but not its capitals, so "DEC." becomes "Dec.".
    ASSERT_TRUE(f->ReplaceNumbersInEntry("BORN IN DEC.", m, kTBEFormal));
    EXPECT_EQ(m.GetFormalJapanese(), SJ("１２月生まれ (Dec.)"));
}

TEST_F(NumberSubstitution, ADigitInsideALongerNumberIsLeftAlone) {
    // Both the full-width and the ASCII 3 map to a full-width 5, which is why the mixed text below
    // ends up full-width throughout.
    Array<tagMatchPair> pairs;
    pairs.Append({SJ("３"), SJ("５")});
    pairs.Append({"3", SJ("５")});
    // A digit that follows blocks the replacement, one that only precedes does not: the 3 in 135
    // stays, while 13 before a counter becomes 15.
    struct Case {
        std::string stored, rewritten;
    } cases[] = {
        {SJ("１３５"), SJ("１３５")},
        {SJ("１３個"), SJ("１５個")},
        {"135", "135"},
        {"13" + SJ("個"), "1" + SJ("５個")},
        {SJ("３人と3人"), SJ("５人と５人")},
    };
    for (auto& c : cases) {
        TBE_Entry e = Entry("x", c.stored);
        ReplaceNumbersForJapanese(e, pairs, kTBEFormal);
        EXPECT_EQ(e.GetFormalJapanese(), c.rewritten);
    }
}

TEST_F(NumberSubstitution, AnEntryWithoutJapaneseAtTheLevelIsNoHit) {
    auto f = OpenNew(dir / "l.tma");
    TBE_Entry e = Entry("I have 3 pens", SJ("ペン３本"));
    EXPECT_FALSE(f->ReplaceNumbersInEntry("I HAVE 4 PENS", e, kTBEInformal));
    // The call returns false, yet the entry has changed: its formal text is now empty. A caller
    // that still needs the text must keep its own copy.
    EXPECT_EQ(e.GetFormalJapanese(), "");
}
