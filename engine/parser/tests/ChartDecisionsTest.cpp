// Forced parts of speech, always-use entries, almighty idioms, dominated cells and domains.
#include "engine/parser/tests/ChartTestSupport.h"

namespace {

// Runs single steps of the chart creator instead of a whole build: prepare loads the words and
// allocates the chart, the test fills cells by hand, then calls the step it is about. prepare has
// to come first, since filling needs the cells.
struct Decisions : RecordingRows {
    void prepare(const std::string& text) {
        loadWords(sentence, makeWords(text));
        sentence.AllocateChart();
    }
    // One entry in every cell, so that emptied cells show.
    void fillEveryCell() {
        // FillChartEntry takes the first word and then the row, whereas Cell takes the row and
        // then the last word. For row 1 and last word 3 the entry "w13" goes to words 2 to 3.
        const int n = sentence.fNumWords;
        for (int row = 0; row < n; ++row)
            for (int last = row; last < n; ++last)
                creator.FillChartEntry(addFinePOS(dictionary, "w" + std::to_string(row) + std::to_string(last), "N"),
                                       static_cast<short>(last - row), static_cast<std::uint16_t>(row), false);
    }
    std::vector<std::string> emptyCells() {
        std::vector<std::string> spans;
        const int n = sentence.fNumWords;
        for (int row = 0; row < n; ++row)
            for (int last = row; last < n; ++last)
                if (!sentence.Cell(row, last).count)
                    spans.push_back(std::to_string(last - row) + "-" + std::to_string(last));
        return spans;
    }
    Sentence sentence;
    // Holds a pointer to sentence, which is declared first so that it is built before creator and
    // destroyed after it.
    ParseChartCreator creator{&sentence};
    Dictionary_EX_Temporary dictionary = makeDictionary(1);
};

// Writes spans as "first-last", the same form as emptyCells. The cast is unchecked, so data has to
// be a vector of strings; returning 0 lets the walk go on.
int record(std::uint16_t row, std::uint16_t last, Sentence*, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back(std::to_string(last - row) + "-" + std::to_string(last));
    return 0;
}

}  // namespace

TEST_F(Decisions, RelatedCellsAreVisitedRowByRow) {
    prepare("a b c d e f");
    std::vector<std::string> visited;
    // The unit is row 1 with last word 3, that is words 2 to 3. The first two switches together
    // select the spans that cross it, such as 1-2, and those that contain it, such as 1-3; 0-1
    // shares no word with it and is not visited.
    creator.VisitRelatedCells(1, 3, true, true, false, false, &record, &visited);
    EXPECT_EQ(visited, (std::vector<std::string>{"1-2", "3-4", "0-2", "1-3", "2-4", "3-5", "0-3", "1-4", "2-5", "0-4",
                                                 "1-5", "0-5"}));
    visited.clear();
    // The last two switches together select the unit itself and the spans within it.
    creator.VisitRelatedCells(1, 3, false, false, true, true, &record, &visited);
    EXPECT_EQ(visited, (std::vector<std::string>{"2-2", "3-3", "2-3"}));
}

TEST_F(Decisions, ASetPOSEmptiesItsCompetitors) {
    prepare("a b c d e f");
    fillEveryCell();
    // Here the span is given by first and last word, not by row. The emptied cells are the twelve
    // that cross or contain words 2 to 3; the cells of the two words themselves keep their
    // entries.
    creator.MarkChartForOneSetPOS(sentence.fSpecialDictionary, 2, 3, 129);
    EXPECT_EQ(emptyCells(), (std::vector<std::string>{"1-2", "3-4", "0-2", "1-3", "2-4", "3-5", "0-3", "1-4", "2-5",
                                                      "0-4", "1-5", "0-5"}));
    const PCHART_CELL& cell = sentence.Cell(1, 3);
    EXPECT_TRUE(cell.flags & kCellSegment);
    EXPECT_EQ(cell.setPOS, 129);
    ASSERT_EQ(cell.setPOSDefaults.size(), 3u);
    const char* expected[] = {"NP", "VP", "ADJP"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cell.setPOSDefaults[i].GetFinePOS(), FindPOS_E_Source(expected[i]));

    // A value without default readings still marks the span as a segment, so an empty list does
    // not mean that nothing was forced.
    creator.MarkChartForOneSetPOS(sentence.fSpecialDictionary, 0, 0, 7);
    EXPECT_TRUE(sentence.Cell(0, 0).setPOSDefaults.empty());
    EXPECT_TRUE(sentence.Cell(0, 0).flags & kCellSegment);
}

