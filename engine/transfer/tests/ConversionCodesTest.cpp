/*
 * Checks how conversion codes reorder, drop, wrap and lower the children of a parse node, mostly
 * by comparing the tree written back as text with an expected text. The first tests run
 * ReorderTerms on a single node or look at the CONVERSION_CODE record that a code is read into.
 * The later ones store codes in pure-rule tables, tie a node to its rule by a number in the tree
 * text, and run the passes UseGenericCCodes and UseJapaneseCCodes over the whole tree. Diagnostics
 * land in the global gErrBuf, which is filled with a marker text beforehand wherever a test needs
 * to know whether anything was written.
 */
#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/parser/sentence.h"
#include "engine/transfer/ConversionCodes.h"
#include "engine/transfer/tests/TestPureRuleTables.h"
#include "engine/transfer/tests/TestTrees.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

using namespace test_trees;
using namespace transfer_test;

namespace {

// Both trees use the same notation: '=' gives a word node its Japanese, and '+' marks a virtual
// node, as the flags checked in the adjoining test show.
struct CodeCase {
    const char* code;
    const char* tree;
    const char* expected;
};

// The result of ReorderTerms is not looked at here, so a refused code shows up only as an
// unchanged tree. The sentence can stay null for codes that do not need the English words.
std::string Applied(const char* code, const std::string& tree, Sentence* sentence = nullptr) {
    Tree t(tree);
    ReorderTerms(t.root, code, sentence);
    return Show(t.root);
}

}  // namespace

// Each digit names the old child that goes to that place, counted from 1, and a 0 fills the place
// of a child that is dropped. "4210" on A B C D takes D, B and A and loses C. The code still has
// as many digits as there are children.
TEST(ConversionCodes, DigitAndSpecialCodesReorderTheChildren) {
    const CodeCase cases[] = {
        {"21", "(X (A=a) (B=b))", "(X (B=b) (A=a))"},
        {"320", "(X (A=a) (B=b) (C=c))", "(X (C=c) (B=b))"},
        {"10", "(X (A=a) (B=b))", "(X (A=a))"},
        {"231", "(X (A=a) (B=b) (C=c))", "(X (B=b) (C=c) (A=a))"},
        {"4210", "(X (A=a) (B=b) (C=c) (D=d))", "(X (D=d) (B=b) (A=a))"},
        // Children are moved whole.
        {"21", "(X (A (P=p) (Q=q)) (B=b))", "(X (B=b) (A (P=p) (Q=q)))"},
        // The identity specials.
        {"CCspecial19", "(X (A=a) (B=b))", "(X (A=a) (B=b))"},
        {"CCspecial193", "(X (A=a) (B=b) (C=c))", "(X (A=a) (B=b) (C=c))"},
        // The subject particle nodes: the first child becomes a phrase over a copy of itself and
        // the new node; further children stay after it.
        {"CCspecial60", "(S0 (NP=kodomo) (VP=yomu))", "(S0 (NP (NP=kodomo) (Nom_ga+)) (VP=yomu))"},
        {"CCspecial61", "(S0 (NP=kodomo))", "(S0 (NP (NP=kodomo) (Nom_ha+)))"},
        {"CCspecial62", "(S0 (NP (N=a)) (VP=v) (ADVP=x))", "(S0 (NP (NP (N=a)) (Nom+)) (VP=v) (ADVP=x))"},
        {"CCspecial64", "(S0 (ADVP=x) (NP=kodomo) (VP=v))", "(S0 (ADVP=x) (NP (NP=kodomo) (Nom_ga+)) (VP=v))"},
        {"CCspecial65", "(S0 (ADVP=x) (NP=kodomo))", "(S0 (ADVP=x) (NP (NP=kodomo) (Nom_ha+)))"},
        // Lowering: B becomes A's last child (41: C stays after A).
        {"CCspecial42", "(X (A (P=p)) (B=b))", "(X (A (P=p) (B=b)))"},
        {"CCspecial42", "(X (A=a) (B=b))", "(X (A=a (B=b)))"},
        {"CCspecial41", "(X (A (P=p)) (B=b) (C=c))", "(X (A (P=p) (B=b)) (C=c))"},
    };
    for (const auto& c : cases) EXPECT_EQ(Applied(c.code, c.tree), c.expected) << c.code << " on " << c.tree;
}

