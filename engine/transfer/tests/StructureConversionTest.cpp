#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/transfer/StructureConversion.h"
#include "engine/transfer/tests/TestPureRuleTables.h"
#include "engine/transfer/tests/TestTrees.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace test_trees;
using namespace transfer_test;

namespace {

std::string AfterInsert(const std::string& tree, const TestPureRuleTables& tables) {
    Tree t(tree);
    InsertVirtCats(t.root, tables.View());
    return Show(t.root);
}

std::string AfterTraces(const std::string& tree, const PureRuleTables& tables = CompiledPureRuleTables()) {
    Tree t(tree);
    ReconstructTraces(t.root, false, tables);
    return Show(t.root);
}

}  // namespace

TEST(StructureConversion, RemoveTempCatsFlattensChainsAndKeepsTheRoot) {
    const struct {
        const char* tree;
        const char* expected;
    } cases[] = {
        // A left-branching chain of intermediate steps (a rule of four children).
        {"(VP (#15001 (#15000 (VT02=a) (NP=b)) (NP=c)) (ADVP=d))", "(VP (VT02=a) (NP=b) (NP=c) (ADVP=d))"},
        // Temporaries as later siblings, and a temporary whose children bring up another one.
        {"(S (NP=a) (#15002 (#15003 (X=x)) (Y=y)) (Z=z))", "(S (NP=a) (X=x) (Y=y) (Z=z))"},
        // Deeper in the tree too.
        {"(S (S0 (NP=a) (#15004 (VT02=v) (NP=b)) (NP=c)))", "(S (S0 (NP=a) (VT02=v) (NP=b) (NP=c)))"},
        // The root stays even when it is temporary.
        {"(#15005 (#15006 (A=a)) (B=b))", "(#15005 (A=a) (B=b))"},
    };
    for (const auto& c : cases) {
        Tree t(c.tree);
        EXPECT_TRUE(RemoveTempCats(t.root));
        EXPECT_EQ(Show(t.root), c.expected) << c.tree;
    }
}

TEST(StructureConversion, InsertVirtCatsBuildsTheLayoutOfTheRule) {
    TestPureRuleTables tables;
    // ADJ10b -> ADJ10b PLUSandorbut <e> ADJ10b': a "5CMA" before the conjunction, and before
    // the gap an ADJP over the next two elements, the first an NP over the gap.
    std::uint16_t coordination = tables.Add("ADJ10b", {{"ADJ10b"},
                                                       {"PLUSandorbut", kTermDaughter, {{"5CMA", 0}}},
                                                       {"<e>", 24, {{"ADJP", 2}, {"NP", 1}}},
                                                       {"ADJ10b", kTermPrimedDaughter}});
    std::uint16_t plain = tables.Add("VP", Daughters({"VT01", "NP"}));
    std::uint16_t threeDaughters = tables.Add("VP", Daughters({"VT02", "NP", "NP"}));
    tables.AfterLastDaughter({{"5Ni", 0, true}});
    std::uint16_t endVCat = tables.Add("VP", Daughters({"VT01", "NP"}));

    const std::string r = "{" + std::to_string(coordination) + "}";
    EXPECT_EQ(AfterInsert("(ADJ10b" + r + " (ADJ10b=a) (PLUSandorbut=p) (ADJ10b'=b))", tables),
              "(ADJ10b (ADJ10b=a) (5CMA+) (PLUSandorbut=p) (ADJP+ (NP+ (<e>+)) (ADJ10b'=b)))");

    // Two daughters, no gaps, no virtual categories: unchanged.
    const std::string p = "{" + std::to_string(plain) + "}";
    EXPECT_EQ(AfterInsert("(VP" + p + " (VT01=v) (NP (N=n)))", tables), "(VP (VT01=v) (NP (N=n)))");
    // No rule, or the "none" rules: unchanged.
    EXPECT_EQ(AfterInsert("(VP{0} (VT02=v) (NP=a) (NP=b))", tables), "(VP (VT02=v) (NP=a) (NP=b))");
    EXPECT_EQ(AfterInsert("(VP{65535} (VT02=v) (NP=a) (NP=b))", tables), "(VP (VT02=v) (NP=a) (NP=b))");
    EXPECT_EQ(AfterInsert("(VP{999} (VT02=v) (NP=a) (NP=b))", tables), "(VP (VT02=v) (NP=a) (NP=b))");

    // A daughter the tree lacks gets a "GONE" stand-in; a child the rule does not expect stays.
    const std::string three = "{" + std::to_string(threeDaughters) + "}";
    EXPECT_EQ(AfterInsert("(VP" + three + " (VT02=v) (NP=a))", tables), "(VP (VT02=v) (NP=a) (GONE+))");
    EXPECT_EQ(AfterInsert("(VP" + p + " (VT01=v) (NP=a) (ADVP=x))", tables), "(VP (VT01=v) (NP=a) (ADVP=x))");

    // Virtual categories of the terminator come after the last daughter; kind 22 primes them.
    const std::string e = "{" + std::to_string(endVCat) + "}";
    EXPECT_EQ(AfterInsert("(VP" + e + " (VT01=v) (NP=a))", tables), "(VP (VT01=v) (NP=a) (5Ni'+))");

    // Children are regrouped before their parent: the inner rule's layout is in place when the
    // outer one is built.
    EXPECT_EQ(AfterInsert("(S0 (NP=s) (VP" + e + " (VT01=v) (NP=a)))", tables),
              "(S0 (NP=s) (VP (VT01=v) (NP=a) (5Ni'+)))");
}

