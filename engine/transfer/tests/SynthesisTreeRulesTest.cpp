/*
 * Checks the rules that reshape a transferred tree before Japanese is generated from it:
 * particles, tense, negation and the existential verb. A test reads a tree from bracketed text,
 * sets feature letters, semantic atoms or marks on the nodes a rule looks at, runs the rule and
 * compares the tree written back as text. The rules report a change through the shared flag
 * fbAnyChange, so single rules go through run, which clears it first. Inputs that must stay as
 * they are sit beside those that must change. The last test sends whole sentences through
 * PerformJSynTreeCodes, where the rules have to work together.
 */
#include "engine/parser/SemanticHierarchy.h"
#include "engine/transfer/SynthesisTreeRules.h"
#include "engine/transfer/Analyzer.h"
#include "engine/transfer/tests/TestTrees.h"

#include <gtest/gtest.h>

#include <cstring>

using test_trees::Show;
using test_trees::Tree;

namespace {

// The copy pads the rest of the string with zeros, so shorter letters fully replace longer ones
// set earlier on the same node. A null node records a failure and leaves only this helper; the
// calling test goes on.
void features(PARSED_NODE* node, const char* letters, int slot = 0) {
    ASSERT_NE(node, nullptr);
    std::strncpy(node->featureLetters[slot], letters, PARSED_NODE::kFeatureLetters - 1);
}

// Slot 0 is reset first, so the named atom is the only one left in it. FindSemanticAtom gives 0
// for an unknown name, which callers have to rule out themselves.
void semantics(PARSED_NODE* node, const char* atomName) {
    node->semantics.slots[0] = SemanticSlot();
    node->semantics.slots[0].atoms[0] = FindSemanticAtom(atomName);
}

// The node alone, without its following siblings.
std::string one(PARSED_NODE* node) {
    // Show also writes the siblings after a node, so the link is cut for the call and put back
    // afterwards; without the second step the tree would lose the rest of its nodes.
    PARSED_NODE* next = node->next;
    node->next = nullptr;
    std::string shown = Show(node);
    node->next = next;
    return shown;
}

// Runs one rule and tells whether it said it changed the tree.
template <class Rule>
bool run(Rule rule, PARSED_NODE* root) {
    // The flag is global and may still be true from an earlier rule, which would make an idle rule
    // look as if it had changed something.
    fbAnyChange = false;
    rule(root);
    return fbAnyChange;
}

}  // namespace

TEST(SynthesisTreeRules, TheObjectParticleFollowsANounPhraseBeforeAVerb) {
    Tree tree("(VP (NP (N1 (N:{本}#N))) (VT01:{読}m-#VCm))");
    // The rule wraps the object in a new NP, with the old NP as first daughter and the particle as
    // second, so the verb phrase still has two daughters.
    EXPECT_TRUE(run(WoPostPRule, tree.root));
    EXPECT_EQ(Show(tree.root), "(VP (NP (NP (N1 (N:{本}#N))) (Acc:-wo#PostP)) (VT01:{読}m-#VCm))");

    // A noun phrase that already ends in a particle, or one not followed by a verb, is left.
    Tree withParticle("(VP (NP (N:{本}#N) (0:ni#PostP)) (VT01:{読}m-#VCm))");
    Tree beforeNoun("(NP (NP (N:{本}#N)) (N:{表紙}#N))");
    for (const Tree* t : {&withParticle, &beforeNoun}) {
        // Comparing the text as well as the flag catches a rule that alters the tree without
        // reporting it.
        std::string before = Show(t->root);
        EXPECT_FALSE(run(WoPostPRule, t->root));
        EXPECT_EQ(Show(t->root), before);
    }
}

