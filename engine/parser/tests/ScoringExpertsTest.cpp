/*
 * Checks the scoring experts singly and then through the weighted totals of RunRuleExpert,
 * RunExperts and RunDictExperts. An ExpertContext is built over a Sentence and reads its options,
 * priorities and learning strength at each call, so the tests change the sentence between calls
 * and expect the next score to follow. Some experts also write into the view they score, such as
 * its word count or learned flag, and those side effects are checked too. Rules are searched for
 * by their properties rather than named by index, so the tests do not depend on the order of the
 * rule table.
 */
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
            // Alternative records are tied to the grammar line of the pure rule, not to the index
            // r in kRuleList.
            if (static_cast<std::uint16_t>(kAltProbs[k].pureRuleId) != pure.grammarLine) continue;
            // The first dialog record wins. The output is written before the rule is accepted, so
            // it may hold the value of a rejected rule; it counts only when the result is not
            // 0xFFFF, and an accepted rule has by then overwritten it.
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
    // Rule weights are whole numbers in units of 1/2048, so a stored -1024 would mean -0.5.
    const double own = PureRuleOf(kRuleList[rule]).ruleWeight / 2048.0;
    EXPERT_VIEW view;
    view.category = kCatS;
    EXPECT_FLOAT_EQ(experts.RuleExpert(view, nullptr, nullptr, rule), static_cast<float>(own));
    sentence.fDialog = 1;
    EXPECT_FLOAT_EQ(experts.RuleExpert(view, nullptr, nullptr, rule), static_cast<float>(dialogProbability / 2048.0));
    // Under "paren_at_end" a rule without a record of its own falls back to its own probability.
    sentence.fParenAtEnd = 1;
    // fDialog is still 1, yet the dialog record is not used: with both options on, "paren_at_end"
    // decides, and its lack of a record leads to the rule's own value.
    EXPECT_FLOAT_EQ(experts.RuleExpert(view, nullptr, nullptr, rule), static_cast<float>(own));

    // Penalties and the capital-sequence bonus; dictionary and intermediate views have no rule.
    view.flags = kViewCommaPenalty | kViewCrossesForcedUnit;
    // The two penalty flags together cost 10.
    EXPECT_FLOAT_EQ(experts.RuleExpert(view, nullptr, nullptr, rule), static_cast<float>(own - 10));
    view.flags = kViewDictionary;
    view.category = kCatCAPSEQ;
    EXPECT_FLOAT_EQ(experts.RuleExpert(view, nullptr, nullptr, rule), 2.0f);

    ParseChartEntry entry;
    entry.category = kCatS;
    entry.rule = rule;
    // Both options must be off again for the entry to score with the rule's own probability.
    // RunRuleExpert then returns it multiplied by the rule expert's weight, 0.178.
    sentence.fDialog = sentence.fParenAtEnd = 0;
    EXPECT_FLOAT_EQ(experts.RunRuleExpert(&entry), 0.178f * static_cast<float>(own));
    // The entry still names the same rule, so the 0 comes from the category alone.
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
    // Each row gives the cell's flags, then the scores for the headwords "Bath" and "bath". A true
    // capital with only a lower-case match, for example, costs "Bath" 8 and "bath" nothing.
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
        // CapExpert judges a cell only when kCellUpperInitial is set, so it is added to every row
        // here and left out again for the zero checks below.
        sentence.Cell(0, 0).flags = static_cast<std::uint16_t>(c.flags | kCellUpperInitial);
        EXPECT_EQ(experts.CapExpert({0, 0, upper}), c.upperScore) << c.flags;
        EXPECT_EQ(experts.CapExpert({0, 0, lower}), c.lowerScore) << c.flags;
        // Only a capitalised single word is judged.
        sentence.Cell(0, 0).flags = c.flags;
        EXPECT_EQ(experts.CapExpert({0, 0, lower}), 0.0f);
        // The first number is the span's word count less one, so 1 stands for two words.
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
    // A first number of 2 means three words, hence the factor 3. With a priority of 0.5 the score
    // would be 3 x -0.05 + 0.014 = -0.136.
    EXPECT_NEAR(experts.POSProbFunc({2, 2, known}), 3 * (-0.1 * priority) + 0.014, 1e-5);
    sentence.fPriorityMap.Set(1, 2.0);
    sentence.fPriorityMap.Set(4, 3.0);
    sentence.fPriorityMap.Normalize();
    // Read after Normalize, since the earlier priority no longer holds once the map has changed.
    const double priorityGap = experts.GetNormalizedDictPriority(guessed) - experts.GetNormalizedDictPriority(known);
    // Subtracting the two scores cancels what they share. What remains is 0.5 against the entry of
    // dictionary 30002 and a tenth of the priority gap: a gap of 0.2 would give -0.52.
    EXPECT_NEAR(experts.POSProbFunc({0, 0, guessed}) - experts.POSProbFunc({0, 0, known}), -0.5 - 0.1 * priorityGap, 1e-4);
}

