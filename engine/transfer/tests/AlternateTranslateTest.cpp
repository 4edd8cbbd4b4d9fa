// Pinning on hand-built graphs: finding the system extent, ordering its analyses into the
// sentence's choices, pinning one and taking pins back.
#include "engine/parser/ScoreGraph.h"
#include "engine/parser/tests/ChartTestSupport.h"
#include "engine/parser/tests/HandGraph.h"
#include "engine/transfer/AlternateTranslate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

EXTENT Span(std::uint16_t first, std::uint16_t last) {
    return EXTENT{static_cast<std::uint16_t>(2 * first), static_cast<std::uint16_t>(2 * last + 1)};
}

std::vector<float> HeadScores(const CHOICE_PLATFORM& p, std::size_t n) {
    return std::vector<float>(p.fBestScore, p.fBestScore + n);
}

std::vector<float> Scores(const CHOICE_PLATFORM& p, std::int32_t serial) {
    SavedParses record = p.Record(serial);
    std::vector<float> scores;
    for (unsigned k = 0; k < p.KeptParses() && record.scores[k] <= kNoAnalysisAbove; ++k) scores.push_back(record.scores[k]);
    return scores;
}

// saw the-man with-the-telescope: "with ..." attaches to the verb phrase (score 1 + 4 + 2.5) or
// to the noun (score 1 + 3 + 2 + 1): two analyses of the verb phrase over the whole sentence.
struct Attachment {
    std::unique_ptr<Sentence> sentence = handGraphSentence(3, 20);
    HandGraph g{*sentence};
    ALLP_TOP* verb = g.Top("VT01", 0, 0);
    ALLP_TOP* noun = g.Top("N", 1, 1);
    ALLP_TOP* pp = g.Top("PP", 2, 2);
    ALLP_TOP* vpShort = g.Top("VP", 0, 1);
    ALLP_TOP* np = g.Top("NP", 1, 2);
    ALLP_TOP* vp = g.Top("VP", 0, 2);
    ALLP_SOURCE* verbAttach = nullptr;
    ALLP_SOURCE* nounAttach = nullptr;

    Attachment() {
        g.Leaf(verb, 1);
        g.Leaf(noun, 3);
        g.Leaf(pp, 2);
        g.Binary(vpShort, verb, noun, 0.5f);
        g.Binary(np, noun, pp, 1);
        verbAttach = g.Binary(vp, vpShort, pp, 1);  // 4.5 + 2 + 1 = 7.5
        nounAttach = g.Binary(vp, verb, np, 1);     // 1 + 6 + 1 = 8
        g.Heads({vp});
        sentence->fChoicePlatform.CMakeChoicePlatform();
    }
    CHOICE_PLATFORM& Platform() { return sentence->fChoicePlatform; }
};

}  // namespace

TEST(AlternateTranslatePinning, TheSmallestExtentWithTwoAnalysesAroundTheSelection) {
    Attachment a;
    AlternateTranslate pinning(a.sentence.get());
    // The prepositional phrase and the noun phrase have one analysis each; the verb phrase two.
    EXPECT_EQ(pinning.CUserToSysExtent(Span(2, 2).start, Span(2, 2).end, 0), kPinOK);
    std::uint16_t start = 0, end = 0;
    EXPECT_EQ(pinning.CGetExtentBounds(&start, &end, 0), kPinOK);
    EXPECT_EQ(EXTENT({start, end}), Span(0, 2));
    EXPECT_EQ(a.Platform().fSystemExtentSet, 1);
    // No tree yet: no Japanese bounds.
    EXPECT_EQ(pinning.CGetExtentBounds(&start, &end, kPinJapanesePositions), kPinNoJapaneseBounds);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    // A selection beyond the sentence is clamped to it.
    EXPECT_EQ(pinning.CUserToSysExtent(40, 900, 0), kPinOK);
    pinning.CGetExtentBounds(&start, &end, 0);
    EXPECT_EQ(EXTENT({start, end}), Span(0, 2));
    // The whole verb phrase selected, but it may not be the answer: nothing encloses it.
    EXPECT_EQ(pinning.CUserToSysExtent(Span(0, 2).start, Span(0, 2).end, kPinExcludeEqual), kPinNotAmbiguous);
}