TEST(StructureConversion, LeftTemporariesGoAndVirtualNounPhrasesTakeSemantics) {
    TestPureRuleTables tables;
    Tree t("(S (@TEMPAUX1 (AUX=will) (@TEMPNOR (NEG=not))) (NP+ (ADJ=big) (N=n) (NP=m)))");
    // The virtual NP takes set 0 of its first noun-like noun-phrase child: N (list 12) without
    // the noun-like flag is passed over, NP has it.
    PARSED_NODE* np = t.root->child->next;
    PARSED_NODE* n = np->child->next;
    PARSED_NODE* m = n->next;
    n->semantics.slots[0].atoms[0] = 7;
    m->semantics.slots[0].flags = SemanticSlot::kNounLike;
    m->semantics.slots[0].atoms[0] = 190;
    std::strcpy(m->semantics.slots[0].words[0], "child");
    InsertVirtCats(t.root, tables.View());
    EXPECT_EQ(Show(t.root), "(S (AUX=will) (NEG=not) (NP+ (ADJ=big) (N=n) (NP=m)))");
    EXPECT_EQ(np->semantics.slots[0].atoms[0], 190);
    EXPECT_TRUE(np->semantics.slots[0].flags & SemanticSlot::kNounLike);
    EXPECT_STREQ(np->semantics.slots[0].words[0], "child");
    // A real NP takes nothing from its children.
    Tree real("(NP (NP=m))");
    real.root->child->semantics.slots[0].flags = SemanticSlot::kNounLike;
    real.root->child->semantics.slots[0].atoms[0] = 190;
    InsertVirtCats(real.root, tables.View());
    EXPECT_EQ(real.root->semantics.slots[0].atoms[0], 0);
}

TEST(StructureConversion, FillAncestorStackGivesThePathToTheFirstNode) {
    Tree t("(S (A (B=b)) (C (D (<e>+)) (<e>+)))");
    std::vector<PARSED_NODE*> path = FillAncestorStack(t.root, 18);
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path[0], t.root);
    EXPECT_EQ(NameOf(path[1]->category), "C");
    EXPECT_EQ(path[3], path[2]->child);
    EXPECT_TRUE(FillAncestorStack(t.root, 50).empty());
    EXPECT_EQ(FillAncestorStack(t.root, t.root->category).size(), 1u);
}

