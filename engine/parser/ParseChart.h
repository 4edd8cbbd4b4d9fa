// The triangular parse chart of a sentence: one cell per span of consecutive words, each with
// the entries that chart building, the parser and the graph builder put there.
//
// The span of L + 1 words ending at word e lives in cell L + e(e+1)/2, so the cells of all
// spans that end at one word lie together, the one-word cell first.
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/Dictionary_EX.h"
#include "engine/parser/Features.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ParseChartEntry {
    std::uint16_t category = 0;
    std::uint16_t featureOffset = 0;  // in the cell's feature heap; 0 = no features
    std::uint8_t flags = 0;
    // kDictionaryEntry, kUnaryEntry, or for a binary entry the split: the right child covers
    // kind + 1 words.
    std::uint8_t kind = 0;
    // Dictionary entry: position in the sentence's fine-POS table; unary: the child in the
    // same cell; binary: the left child in the left cell.
    std::uint16_t finePOSIndex = 0;
    std::uint16_t rightChild = 0;  // binary: the right child; unary: 0xFFFF
    std::uint16_t rule = 0;
    float score = 0;
};

inline constexpr std::uint8_t kDictionaryEntry = 254;
inline constexpr std::uint8_t kUnaryEntry = 255;

// Entry flags.
inline constexpr std::uint8_t kEntryNotFirst = 0x01;  // on the first of a group: zapped
inline constexpr std::uint8_t kEntryGroupContinues = 0x02;
inline constexpr std::uint8_t kEntryPrimed = 0x04;
inline constexpr std::uint8_t kEntryCommaPenalty = 0x08;
inline constexpr std::uint8_t kEntryPreferred = 0x10;
inline constexpr std::uint8_t kEntryGraphBuilt = 0x20;
inline constexpr std::uint8_t kEntrySetPOSMatch = 0x40;  // later: visited by the graph builder
inline constexpr std::uint8_t kEntryAlwaysUse = 0x80;

// Cell flags.
inline constexpr std::uint16_t kCellUpperInitial = 0x0001;
inline constexpr std::uint16_t kCellTrueCapital = 0x0002;
inline constexpr std::uint16_t kCellUpperCaseMatch = 0x0004;
inline constexpr std::uint16_t kCellLowerCaseMatch = 0x0008;
inline constexpr std::uint16_t kCellCapitalSequence = 0x0010;
inline constexpr std::uint16_t kCellSegment = 0x0020;
inline constexpr std::uint16_t kCellSealed = 0x0040;
inline constexpr std::uint16_t kCellAlwaysUseShadow = 0x0080;
inline constexpr std::uint16_t kCellSetPOSDefaultUsed = 0x0100;
inline constexpr std::uint16_t kCellAlmightyKept = 0x0200;
inline constexpr std::uint16_t kCellAlmighty = 0x0400;
inline constexpr std::uint16_t kCellStartLiteral = 0x0800;
inline constexpr std::uint16_t kCellEndLiteral = 0x1000;
inline constexpr std::uint16_t kCellCrossesForcedUnit = 0x2000;
inline constexpr std::uint16_t kCellDominated = 0x4000;
inline constexpr std::uint16_t kCellSkipAlmighty = 0x8000;

// Entry slots are added this many at a time.
inline constexpr std::uint16_t kChartEntryGrowth = 30;

struct PCHART_CELL {
    // Owned; allocated by chart building when capacity is non-zero, else by the parser from the
    // sentence's data heap.
    ParseChartEntry* entries = nullptr;
    std::uint16_t capacity = 0;
    std::uint16_t count = 0;
    CellFeatureHeap featureHeap;
    void* cellIndex = nullptr;  // the parser's key index of the cell
    void* walkedEntries = nullptr;  // the graph builder's records
    std::uint16_t partitionCost = 0;
    std::uint16_t partitionLength = 0;
    CanBeNull<FinePOS_EX> alwaysUseFinePOS;
    std::int16_t setPOS = 0;
    std::vector<FinePOS_EX> setPOSDefaults;
    std::uint16_t flags = 0;

    PCHART_CELL() = default;
    PCHART_CELL(const PCHART_CELL&) = delete;
    PCHART_CELL& operator=(const PCHART_CELL&) = delete;
    ~PCHART_CELL();

    bool HasEntries() const { return count != 0; }
    // Removes entry k: the following entries move down and the freed slot is zeroed, as
    // FillChartEntry expects of a free slot.
    void RemoveEntry(std::uint16_t k);
    // Count 0 and every slot zeroed; the array stays.
    void ZapEntries();
    // Frees the array that chart building made.
    void FreeEntries();
};

inline std::size_t ChartCellIndex(std::size_t row, std::size_t last) { return row + last * (last + 1) / 2; }
inline std::size_t ChartCellCount(std::size_t words) { return words * (words + 1) / 2; }

// The most words a chart is built for; a longer sentence stops with HitLimitException.
inline constexpr std::size_t kMaxChartWords = 512;

// Copies a feature block to the end of the cell's feature heap and returns its offset.
std::uint16_t AllocInCellHeap(const std::uint16_t* block, PCHART_CELL* cell);