TEST(SynthesisTreeRules, AClauseGetsTheTenseOfItsVerbalHead) {
    struct Case {
        const char* letters;
        const char* tense;
    } cases[] = {{"R3S", "(Tns (Present))"}, {"P3S", "(Tns (Past))"}, {"B", nullptr}, {"", nullptr}};
    // R gives present and P gives past, while B or no letters at all adds no Tns and must report
    // no change. Each case reads a fresh tree because the rule adds a node to it.
    for (const Case& c : cases) {
        Tree tree("(S0 (NP (N:{子供}#N)) (Nom) (VP (NP (N:{本}#N)) (VT01:{読}m-#VCm)))");
        features(tree.Find("VT01"), c.letters);
        bool changed = run(TenseExtraction, tree.root);
        EXPECT_EQ(changed, c.tense != nullptr) << c.letters;
        // The closing bracket of S0 is left off here, so that the Tns can be appended as its last
        // daughter before the bracket is added in the comparison.
        std::string expected = "(S0 (NP (N:{子供}#N)) (Nom) (VP (NP (N:{本}#N)) (VT01:{読}m-#VCm))";
        if (c.tense) expected += std::string(" ") + c.tense;
        EXPECT_EQ(Show(tree.root), expected + ")") << c.letters;
    }
}

TEST(SynthesisTreeRules, TheTenseSearchStepsOverAClosingQuoteOrNegationAndReadsAuxiliaries) {
    // The auxiliary's own tense position; a trailing NEG is passed over.
    Tree tree("(S0 (NP (N:{子供}#N)) (Nom) (VP (VP (VT01:{読}m-#VCm)) (AUX) (NEG)))");
    // B carries no tense, so the Past found below can only come from the auxiliary.
    features(tree.Find("VT01"), "B");
    features(tree.Find("AUX"), "P3S");
    EXPECT_TRUE(run(TenseExtraction, tree.root));
    // Three steps from the first daughter pass NP, Nom and VP and reach the new Tns. Had none been
    // added, Show would get null and return an empty text, failing the comparison.
    EXPECT_EQ(Show(tree.root->child->next->next->next), "(Tns (Past))");

    // A category without a feature set of its own is read by the row for every set: the
    // second letter, 1 present and 2 past.
    Tree haveTo("(S0 (NP (N:{子供}#N)) (Nom) (VP (VI01) (HAVETO)))");
    features(haveTo.Find("HAVETO"), "x2");
    EXPECT_TRUE(run(TenseExtraction, haveTo.root));
    EXPECT_EQ(Show(haveTo.root->child->next->next->next), "(Tns (Past))");
    EXPECT_EQ(TenseLetter(haveTo.Find("HAVETO")), '2');
    // The first letter is now R, yet the answer is '1': for this category the second letter is
    // read, not the first.
    features(haveTo.Find("HAVETO"), "R1");
    EXPECT_EQ(TenseLetter(haveTo.Find("HAVETO")), '1');
}

TEST(SynthesisTreeRules, TheFirstConjunctOfVPButVPGetsItsOwnTense) {
    Tree tree("(VP (VP (VT01:{読}m-#VCm)) (BUT) (VP (VI01:{寝}-#VV)))");
    tree.root->flags |= kNodeTopMarked;
    // The letters go on the conjunct phrase itself, not on its verb, and the new Tns lands between
    // that phrase and BUT.
    features(tree.root->child, "P3S");
    EXPECT_TRUE(run(VPTenseExtraction, tree.root));
    EXPECT_EQ(Show(tree.root), "(VP' (VP (VT01:{読}m-#VCm)) (Tns (Past)) (BUT) (VP (VI01:{寝}-#VV)))");

    // Without the mark on the outer phrase nothing happens.
    Tree plain("(VP (VP (VT01:{読}m-#VCm)) (BUT) (VP (VI01:{寝}-#VV)))");
    features(plain.root->child, "P3S");
    EXPECT_FALSE(run(VPTenseExtraction, plain.root));
}

