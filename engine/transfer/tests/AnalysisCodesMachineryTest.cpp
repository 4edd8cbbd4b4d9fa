// The analysis-code machinery on the tests' own rule file (tests/data/analysis_test_rules.txt):
// selection by options, the bitmap, every action and the tests the rule tables use.
#include "engine/transfer/AnalysisCodes.h"

#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/transfer/tests/TestTrees.h"

#include <gtest/gtest.h>

#include <map>

#include <cstring>
#include <string>
#include <vector>

using namespace test_trees;

extern const AnalysisTables kAnalysisTestTables;

namespace {

struct Options {
    int level = PolitenessLevelUserOption::kFormal;
    int you = 0;
    AuxiliaryVerbsUserOption_J aux;
    bool barMark = true;
    bool singleNode = false;
};

// The tree after the test rules ran over it, written back as text.
std::string Analyze(const std::string& text, const Options& options = {}, Dictionary_EX_Temporary* dictionary = nullptr) {
    Tree tree(text, dictionary);
    AnalyzeCodes(kAnalysisTestTables, tree.root, Level(options.level), TranslationOfYouUserOption(options.you),
                 options.aux, options.barMark, options.singleNode);
    return Show(tree.root);
}

}  // namespace

TEST(AnalysisCodesMachinery, PolitenessAndYouFlagsSelectRules) {
    struct Case {
        int level;
        int you;
        const char* expected;
    } cases[] = {
        {21, 0, "(NP (N:informal) (N:all) (N:some) (N:you0))"},
        {22, 0, "(NP (N:polite) (N:all) (N:some) (N:you0))"},
        {23, 1, "(NP (N:formal) (N:all) (N:two) (N:you1))"},
        {22, 2, "(NP (N:polite) (N:all) (N:some) (N:you))"},
    };
    for (const Case& c : cases) {
        Options options;
        options.level = c.level;
        options.you = c.you;
        EXPECT_EQ(Analyze("(NP (N:lv) (N:every) (N:two) (N:you))", options), c.expected) << c.level << " " << c.you;
    }
}

TEST(AnalysisCodesMachinery, OptionMasksAskForFieldValuesAndFlagBytes) {
    const char* tree = "(NP (N:aux) (N:flag) (N:masks))";
    Options options;
    EXPECT_EQ(Analyze(tree, options), "(NP (N:aux) (N:flag) (N:masks))");
    options.aux.SetField(3, 2);
    options.aux.SetFlagByte(30, 2, 1);
    EXPECT_EQ(Analyze(tree, options), "(NP (N:A3is2) (N:A30byte2) (N:masks))");
    options.aux.SetField(3, 1);
    options.aux.SetFlagByte(30, 2, 0);
    options.aux.SetFlagByte(30, 1, 1);
    EXPECT_EQ(Analyze(tree, options), "(NP (N:aux) (N:flag) (N:masks))");
    // Every set bit must hold.
    options.aux.SetField(0, 1);
    EXPECT_EQ(Analyze(tree, options), "(NP (N:aux) (N:flag) (N:masks))");
    options.aux.SetField(12, 5);
    EXPECT_EQ(Analyze(tree, options), "(NP (N:aux) (N:flag) (N:both))");
}

TEST(AnalysisCodesMachinery, BarMarkIsWrittenOnlyWhileTheFlagIsOn) {
    Options options;
    EXPECT_EQ(Analyze("(NP (N:bar))", options), "(NP (N:∥))");
    options.barMark = false;
    EXPECT_EQ(Analyze("(NP (N:bar))", options), "(NP (N:bar))");
}

TEST(AnalysisCodesMachinery, NumberRulesRunOnlyOnTreesWithANumber) {
    EXPECT_EQ(Analyze("(NP (N:num))"), "(NP (N:num))");
    EXPECT_EQ(Analyze("(NP (N:num) (NUMBER:３))"), "(NP (N:numbered) (NUMBER:３))");
    EXPECT_EQ(Analyze("(NP (N:num) (DECINUMBER:1.5))"), "(NP (N:numbered) (DECINUMBER:1.5))");
    EXPECT_TRUE(HasNumber(Tree("(S (NP) (NP (NUMBER)))").root));
    EXPECT_FALSE(HasNumber(Tree("(S (NP) (NP (N)))").root));
}