TEST(AlternateTranslatePinning, NoAmbiguityMeansNoSystemExtent) {
    auto s = handGraphSentence(2, 20);
    HandGraph g(*s);
    ALLP_TOP* a = g.Top("N", 0, 0);
    g.Leaf(a, 1);
    ALLP_TOP* b = g.Top("N", 1, 1);
    g.Leaf(b, 1);
    ALLP_TOP* np = g.Top("NP", 0, 1);
    g.Binary(np, a, b, 1);
    g.Heads({np});
    s->fChoicePlatform.CMakeChoicePlatform();
    AlternateTranslate pinning(s.get());
    EXPECT_EQ(pinning.CUserToSysExtent(0, 1, 0), kPinNotAmbiguous);
    EXPECT_EQ(s->fChoicePlatform.fSystemExtentSet, 0);

    // A sentence that keeps one parse has no choices at all.
    auto best = handGraphSentence(2, 1);
    HandGraph h(*best);
    ALLP_TOP* w = h.Top("N", 0, 1);
    h.Leaf(w, 1);
    h.Leaf(w, 2);
    h.Heads({w});
    best->fChoicePlatform.CMakeChoicePlatform();
    AlternateTranslate none(best.get());
    EXPECT_EQ(none.CUserToSysExtent(0, 1, 0), kPinNotAmbiguous);
}

TEST(AlternateTranslatePinning, TwoTopsWithOneAnalysisEachMakeAnExtentAmbiguous) {
    auto s = handGraphSentence(2, 20);
    HandGraph g(*s);
    ALLP_TOP* a = g.Top("N", 0, 0);
    g.Leaf(a, 1);
    ALLP_TOP* b = g.Top("N", 1, 1);
    g.Leaf(b, 1);
    ALLP_TOP* np = g.Top("NP", 0, 1);
    g.Binary(np, a, b, 1);
    ALLP_TOP* s1 = g.Top("S", 0, 1);
    g.Unary(s1, np, 2);
    ALLP_TOP* s2 = g.Top("Q1", 0, 1);
    g.Binary(s2, a, b, 0.5f);
    g.Heads({s1, s2});
    s->fChoicePlatform.CMakeChoicePlatform();
    AlternateTranslate pinning(s.get());
    EXPECT_EQ(pinning.CUserToSysExtent(Span(0, 0).start, Span(0, 0).end, 0), kPinOK);
    std::uint16_t start = 0, end = 0;
    pinning.CGetExtentBounds(&start, &end, 0);
    EXPECT_EQ(EXTENT({start, end}), Span(0, 1));
}

TEST(AlternateTranslatePinning, CandidatesByTheirSpanThenTheirOverhang) {
    // Words of their own widths: w0 1-4, w1 5-6, w2 7-8, w3 9-12, w4 13-30.
    auto s = std::make_unique<Sentence>();
    std::vector<PreparsedWord> words = makeWords("w0 w1 w2 w3 w4");
    const std::uint16_t at[][2] = {{1, 4}, {5, 6}, {7, 8}, {9, 12}, {13, 30}};
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i].start = at[i][0];
        words[i].end = at[i][1];
    }
    loadWords(*s, words);
    HandGraph g(*s);
    ALLP_TOP* left = g.Top("NP", 0, 2);    // 1-8: overhangs the selection 5-7 by 4 at its start
    ALLP_TOP* right = g.Top("NP", 1, 3);   // 5-12: by 5 at its end
    ALLP_TOP* wide = g.Top("NP", 0, 4);
    ALLP_TOP* narrow = g.Top("NP", 1, 2);  // 5-8
    AlternateTranslate pinning(s.get());
    const EXTENT selection{5, 7};
    pinning.CheckUserExtent(right, 2, selection);
    EXPECT_TRUE(pinning.Found());
    EXPECT_EQ(pinning.FoundExtent(), (EXTENT{5, 12}));
    pinning.CheckUserExtent(left, 2, selection);   // same span, less overhang
    EXPECT_EQ(pinning.FoundExtent(), (EXTENT{1, 8}));
    pinning.CheckUserExtent(right, 2, selection);  // more overhang: ignored
    pinning.CheckUserExtent(left, 2, selection);   // a full tie: the first stays (and is itself)
    EXPECT_EQ(pinning.FoundExtent(), (EXTENT{1, 8}));
    pinning.CheckUserExtent(wide, 2, selection);   // a larger span: ignored
    EXPECT_EQ(pinning.FoundExtent(), (EXTENT{1, 8}));
    // A smaller span with one analysis is only noted; met a second time it is taken.
    pinning.CheckUserExtent(narrow, 1, selection);
    EXPECT_EQ(pinning.FoundExtent(), (EXTENT{1, 8}));
    pinning.CheckUserExtent(narrow, 1, selection);
    EXPECT_EQ(pinning.FoundExtent(), (EXTENT{5, 8}));
}

