// Syntactic feature blocks and the operations the chart parser runs on them for every rule
// application: the quick and the exact test of a daughter against a rule's requirement, the
// parent's features built by the rule's feature operations, and the cell heaps that hold them.
//
// A block is a header word naming the feature sets of its three parts (bits 15-12, 11-8, 7-4)
// followed by the words of each part; the rule references, operation records and feature-bit
// items come from the compiled grammar (GrammarTables.h).
#pragma once

#include "engine/linguistics/CategoryTables.h"
#include "engine/parser/GrammarTables.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kMaxFeatureBlockWords = 25;  // header and three parts of 8 words
inline constexpr std::size_t kMaxFeaturePartWords = 8;
inline constexpr unsigned kFreeFeatureSet = 15;
// A cell heap whose used length passes this stops the parse.
inline constexpr std::uint16_t kMaxCellHeapUsed = 64999;

// The feature set of part 0, 1 or 2 of a block.
inline unsigned FeaturePartSet(const std::uint16_t* block, unsigned part) {
    return block[0] >> (12 - 4 * part) & 0xF;
}
// Words of a block: the header and the words of its three parts. Inline: the parser asks it of
// every entry it makes.
static_assert(kNumFeatureSets == 16, "a part names its set in four bits");
inline std::size_t FeatureBlockWords(const std::uint16_t* block) {
    const unsigned header = block[0];
    return 1u + static_cast<unsigned>(kFeatSets[header >> 12 & 0xF].wordCount) +
           static_cast<unsigned>(kFeatSets[header >> 8 & 0xF].wordCount) +
           static_cast<unsigned>(kFeatSets[header >> 4 & 0xF].wordCount);
}
// The first word of a part inside its block.
const std::uint16_t* FeaturePart(const std::uint16_t* block, unsigned part);

// A requirement is three feature-bit heap references, one per part (0 = none). A null block
// meets only the empty requirement.
bool FeatureMatch_ExactTested(const std::uint16_t* test, const std::uint16_t* block);
bool FeatureMatch_FuzzyTested(const std::uint16_t* test, const std::uint16_t* block);
// Most requirements of the grammar's rules are empty, and an empty one is met by any block.
inline bool FeatureMatch_Exact(const std::uint16_t* test, const std::uint16_t* block) {
    return !(test[0] | test[1] | test[2]) || FeatureMatch_ExactTested(test, block);
}
// Tests only the bits that must be present, so it can reject a whole group of entries through
// the OR of their blocks.
inline bool FeatureMatch_Fuzzy(const std::uint16_t* test, const std::uint16_t* block) {
    return !(test[0] | test[1] | test[2]) || FeatureMatch_FuzzyTested(test, block);
}

// The parent's features while one rule is applied.
class FeatureCreator {
public:
    // Runs the rule's syntactic operations over the daughters' blocks (byte offsets into their
    // cells' feature heaps; offset 0 or a null heap is a daughter without features). False when
    // an equality or a number agreement fails. *freeMatched is set when an equality of free
    // features held.
    bool FeatureCopyAndMatch(const RULE* rule, std::uint16_t leftOffset, const char* leftHeap,
                             std::uint16_t rightOffset, const char* rightHeap, bool* freeMatched);
    // The parent's block in out (kMaxFeatureBlockWords words), or null when it has none.
    std::uint16_t* FinishFeatures(const RULE* rule, std::uint16_t* out) const;
    // The assign-number step on its own: feature operands[0] of the set that category
    // operands[1] has in the part gets the two low bits of the register word.
    void CopyNumberFromRegister(const FeatureOperationRecord& operation, std::uint16_t registerWord, unsigned part);

    struct Slot {
        std::uint16_t set = 0;
        std::uint16_t words[kMaxFeaturePartWords] = {};
    };
    const Slot& GetSlot(unsigned part) const { return fSlots[part]; }

private:
    Slot fSlots[3];
    Slot fRegister;
};

// The feature heap of one chart cell: blocks are appended and named by byte offset; offset 0
// never holds one, so it means "no features". The chart cell owns the buffer.
struct CellFeatureHeap {
    std::uint8_t* buffer = nullptr;
    std::uint16_t capacity = 0;
    std::uint16_t used = 0;
};

// Appends a copy of the block and returns its offset; throws HitLimitException when the heap
// is over its limit.
std::uint16_t AllocInCellHeap(const std::uint16_t* block, CellFeatureHeap& heap);
void FreeCellFeatureHeap(CellFeatureHeap& heap);
// The block at an offset of a heap buffer, or null for offset 0.
inline const std::uint16_t* FeatureBlockAt(const void* heapBuffer, std::uint16_t offset) {
    if (!offset || !heapBuffer) return nullptr;
    // Blocks start at even offsets of a malloc'd buffer, so the words are aligned.
    return reinterpret_cast<const std::uint16_t*>(static_cast<const char*>(heapBuffer) + offset);
}

// One character per feature of a part ("_" for bits that are no value of it), or the free
// feature's text; the buffer must hold 82 characters or a free feature's text.
void FeatureBitsToChars(char* out, const std::uint16_t* block, unsigned part);

class Features_ModuleInit {
public:
    Features_ModuleInit() { ++sCount; }
    ~Features_ModuleInit() { --sCount; }
    Features_ModuleInit(const Features_ModuleInit&) = delete;
    Features_ModuleInit& operator=(const Features_ModuleInit&) = delete;
    static inline int sCount = 0;
};

static Features_ModuleInit sFeatures_ModuleInit;