TEST(ConversionCodes, TheAdjoinedNodeKeepsItsCopyAndLosesItsWordData) {
    Tree t("(S0 (NP=kodomo) (VP=yomu))");
    // Taken before the call, so that the test can tell a node that was reused from one that was
    // replaced.
    PARSED_NODE* np = t.root->child;
    // Both fields get the same value so that their different fates can be seen: on the new phrase
    // jpos is cleared and dictJpos stays 134, while the copy below it keeps its jpos.
    np->jpos = 134;
    np->dictJpos = 134;
    ASSERT_TRUE(ReorderTerms(t.root, "CCspecial60", nullptr));
    EXPECT_EQ(t.root->child, np);  // the same node, now a phrase
    EXPECT_EQ(np->japanese, nullptr);
    EXPECT_EQ(np->jpos, 0);
    EXPECT_EQ(np->dictJpos, 134);
    EXPECT_FALSE(np->flags & kNodeWord);
    PARSED_NODE* copy = np->child;
    EXPECT_STREQ(copy->japanese, "kodomo");
    EXPECT_EQ(copy->jpos, 134);
    EXPECT_TRUE(copy->flags & kNodeWord);
    // The text of the special record, "Nom_ga", is used to find the category of the new node. It
    // is not stored as Japanese, which stays null.
    PARSED_NODE* particle = copy->next;
    EXPECT_EQ(particle->category, 3050u);  // "Nom_ga"
    EXPECT_EQ(particle->flags, kNodeVirtual);
    EXPECT_EQ(particle->japanese, nullptr);
    EXPECT_EQ(particle->pureRule, 0);
    EXPECT_EQ(particle->sourceExtent.start, 0xFFFF);
}

