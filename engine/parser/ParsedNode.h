// The parsed-node tree: one node per constituent of the chosen parse, first child / next
// sibling with one back link. Extraction builds it; the transfer passes rewrite it in place.
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/Extent.h"
#include "engine/linguistics/Semantics_E_Source.h"
#include "engine/parser/ParseForest.h"

#include <cstdint>

struct ALLP_TOP;

// Node flags.
inline constexpr std::uint16_t kNodeTopMarked = 0x0001;
inline constexpr std::uint16_t kNodeVirtual = 0x0004;
inline constexpr std::uint16_t kNodeWord = 0x0008;
inline constexpr std::uint16_t kNodeTopFlag20 = 0x0010;
inline constexpr std::uint16_t kNodeAlwaysUseIdiom = 0x0020;
inline constexpr std::uint16_t kNodeForcedPOS = 0x0040;
inline constexpr std::uint16_t kNodeAlwaysUseSense = 0x0080;

struct PARSED_NODE {
    static constexpr int kFeatureLetters = 101;

    PARSED_NODE* next = nullptr;   // owned
    PARSED_NODE* child = nullptr;  // owned
    PARSED_NODE* back = nullptr;   // parent when this is a first child, else previous sibling
    std::uint32_t category = 0;
    char featureLetters[3][kFeatureLetters] = {};
    std::uint16_t flags = 0;
    std::uint16_t analysisMarks = 0;
    std::uint16_t pureRule = 0;
    std::uint16_t spanMinusOne = 0;
    std::uint16_t lastWord = 0;
    ALLP_TOP* top = nullptr;  // not owned
    EXTENT targetExtent;
    EXTENT sourceExtent;
    char* japanese = nullptr;   // owned, length + 1
    char* transplant = nullptr; // owned, length + 1
    std::int32_t jpos = 0;
    std::int32_t dictJpos = 0;
    CanBeNull<POSAndParaphrase> entry;
    Semantics_E_Source semantics;
    std::uint32_t reserved[2] = {};

    PARSED_NODE() = default;
    // Own data only: the copy has no links.
    PARSED_NODE(const PARSED_NODE& other);
    // Own data only: this node keeps its links.
    PARSED_NODE& operator=(const PARSED_NODE& other);
    ~PARSED_NODE();
};

// A deep copy of the node, everything under it and all its following siblings; null for null.
PARSED_NODE* CopySubtree(const PARSED_NODE* node);
// Frees the node, everything under it and its following siblings, and unhooks it from the
// node that points at it.
void FreeSubtree(PARSED_NODE* node);
// Makes the target a phrase node over a copy of itself and the adjoined node (before or after).
void ChomskyAdjoin(PARSED_NODE* target, PARSED_NODE* adjoined, bool before);
// Whether the node's category is an auxiliary, BE/HAVE, or a VInn/VTnn verb category.
bool IsVerbishType(const PARSED_NODE* node);

// A semantic slot copied as the tree passes copy it: flags, atoms up to the first 0, the
// second word only when the first is not empty.
void CopySemanticSlot(SemanticSlot& to, const SemanticSlot& from);
