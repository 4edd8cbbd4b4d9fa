// The chart parser over the sample grammar and a small in-memory lexicon whose entries carry
// the feature texts the grammar tests.
#include "engine/parser/ChartParser.h"
#include "engine/parser/CommaPenaltyInfo.h"
#include "engine/parser/HitLimitException.h"
#include "engine/parser/tests/ChartTestSupport.h"

#include <set>

namespace {

struct Lexicon {
    Dictionary_EX_Temporary dictionary = makeDictionary(7);

    Lexicon() {
        word("the", "ART", "+M");
        word("a", "ART", "-S");
        for (const char* noun : {"nurse", "patient", "tablet", "man", "telescope", "doctor", "dose", "ward", "nurse"})
            word(noun, "N", "S3");
        word("tablets", "N", "P3");
        word("doctors", "N", "P3");
        word("I", "PRN", "S1N");
        // A personal pronoun carries np3_2 in its third set.
        FeatureSets_E_Source him;
        him.Set(0, "S3A");
        him.Set(1, "-");
        him.Set(2, "----+");
        addFinePOS(dictionary, "him", "PRN").SetFeatureSets(him);
        // "one" is a number (a noun phrase without features) and a noun.
        word("one", "NUMBER", "");
        word("one", "N", "S3");
        word("gives", "VT02", "R3S");
        word("saw", "VT01", "P0M");
        word("sees", "VT01", "R3S");
        word("checks", "VT01", "R3S");
        word("with", "PREP", "");
        word("in", "PREP", "");
        word("of", "PREP", "");
        word(".", "CRPERIOD", "");
        word(",", "CMA", "");
    }
    void word(const std::string& headword, const char* category, const char* features) {
        addFeaturedWord(dictionary, headword, category, features);
    }
};

Lexicon& lexicon() {
    static Lexicon l;
    return l;
}

std::unique_ptr<Sentence> chart(const std::string& text, std::uint16_t speed = 10) {
    return chartOver(lexicon().dictionary, text, speed);
}

std::set<std::string> categoriesOf(const Sentence& s, std::size_t row, std::size_t last) {
    std::set<std::string> names;
    const PCHART_CELL& cell = s.Cell(row, last);
    // Entries halfway through a rule of three or more daughters have no name.
    for (std::uint16_t k = 0; k < cell.count; ++k)
        if (const char* name = POS_E_SourceName(cell.entries[k].category)) names.insert(name);
    return names;
}

// Trees under an entry, counting every derivation of an equal group.
double countTrees(const Sentence& s, std::size_t row, std::size_t last, std::uint16_t position) {
    const PCHART_CELL& cell = s.Cell(row, last);
    double total = 0;
    for (std::uint16_t k = position; k < cell.count; ++k) {
        const ParseChartEntry& e = cell.entries[k];
        if (e.kind == kDictionaryEntry) total += 1;
        else if (e.kind == kUnaryEntry) total += countTrees(s, row, last, e.finePOSIndex);
        else {
            std::size_t rightWords = e.kind + 1u;
            std::size_t leftLast = last - rightWords;
            std::size_t leftRow = row - rightWords;
            total += countTrees(s, leftRow, leftLast, e.finePOSIndex) * countTrees(s, e.kind, last, e.rightChild);
        }
        if (!(e.flags & kEntryGroupContinues)) break;
    }
    return total;
}

double rootReadings(const Sentence& s, const char* category) {
    std::size_t n = s.fNumWords;
    const PCHART_CELL& top = s.Cell(n - 1, n - 1);
    double total = 0;
    for (std::uint16_t k = 0; k < top.count; ++k) {
        const char* name = POS_E_SourceName(top.entries[k].category);
        if (name && std::string(name) == category && !(top.entries[k].flags & kEntryNotFirst))
            total += countTrees(s, n - 1, n - 1, k);
    }
    return total;
}

}  // namespace

TEST(ChartParser, DitransitiveSentenceHasAnSRoot) {
    auto s = chart("The nurse gives the patient a tablet .");
    Parser(s.get()).Parse();
    EXPECT_TRUE(categoriesOf(*s, 6, 7).count("S"));
    EXPECT_TRUE(categoriesOf(*s, 1, 1).count("NP"));  // "the nurse"
    EXPECT_GE(rootReadings(*s, "S"), 1.0);
    // Every cell has a key index ending in the end record, with groups in ascending key order.
    for (std::size_t j = 0; j < 8; ++j)
        for (std::size_t i = 0; i <= j; ++i) {
            const CellIndexRecord* index = CellIndexOf(s->Cell(i, j));
            ASSERT_NE(index, nullptr);
            std::uint32_t entries = 0;
            int previous = -1;
            for (; index->key != kCellIndexEnd; ++index) {
                EXPECT_GT(int{index->key}, previous);  // a copy: the records are packed
                previous = index->key;
                entries += index->count;
            }
            EXPECT_EQ(entries, s->Cell(i, j).count);
        }
}

TEST(ChartParser, PrepositionalAttachmentIsAmbiguous) {
    auto s = chart("I saw the man with the telescope .");
    Parser(s.get()).Parse();
    EXPECT_GE(rootReadings(*s, "S"), 2.0);
}

// A phrase after a personal pronoun can only belong to the verb; after a noun it may belong to
// either.
TEST(ChartParser, APhraseAfterAPersonalPronounBelongsToTheVerb) {
    auto pronoun = chart("I saw him with the telescope .");
    Parser(pronoun.get()).Parse();
    EXPECT_EQ(rootReadings(*pronoun, "S"), 1.0);
    EXPECT_FALSE(categoriesOf(*pronoun, 3, 5).count("NP"));
    auto noun = chart("I saw the man with the telescope .");
    Parser(noun.get()).Parse();
    EXPECT_TRUE(categoriesOf(*noun, 4, 6).count("NP"));  // "the man with the telescope"
}

