/*
 * Lays out and allocates the kept-parse records and finds them again by serial number.
 * CMakeChoicePlatform sizes the records through ComputeCPSizes, allocates the blocks, keeps fewer
 * parses if memory runs out, and only then runs ScoreGraph. Record turns a serial into a block and
 * an offset from the geometry stored last, so that geometry must not change once records are
 * written. The destructor releases blocks, tree and buffer.
 */
#include "engine/parser/ChoicePlatform.h"

#include "engine/parser/ScoreGraph.h"
#include "engine/parser/sentence.h"

#include <algorithm>
#include <new>
#include <stdexcept>

CHOICE_PLATFORM::BlockAllocator CHOICE_PLATFORM::sBlockAllocator = &CHOICE_PLATFORM::DefaultBlockAllocator;

std::uint8_t* CHOICE_PLATFORM::DefaultBlockAllocator(std::size_t) { return new std::uint8_t[kBlockSize](); }

CHOICE_PLATFORM::CHOICE_PLATFORM(Sentence& sentence) : fSentence(&sentence) {}

CHOICE_PLATFORM::~CHOICE_PLATFORM() {
    ReleaseBlocks();
    fCounter = 0;
    if (fTree) FreeSubtree(fTree);
    fTree = nullptr;
    fBuffer.reset();
}

void CHOICE_PLATFORM::ReleaseBlocks() {
    for (std::size_t i = 0; i < fAllocatedBlocks; ++i) delete[] fBlocks[i];
    fBlocks.reset();
    fBlockTableSize = 0;
    fAllocatedBlocks = 0;
}

namespace {

struct Geometry {
    std::uint16_t recordSize, scoreOffset, recordsPerBlock;
    std::uint32_t blocks;
};

// With a = 20 the scores start at byte 44 and end at 128, the flags take bytes 130 and 131, and a
// record is 132 bytes, so a block holds 484. 1000 serials then need 1000 / 484 + 1 = 3 blocks.
Geometry GeometryFor(std::uint16_t a, std::int32_t serials) {
    Geometry g;
    // a + 1 choices, padded to 4 bytes; a + 1 scores; 2 spare bytes; the flags.
    g.scoreOffset = static_cast<std::uint16_t>((2 * a + 2 + 3) & ~3);
    g.recordSize = static_cast<std::uint16_t>((g.scoreOffset + 4 * a + 5 + 3) & ~3);
    g.recordsPerBlock = static_cast<std::uint16_t>(CHOICE_PLATFORM::kBlockSize / g.recordSize);
    g.blocks = static_cast<std::uint32_t>(std::max<std::int32_t>(serials, 0)) / g.recordsPerBlock + 1;
    return g;
}

}  // namespace

std::uint16_t CHOICE_PLATFORM::ComputeCPSizes(std::uint16_t a) {
    // The head list and the five rank bits of a choice hold at most kMaxKeptParses.
    a = std::clamp<std::uint16_t>(a, 1, kMaxKeptParses);
    Geometry g = GeometryFor(a, fSentence->fGraphSerial);
    fKeptParses = a;
    fRecordSize = g.recordSize;
    fScoreOffset = g.scoreOffset;
    fRecordsPerBlock = g.recordsPerBlock;
    fBlockCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(g.blocks, 0xFFFF));
    return fBlockCount;
}

void CHOICE_PLATFORM::CMakeChoicePlatform() {
    if (fSentence->fParseFlags & Sentence::kBestOnly) return;
    // A platform made again for a new parse starts over.
    ReleaseBlocks();
    fMade = 0;

    std::uint16_t wanted = ComputeCPSizes(fSentence->GetMaxSavedParses());
    std::uint16_t a = fKeptParses;

    fBlockTableSize = std::min<std::size_t>(wanted, kMaxBlocks);
    fBlocks.reset(new std::uint8_t*[fBlockTableSize]());
    bool exhausted = false;
    try {
        while (fAllocatedBlocks < wanted) {
            if (fAllocatedBlocks == kMaxBlocks) {
                exhausted = true;
                break;
            }
            // The count goes up only after the allocator returns, so a throw leaves it equal to
            // the blocks that ReleaseBlocks must delete.
            fBlocks[fAllocatedBlocks] = sBlockAllocator(fAllocatedBlocks);
            ++fAllocatedBlocks;
        }
    } catch (const std::bad_alloc&) {
        exhausted = true;
    }
    if (exhausted) {
        if (fAllocatedBlocks < 2) throw std::bad_alloc();
        // Give one block back so that what follows has some memory to work with.
        --fAllocatedBlocks;
        delete[] fBlocks[fAllocatedBlocks];
        fBlocks[fAllocatedBlocks] = nullptr;
        // Fewer kept parses make smaller records, until the graph fits the blocks at hand. With
        // 1000 serials and one block left, a = 9 gives 64-byte records and still needs 2 blocks; a
        // = 8 gives 60 bytes, 1066 records a block, and fits.
        while (ComputeCPSizes(a) > fAllocatedBlocks) {
            if (a <= 2) throw std::bad_alloc();
            --a;
        }
    }

    ScoreGraph(fSentence);
    fMade = 1;
}

SavedParses CHOICE_PLATFORM::Record(std::int32_t serial) const {
    if (serial < 0 || fRecordsPerBlock == 0) throw std::out_of_range("graph serial number without a choice record");
    std::size_t block = static_cast<std::size_t>(serial) / fRecordsPerBlock;
    // After shrinking, the geometry may need fewer blocks than are allocated, so the smaller count
    // is the bound.
    if (block >= std::min<std::size_t>(fAllocatedBlocks, fBlockCount))
        throw std::out_of_range("graph serial number without a choice record");
    std::uint8_t* record = fBlocks[block] + static_cast<std::size_t>(serial) % fRecordsPerBlock * fRecordSize;
    SavedParses parses;
    parses.choices = reinterpret_cast<SINDEX*>(record);
    parses.scores = reinterpret_cast<float*>(record + fScoreOffset);
    parses.flags = reinterpret_cast<std::uint16_t*>(record + fRecordSize - 2);
    return parses;
}

void CCommitChoices(Sentence*) {}
