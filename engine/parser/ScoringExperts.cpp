#include "engine/parser/ScoringExperts.h"

#include "engine/parser/DictType.h"
#include "engine/parser/GrammarRules.h"
#include "engine/tokens/sentence.h"

#include <cstring>
#include <mutex>

namespace {

constexpr std::int16_t kNoAltProbability = 30000;

// The first alternative probability of a source rule under a sentence option.
std::int16_t AltProbability(std::uint16_t pureRuleId, const char* condition) {
    for (std::uint32_t k = 0; k < kNumAltProbs; ++k)
        if (static_cast<std::uint16_t>(kAltProbs[k].pureRuleId) == pureRuleId &&
            std::strncmp(kAltProbs[k].condition, condition, sizeof kAltProbs[k].condition) == 0)
            return kAltProbs[k].probability;
    return kNoAltProbability;
}

std::string SourceText(const FinePOS_EX& finePOS) {
    Entry_EX entry = finePOS.GetOwningEntry();
    if (const char* text = entry.PeekSrcText()) return text;
    std::string text = entry.GetSrcText();
    if (text.size() > 255) text.resize(255);
    return text;
}

}  // namespace

float ExpertContext::RuleExpert(const EXPERT_VIEW& view, const ALLP_TOP*, const ALLP_TOP*, std::uint16_t rule) const {
    double x = 0;
    if (rule != 0xFFFF && !(view.flags & (kViewDictionary | kViewIntermediate | kViewRawWords)) && rule < kNumRules) {
        const RULE& r = kRuleList[rule];
        const PureRule& pure = PureRuleOf(r);
        std::int16_t b = kNoAltProbability;
        bool useOwn = false;
        if (r.flags & kRuleAltProbs) {
            if (fSentence.fDialog) b = AltProbability(pure.grammarLine, "dialog");
            if (fSentence.fParenAtEnd) {
                std::int16_t paren = AltProbability(pure.grammarLine, "paren_at_end");
                if (paren == kNoAltProbability) useOwn = true;
                else b = paren;
            }
        }
        if (!useOwn && b != kNoAltProbability) x = static_cast<double>(b) / 2048;
        else x = static_cast<double>(pure.ruleWeight) / 2048;
    }
    if (view.category == kCatCAPSEQ) x += 2;
    if (view.flags & kViewCommaPenalty) x -= 5;
    if (view.flags & kViewCrossesForcedUnit) x -= 5;
    return static_cast<float>(x);
}

float ExpertContext::RunRuleExpert(const ParseChartEntry* entry) const {
    // One shared view, as every parser of the process uses it.
    static std::recursive_mutex lock;
    static EXPERT_VIEW view;
    std::lock_guard<std::recursive_mutex> guard(lock);
    view.category = entry->category;
    view.flags = (entry->category == 0 || entry->category >= kFirstIntermediateCategory_Grammar) ? kViewIntermediate : 0;
    return kRuleWeight * RuleExpert(view, nullptr, nullptr, entry->rule);
}

double ExpertContext::GetNormalizedDictPriority(const FinePOS_EX& finePOS) const {
    return fSentence.fPriorityMap.Get(finePOS.GetOwningEntry().GetDictionary().GetID());
}

double ExpertContext::POSProbFunc(const PruningExpertData& data) const {
    const std::uint16_t dictID = data.finePOS.GetOwningEntry().GetDictionary().GetID();
    const DictType type = GetDictType(dictID);
    double typePenalty = 0;
    if (type == kMissingWordDict) typePenalty = -0.5;
    else if (type == kSpecialDict) typePenalty = -3.0;
    const double priority = GetNormalizedDictPriority(data.finePOS);
    double t = static_cast<double>(data.finePOS.GetPValue()) / 2048 + 0.007 * data.spanLength;
    if (type == kUserDict) {
        // Two words joined by " - ".
        std::string text = SourceText(data.finePOS);
        std::size_t space = text.find(' ');
        if (space != std::string::npos && text.compare(space, 3, " - ") == 0 &&
            text.find(' ', space + 3) == std::string::npos)
            t += 0.001;
    }
    if (!fSentence.fActiveDomains.Empty()) {
        bool general = false, active = false;
        fSentence.fActiveDomains.Match(&general, &active, data.finePOS);
        if (general && active) t += 0.33;
        else if (active) t += 0.32;
        else if (general) t += 0.33;
    }
    const float product = static_cast<float>(data.spanLength + 1) *
                          static_cast<float>(typePenalty - static_cast<double>(0.1f) * priority);
    return product + t;
}

float ExpertContext::CapExpert(const PruningExpertData& data) const {
    if (data.spanLength != 0) return 0;
    const std::uint16_t flags = fSentence.Cell(0, data.spanLast).flags;
    if (!(flags & kCellUpperInitial)) return 0;
    std::string text = SourceText(data.finePOS);
    const bool upper = !text.empty() && text[0] >= 'A' && text[0] <= 'Z';
    const bool trueCap = flags & kCellTrueCapital, upperMatch = flags & kCellUpperCaseMatch,
               lowerMatch = flags & kCellLowerCaseMatch;
    if (trueCap) {
        if (upperMatch) return upper ? 0 : -10;
        if (lowerMatch) return upper ? -8 : 0;
        return upper ? 0 : -10;
    }
    if (!upperMatch) {
        if (lowerMatch) return upper ? -40 : 0;
        return upper ? 0 : -5;
    }
    if (lowerMatch) return upper ? 0 : -1.5f;
    return 0;
}

float ExpertContext::RunDictExperts(const FinePOS_EX& finePOS, std::uint16_t L, std::uint16_t e) const {
    PruningExpertData data{L, e, finePOS};
    float s = static_cast<float>(kPOSProbWeight * POSProbFunc(data)) + kCapWeight * CapExpert(data);
    // The user-preference expert gives nothing without a view.
    return s;
}