// The first noun phrase of "one" comes from the number and has no features; a rule that tests
// its child's features must still see the noun's noun phrase after it ("one of the doctors" as
// a singular subject).
TEST(ChartParser, AFeatureTestSeesEntriesAfterOneWithoutFeatures) {
    auto s = chart("one of the doctors sees the nurse .");
    Parser(s.get()).Parse();
    EXPECT_TRUE(categoriesOf(*s, 3, 3).count("NP"));  // "one of the doctors"
    EXPECT_TRUE(categoriesOf(*s, 7, 7).count("S"));
}

TEST(ChartParser, SubjectAndVerbMustAgree) {
    auto agreeing = chart("The nurse sees the tablets .");
    Parser(agreeing.get()).Parse();
    EXPECT_TRUE(categoriesOf(*agreeing, 5, 5).count("S"));
    auto disagreeing = chart("The tablets sees the nurse .");
    Parser(disagreeing.get()).Parse();
    EXPECT_FALSE(categoriesOf(*disagreeing, 5, 5).count("S"));
    EXPECT_TRUE(categoriesOf(*disagreeing, 1, 1).count("NP"));
}

TEST(ChartParser, OneWordSentenceGetsItsUnaryClosure) {
    auto s = chart("nurse");
    Parser(s.get()).Parse();
    auto names = categoriesOf(*s, 0, 0);
    EXPECT_TRUE(names.count("N"));
    EXPECT_TRUE(names.count("N1"));
    EXPECT_TRUE(names.count("NP"));
}

TEST(ChartParser, CellWithoutWordsEndsEmpty) {
    auto s = chart("with with .");
    Parser(s.get()).Parse();
    const PCHART_CELL& top = s->Cell(2, 2);
    EXPECT_EQ(top.count, 0);
    ASSERT_NE(CellIndexOf(top), nullptr);
    EXPECT_EQ(CellIndexOf(top)->key, kCellIndexEnd);
}

TEST(ChartParser, PruningKeepsTheBestBinaryResults) {
    const char* text = "I saw the man with the telescope in the ward .";
    auto written = [](const Sentence& s) {
        std::uint32_t total = 0;
        for (std::size_t j = 0; j < s.fNumWords; ++j)
            for (std::size_t i = 0; i <= j; ++i) total += s.Cell(i, j).count;
        return total;
    };
    auto full = chart(text);
    full->pruneLength = 0;
    Parser(full.get()).Parse();
    auto pruned = chart(text);
    pruned->pruneLength = 1;
    pruned->pruneScoreDiff = 0.1f;
    Parser(pruned.get()).Parse();
    EXPECT_LT(written(*pruned), written(*full));
    // Without pruning no score is computed.
    std::size_t n = full->fNumWords;
    for (std::uint16_t k = 0; k < full->Cell(n - 1, n - 1).count; ++k)
        EXPECT_EQ(full->Cell(n - 1, n - 1).entries[k].score, 0.0f);
    EXPECT_GE(rootReadings(*full, "S"), 5.0);
}

TEST(ChartParser, TimeLimitStopsALongSentence) {
    std::string text = "The nurse sees the patient";
    while (makeWords(text).size() < 149) text += " with the tablet";
    text += " .";
    auto s = chart(text, 100);
    s->pruneLength = 0;
    s->ResetClock();
    // Pretend the limit has nearly passed: the clock started long ago.
    s->fClockStart -= static_cast<std::clock_t>(Sentence::TimeLimitSeconds(100) * CLOCKS_PER_SEC);
    EXPECT_THROW(Parser(s.get()).Parse(), HitLimitException);

    // Started afresh, the fastest level finishes the sentence or stops it at a limit; nothing
    // else comes out of it.
    auto again = chart(text, 100);
    again->ResetClock();
    EXPECT_NO_THROW({
        try {
            Parser(again.get()).Parse();
        } catch (const HitLimitException&) {
        }
    });
}

TEST(ChartParser, QuickTranslationCoversGreedily) {
    auto s = chart("nurse checks .");
    Parser(s.get()).QuickTrans();
    for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t i = 0; i <= j; ++i) EXPECT_EQ(s->Cell(i, j).count, i == 0 ? 1 : 0) << i << "," << j;
}

// Sentences of 10, 20 and 40 words whose phrases may attach anywhere (bench_parser measures
// how fast they parse), and of 70 and 130, whose splits cross the 64-word rows of the parser's
// record of the cells that can be children.
TEST(ChartParser, LongSentencesOfAttachingPhrasesParse) {
    for (int words : {10, 20, 40, 70, 130}) {
        std::string text = "I saw the man";
        while (static_cast<int>(makeWords(text).size()) < words - 1) text += " with the tablet";
        text += " .";
        auto s = chart(text, 10);
        Parser(s.get()).Parse();
        EXPECT_TRUE(categoriesOf(*s, s->fNumWords - 1u, s->fNumWords - 1u).count("S")) << words;
    }
}

TEST(ChartParser, CommaInformationMarksPhraseEnds) {
    auto s = chart("the nurse , the patient .");
    PreloadCommaPenaltyInfo(s.get());
    EXPECT_EQ(s->fBoundaryBits, (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 1, 1}));
    EXPECT_EQ(s->fCommaBits, (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0}));
}
