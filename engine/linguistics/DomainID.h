// Subject domains (medical, legal, computers ...) carried by dictionaries, fine parts of speech
// and paraphrases: the identifier and its names, the domain set and the domain weight record.
#pragma once

#include "engine/linguistics/AtomDatabase.h"

#include <cstdint>
#include <iosfwd>

// A domain identifier, 0 to 79; 0 stands for no domain.
using DomainID = int;
inline constexpr int kNumDomainNames = 80;
// The highest domain a set can hold; it has no name.
inline constexpr DomainID kMaxDomainID = 80;

// Domain names by identifier, ended by a null pointer.
extern const char* const kDomainNames[kNumDomainNames + 1];

// Each name numbered by its identifier.
AtomDatabase<DomainID>& gDomainIDNameDBase();

// A set of domains 1 to 80, kept as 80 bits in three 32-bit words as dictionary files store it:
// domain d is bit (d - 1) mod 32 of word (d - 1) div 32.
class DomainIDSet {
public:
    static constexpr int kWords = 3;

    DomainIDSet() = default;
    explicit DomainIDSet(const std::uint32_t (&words)[kWords]);

    // These throw std::out_of_range for a domain outside 1 to 80.
    void Set(DomainID domain);
    void Clear(DomainID domain);
    bool Test(DomainID domain) const;

    bool Any() const { return fWords[0] || fWords[1] || fWords[2]; }
    const std::uint32_t (&Words() const)[kWords] { return fWords; }

    DomainIDSet& operator|=(const DomainIDSet& other);
    friend DomainIDSet operator|(DomainIDSet a, const DomainIDSet& b) { return a |= b; }
    friend bool operator==(const DomainIDSet&, const DomainIDSet&) = default;

private:
    std::uint32_t fWords[kWords] = {};
};

// A domain and its weight, as a fine part of speech lists them.
#pragma pack(push, 1)
struct DomainWeightInfoRecord {
    std::int32_t domain;
    std::uint16_t weight;
};
#pragma pack(pop)
static_assert(sizeof(DomainWeightInfoRecord) == 6);

// "(" then the name and a blank for each domain of the set in identifier order, then ")".
std::ostream& operator<<(std::ostream& out, const DomainIDSet& set);
// "(" name ", " weight ")".
std::ostream& operator<<(std::ostream& out, const DomainWeightInfoRecord& record);