TEST(AnalysisCodesMachinery, SingleNodeFlagRunsOnlyOneConstituentRules) {
    Options options;
    EXPECT_EQ(Analyze("(NP (N:single1) (N:single2) (N:every))", options), "(NP (N:single1) (N:ran) (N:all))");
    options.singleNode = true;
    EXPECT_EQ(Analyze("(NP (N:single1) (N:single2) (N:every))", options), "(NP (N:single1) (N:single2) (N:all))");
}

TEST(AnalysisCodesMachinery, AnEmptyTreeOnlyRunsTheOptionChecks) {
    AnalyzeCodes(kAnalysisTestTables, nullptr, Level(22), TranslationOfYouUserOption(0), AuxiliaryVerbsUserOption_J(),
                 true, false);
}

TEST(AnalysisCodesMachinery, CategoryGoneEmptiesTheSubtreeAndKeepsTheNode) {
    EXPECT_EQ(Analyze("(S (NP:gone#N (N:x) (ADJ:y)) (VP:z))"), "(S (GONE) (VP:z))");
}

TEST(AnalysisCodesMachinery, AnAncestorOfTheFirstConstituentIsNeverDeleted) {
    // The walk goes on from the first constituent's node, which the deletion would free.
    EXPECT_EQ(Analyze("(S (NP (N:p-upgone)))"), "(S (NP (N:p-upgone)))");
    // Any other node may go.
    EXPECT_EQ(Analyze("(S (N:p-gone2) (NP (N:p-gone3)))"), "(S (N:p-gone2) (GONE))");
}

TEST(AnalysisCodesMachinery, StringRewrites) {
    std::memset(gErrBuf, 0, sizeof gErrBuf);
    // The prefix rewrite; a word without the prefix stays and the complaint is recorded.
    EXPECT_EQ(Analyze("(NP (N:pre-x) (N:nopre))"), "(NP (N:post-x) (N:nopre))");
    EXPECT_STREQ(gErrBuf, "In synthesis, word nopre should start with pre but does not");
    EXPECT_STREQ(gErrDataBuf, "nopre, pre");
    // A tail rewrite that makes the word longer grows it.
    EXPECT_EQ(Analyze("(VP (VT01:{読}m-#VCm))"), "(VP (VT01:{読}N-dekudasai#VCm))");
    // The wildcard rewrite (informal only).
    Options informal;
    informal.level = 21;
    EXPECT_EQ(Analyze("(VP (VT01:{待}Q-tekudasai))", informal), "(VP (VT01:{待}Q-tekure))");
    EXPECT_EQ(Analyze("(VP (VT01:{待}Q-tekudasai))"), "(VP (VT01:{待}Q-tekudasai))");
}

TEST(AnalysisCodesMachinery, FeatureLettersAndMarks) {
    Tree tree("(NP (N:feat%ABCDE) (N:mark))");
    AnalyzeCodes(kAnalysisTestTables, tree.root, Level(23), TranslationOfYouUserOption(0), AuxiliaryVerbsUserOption_J(),
                 true, false);
    EXPECT_STREQ(tree.root->child->featureLetters[0], "ABCDE");
    Tree overwrite("(NP (N:feat%AxCyE) (N:mark))");
    AnalyzeCodes(kAnalysisTestTables, overwrite.root, Level(23), TranslationOfYouUserOption(0),
                 AuxiliaryVerbsUserOption_J(), true, false);
    EXPECT_STREQ(overwrite.root->child->featureLetters[0], "ABCDE");
    EXPECT_EQ(overwrite.root->child->next->analysisMarks, 0x8000 | 0x0400);
}

TEST(AnalysisCodesMachinery, InsertionsAndNodeSelection) {
    // After, with the new node as the node of the following actions.
    EXPECT_EQ(Analyze("(NP (N:p-after) (N:x))"), "(NP (N:p-after) (0:new#Acc) (Nom) (N:x))");
    // Before, in the node's place.
    EXPECT_EQ(Analyze("(VP (NP:o) (VT01:p-before))"), "(VP (NP:o) (0:second) (Acc) (VT01:p-before))");
    EXPECT_EQ(Analyze("(VP (VT01:p-before))"), "(VP (0:second) (Acc) (VT01:p-before))");
    // Selection by climbing and by siblings.
    EXPECT_EQ(Analyze("(NP:x (N:p-up))"), "(NP:ok-up (N:p-up))");
    EXPECT_EQ(Analyze("(NP (N:p-next) (N:x))"), "(NP (N:p-next) (N:ok-next))");
    // Two copies with different numbers are independent; a copy is inserted once.
    EXPECT_EQ(Analyze("(NP (ADJ:a (ADV:v)) (N:n))"), "(NP (ADJ:a (ADV:v)) (N:n) (ADJ:a2 (ADV:v)) (N:n2))");
}

