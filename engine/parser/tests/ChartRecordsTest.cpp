/*
 * Checks the records the chart parser works from, without running the parser itself: the
 * triangular cell array, the entries put into it, active domains, dictionary priorities, forest
 * views and the sentence's own settings. The chart tests load words first, because the word count
 * sizes the chart, then allocate it and fill cells through a creator that points at the sentence.
 * Entries refer by position to the sentence's fine-POS table, so cells and table grow together.
 * Where a limit stops the work, the state left behind is checked as well as the exception.
 */
#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/parser/HitLimitException.h"
#include "engine/parser/tests/ChartTestSupport.h"

#include <stdexcept>

// A cell is stored at last * (last + 1) / 2 + row, so the cells ending at one word lie side by
// side. Row 1, last 3 gives 6 + 1 = 7; for five words the final cell is 10 + 4 = 14, one below the
// count of 15.
TEST(ParseChart, CellsFollowTheTriangleFormula) {
    Sentence sentence;
    loadWords(sentence, makeWords("a b c d e"));
    sentence.AllocateChart();
    EXPECT_EQ(ChartCellCount(5), 15u);
    for (std::size_t w = 0; w < 5; ++w) EXPECT_EQ(&sentence.Cell(0, w), &sentence.fChart[w * (w + 1) / 2]);
    EXPECT_EQ(&sentence.Cell(4, 4), &sentence.fChart[14]);
    EXPECT_EQ(ChartCellIndex(1, 3), 1u + 6u);
}

TEST(ParseChart, SentenceLongerThanTheChartLimitStops) {
    Sentence sentence;
    std::vector<PreparsedWord> words(kMaxChartWords + 1);
    sentence.SetPreparsedWords(words, {}, {}, 0);
    Dictionary_EX_Temporary lookup;
    // One word above the limit must throw before the chart is allocated, so fChart is still null
    // afterwards.
    EXPECT_THROW(CBeforeParse(&sentence, nullptr, nullptr, false, lookup), HitLimitException);
    EXPECT_EQ(sentence.fChart, nullptr);
}

// The sentence is declared before the creator, since members are built in declaration order and
// the creator is given its address. The words and the chart come later, in the constructor body.
struct FillChartEntryTest : ::testing::Test {
    FillChartEntryTest() {
        loadWords(sentence, makeWords("one two three"));
        sentence.AllocateChart();
    }
    Sentence sentence;
    Dictionary_EX_Temporary dictionary = makeDictionary(1);
    ParseChartCreator creator{&sentence};
};

TEST_F(FillChartEntryTest, TheThirtyFirstEntryGrowsTheArray) {
    FinePOS_EX noun = addFinePOS(dictionary, "one", "N");
    // Repeats of one fine POS are not merged: each call takes a new cell entry and a new table
    // position. Thirty calls fill the first capacity exactly, and the next one doubles it.
    for (int i = 0; i < 30; ++i) creator.FillChartEntry(noun, 0, 0, false);
    EXPECT_EQ(sentence.Cell(0, 0).capacity, 30);
    creator.FillChartEntry(noun, 0, 0, false);
    const PCHART_CELL& cell = sentence.Cell(0, 0);
    EXPECT_EQ(cell.capacity, 60);
    EXPECT_EQ(cell.count, 31);
    EXPECT_EQ(cell.entries[30].kind, kDictionaryEntry);
    EXPECT_EQ(cell.entries[30].finePOSIndex, 30);
    // The slot after the last entry must read as zero in the enlarged array too.
    EXPECT_EQ(cell.entries[31].kind, 0);
    EXPECT_EQ(sentence.fFinePOSTable.size(), 31u);
}

TEST_F(FillChartEntryTest, IdiomTypesSetFlagsAndAreGated) {
    FinePOS_EX always = addFinePOS(dictionary, "two", "N");
    always.SetIdiomType(eIdiomPreferredAlways);
    // The arguments are the first word and the number of further words, so (1, 0) lands in Cell(0,
    // 1) and the two-word idiom below, (0, 1), in Cell(1, 1).
    EXPECT_EQ(creator.FillChartEntry(always, 1, 0, false), eIdiomPreferredAlways);
    EXPECT_EQ(sentence.Cell(0, 1).entries[0].flags & kEntryAlwaysUse, kEntryAlwaysUse);
    // With the switch off the entry is still added, as entry 1, but as a normal one: both the
    // returned type and the flag change.
    sentence.fPreferredAlwaysSwitch = 0;
    EXPECT_EQ(creator.FillChartEntry(always, 1, 0, false), eIdiomNormal);
    EXPECT_EQ(sentence.Cell(0, 1).entries[1].flags & kEntryAlwaysUse, 0);

    FinePOS_EX almighty = addFinePOS(dictionary, "one two", "N");
    almighty.SetIdiomType(eIdiomAlmighty);
    creator.FillChartEntry(almighty, 0, 1, true);
    const PCHART_CELL& cell = sentence.Cell(1, 1);
    EXPECT_TRUE(cell.flags & kCellAlmighty);
    EXPECT_TRUE(cell.flags & kCellCapitalSequence);
    EXPECT_TRUE(cell.entries[0].flags & kEntryPreferred);

    FinePOS_EX literal = addFinePOS(dictionary, "three", "STARTLITERAL");
    literal.SetPrimed(true);
    creator.FillChartEntry(literal, 2, 0, false);
    EXPECT_TRUE(sentence.Cell(0, 2).flags & kCellStartLiteral);
    EXPECT_TRUE(sentence.Cell(0, 2).entries[0].flags & kEntryPrimed);
}