// In order, 0xFFFF stands for the new node, and it occurs only in the rows with adjoin set, after
// the children. firstGroup counts from 0: record 60 has 0 and wraps the first child, record 64 has
// 1 and wraps the second, leaving the first where it is.
TEST(ConversionCodes, SpecialRecordsAreTheTable) {
    const struct {
        unsigned number;
        std::uint16_t childCount;
        std::uint8_t allowExtra, adjoin;
        std::int16_t lowerCount;
        std::uint16_t firstGroup;
        const char* text;
        std::vector<std::uint16_t> order;
    } table[] = {
        {19, 2, 0, 0, 0, 0, "", {1, 2}},
        {193, 3, 0, 0, 0, 0, "", {1, 2, 3}},
        {900, 99, 0, 0, 0, 0, "", {1, 2}},
        {42, 2, 0, 0, 1, 0, "", {1, 2}},
        {41, 3, 0, 0, 1, 0, "", {1, 2, 3}},
        {60, 1, 1, 1, 1, 0, "Nom_ga", {1, 0xFFFF}},
        {61, 1, 1, 1, 1, 0, "Nom_ha", {1, 0xFFFF}},
        {62, 1, 1, 1, 1, 0, "Nom", {1, 0xFFFF}},
        {64, 2, 1, 1, 1, 1, "Nom_ga", {1, 2, 0xFFFF}},
        {65, 2, 1, 1, 1, 1, "Nom_ha", {1, 2, 0xFFFF}},
        {66, 1, 1, 1, 1, 0, "Hodo", {1, 0xFFFF}},
        {67, 1, 1, 1, 1, 0, "Dat_ni", {1, 0xFFFF}},
    };
    for (const auto& row : table) {
        const CONVERSION_CODE* code = SpecialConversionCode(row.number);
        ASSERT_NE(code, nullptr) << row.number;
        EXPECT_EQ(code->codeNumber, row.number);
        EXPECT_EQ(code->childCount, row.childCount) << row.number;
        EXPECT_EQ(code->allowExtra, row.allowExtra) << row.number;
        EXPECT_EQ(code->adjoin, row.adjoin) << row.number;
        EXPECT_EQ(code->lowerCount, row.lowerCount) << row.number;
        EXPECT_EQ(code->firstGroup, row.firstGroup) << row.number;
        EXPECT_STREQ(code->newNodeText, row.text) << row.number;
        std::vector<std::uint16_t> order;
        // Zero entries are places the code does not use, so they are left out before comparing
        // with the shorter lists in the table.
        for (std::uint16_t e : code->order)
            if (e) order.push_back(e);
        EXPECT_EQ(order, row.order) << row.number;
    }
    EXPECT_EQ(SpecialConversionCode(63), nullptr);

    CONVERSION_CODE digits;
    // The closing 0 counts as a place: childCount is 4 although only three children survive, and
    // order[3] holds the 0. Codes made of digits have codeNumber 0, which is why their diagnostics
    // speak of conv code 0.
    ASSERT_TRUE(InterpretConversionCode("4210", &digits));
    EXPECT_EQ(digits.codeNumber, 0);
    EXPECT_EQ(digits.childCount, 4);
    EXPECT_EQ(digits.order[0], 4);
    EXPECT_EQ(digits.order[2], 1);
    EXPECT_EQ(digits.order[3], 0);
    EXPECT_EQ(digits.lowerCount, 0);
    CONVERSION_CODE special;
    ASSERT_TRUE(InterpretConversionCode("CCspecial64", &special));
    EXPECT_EQ(special.codeNumber, 64);
    // Refused are the empty text, a special prefix with no number, with an unknown number or with
    // a letter, ten digits, a letter after a digit, and the separator, which is not a code itself.
    for (const char* bad : {"", "CCspecial", "CCspecial63", "CCspecialx", "1234567890", "2a", "TargetLangStart"})
        EXPECT_FALSE(InterpretConversionCode(bad, &special)) << bad;
}

// A code is applied completely or not at all, so each refused case must leave the tree as it was.
// "13" asks for a third child of two, "11" names the first child twice, and "1" has fewer places
// than there are children. Codes 66 and 67 have records, but no category is found for their new
// node's text.
TEST(ConversionCodes, CodesThatDoNotFitLeaveTheNodeWithADiagnostic) {
    const struct {
        const char* code;
        const char* tree;
        const char* diagnostic;  // null: none is written
    } cases[] = {
        {"13", "(X (A=a) (B=b))", "Data lacks enough terms for conv code 0"},
        {"11", "(X (A=a) (B=b))", "Data lacks enough terms for conv code 0"},
        {"123", "(X (A=a) (B=b))", "Data lacks enough terms for conv code 0"},
        {"1", "(X (A=a) (B=b))", "Too many data terms for conv code 0"},
        {"CCspecial19", "(X (A=a) (B=b) (C=c))", "Too many data terms for conv code 19"},
        {"CCspecial193", "(X (A=a) (B=b))", "Data lacks enough terms for conv code 193"},
        {"CCspecial64", "(X (A=a))", "Data lacks enough terms for conv code 64"},
        {"CCspecial66", "(X (A=a))", "No category for the new node of conv code 66"},
        {"CCspecial67", "(X (A=a))", "No category for the new node of conv code 67"},
        {"2x", "(X (A=a) (B=b))", "Not a conv code: 2x"},
        {"CCspecial77", "(X (A=a) (B=b))", nullptr},
    };
    for (const auto& c : cases) {
        // The buffer is global and keeps the message of the previous case, so it is reset each
        // time. The last case, with a null diagnostic, expects this marker to be still there.
        std::strcpy(gErrBuf, "untouched");
        Tree t(c.tree);
        const std::string before = Show(t.root);
        EXPECT_FALSE(ReorderTerms(t.root, c.code, nullptr)) << c.code;
        EXPECT_EQ(Show(t.root), before) << c.code;
        EXPECT_STREQ(gErrBuf, c.diagnostic ? c.diagnostic : "untouched") << c.code;
    }
}

