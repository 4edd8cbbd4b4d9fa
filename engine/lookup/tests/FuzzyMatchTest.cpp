// Approximate matching: punctuation-tolerant exact search and word-sequence similarity over
// the index neighbourhoods of the key.
#include "TmaTestSupport.h"

#include "engine/lookup/TBEDictionary.h"
#include "engine/lookup/TBE_FuzzyMatch.h"
#include "engine/lookup/TBE_Matcher.h"

#include <gtest/gtest.h>

#include <set>

using namespace tmatest;

namespace {

class Fuzzy : public MatcherTest {
protected:
    // Hides the two-argument Memory of MatcherTest, so the call has to name the base class.
    TBE_Archive Memory(const std::vector<TBE_Entry>& entries) { return MatcherTest::Memory("m.tma", entries); }
};

// Gives "W0 W1 ..." with n words. The word at index `changed` gets a number 100000 higher, so it
// equals no other word of these short lists; the default -1 matches no index and changes nothing.
std::string Words(int n, int changed = -1) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " W" : "W") + std::to_string(i == changed ? 100000 + i : i);
    return s;
}

}  // namespace

// The scores agree with 100 * common words / words of the longer text, rounded down: "A B C"
// against "A X B Y C" gives 300 / 5 = 60, which a fuzziness of 60 still accepts, and 299 of 300
// words give 99. Spans are half-open character ranges in the key, not in the candidate: PEN is {9,
// 12}. An empty span list on an accepted case means the spans are not compared.
TEST_F(Fuzzy, WordSimilarityAgainstTheFuzziness) {
    struct Case {
        std::string key, candidate;
        unsigned short fuzziness;
        bool accepted;
        unsigned long score;
        std::vector<EXTENT> spans;
    } cases[] = {
        {"I HAVE A PEN.", "I, HAVE A  PEN", 100, true, 100, {{0, 1}, {2, 6}, {7, 8}, {9, 12}}},
        {"I HAVE A PEN.", "I HAVE A RED PEN", 100, false, 0, {}},
        {"A B C", "A X B Y C", 60, true, 60, {{0, 1}, {2, 3}, {4, 5}}},
        {"A B", "A B C D", 60, false, 0, {}},  // 200 / 4 = 50 words too few
        {"I REALLY HAVE 3 PENS.", "I HAVE 3 PENS.", 60, true, 80, {{0, 1}, {9, 13}, {14, 15}, {16, 20}}},
        {"...", "A", 50, false, 0, {}},
        {Words(300), Words(300, 7), 60, true, 99, {}},  // more than 255 common words
    };
    for (auto& c : cases) {
        // The matcher is global, so matches left by the previous case would spoil the counts of 0
        // and 1 expected below.
        gTBE_Matcher.ClearMatches();
        EXPECT_EQ(TBE_File::FuzzyMatchStrings(c.key, c.candidate, c.fuzziness), c.accepted) << c.key;
        if (!c.accepted) {
            EXPECT_EQ(gTBE_Matcher.CountMatches(), 0u);
            continue;
        }
        ASSERT_EQ(gTBE_Matcher.CountMatches(), 1u);
        EXPECT_EQ(gTBE_Matcher.GetScores(0), c.score) << c.key;
        if (!c.spans.empty()) {
            EXPECT_EQ(gTBE_Matcher.GetMatches(0), c.spans) << c.key;
        }
    }
}

// `lead` and `trail` count the characters taken off each end, not the quotes put on: "HELLO
// WORLD?" loses one at the end and gains two quotes. A final period stays, and text made up of
// marks alone is counted wholly as leading, 5 for a quoted "...".
TEST_F(Fuzzy, PunctuationAroundTheKeyIsRemovedOrQuotesAdded) {
    struct Case {
        std::string in, out;
        unsigned long lead, trail;
    } cases[] = {
        {"\"HELLO WORLD.\"", "HELLO WORLD.", 1, 1},
        {"(( HELLO ))", "HELLO", 3, 3},
        {"HELLO WORLD?", "\"HELLO WORLD\"", 0, 1},
        {"HELLO.", "\"HELLO.\"", 0, 0},
        {"\"...\"", "", 5, 0},
        {"", "", 0, 0},
        {SJ("ソ") + "?", "\"" + SJ("ソ") + "\"", 0, 1},  // the trail byte 0x5C is no backslash
    };
    for (auto& c : cases) {
        std::string text = c.in;
        // Starting from 99 shows that both counts are written even when they are 0.
        unsigned long lead = 99, trail = 99;
        add_or_removePunctuationMarks(text, &lead, &trail);
        EXPECT_EQ(text, c.out) << c.in;
        EXPECT_EQ(lead, c.lead) << c.in;
        EXPECT_EQ(trail, c.trail) << c.in;
    }
}