TEST_F(FillChartEntryTest, ALearnedValueOfOneMarksTheEntryPreferred) {
    FinePOS_EX noun = addFinePOS(dictionary, "one", "N");
    // The learned value goes to the second paraphrase, so looking at the first one alone would not
    // pass.
    Paraphrase_EX second = noun.CreateNewParaphrase();
    auto* learning = dictionary.GetDictionaryLearningInterface(true);
    learning->SetLearningValue(noun, second, 0.5f);
    creator.FillChartEntry(noun, 0, 0, false);
    EXPECT_EQ(sentence.Cell(0, 0).entries[0].flags & kEntryPreferred, 0);
    learning->SetLearningValue(noun, second, 1.0f);
    creator.FillChartEntry(noun, 0, 0, false);
    EXPECT_TRUE(sentence.Cell(0, 0).entries[1].flags & kEntryPreferred);
}

TEST_F(FillChartEntryTest, LimitsAreKeptNotOverrun) {
    FinePOS_EX noun = addFinePOS(dictionary, "one", "N");
    // Word 2 plus one further word would end at index 3, past the words 0 to 2.
    EXPECT_THROW(creator.FillChartEntry(noun, 2, 1, false), std::out_of_range);
    EXPECT_THROW(creator.FillChartEntry(noun, -1, 0, false), std::out_of_range);
    // The fine-POS table is addressed by 16-bit positions.
    sentence.fFinePOSTable.assign(0xFFFF, noun);
    // The refusal must come before the cell is touched, otherwise an entry could point at a table
    // position that was not filled.
    EXPECT_THROW(creator.FillChartEntry(noun, 0, 0, false), HitLimitException);
    EXPECT_EQ(sentence.Cell(0, 0).count, 0);
}

TEST(ActiveDomainsTest, CountsExplicitDomainsAndModes) {
    ActiveDomains domains;
    EXPECT_TRUE(domains.Empty());
    domains.AddCount(1, 2);
    domains.AddCount(80, 3);
    // A count of 2 leaves domain 1 inactive, while a count of 3 activates domain 80.
    EXPECT_FALSE(domains.IsActive(1));
    EXPECT_TRUE(domains.IsActive(80));
    EXPECT_FALSE(domains.Empty());
    DomainIDSet explicitOnes;
    explicitOnes.Set(1);
    // Explicit activation does not depend on the count: domain 1 becomes active with its count
    // still at 2.
    domains.ActivateDomainsExplicitly(explicitOnes);
    DomainIDSet active = domains.GetActiveDomains();
    EXPECT_TRUE(active.Test(1));
    EXPECT_TRUE(active.Test(80));
    EXPECT_FALSE(active.Test(2));
    // Domain d is bit d - 1 of the engine's sets, at both ends of the range.
    EXPECT_EQ(active.Words()[0], 1u);
    // Domain 80 is bit 79, and 79 = 2 * 32 + 15, hence word 2, bit 15.
    EXPECT_EQ(active.Words()[2], 1u << 15);
    domains.ClearDomainCountAndDeactivate(80);
    // Clearing must undo the explicit activation as well as the count, or the set would not be
    // empty.
    domains.ClearDomainCountAndDeactivate(1);
    EXPECT_TRUE(domains.Empty());
}

TEST(ActiveDomainsTest, DomainsOutsideTheRangeAreRefused) {
    ActiveDomains domains;
    try {
        // Domain 81 would be bit 80, one past the range, and the domain 0 used below has no bit at
        // all. The texts tell which operation refused: reset when clearing, test when matching.
        domains.ClearDomainCountAndDeactivate(81);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "bitset::reset");
    }
    Dictionary_EX_Temporary dictionary = makeDictionary(1);
    FinePOS_EX noun = addFinePOS(dictionary, "cell", "N");
    noun.SetDomainWeights({{0, 3}});
    try {
        domains.AnyMatch(noun);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "bitset::test");
    }
}

TEST(ActiveDomainsTest, MatchesFinePOSAndParaphrases) {
    Dictionary_EX_Temporary dictionary = makeDictionary(1);
    FinePOS_EX noun = addFinePOS(dictionary, "cell", "N");
    noun.SetDomainWeights({{1, 1}, {80, 2}});
    Paraphrase_EX paraphrase = *noun.GetParaphraseIterator();
    DomainIDSet generalOnly;
    generalOnly.Set(1);
    paraphrase.SetDomainIDSet(generalOnly);

    ActiveDomains domains;
    bool general, active;
    // Match must write both results even when nothing matches, since the variables have no initial
    // value.
    domains.Match(&general, &active, noun);
    EXPECT_FALSE(general || active);
    domains.SetMode(ActiveDomains::kGeneralDomainMode);
    domains.Match(&general, &active, noun);
    EXPECT_TRUE(general);
    EXPECT_FALSE(active);
    EXPECT_TRUE(domains.AnyMatch(paraphrase));

    // Clear must also end the effect of general mode. With domain 80 counted the fine POS matches
    // through its second weight, but the paraphrase, limited to domain 1, does not.
    domains.Clear();
    domains.AddCount(80, 3);
    domains.Match(&general, &active, noun);
    EXPECT_TRUE(active);
    EXPECT_FALSE(domains.AnyMatch(paraphrase));
}

