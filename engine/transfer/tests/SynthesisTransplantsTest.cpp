#include "engine/dictfiles/UserDictFormat.h"
#include "engine/parser/tests/SampleDictionaries.h"
#include "engine/tokens/StringUtils.h"
#include "engine/transfer/SynthesisTransplants.h"
#include "engine/transfer/tests/SynthesisTestTrees.h"
#include "engine/transfer/tests/TestTrees.h"

#include <gtest/gtest.h>

using test_trees::Show;
using test_trees::Sjis;
using test_trees::Tree;

namespace {

// Gives the tree's VT01 the transplant and applies the transplants.
std::string transplanted(const char* treeText, const char* transplant) {
    Tree tree(treeText);
    FillOutString(&tree.Find("VT01")->transplant, transplant);
    ApplyTransplants(tree.root);
    return Show(tree.root);
}

}  // namespace

TEST(TransplantString, TermsAreParsedWithTheirTestsModesAndActions) {
    TransplantMatcherActor actor;
    ASSERT_TRUE(actor.ParseTransplantString("(NP* : +wo:Acc)"));
    ASSERT_EQ(actor.TermCount(), 1u);
    const TRANS_TERM& wo = actor.Term(0);
    EXPECT_EQ(wo.testKind, TRANS_TERM::kCategoryName);
    EXPECT_EQ(wo.name, "NP");
    EXPECT_TRUE(wo.prefix);
    EXPECT_FALSE(wo.suffix);
    EXPECT_EQ(wo.matchMode, 0);
    EXPECT_EQ(wo.action, TRANS_TERM::kAdjoinAfter);
    EXPECT_EQ(wo.romaji, "wo");
    EXPECT_EQ(wo.jpos, FindPOS_J_Target("Acc"));

    std::string sjisText = "(?ADVP) (??:N{XY}) (*PP' :=NCOMP) (take_care : #kiwo tuke <" +
                           Sjis("気を付け") + "> :NoSuchPOS)";
    ASSERT_TRUE(actor.ParseTransplantString(sjisText.c_str()));
    ASSERT_EQ(actor.TermCount(), 4u);
    EXPECT_EQ(actor.Term(0).matchMode, 3);
    EXPECT_EQ(actor.Term(0).action, TRANS_TERM::kNoAction);
    EXPECT_EQ(actor.Term(1).matchMode, 1);
    EXPECT_EQ(actor.Term(1).testKind, TRANS_TERM::kJapanesePOS);
    EXPECT_EQ(actor.Term(1).featurePattern, "XY");
    EXPECT_EQ(actor.Term(2).testKind, TRANS_TERM::kCategoryName);
    EXPECT_TRUE(actor.Term(2).suffix);
    EXPECT_TRUE(actor.Term(2).ignoredMark);
    EXPECT_EQ(actor.Term(2).action, TRANS_TERM::kLastChild);
    EXPECT_EQ(actor.Term(2).category, FindPOS_E_Source("NCOMP"));
    EXPECT_EQ(actor.Term(3).testKind, TRANS_TERM::kEnglishWord);
    EXPECT_EQ(actor.Term(3).name, "take_care");
    EXPECT_EQ(actor.Term(3).action, TRANS_TERM::kItself);
    EXPECT_EQ(actor.Term(3).romaji, "kiwo tuke");
    EXPECT_EQ(actor.Term(3).shiftJIS, Sjis("気を付け"));
    EXPECT_EQ(actor.Term(3).jpos, 1);  // an unknown name: "<<UNKNOWN>>"

    EXPECT_TRUE(actor.ParseTransplantString(""));
    EXPECT_EQ(actor.TermCount(), 0u);
    for (const char* bad : {"(NP", "NP", "(NP*) x", "(NP : )", "(ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJK)"}) {
        EXPECT_FALSE(actor.ParseTransplantString(bad)) << bad;
        EXPECT_EQ(actor.TermCount(), 0u) << bad;
    }
}

