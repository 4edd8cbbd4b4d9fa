/*
 * Tracks which subject domains are in force and tests dictionary senses and paraphrases against
 * them. A domain is active when it is set explicitly or when its count has reached kActiveCount.
 * Domain numbers start at 1, so each count sits at index domain - 1, and numbers outside the range
 * throw.
 */
#include "engine/parser/ActiveDomains.h"

#include <bit>

#include <stdexcept>

namespace {
bool InRange(DomainID domain) { return domain >= 1 && domain <= kMaxDomainID; }
}  // namespace

void ActiveDomains::Clear() {
    fMode = kNormalMode;
    for (auto& count : fCounts) count = 0;
    fExplicit = DomainIDSet();
}

bool ActiveDomains::Empty() const {
    // A mode other than normal makes the state non-empty even with no domain active, while counts
    // below the threshold do not.
    if (fMode != kNormalMode || fExplicit.Any()) return false;
    for (auto count : fCounts)
        if (count >= kActiveCount) return false;
    return true;
}

bool ActiveDomains::IsActive(DomainID domain) const {
    if (!InRange(domain)) throw std::out_of_range("bitset::test");
    return fExplicit.Test(domain) || fCounts[domain - 1] >= kActiveCount;
}

std::int32_t ActiveDomains::GetCount(DomainID domain) const {
    if (!InRange(domain)) throw std::out_of_range("bitset::test");
    return fCounts[domain - 1];
}

void ActiveDomains::AddCount(DomainID domain, std::int32_t amount) {
    if (!InRange(domain)) throw std::out_of_range("bitset::set");
    fCounts[domain - 1] += amount;
}

void ActiveDomains::Match(bool* general, bool* active, const FinePOS_EX& finePOS) const {
    *general = *active = false;
    if (finePOS.PeekDomainWeightsListSize() == 0) return;
    for (const auto& record : finePOS.GetDomainWeights()) {
        if (!InRange(record.domain)) throw std::out_of_range("bitset::test");
        // Domain 1 counts as general only in general-domain mode; it can also be active in its own
        // right.
        if (fMode == kGeneralDomainMode && record.domain == 1) *general = true;
        if (IsActive(record.domain)) *active = true;
    }
}

void ActiveDomains::Match(bool* general, bool* active, const Paraphrase_EX& paraphrase) const {
    *general = *active = false;
    DomainIDSet domains = paraphrase.GetDomainIDSet();
    if (fMode == kGeneralDomainMode) *general = domains.Test(1);
    // Only the domains the set holds are asked about (most paraphrases hold none).
    const auto& words = domains.Words();
    for (int w = 0; w < DomainIDSet::kWords && !*active; ++w)
        for (std::uint32_t bits = words[w]; bits && !*active; bits &= bits - 1) {
            // Bit 0 of word 1 gives 1 * 32 + 0 + 1 = domain 33. The range check comes first
            // because IsActive throws on larger numbers.
            const DomainID d = w * 32 + std::countr_zero(bits) + 1;
            if (d <= kMaxDomainID && IsActive(d)) *active = true;
        }
}

bool ActiveDomains::AnyMatch(const FinePOS_EX& finePOS) const {
    bool general, active;
    Match(&general, &active, finePOS);
    return general || active;
}

bool ActiveDomains::AnyMatch(const Paraphrase_EX& paraphrase) const {
    bool general, active;
    Match(&general, &active, paraphrase);
    return general || active;
}

DomainIDSet ActiveDomains::GetActiveDomains() const {
    DomainIDSet domains = fExplicit;
    for (DomainID d = 1; d <= kMaxDomainID; ++d)
        if (fCounts[d - 1] >= kActiveCount) domains.Set(d);
    return domains;
}

void ActiveDomains::ClearDomainCountAndDeactivate(DomainID domain) {
    if (!InRange(domain)) throw std::out_of_range("bitset::reset");
    // Both sources are cleared, since either alone would keep the domain active.
    fCounts[domain - 1] = 0;
    fExplicit.Clear(domain);
}