// An animate subject such as child takes i-, or ina- when negated; an inanimate one such as
// building takes ar-, or na-. The rule replaces both the Japanese and the part of speech.
TEST(SynthesisTreeRules, TheExistentialVerbFollowsTheAnimacyOfTheSubject) {
    struct Case {
        const char* atom;
        const char* be;
        const char* result;
    } cases[] = {
        {"child", "BE", "(BE:i-#VV)"},
        {"building", "BE", "(BE:ar-#VCr)"},
        {"child", "BE-Neg", "(BE:ina-#ADJ)"},
        {"building", "BE-Neg", "(BE:na-#ADJ)"},
    };
    for (const Case& c : cases) {
        // The Japanese of the BE node starts as the marker text BE or BE-Neg, which is what the
        // rule recognises; desu, tried further down, is left alone.
        Tree tree(std::string("(S0 (NP (N:{家}#N)) (Nom) (VPI (BE:") + c.be + ") (PP (NP (N:{中}#N)) (0:ni#PostP))))");
        ASSERT_NE(FindSemanticAtom(c.atom), 0) << c.atom;
        // Find goes in preorder, so this is the subject NP and not the one inside the PP.
        semantics(tree.Find("NP"), c.atom);
        EXPECT_TRUE(run(BERules, tree.root));
        EXPECT_EQ(one(tree.Find("BE")), std::string(c.result)) << c.atom << " " << c.be;
    }
    // BE with other Japanese is not touched.
    Tree other("(S0 (NP (N:{家}#N)) (VPI (BE:desu)))");
    EXPECT_FALSE(run(BERules, other.root));
}

// Only the preposition goes; the emptied NCOMP stays in place. A complement that still holds a
// noun phrase, or whose preposition is not "for", is kept whole.
TEST(SynthesisTreeRules, AnEmptyForComplementLosesItsPreposition) {
    Tree lone("(VP (NCOMP (PREP)) (VT01))");
    features(lone.Find("PREP"), "for");
    EXPECT_TRUE(run(ForCompDeletion, lone.root));
    EXPECT_EQ(Show(lone.root), "(VP (NCOMP) (VT01))");

    Tree kept("(VP (NCOMP (PREP) (NP (N:{子供}#N))) (VT01))");
    features(kept.Find("PREP"), "for");
    Tree other("(VP (NCOMP (PREP)) (VT01))");
    features(other.Find("PREP"), "to");
    for (const Tree* t : {&kept, &other}) {
        std::string before = Show(t->root);
        EXPECT_FALSE(run(ForCompDeletion, t->root));
        EXPECT_EQ(Show(t->root), before);
    }
}

TEST(SynthesisTreeRules, NegationInsideAVerbPhraseFollowsThePhrase) {
    Tree tree("(S0 (NP (N:{子供}#N)) (Nom) (VP (NEG-ADV) (NP (N:{本}#N)) (VT01:{読}m-#VCm)))");
    // NEG becomes the next sibling of the VP, and the negative word itself stays where it was.
    EXPECT_TRUE(run(NegationIncorporationInVP, tree.root));
    EXPECT_EQ(Show(tree.root),
              "(S0 (NP (N:{子供}#N)) (Nom) (VP (NEG-ADV) (NP (N:{本}#N)) (VT01:{読}m-#VCm)) (NEG))");

    // A negative word inside a clause below the phrase does not count.
    Tree nested("(VP (S0 (NEG-ADV) (VP (VI01))) (VT01))");
    EXPECT_FALSE(run(NegationIncorporationInVP, nested.root));
}

TEST(SynthesisTreeRules, NegationOutsideTheVerbPhraseGoesBeforeTheTense) {
    Tree tree("(S0 (NP (NEG-PRN)) (Nom) (VP (VI01:{来}-#VV)) (Tns (Present)))");
    // With the negative word in the subject, NEG becomes the first daughter of Tns instead of a
    // sibling of the VP.
    EXPECT_TRUE(run(NegationIncorporationOutVP, tree.root));
    EXPECT_EQ(Show(tree.root), "(S0 (NP (NEG-PRN)) (Nom) (VP (VI01:{来}-#VV)) (Tns (NEG) (Present)))");

    // Inside the verb phrase the negative word is the other rule's.
    Tree inside("(S0 (NP (N:{子供}#N)) (VP (NEG-ADV) (VI01)) (Tns (Present)))");
    EXPECT_FALSE(run(NegationIncorporationOutVP, inside.root));
}