namespace {

// The first rule whose balance weight is 1.
std::uint16_t RuleOfWeightOne() {
    // A weight of exactly 1 lets the expected values below be the bare balance formula. 0xFFFF
    // means that no such rule exists.
    for (std::uint32_t r = 0; r < kNumRules; ++r)
        if (kRuleList[r].weight == 1.0f) return static_cast<std::uint16_t>(r);
    return 0xFFFF;
}

// Returned by value, so callers keep it in a named variable while experts or sources hold its
// address.
ALLP_TOP Constituent(std::uint16_t category, std::uint8_t words) {
    ALLP_TOP node;
    node.view.category = category;
    node.view.flags = kViewConstituent;
    node.view.wordCount = words;
    return node;
}

}  // namespace

TEST(ScoringExperts, StructureBalance) {
    Sentence sentence;
    ExpertContext experts(sentence);
    const std::uint16_t rule = RuleOfWeightOne();
    ASSERT_NE(rule, 0xFFFF);
    struct Case {
        std::uint8_t left, right;
        float expected;
    };
    // Sizes 3 then 1: f = (1 - 3) x 0.5 + 1 - 3 = -3, and -|f|^3 / 36 = -0.75.
    for (const Case& c : {Case{3, 1, -0.75f}, Case{1, 3, 0.0f}, Case{2, 2, 0.0f}}) {
        // Only the left-heavy pair costs anything: 3 then 1 gives 27 / 36 = 0.75, while equal or
        // right-heavy sizes score 0.
        ALLP_TOP a = Constituent(kCatNP, c.left), b = Constituent(kCatNP, c.right);
        EXPERT_VIEW view;
        view.category = kCatS;
        EXPECT_FLOAT_EQ(experts.StructBalanceExpert(&view, &a, &b, rule), c.expected) << int(c.left) << int(c.right);
        // Scoring also fills in the parent's size, 4 in all three cases.
        EXPECT_EQ(view.wordCount, c.left + c.right);
    }
    // A unary view only takes its child's size.
    ALLP_TOP only = Constituent(kCatNP, 4);
    EXPERT_VIEW unary;
    unary.category = kCatS;
    EXPECT_EQ(experts.StructBalanceExpert(&unary, &only, nullptr, rule), 0.0f);
    EXPECT_EQ(unary.wordCount, 4);

    // An intermediate view carries the smaller pending length and the larger weight upward.
    ALLP_TOP counted = Constituent(kCatNP, 2);
    ALLP_TOP inner;
    inner.view.category = kFirstIntermediateCategory_Grammar + 3;
    inner.view.pendingLength = 1;
    inner.view.carriedWeight = 0.25f;
    EXPERT_VIEW intermediate;
    intermediate.category = kFirstIntermediateCategory_Grammar + 4;
    // An intermediate view scores 0 itself and passes the figures up. The pending length is the
    // smaller of 2 and 1.
    EXPECT_EQ(experts.StructBalanceExpert(&intermediate, &counted, &inner, rule), 0.0f);
    EXPECT_EQ(intermediate.pendingLength, 1);
    EXPECT_FLOAT_EQ(intermediate.carriedWeight, 1.0f);  // (2 - 1) x weight 1 beats 0.25

    // A real view looks through an intermediate child: sizes 3, 1 (inside) and 1.
    ALLP_TOP three = Constituent(kCatNP, 3), one = Constituent(kCatNP, 1), last = Constituent(kCatNP, 1);
    ALLP_SOURCE split;
    split.first = &three;
    split.second = &one;
    split.rule = rule;
    ALLP_TOP through;
    through.view.category = kFirstIntermediateCategory_Grammar + 5;
    through.firstSource = &split;
    EXPERT_VIEW top;
    top.category = kCatS;
    // The result equals that of 3 then 1 alone, so the trailing constituent of size 1 adds no
    // cost.
    EXPECT_FLOAT_EQ(experts.StructBalanceExpert(&top, &through, &last, rule), -0.75f);
}

