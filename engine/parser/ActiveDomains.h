// The subject domains of the sentence being analysed: hit counts from the chart, domains
// carried over from earlier sentences, and whether a reading belongs to an active domain.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/linguistics/DomainID.h"

#include <cstdint>

class ActiveDomains {
public:
    static constexpr std::int32_t kNormalMode = 61;
    // Readings of the general domain (domain 1) count as matching.
    static constexpr std::int32_t kGeneralDomainMode = 62;
    // A domain whose count reaches this is active.
    static constexpr std::int32_t kActiveCount = 3;

    ActiveDomains() { Clear(); }

    void Clear();
    bool Empty() const;
    std::int32_t GetMode() const { return fMode; }
    void SetMode(std::int32_t mode) { fMode = mode; }

    // Domains 1 to 80; anything else throws std::out_of_range("bitset::test").
    bool IsActive(DomainID domain) const;
    std::int32_t GetCount(DomainID domain) const;
    void AddCount(DomainID domain, std::int32_t amount);

    void Match(bool* general, bool* active, const FinePOS_EX& finePOS) const;
    void Match(bool* general, bool* active, const Paraphrase_EX& paraphrase) const;
    bool AnyMatch(const FinePOS_EX& finePOS) const;
    bool AnyMatch(const Paraphrase_EX& paraphrase) const;

    void ActivateDomainsExplicitly(const DomainIDSet& domains) { fExplicit |= domains; }
    DomainIDSet GetActiveDomains() const;
    // Throws std::out_of_range("bitset::reset") for a domain outside 1 to 80, changing nothing.
    void ClearDomainCountAndDeactivate(DomainID domain);

private:
    std::int32_t fMode = kNormalMode;
    std::int32_t fCounts[kMaxDomainID] = {};
    DomainIDSet fExplicit;
};