TEST(StructureConversion, ReconstructTracesFillsGaps) {
    const struct {
        const char* name;
        const char* tree;
        const char* expected;
    } cases[] = {
        {"a fronted question word goes back into its gap",
         "(Q1 (NP=what) (Q0/ (AUX=do) (NP=child) (VP/ (VT01=read) (<e>+))))",
         "(Q1 (QCOMP+) (Q0/ (AUX=do) (NP=child) (VP/ (VT01=read) (NP=what))))"},
        {"a fronted phrase outside a question leaves an RCOMP",
         "(RC1 (NP=which) (S0/ (NP=child) (VP/ (VT01=read) (<e>+))))",
         "(RC1 (RCOMP+) (S0/ (NP=child) (VP/ (VT01=read) (NP=which))))"},
        {"a relative clause whose first child is no phrase keeps its gap",
         "(RC2 (THAT=that) (S0/ (NP=child) (VP/ (VT01=read) (<e>+))))",
         "(RC2 (THAT=that) (S0/ (NP=child) (VP/ (VT01=read) (<e>+))))"},
        {"the main clause must be the second child",
         "(Q1 (NP=what) (ADVP=x) (Q0/ (VP/ (VT01=read) (<e>+))))",
         "(Q1 (NP=what) (ADVP=x) (Q0/ (VP/ (VT01=read) (<e>+))))"},
        {"a <t4> gap takes the virtual S1 after one of its ancestors",
         "(S (X (Y (<t4>+))) (S1+ (Z=z)) (W=w))",
         "(S (X (Y (S1+ (Z=z)))) (W=w))"},
        {"a <t4> gap without such an S1 stays",
         "(S (X (Y (<t4>+))) (S1 (Z=z)))",
         "(S (X (Y (<t4>+))) (S1 (Z=z)))"},
        {"a <t2> gap takes a primed comparative clause beside it",
         "(ADJP (ADJ=big) (<t2>+) (CL_than1' (THAN=than) (NP=x)))",
         "(ADJP (ADJ=big) (CL_than1' (THAN=than) (NP=x)))"},
        {"a <t2> gap with no primed comparative clause stays",
         "(ADJP (ADJ=big) (<t2>+) (CL_than1 (THAN=than) (NP=x)))",
         "(ADJP (ADJ=big) (<t2>+) (CL_than1 (THAN=than) (NP=x)))"},
        {"a <t3> gap inside a virtual child takes the auxiliary",
         "(S0 (NP=n) (AUX=will) (VP+ (VT01=v) (<t3>+)))",
         "(S0 (NP=n) (VP+ (VT01=v) (AUX=will)))"},
        {"the last gap is the one filled",
         "(S0 (AUX=will) (<t3>+) (VP+ (<t3>+)))",
         "(S0 (<t3>+) (VP+ (AUX=will)))"},
        {"non-virtual children are not searched",
         "(S0 (AUX=will) (VP (VT01=v) (<t3>+)))",
         "(S0 (AUX=will) (VP (VT01=v) (<t3>+)))"},
        {"an auxiliary that holds the gap cannot fill it",
         "(S0 (AUX+ (<t3>+)))",
         "(S0 (AUX+ (<t3>+)))"},
    };
    for (const auto& c : cases) EXPECT_EQ(AfterTraces(c.tree), c.expected) << c.name;
}

TEST(StructureConversion, AnUnfilledTraceIsRecordedWithItsGrammarLine) {
    TestPureRuleTables tables;
    std::uint16_t rule = tables.Add("ADJP", Daughters({"ADJ"}), {}, 321);
    gErrBuf[0] = '\0';
    const std::string tree = "(ADJP{" + std::to_string(rule) + "} (ADJ=big) (<t2>+))";
    EXPECT_EQ(AfterTraces(tree, tables.View()), "(ADJP (ADJ=big) (<t2>+))");
    EXPECT_STREQ(gErrBuf, "nothing to fill <t2> (grammar line 321)");
    EXPECT_STREQ(gErrDataBuf, "<t2>, 321");
}
