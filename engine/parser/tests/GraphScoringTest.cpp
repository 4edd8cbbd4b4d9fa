// Scoring hand-built graphs into the choice platform, and walking them.
#include "engine/parser/HitLimitException.h"
#include "engine/parser/ScoreGraph.h"
#include "engine/parser/tests/ChartTestSupport.h"
#include "engine/parser/tests/HandGraph.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

// Small parse graphs with known scores are run through the choice platform and the graph walker,
// and the outcome is compared with results worked out by hand. A scoring test builds tops and
// alternatives with HandGraph, links the heads into the sentence, calls CMakeChoicePlatform, and
// then reads records by the serial number each node received when it was built. The walking tests
// subclass GraphWalker to log its callbacks and steer the walk through their return values. Walks
// leave flags on the tops, so a second walk over the same graph depends on those flags being
// cleared first. The HandGraph holds the nodes and has to stay alive while they are read.
std::vector<float> scoresOf(const CHOICE_PLATFORM& platform, std::int32_t serial) {
    SavedParses record = platform.Record(serial);
    std::vector<float> scores;
    // A score above kNoAnalysisAbove ends the list. The bound also lets the slot at index
    // KeptParses be read, so a record holding one live score too many shows up as an extra element
    // instead of being cut off.
    for (unsigned k = 0; k <= platform.KeptParses() && record.scores[k] <= kNoAnalysisAbove; ++k)
        scores.push_back(record.scores[k]);
    return scores;
}

// The caller passes n because the choices are copied without looking for an end mark; ask only for
// as many as the record has live scores.
std::vector<SINDEX> choicesOf(const CHOICE_PLATFORM& platform, std::int32_t serial, std::size_t n) {
    SavedParses record = platform.Record(serial);
    return std::vector<SINDEX>(record.choices, record.choices + n);
}

// The node index sits above the five rank bits, so sindex(1, 0) is 32 and sindex(1, 1) is 33. In a
// top's record the node is the position of the alternative; in fBest it is the position of the
// head.
SINDEX sindex(std::uint16_t node, std::uint16_t rank) {
    SINDEX s;
    PackSIndex(&s, node, rank);
    return s;
}

}  // namespace

TEST(GraphScoring, BinaryAlternativeKeepsTheBestSumsOfItsDaughters) {
    auto s = handGraphSentence(2, 2);
    HandGraph g(*s);
    ALLP_TOP* left = g.Top("N", 0, 0);
    g.Leaf(left, 3);
    g.Leaf(left, 1);
    ALLP_TOP* right = g.Top("N", 1, 1);
    g.Leaf(right, 2);
    g.Leaf(right, 0.5f);
    ALLP_TOP* np = g.Top("NP", 0, 1);
    // The daughters offer 3 + 2, 3 + 0.5, 1 + 2 and 1 + 0.5. With two parses kept, 5 and 3.5
    // survive, and adding 0.25 gives 5.25 and 3.75.
    ALLP_SOURCE* pair = g.Binary(np, left, right, 0.25f);
    g.Heads({np});
    // The heads must be linked by now, since scoring starts from the sentence's roots.
    s->fChoicePlatform.CMakeChoicePlatform();
    const CHOICE_PLATFORM& p = s->fChoicePlatform;
    ASSERT_TRUE(p.IsMade());

    EXPECT_EQ(scoresOf(p, left->serial), (std::vector<float>{3, 1}));
    // Each leaf is an alternative with a single parse, so the two entries differ in node and both
    // have rank 0.
    EXPECT_EQ(choicesOf(p, left->serial, 2), (std::vector<SINDEX>{sindex(0, 0), sindex(1, 0)}));
    // Of 5, 3.5, 3 and 1.5 the two best, then the alternative's own score.
    EXPECT_EQ(scoresOf(p, pair->serial), (std::vector<float>{5.25f, 3.75f}));
    // The unique best sum is rank 0 in both daughters; the next is rank 1 of the second.
    EXPECT_EQ(choicesOf(p, pair->serial, 2), (std::vector<SINDEX>{0x0000, 0x0100}));
    EXPECT_EQ(scoresOf(p, np->serial), (std::vector<float>{5.25f, 3.75f}));
    // Both parses come from the one alternative, node 0, and differ only in rank. The
    // alternative's own record above uses another layout, with one byte of rank for each daughter.
    EXPECT_EQ(choicesOf(p, np->serial, 2), (std::vector<SINDEX>{sindex(0, 0), sindex(0, 1)}));
    // The third slot is the end mark after the two kept scores.
    EXPECT_EQ(std::vector<float>(p.fBestScore, p.fBestScore + 3), (std::vector<float>{5.25f, 3.75f, kNoScore}));
    EXPECT_EQ(std::vector<SINDEX>(p.fBest, p.fBest + 2), (std::vector<SINDEX>{sindex(0, 0), sindex(0, 1)}));
}