TEST(AlternateTranslatePinning, ConsideringOrdersTheAnalysesIntoTheChoices) {
    Attachment a;
    AlternateTranslate pinning(a.sentence.get());
    ASSERT_EQ(pinning.CUserToSysExtent(Span(2, 2).start, Span(2, 2).end, 0), kPinOK);
    std::uint16_t count = 99;
    EXPECT_EQ(pinning.CConsiderPin(&count), kPinOK);
    EXPECT_EQ(count, 2);
    CHOICE_PLATFORM& p = a.Platform();
    EXPECT_EQ(p.fNumChoices, 2);
    EXPECT_EQ(p.fPinPending, 1);
    EXPECT_EQ(p.fPinConsideration, 1);
    EXPECT_EQ(HeadScores(p, 3), (std::vector<float>{8, 7.5f, kNoScore}));
    EXPECT_EQ(pinning.NumTops(), 2);
    EXPECT_EQ(pinning.Top(0).top, a.vp);
    EXPECT_EQ(p.fOrder[0], 0);
    EXPECT_EQ(p.fOrder[1], 1);
    EXPECT_EQ(pinning.CIsAmbiguous(), kPinOK);

    // Choice 1 is the verb attachment: the head's second slot leads to the verb phrase's second
    // analysis, made by its first alternative.
    EXPECT_EQ(pinning.CSetCurrChoice(1), kPinOK);
    EXPECT_EQ(p.fCurrentChoice, 1);
    const SINDEX head = p.fBest[1];
    EXPECT_EQ(SIndexNode(head), 0);
    const SavedParses vpRecord = p.Record(a.vp->serial);
    const SINDEX chosen = vpRecord.choices[SIndexRank(head)];
    EXPECT_EQ(SIndexNode(chosen), 0);  // the verb attachment's alternative, the first
}

TEST(AlternateTranslatePinning, APinKeepsItsChoiceAndAnUnpinGivesTheSpanBack) {
    Attachment a;
    AlternateTranslate pinning(a.sentence.get());
    ASSERT_EQ(pinning.CUserToSysExtent(Span(2, 2).start, Span(2, 2).end, 0), kPinOK);
    std::uint16_t count = 0;
    pinning.CConsiderPin(&count);
    ASSERT_EQ(count, 2);
    CHOICE_PLATFORM& p = a.Platform();

    EXPECT_EQ(pinning.CPin(1), kPinOK);
    EXPECT_EQ(HeadScores(p, 2), (std::vector<float>{7.5f, kNoScore}));
    EXPECT_EQ(pinning.CIsAmbiguous(), kPinNotAmbiguous);
    EXPECT_EQ(p.fPins, (std::vector<EXTENT>{Span(0, 2)}));
    EXPECT_EQ(p.fPinPending, 0);
    EXPECT_EQ(p.fPinConsideration, 0);
    EXPECT_EQ(p.fSystemExtentSet, 0);
    EXPECT_EQ(pinning.ShowPinningExtent(false), p.fPins);
    // Without a tree the pins have no Japanese extent.
    EXPECT_EQ(pinning.ShowPinningExtent(true), (std::vector<EXTENT>{EXTENT{}}));
    // A selection inside the pin maps to it, and the pinned span has one analysis now.
    EXPECT_EQ(pinning.CUserToSysExtent(Span(1, 1).start, Span(1, 1).end, 0), kPinNotAmbiguous);
    // A Japanese selection finds no pin without a Japanese extent, nor a tree to search.
    EXPECT_EQ(pinning.CUserToSysExtent(0, 2, kPinJapanesePositions), kPinNotAmbiguous);

    EXPECT_EQ(pinning.CUnpin(Span(1, 1).start, Span(1, 1).end, 0), kPinOK);
    EXPECT_TRUE(p.fPins.empty());
    EXPECT_EQ(HeadScores(p, 3), (std::vector<float>{8, 7.5f, kNoScore}));
    EXPECT_EQ(Scores(p, a.vp->serial), (std::vector<float>{8, 7.5f}));
    EXPECT_EQ(pinning.CUnpin(Span(1, 1).start, Span(1, 1).end, 0), kPinNoPinnedExtent);
}

TEST(AlternateTranslatePinning, UnconsideringPutsTheSentenceBack) {
    Attachment a;
    AlternateTranslate pinning(a.sentence.get());
    ASSERT_EQ(pinning.CUserToSysExtent(Span(2, 2).start, Span(2, 2).end, 0), kPinOK);
    std::uint16_t count = 0;
    pinning.CConsiderPin(&count);
    EXPECT_EQ(pinning.CUnconsiderPin(), kPinOK);
    CHOICE_PLATFORM& p = a.Platform();
    EXPECT_TRUE(p.fPins.empty());
    EXPECT_EQ(p.fPinPending, 0);
    EXPECT_EQ(p.fPinConsideration, 0);
    EXPECT_EQ(p.fCurrentChoice, 0);
    EXPECT_EQ(HeadScores(p, 3), (std::vector<float>{8, 7.5f, kNoScore}));
    // Considering again works as the first time did.
    ASSERT_EQ(pinning.CUserToSysExtent(Span(2, 2).start, Span(2, 2).end, 0), kPinOK);
    pinning.CConsiderPin(&count);
    EXPECT_EQ(count, 2);
}