TEST(AnalysisCodesMachinery, StructuralTests) {
    struct Case {
        const char* tree;
        const char* expected;
    } cases[] = {
        {"(S (NP (N:p-path)))", "(S (NP (N:ok-path)))"},
        {"(S (VP (N:p-path)))", "(S (VP (N:p-path)))"},
        {"(S (NP (NP (N:p-path))))", "(S (NP (NP (N:p-path))))"},
        {"(S (NP' (NP (N:p-primed))))", "(S (NP' (NP (N:ok-primed))))"},
        {"(S (NP (NP (N:p-primed))))", "(S (NP (NP (N:p-primed))))"},
        {"(S (NP (GONE) (N:p-left)) (VP))", "(S (NP (GONE) (N:ok-left)) (VP))"},
        {"(S (NP (ART) (N:p-left)) (VP))", "(S (NP (ART) (N:p-left)) (VP))"},
        {"(S (NP) (VP (N:p-last)))", "(S (NP) (VP (N:ok-last)))"},
        {"(S (NP (N:p-last)) (VP))", "(S (NP (N:p-last)) (VP))"},
        {"(NP:p-kids (N) (N) (GONE))", "(NP:ok-kids (N) (N) (GONE))"},
        {"(NP:p-kids (N) (GONE) (NP (GONE)))", "(NP:p-kids (N) (GONE) (NP (GONE)))"},
        {"(NP (N:p-feat%ABC))", "(NP (N:ok-feat))"},
        {"(NP (N:p-feat%AXC))", "(NP (N:ok-feat))"},
        {"(NP (N:p-feat%ABD))", "(NP (N:p-feat))"},
        {"(NP (N:p-sem~child))", "(NP (N:ok-sem))"},
        {"(NP (N:p-sem~car))", "(NP (N:p-sem))"},
        {"(NP (N:p-cat) (K-VP-0:p-cat))", "(NP (N:p-cat) (K-VP-0:ok-cat))"},
        {"(NP (N:a-suffix) (N:a-suffixx))", "(NP (N:ok-suffix) (N:a-suffixx))"},
    };
    for (const Case& c : cases) EXPECT_EQ(Analyze(c.tree), c.expected) << c.tree;
}

TEST(AnalysisCodesMachinery, FreeFeatureWordsAndSemanticSlots) {
    // A lower-case feature string is a word that the term lists (or, with "-", does not).
    Tree alpha("(NP (N:p-words))");
    std::strcpy(alpha.root->child->featureLetters[1], "alpha");
    AnalyzeCodes(kAnalysisTestTables, alpha.root, Level(23), TranslationOfYouUserOption(0), AuxiliaryVerbsUserOption_J(),
                 true, false);
    EXPECT_EQ(Show(alpha.root), "(NP (N:p-words))");
    Tree gamma("(NP (N:p-words))");
    std::strcpy(gamma.root->child->featureLetters[1], "gamma");
    AnalyzeCodes(kAnalysisTestTables, gamma.root, Level(23), TranslationOfYouUserOption(0), AuxiliaryVerbsUserOption_J(),
                 true, false);
    EXPECT_EQ(Show(gamma.root), "(NP (N:ok-words))");

    Tree slot("(VP (VT01:p-slot))");
    slot.root->child->semantics.slots[1].atoms[0] = FindSemanticAtom("drug");
    AnalyzeCodes(kAnalysisTestTables, slot.root, Level(23), TranslationOfYouUserOption(0), AuxiliaryVerbsUserOption_J(),
                 true, false);
    EXPECT_EQ(Show(slot.root), "(VP (VT01:ok-slot))");
}