TEST(GraphScoring, UnaryAlternativeAddsItsScoreToEveryLiveParse) {
    auto s = handGraphSentence(1, 3);
    HandGraph g(*s);
    ALLP_TOP* word = g.Top("N", 0, 0);
    g.Leaf(word, 4);
    g.Leaf(word, 2);
    ALLP_TOP* np = g.Top("NP", 0, 0);
    // A negative score lowers both parses alike: 4 - 1 = 3 and 2 - 1 = 1. Three parses may be kept
    // but only two exist, so the lists must end after two.
    ALLP_SOURCE* up = g.Unary(np, word, -1);
    g.Heads({np});
    s->fChoicePlatform.CMakeChoicePlatform();
    EXPECT_EQ(scoresOf(s->fChoicePlatform, up->serial), (std::vector<float>{3, 1}));
    EXPECT_EQ(scoresOf(s->fChoicePlatform, np->serial), (std::vector<float>{3, 1}));
}

TEST(GraphScoring, TiesGoToTheEarlierNodeAndDeadNodesTakeNoIndex) {
    auto s = handGraphSentence(1, 3);
    HandGraph g(*s);
    // A head without analysis: its only alternative leads to a top with none.
    ALLP_TOP* nothing = g.Top("N", 0, 0);
    ALLP_TOP* dead = g.Top("S", 0, 0);
    ALLP_SOURCE* deadSource = g.Unary(dead, nothing, 1);
    ALLP_TOP* first = g.Top("S", 0, 0);
    g.Leaf(first, 2);
    ALLP_TOP* second = g.Top("S", 0, 0);
    g.Leaf(second, 2);
    g.Leaf(second, 2);
    g.Heads({dead, first, second});
    s->fChoicePlatform.CMakeChoicePlatform();
    const CHOICE_PLATFORM& p = s->fChoicePlatform;

    // The mark has to reach both levels: the alternative has no daughter parse to add its score
    // to, and the top then has no live alternative.
    EXPECT_TRUE(*p.Record(dead->serial).flags & kRecordNotAChoice);
    EXPECT_TRUE(*p.Record(deadSource->serial).flags & kRecordNotAChoice);
    EXPECT_FALSE(*p.Record(first->serial).flags & kRecordNotAChoice);
    EXPECT_FALSE(*p.Record(second->serial).flags & kRecordNotAChoice);
    // Equal sources of one top keep their order too.
    EXPECT_EQ(choicesOf(p, second->serial, 2), (std::vector<SINDEX>{sindex(0, 0), sindex(1, 0)}));
    // The first live head is node 0; equal scores keep the head order.
    EXPECT_EQ(std::vector<SINDEX>(p.fBest, p.fBest + 3), (std::vector<SINDEX>{sindex(0, 0), sindex(1, 0), sindex(1, 1)}));
    // Exactly three parses exist for three places, so all are kept and the end mark lands in slot
    // 3.
    EXPECT_EQ(std::vector<float>(p.fBestScore, p.fBestScore + 4), (std::vector<float>{2, 2, 2, kNoScore}));
}