TEST(SynthesisTreeRules, OnlyAddsDakedeAruAfterTheTense) {
    Tree tree("(S0 (NP (ADVONLY) (N:{子供}#N)) (Nom) (VP (VI01:{来}-#VV)) (Tns (Present)))");
    EXPECT_TRUE(run(OnlyRule, tree.root));
    EXPECT_EQ(Show(tree.root),
              "(S0 (NP (ADVONLY) (N:{子供}#N)) (Nom) (VP (VI01:{来}-#VV)) (Tns (Present)) (0:dakede-aru))");
    Tree none("(S0 (NP (N:{子供}#N)) (VP (VI01)) (Tns (Present)))");
    EXPECT_FALSE(run(OnlyRule, none.root));
}

TEST(SynthesisTreeRules, SubjectsOfSubordinateClausesTakeGa) {
    Tree tree("(S0 (RC1 (NP (N:{子供}#N) (Nom)) (VP (VI01))) (NP (N:{母}#N) (Nom)))");
    // In preorder the NP inside RC1 comes first and the main clause's NP second. Both are marked,
    // so only their position can explain why one Nom gets ga and the other stays bare.
    tree.Find("NP", 0)->flags |= kNodeTopMarked;
    tree.Find("NP", 1)->flags |= kNodeTopMarked;
    // The lambda supplies the second argument, since run calls a rule with the root alone.
    EXPECT_TRUE(run([](PARSED_NODE* r) { NomSpellClause(r, false); }, tree.root));
    EXPECT_EQ(Show(tree.root), "(S0 (RC1 (NP' (N:{子供}#N) (Nom:ga)) (VP (VI01))) (NP' (N:{母}#N) (Nom)))");
}

TEST(SynthesisTreeRules, TheTopicOfACopulaTakesHa) {
    Tree tree("(S0 (NP (N:{子供}#N) (Nom)) (NP (N:{患者}#N)) (BE))");
    EXPECT_TRUE(run(NomSingleNodeRule, tree.root));
    EXPECT_EQ(Show(tree.Find("Nom")), "(Nom:ha)");

    // A Nom that already has Japanese is never respelled.
    Tree spelled("(S0 (NP (N:{子供}#N) (Nom:ga)) (NP (N:{患者}#N)) (BE))");
    EXPECT_FALSE(run(NomSingleNodeRule, spelled.root));
    EXPECT_EQ(Show(spelled.Find("Nom")), "(Nom:ga)");
}

TEST(SynthesisTreeRules, SubjectParticlesFollowTheArticleAndTheNoun) {
    // With an article, +S gives ha and -S gives ga. Without one the noun's letters decide: S3_
    // gives ga, but a plus in the fifth position turns it into ha.
    struct Case {
        const char* subject;
        const char* article;   // feature letters of the ART, if any
        const char* noun;      // feature letters of the last noun
        const char* particle;
    } cases[] = {
        {"(NP (N2 (ART) (N1 (N:{子供}#N))))", "+S", "", "ha"},
        {"(NP (N2 (ART) (N1 (N:{子供}#N))))", "-S", "", "ga"},
        {"(NP (N2 (N1 (N:{子供}#N))))", nullptr, "S3_", "ga"},
        {"(NP (N2 (N1 (N:{東京}#N))))", nullptr, "S3__+___________________", "ha"},
        {"(NP (PRN:{彼}#N))", nullptr, "", "ha"},
        // A prepositional phrase ends the search for an article: the noun decides.
        {"(NP (PP (PREP) (NP (N2 (ART) (N1 (N:{町}#N))))) (N1 (N:{子供}#N)))", "+S", "S3_", "ga"},
        // The article of the rightmost noun phrase counts.
        {"(NP (NP (N:{子供}#N)) (PP (PREP) (NP (N2 (ART) (N1 (N:{町}#N))))))", "+S", "", "ha"},
    };
    for (const Case& c : cases) {
        Tree tree(std::string("(S0 ") + c.subject + " (Nom) (VP (VI01:{来}-#VV)))");
        // A null article means the subject has no ART node, so there is nothing to look up.
        if (c.article) features(tree.Find("ART"), c.article);
        // Following the last daughter down from the subject reaches its final word. In the sixth
        // case that is 子供, not 町 inside the prepositional phrase.
        PARSED_NODE* leaf = tree.root->child;
        while (leaf->child) leaf = LastChild(leaf);
        features(leaf, c.noun);
        EXPECT_TRUE(run(NomSpellNP, tree.root)) << c.subject;
        EXPECT_EQ(one(tree.Find("Nom")), std::string("(Nom:") + c.particle + ")") << c.subject;
    }
}

