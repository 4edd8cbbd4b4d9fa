/*
 * Scores the views of a parse chart by summing weighted experts for rule, balance, dictionary
 * probability, capitals, semantics, distance and learning. RunExperts scores a full view with its
 * daughters, while the two RunDictExperts overloads score a dictionary reading before any
 * daughters exist, one with a paraphrase and one from the part of speech alone. RunRuleExpert
 * gives the rule part by itself for a new chart entry. Most scores are penalties at or below zero
 * added to probabilities stored in units of 1/2048. Some experts also write to the view, so
 * calling them has effects beyond the returned number.
 */
#include "engine/parser/ScoringExperts.h"

#include "engine/parser/DictType.h"
#include "engine/parser/GrammarRules.h"
#include "engine/parser/ParseChartCreator.h"
#include "engine/parser/sentence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace {

// Marks that no alternative was found; a table entry holding this very value would be taken as
// missing.
constexpr std::int16_t kNoAltProbability = 30000;

// The first alternative probability of a source rule under a sentence option.
std::int16_t AltProbability(std::uint16_t pureRuleId, const char* condition) {
    // The first matching row wins, so the order of the table matters if a rule has two rows for
    // one condition. The comparison is limited to the field's size, so a condition that fills its
    // field needs no terminator.
    for (std::uint32_t k = 0; k < kNumAltProbs; ++k)
        if (static_cast<std::uint16_t>(kAltProbs[k].pureRuleId) == pureRuleId &&
            std::strncmp(kAltProbs[k].condition, condition, sizeof kAltProbs[k].condition) == 0)
            return kAltProbs[k].probability;
    return kNoAltProbability;
}

// a * b as the rounded product and the part rounding dropped, exactly (split into halves of
// 26 bits, whose products a double holds whole).
double ProductError(double a, double b, double product) {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double as = a * kSplit, bs = b * kSplit;
    // Subtracting in this order rounds away the low bits and leaves the high half. Algebraically
    // it is just a, so a build that lets the compiler reorder floating-point arithmetic would
    // reduce the low half to zero and lose the correction.
    const double aHigh = as - (as - a), aLow = a - aHigh;
    const double bHigh = bs - (bs - b), bLow = b - bHigh;
    return ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// x cubed, rounded once: the value the mathematics library's power function gives, without
// that library (the engine loads no more shared libraries than it needs at every start).
double Cube(double x) {
    const double square = x * x;
    const double cube = square * x;
    // For an infinite or NaN cube the correction would itself turn into NaN, and for huge values
    // the splitting needs headroom, so the plain product is returned.
    if (!std::isfinite(cube) || std::fabs(x) > 0x1p300) return cube;
    const double squareError = ProductError(x, x, square);
    // With x * x equal to square + squareError, the exact cube is square * x + squareError * x;
    // the error of the first product is added to the second term before the single final rounding.
    return cube + (squareError * x + ProductError(square, x, cube));
}

// The English of the word's entry, at most 255 bytes of it.
std::string BoundedSourceText(const FinePOS_EX& finePOS) {
    Entry_EX entry = finePOS.GetOwningEntry();
    if (const char* text = entry.PeekSrcText()) return text;
    std::string text = entry.GetSrcText();
    if (text.size() > 255) text.resize(255);
    return text;
}

// The domain bonus of a reading: general and active, or only one of them.
double DomainBonus(bool general, bool active) {
    if (general && active) return 0.33;
    if (active) return 0.32;
    if (general) return 0.33;
    return 0;
}

bool IsDictionaryView(const EXPERT_VIEW* view) { return view->flags & kViewDictionary; }

// Categories from here on are intermediate for the balance expert.
constexpr std::uint16_t kFirstBalanceIntermediate = 14999;

// These wrappers give the experts one common signature, so that the table below can hold plain
// function pointers although the methods differ in return type and in how they take the view.
float RuleOp(ExpertContext& c, EXPERT_VIEW* v, const ALLP_TOP* a, const ALLP_TOP* b, std::uint16_t r) {
    return c.RuleExpert(*v, a, b, r);
}
float StructBalanceOp(ExpertContext& c, EXPERT_VIEW* v, const ALLP_TOP* a, const ALLP_TOP* b, std::uint16_t r) {
    return c.StructBalanceExpert(v, a, b, r);
}
float POSProbOp(ExpertContext& c, EXPERT_VIEW* v, const ALLP_TOP* a, const ALLP_TOP* b, std::uint16_t r) {
    return static_cast<float>(c.POSProbExpert(v, a, b, r));
}
float CapOp(ExpertContext& c, EXPERT_VIEW* v, const ALLP_TOP* a, const ALLP_TOP* b, std::uint16_t r) {
    return c.CapExpert(v, a, b, r);
}
float SelResOp(ExpertContext& c, EXPERT_VIEW* v, const ALLP_TOP* a, const ALLP_TOP* b, std::uint16_t r) {
    return c.SelResExpert(v, a, b, r);
}
float DistanceOp(ExpertContext& c, EXPERT_VIEW* v, const ALLP_TOP* a, const ALLP_TOP* b, std::uint16_t r) {
    return c.DistanceExpert(v, a, b, r);
}
float UserTotalOp(ExpertContext& c, EXPERT_VIEW* v, const ALLP_TOP* a, const ALLP_TOP* b, std::uint16_t r) {
    return c.UserTotalProbExpert(v, a, b, r);
}
float WSANOp(ExpertContext& c, EXPERT_VIEW* v, const ALLP_TOP* a, const ALLP_TOP* b, std::uint16_t r) {
    return c.WSANExpert(v, a, b, r);
}

}  // namespace