TEST(GraphScoring, NodesPushedOutOfTheListKeepTheirIndex) {
    auto s = handGraphSentence(1, 2);
    HandGraph g(*s);
    ALLP_TOP* weak = g.Top("S", 0, 0);
    // This head is placed first and takes node 0. The 5 and 4 of the next head then fill both
    // places, and 0.5 cannot displace either of them.
    g.Leaf(weak, 1);
    ALLP_TOP* strong = g.Top("S", 0, 0);
    g.Leaf(strong, 5);
    g.Leaf(strong, 4);
    ALLP_TOP* weaker = g.Top("S", 0, 0);
    g.Leaf(weaker, 0.5f);
    g.Heads({weak, strong, weaker});
    s->fChoicePlatform.CMakeChoicePlatform();
    const CHOICE_PLATFORM& p = s->fChoicePlatform;
    // The surviving node is still 1 although node 0 has left the list: indexes are handed out on
    // placement and are not renumbered afterwards.
    EXPECT_EQ(std::vector<SINDEX>(p.fBest, p.fBest + 2), (std::vector<SINDEX>{sindex(1, 0), sindex(1, 1)}));
    // Placed first, then pushed out: still a choice with index 0.
    EXPECT_FALSE(*p.Record(weak->serial).flags & kRecordNotAChoice);
    // Never placed.
    EXPECT_TRUE(*p.Record(weaker->serial).flags & kRecordNotAChoice);
}

TEST(GraphScoring, ChoiceIndexesStopAt2047) {
    SINDEX s = 0;
    // 2047 shifted left by five is 0xFFE0, and rank 3 makes it 0xFFE3. It is the largest node that
    // fits above five rank bits in 16 bits.
    PackSIndex(&s, 2047, 3);
    EXPECT_EQ(s, 0xFFE3);
    PackSIndex(&s, 2, 40);  // the rank is not masked: it spills into the node bits
    // 64 | 40 is 104, which reads back as node 3, rank 8 instead of node 2, rank 40. Callers must
    // therefore keep the rank below 32.
    EXPECT_EQ(s, 64 | 40);
    EXPECT_THROW(PackSIndex(&s, 2048, 0), HitLimitException);

    // A head list whose every node improves on the last needs a 2049th index.
    auto sentence = handGraphSentence(1, 2);
    HandGraph g(*sentence);
    std::vector<ALLP_TOP*> heads;
    for (int i = 0; i < 2049; ++i) {
        heads.push_back(g.Top("S", 0, 0));
        // Scores rise from 0 to 2048, so each head beats those before it, gets placed and uses up
        // an index. With falling scores the later heads would not be placed and the limit would
        // not be reached.
        g.Leaf(heads.back(), static_cast<float>(i));
    }
    // Heads takes an initializer list, which a vector cannot supply, so the chain and the root are
    // set by hand.
    for (std::size_t i = 0; i + 1 < heads.size(); ++i) heads[i]->next = heads[i + 1];
    sentence->fGraphRoots = heads.front();
    EXPECT_THROW(sentence->fChoicePlatform.CMakeChoicePlatform(), HitLimitException);
}

namespace {

struct Event {
    std::uint16_t relation;
    const ALLP_TOP* top;
    const ALLP_SOURCE* source;
    std::uint16_t event;
    // Memberwise equality compares tops and sources by address, so an expected event names the
    // very node and not one that looks like it.
    friend bool operator==(const Event&, const Event&) = default;
};

// Records every event; answers true where told to.
class RecordingWalker : public GraphWalker {
public:
    using GraphWalker::GraphWalker;
    // The event is logged before the answer is chosen, so a skipped top or source still leaves its
    // enter event. A source's exit is answered false in all cases.
    bool GraphFunc(std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source, std::uint16_t event) override {
        events.push_back({relation, top, source, event});
        if (event == kWalkTopEnter && top == skipTop) return true;
        if (event == kWalkSourceEnter && source == skipSource) return true;
        if (event == kWalkTopExit && top == trueTop) return true;
        return false;
    }
    // Events pile up across walks; clear the list before checking the next one.
    std::vector<Event> events;
    // Left null, these three match nothing, because the events they are tested against carry a
    // real top or source.
    const ALLP_TOP* skipTop = nullptr;
    const ALLP_SOURCE* skipSource = nullptr;
    const ALLP_TOP* trueTop = nullptr;
};

}  // namespace

