#include "engine/parser/ScoringExperts.h"
#include "engine/parser/GrammarRules.h"
#include "engine/parser/tests/ChartTestSupport.h"

#include <cmath>
#include <cstring>

namespace {

// The first rule with a probability under the "dialog" option and none under "paren_at_end".
std::uint16_t DialogOnlyRule(std::int16_t* dialogProbability) {
    for (std::uint32_t r = 0; r < kNumRules; ++r) {
        if (!(kRuleList[r].flags & kRuleAltProbs)) continue;
        const PureRule& pure = PureRuleOf(kRuleList[r]);
        bool dialog = false, paren = false;
        for (std::uint32_t k = 0; k < kNumAltProbs; ++k) {
            if (static_cast<std::uint16_t>(kAltProbs[k].pureRuleId) != pure.grammarLine) continue;
            if (std::strcmp(kAltProbs[k].condition, "dialog") == 0 && !dialog) {
                dialog = true;
                *dialogProbability = kAltProbs[k].probability;
            }
            if (std::strcmp(kAltProbs[k].condition, "paren_at_end") == 0) paren = true;
        }
        if (dialog && !paren) return static_cast<std::uint16_t>(r);
    }
    return 0xFFFF;
}

}  // namespace

TEST(ScoringExperts, RuleExpertTakesTheSentenceOptionsProbability) {
    Sentence sentence;
    ExpertContext experts(sentence);
    std::int16_t dialogProbability = 0;
    const std::uint16_t rule = DialogOnlyRule(&dialogProbability);
    ASSERT_NE(rule, 0xFFFF);
    const double own = PureRuleOf(kRuleList[rule]).ruleWeight / 2048.0;
    EXPERT_VIEW view;
    view.category = kCatS;
    EXPECT_FLOAT_EQ(experts.RuleExpert(view, nullptr, nullptr, rule), static_cast<float>(own));
    sentence.fDialog = 1;
    EXPECT_FLOAT_EQ(experts.RuleExpert(view, nullptr, nullptr, rule), static_cast<float>(dialogProbability / 2048.0));
    // Under "paren_at_end" a rule without a record of its own falls back to its own probability.
    sentence.fParenAtEnd = 1;
    EXPECT_FLOAT_EQ(experts.RuleExpert(view, nullptr, nullptr, rule), static_cast<float>(own));

    // Penalties and the capital-sequence bonus; dictionary and intermediate views have no rule.
    view.flags = kViewCommaPenalty | kViewCrossesForcedUnit;
    EXPECT_FLOAT_EQ(experts.RuleExpert(view, nullptr, nullptr, rule), static_cast<float>(own - 10));
    view.flags = kViewDictionary;
    view.category = kCatCAPSEQ;
    EXPECT_FLOAT_EQ(experts.RuleExpert(view, nullptr, nullptr, rule), 2.0f);

    ParseChartEntry entry;
    entry.category = kCatS;
    entry.rule = rule;
    sentence.fDialog = sentence.fParenAtEnd = 0;
    EXPECT_FLOAT_EQ(experts.RunRuleExpert(&entry), 0.178f * static_cast<float>(own));
    entry.category = kFirstIntermediateCategory_Grammar + 1;
    EXPECT_FLOAT_EQ(experts.RunRuleExpert(&entry), 0.0f);
}

TEST(ScoringExperts, CapitalisationTable) {
    Dictionary_EX_Temporary dictionary = makeDictionary(7);
    FinePOS_EX lower = addFinePOS(dictionary, "bath", "N");
    FinePOS_EX upper = addFinePOS(dictionary, "Bath", "N");
    struct Case {
        std::uint16_t flags;
        float upperScore, lowerScore;
    };
    const Case cases[] = {
        {kCellTrueCapital | kCellUpperCaseMatch, 0, -10},
        {kCellTrueCapital | kCellLowerCaseMatch, -8, 0},
        {kCellTrueCapital, 0, -10},
        {kCellLowerCaseMatch, -40, 0},
        {0, 0, -5},
        {kCellUpperCaseMatch | kCellLowerCaseMatch, 0, -1.5f},
        {kCellUpperCaseMatch, 0, 0},
    };
    Sentence sentence;
    loadWords(sentence, makeWords("Bath"));
    sentence.fNumWords = 1;
    sentence.AllocateChart();
    ExpertContext experts(sentence);
    for (const Case& c : cases) {
        sentence.Cell(0, 0).flags = static_cast<std::uint16_t>(c.flags | kCellUpperInitial);
        EXPECT_EQ(experts.CapExpert({0, 0, upper}), c.upperScore) << c.flags;
        EXPECT_EQ(experts.CapExpert({0, 0, lower}), c.lowerScore) << c.flags;
        // Only a capitalised single word is judged.
        sentence.Cell(0, 0).flags = c.flags;
        EXPECT_EQ(experts.CapExpert({0, 0, lower}), 0.0f);
        EXPECT_EQ(experts.CapExpert({1, 0, lower}), 0.0f);
    }
}

TEST(ScoringExperts, PartOfSpeechLikelihoodWeighsSpanAndDictionary) {
    Sentence sentence;
    ExpertContext experts(sentence);
    Dictionary_EX_Temporary missing = makeDictionary(30002);
    Dictionary_EX_Temporary system = makeDictionary(1);
    FinePOS_EX guessed = addFinePOS(missing, "zorb", "N");
    FinePOS_EX known = addFinePOS(system, "zorb", "N");
    const double priority = experts.GetNormalizedDictPriority(known);
    EXPECT_NEAR(experts.POSProbFunc({2, 2, known}), 3 * (-0.1 * priority) + 0.014, 1e-5);
    sentence.fPriorityMap.Set(1, 2.0);
    sentence.fPriorityMap.Set(4, 3.0);
    sentence.fPriorityMap.Normalize();
    const double priorityGap = experts.GetNormalizedDictPriority(guessed) - experts.GetNormalizedDictPriority(known);
    EXPECT_NEAR(experts.POSProbFunc({0, 0, guessed}) - experts.POSProbFunc({0, 0, known}), -0.5 - 0.1 * priorityGap, 1e-4);
}
