// The experts that score what the parser and the graph builder rank. This holds the experts
// the chart parser uses while parsing: the rule expert for rule applications and the
// part-of-speech and capitalisation experts for dictionary entries.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/parser/ParseChart.h"
#include "engine/parser/ParseForest.h"
#include "engine/parser/SemanticExpert.h"

#include <cstdint>

class Sentence;

class ExpertContext {
public:
    struct PruningExpertData {
        std::uint16_t spanLength;  // words - 1
        std::uint16_t spanLast;
        FinePOS_EX finePOS;
    };

    static constexpr float kRuleWeight = 0.178f;
    static constexpr float kStructBalanceWeight = 0.0123f;
    static constexpr float kPOSProbWeight = 0.18f;
    static constexpr float kCapWeight = 0.034f;

    explicit ExpertContext(Sentence& sentence) : fSentence(sentence) {}

    // The score of a dictionary entry for the span of L + 1 words ending at word e.
    float RunDictExperts(const FinePOS_EX& finePOS, std::uint16_t L, std::uint16_t e) const;
    // The weighted rule expert for an entry the parser built by a rule.
    float RunRuleExpert(const ParseChartEntry* entry) const;

    // Log probability of the view's rule (the sentence's option-specific probability where the
    // grammar has one), with the capital-sequence bonus and the comma and forced-unit penalties.
    float RuleExpert(const EXPERT_VIEW& view, const ALLP_TOP* first, const ALLP_TOP* second, std::uint16_t rule) const;
    double POSProbFunc(const PruningExpertData& data) const;
    float CapExpert(const PruningExpertData& data) const;
    double GetNormalizedDictPriority(const FinePOS_EX& finePOS) const;
    short MaybeInterceptSpecialPValue(short value) const { return value; }

    // The semantic experts. SelResExpert fills the view's semantics and leaves the distance
    // value that DistanceExpert then returns; WSANExpert scores a dictionary view against the
    // associates of earlier sentences.
    float SelResExpert(EXPERT_VIEW* view, const ALLP_TOP* first, const ALLP_TOP* second, std::uint16_t rule);
    float DistanceExpert(EXPERT_VIEW* view, const ALLP_TOP* first, const ALLP_TOP* second, std::uint16_t rule);
    float WSANExpert(EXPERT_VIEW* view, const ALLP_TOP* first, const ALLP_TOP* second, std::uint16_t rule);

private:
    Sentence& fSentence;
    SemanticExpert fSemantic;
};