TEST(GraphWalking, SharedTopsAreWalkedOncePerWalk) {
    auto s = handGraphSentence(3, 2);
    HandGraph g(*s);
    ALLP_TOP* a = g.Top("N", 0, 0);
    ALLP_SOURCE* aWord = g.Leaf(a, 1);
    ALLP_TOP* b = g.Top("N", 1, 2);
    ALLP_SOURCE* bWord = g.Leaf(b, 1);
    ALLP_TOP* c = g.Top("NP", 1, 2);
    ALLP_SOURCE* cWord = g.Leaf(c, 1);
    ALLP_TOP* head = g.Top("S", 0, 2);
    ALLP_SOURCE* viaB = g.Binary(head, a, b, 0);
    // Top a is a daughter of both alternatives, so the second one must produce events for c but
    // none for a.
    ALLP_SOURCE* viaC = g.Binary(head, a, c, 0);
    g.Heads({head});

    RecordingWalker walker(s.get());
    // The walk is about word 1..2: a lies before it, b and c are it, the head covers it.
    const EXTENT words12{2, 5};
    walker.DoIt(head, words12, 0);
    const std::vector<Event> expected = {
        {kExtentCoversLive, head, nullptr, kWalkTopEnter},
        {kExtentCoversLive, head, viaB, kWalkSourceEnter},
        {kExtentDisjoint, a, nullptr, kWalkTopEnter},
        {kExtentDisjoint, a, aWord, kWalkSourceEnter},
        {kExtentDisjoint, a, aWord, kWalkSourceExit},
        {kExtentDisjoint, a, nullptr, kWalkTopExit},
        {kExtentEqual, b, nullptr, kWalkTopEnter},
        {kExtentEqual, b, bWord, kWalkSourceEnter},
        {kExtentEqual, b, bWord, kWalkSourceExit},
        {kExtentEqual, b, nullptr, kWalkTopExit},
        {kExtentCoversLive, head, viaB, kWalkSourceExit},
        {kExtentCoversLive, head, viaC, kWalkSourceEnter},
        {kExtentEqual, c, nullptr, kWalkTopEnter},
        {kExtentEqual, c, cWord, kWalkSourceEnter},
        {kExtentEqual, c, cWord, kWalkSourceExit},
        {kExtentEqual, c, nullptr, kWalkTopExit},
        {kExtentCoversLive, head, viaC, kWalkSourceExit},
        {kExtentCoversLive, head, nullptr, kWalkTopExit},
    };
    EXPECT_EQ(walker.events, expected);
    // Depth is -1 when no top is being walked, so entries and exits have balanced.
    EXPECT_EQ(walker.Depth(), -1);

    // Walked tops answer at once until their flags are cleared.
    walker.events.clear();
    EXPECT_TRUE(walker.WalkGraph(head));
    EXPECT_TRUE(walker.events.empty());
    // The full event list comes back without a separate ClearFlags call, so DoIt clears the flags
    // itself, whereas WalkGraph honours those it finds.
    walker.DoIt(head, words12, 0);
    EXPECT_EQ(walker.events, expected);
}