TEST(AnalysisCodesMachinery, EnglishWordsAndBaseForms) {
    Dictionary_EX_Temporary dictionary;
    EXPECT_EQ(Analyze("(NP (N:p-e@tablets/tablet) (N:p-base@tablets/tablet) (N:p-basei@tablets/tablet))", {}, &dictionary),
              "(NP (N=ok-e) (N=ok-base) (N=ok-basei))");
    EXPECT_EQ(Analyze("(NP (N:p-e@tablet) (N:p-base@tablet) (N:p-base))", {}, &dictionary),
              "(NP (N=p-e) (N=ok-base) (N:p-base))");
}

TEST(AnalysisCodesMachinery, ClauseSpanFoundThroughCollectAndFound) {
    Tree tree("(S (S1 (S0 (NP (N:x)) (Nom:ha) (VP (VT01:y))) (CONJ:kara)) (S0 (NP (N:z)) (Nom:ha) (VP (VT01:w))))");
    AnalyzeCodes(kAnalysisTestTables, tree.root, Level(23), TranslationOfYouUserOption(0), AuxiliaryVerbsUserOption_J(),
                 true, false);
    // Only the particle inside the subordinate clause changes; the clause gets mark 1.
    EXPECT_EQ(Show(tree.root),
              "(S (S1 (S0 (NP (N:x)) (Nom:ga) (VP (VT01:y))) (CONJ:kara)) (S0 (NP (N:z)) (Nom:ha) (VP (VT01:w))))");
    EXPECT_EQ(tree.Find("S1")->analysisMarks, 0x8000);
}

TEST(AnalysisCodesMachinery, FiveSkipIsSearchedIntoOnlyWhenATermAsks) {
    EXPECT_EQ(Analyze("(NP (ADJ:p-skip) (5SKIP (N:inside)) (N:after))"),
              "(NP (ADJ:p-skip) (5SKIP (N:ok-skip)) (N:after))");
    EXPECT_EQ(Analyze("(NP (ADJ:p-noskip) (5SKIP (N:inside)) (N:after))"),
              "(NP (ADJ:p-noskip) (5SKIP (N:inside)) (N:ok-noskip))");
}

TEST(AnalysisCodesMachinery, PostorderRulesReachChildrenFirst) {
    // The inner VP goes first; the outer one then has no real child left and stays.
    EXPECT_EQ(Analyze("(S (VP:post (VP:post (VT01:v))))"), "(S (VP:post (GONE)))");
}

TEST(AnalysisCodesMachinery, BitmapHoldsWholeStringsPrefixesAndSuffixes) {
    // The test rules ask for "K-V*" (a category prefix), "*-suffix" (a Japanese suffix) and
    // "lv" (a whole Japanese string).
    AnalysisBitmap bitmap{};
    auto bitsOf = [](const AnalysisBitmap& b) {
        int n = 0;
        for (std::uint32_t word : b) n += __builtin_popcount(word);
        return n;
    };
    MaybeSetInBitmap(kAnalysisTestTables, *kAnalysisTestTables.aoConstit, "K-VP-0", bitmap);
    EXPECT_EQ(bitsOf(bitmap), 1);
    MaybeSetInBitmap(kAnalysisTestTables, *kAnalysisTestTables.aoConstit, "K-", bitmap);
    EXPECT_EQ(bitsOf(bitmap), 1);
    MaybeSetInBitmap(kAnalysisTestTables, *kAnalysisTestTables.aoJStr, "x-suffix", bitmap);
    EXPECT_EQ(bitsOf(bitmap), 2);
    MaybeSetInBitmap(kAnalysisTestTables, *kAnalysisTestTables.aoJStr, "lv", bitmap);
    EXPECT_EQ(bitsOf(bitmap), 3);
    MaybeSetInBitmap(kAnalysisTestTables, *kAnalysisTestTables.aoJStr, "lvx", bitmap);
    MaybeSetInBitmap(kAnalysisTestTables, *kAnalysisTestTables.aoJStr, "", bitmap);
    EXPECT_EQ(bitsOf(bitmap), 3);

    // Every bit a rule lists is set by the tree its test accepts.
    for (std::uint32_t r = 0; r < kAnalysisTestTables.numRules; ++r) {
        const AnalysisRule& rule = kAnalysisTestTables.rules[r];
        if (rule.number != 52) continue;
        AnalysisBitmap tree{};
        ConstructBitmap_(kAnalysisTestTables, Tree("(NP (K-VP-0:p-cat))").root, tree);
        for (std::uint16_t id : rule.bitmapIds) {
            if (id == 0) break;
            EXPECT_TRUE(IsSetInBitmap(id, tree)) << id;
        }
    }
}