// The rows must stand in the order of ExpertIndex, which is used as the subscript. The weight in
// the usertot row is not applied by the run methods here; they multiply that expert by the
// sentence's learning factor instead.
const ExpertContext::Expert ExpertContext::fExperts[kNumExperts] = {
    {nullptr, kRuleWeight, &RuleOp},
    {nullptr, kStructBalanceWeight, &StructBalanceOp},
    {nullptr, kPOSProbWeight, &POSProbOp},
    {nullptr, kCapWeight, &CapOp},
    {nullptr, kSelResWeight, &SelResOp},
    {nullptr, kDistanceWeight, &DistanceOp},
    {"usertot", kUserTotalWeight, &UserTotalOp},
    {nullptr, kWSANWeight, &WSANOp},
};

// The balance expert runs only when there is a first daughter, so a view without one keeps the
// sizes it came with. The probability, capital, learning and WSAN experts are limited to
// dictionary views.
float ExpertContext::RunExperts(EXPERT_VIEW* view, const ALLP_TOP* first, const ALLP_TOP* second, std::uint16_t rule) {
    auto run = [&](ExpertIndex k) { return fExperts[k].operation(*this, view, first, second, rule); };
    float s = fExperts[kRuleExpert].weight * run(kRuleExpert);
    // The balance expert sets the sizes and the semantic expert the semantics the graph merges
    // views by, so the order below is part of the result.
    if (first) s += fExperts[kStructBalanceExpert].weight * run(kStructBalanceExpert);
    const bool dictionary = IsDictionaryView(view);
    if (dictionary) {
        s += fExperts[kPOSProbExpert].weight * run(kPOSProbExpert);
        s += fExperts[kCapExpert].weight * run(kCapExpert);
    }
    s += fExperts[kSelResExpert].weight * run(kSelResExpert);
    s += fExperts[kDistanceExpert].weight * run(kDistanceExpert);
    if (dictionary) {
        const double factor = fSentence.fLearningStrength.Factor();
        // At or below the minimum factor the learning expert is not called at all, so the view
        // does not get its kViewLearned flag either.
        if (factor > kMinLearningFactor) s += static_cast<float>(factor * run(kUserTotalProbExpert));
        s += fExperts[kWSANExpert].weight * run(kWSANExpert);
    }
    return s;
}

float ExpertContext::RunDictExperts(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, std::uint16_t L,
                                    std::uint16_t e) {
    // A temporary view stands in for a graph node, so flags the experts set on it are lost on
    // return. The rule, balance, semantic and distance experts are left out.
    EXPERT_VIEW view(finePOS, paraphrase);
    // Without this flag the probability, capital and learning experts would return 0.
    view.flags = kViewDictionary;
    view.spanLength = L;
    view.spanLast = e;
    float s = fExperts[kPOSProbExpert].weight * static_cast<float>(POSProbExpert(&view, nullptr, nullptr, 0));
    s += fExperts[kCapExpert].weight * CapExpert(&view, nullptr, nullptr, 0);
    const double factor = fSentence.fLearningStrength.Factor();
    if (factor > kMinLearningFactor) s += static_cast<float>(factor * UserTotalProbExpert(&view, nullptr, nullptr, 0));
    s += fExperts[kWSANExpert].weight * WSANExpert(&view, nullptr, nullptr, 0);
    return s;
}

