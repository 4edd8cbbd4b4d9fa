/*
 * Checks how a preparsed sentence becomes a chart: which pruning limits a speed level yields,
 * which texts are looked up, and what entries, flags and domain counts the cells end up with. The
 * tests on the Construction fixture load words and run CBeforeParse, then read the result from the
 * sentence. Entries have to be registered before that run, because the chart is filled from the
 * look-ups made during it. A cell is addressed as Cell(span length less one, last word), so
 * Cell(1, 5) covers words 4 to 5.
 */
#include "engine/parser/tests/ChartTestSupport.h"

#include <algorithm>
#include <cmath>

namespace {

// A look-up dictionary that remembers what it was asked and whether it gives a reason for
// further look-ups.
class RecordingDictionaryRep : public DictionaryRep_EX_Temporary {
public:
    // The request is noted before the base class answers, so look-ups that find nothing are
    // recorded too. With giveReason off the base class gets a null callback and has no way to
    // report back to the caller.
    ForwardIterator<Entry_EX> Lookup(const char* text, unsigned long length, MaybeAnyLongerCallback* callback) override {
        asked.emplace_back(text, length);
        return DictionaryRep_EX_Temporary::Lookup(text, length, giveReason ? callback : nullptr);
    }
    std::vector<std::string> asked;
    bool giveReason = true;
};

struct Construction : RecordingRows {
    Construction() : lookup(rep) { lookup.SetID(1); }
    // The result is 0 both for a filled chart and for an empty sentence, so only the chart itself
    // tells the two apart.
    int build(const std::vector<PreparsedWord>& words) {
        loadWords(sentence, words);
        return CBeforeParse(&sentence, nullptr, nullptr, false, lookup);
    }
    Sentence sentence;
    // Has to stay declared above lookup, which is constructed from it: members are initialised in
    // declaration order. The pointer is kept so that tests can still reach asked and giveReason.
    RecordingDictionaryRep* rep = new RecordingDictionaryRep;
    Dictionary_EX lookup;
};

}  // namespace

TEST(CoreSpeed, PruningFollowsSpeedAndLength) {
    // A row is speed and word count, then the expected length limit and score margins. From speed
    // 10 to 30 the limit falls from 17 to 15 and the margins from 5.3 to 3.5 and from 7.0 to 5.0.
    struct Case {
        std::uint16_t speed;
        std::size_t words;
        std::uint16_t pruneLength;
        float scoreDiff, semanticDiff;
    } cases[] = {
        {0, 4, 0, 0, 3.0e38f},     {100, 4, 1, 0, 1.5f},     {10, 12, 17, 5.3f, 7.0f},
        {50, 60, 9, 1.07f, 0.3f},  {80, 59, 2, 0.9f, 0.3f},  {45, 61, 9, 1.07f, 0.3f},
        {95, 20, 1, 0, 1.265f},    {30, 9, 15, 3.5f, 5.0f},
    };
    for (const auto& c : cases) {
        SentenceUserOptions options;
        options.fSpeedLevel = c.speed;
        Sentence sentence(options);
        loadWords(sentence, std::vector<PreparsedWord>(c.words));
        ParseChartCreator(&sentence).DoSetCoreSpeed();
        EXPECT_EQ(sentence.pruneLength, c.pruneLength) << c.speed << "/" << c.words;
        EXPECT_FLOAT_EQ(sentence.pruneScoreDiff, c.scoreDiff) << c.speed << "/" << c.words;
        EXPECT_FLOAT_EQ(sentence.semanticPruneScoreDiff, c.semanticDiff) << c.speed << "/" << c.words;
    }
}

TEST_F(Construction, AnEmptySentenceHasNoChart) {
    EXPECT_EQ(build({}), 0);
    EXPECT_EQ(sentence.fChart, nullptr);
}