TEST(AlternateTranslatePinning, TopScoresKeepDiscoveryOrderOnTiesAndRefuseTiesWhenFull) {
    auto s = handGraphSentence(1, 2);
    HandGraph g(*s);
    ALLP_TOP* a = g.Top("N", 0, 0);
    g.Leaf(a, 1);
    ALLP_TOP* b = g.Top("N", 0, 0);
    g.Leaf(b, 1);
    g.Heads({a, b});
    s->fChoicePlatform.CMakeChoicePlatform();
    AlternateTranslate pinning(s.get());
    EXPECT_EQ(pinning.MakesTopList(2, 0, a), 1);
    EXPECT_EQ(pinning.MakesTopList(2, 1, b), 1);
    EXPECT_EQ(pinning.Top(0).top, a);
    EXPECT_EQ(pinning.Top(1).top, b);
    EXPECT_EQ(pinning.MakesTopList(2, 2, b), 0);  // full, and not better than the last
    EXPECT_EQ(pinning.MakesTopList(3, 3, b), 1);  // better: the last goes
    EXPECT_EQ(pinning.Top(0).sindex, 3);
    EXPECT_EQ(pinning.Top(1).top, a);
    EXPECT_EQ(pinning.NumTops(), 2);
}

TEST(AlternateTranslatePinning, OneOrNoAnalysisOfTheSystemExtent) {
    auto s = handGraphSentence(2, 20);
    HandGraph g(*s);
    ALLP_TOP* w0 = g.Top("N", 0, 0);
    g.Leaf(w0, 1);
    ALLP_TOP* w1 = g.Top("N", 1, 1);
    g.Leaf(w1, 2);
    ALLP_TOP* head = g.Top("NP", 0, 1);
    g.Binary(head, w0, w1, 0.5f);
    g.Heads({head});
    s->fChoicePlatform.CMakeChoicePlatform();
    AlternateTranslate pinning(s.get());
    s->fChoicePlatform.fSystemExtent = Span(0, 0);
    std::uint16_t count = 99;
    pinning.CConsiderPin(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(HeadScores(s->fChoicePlatform, 2), (std::vector<float>{3.5f, kNoScore}));
    EXPECT_EQ(pinning.CIsAmbiguous(), kPinNotAmbiguous);

    s->fChoicePlatform.fSystemExtent = EXTENT{100, 120};  // no top there
    pinning.CConsiderPin(&count);
    EXPECT_EQ(count, 0);
}

TEST(AlternateTranslatePinning, AColumnThatReachesNoHeadComesLastAndIsNotOffered) {
    // Words 0-2; the system extent 1-2 has three analyses: two of A (5 and 4) and one of B
    // (10). B is only reached through an alternative whose two daughters both hold the
    // system extent, so the best analysis of the extent leads to no whole parse.
    auto s = handGraphSentence(3, 20);
    HandGraph g(*s);
    ALLP_TOP* w0 = g.Top("N", 0, 0);
    g.Leaf(w0, 0);
    ALLP_TOP* a = g.Top("NP", 1, 2);
    g.Leaf(a, 5);
    g.Leaf(a, 4);
    ALLP_TOP* b = g.Top("NP", 1, 2);
    g.Leaf(b, 10);
    ALLP_TOP* x = g.Top("NP", 0, 2);
    g.Leaf(x, 0);
    ALLP_TOP* head = g.Top("S", 0, 2);
    g.Binary(head, w0, a, 0);
    g.Binary(head, x, b, 0);
    g.Heads({head});
    s->fChoicePlatform.CMakeChoicePlatform();
    AlternateTranslate pinning(s.get());
    ASSERT_EQ(pinning.CUserToSysExtent(Span(1, 2).start, Span(1, 2).end, 0), kPinOK);
    std::uint16_t count = 0;
    pinning.CConsiderPin(&count);
    EXPECT_EQ(pinning.NumTops(), 3);
    EXPECT_EQ(pinning.Top(0).top, b);
    EXPECT_EQ(count, 2);
    const CHOICE_PLATFORM& p = s->fChoicePlatform;
    EXPECT_EQ(HeadScores(p, 3), (std::vector<float>{5, 4, kNoScore}));
    EXPECT_EQ(p.fOrder[0], 1);
    EXPECT_EQ(p.fOrder[1], 2);
    EXPECT_EQ(p.fOrder[2], 0);
}