// Sets the view's word count and returns a penalty of zero or less for a longer constituent
// standing before a shorter one. A view with one daughter takes over its word count and scores 0.
// Intermediate views also score 0 and only pass sizes upward; the penalty falls on the first real
// category above them.
float ExpertContext::StructBalanceExpert(EXPERT_VIEW* view, const ALLP_TOP* first, const ALLP_TOP* second,
                                         std::uint16_t rule) const {
    view->pendingLength = 0;
    view->carriedWeight = 0;
    if (!first || view->category == kCatGLOMTOP) return 0;
    view->wordCount = first->view.wordCount;
    if (!second) return 0;
    view->wordCount = static_cast<std::uint8_t>(first->view.wordCount + second->view.wordCount);
    const float ruleWeight = rule < kNumRules ? kRuleList[rule].weight : 1.0f;

    // Zero stands for no constituent on that side, so the other side's value is taken. With a rule
    // weight of 1 and constituents of 3 and 5 words, the lengths 3 and 5 give a pending length of
    // 3, and the weights 2 and 4 give a carried weight of 4.
    if (view->category >= kFirstBalanceIntermediate) {
        std::uint8_t p1 = 0, p2 = 0;
        float w1 = 0, w2 = 0;
        const EXPERT_VIEW& a = first->view;
        if (a.category >= kFirstBalanceIntermediate) {
            p1 = a.pendingLength;
            w1 = a.carriedWeight;
        } else if (a.flags & kViewConstituent) {
            p1 = a.wordCount;
            w1 = static_cast<float>(p1 - 1) * ruleWeight;
        }
        const EXPERT_VIEW& b = second->view;
        if (b.category >= kFirstBalanceIntermediate) {
            p2 = b.pendingLength;
            w2 = b.carriedWeight;
        } else if (b.flags & kViewConstituent) {
            p2 = b.wordCount;
            w2 = static_cast<float>(p2 - 1);
        }
        view->pendingLength = p1 == 0 ? p2 : p2 == 0 ? p1 : std::min(p1, p2);
        view->carriedWeight = w1 == 0 ? w2 : w2 == 0 ? w1 : std::max(w1, w2);
        return 0;
    }

    // The real constituents below the view, looking through intermediate nodes; between
    // constituent k and k + 1 lies the split of rule splitRule[k].
    constexpr int kNoSize = std::numeric_limits<int>::max();
    // Kept by the thread with their room: the expert scores every binary view of a chart.
    thread_local std::vector<int> size;
    thread_local std::vector<std::uint16_t> splitRule;
    // The vectors outlive the call, so sizes from the previous view must be cleared before
    // collecting new ones.
    size.clear();
    splitRule.clear();
    // Walks from left to right and follows only the first alternative of an intermediate node.
    // Every call adds at least one size, and a rule is added between two daughters, so there is
    // one rule fewer than sizes.
    auto flatten = [&](auto& self, const ALLP_TOP* node) -> void {
        const ALLP_SOURCE* source = node->firstSource;
        if (node->view.category >= kFirstBalanceIntermediate && source && source->first) {
            self(self, source->first);
            if (source->second) {
                splitRule.push_back(source->rule);
                self(self, source->second);
            }
            return;
        }
        // A node that is not a constituent still takes a place, which keeps the sizes and rules
        // aligned, but its size neither earns a penalty nor lowers the minimum.
        size.push_back((node->view.flags & kViewConstituent) ? node->view.wordCount : kNoSize);
    };
    flatten(flatten, first);
    // The view's own rule is the split between its two daughters, so it has to go in between the
    // two walks.
    splitRule.push_back(rule);
    flatten(flatten, second);

    float f = 0;
    int m = kNoSize;
    // Going from right to left, m is the smallest constituent to the right of the split, not just
    // the neighbour. For sizes 5 and 2 with a rule weight of 1, the difference is -3 and the
    // quotient 2.5, so p is -1.5 + 1 - 2.5 = -3. Both daughters added a size, so there is at least
    // one split.
    for (std::size_t k = size.size() - 1; k >= 1; --k) {
        m = std::min(m, size[k]);
        double p = 0;
        const int before = size[k - 1];
        if (before != kNoSize && m != kNoSize && before > m) {
            const float difference = static_cast<float>(m - before);
            const float quotient = static_cast<float>(before) / static_cast<float>(m);
            p = static_cast<double>(difference) * 0.5 + 1 - static_cast<double>(quotient);
        }
        const std::uint16_t r = splitRule[k - 1];
        p *= r < kNumRules ? kRuleList[r].weight : 1.0f;
        // Only the worst split counts; penalties of several splits are not added up.
        f = std::min(f, static_cast<float>(p));
    }
    // The cube softens small imbalances and sharpens large ones: f = -3 becomes -0.75, f = -6
    // stays -6, and f = -12 becomes -48. The floor keeps an extreme case from swamping the sum.
    const double result = -6 * Cube(static_cast<double>(f) * (-1.0 / 6));
    return static_cast<float>(std::max(result, -50000.0));
}