TEST_F(Construction, ThePatientTookAnAspirinTablet) {
    addFinePOS(lookup, "the", "ART", "sono");
    FinePOS_EX patient = addFinePOS(lookup, "patient", "N", "kanja");
    patient.SetDomainWeights({{12, 2}});
    addFinePOS(lookup, "patient", "ADJ", "nintaizuyoi");
    addFinePOS(lookup, "took", "VT01", "totta");
    addFinePOS(lookup, "an", "ART", "hitotsu");
    FinePOS_EX aspirin = addFinePOS(lookup, "aspirin", "N", "asupirin");
    aspirin.SetDomainWeights({{12, 1}});
    addFinePOS(lookup, "tablet", "N", "jouzai");
    FinePOS_EX compound = addFinePOS(lookup, "aspirin tablet", "N", "asupirin jouzai");
    compound.SetDomainWeights({{12, 3}, {80, 3}});
    addFinePOS(lookup, ".", "PERIOD", "");

    auto words = makeWords("The patient took an aspirin tablet .");
    words[0].flags |= PreparsedWord::kTrueCapital;
    EXPECT_EQ(build(words), 0);

    EXPECT_EQ(cellTranslations(sentence, 0, 0), std::vector<std::string>{"sono"});
    auto patientReadings = cellTranslations(sentence, 0, 1);
    std::sort(patientReadings.begin(), patientReadings.end());
    EXPECT_EQ(patientReadings, (std::vector<std::string>{"kanja", "nintaizuyoi"}));
    EXPECT_EQ(cellTranslations(sentence, 1, 5), std::vector<std::string>{"asupirin jouzai"});
    // "aspirin tablet" before the final period: only the span without it.
    EXPECT_EQ(sentence.Cell(2, 6).count, 0);
    EXPECT_EQ(sentence.Cell(0, 6).count, 1);
    // Storage is trimmed to what is used: two entries leave a capacity of 2, a cell whose storage
    // was made but holds nothing keeps room for 1, and a cell without storage has 0. Code that
    // adds entries later cannot count on spare room.
    for (std::size_t i = 0; i < ChartCellCount(7); ++i) {
        const PCHART_CELL& cell = sentence.fChart[i];
        EXPECT_EQ(cell.capacity, cell.entries ? std::max<std::uint16_t>(cell.count, 1) : 0u);
    }
    // Flags: the capital of "The" matched a lower-case entry; the compound dominates its words.
    EXPECT_EQ(sentence.Cell(0, 0).flags & 0x000F, kCellUpperInitial | kCellTrueCapital | kCellLowerCaseMatch);
    EXPECT_EQ(sentence.Cell(0, 1).flags & 0x000F, kCellLowerCaseMatch);
    EXPECT_TRUE(sentence.Cell(0, 4).flags & kCellDominated);
    EXPECT_TRUE(sentence.Cell(0, 5).flags & kCellDominated);
    EXPECT_FALSE(sentence.Cell(0, 3).flags & kCellDominated);
    // Domains: 2 (patient) + 3 (the compound) + 1 (aspirin) for domain 12, 3 for domain 80.
    EXPECT_EQ(sentence.fActiveDomains.GetCount(12), 6);
    DomainIDSet active = sentence.fActiveDomains.GetActiveDomains();
    EXPECT_TRUE(active.Test(12));
    EXPECT_TRUE(active.Test(80));
    EXPECT_EQ(sentence.pruneLength, 18);
    EXPECT_TRUE(sentence.fParseFlags & Sentence::kBestOnly);
}

TEST_F(Construction, PeriodWordsAndTheirSpans) {
    addFinePOS(lookup, "etc.", "ADV", "nado");
    // Counting from 0, "etc ." is words 1 to 2 and again words 5 to 6, so Cell(1, 2) and Cell(1,
    // 6) are the spans with the period, Cell(0, 1) and Cell(0, 5) those without.
    build(makeWords("pills etc . and more etc ."));
    // In the middle of the sentence the entry lands in both spans, whole span first.
    EXPECT_EQ(sentence.Cell(1, 2).count, 1);
    EXPECT_EQ(sentence.Cell(0, 1).count, 1);
    EXPECT_LT(sentence.Cell(1, 2).entries[0].finePOSIndex, sentence.Cell(0, 1).entries[0].finePOSIndex);
    // At its end only in the word's own cell.
    EXPECT_EQ(sentence.Cell(1, 6).count, 0);
    EXPECT_EQ(sentence.Cell(0, 5).count, 1);
}

TEST_F(Construction, LookUpTexts) {
    // "a" and "," are written together, and nothing separates "," from "b" either.
    auto words = makeWords("a , b zxjPRDor0 c");
    words[1].whiteSpaceFollows = false;
    // Without a reason the span is asked for in one spelling only, "a, b", although no space
    // follows the comma. The closed-up "a,b" is added once a look-up gives a reason, as the second
    // build shows.
    rep->giveReason = false;
    build(words);
    auto& asked = rep->asked;
    auto count = [&](const std::string& text) { return std::count(asked.begin(), asked.end(), text); };
    // Alone the word is asked for as itself, but within a longer span it is written as ".", as in
    // "b ." and ". c".
    EXPECT_EQ(count("zxjPRDor0"), 1);
    EXPECT_EQ(count("b ."), 1);
    EXPECT_EQ(count(". c"), 1);
    EXPECT_EQ(count("a,b"), 0);
    EXPECT_EQ(count("a, b"), 1);
    asked.clear();
    rep->giveReason = true;
    Sentence again;
    loadWords(again, words);
    CBeforeParse(&again, nullptr, nullptr, false, lookup);
    EXPECT_EQ(count("a, b"), 1);
    EXPECT_EQ(count("a,b"), 1);
}