TEST(AnalysisCodesMachinery, TheRuleIndexRunsTheRulesAGivenPassWouldRun) {
    // A set of rules is looked up through the index its tables hold for the first passes, and
    // through one made from the bits those passes saw after them; tables without an index have
    // every rule tried in turn. A copy of the test rules is a set of its own, so every way runs
    // here, and every pass over the same tree ends as the walk over every rule does. The trees
    // take rules whose actions add strings later rules test: the string one rule writes lets a
    // later rule run in the same pass.
    constexpr std::size_t kPasses = 600;  // past the passes that count the bits
    const std::vector<AnalysisRule> rules(kAnalysisTestTables.rules,
                                          kAnalysisTestTables.rules + kAnalysisTestTables.numRules);
    AnalysisTables copy = kAnalysisTestTables;
    copy.rules = rules.data();
    // A set is known by its rules: the set without an index has rules of its own.
    const std::vector<AnalysisRule> plain(rules);
    AnalysisTables unindexed = kAnalysisTestTables;
    unindexed.rules = plain.data();
    unindexed.indexStart = nullptr;
    const char* const trees[] = {
        "(NP (N:chain-a) (N:x))",      "(NP (N:pre-x) (N:nopre))",   "(VP (VT01:{読}m-#VCm))",
        "(NP (N:p-after) (N:x))",      "(VP (NP:o) (VT01:p-before))", "(NP (ADJ:a (ADV:v)) (N:n))",
        "(S (NP:gone#N (N:x) (ADJ:y)) (VP:z))",
    };
    auto once = [](const AnalysisTables& tables, const char* text) {
        Tree tree(text);
        AnalyzeCodes(tables, tree.root, Level(23), TranslationOfYouUserOption(0), AuxiliaryVerbsUserOption_J(), true,
                     false);
        return Show(tree.root);
    };
    for (std::size_t pass = 0; pass < kPasses; ++pass) {
        const char* text = trees[pass % std::size(trees)];
        const std::string expected = once(unindexed, text);
        ASSERT_EQ(once(copy, text), expected) << text << " pass " << pass;
        if (pass < std::size(trees)) {
            EXPECT_EQ(expected, Analyze(text)) << text;
        }
    }
    EXPECT_EQ(Analyze("(NP (N:chain-a) (N:x))"), "(NP (N:chain-c) (N:x))");

    // Passes under different options take turns over one indexed set: each keeps to the rules
    // its own options allow, as a pass over the set without an index does.
    struct Turn {
        int level, you;
        bool singleNode, aux;
    } turns[] = {{23, 0, false, false}, {23, 0, true, false}, {21, 1, true, false},
                 {22, 0, false, true},  {22, 0, false, false}, {22, 2, false, false}};
    AuxiliaryVerbsUserOption_J aux;
    aux.SetField(3, 2);
    aux.SetFlagByte(30, 2, 1);
    auto pass = [&aux](const AnalysisTables& tables, const char* text, const Turn& turn) {
        Tree tree(text);
        AnalyzeCodes(tables, tree.root, Level(turn.level), TranslationOfYouUserOption(turn.you),
                     turn.aux ? aux : AuxiliaryVerbsUserOption_J(), true, turn.singleNode);
        return Show(tree.root);
    };
    const char* const optionTrees[] = {"(NP (N:chain-a) (N:x))", "(NP (N:lv) (N:every) (N:two) (N:you))",
                                       "(NP (N:single1) (N:single2) (N:every))", "(NP (N:aux) (N:flag) (N:masks))"};
    // What each turn gives on each tree, from a walk over every rule.
    std::map<std::pair<std::size_t, const char*>, std::string> expected;
    for (std::size_t t = 0; t < std::size(turns); ++t)
        for (const char* text : optionTrees) expected[{t, text}] = pass(unindexed, text, turns[t]);
    const std::vector<AnalysisRule> shared(rules);
    AnalysisTables sharedCopy = kAnalysisTestTables;
    sharedCopy.rules = shared.data();
    for (std::size_t n = 0; n * std::size(optionTrees) < kPasses + 50; ++n) {
        const std::size_t t = n % std::size(turns);
        for (const char* text : optionTrees)
            EXPECT_EQ(pass(sharedCopy, text, turns[t]), (expected[{t, text}])) << text << " pass " << n;
    }
}