TEST(PerformJSynTreeCodes, TheChildReadsABookInItsThreeForms) {
    struct Case {
        const char* tree;
        const char* verbLetters;
        const char* auxLetters;
        const char* result;
    } cases[] = {
        // The child reads a book.
        {"(S (S0 (NP (N2 (ART) (N1 (N:{子供}#N)))) (Nom) (VP (NP (N2 (ART) (N1 (N:{本}#N)))) (VT01:{読}m-#VCm))) "
         "(CRPERIOD:。))",
         "R3S", nullptr,
         "(S (S0 (NP (N2 (ART) (N1 (N:{子供}#N)))) (Nom:ha) (VP (NP (NP (N2 (ART) (N1 (N:{本}#N)))) (Acc:-wo#PostP)) "
         "(VT01:{読}m-#VCm)) (Tns (Present))) (CRPERIOD:。))"},
        // The child read a book.
        {"(S (S0 (NP (N2 (ART) (N1 (N:{子供}#N)))) (Nom) (VP (NP (N2 (ART) (N1 (N:{本}#N)))) (VT01:{読}m-#VCm))) "
         "(CRPERIOD:。))",
         "P3S", nullptr,
         "(S (S0 (NP (N2 (ART) (N1 (N:{子供}#N)))) (Nom:ha) (VP (NP (NP (N2 (ART) (N1 (N:{本}#N)))) (Acc:-wo#PostP)) "
         "(VT01:{読}m-#VCm)) (Tns (Past))) (CRPERIOD:。))"},
        // The child does not read a book: the auxiliary gives the tense, NEG-ADV the negation.
        {"(S (S0 (NP (N2 (ART) (N1 (N:{子供}#N)))) (Nom) (VP (VP (NEG-ADV) (NP (N2 (ART) (N1 (N:{本}#N)))) "
         "(VT01:{読}m-#VCm)) (AUX))) (CRPERIOD:。))",
         "B", "R3S",
         "(S (S0 (NP (N2 (ART) (N1 (N:{子供}#N)))) (Nom:ha) (VP (VP (NEG-ADV) (NP (NP (N2 (ART) (N1 (N:{本}#N)))) "
         "(Acc:-wo#PostP)) (VT01:{読}m-#VCm)) (NEG) (AUX)) (Tns (Present))) (CRPERIOD:。))"},
    };
    for (const Case& c : cases) {
        Tree tree(c.tree);
        // The subject precedes the object in all three trees, so article 0 belongs to the subject
        // and leads to ha. The object's article is set to the opposite value, so reading the wrong
        // one would give ga.
        features(tree.Find("ART", 0), "+S");
        features(tree.Find("ART", 1), "-S");
        features(tree.Find("VT01"), c.verbLetters);
        if (c.auxLetters) features(tree.Find("AUX"), c.auxLetters);
        // This entry point returns whether anything changed, so the run helper is not needed.
        EXPECT_TRUE(PerformJSynTreeCodes(tree.root));
        EXPECT_EQ(Show(tree.root), c.result);
    }
    EXPECT_FALSE(PerformJSynTreeCodes(nullptr));
}
