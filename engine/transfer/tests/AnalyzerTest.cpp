#include "engine/transfer/Analyzer.h"

#include "engine/transfer/tests/TestTrees.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace test_trees;

namespace {

// A constituent: a category, optionally a label the node's Japanese must equal, and its modes.
struct Constit {
    Constit(const char* c, const char* l = "", int m = kMatchAdjacent, int a = kAdvanceNone)
        : category(c), label(l), matchMode(m), advance(a) {}
    std::string category;
    std::string label;
    int matchMode;
    int advance;
};

// The labels (or category names) of the slots of every match, in the order of the matches.
using Matches = std::vector<std::vector<std::string>>;

std::string LabelOf(const PARSED_NODE* node) {
    if (!node) return "-";
    if (node->japanese) return node->japanese;
    return POS_E_SourceName(node->category);
}

class ScriptActor {
public:
    ScriptActor(std::vector<Constit> constits, Matches* matches) : fConstits(std::move(constits)), fMatches(matches) {}

    int Match(PARSED_NODE* node, unsigned index) {
        const Constit& c = fConstits.at(index);
        if (node->category != Cat(c.category)) return 0;
        if (!c.label.empty() && (!node->japanese || c.label != node->japanese)) return 0;
        return 1;
    }
    int GetMatchMode(unsigned index) { return fConstits.at(index).matchMode; }
    int GetAdvanceMode(unsigned index) { return fConstits.at(index).advance; }
    unsigned ConstituentCount() const { return static_cast<unsigned>(fConstits.size()); }
    void PerformActions(PARSED_NODE** slots) {
        std::vector<std::string> match;
        for (std::size_t i = 0; i < fConstits.size(); ++i) match.push_back(LabelOf(slots[i]));
        fMatches->push_back(match);
    }

private:
    std::vector<Constit> fConstits;
    Matches* fMatches;
};

// The same with a skip flag, as the analysis-code actor has.
class SkipFlagActor : public ScriptActor {
public:
    SkipFlagActor(std::vector<Constit> constits, Matches* matches, bool skip)
        : ScriptActor(std::move(constits), matches), fSkip(skip) {}
    bool SkipFlag() const { return fSkip; }

private:
    bool fSkip;
};

Matches RunForward(const std::string& tree, std::vector<Constit> constits) {
    Tree t(tree);
    Matches matches;
    Analyzer<ScriptActor> analyzer(ScriptActor(std::move(constits), &matches));
    analyzer.MatchFirstConstit(t.root);
    return matches;
}

}  // namespace

TEST(Analyzer, OneConstituentMatchesEveryAcceptingNodeInPreorderAndPostorder) {
    const char* tree = "(NP (N:a) (PP (PREP:p) (NP (N:b))) (N:c))";
    EXPECT_EQ(RunForward(tree, {{"N"}}), (Matches{{"a"}, {"b"}, {"c"}}));
    EXPECT_EQ(RunForward(tree, {{"NP"}}), (Matches{{"NP"}, {"NP"}}));

    Tree t(tree);
    Matches matches;
    Analyzer<ScriptActor> analyzer(ScriptActor({{"NP"}}, &matches));
    analyzer.MatchFirstConstit_DepthFirst(t.root);
    ASSERT_EQ(matches.size(), 2u);
    // Postorder: the inner NP before the root.
    Matches order;
    Analyzer<ScriptActor> byLabel(ScriptActor({{"N"}}, &order));
    byLabel.MatchFirstConstit_DepthFirst(t.root);
    EXPECT_EQ(order, (Matches{{"a"}, {"b"}, {"c"}}));
}

TEST(Analyzer, PostorderVisitsChildrenBeforeParentsAndEndsWithTheRoot) {
    Tree t("(S (NP:np1 (NP:np2)) (VP:vp (NP:np3)))");
    Matches matches;
    std::vector<std::string> visited;
    struct Recorder {
        std::vector<std::string>* visited;
        int Match(PARSED_NODE* node, unsigned) {
            visited->push_back(LabelOf(node));
            return 0;
        }
        int GetMatchMode(unsigned) { return 0; }
        int GetAdvanceMode(unsigned) { return 0; }
        void PerformActions(PARSED_NODE**) {}
    };
    Analyzer<Recorder> analyzer(Recorder{&visited});
    analyzer.MatchFirstConstit_DepthFirst(t.root);
    EXPECT_EQ(visited, (std::vector<std::string>{"np2", "np1", "np3", "vp", "S"}));
    visited.clear();
    analyzer.MatchFirstConstit(t.root);
    EXPECT_EQ(visited, (std::vector<std::string>{"S", "np1", "np2", "vp", "np3"}));
}