TEST_F(Decisions, SetPOSRecordsNameWordsByTokenPosition) {
    prepare("a b c d");
    fillEveryCell();
    // A record names its span by the start of the first word and the end of the last, not by word
    // numbers: these two positions lead to Cell(1, 2).
    sentence.fSetPOS.push_back({1, sentence.fWords[1].start, sentence.fWords[2].end});
    sentence.fSetPOS.push_back({1, sentence.fWords[3].start, sentence.fWords[2].end});  // names no span
    creator.MarkChartForSetPOS(sentence.fSpecialDictionary);
    EXPECT_EQ(sentence.Cell(1, 2).setPOS, 1);
    EXPECT_EQ(sentence.Cell(0, 3).setPOS, 0);
    EXPECT_EQ(sentence.Cell(1, 2).setPOSDefaults.size(), 1u);
}

TEST_F(Decisions, AlmightyIdiomsEmptyTheCellsInside) {
    prepare("a b c d e f");
    fillEveryCell();
    FinePOS_EX idiom = addFinePOS(dictionary, "c d e", "N");
    idiom.SetIdiomType(eIdiomAlmighty);
    creator.FillChartEntry(idiom, 2, 2, false);
    sentence.fParseFlags |= Sentence::kBestOnly;
    creator.AlmightySeek();
    // Only the spans inside words 2 to 4 are emptied. Unlike with a forced part of speech, spans
    // that cross or contain the idiom, such as 1-2 and 1-4, keep their entries.
    EXPECT_EQ(emptyCells(), (std::vector<std::string>{"2-2", "3-3", "4-4", "2-3", "3-4"}));
    const PCHART_CELL& cell = sentence.Cell(2, 4);
    EXPECT_EQ(cell.count, 1);
    EXPECT_TRUE(cell.flags & kCellAlmightyKept);
}

TEST_F(Decisions, AlmightyIdiomsYieldToACrossingSegment) {
    prepare("a b c d e f");
    fillEveryCell();
    FinePOS_EX idiom = addFinePOS(dictionary, "c d e", "N");
    idiom.SetIdiomType(eIdiomAlmighty);
    creator.FillChartEntry(idiom, 2, 2, false);
    // Words 4 to 5 share word 4 with the idiom but reach beyond it. Such a crossing segment stops
    // the idiom from emptying anything, even the cells inside it.
    sentence.Cell(1, 5).flags |= kCellSegment;
    creator.AlmightyVengeance(2, 4);
    EXPECT_TRUE(emptyCells().empty());
    EXPECT_TRUE(creator.IsCellOverlap(2, 4, kCellSegment));
    // One word cannot be crossed, since a span that shares it contains it whole; so the answer is
    // false even with all flag bits asked for.
    EXPECT_FALSE(creator.IsCellOverlap(0, 3, 0xFFFF));
}

TEST_F(Decisions, TheStrongestAlwaysUseEntryWins) {
    prepare("a b c d e f");
    fillEveryCell();
    FinePOS_EX long1 = addFinePOS(dictionary, "b c d e", "N"), winner = addFinePOS(dictionary, "d e f", "N");
    FinePOS_EX short1 = addFinePOS(dictionary, "b c", "N");
    for (auto& f : {long1, winner, short1}) f.SetIdiomType(eIdiomPreferredAlways);
    Dictionary_EX_Temporary better = makeDictionary(10000);
    FinePOS_EX strong = addFinePOS(better, "d e f", "N");
    strong.SetIdiomType(eIdiomPreferredAlways);
    // The smaller value is the stronger: dictionary 10000 with 1.0 beats dictionary 1 with 3.0, so
    // "d e f" wins over the longer "b c d e".
    sentence.fPriorityMap.Set(1, 3.0);
    sentence.fPriorityMap.Set(10000, 1.0);
    sentence.fPriorityMap.Normalize();
    creator.FillChartEntry(long1, 1, 3, false);
    creator.FillChartEntry(strong, 3, 2, false);
    creator.FillChartEntry(short1, 1, 1, false);
    creator.FindAUFinePOSForEachCell();

    // Indexed by first word, with the last word as value and -1 for no candidate. Word 1 starts
    // both 1-2 and 1-4, and the longer one is taken, so best[1] is 4.
    std::vector<std::int16_t> best(6, -1);
    creator.FindStrongestAlwaysUseDEsByStartWord(best);
    EXPECT_EQ(best, (std::vector<std::int16_t>{-1, 4, -1, 5, -1, -1}));
    EXPECT_EQ(creator.FindStrongestAlwaysUseDEInList(best), 3);
    creator.RemoveOverlappingFromDEColList(best, 3, 5);
    // Word 1's span 1-4 crossed the winner; it falls back to its span 1-2.
    EXPECT_EQ(best, (std::vector<std::int16_t>{-1, 2, -1, -1, -1, -1}));

    creator.AlwaysUse();
    // The winner over words 3-5 empties what contains, crosses or lies in it, and keeps only
    // readings of its own gross category in its cell.
    const PCHART_CELL& cell = sentence.Cell(2, 5);
    // The filler entry and the winner are both nouns, so both stay.
    EXPECT_EQ(cell.count, 2);
    EXPECT_TRUE(sentence.Cell(0, 3).count == 0 && sentence.Cell(0, 5).count == 0 && sentence.Cell(3, 4).count == 0);
    EXPECT_EQ(sentence.Cell(1, 2).count, 2);
}