TEST(ConversionCodes, Special900ReplacesTheConstituentByItsEnglish) {
    Sentence sentence;
    std::vector<PreparsedWord> words;
    for (const char* text : {"He", "saw", "Mount", "Fuji", "."}) {
        PreparsedWord w;
        w.text = text;
        // Only "Fuji" has no blank after it, because the full stop follows directly.
        w.whiteSpaceFollows = std::strcmp(text, "Fuji") != 0;
        words.push_back(w);
    }
    sentence.SetPreparsedWords(words, {}, {}, 0);
    Tree t("(S (NP=kare) (VP (VT01=mi) (NP (N=mount) (N=fuji))) (PRD=.))");
    // The path is S, its first child, the VP beside it, the VP's first child and then the object
    // NP. The two asserts check that leaves and words line up: last word 3 and span minus one 1
    // mean words 2 to 3, counted from 0, which are "Mount" and "Fuji".
    PARSED_NODE* object = t.root->child->next->child->next;
    ASSERT_EQ(object->lastWord, 3);
    ASSERT_EQ(object->spanMinusOne, 1);
    EXPECT_TRUE(ReorderTerms(object, "CCspecial900", &sentence));
    EXPECT_STREQ(object->japanese, "{Mount Fuji}");
    EXPECT_EQ(object->child, nullptr);
    EXPECT_EQ(Show(t.root), "(S (NP=kare) (VP (VT01=mi) (NP:{Mount Fuji})) (PRD=.))");
}

// "TargetLangStart" divides the codes of a rule: the generic pass takes those before it, the
// Japanese pass those after it. A rule without the separator belongs wholly to the generic pass,
// and one with nothing but the separator changes nothing in either.
TEST(ConversionCodes, PassesTakeTheirOwnSideOfTheSeparator) {
    TestPureRuleTables tables;
    const std::uint16_t both = tables.Add("X", Daughters({"A", "B", "C"}), {"231", "TargetLangStart", "21"});
    const std::uint16_t genericOnly = tables.Add("X", Daughters({"A", "B"}), {"21"});
    const std::uint16_t separatorOnly = tables.Add("X", Daughters({"A", "B"}), {"TargetLangStart"});
    const std::uint16_t japaneseOnly = tables.Add("X", Daughters({"A", "B"}), {"TargetLangStart", "21"});
    auto run = [&](std::uint16_t rule, const char* children, bool generic, bool japanese) {
        // The number in braces ties the root to the rule just added to the tables; this is how the
        // passes find its codes.
        Tree t("(X{" + std::to_string(rule) + "} " + children + ")");
        // When both run, the generic pass goes first, so the Japanese pass works on children that
        // are already reordered.
        if (generic) UseGenericCCodes(t.root, nullptr, tables.View());
        if (japanese) UseJapaneseCCodes(t.root, nullptr, tables.View());
        return Show(t.root);
    };
    EXPECT_EQ(run(both, "(A=a) (B=b) (C=c)", true, false), "(X (B=b) (C=c) (A=a))");
    EXPECT_EQ(run(both, "(A=a) (B=b) (C=c)", false, true), "(X (A=a) (B=b) (C=c))");  // "21" does not fit three
    EXPECT_EQ(run(both, "(A=a) (B=b) (C=c)", true, true), "(X (B=b) (C=c) (A=a))");
    EXPECT_EQ(run(genericOnly, "(A=a) (B=b)", true, false), "(X (B=b) (A=a))");
    EXPECT_EQ(run(genericOnly, "(A=a) (B=b)", false, true), "(X (A=a) (B=b))");
    EXPECT_EQ(run(separatorOnly, "(A=a) (B=b)", true, true), "(X (A=a) (B=b))");
    EXPECT_EQ(run(japaneseOnly, "(A=a) (B=b)", true, false), "(X (A=a) (B=b))");
    EXPECT_EQ(run(japaneseOnly, "(A=a) (B=b)", false, true), "(X (B=b) (A=a))");
}