double ExpertContext::POSProbExpert(const EXPERT_VIEW* view, const ALLP_TOP*, const ALLP_TOP*, std::uint16_t) const {
    if (!IsDictionaryView(view) || view->paraphrase.IsNull()) return 0;
    const POSAndParaphrase& pair = *view->paraphrase;
    // POSProbFunc may already have added a domain bonus for the part of speech. The match below
    // looks at the paraphrase, so a reading can collect both bonuses.
    double r = POSProbFunc({view->spanLength, view->spanLast, pair.finePOS}) +
               static_cast<double>(pair.paraphrase.GetPValue()) / 2048;
    bool general = false, active = false;
    fSentence.fActiveDomains.Match(&general, &active, pair.paraphrase);
    return r + DomainBonus(general, active);
}

float ExpertContext::CapExpert(const EXPERT_VIEW* view, const ALLP_TOP*, const ALLP_TOP*, std::uint16_t) const {
    if (!IsDictionaryView(view) || view->paraphrase.IsNull()) return 0;
    return CapExpert({view->spanLength, view->spanLast, view->paraphrase->finePOS});
}

float ExpertContext::UserTotalProbExpert(EXPERT_VIEW* view, const ALLP_TOP*, const ALLP_TOP*, std::uint16_t) const {
    if (!IsDictionaryView(view) || view->paraphrase.IsNull()) return 0;
    const POSAndParaphrase& pair = *view->paraphrase;
    // A reading without a learning interface or a stored value scores 0 and leaves the view
    // unmarked. Only a value that was really found sets kViewLearned, even if that value is 0.
    auto* learning = LearningInterfaceOf(pair.paraphrase.GetFinePOS());
    float value = 0;
    if (!learning || !learning->GetLearningValue(pair.finePOS, pair.paraphrase, &value)) return 0;
    view->flags |= kViewLearned;
    return 280 * value;
}

float ExpertContext::RuleExpert(const EXPERT_VIEW& view, const ALLP_TOP*, const ALLP_TOP*, std::uint16_t rule) const {
    return RuleScoreOf(view.category, view.flags, rule);
}