TEST(TransplantString, MoreThanTenTermsAreIgnoredNotCut) {
    std::string ten, eleven;
    for (int k = 0; k < 9; ++k) ten += "(?NP)";
    ten += "(NP* : +ni:PostP)";
    eleven = "(?NP)" + ten;
    TransplantMatcherActor actor;
    EXPECT_TRUE(actor.ParseTransplantString(ten.c_str()));
    EXPECT_EQ(actor.TermCount(), 10u);
    EXPECT_FALSE(actor.ParseTransplantString(eleven.c_str()));
    EXPECT_EQ(actor.TermCount(), 0u);

    const char* tree = "(VP (NP (N:{家}#N)) (VT01:{入}r-#VCr))";
    EXPECT_EQ(transplanted(tree, ten.c_str()), "(VP (NP (NP (N:{家}#N)) (0:ni#PostP)) (VT01:{入}r-#VCr))");
    EXPECT_EQ(transplanted(tree, eleven.c_str()), "(VP (NP (N:{家}#N)) (VT01:{入}r-#VCr))");
}

TEST(Transplants, TheUserDictionaryParticlesGoAfterTheNounPhraseBeforeTheWord) {
    for (const ud35::UDTransplant& row : ud35::kUDTransplants) {
        // The particle's part of speech is the name after the last colon of the pattern.
        std::string pattern = row.pattern;
        std::string jposName = pattern.substr(pattern.rfind(':') + 1);
        jposName.pop_back();
        std::string expected = std::string("(VP (NP (NP (N:{家}#N)) (0:") + row.romaji + "#" + jposName + ")) (VT01:{入}r-#VCr))";
        EXPECT_EQ(transplanted("(VP (NP (N:{家}#N)) (VT01:{入}r-#VCr))", row.pattern), expected) << row.pattern;
    }
    // Only when the constituent just before the word passes the test; the search goes down the
    // right edge of what precedes the word.
    EXPECT_EQ(transplanted("(VP (NP (N:{家}#N)) (ADVP (ADV:{すぐ}#ADV)) (VT01:{入}r-#VCr))", "(NP* : +ni:PostP)"),
              "(VP (NP (N:{家}#N)) (ADVP (ADV:{すぐ}#ADV)) (VT01:{入}r-#VCr))");
    EXPECT_EQ(transplanted("(VP (PP (PREP) (NP (N:{家}#N))) (VT01:{入}r-#VCr))", "(NP* : +ni:PostP)"),
              "(VP (PP (PREP) (NP (NP (N:{家}#N)) (0:ni#PostP))) (VT01:{入}r-#VCr))");
}

TEST(Transplants, TheParticleStaysInTheVerbsOwnPhrase) {
    // With its object the verb's particle goes on the object; in a clause whose object went
    // elsewhere (the day we met) the subject before the verb takes nothing, in any mode.
    EXPECT_EQ(transplanted("(S0 (NP (PRN:{私}#N)) (VP (NP (PRN:{彼}#N)) (VT01:{会}w-#VCw)))", "(NP* : +ni:PostP)"),
              "(S0 (NP (PRN:{私}#N)) (VP (NP (NP (PRN:{彼}#N)) (0:ni#PostP)) (VT01:{会}w-#VCw)))");
    for (const char* pattern : {"(NP* : +ni:PostP)", "(??NP* : +ni:PostP)", "(*N1 : +ni:PostP)"})
        EXPECT_EQ(transplanted("(S0 (NP (N1 (PRN:{私}#N))) (VP (VT01:{会}w-#VCw)))", pattern),
                  "(S0 (NP (N1 (PRN:{私}#N))) (VP (VT01:{会}w-#VCw)))")
            << pattern;
}

TEST(Transplants, OptionalAndGapTerms) {
    // An optional term that is absent: the particle still goes on the noun phrase, and the
    // optional term has nothing to act on.
    EXPECT_EQ(transplanted("(VP (NP (N:{家}#N)) (VT01))", "(NP* : +ni:PostP)(?ADVP :#ADV)"),
              "(VP (NP (NP (N:{家}#N)) (0:ni#PostP)) (VT01))");
    // A gap term may be separated from the word by other nodes; without the mark it may not.
    const char* apart = "(VP (NP (N:{家}#N)) (ADVP (ADV:{すぐ}#ADV)) (VT01))";
    EXPECT_EQ(transplanted(apart, "(??NP* : +ni:PostP)"),
              "(VP (NP (NP (N:{家}#N)) (0:ni#PostP)) (ADVP (ADV:{すぐ}#ADV)) (VT01))");
    EXPECT_EQ(transplanted(apart, "(NP* : +ni:PostP)"), "(VP (NP (N:{家}#N)) (ADVP (ADV:{すぐ}#ADV)) (VT01))");
}

