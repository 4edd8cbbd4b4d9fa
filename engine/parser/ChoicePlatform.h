// The per-sentence table of kept parses: one fixed-size record per graph node and alternative,
// in which scoring stores the best analyses reachable through it and how to rebuild each, plus
// the sentence's own list of best complete parses. Tree extraction and the alternate
// translator read their choices from it.
#pragma once

#include "engine/linguistics/Extent.h"
#include "engine/parser/ParsedNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Sentence;

// One saved parse inside a list of nodes: bits 15-5 the node among the list's choice nodes,
// bits 4-0 its rank in that node's own list. A two-daughter source packs its daughters' ranks
// instead: the first's in the low byte, the second's in the high byte.
using SINDEX = std::uint16_t;

inline constexpr float kNoScore = 1e30f;        // ends a list of scores
inline constexpr float kNoAnalysisAbove = 1e29f; // a score above this is no analysis
inline constexpr std::uint16_t kMaxSIndexNode = 2047;

// Record flags.
inline constexpr std::uint16_t kRecordTentative = 0x0001;  // scores rewritten by pinning
inline constexpr std::uint16_t kRecordNotAChoice = 0x0002;

// The record of one graph node or alternative, seen through its three parts.
struct SavedParses {
    SINDEX* choices = nullptr;  // kept parses + 1
    float* scores = nullptr;    // kept parses + 1, best first, ended by kNoScore
    std::uint16_t* flags = nullptr;
};

class CHOICE_PLATFORM {
public:
    static constexpr std::size_t kBlockSize = 64000;
    static constexpr std::uint16_t kMaxBlocks = 800;
    // The head list holds this many parses and its terminator, which bounds the kept parses.
    static constexpr std::uint16_t kMaxKeptParses = 20;
    static constexpr std::size_t kHeadListSize = kMaxKeptParses + 1;

    explicit CHOICE_PLATFORM(Sentence& sentence);
    ~CHOICE_PLATFORM();
    CHOICE_PLATFORM(const CHOICE_PLATFORM&) = delete;
    CHOICE_PLATFORM& operator=(const CHOICE_PLATFORM&) = delete;

    // Stores the geometry of records holding a parses (1 to kMaxKeptParses) and returns the
    // number of blocks the sentence's graph needs (at most 0xFFFF; anything above kMaxBlocks is
    // too many anyway).
    std::uint16_t ComputeCPSizes(std::uint16_t a);
    // Sizes and allocates the records for the sentence's kept parses, keeping fewer when memory
    // runs short, and scores the graph. Nothing in best-only mode. std::bad_alloc when not even
    // two blocks, or two kept parses, can be had.
    void CMakeChoicePlatform();

    std::uint16_t KeptParses() const { return fKeptParses; }
    std::uint16_t RecordSize() const { return fRecordSize; }
    std::uint16_t ScoreOffset() const { return fScoreOffset; }
    std::uint16_t RecordsPerBlock() const { return fRecordsPerBlock; }
    std::uint16_t BlockCount() const { return fBlockCount; }
    std::size_t AllocatedBlocks() const { return fAllocatedBlocks; }
    bool IsMade() const { return fMade != 0; }
    Sentence& GetSentence() const { return *fSentence; }

    // The record of graph serial number n; std::out_of_range outside the allocated blocks.
    SavedParses Record(std::int32_t serial) const;

    // Block allocation, replaceable so that running out of memory can be tried; the default
    // returns kBlockSize zeroed bytes from new[]. Blocks are released with delete[].
    using BlockAllocator = std::uint8_t* (*)(std::size_t index);
    static std::uint8_t* DefaultBlockAllocator(std::size_t index);
    static BlockAllocator sBlockAllocator;

    // State of extraction and of the alternate translator.
    PARSED_NODE* fTree = nullptr;  // owned
    std::uint32_t fCounter = 0;
    std::unique_ptr<std::uint8_t[]> fBuffer;
    std::uint16_t fCurrentChoice = 0;
    std::uint16_t fNumChoices = 0;
    std::uint16_t fOrder[kHeadListSize] = {};
    std::uint8_t fPinPending = 0;
    std::uint8_t fPinConsideration = 0;
    std::uint8_t fSystemExtentSet = 0;
    EXTENT fSystemExtent;
    std::uint8_t fJBoundsSet = 0;
    std::uint16_t fJBounds[2] = {0, 0};
    std::vector<EXTENT> fPins;

    // The sentence's best complete parses, written by scoring.
    SINDEX fBest[kHeadListSize] = {};
    float fBestScore[kHeadListSize] = {};

private:
    void ReleaseBlocks();

    std::uint16_t fUnused = 0;
    std::uint16_t fKeptParses = 0;
    std::uint16_t fRecordSize = 0;
    std::uint16_t fScoreOffset = 0;
    std::uint16_t fRecordsPerBlock = 0;
    std::uint16_t fBlockCount = 0;
    std::unique_ptr<std::uint8_t*[]> fBlocks;
    std::size_t fBlockTableSize = 0;
    std::size_t fAllocatedBlocks = 0;
    std::uint16_t fMade = 0;
    Sentence* fSentence;
};

// Called after a sentence is translated; there is nothing to record.
void CCommitChoices(Sentence* sentence);
