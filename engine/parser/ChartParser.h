// The bottom-up chart parser: combines the entries of adjacent cells through the grammar's
// binary rules, closes every cell under the unary rules, keeps the best binary results of a
// cell when pruning is on, and writes each cell back as a sorted entry array with a key index.
#pragma once

#include "engine/parser/Features.h"
#include "engine/parser/GrammarRules.h"
#include "engine/parser/ParseChart.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

class Sentence;

#pragma pack(push, 1)
// One group of a cell's key index; the index ends with a record whose key is kCellIndexEnd.
struct CellIndexRecord {
    std::uint16_t key;
    std::uint16_t count;
    std::uint16_t unionOffset;  // the key's feature union in the cell's feature heap, 0 = none
    std::uint8_t flags;
};
#pragma pack(pop)
static_assert(sizeof(CellIndexRecord) == 7);

inline constexpr std::uint16_t kCellIndexEnd = 0xFFFF;
inline constexpr std::uint8_t kCellIndexActive = 0x01;

// The key index the parser built for a cell, or null before the cell was parsed.
inline const CellIndexRecord* CellIndexOf(const PCHART_CELL& cell) {
    return static_cast<const CellIndexRecord*>(cell.cellIndex);
}

// A dictionary entry's feature block (kMaxFeatureWords words), or null when its fine POS has none.
std::uint16_t* TransferFeaturesFromDict(POS_E_Source pos, const FinePOS_EX& finePOS, std::uint16_t* out);

// Whether a category satisfies a cell's set POS: a positive set POS names the category itself, a
// negative one names a category that is not wanted.
bool SetPOSMatch(std::int16_t setPOS, std::uint16_t category);

class Parser {
public:
    explicit Parser(Sentence* sentence);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Result codes of CParse.
    static constexpr int kParsed = 0;
    static constexpr int kNoParse = 61;
    static constexpr int kPartialParse = 62;  // a glom graph, or a quick translation

    // Parses the sentence and builds its graph: kParsed, kNoParse or kPartialParse. Throws
    // HitLimitException (also for exhausted memory) when the sentence passes a time or size
    // limit; the caller then tries again at a faster speed level.
    int CParse();
    // Segments, parses (or translates quickly), builds the graph and releases the chart
    // entries. The dictionaries are only held for the duration.
    void EndSentenceNowParse(Dictionary_EX first, Dictionary_EX second);
    // Quick translation with its graph, for callers that want no parse at all.
    void DoQuickTrans();
    // Parses the segments, then the whole sentence. Throws HitLimitException when the
    // speed level's time limit or a size limit is passed.
    void Parse();
    // Parses every cell inside the span of cell (row, last), shortest spans first.
    void DoTriangle(std::uint16_t row, std::uint16_t last);
    // Quick translation: a greedy cover of the sentence by the best dictionary entries.
    void QuickTrans();

    // Capacity of the prune list.
    static constexpr int kPruneSlots = 101;

private:
    struct FineEntry {
        ParseChartEntry rep;
        // Once a second derivation arrives: 1 + the place of the fine entry's derivations in
        // fAlternativeLists (0 = none). Without a list of its own a fine entry moves as plain
        // bytes when the work array makes room for another.
        std::uint32_t alternatives = 0;
        // The words of the block; the block itself lies in the cell's feature heap at
        // rep.featureOffset, where nothing changes it while the cell is parsed. 0 = no features.
        std::uint8_t words = 0;
        bool single = true;
        std::uint16_t serial = 0;
        std::uint32_t id = 0;  // unlike the serial, never repeats within a parse
        std::uint64_t prefix = 0;  // of the block, for the search of a key's fine entries
        std::uint16_t outPosition = 0;
        bool disabled = false;
        bool visited = false;
    };
    struct ConspEntry {
        std::uint16_t key = 0;
        std::vector<FineEntry> fines;
        std::uint16_t unionOffset = 0;
        std::uint16_t unionWords = 0;
        std::uint16_t written = 0;  // entries the cell's array holds under the key
    };
    // A fine entry of the list stands for its key, flags and block; the id names it at once.
    struct PruneSlot {
        float score;
        std::uint16_t key;
        std::uint32_t id;
    };
    struct FineRef {
        std::uint16_t key;
        std::uint16_t serial;
    };
    // What the binary step needs of a finished cell, gathered once: a cell is a child of every
    // cell above it, a few dozen times in a long sentence.
    struct ChildView {
        std::uint64_t keys = 0;  // the cell's keys, one bit per key modulo 64
        std::uint16_t lastKey = 0;
    };