TEST(Transplants, ActionKindsAndTestKinds) {
    const char* tree = "(VP (NP (N:{家}#N)) (VT01))";
    EXPECT_EQ(transplanted(tree, "(NP : @ni:PostP)"), "(VP (NP (N:{家}#N)) (0:ni#PostP) (VT01))");
    EXPECT_EQ(transplanted(tree, "(NP : -sono)"), "(VP (NP (0:sono) (NP (N:{家}#N))) (VT01))");
    EXPECT_EQ(transplanted(tree, "(NP : =:NAna)"), "(VP (NP (N:{家}#NAna)) (VT01))");
    EXPECT_EQ(transplanted(tree, "(NP : #NCOMP)"), "(VP (NCOMP (N:{家}#N)) (VT01))");
    // A category name not in the table changes nothing.
    EXPECT_EQ(transplanted(tree, "(NP : #NOSUCHCATEGORY)"), "(VP (NP (N:{家}#N)) (VT01))");
    // Shift-JIS text wins over the romaji.
    EXPECT_EQ(transplanted(tree, ("(NP : +ni <" + Sjis("へ") + "> :PostP)").c_str()),
              "(VP (NP (NP (N:{家}#N)) (0:へ#PostP)) (VT01))");
    // Suffix tests on the category name, tests on the Japanese part of speech.
    EXPECT_EQ(transplanted("(VP (N1 (N:{家}#N)) (VT01))", "(*N1 : +ni:PostP)"),
              "(VP (N1 (N1 (N:{家}#N)) (0:ni#PostP)) (VT01))");
    EXPECT_EQ(transplanted("(VP (N:{家}#N) (VT01))", "(:N : +ni:PostP)"),
              "(VP (N (N:{家}#N) (0:ni#PostP)) (VT01))");
    EXPECT_EQ(transplanted("(VP (N:{家}#N) (VT01))", "(:ADV : +ni:PostP)"), "(VP (N:{家}#N) (VT01))");
}

TEST(Transplants, EnglishWordTestsReadTheDictionaryEntry) {
    synthesis_test::TestLexicon lexicon;
    auto build = [&] {
        PARSED_NODE* care = lexicon.Word("good care", "N", "{世話}", "N", 1, EXTENT{0, 9});
        PARSED_NODE* take = lexicon.Word("take", "VT01", "{取}r-", "VCr", 2, EXTENT{10, 14}, "(good_care : +wo:Acc)");
        return synthesis_test::under(synthesis_test::node("VP"), {care, take});
    };
    Tree tree(build());
    ApplyTransplants(tree.root);
    EXPECT_EQ(Show(tree.root), "(VP (N (N={世話}#N) (0:wo#Acc)) (VT01={取}r-#VCr))");

    Tree other(build());
    FillOutString(&other.root->child->next->transplant, "(bad_care : +wo:Acc)");
    ApplyTransplants(other.root);
    EXPECT_EQ(Show(other.root), "(VP (N={世話}#N) (VT01={取}r-#VCr))");
}

TEST(Transplants, TheSampleDictionaryCarriesTheParticleOfTell) {
    Dictionary_EX system = openSample("SystemEJ.dic");
    ForwardIterator<Entry_EX> entries = system.Lookup("tell");
    ASSERT_FALSE(entries.IsAtEnd());
    FinePOS_EX finePOS = *(*entries).GetFinePOSIterator();
    Paraphrase_EX paraphrase = *finePOS.GetParaphraseIterator();
    EXPECT_EQ(paraphrase.GetTransplant(), "(NP* : +ni:PostP)");

    // "tell the nurse": the nurse is told, 看護師に言う (the analysis rules pass it on later: 伝える)
    synthesis_test::TestLexicon lexicon;
    PARSED_NODE* nurse = lexicon.Word("nurse", "N", "{看護師}", "N", 2, EXTENT{9, 14});
    PARSED_NODE* tell = synthesis_test::TestLexicon::WordFor(POSAndParaphrase{finePOS, paraphrase}, "VT01", 0,
                                                             EXTENT{0, 4});
    Tree tree(synthesis_test::under(
        synthesis_test::node("VP"), {synthesis_test::under(synthesis_test::node("NP"), {nurse}), tell}));
    ApplyTransplants(tree.root);
    EXPECT_EQ(Show(tree.root), "(VP (NP (NP (N={看護師}#N)) (0:ni#PostP)) (VT01={言}w-#VCw))");
}
