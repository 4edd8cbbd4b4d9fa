// Feature sets of English fine parts of speech: the three feature-set texts a dictionary stores,
// their packed bit form, and the grammar's free features.
#pragma once

#include "engine/linguistics/AtomDatabase.h"
#include "engine/linguistics/linguistics_e_source.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The feature-set texts of one fine POS, one per slot, each at most 100 characters.
struct FeatureSets_E_Source {
    static constexpr std::size_t kMaxTextLength = 100;
    static constexpr int kSlots = 3;
    char fSets[kSlots][kMaxTextLength + 1] = {};

    // Stores a slot's text, cut to 100 characters.
    void Set(int slot, const char* text);
    // The same for a text that need not end in a zero byte: it ends at its first one if any.
    void Set(int slot, std::string_view text);
    const char* Get(int slot) const { return fSets[slot]; }
    // The three texts laid end to end, each ended by a zero byte, as FeatureSetsToBits reads them.
    std::string Packed() const;
};
static_assert(sizeof(FeatureSets_E_Source) == 303);

// The most words FeatureSetsToBits writes: the header and three slots of at most four words.
inline constexpr std::size_t kMaxFeatureWords = 13;

// Fills a zero-filled word array from up to three feature-set texts laid end to end (an empty
// text ends them). Illegal value characters set no bits and leave a complaint in gErrBuf.
void FeatureSetsToBits(std::uint16_t* words, POS_E_Source pos, const char* texts);

// The text with its '?' positions replaced by the slot set's defaults ('_' where none).
std::string FillDefaultFeats(const char* text, std::int16_t slot, POS_E_Source pos);

// The bit of feature-word bit number b (from the most significant end of each word).
inline constexpr std::uint16_t kFPUBits[16] = {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100,
                                               0x0080, 0x0040, 0x0020, 0x0010, 0x0008, 0x0004, 0x0002, 0x0001};

struct FreeFeatures_E_Source;
using FreeFeatures_E_SourceDBase = AtomDatabase<FreeFeatures_E_Source>;
// Seeded with "<<FreeFeaturesBadValue>>" as 0 and the grammar's free features by their grammar
// index; grows when feature texts name new free features.
FreeFeatures_E_SourceDBase& gFreeFeatures_E_SourceDBase();