TEST(ScoringExperts, DictionaryViewExperts) {
    Dictionary_EX_Temporary system = makeDictionary(1);
    FinePOS_EX finePOS = addFinePOS(system, "zorb", "N");
    // In units of 1/2048 this is -1.0, the whole of the score expected from POSProbExpert below.
    finePOS.SetPValue(-2048);
    Paraphrase_EX paraphrase = *finePOS.GetParaphraseIterator();
    Sentence sentence;
    loadWords(sentence, makeWords("zorb"));
    sentence.AllocateChart();
    ExpertContext experts(sentence);
    EXPERT_VIEW view(finePOS, paraphrase);
    view.flags = kViewDictionary;
    view.wordCount = 1;
    // One word of a system dictionary, priority 0, p-value -2048, no domains.
    EXPECT_NEAR(experts.POSProbExpert(&view, nullptr, nullptr, 0), -1.0, 1e-6);
    EXPECT_EQ(experts.UserTotalProbExpert(&view, nullptr, nullptr, 0), 0.0f);
    const float plain = experts.RunExperts(&view, nullptr, nullptr, 0);
    // Nothing is learned yet, so the part-of-speech expert with its weight of 0.18 makes up the
    // total of -0.18.
    EXPECT_FLOAT_EQ(plain, 0.18f * -1.0f);
    // Scoring from the entry and its position must agree with scoring a view built by hand.
    EXPECT_FLOAT_EQ(experts.RunDictExperts(finePOS, paraphrase, 0, 0), plain);

    // A learned value counts 280 times, weighed by the sentence's learning factor.
    auto* learning = Dictionary_EX(system).GetDictionaryLearningInterface(true);
    ASSERT_NE(learning, nullptr);
    // 0.5 x 280 gives the 140 expected below.
    learning->SetLearningValue(finePOS, paraphrase, 0.5f);
    EXPERT_VIEW learned(finePOS, paraphrase);
    learned.flags = kViewDictionary;
    EXPECT_FLOAT_EQ(experts.UserTotalProbExpert(&learned, nullptr, nullptr, 0), 140.0f);
    EXPECT_TRUE(learned.flags & kViewLearned);
    sentence.fLearningStrength.Set(20);
    // At strength 20 the learned value weighs 0.022, adding 3.08 and lifting the total from -0.18
    // to 2.90.
    EXPECT_NEAR(experts.RunExperts(&learned, nullptr, nullptr, 0), plain + 0.022f * 140, 1e-4);
    // A factor of 1e-7 or less switches the expert off; a rule view never asks it.
    sentence.fLearningStrength.Set(0);
    // The learned value is still stored; strength 0 alone brings the total back to plain.
    EXPECT_FLOAT_EQ(experts.RunExperts(&learned, nullptr, nullptr, 0), plain);
    EXPERT_VIEW rule;
    rule.category = kCatS;
    EXPECT_FLOAT_EQ(experts.RunExperts(&rule, nullptr, nullptr, 0xFFFF), 0.0f);

    // The table keeps the weights, and the name of the user-preference expert only.
    EXPECT_STREQ(ExpertContext::fExperts[ExpertContext::kUserTotalProbExpert].name, "usertot");
    EXPECT_EQ(ExpertContext::fExperts[ExpertContext::kRuleExpert].name, nullptr);
    // Listed in the order of the expert indices, one value for each, because the loop runs to
    // kNumExperts and not to the length of this array. A changed weight also alters the factors
    // written out in the tests above, such as 0.178 and 0.18.
    const float weights[] = {0.178f, 0.0123f, 0.18f, 0.034f, 0.16f, 0.021f, 0.11f, 0.1f};
    for (int k = 0; k < ExpertContext::kNumExperts; ++k) EXPECT_EQ(ExpertContext::fExperts[k].weight, weights[k]);
}