TEST(GraphWalking, TrueResultsSkipWhatTheyName) {
    auto s = handGraphSentence(2, 2);
    HandGraph g(*s);
    ALLP_TOP* a = g.Top("N", 0, 0);
    g.Leaf(a, 1);
    ALLP_TOP* b = g.Top("N", 1, 1);
    ALLP_SOURCE* bWord = g.Leaf(b, 1);
    ALLP_TOP* head = g.Top("S", 0, 1);
    ALLP_SOURCE* pair = g.Binary(head, a, b, 0);
    ALLP_SOURCE* single = g.Unary(head, b, 0);
    g.Heads({head});

    RecordingWalker walker(s.get());
    walker.skipTop = a;
    // A source skipped on entry gets no exit event either, and the walk goes on with the head's
    // next alternative.
    walker.skipSource = pair;
    walker.trueTop = b;
    walker.DoIt(head, EXTENT{0, 1}, 0);
    // The skipped pair walks neither daughter, so a is never entered; b is entered through the
    // unary alternative, and its exit's true result is the result of its walk.
    const std::vector<Event> expected = {
        {kExtentCoversLive, head, nullptr, kWalkTopEnter},
        {kExtentCoversLive, head, pair, kWalkSourceEnter},
        {kExtentCoversLive, head, single, kWalkSourceEnter},
        {kExtentDisjoint, b, nullptr, kWalkTopEnter},
        {kExtentDisjoint, b, bWord, kWalkSourceEnter},
        {kExtentDisjoint, b, bWord, kWalkSourceExit},
        {kExtentDisjoint, b, nullptr, kWalkTopExit},
        {kExtentCoversLive, head, single, kWalkSourceExit},
        {kExtentCoversLive, head, nullptr, kWalkTopExit},
    };
    EXPECT_EQ(walker.events, expected);

    // A top whose entry answers true sends nothing more.
    walker.events.clear();
    walker.skipSource = nullptr;
    walker.skipTop = head;
    walker.DoIt(head, EXTENT{0, 1}, 0);
    EXPECT_EQ(walker.events, (std::vector<Event>{{kExtentCoversLive, head, nullptr, kWalkTopEnter}}));
    // The walk of a top answers what its exit answers.
    walker.skipTop = nullptr;
    walker.trueTop = head;
    // WalkGraph answers true at once for a top already walked. Without clearing, the next check
    // could pass without reaching the exit, and the false result expected after it could not
    // appear.
    GraphWalker::ClearFlags(head);
    EXPECT_TRUE(walker.WalkGraph(head));
    walker.trueTop = nullptr;
    GraphWalker::ClearFlags(head);
    EXPECT_FALSE(walker.WalkGraph(head));
}

TEST(GraphWalking, PathsDeeperThan400TopsHitTheLimit) {
    for (int length : {400, 401}) {
        auto s = handGraphSentence(1, 2);
        HandGraph g(*s);
        ALLP_TOP* below = g.Top("N", 0, 0);
        g.Leaf(below, 1);
        // Counting starts at 1 because the leaf top is already on the path, so the chain holds
        // exactly length tops, with the last one built as its head.
        for (int i = 1; i < length; ++i) {
            ALLP_TOP* above = g.Top("NP", 0, 0);
            g.Unary(above, below, 0);
            below = above;
        }
        RecordingWalker walker(s.get());
        if (length == 400) {
            walker.DoIt(below, EXTENT{0, 1}, 0);
            EXPECT_EQ(walker.Depth(), -1);
        } else {
            EXPECT_THROW(walker.DoIt(below, EXTENT{0, 1}, 0), HitLimitException);
        }
    }
}

