// The experts that score what the parser and the graph builder rank: each judges one aspect of
// a candidate (rule probability, structural balance, part-of-speech likelihood, capitalisation,
// selectional restrictions, distance, the user's learned choices, word-sense association) and
// the score is their weighted sum. Higher is better; penalties are negative.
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
    static constexpr float kSelResWeight = 0.16f;
    static constexpr float kDistanceWeight = 0.021f;
    static constexpr float kUserTotalWeight = 0.11f;  // the sentence's learning factor stands in
    static constexpr float kWSANWeight = 0.1f;
    // A learning factor at or below this switches the user-preference expert off.
    static constexpr double kMinLearningFactor = 1e-7;

    // One expert of the weighted sum; only the user-preference expert's name is kept as text.
    using ExpertOperation = float (*)(ExpertContext&, EXPERT_VIEW*, const ALLP_TOP*, const ALLP_TOP*, std::uint16_t);
    struct Expert {
        const char* name;
        float weight;
        ExpertOperation operation;
    };
    enum ExpertIndex {
        kRuleExpert, kStructBalanceExpert, kPOSProbExpert, kCapExpert,
        kSelResExpert, kDistanceExpert, kUserTotalProbExpert, kWSANExpert, kNumExperts
    };
    // In the order of evaluation.
    static const Expert fExperts[kNumExperts];

    explicit ExpertContext(Sentence& sentence) : fSentence(sentence) {}

    // The weighted score of one graph view; first and second are its children (none for a
    // dictionary view). Fills the view's word count, pending length, carried weight and
    // semantics, which decide how views merge.
    float RunExperts(EXPERT_VIEW* view, const ALLP_TOP* first, const ALLP_TOP* second, std::uint16_t rule);
    // The score of a dictionary entry for the span of L + 1 words ending at word e.
    float RunDictExperts(const FinePOS_EX& finePOS, std::uint16_t L, std::uint16_t e) const;
    // The same for one of its paraphrases, through a view of the pair.
    float RunDictExperts(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, std::uint16_t L, std::uint16_t e);
    // The weighted rule expert for an entry the parser built by a rule.
    float RunRuleExpert(const ParseChartEntry* entry) const;

    // Log probability of the view's rule (the sentence's option-specific probability where the
    // grammar has one), with the capital-sequence bonus and the comma and forced-unit penalties.
    float RuleExpert(const EXPERT_VIEW& view, const ALLP_TOP* first, const ALLP_TOP* second, std::uint16_t rule) const;
    // The rule expert's score from the two fields of a view it reads.
    float RuleScoreOf(std::uint16_t category, std::uint16_t flags, std::uint16_t rule) const;
    // Rewards spans whose parts grow from left to right and penalises a long constituent
    // followed by shorter ones; intermediate categories only carry their sizes upward.
    float StructBalanceExpert(EXPERT_VIEW* view, const ALLP_TOP* first, const ALLP_TOP* second, std::uint16_t rule) const;
    double POSProbFunc(const PruningExpertData& data) const;
    double POSProbExpert(const PruningExpertData& data) const { return POSProbFunc(data); }
    double POSProbExpert(const EXPERT_VIEW* view, const ALLP_TOP* first, const ALLP_TOP* second, std::uint16_t rule) const;
    float CapExpert(const PruningExpertData& data) const;
    float CapExpert(const EXPERT_VIEW* view, const ALLP_TOP* first, const ALLP_TOP* second, std::uint16_t rule) const;
    // The user's learned value for a dictionary view's paraphrase; sets the view's learned flag.
    float UserTotalProbExpert(EXPERT_VIEW* view, const ALLP_TOP* first, const ALLP_TOP* second, std::uint16_t rule) const;
    float UserTotalProbExpert(const PruningExpertData&) const { return 0; }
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
