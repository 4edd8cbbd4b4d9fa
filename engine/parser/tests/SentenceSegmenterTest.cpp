/*
 * Tests how long sentences are cut into segments, which show up as kCellSegment flags on chart
 * cells. The fixture builds a sentence of filler words, plants punctuation or pattern words at
 * chosen positions, runs the segmenter and reads the flags back as pairs of first and last word.
 * Words must be loaded before anything else, because loading also allocates the chart that the
 * segmenter writes to. Two tests look at the rule table and the pattern words alone, and two call
 * FindParens directly to see the bracket records as well as the marks.
 */
#include "engine/parser/SentenceSegmenter.h"

#include "ChartTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A sentence of the given words with its chart allocated.
class Segmentation : public ::testing::Test {
protected:
    // Word k gets the text range 2k to 2k + 1, so word 3 spans 6 to 7 and neighbours never touch.
    void load(const std::vector<std::string>& texts) {
        std::vector<PreparsedWord> words;
        for (const std::string& text : texts) {
            PreparsedWord word;
            word.text = text;
            word.start = static_cast<std::uint16_t>(words.size() * 2);
            word.end = static_cast<std::uint16_t>(words.size() * 2 + 1);
            words.push_back(word);
        }
        loadWords(sentence, words);
        sentence.AllocateChart();
    }

    // n filler words "w0" "w1" ... with the given words placed at their positions.
    static std::vector<std::string> filler(std::size_t n) {
        // The two-letter suffix keeps the words distinct: k = 27 gives "fillbb". It stays within a
        // to z up to 676 words, and n must be at least 1 because the last word is overwritten with
        // the period.
        std::vector<std::string> texts;
        // Plain words that match no pattern word (no section labels, no "-ing" forms).
        for (std::size_t k = 0; k < n; ++k)
            texts.push_back(std::string("fill") + char('a' + k / 26) + char('a' + k % 26));
        texts.back() = ".";
        return texts;
    }

    // A cell's row is the span's length less one and its column is the last word, so words 6 to 7
    // are Cell(1, 7). The subtraction is unsigned, so first must not exceed last.
    bool marked(std::size_t first, std::size_t last) const {
        return (sentence.Cell(last - first, last).flags & kCellSegment) != 0;
    }

    std::vector<std::pair<std::size_t, std::size_t>> allMarks() const {
        std::vector<std::pair<std::size_t, std::size_t>> marks;
        for (std::size_t last = 0; last < sentence.fNumWords; ++last)
            for (std::size_t first = 0; first <= last; ++first)
                if (marked(first, last)) marks.emplace_back(first, last);
        // The loops collect by last word, which would put (11, 14) ahead of (0, 29); sorting by
        // first word gives the order the expected lists use.
        std::sort(marks.begin(), marks.end());
        return marks;
    }

    void segment() { SentenceSegmenter(&sentence).SegmentSentence(); }

    Sentence sentence;
};

using Marks = std::vector<std::pair<std::size_t, std::size_t>>;

}  // namespace

TEST(SegmentationRules, TheTableIsPreparedIntoPatternWords) {
    const std::vector<SEGRULE>& rules = SegmentationRules();
    ASSERT_EQ(rules.size(), 125u);
    int main = 0;
    for (const SEGRULE& rule : rules)
        if (rule.flags == 0) ++main;
    // The other 36 of the 125 rules carry some flag.
    EXPECT_EQ(main, 89);
    const SEGRULE& rule7 = rules[7];
    ASSERT_EQ(rule7.wordCount, 6);
    EXPECT_STREQ(rule7.patternWords[0], ",");
    EXPECT_STREQ(rule7.patternWords[4], "SID");
    EXPECT_EQ(rule7.joint, 3);
}

TEST(SegmentationRules, PatternWords) {
    // Matching ignores case for plain words, pronouns and months, but SID does not accept a roman
    // numeral of mixed case: "xii" and "IV" pass, "XIi" fails. A digit may have a letter on one
    // side, not a letter between digits, as "12a" against "1a2" shows.
    struct Case {
        const char* word;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"anything", "*", true},     {"They", "PRO", true},         {"there", "PRO", true},
        {"then", "PRO", false},      {"Doesn", "AUXV", true},       {"may", "AUXV", false},
        {"2", "SID", true},          {"2a", "SID", true},           {"a2", "SID", true},
        {"12", "SID", true},         {"ab", "SID", false},          {"a12", "SID", true},
        {"12a", "SID", true},        {"1a2", "SID", false},         {"IV", "SID", true},
        {"xii", "SID", true},        {"XIi", "SID", false},         {"XVIII", "SID", false},
        {"singing", "*ING", true},   {"sing", "*ING", false},       {"thing", "*ING", false},
        {"march", "MONTH", true},    {"Sunday", "DAYOFWEEK", true}, {"Sundays", "DAYOFWEEK", false},
        {"AND", "and", true},        {"an", "and", false},
    };
    for (const Case& c : cases) {
        PreparsedWord word;
        word.text = c.word;
        EXPECT_EQ(TargetMatch(word, c.pattern), c.matches) << c.word << " / " << c.pattern;
    }
}