TEST(GraphWalking, ExtentRelations) {
    auto s = handGraphSentence(1, 2);
    HandGraph g(*s);
    ALLP_TOP* live = g.Top("S", 0, 0);
    g.Leaf(live, 1);
    ALLP_TOP* dead = g.Top("S", 0, 0);
    // This top is scored normally first; its record is then altered by hand further down, which
    // leaves live and dead untouched for the table.
    ALLP_TOP* pinned = g.Top("S", 0, 0);
    g.Leaf(pinned, 1);
    g.Heads({live, dead, pinned});
    s->fChoicePlatform.CMakeChoicePlatform();
    RecordingWalker walker(s.get());

    // Each row holds the node's extent, its top, the walk's extent and the expected relation. The
    // extents are passed in directly, so the top only decides between live and dead, and a null
    // top counts as live. Sharing just an end position is still disjoint, as {6, 9} against {2,
    // 6}, while {3, 8} overlaps without nesting and crosses.
    const std::vector<std::tuple<EXTENT, const ALLP_TOP*, EXTENT, std::uint16_t>> cases = {
        {{2, 5}, live, {2, 5}, kExtentEqual},
        {{3, 5}, live, {2, 5}, kExtentInside},
        {{2, 4}, live, {2, 5}, kExtentInside},
        {{2, 6}, live, {2, 5}, kExtentCoversLive},
        {{2, 6}, dead, {2, 5}, kExtentCoversDead},
        {{1, 5}, live, {2, 5}, kExtentCoversLive},
        {{1, 5}, dead, {2, 5}, kExtentCoversDead},
        {{1, 5}, nullptr, {2, 5}, kExtentCoversLive},
        {{1, 4}, live, {2, 6}, kExtentCrossing},
        {{3, 8}, live, {2, 6}, kExtentCrossing},
        {{7, 9}, live, {2, 6}, kExtentDisjoint},
        {{6, 9}, live, {2, 6}, kExtentDisjoint},
        {{0, 2}, live, {2, 6}, kExtentDisjoint},
    };
    for (const auto& [node, top, walk, relation] : cases)
        EXPECT_EQ(walker.RelateExtents(node, top, walk), relation)
            << "{" << node.start << ", " << node.end << "} against {" << walk.start << ", " << walk.end << "}";

    // A tentative record is live when any of the first scoreCount scores is an analysis.
    SavedParses record = s->fChoicePlatform.Record(pinned->serial);
    *record.flags |= kRecordTentative;
    record.scores[0] = kNoScore;
    record.scores[1] = 3;
    // A null top leaves nothing to walk; the call only sets the score count. With 1, just the
    // empty slot 0 is looked at; with 2, the 3 in slot 1 is found; with 0, no slot is looked at
    // and the top counts as dead.
    walker.DoIt(nullptr, EXTENT{0, 0}, 1);
    EXPECT_EQ(walker.ComputeDomZero(pinned), kExtentCoversDead);
    walker.DoIt(nullptr, EXTENT{0, 0}, 2);
    EXPECT_EQ(walker.ComputeDomZero(pinned), kExtentCoversLive);
    walker.DoIt(nullptr, EXTENT{0, 0}, 0);
    EXPECT_EQ(walker.ComputeDomZero(pinned), kExtentCoversDead);
    // Scoring the top again makes it an ordinary record.
    BaseScoreGraphWalker scorer(s.get());
    scorer.DoIt(pinned, EXTENT{0, 0}, 0);
    EXPECT_FALSE(*record.flags & kRecordTentative);
    // The walker's score count is still 0 from the last call, so a live answer shows that the
    // count matters only for tentative records.
    EXPECT_EQ(walker.ComputeDomZero(pinned), kExtentCoversLive);
}

TEST(GraphWalking, TopExtentRunsFromItsFirstWordToItsLast) {
    auto s = handGraphSentence(4, 2);
    HandGraph g(*s);
    EXTENT extent;
    TopToExtent(g.Top("NP", 1, 3), &extent, *s);
    // Words 1 to 3 start at 2 x 1 = 2 and end at 2 x 3 + 1 = 7; the end is the last position
    // covered, not one past it.
    EXPECT_EQ(extent, (EXTENT{2, 7}));
    TopToExtent(g.Top("N", 0, 0), &extent, *s);
    EXPECT_EQ(extent, (EXTENT{0, 1}));
}