TEST_F(Fuzzy, QuotedAndUnquotedSentencesFindEachOther) {
    auto memory = Memory({Entry("Stop here.", "koko de tomatte"), Entry("\"Come in\"", "haitte")});
    TBE_Entry entry;
    std::string key = "\"STOP HERE.\"";
    ASSERT_TRUE(memory->ExactMatchWithPunctuationMarks(key, entry, kTBEFormal));
    EXPECT_EQ(gTBE_Matcher.matchType, TBE_Matcher::MatchApproximate);
    // The span refers to the key as it was passed in, so it starts at 1, behind the opening quote
    // that was removed for the search.
    EXPECT_EQ(gTBE_Matcher.GetMatches(0).front().start, 1);
    EXPECT_EQ(entry.GetArchive(), memory.Get());
    key = "COME IN";
    ASSERT_TRUE(memory->ExactMatchWithPunctuationMarks(key, entry, kTBEFormal));
    EXPECT_EQ(entry.GetFormalJapanese(), "haitte");
    key = "?!.";
    EXPECT_FALSE(memory->ExactMatchWithPunctuationMarks(key, entry, kTBEFormal));
}

// RegisterExt files the score first and RegisterEntry then places the entry that belongs to it.
// Only a score above the front one goes to the front: b with 80 passes a with 70, but c, equal to
// b, goes to the end, behind a. The list is thus not sorted, and only its first place is sure to
// be the best.
TEST_F(Fuzzy, CandidatesComeBestFirstAndLaterEqualsGoBehind) {
    Array<TBE_Entry> list;
    TBE_Entry a = Entry("a", "1"), b = Entry("b", "2"), c = Entry("c", "3");
    gTBE_Matcher.RegisterExt({}, 70);
    RegisterEntry(list, a);
    gTBE_Matcher.RegisterExt({}, 80);
    RegisterEntry(list, b);
    gTBE_Matcher.RegisterExt({}, 80);
    RegisterEntry(list, c);
    ASSERT_EQ(list.GetLength(), 3u);
    EXPECT_EQ(list[0].GetEnglish(), "b");
    EXPECT_EQ(list[1].GetEnglish(), "a");
    EXPECT_EQ(list[2].GetEnglish(), "c");
    EXPECT_EQ(gTBE_Matcher.GetScores(0), 80u);
    EXPECT_EQ(gTBE_Matcher.GetScores(2), 80u);
}

TEST_F(Fuzzy, TheNeighbourhoodIsSearchedOnceAndNotTheWholeMemory) {
    std::vector<TBE_Entry> entries;
    for (int i = 0; i < 1500; ++i)
        entries.push_back(Entry("Patient " + std::to_string(i) + " has a mild fever today.", "netsu"));
    // This entry lacks only "today" of the key's seven words, so by word count it would score 600
    // / 7 = 85, well above the 60 asked for.
    entries.push_back(Entry("The patient has a mild fever.", SJ("患者は微熱がある。")));
    auto memory = Memory(entries);
    Array<TBE_Entry> out;
    Array<unsigned long> seen;
    std::string key = "The patient has a mild fever today.";
    ASSERT_TRUE(memory->FuzzyMatch(key, out, seen, 60, kTBEFormal));
    EXPECT_EQ(gTBE_Matcher.matchType, TBE_Matcher::MatchApproximate);
    // `seen` collects the IDs of the entries compared; a set of them is smaller than the array if
    // one was compared twice.
    std::set<unsigned long> ids(seen.begin(), seen.end());
    EXPECT_EQ(ids.size(), seen.GetLength());  // nothing compared twice
    EXPECT_LE(seen.GetLength(), 82u);          // two neighbourhoods at most
    std::set<long> outIds;
    for (auto& e : out) {
        outIds.insert(e.GetEntryID());
        EXPECT_EQ(e.GetArchive(), memory.Get());
    }
    EXPECT_EQ(outIds.size(), out.GetLength());
    EXPECT_EQ(gTBE_Matcher.GetScores(0), gTBE_Matcher.maxScore);
}

// Both entries have Japanese at the polite level only. Of the key's six words the first shares
// five (83) and the second four (66), so both reach 60 and the closer one must come first.
TEST_F(Fuzzy, TheMatcherKeepsCandidatesWithJapaneseAtTheLevel) {
    auto memory = Memory({Entry("The doctor examined the child.", "", SJ("医者は子供を診察した。")),
                          Entry("The doctor examined the old man.", "", SJ("医者は老人を診察した。"))});
    Array<TBE_Entry> out;
    std::string key = "The doctor examined the child carefully.";
    ASSERT_TRUE(gTBE_Matcher.FuzzyMatch(key, out, kTBEPolite, 60));
    EXPECT_EQ(out[0].GetPoliteJapanese(), SJ("医者は子供を診察した。"));
    EXPECT_EQ(gTBE_Matcher.matchType, TBE_Matcher::MatchApproximate);

    Array<TBE_Entry> formal;
    key = "The doctor examined the child carefully.";
    ASSERT_TRUE(gTBE_Matcher.FuzzyMatch(key, formal, kTBEFormal, 60));
    EXPECT_EQ(formal.GetLength(), 1u);  // none at the level: the single first candidate
    // With anyPoliteness at 0 the fallback to a candidate of another level is off, so the same
    // formal query now finds nothing.
    gTBE_Matcher.anyPoliteness = 0;
    Array<TBE_Entry> none;
    key = "The doctor examined the child carefully.";
    EXPECT_FALSE(gTBE_Matcher.FuzzyMatch(key, none, kTBEFormal, 60));
    EXPECT_TRUE(none.IsEmpty());
}