TEST_F(Segmentation, ShortSentencesAreLeftAlone) {
    // At 39 words a semicolon followed by "and" leaves no mark, while the next test gets two marks
    // from such a pair in 45 words.
    std::vector<std::string> texts = filler(39);
    texts[15] = ";";
    texts[16] = "and";
    load(texts);
    segment();
    EXPECT_TRUE(allMarks().empty());
}

TEST_F(Segmentation, SemicolonAndMarksBothSegments) {
    std::vector<std::string> texts = filler(45);
    texts[20] = ";";
    texts[21] = "and";
    load(texts);
    segment();
    // The words before ";" and the words after "and" up to the range end (the last word,
    // the period, lies outside it).
    EXPECT_EQ(allMarks(), (Marks{{0, 19}, {22, 43}}));
}

TEST_F(Segmentation, BracketsMarkTheirInsideWhenItHoldsTwoWordsOrMore) {
    std::vector<std::string> texts = filler(40);
    texts[5] = "(";
    texts[8] = ")";
    // This pair encloses only word 21, so it gets neither a mark nor an entry in ParenBreaks.
    texts[20] = "[";
    texts[22] = "]";
    load(texts);
    SentenceSegmenter segmenter(&sentence);
    // The result tells whether a bracket was left open; here both pairs are closed.
    EXPECT_FALSE(segmenter.FindParens(0, 39));
    EXPECT_EQ(allMarks(), (Marks{{6, 7}}));
    ASSERT_EQ(segmenter.ParenBreaks().size(), 1u);
    EXPECT_EQ(segmenter.ParenBreaks()[0].open, 5);
    // The end is one past the closing bracket at 8.
    EXPECT_EQ(segmenter.ParenBreaks()[0].end, 9);
}

TEST_F(Segmentation, AQuoteClosedAfterAFinalPeriodClosesBeforeIt) {
    std::vector<std::string> texts = filler(40);
    texts[5] = "zxjOPENQ";
    texts[9] = "zxjPRDor0";
    texts[10] = "zxjCLOSEQ";
    texts[12] = "(";
    load(texts);
    SentenceSegmenter segmenter(&sentence);
    EXPECT_TRUE(segmenter.FindParens(0, 39));  // the "(" stays open
    EXPECT_EQ(allMarks(), (Marks{{6, 8}}));
    // The recorded end is one past word 9, not one past the closing quote at 10, in line with the
    // mark stopping at word 8.
    EXPECT_EQ(segmenter.ParenBreaks()[0].end, 10);
}

TEST_F(Segmentation, ExceptionsBeforeAndAfterRejectABreak) {
    // Each case overlays a few words on 45 fillers. The candidate break sits at position 20, and
    // the words at 19 or 23 are what turn it down.
    struct Case {
        std::vector<std::pair<std::size_t, std::string>> words;
        bool breaks;
    } cases[] = {
        {{{20, ","}, {21, "he"}}, true},
        {{{19, "which"}, {20, ","}, {21, "he"}}, false},
        {{{20, ","}, {21, "he"}, {23, ","}}, false},
        {{{20, ":"}}, true},
        {{{19, "2a"}, {20, ":"}}, false},
        {{{19, "IV"}, {20, ":"}}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts = filler(45);
        for (const auto& [position, text] : c.words) texts[position] = text;
        // A new sentence per case keeps the marks of one case out of the next.
        Sentence fresh;
        std::vector<PreparsedWord> words;
        for (const std::string& text : texts) {
            PreparsedWord word;
            word.text = text;
            words.push_back(word);
        }
        loadWords(fresh, words);
        fresh.AllocateChart();
        SentenceSegmenter(&fresh).SegmentSentence();
        // Row 19 in column 19 is the span of words 0 to 19, the segment that ends just before the
        // break at 20.
        const bool anyMark = (fresh.Cell(19, 19).flags & kCellSegment) != 0;
        EXPECT_EQ(anyMark, c.breaks) << c.words.front().second << " " << c.words.back().second;
    }
}

TEST_F(Segmentation, ABreakInsideBracketsIsRejectedAndTheNextOneTaken) {
    std::vector<std::string> texts = filler(50);
    texts[10] = "(";
    // This semicolon lies between the brackets at 10 and 15, so the cut falls at 30 instead. The
    // brackets still mark their own inside, 11 to 14.
    texts[12] = ";";
    texts[15] = ")";
    texts[30] = ";";
    load(texts);
    segment();
    EXPECT_EQ(allMarks(), (Marks{{0, 29}, {11, 14}, {31, 48}}));
}

TEST_F(Segmentation, CellsThatForbidTheMarkKeepIt) {
    std::vector<std::string> texts = filler(45);
    texts[20] = ";";
    texts[21] = "and";
    load(texts);
    // The flag goes on the span 0 to 19 after loading, once the chart exists. It suppresses only
    // that segment's mark; the one after the break is still set.
    sentence.Cell(19, 19).flags |= kCellAlwaysUseShadow;
    segment();
    EXPECT_EQ(allMarks(), (Marks{{22, 43}}));
}
