// The constant category tables that come with the grammar build: English category names, the
// feature sets of each category, feature-set and feature-position descriptions, the grammar's
// free features, the category lists of CatMatch and the semantic atoms.
//
// They are compiled from the readable tables in data/linguistics/ when the engine is built, so
// the grammar, the dictionaries and the engine share one numbering.
#pragma once

#include "engine/linguistics/NameTable.h"

#include <cstdint>

// One feature set: how many 16-bit value words it takes and which feature positions it has.
struct FeatureSetDescription {
    std::int16_t wordCount;
    std::uint16_t unused;
    std::int16_t positionCount;
    std::int16_t firstPosition;  // index into kFeatPos
    char name[16];
};
static_assert(sizeof(FeatureSetDescription) == 24);

// One feature position: its bits within the set's value words and its legal value characters.
struct FeaturePositionDescription {
    struct LegalValue {
        char value;
        std::uint8_t code;
    };
    std::int16_t bitCount;
    std::int16_t firstBit;
    std::uint16_t unused;
    std::int16_t legalValueCount;
    LegalValue legalValues[50];
    char defaultValue;  // 0 when the position has no default
};

// One member of a category list.
struct CategoryListEntry {
    std::uint16_t code;  // a POS_E_Source
    std::uint8_t flag;
    std::uint8_t unused;
};
static_assert(sizeof(CategoryListEntry) == 4);

inline constexpr int kNumSourcePOS = 4078;
inline constexpr int kNumFeatureSets = 16;
inline constexpr int kNumFeaturePositions = 314;
inline constexpr int kNumFreeFeatures = 285;
inline constexpr int kNumCategoryLists = 42;
inline constexpr int kMaxCategoryListEntries = 200;
inline constexpr int kNumSemanticAtoms = 859;
inline constexpr int kNumTargetPOS = 353;

// Category names by POS_E_Source code. Shift-JIS.
extern const NameList kE_Source_POSNames;
// The hash slots of each name table (see NameIndex).
extern const unsigned short kE_Source_POSNameSlots[NameSlotCount(kNumSourcePOS)];
extern const unsigned short kSemanticAtomNameSlots[NameSlotCount(kNumSemanticAtoms)];
extern const unsigned short kJ_Target_POSNameSlots[NameSlotCount(kNumTargetPOS)];
// The feature-set number of each category's three slots: entry code * 3 + slot.
extern const unsigned short kCatFeatI[kNumSourcePOS * 3];
extern const FeatureSetDescription kFeatSets[kNumFeatureSets];
extern const FeaturePositionDescription kFeatPos[kNumFeaturePositions];
// The name feature_sets.txt gives each position of kFeatPos.
extern const char* const kFeatPosNames[kNumFeaturePositions];
// Free feature i is the zero-terminated text at kFreeHeap + kFreeIndex[i].
extern const unsigned short kFreeIndex[kNumFreeFeatures];
extern const char kFreeHeap[];
// Category lists, each sorted ascending by code; kNumCats holds their lengths (low 16 bits).
extern const CategoryListEntry kCatLists[kNumCategoryLists][kMaxCategoryListEntries];
extern const unsigned int kNumCats[kNumCategoryLists];
// Semantic atom names by code.
extern const NameList kPredefinedSemanticAtom_E_SourceDatabase;
// Japanese part-of-speech names by POS_J_Target code. Shift-JIS.
extern const NameList kJ_Target_POSNames;