TEST_F(Decisions, MultiWordEntriesDominateTheirWords) {
    prepare("a b c");
    creator.FillChartEntry(addFinePOS(dictionary, "a b", "N"), 0, 1, false);
    // Filled with the last argument true, this entry covers words 1 to 2 without dominating them:
    // word 2 stays free, and word 1 is dominated through "a b".
    creator.FillChartEntry(addFinePOS(dictionary, "(capseq)", "N"), 1, 1, true);
    creator.DictEntrySeek();
    EXPECT_TRUE(sentence.Cell(0, 0).flags & kCellDominated);
    EXPECT_TRUE(sentence.Cell(0, 1).flags & kCellDominated);
    EXPECT_FALSE(sentence.Cell(0, 2).flags & kCellDominated);
}

TEST_F(Decisions, DomainsCountTheLargestWeightPerCell) {
    prepare("tumor tumor TUMOR extraordinarilylongword extraordinarilylongword biopsy");
    FinePOS_EX tumor = addFinePOS(dictionary, "tumor", "N"), tumor2 = addFinePOS(dictionary, "tumor", "N");
    tumor.SetDomainWeights({{5, 3}, {80, 1}});
    tumor2.SetDomainWeights({{5, 2}});
    FinePOS_EX longWord = addFinePOS(dictionary, "extraordinarilylongword", "N");
    longWord.SetDomainWeights({{7, 2}});
    FinePOS_EX biopsy = addFinePOS(dictionary, "biopsy", "N");
    biopsy.SetDomainWeights({{1, 1}});
    // Both readings share each cell, where domain 5 has the weights 3 and 2 and counts 3, not 5.
    // "TUMOR" is taken as a repetition of "tumor" in spite of its capitals.
    for (short w : {0, 1, 2}) {
        creator.FillChartEntry(tumor, w, 0, false);
        creator.FillChartEntry(tumor2, w, 0, false);
    }
    creator.FillChartEntry(longWord, 3, 0, false);
    creator.FillChartEntry(longWord, 4, 0, false);
    creator.FillChartEntry(biopsy, 5, 0, false);
    creator.CountDomains();
    const ActiveDomains& domains = sentence.fActiveDomains;
    EXPECT_EQ(domains.GetCount(5), 3);   // first tumor only: the second instance adds weight-1 domains
    EXPECT_EQ(domains.GetCount(80), 2);  // 1 + 1, the third occurrence adds nothing
    EXPECT_EQ(domains.GetCount(7), 4);   // too long to be remembered: counts fully each time
    EXPECT_EQ(domains.GetCount(1), 1);
    EXPECT_TRUE(domains.IsActive(5));
    EXPECT_TRUE(domains.IsActive(7));
    EXPECT_FALSE(domains.IsActive(80));
    // Not initialised here, so only as many elements as the call returns may be read. Counts of 3
    // and 4 make a domain active, 1 and 2 do not.
    unsigned long active[80];
    EXPECT_EQ(creator.FindListOfActiveDomains(active, false), 2);
    EXPECT_EQ(active[0], 5u);
    EXPECT_EQ(active[1], 7u);
}

TEST_F(Decisions, EarlierDomainsComeBackWhenTheSentenceBringsNoNewOne) {
    prepare("plain");
    sentence.fActiveDomains.AddCount(9, 3);
    // The threshold is global, so it is set back to 0 right after the call; otherwise later tests
    // in the same process would run with 1. The chart has no entries, so the sentence brings no
    // domain of its own.
    gDomainClearThreshold = 1;
    creator.CountDomains();
    gDomainClearThreshold = 0;
    EXPECT_EQ(sentence.fActiveDomains.GetCount(9), 3);
    EXPECT_TRUE(sentence.fActiveDomains.IsActive(9));
}
