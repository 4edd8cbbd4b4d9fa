/*
 * Tests how entries are made up for words the dictionary lacks. The table kMissingWordAssignments
 * holds named rows: ReadFromMWTable fetches one, and SetFinePOSAndParaphraseFromMWTable applies
 * one to an existing fine part of speech and paraphrase. CreateMWEntries produces whole entries
 * for a word, depending on its ending, capitalisation and affixes, and the order of its results is
 * checked too. POSGuess is tested by itself for the word class and base form it derives from a
 * spelling.
 */
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/MissingWords.h"
#include "engine/linguistics/pos_j_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Made {
    std::string headword;
    std::int16_t pValue;
    std::string cooked;
};

// The dictionary is local to this helper, so whatever the tests compare is copied into Made values
// before it is destroyed.
std::vector<Made> Create(const char* word, bool capitalisedOnly) {
    Dictionary_EX_Temporary dictionary;
    std::vector<Paraphrase_EX> out;
    CreateMWEntries(&out, word, capitalisedOnly, dictionary);
    std::vector<Made> made;
    for (const Paraphrase_EX& p : out)
        made.push_back({p.GetFinePOS().GetOwningEntry().GetSrcText(), p.GetFinePOS().GetPValue(), p.GetCookedTranslation()});
    return made;
}

}  // namespace

// Every row of the table resolves its parts of speech and makes a usable entry.
TEST(MissingWords, EveryNamedRowYieldsAnEntry) {
    Dictionary_EX_Temporary dictionary;
    for (const MW_POS& row : kMissingWordAssignments) {
        // Declared anew for every row, so a code that was not filled in shows as zero instead of
        // keeping the previous row's result.
        POS_E_Source pos{};
        POS_J_Target jpos{};
        std::int16_t pValue = 1;
        ASSERT_TRUE(ReadFromMWTable(&pos, nullptr, &jpos, &pValue, row.name)) << row.name;
        EXPECT_NE(pos, POS_E_Source{}) << row.name;
        EXPECT_NE(jpos, POS_J_Target{}) << row.name;
        EXPECT_EQ(pValue, row.pValue);
        FinePOS_EX finePOS = dictionary.CreateNewEntry("word").CreateNewFinePOS();
        Paraphrase_EX paraphrase = finePOS.CreateNewParaphrase();
        ASSERT_TRUE(SetFinePOSAndParaphraseFromMWTable(finePOS, paraphrase, "word", "zxqUSE_SURFACE_FORM", row.name));
        EXPECT_EQ(finePOS.GetFinePOS(), pos) << row.name;
        // Reading a row returns its value as it stands, but applying it stores half, rounded
        // towards zero: -815 becomes -407.
        EXPECT_EQ(finePOS.GetPValue(), row.pValue / 2) << row.name;
        EXPECT_EQ(paraphrase.GetTransPOS(), jpos);
        // rfind from position 0 is a prefix test. The row may add an ending for inflection behind
        // the translation, as VI01_S does below when it turns 走る into "走る su-".
        EXPECT_EQ(paraphrase.GetCookedTranslation().rfind("zxqUSE_SURFACE_FORM", 0), 0u);
    }
    EXPECT_STREQ(kMissingWordAssignments[0].name, "sb.");
    EXPECT_STREQ(kMissingWordAssignments[kMissingWordRowCount - 1].name, "INITIALSEQUENCE");
}

TEST(MissingWords, ReadingRowsByName) {
    POS_E_Source pos{};
    POS_J_Target jpos{};
    std::int16_t pValue = 0;
    ASSERT_TRUE(ReadFromMWTable(&pos, nullptr, &jpos, &pValue, "UD_N"));
    EXPECT_EQ(pos, FindPOS_E_Source("N"));
    EXPECT_EQ(jpos, 134);
    EXPECT_EQ(pValue, -455);
    pValue = 7;
    // Row names are case-sensitive, and an unknown one leaves the outputs untouched: pValue keeps
    // its 7. Null is accepted for outputs that are not wanted.
    EXPECT_FALSE(ReadFromMWTable(nullptr, nullptr, nullptr, &pValue, "ud_n"));
    EXPECT_EQ(pValue, 7);

    Dictionary_EX_Temporary dictionary;
    FinePOS_EX finePOS = dictionary.CreateNewEntry("over").CreateNewFinePOS();
    Paraphrase_EX paraphrase = finePOS.CreateNewParaphrase();
    ASSERT_TRUE(SetFinePOSAndParaphraseFromMWTable(finePOS, paraphrase, "over", "上", "PREP_Adjectival"));
    EXPECT_STREQ(finePOS.GetFeatureSets().Get(0), "over") << "the # stands for the word";
    ASSERT_TRUE(SetFinePOSAndParaphraseFromMWTable(finePOS, paraphrase, "run", "走る", "VI01_S"));
    EXPECT_EQ(paraphrase.GetCookedTranslation(), "走る su-");
}

TEST(MissingWords, UnknownWordsTakeTheRowsOfTheirEnding) {
    const std::vector<Made> florbs = Create("florbs", false);
    ASSERT_EQ(florbs.size(), 5u);
    // The order matters as well: the results come with falling values, so the likeliest reading is
    // first.
    const std::int16_t expected[] = {308, -5120, -5120, -6144, -8192};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(florbs[i].headword, "florbs");
        EXPECT_EQ(florbs[i].pValue, expected[i]) << i;
    }
    EXPECT_EQ(florbs[0].cooked, "zxqUSE_SURFACE_FORM");

    const std::vector<Made> capital = Create("Florbs", false);
    // A capitalised word gets the same five rows under its lower-case headword, followed by a
    // sixth that keeps the capital and is valued as a name.
    ASSERT_EQ(capital.size(), 6u);
    EXPECT_EQ(capital[0].headword, "florbs");
    EXPECT_EQ(capital[5].headword, "Florbs");
    EXPECT_EQ(capital[5].pValue, -815 / 2);

    // With capitalisedOnly set, just the name entry remains, so a lower-case word yields nothing.
    EXPECT_EQ(Create("Florbs", true).size(), 1u);
    EXPECT_TRUE(Create("florbs", true).empty());
    // A word ending in a two-byte character never takes the "s" rows.
    EXPECT_EQ(Create("ab\x82s", false).size(), 5u);
    EXPECT_EQ(Create("walked", false).size(), 7u);
    // Even an empty word gets the five general rows.
    EXPECT_EQ(Create("", false).size(), 5u);
}

TEST(MissingWords, AffixDerivedEntriesForNames) {
    const std::vector<Made> made = Create("Macdonald", false);
    // Only the missing-word action of "mac" applies; nothing falls to the suffix guesses.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].headword, "Macdonald");
    // The braces make kana conversion copy the name in Latin letters instead of reading it as
    // romaji.
    EXPECT_EQ(made[0].cooked, "{Macdonald}");
    EXPECT_EQ(made[0].pValue, 2664);
    EXPECT_EQ(made[1].pValue, -815 / 2) << "PN_SING";
}

TEST(MissingWords, GuessesClassAndBase) {
    std::string base;
    EXPECT_EQ(POSGuess("realize", &base), kGuessVerb);
    // The ending of "realize" settles its class without yielding a base, so the string stays
    // empty; "hoping" loses its ing and gets back the e of "hope".
    EXPECT_TRUE(base.empty());
    EXPECT_EQ(POSGuess("hoping", &base), kGuessVerb);
    EXPECT_EQ(base, "hope");
    EXPECT_EQ(POSGuess("zzz", &base), 0);
}
