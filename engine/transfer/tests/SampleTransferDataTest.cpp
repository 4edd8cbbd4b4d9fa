// The compiled transfer data of the sample grammar, and trees of sample sentences shaped as
// extraction gives them, run through structure conversion and both conversion passes.
#include "engine/parser/GrammarRules.h"
#include "engine/transfer/ConversionCodes.h"
#include "engine/transfer/StructureConversion.h"
#include "engine/transfer/tests/SamplePipeline.h"
#include "engine/transfer/tests/TestTrees.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace test_trees;

namespace {

const PureRuleTables& Tables() { return CompiledPureRuleTables(); }

// The number of the sample grammar's source rule with this mother and these daughters.
std::uint16_t RuleFor(const char* mother, std::vector<std::string> daughters) {
    const PureRuleTables& t = Tables();
    for (std::size_t r = 1; r < t.rules.size(); ++r) {
        const PureRule& rule = t.rules[r];
        if (rule.mother != CategoryOf(mother)) continue;
        std::vector<std::string> found;
        for (const PureTerm& term : t.Terms(rule))
            if (term.kind == kTermDaughter || term.kind == kTermPrimedDaughter) found.push_back(NameOf(term.category));
        if (found == daughters) return static_cast<std::uint16_t>(r);
    }
    ADD_FAILURE() << "the sample grammar has no rule " << mother;
    return 0;
}

std::string R(const char* mother, std::vector<std::string> daughters) {
    return "{" + std::to_string(RuleFor(mother, std::move(daughters))) + "}";
}

// The intermediate category of the first binary step of a longer rule.
std::string FirstStep(std::uint16_t pureRule) {
    for (std::uint32_t i = 1; i < kNumRules; ++i)
        if (kRuleList[i].pureRule == pureRule && kRuleList[i].Parent() >= kFirstIntermediateCategory_Grammar)
            return "#" + std::to_string(kRuleList[i].Parent());
    ADD_FAILURE() << "no intermediate step for rule " << pureRule;
    return "#0";
}

// Noun phrases as extraction gives them: NP over a primed N2 over the article and N1 over N.
std::string NounPhrase(const std::string& japanese) {
    return "(NP" + R("NP", {"N2"}) + " (N2'" + R("N2", {"ART", "N1"}) + " (ART) (N1" + R("N1", {"N"}) + " (N=" +
           japanese + "))))";
}

}  // namespace

TEST(SampleTransferData, EverySourceRuleHasItsTermsAndCodes) {
    const PureRuleTables& t = Tables();
    ASSERT_EQ(t.rules.size(), kNumPureRules);
    ASSERT_GT(t.rules.size(), 100u);
    for (std::size_t r = 1; r < t.rules.size(); ++r) {
        const PureRule& rule = t.rules[r];
        SCOPED_TRACE("grammar line " + std::to_string(rule.grammarLine));
        std::span<const PureTerm> terms = t.Terms(rule);
        ASSERT_EQ(terms.size(), rule.termCount);
        ASSERT_GE(terms.size(), 2u);
        EXPECT_EQ(terms.back().kind, kTermEnd);
        unsigned daughters = 0;
        for (const PureTerm& term : terms.first(terms.size() - 1)) {
            EXPECT_TRUE(term.kind == kTermDaughter || term.kind == kTermPrimedDaughter || GapCategory(term.kind) != 0);
            if (GapCategory(term.kind)) EXPECT_EQ(term.category, GapCategory(term.kind));
            else ++daughters;
            EXPECT_EQ(t.VCats(term).size(), term.vcatCount);
        }
        EXPECT_EQ(daughters, rule.daughterCount);
        std::span<const PureCCode> codes = t.Codes(rule);
        ASSERT_EQ(codes.size(), rule.codeCount);
        EXPECT_FALSE(codes.empty());
        for (const PureCCode& code : codes) {
            ASSERT_NE(std::memchr(code.codeText, 0, sizeof code.codeText), nullptr);
            CONVERSION_CODE interpreted;
            EXPECT_TRUE(std::strcmp(code.codeText, kTargetLangStart) == 0 ||
                        InterpretConversionCode(code.codeText, &interpreted))
                << code.codeText;
        }
    }
}

