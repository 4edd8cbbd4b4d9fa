/*
 * Tells whether a semantic set carries an atom. The matching tests come down to MatchQuery, which
 * strips the sign from the query and lets CarriesAtom search the set's own atoms and their
 * compiled ancestors; the text-based tests parse the notation first and then ask about each atom
 * in turn. A zero atom ends a set that is not full, and PurgeVSFAtoms keeps to that.
 */
#include "engine/parser/ParsedNode.h"
#include "engine/parser/SemanticHierarchy.h"

#include <cstring>

namespace {

// Ids outside the compiled hierarchy (which stored sets should never hold) have no ancestors.
bool CarriesAtom(const SemanticSlot& set, std::uint16_t atom) {
    for (int i = 0; i < SemanticSlot::kAtoms; ++i) {
        const std::uint16_t e = set.atoms[i];
        if (e == 0) break;
        if (e == atom) return true;
        if (e >= kNumSemanticAtoms) continue;
        const SemanticIndexRecord& record = kSemanticsIndex[e];
        for (std::uint16_t k = 0; k < record.parentCount; ++k) {
            const ParentListRecord& parent = kParentList[record.firstParent + k];
            // notInherited bars only matches through a descendant; a set that lists the atom
            // itself has already matched above.
            if (parent.atom == atom && parent.notInherited == 0) return true;
        }
    }
    return false;
}

bool MatchQuery(const SemanticSlot& set, std::uint16_t query) {
    const bool negated = (query & 0x8000) != 0;
    // A negative atom arrives as its 16-bit two's complement: 0xFFFB reads as -5, so atom 5 is
    // looked up and the answer is true only if the set lacks it.
    const std::uint16_t atom = negated ? static_cast<std::uint16_t>(-static_cast<std::int16_t>(query)) : query;
    return CarriesAtom(set, atom) != negated;
}

template <class Test>
bool AllAtomsOfText(const char* text, Test test) {
    const Semantics_E_Source parsed(text);
    for (int i = 0; i < SemanticSlot::kAtoms; ++i) {
        const std::uint16_t atom = parsed.slots[0].atoms[i];
        if (atom == 0) break;
        if (!test(atom)) return false;
    }
    return true;
}

}  // namespace

const char* SemanticAtomName(std::uint16_t atom) {
    if (atom >= kNumSemanticAtoms) return nullptr;
    return kSemanticNamePool + kSemanticsIndex[atom].name;
}

bool SFeatureMatch(const SemanticSlot& set, std::uint16_t atom, bool refuseNounRestriction) {
    // This refusal comes before the sign is looked at, so a negative atom fails here too.
    if (refuseNounRestriction && (set.flags & SemanticSlot::kNounLike) && (set.flags & SemanticSlot::kSelRes))
        return false;
    return MatchQuery(set, atom);
}

bool SemAtomMatch(const PARSED_NODE* node, std::uint16_t atom) { return MatchQuery(node->semantics.slots[0], atom); }

bool SemExactMatch(const PARSED_NODE* node, const char* text) {
    return AllAtomsOfText(text, [node](std::uint16_t atom) { return SemAtomMatch(node, atom); });
}

bool SemExactSlotMatch(const PARSED_NODE* node, std::uint16_t slot, const char* text) {
    // The node has four sets; a slot beyond them carries nothing.
    const SemanticSlot empty;
    // Against the empty set a plain atom fails and a negative one succeeds.
    const SemanticSlot& set = slot < 4 ? node->semantics.slots[slot] : empty;
    return AllAtomsOfText(text, [&set](std::uint16_t atom) { return SFeatureMatch(set, atom, false); });
}

void PurgeVSFAtoms(SemanticSlot& set) {
    int kept = 0;
    for (int i = 0; i < SemanticSlot::kAtoms; ++i) {
        const std::uint16_t atom = set.atoms[i];
        if (atom == 0) break;
        const char* name = SemanticAtomName(atom);
        if (name && std::strncmp(name, "vsf_", 4) == 0) continue;
        set.atoms[kept++] = atom;
    }
    // Without this zero the old tail would still be read after the kept atoms were moved forward.
    if (kept < SemanticSlot::kAtoms) set.atoms[kept] = 0;
}