// The rule's weight counts only for views built by a rule in the table; dictionary, intermediate
// and raw-word views start from 0. A stored weight of 1024 gives 0.5.
float ExpertContext::RuleScoreOf(std::uint16_t category, std::uint16_t flags, std::uint16_t rule) const {
    double x = 0;
    if (rule != 0xFFFF && !(flags & (kViewDictionary | kViewIntermediate | kViewRawWords)) && rule < kNumRules) {
        const RULE& r = kRuleList[rule];
        const PureRule& pure = PureRuleOf(r);
        std::int16_t b = kNoAltProbability;
        bool useOwn = false;
        if (r.flags & kRuleAltProbs) {
            // The end-parenthesis value replaces the dialog value when both options hold. If the
            // rule has no end-parenthesis value, its own weight is used and a dialog value found
            // just before is dropped.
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
    // These adjustments apply to every kind of view, with or without a rule, and they add up: both
    // penalties together cost 10.
    if (category == kCatCAPSEQ) x += 2;
    if (flags & kViewCommaPenalty) x -= 5;
    if (flags & kViewCrossesForcedUnit) x -= 5;
    return static_cast<float>(x);
}

// Gives the same weighted term as the rule expert in RunExperts, except that the comma and
// forced-unit penalties are not included, because only the intermediate flag is derived here.
float ExpertContext::RunRuleExpert(const ParseChartEntry* entry) const {
    // The parser's score of a new entry reads only its category and rule, so no view is built
    // (nor shared between the parsers of a process).
    const std::uint16_t flags =
        (entry->category == 0 || entry->category >= kFirstIntermediateCategory_Grammar) ? kViewIntermediate : 0;
    return kRuleWeight * RuleScoreOf(entry->category, flags, entry->rule);
}

double ExpertContext::GetNormalizedDictPriority(const FinePOS_EX& finePOS) const {
    return fSentence.fPriorityMap.Get(finePOS.GetOwningEntry().GetDictionary().GetID());
}

// The span length is the number of words minus one, so the dictionary's penalty is charged per
// word. For a three-word missing-word entry with priority 0 and a stored probability of 2048, and
// no domain bonus, t is 1 + 0.014 and the product 3 * -0.5, giving -0.486. A higher priority
// number lowers the score by 0.1 per word.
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
        std::string text = BoundedSourceText(data.finePOS);
        // The first space must begin the " - " and no other space may follow it: "alpha - beta"
        // gets the tiny bonus, "alpha - beta gamma" does not.
        std::size_t space = text.find(' ');
        if (space != std::string::npos && text.compare(space, 3, " - ") == 0 &&
            text.find(' ', space + 3) == std::string::npos)
            t += 0.001;
    }
    if (!fSentence.fActiveDomains.Empty()) {
        bool general = false, active = false;
        fSentence.fActiveDomains.Match(&general, &active, data.finePOS);
        t += DomainBonus(general, active);
    }
    // The product is rounded to float before it joins the double sum, and 0.1 is the float value.
    // Other types here would shift the last digits and could reorder nearly equal readings.
    const float product = static_cast<float>(data.spanLength + 1) *
                          static_cast<float>(typePenalty - static_cast<double>(0.1f) * priority);
    return product + t;
}

// Judges only single words that start with a capital in the sentence; anything else scores 0. The
// result depends on whether the dictionary entry itself begins with an ASCII capital.
float ExpertContext::CapExpert(const PruningExpertData& data) const {
    if (data.spanLength != 0) return 0;
    const std::uint16_t flags = fSentence.Cell(0, data.spanLast).flags;
    if (!(flags & kCellUpperInitial)) return 0;
    std::string text = BoundedSourceText(data.finePOS);
    const bool upper = !text.empty() && text[0] >= 'A' && text[0] <= 'Z';
    const bool trueCap = flags & kCellTrueCapital, upperMatch = flags & kCellUpperCaseMatch,
               lowerMatch = flags & kCellLowerCaseMatch;
    // A true capital favours a capitalised entry, and a lower-case one loses 10. Only when the
    // cell has a lower-case match and no upper-case match is this turned round, with 8 off the
    // capitalised entry. The upper-case test comes first, so it decides when both matches are
    // present.
    if (trueCap) {
        if (upperMatch) return upper ? 0 : -10;
        if (lowerMatch) return upper ? -8 : 0;
        return upper ? 0 : -10;
    }
    // Without a true capital, a cell with only a lower-case match takes 40 off a capitalised
    // entry, the heaviest penalty here. With neither match, a lower-case entry loses 5.
    if (!upperMatch) {
        if (lowerMatch) return upper ? -40 : 0;
        return upper ? 0 : -5;
    }
    // With both matches the lower-case entry loses just 1.5; with only an upper-case match both
    // kinds score 0.
    if (lowerMatch) return upper ? 0 : -1.5f;
    return 0;
}

// Scores a part of speech before a paraphrase is chosen, so the paraphrase's own probability, its
// domain bonus and the WSAN expert are not part of the sum. The result is therefore not on equal
// terms with that of the other overload.
float ExpertContext::RunDictExperts(const FinePOS_EX& finePOS, std::uint16_t L, std::uint16_t e) const {
    PruningExpertData data{L, e, finePOS};
    float s = static_cast<float>(kPOSProbWeight * POSProbExpert(data)) + kCapWeight * CapExpert(data);
    const double factor = fSentence.fLearningStrength.Factor();
    if (factor > kMinLearningFactor) s += static_cast<float>(factor * UserTotalProbExpert(data));
    return s;
}