TEST(Analyzer, AdjacentConstituentLiesOnTheLeftEdgeOfTheFollowingMaterial) {
    struct Case {
        const char* tree;
        std::vector<Constit> pattern;
        Matches expected;
    } cases[] = {
        // The next sibling itself, or any depth down its left edge.
        {"(NP (ADJ:a) (N:b))", {{"ADJ"}, {"N"}}, {{"a", "b"}}},
        {"(NP (ADJ:a) (NP (NP (N:b) (N:c))))", {{"ADJ"}, {"N"}}, {{"a", "b"}}},
        // Not a node that is not on the left edge.
        {"(NP (ADJ:a) (NP (ART:x) (N:c)))", {{"ADJ"}, {"N"}}, {}},
        // Climbing: the material after the last child of a phrase.
        {"(S (NP (ADJ:a)) (VP (N:b)))", {{"ADJ"}, {"N"}}, {{"a", "b"}}},
        // Quote marks and deleted nodes between them do not break adjacency.
        {"(NP (ADJ:a) (CLOSEQ (N:hidden)) (GONE) (OPENQ) (N:b))", {{"ADJ"}, {"N"}}, {{"a", "b"}}},
        // Without an advance mode nothing follows the root.
        {"(NP (N:b))", {{"NP"}, {"N"}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(RunForward(c.tree, c.pattern), c.expected) << c.tree;
}

TEST(Analyzer, GapSearchesEveryLaterNodeAndBacktracksToTheFirstCombination) {
    const char* tree = "(S (NP (ADJ:a) (N:n1)) (VP (ADV:x) (NP (N:n2))) (N:n3))";
    EXPECT_EQ(RunForward(tree, {{"ADJ"}, {"N", "", kMatchGap}}), (Matches{{"a", "n1"}}));
    EXPECT_EQ(RunForward(tree, {{"ADJ"}, {"N", "n3", kMatchGap}}), (Matches{{"a", "n3"}}));
    EXPECT_EQ(RunForward(tree, {{"ADJ"}, {"N", "n3"}}), Matches{});
    // Backtracking: the first N after a that is followed adjacently by an N is n2 (then n3).
    EXPECT_EQ(RunForward(tree, {{"ADJ"}, {"N", "", kMatchGap}, {"N"}}), (Matches{{"a", "n2", "n3"}}));
    // Every earlier node is never a candidate.
    EXPECT_EQ(RunForward(tree, {{"ADV"}, {"ADJ", "", kMatchGap}}), Matches{});
}

TEST(Analyzer, GapWithinTheClauseKeepsToTheClauseOfThePreviousConstituent) {
    // b lies outside the S0 that holds a.
    EXPECT_EQ(RunForward("(S (S0 (ADJ:a) (N:x)) (N:b))", {{"ADJ"}, {"N", "b", kMatchGapInClause}}), Matches{});
    EXPECT_EQ(RunForward("(S (S0 (ADJ:a) (N:x)) (N:b))", {{"ADJ"}, {"N", "b", kMatchGap}}), (Matches{{"a", "b"}}));
    // Leaving a clause of the same category as the previous constituent's own node is allowed.
    EXPECT_EQ(RunForward("(VP (S0 (S0:p) (N:x)) (N:b))", {{"S0", "p"}, {"N", "b", kMatchGapInClause}}), (Matches{{"p", "b"}}));
    EXPECT_EQ(RunForward("(VP (S (S0:p) (N:x)) (N:b))", {{"S0", "p"}, {"N", "b", kMatchGapInClause}}), Matches{});
    // A nested clause entered on the way: searched when the previous constituent was found by
    // a plain search ...
    EXPECT_EQ(RunForward("(S0 (ADJ:a) (RC1 (N:b)))", {{"ADJ"}, {"N", "", kMatchGapInClause}}), (Matches{{"a", "b"}}));
    // ... but not when the same node was offered first and was not transparent.
    EXPECT_EQ(RunForward("(S0 (ADJ:a) (RC1 (N:b)))", {{"ADJ", "", kMatchAdjacent, kAdvanceKeepNode}, {"N", "", kMatchGapInClause}}),
              Matches{});
    EXPECT_EQ(RunForward("(S0 (ADJ:a) (RC1 (N:b)) (N:c))", {{"ADJ", "", kMatchAdjacent, kAdvanceKeepNode}, {"N", "", kMatchGapInClause}}),
              (Matches{{"a", "c"}}));
}

TEST(Analyzer, OptionalConstituentMayBeAbsentOrRepeatAndLeavesItsSlotEmpty) {
    const std::vector<Constit> pattern = {{"ART"}, {"ADJ", "", kMatchOptionalRepeat}, {"N"}};
    EXPECT_EQ(RunForward("(NP (ART:t) (N:n))", pattern), (Matches{{"t", "-", "n"}}));
    EXPECT_EQ(RunForward("(NP (ART:t) (ADJ:a1) (ADJ:a2) (N:n))", pattern), (Matches{{"t", "-", "n"}}));
    EXPECT_EQ(RunForward("(NP (ART:t) (ADJ:a1) (ADV:x) (N:n))", pattern), Matches{});
    // An optional last constituent.
    EXPECT_EQ(RunForward("(NP (ART:t))", {{"ART"}, {"ADJ", "", kMatchOptionalRepeat}}), (Matches{{"t", "-"}}));
}

TEST(Analyzer, AdvanceModesOfferTheSameNodeFirst) {
    // Advance mode 1 on constituent 1: the node of constituent 0 itself.
    EXPECT_EQ(RunForward("(NP (N:a) (N:b))", {{"N", "a"}, {"N", "", kMatchAdjacent, kAdvanceOnPrevious}}), (Matches{{"a", "a"}}));
    // Advance mode 2 on constituent 0 does the same for constituent 1.
    EXPECT_EQ(RunForward("(NP (N:a) (N:b))", {{"N", "a", kMatchAdjacent, kAdvanceKeepNode}, {"N"}}), (Matches{{"a", "a"}}));
    // When the same node is refused, an adjacent search only goes on past a transparent node.
    EXPECT_EQ(RunForward("(NP (N:a) (N:b))", {{"N", "a", kMatchAdjacent, kAdvanceKeepNode}, {"N", "b"}}), Matches{});
    EXPECT_EQ(RunForward("(NP (N:a) (N:b))", {{"N", "a", kMatchAdjacent, kAdvanceKeepNode}, {"N", "b", kMatchGap}}),
              (Matches{{"a", "b"}}));
    EXPECT_EQ(RunForward("(NP (GONE:g) (N:b))", {{"GONE", "g", kMatchAdjacent, kAdvanceKeepNode}, {"N", "b"}}),
              (Matches{{"g", "b"}}));
    // The root may be matched again by the next constituent only through an advance mode.
    EXPECT_EQ(RunForward("(NP (N:b))", {{"NP"}, {"NP", "", kMatchAdjacent, kAdvanceOnPrevious}}), (Matches{{"NP", "NP"}}));
}

TEST(Analyzer, FiveSkipIsSteppedOverOnlyWhileTheSkipFlagIsSet) {
    const char* tree = "(NP (ADJ:a) (5SKIP (N:inner)) (N:b))";
    for (bool skip : {true, false}) {
        Tree t(tree);
        Matches matches;
        Analyzer<SkipFlagActor> analyzer(SkipFlagActor({{"ADJ"}, {"N"}}, &matches, skip));
        analyzer.MatchFirstConstit(t.root);
        EXPECT_EQ(matches, (Matches{{"a", skip ? "b" : "inner"}})) << skip;
    }
    // An actor without a skip flag always steps over it.
    EXPECT_EQ(RunForward(tree, {{"ADJ"}, {"N"}}), (Matches{{"a", "b"}}));
}

namespace {

// A pattern read from its end: constituent 0 is the node itself, the others precede it.
class ReverseActor : public ScriptActor {
public:
    using ScriptActor::ScriptActor;
    bool SkipFlag() const { return false; }  // ignored by reverse searches
};

Matches RunReverse(const std::string& tree, const std::string& startLabel, std::vector<Constit> constits) {
    Tree t(tree);
    Matches matches;
    Analyzer<ReverseActor, true> analyzer(ReverseActor(std::move(constits), &matches));
    PARSED_NODE* start = nullptr;
    std::vector<PARSED_NODE*> stack{t.root};
    while (!start && !stack.empty()) {
        PARSED_NODE* n = stack.back();
        stack.pop_back();
        if (n->japanese && startLabel == n->japanese) start = n;
        if (n->next) stack.push_back(n->next);
        if (n->child) stack.push_back(n->child);
    }
    EXPECT_NE(start, nullptr);
    analyzer.MatchAt(start);
    return matches;
}

}  // namespace

TEST(Analyzer, ReverseSearchWalksLeftAndDownRightEdgesFromTheEndOfThePattern) {
    // Pattern records: 0 the word, 1 and 2 the constituents before it, left to right.
    const std::vector<Constit> pattern = {{"VP", "w"}, {"ADV"}, {"NP"}};
    // Slots are in matching order: slot 1 holds the node next to the word (record 2).
    EXPECT_EQ(RunReverse("(S (ADV:x) (NP:o) (VP:w))", "w", pattern), (Matches{{"w", "o", "x"}}));
    // Down the right edge of the preceding material.
    EXPECT_EQ(RunReverse("(S (ADV:x) (PP (NP:o)) (VP:w))", "w", pattern), (Matches{{"w", "o", "x"}}));
    // Adjacent means immediately before: the PREP stands between the NP and the ADV.
    EXPECT_EQ(RunReverse("(S (ADV:x) (PP (PREP:p) (NP:o)) (VP:w))", "w", pattern), Matches{});
    // Climbing when the word is a first child.
    EXPECT_EQ(RunReverse("(S (ADV:x) (NP:o) (VP (VP:w) (N:n)))", "w", pattern), (Matches{{"w", "o", "x"}}));
    // Not to the right.
    EXPECT_EQ(RunReverse("(S (VP:w) (ADV:x) (NP:o))", "w", pattern), Matches{});
    // 5SKIP is always stepped over, whatever the actor's skip flag.
    EXPECT_EQ(RunReverse("(S (ADV:x) (NP:o) (5SKIP (NP:hidden)) (VP:w))", "w", pattern), (Matches{{"w", "o", "x"}}));
    // A gap lets other nodes stand between.
    EXPECT_EQ(RunReverse("(S (ADV:x) (N:n) (NP:o) (VP:w))", "w", {{"VP", "w"}, {"ADV", "", kMatchGap}, {"NP"}}),
              (Matches{{"w", "o", "x"}}));
}

TEST(Analyzer, ActionsChangeTheTreeTheWalkGoesOnOver) {
    // Every N gets a copy of itself inserted after it; the copies match too, so the walk would
    // never end without its limit.
    struct Copier : AnalyzeMatcherActor {
        int Match(PARSED_NODE* node, unsigned) { return node->category == Cat("N"); }
        void PerformActions(PARSED_NODE** slots) {
            PARSED_NODE* copy = new PARSED_NODE(*slots[0]);
            copy->next = slots[0]->next;
            if (copy->next) copy->next->back = copy;
            slots[0]->next = copy;
            copy->back = slots[0];
        }
    };
    Tree t("(NP (N:a))");
    Analyzer<Copier> analyzer(Copier{});
    analyzer.MatchFirstConstit(t.root);
    int count = 0;
    for (PARSED_NODE* n = t.root->child; n; n = n->next) ++count;
    EXPECT_EQ(count, static_cast<int>(Analyzer<Copier>::kMaxMatchesPerWalk) + 1);
}

TEST(Analyzer, FeatureCharsMatchComparesLetterByLetter) {
    struct Case {
        const char* pattern;
        const char* features;
        bool expected;
    } cases[] = {
        {"", "", true},          {"", "ABC", true},        {"A", "", false},        {"ABC", "ABC", true},
        {"ABD", "ABC", false},   {"&*@XYZ", "ABCDEF", true}, {"C", "C", true},        {"C", "P", true},
        {"C", "S", true},        {"C", "X", false},        {"P", "C", true},        {"P", "P", true},
        {"P", "S", false},       {"S", "C", true},         {"S", "S", true},        {"S", "P", false},
        {"AB", "A", false},      {"A1", "A1xyz", true},    {"a", "A", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FeatureCharsMatch(c.pattern, c.features), c.expected) << c.pattern << " / " << c.features;
}

TEST(Analyzer, ExpandJStringGrowsTheBufferAndKeepsTheText) {
    PARSED_NODE node;
    ExpandJString(&node, "abc");
    ASSERT_NE(node.japanese, nullptr);
    EXPECT_STREQ(node.japanese, "");
    std::strcat(node.japanese, "abc");
    ExpandJString(&node, "defg");
    EXPECT_STREQ(node.japanese, "abc");
    std::strcat(node.japanese, "defg");
    EXPECT_STREQ(node.japanese, "abcdefg");
}

TEST(Analyzer, CopyListHandsOutEachCopyOnceAndFreshNodesOtherwise) {
    Tree t("(NP (N:a (ADJ:x)) (N:b))");
    PARSED_NODE* a = t.Find("N");
    CopyList copies;
    copies.Store(1, a);
    copies.Store(2, a->next);
    copies.Store(6, a);  // no such copy number

    PARSED_NODE* first = copies.GetAdjoinableNode(21, "1");
    ASSERT_NE(first, nullptr);
    // A copy of the node and its subtree, without its following siblings.
    EXPECT_EQ(Show(first), "(N:a (ADJ:x))");
    EXPECT_NE(first->child, a->child);
    EXPECT_EQ(first->back, nullptr);
    EXPECT_EQ(copies.GetAdjoinableNode(21, "1"), nullptr);
    FreeSubtree(first);

    PARSED_NODE* fresh = copies.GetAdjoinableNode(20, "2");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->category, 0u);
    EXPECT_EQ(fresh->japanese, nullptr);
    EXPECT_EQ(fresh->sourceExtent, EXTENT{});
    EXPECT_EQ(fresh->targetExtent, EXTENT{});
    FreeSubtree(fresh);
    // Copy 2 is never handed out: the list frees it.
}