TEST(DictionaryPriorities, DynamicIdsRankLastAndTheFirstSetWins) {
    DictionaryPriorityMap map;
    map.Set(1, 2.0);
    map.Set(1, 5.0);
    map.Set(10000, 1.0);
    // The lowest stored value becomes 0 and the highest 1, so 2.0 turns into 1.0 and 1.0 into 0.0.
    // Id 30002 was not set, and its 2.0 lies above the whole normalised range.
    map.Normalize();
    EXPECT_DOUBLE_EQ(map.Get(1), 1.0);
    EXPECT_DOUBLE_EQ(map.Get(10000), 0.0);
    EXPECT_DOUBLE_EQ(map.Get(30002), 2.0);
    DictionaryPriorityMap empty;
    empty.Normalize();
    EXPECT_DOUBLE_EQ(empty.Range(), -65535.0);
}

TEST(ParseForestRecords, ViewCopiesHoldTheirOwnHandles) {
    Dictionary_EX_Temporary dictionary = makeDictionary(1);
    FinePOS_EX noun = addFinePOS(dictionary, "cell", "N", "saibou");
    // The view is copied twice and the heap copy is deleted before anything is read, so the last
    // copy must not depend on either source.
    auto* copy = new EXPERT_VIEW(EXPERT_VIEW(noun, *noun.GetParaphraseIterator()));
    EXPERT_VIEW first = *copy;
    delete copy;
    ASSERT_FALSE(first.paraphrase.IsNull());
    EXPECT_EQ(first.paraphrase->paraphrase.GetCookedTranslation(), "saibou");
    EXPECT_EQ(first.paraphrase->finePOS, noun);
}

TEST(SentenceRecord, DefaultsLimitsAndText) {
    Sentence sentence;
    EXPECT_EQ(sentence.GetMaxSavedParses(), 1);
    EXPECT_EQ(sentence.fSpeedLevel, 10);
    EXPECT_EQ(sentence.fStyleCode, 13);
    EXPECT_EQ(Sentence::TimeLimitSeconds(10), 300);
    EXPECT_EQ(Sentence::TimeLimitSeconds(25), 0);
    // The setter returns the previous value, here the default of 1.
    EXPECT_EQ(sentence.SetMaxSavedParses(20), 1);
    EXPECT_EQ(sentence.fSpecialDictionary.GetID(), kSpecialDictionaryID);
    EXPECT_EQ(sentence.fMissingWordDictionary.GetID(), kMissingWordDictionaryID);
    EXPECT_EQ(sentence.fActiveDomains.GetMode(), ActiveDomains::kNormalMode);

    TokenStringDatabase strings;
    Token big = MakeToken(1, kWord), newline = MakeToken(2, kNewline), dog = MakeToken(3, kWord);
    strings.Insert(big, L"big", 3);
    strings.Insert(dog, L"dog", 3);
    sentence.fTokenStrings = &strings;
    // The newline token has no text in the database; the joined text must skip it and leave a
    // single space between the words.
    sentence.fSourceTokens = {big, newline, dog};
    auto words = makeWords("big dog");
    words[0].token = big;
    words[1].token = dog;
    loadWords(sentence, words);
    EXPECT_EQ(sentence.MakeETrans(0, 1), L"{big dog}");
    sentence.AllocateChart();
    EXPECT_EQ(ChartCellCount(PGetNumPWords(sentence)), 3u);
}

TEST(SentenceRecord, TakingWordsSetsTheDomainMode) {
    SentenceUserOptions options;
    options.fOptionBlock[121] = 1;
    Sentence sentence(options);
    // The general domain is set before the words are taken, and the mode is read afterwards. A
    // value of 1 here shows up as active domain 2.
    sentence.fGeneralDomain = 1;
    EXPECT_EQ(sentence.SetPreparsedWords(makeWords("a b"), {}, {}, 1), 1);
    EXPECT_EQ(sentence.fActiveDomains.GetMode(), ActiveDomains::kGeneralDomainMode);
    EXPECT_TRUE(sentence.fActiveDomains.GetActiveDomains().Test(2));
    EXPECT_TRUE(sentence.fParseFlags & Sentence::kQuickTranslationWanted);
    EXPECT_EQ(PGetNumPWords(sentence), 2);
    // The last argument comes back as the result. With 2 the sentence ends up without words,
    // although two were passed and two were held before.
    EXPECT_EQ(sentence.SetPreparsedWords(makeWords("a b"), {}, {}, 2), 2);
    EXPECT_EQ(PGetNumPWords(sentence), 0);
}