TEST_F(Construction, LongSpansAreNotLookedUpAtHighSpeed) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "w ";
    SentenceUserOptions options;
    options.fSpeedLevel = 50;
    Sentence fast(options);
    loadWords(fast, makeWords(text));
    CBeforeParse(&fast, nullptr, nullptr, false, lookup);
    // Twelve words make 78 cells, and 75 look-ups are expected: the two spans of eleven words and
    // the one of twelve are left out. Equal texts are not merged, so "w" is asked for at each
    // position.
    EXPECT_EQ(rep->asked.size(), ChartCellCount(12) - 3);
}

TEST_F(Construction, LiteralRegionsBecomeForcedSpans) {
    addFinePOS(lookup, "[[", "STARTLITERAL");
    addFinePOS(lookup, "]]", "ENDLITERAL");
    // The first pair of markers encloses words 2 to 3, so Cell(1, 3) is forced and the markers
    // stay outside it. The second pair, words 6 and 7, encloses nothing and must force no span.
    build(makeWords("say [[ x y ]] and [[ ]] z"));
    const PCHART_CELL& literal = sentence.Cell(1, 3);
    // The comparison is made in signed 16 bits, where 0x8001 is -32767; the bare literal would be
    // 32769.
    EXPECT_EQ(literal.setPOS, static_cast<std::int16_t>(0x8001));
    EXPECT_TRUE(literal.flags & kCellSegment);
    EXPECT_EQ(literal.setPOSDefaults.size(), 1u);
    for (std::size_t i = 0; i < ChartCellCount(9); ++i) {
        if (&sentence.fChart[i] == &literal) continue;
        EXPECT_EQ(sentence.fChart[i].setPOS, 0);
    }
}

TEST_F(Construction, CapitalSequencesAndForcedUnits) {
    auto words = makeWords("the New York clinic saw well - known cases");
    std::vector<PreparseSense> senses = {{PreparseSense::kCapitalSequence, "New York", 1, 2},
                                         {PreparseSense::kCapitalSequence, "clinic", 3, 3}};
    words[5].hyphenSeqStart = words[7].hyphenSeqEnd = 1;
    addFinePOS(lookup, "well", "ADV");
    addFinePOS(lookup, "known", "ADJ");
    addFinePOS(lookup, "cases", "N");
    addFinePOS(lookup, "saw", "VT01");
    addFinePOS(lookup, "saw well", "N");
    sentence.SetPreparsedWords(words, senses, {}, 0);
    CBeforeParse(&sentence, nullptr, nullptr, false, lookup);
    const PCHART_CELL& capitals = sentence.Cell(1, 2);
    EXPECT_TRUE(capitals.flags & kCellCapitalSequence);
    ASSERT_EQ(capitals.count, 1);
    EXPECT_EQ(sentence.fFinePOSTable[capitals.entries[0].finePOSIndex].GetPValue(), -407);
    EXPECT_EQ(sentence.fFinePOSTable[sentence.Cell(0, 3).entries[1].finePOSIndex].GetPValue(), 0);
    // The hyphenated unit "well - known": spans that cut into it from outside are marked.
    EXPECT_EQ(sentence.Cell(2, 7).count, 5);
    // Before the unit, the spans that end at its first word and start before "saw well"; after
    // it, the spans that start at its last word and reach beyond "known".
    EXPECT_TRUE(sentence.Cell(2, 5).flags & kCellCrossesForcedUnit);
    EXPECT_TRUE(sentence.Cell(5, 5).flags & kCellCrossesForcedUnit);
    EXPECT_FALSE(sentence.Cell(1, 5).flags & kCellCrossesForcedUnit);
    EXPECT_TRUE(sentence.Cell(1, 8).flags & kCellCrossesForcedUnit);
    EXPECT_FALSE(sentence.Cell(0, 7).flags & kCellCrossesForcedUnit);
}

// A forty-word sentence of words that are nouns and verbs alike (bench_parser measures how fast
// its chart is made).
TEST_F(Construction, FortyWordSentenceFillsItsChart) {
    const char* vocabulary[] = {"the", "patient", "took", "an", "aspirin", "tablet", "after", "dinner", "and",
                                "felt", "better", "within", "hours"};
    for (const char* word : vocabulary) {
        addFinePOS(lookup, word, "N", word);
        addFinePOS(lookup, word, "VT01", word);
    }
    addFinePOS(lookup, "aspirin tablet", "N");
    std::string text;
    // The thirteen words repeat, so "aspirin tablet" starts at words 4, 17 and 30, and word 39,
    // whose cell is checked below, is "the" again.
    for (int i = 0; i < 40; ++i) text += std::string(vocabulary[i % 13]) + " ";
    Sentence s;
    loadWords(s, makeWords(text));
    CBeforeParse(&s, nullptr, nullptr, false, lookup);
    EXPECT_GT(s.Cell(0, 39).count, 0);
}
