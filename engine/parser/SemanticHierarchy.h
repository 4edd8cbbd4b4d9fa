// The compiled semantic hierarchy and the predicates that ask whether a semantic set, or a
// parse-tree node, carries an atom directly or through an ancestor.
#pragma once

#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/Semantics_E_Source.h"

#include <cstdint>

struct PARSED_NODE;

// One record per atom id; record 0 is blank.
struct SemanticIndexRecord {
    std::uint32_t name;         // offset into kSemanticNamePool
    std::int16_t treeNode;      // first record in kSemanticsTree; 0 = not in the tree
    std::uint16_t firstParent;  // first record in kParentList
    std::uint16_t parentCount;  // 0 = none
    std::uint16_t isPerson;
};
static_assert(sizeof(SemanticIndexRecord) == 12);

// Every ancestor of an atom (itself and "all" included), grouped by atom, by ascending id.
struct ParentListRecord {
    std::uint16_t atom;
    std::uint16_t notInherited;  // 1 = never matched through inheritance
    float specificity;
};
static_assert(sizeof(ParentListRecord) == 8);

// One position of an atom in the hierarchy; record 1 is "all".
struct SemanticTreeRecord {
    std::uint16_t atom;
    std::uint16_t link;  // a further position of the same atom, or 0
    std::int16_t specificity;
    std::uint16_t parent;  // lower than the record's own index; 0 at the root and for linked records
};
static_assert(sizeof(SemanticTreeRecord) == 8);

extern const char* const kSemanticNamePool;
extern const std::uint16_t kNumParentRecords;
extern const std::uint16_t kNumTreeRecords;
extern const SemanticIndexRecord kSemanticsIndex[];
extern const ParentListRecord kParentList[];
extern const SemanticTreeRecord kSemanticsTree[];
// The idiom atoms ("idiom", "idiom1", ... "idiom_prison_fine") in atom-id order.
inline constexpr int kNumIdiomAtoms = 128;
extern const std::uint16_t kIdiomAtomList[kNumIdiomAtoms];

// The atom's name, or null for an id outside the hierarchy.
const char* SemanticAtomName(std::uint16_t atom);

// Whether set 0 of the node's semantics carries the atom; a negative atom asks for its absence.
bool SemAtomMatch(const PARSED_NODE* node, std::uint16_t atom);
// The same test on one set; with refuseNounRestriction a noun-like restriction never matches.
bool SFeatureMatch(const SemanticSlot& set, std::uint16_t atom, bool refuseNounRestriction);
// Whether the node carries every atom of set 0 of the text (semantics notation).
bool SemExactMatch(const PARSED_NODE* node, const char* text);
// The same over set `slot` of the node's semantics.
bool SemExactSlotMatch(const PARSED_NODE* node, std::uint16_t slot, const char* text);
// Removes the verb-feature atoms ("vsf_...") from the set, keeping the order of the others.
void PurgeVSFAtoms(SemanticSlot& set);