TEST(ConversionCodes, ChildrenAreConvertedBeforeTheirParent) {
    TestPureRuleTables tables;
    // The parent's code drops its second child; the child's own code has already run.
    const std::uint16_t inner = tables.Add("VP", Daughters({"VT01", "NP"}), {"21"});
    // Special 62 wraps the first child together with a Nom node and leaves the VP after it, so the
    // expected tree shows the effect of both rules: the wrapped subject, and the object moved
    // before the verb.
    const std::uint16_t outer = tables.Add("S0", Daughters({"NP", "VP"}), {"CCspecial62"});
    Tree t("(S0{" + std::to_string(outer) + "} (NP=s) (VP{" + std::to_string(inner) + "} (VT01=v) (NP=o)))");
    UseGenericCCodes(t.root, nullptr, tables.View());
    EXPECT_EQ(Show(t.root), "(S0 (NP (NP=s) (Nom+)) (VP (NP=o) (VT01=v)))");
}

// A code with a category in front, such as "NP:21", is applied to a virtual node of that category
// below the rule's node and not to the rule's node itself.
TEST(ConversionCodes, VirtualCategoryCodesGoToEachVirtualNodeInTurn) {
    TestPureRuleTables tables;
    const std::uint16_t twice = tables.Add("X", Daughters({"A", "B", "C", "D"}), {"NP:21", "NP:21"});
    // There is only one code here, so only the first virtual NP in preorder is changed. That is
    // the one inside V+, and the later NP+ keeps its order.
    const std::uint16_t nested = tables.Add("X", Daughters({"A", "B", "C", "D"}), {"NP:21"});
    // The second code, "21", would fit the two children. The unchanged tree therefore shows that
    // it was skipped after the search for S1 failed.
    const std::uint16_t missing = tables.Add("X", Daughters({"A", "B"}), {"S1:21", "21"});
    // Special 900 replaces the only child by the English text, which leaves nothing for "1" to
    // place. The marker still in gErrBuf afterwards shows that "1" was not tried and then refused.
    const std::uint16_t childless = tables.Add("X", Daughters({"A"}), {"CCspecial900", "1"});
    // Needed for special 900, which takes its text from here: the single word "Hello" becomes
    // "{Hello}".
    Sentence sentence;
    PreparsedWord word;
    word.text = "Hello";
    sentence.SetPreparsedWords({word}, {}, {}, 0);
    auto run = [&](std::uint16_t rule, const char* children) {
        Tree t("(X{" + std::to_string(rule) + "} " + children + ")");
        UseGenericCCodes(t.root, &sentence, tables.View());
        return Show(t.root);
    };
    // Two codes of one virtual category: the first NP, then the second, in preorder.
    EXPECT_EQ(run(twice, "(NP+ (A=a) (B=b)) (Y=y) (NP+ (C=c) (D=d))"),
              "(X (NP+ (B=b) (A=a)) (Y=y) (NP+ (D=d) (C=c)))");
    // A virtual node's children are searched before its next siblings; real nodes are not.
    EXPECT_EQ(run(nested, "(NP (P=p) (Q=q)) (V+ (NP+ (A=a) (B=b))) (NP+ (C=c) (D=d))"),
              "(X (NP (P=p) (Q=q)) (V+ (NP+ (B=b) (A=a))) (NP+ (C=c) (D=d)))");
    // With no such virtual node, the rest of the node's codes are skipped too.
    EXPECT_EQ(run(missing, "(A=a) (B=b)"), "(X (A=a) (B=b))");
    // Once the node has lost its children, its remaining codes are not tried.
    std::strcpy(gErrBuf, "untouched");
    EXPECT_EQ(run(childless, "(A=a)"), "(X:{Hello})");
    EXPECT_STREQ(gErrBuf, "untouched");
}
