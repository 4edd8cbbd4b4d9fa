/*
 * Names the subject domains and implements the bit set that holds them. The name table's order
 * fixes each identifier, and the name database is filled from it on first use. Set, Clear and Test
 * check the range before touching a word, and both output operators share one helper that turns a
 * domain into its name or, failing that, its number.
 */
#include "engine/linguistics/DomainID.h"

#include "engine/tokens/ModuleInit.h"

#include <ostream>
#include <stdexcept>
#include <string>

namespace {

BlockAllocation_ModuleInit sBlockAllocationInit;
Shared_ModuleInit sSharedInit;

// Guards the bit arithmetic: domain 0 would give a negative shift, and large values would index
// past the three words.
void checkRange(DomainID domain) {
    if (domain < 1 || domain > kMaxDomainID)
        throw std::out_of_range("subject domain " + std::to_string(domain) + " is outside 1 to 80");
}

// Domain 80 fits in a set but has no name; it is written by its number.
void writeName(std::ostream& out, DomainID domain) {
    const std::string* name = domain >= 0 && domain < kNumDomainNames ? gDomainIDNameDBase().Name(domain) : nullptr;
    if (name)
        out << *name;
    else
        out << domain;
}

}  // namespace

// A name's position is its identifier, so "medical" is 32 and "41" fills place 41. Inserting or
// reordering names would change the meaning of stored sets.
const char* const kDomainNames[kNumDomainNames + 1] = {
    "0", "technical", "manual", "media", "ecology", "terrorism", "religion", "co_occurrence9",
    "co_occurrence10", "writing", "abstract", "aerospace_eng", "agriculture", "applied_chemistry",
    "applied_physics", "architecture", "biology", "biotech", "chemistry", "civil_eng", "computers",
    "earth_science", "electrical_eng", "energy", "environment", "finance", "stockmarket", "general_science",
    "legal", "materials_science", "math", "mechanical_eng", "medical", "military", "naval_architecture",
    "nontech", "physics", "politics", "psychiatry", "psychology", "science", "41", "zoology", "grammar",
    "government", "money", "patent", "entertain", "music", "co_occurrence", "sports", "tennis", "golf",
    "baseball", "football", "soccer", "basketball", "hockey", "figure_skate", "skiing", "swimming",
    "statistics", "food", "polite", "vosotros", "insurance", "real_estate", "co_occurrence2", "plant",
    "co_occurrence3", "treaty", "vehicles", "co_occurrence5", "racing", "co_occurrence6", "art",
    "co_occurrence7", "clothing", "email", "co_occurrence8",
    nullptr,
};

AtomDatabase<DomainID>& gDomainIDNameDBase() {
    struct Names : AtomDatabase<DomainID> {
        Names() {
            for (int i = 0; i < kNumDomainNames; ++i) Enter(kDomainNames[i]);
        }
    };
    // Built on the first call, so it can also be used while other static objects are being
    // initialised.
    static Names database;
    return database;
}

DomainIDSet::DomainIDSet(const std::uint32_t (&words)[kWords]) {
    for (int i = 0; i < kWords; ++i) fWords[i] = words[i];
}

void DomainIDSet::Set(DomainID domain) {
    checkRange(domain);
    // Domain 32 is bit 31 of word 0, 33 is bit 0 of word 1, and 80 is bit 15 of word 2.
    fWords[(domain - 1) / 32] |= 1u << ((domain - 1) % 32);
}

void DomainIDSet::Clear(DomainID domain) {
    checkRange(domain);
    fWords[(domain - 1) / 32] &= ~(1u << ((domain - 1) % 32));
}

bool DomainIDSet::Test(DomainID domain) const {
    checkRange(domain);
    return (fWords[(domain - 1) / 32] >> ((domain - 1) % 32)) & 1;
}

DomainIDSet& DomainIDSet::operator|=(const DomainIDSet& other) {
    for (int i = 0; i < kWords; ++i) fWords[i] |= other.fWords[i];
    return *this;
}

std::ostream& operator<<(std::ostream& out, const DomainIDSet& set) {
    out << "(";
    for (DomainID d = 1; d <= kMaxDomainID; ++d) {
        if (!set.Test(d)) continue;
        // A set of 20 and 32 prints as "(computers medical )", an empty one as "()".
        writeName(out, d);
        out << " ";
    }
    return out << ")";
}

std::ostream& operator<<(std::ostream& out, const DomainWeightInfoRecord& record) {
    out << "(";
    // No range check applies here: a domain of 100 is printed as its number instead of throwing.
    writeName(out, record.domain);
    return out << ", " << static_cast<unsigned>(record.weight) << ")";
}