TEST(SampleTransferData, TheChildReadsABookComesOutSubjectObjectVerb) {
    // "The child reads a book ." as extraction gives it for the sample grammar.
    Tree t("(S" + R("S", {"S0", "CRPERIOD"}) + " (S0" + R("S0", {"NP", "VP"}) + " " + NounPhrase("kodomo") + " (VP" +
           R("VP", {"VT01", "NP"}) + " (VT01=yom-) " + NounPhrase("hoN") + ")) (CRPERIOD=.))");
    sample_pipeline::Transfer(t.root, nullptr);
    EXPECT_EQ(Leaves(t.root), "ART kodomo Nom ART hoN yom- .");
    // The subject carries the particle node for synthesis; the object stands right before the
    // verb, where synthesis adds "-wo".
    EXPECT_EQ(Show(t.root),
              "(S (S0 (NP (NP (N2' (ART) (N1 (N=kodomo)))) (Nom+)) (VP (NP (N2' (ART) (N1 (N=hoN)))) (VT01=yom-)))"
              " (CRPERIOD=.))");
}

TEST(SampleTransferData, ALongerRuleLosesItsIntermediateStepAndGetsItsMarkers) {
    // "The nurse gives the patient a tablet ." VP -> VT02 NP NP is built in two steps.
    const std::uint16_t give = RuleFor("VP", {"VT02", "NP", "NP"});
    Tree t("(S" + R("S", {"S0", "CRPERIOD"}) + " (S0" + R("S0", {"NP", "VP"}) + " " + NounPhrase("kaNgoshi") + " (VP{" +
           std::to_string(give) + "} (" + FirstStep(give) + "{" + std::to_string(give) + "} (VT02=atae-) " +
           NounPhrase("kaNja") + ") " + NounPhrase("jouzai") + ")) (CRPERIOD=.))");
    sample_pipeline::Transfer(t.root, nullptr);
    EXPECT_EQ(Leaves(t.root), "ART kaNgoshi Nom ART kaNja 5Ni ART jouzai atae- .");
}

TEST(SampleTransferData, ANounPredicateComesBeforeTheCopulaWithItsMarker) {
    // "The patient is a child ."
    Tree t("(S" + R("S", {"S0", "CRPERIOD"}) + " (S0" + R("S0", {"NP", "VP"}) + " " + NounPhrase("kaNja") + " (VP" +
           R("VP", {"BE", "NP"}) + " (BE) " + NounPhrase("kodomo") + ")) (CRPERIOD=.))");
    sample_pipeline::Transfer(t.root, nullptr);
    EXPECT_EQ(Leaves(t.root), "ART kaNja Nom ART kodomo 5De BE .");
}

TEST(SampleTransferData, AFrontedQuestionWordGoesBackBeforeItsVerb) {
    // "What does the child read ?"
    Tree t("(S" + R("S", {"Q1", "QMARK"}) + " (Q1" + R("Q1", {"NP", "Q0/"}) + " (NP" + R("NP", {"PRN"}) +
           " (PRN=nani)) (Q0/" + R("Q0/", {"AUX", "NP", "VP/"}) + " (AUX) " + NounPhrase("kodomo") + " (VP/" +
           R("VP/", {"VT01"}) + " (VT01=yom-)))) (QMARK=?))");
    sample_pipeline::Transfer(t.root, nullptr);
    EXPECT_EQ(Leaves(t.root), "QCOMP ART kodomo Nom nani yom- AUX ?");
}

TEST(SampleTransferData, ARelativeClauseComesBeforeItsNoun) {
    // "the book that the child reads": the relative word goes, the clause's subject takes
    // "ga", and the object gap stays empty.
    Tree t("(NP" + R("NP", {"NP", "RC2"}) + " " + NounPhrase("hoN") + " (RC2" + R("RC2", {"THAT", "S0/"}) +
           " (THAT) (S0/" + R("S0/", {"NP", "VP/"}) + " " + NounPhrase("kodomo") + " (VP/" + R("VP/", {"VT01"}) +
           " (VT01=yom-)))))");
    sample_pipeline::Transfer(t.root, nullptr);
    EXPECT_EQ(Leaves(t.root), "ART kodomo Nom_ga <e> yom- ART hoN");
}

TEST(SampleTransferData, ASubordinateClauseGoesBeforeTheMainClauseWithItsConjunctionLast) {
    // "The child stays because it rains ."
    Tree t("(S0" + R("S0", {"S0", "CONJ", "S0"}) + " (" + FirstStep(RuleFor("S0", {"S0", "CONJ", "S0"})) +
           R("S0", {"S0", "CONJ", "S0"}) + " (S0=nokoru) (CONJ=node)) (S0=furu))");
    sample_pipeline::Transfer(t.root, nullptr);
    EXPECT_EQ(Show(t.root), "(S0 (S1+ (S0=furu) (CONJ=node)) (S0=nokoru))");
}