    void ProcessCell(std::uint16_t i, std::uint16_t j);
    void DictEntriesToConsp();
    void BinaryCombo(const ChildView& right);
    void DoConspMatches(RuleRun rules, std::uint16_t leftStart, std::uint16_t leftCount, const std::uint16_t* leftUnion,
                        std::uint16_t rightStart, std::uint16_t rightCount, const std::uint16_t* rightUnion);
    void BinaryCreate(const RULE& rule, std::uint16_t leftPos, std::uint16_t rightPos, const std::uint16_t* vector);
    void EnableSurvivingBinary();
    void UnaryForCell();
    void UnaryOneFine(FineRef ref);
    bool FinishSetPOS();
    void EnableDownward(FineEntry& fine);
    void WritePENTRYs();
    void DoPreferentialIdioms();
    void PreferentialParentZap(std::uint16_t position, bool alwaysUse);
    void CreateCellIndex();

    void AddPEntry(std::uint16_t key, ParseChartEntry entry, const std::uint16_t* vector, bool matched);
    void AddEqual(ConspEntry& consp, FineEntry& fine, ParseChartEntry entry, bool matched);
    void AddToPruneList(const FineEntry& fine, std::uint16_t key, bool reentry);
    ConspEntry* FindConsp(std::uint16_t key);
    FineEntry* FineById(std::uint16_t key, std::uint32_t id);
    FineEntry* FineBySerial(std::uint16_t key, std::uint16_t serial);
    const std::uint16_t* EntryVector(const PCHART_CELL& cell, const ParseChartEntry& entry) const;
    // The fine entry's feature block in the cell being parsed, or null.
    const std::uint16_t* FineBlock(const FineEntry& fine) const {
        return fine.words ? FeatureBlockAt(fCell->featureHeap.buffer, fine.rep.featureOffset) : nullptr;
    }
    float DictScore(const ParseChartEntry& entry) const;
    float RuleScore(const ParseChartEntry& entry) const;

    Sentence* fSentence;
    bool fPruneActive = false;
    std::uint16_t fRow = 0, fLast = 0;
    PCHART_CELL* fLeft = nullptr;
    PCHART_CELL* fRight = nullptr;
    PCHART_CELL* fCell = nullptr;
    std::uint16_t fSplit = 0;
    std::vector<ConspEntry> fConsp;  // sorted by key
    // The fine-entry lists of the cells done, emptied, kept with their room for the next
    // cells' keys: a sentence's cells make and drop hundreds of thousands of them.
    std::vector<std::vector<FineEntry>> fSpareFines;
    // The derivation lists of the cell's fine entries; the first fAlternativeListsUsed are in
    // use, the rest kept with their room for the next cells.
    std::vector<std::vector<ParseChartEntry>> fAlternativeLists;
    std::size_t fAlternativeListsUsed = 0;
    std::vector<ParseChartEntry>& Alternatives(const FineEntry& fine) { return fAlternativeLists[fine.alternatives - 1]; }
    void DropConsp();
    bool fInUnaryPass = false;
    std::vector<FineRef> fPending;  // fine entries the unary pass still has to visit
    std::vector<FineRef> fUnaryStart;  // the fine entries a unary pass starts with, kept with its room
    std::vector<PruneSlot> fPruneList;
    // The cells that can be children (processed, not sealed, with entries and a key index), as
    // bit rows: by first word, a bit per last word, and by last word, a bit per first word. A
    // cell's splits with two such children are found a word of bits at a time.
    std::size_t fBitWords = 0;
    std::vector<std::uint64_t> fByFirst, fByLast;
    std::vector<ChildView> fChildViews;  // by chart cell
    const std::uint64_t* fListKeys = nullptr;  // the second-child keys of each right-child list
    void StartChildViews();
    void MarkChild(std::uint16_t row, std::uint16_t last, bool usable) {
        const std::size_t first = last - row;
        const std::uint64_t firstBit = std::uint64_t{1} << (last % 64), lastBit = std::uint64_t{1} << (first % 64);
        std::uint64_t& byFirst = fByFirst[first * fBitWords + last / 64];
        std::uint64_t& byLast = fByLast[std::size_t{last} * fBitWords + first / 64];
        byFirst = usable ? byFirst | firstBit : byFirst & ~firstBit;
        byLast = usable ? byLast | lastBit : byLast & ~lastBit;
    }
    void MakeChildView(std::size_t cellIndex);
    std::uint16_t fFineSerial = 0;
    std::uint32_t fFinesMade = 0;
    // Counts insertions into the work arrays, which move the fine entries after the place.
    std::uint32_t fInsertions = 0;
};

// Cells are processed one at a time across all parsers.
std::recursive_mutex& ParserCellLock();
