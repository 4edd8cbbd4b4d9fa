// Blocks and entry records of a user dictionary file, and the first-word keys that index them.
// Plain functions over an open ud_t; the callers hold the locks.
#pragma once

#include "engine/dictfiles/UserDictFile.h"

#include <array>
#include <cstdint>
#include <string>

namespace ud35 {

// One data block as read or about to be written. Kinds: 0 free, 1 head, 2 continuation.
struct dblock_t {
    enum Kind : std::uint32_t { kFree = 0, kHead = 1, kContinuation = 2 };
    std::uint32_t number = 0;
    std::uint32_t kind = kFree;
    std::uint32_t next = 0;
    std::uint32_t interactive = 0;
    std::uint32_t batch = 0;
    std::uint32_t prev = 0;
    std::uint32_t nextEntry = 0;
    std::array<unsigned char, kContDataSize> data{};
};

// One entry: its six texts (headword, POS code, translation, Japanese POS answer, flags,
// postposition code) and its numbers.
struct ud_entry_t {
    std::string text[kTexts];
    std::uint32_t batch = 0;
    std::uint32_t interactive = 0;
    std::uint32_t id = 0;
    std::uint32_t prev = 0;
    std::uint32_t next = 0;

    const std::string& word() const { return text[0]; }
    const std::string& pos() const { return text[1]; }
    const std::string& translation() const { return text[2]; }
    const std::string& answer() const { return text[3]; }
    const std::string& flags() const { return text[4]; }
    const std::string& postposition() const { return text[5]; }
};
using FancyEntry_T = ud_entry_t;

std::uint32_t ReadDataBlockType(ud_t& ud, std::uint32_t n);
// 0, or 202 for an unknown type or a block outside the block area.
std::uint16_t ReadDataBlock(dblock_t& block, ud_t& ud, std::uint32_t n);
void WriteDataBlock(const dblock_t& block, ud_t& ud);
// A block newly marked in use (the block itself is not written).
std::uint32_t GetDblockSlot(ud_t& ud);
// Marks a block free in the map and writes it as a free block.
void FreeDataBlock(ud_t& ud, std::uint32_t n);

// 0 or 202; throws UserDictionaryFileCorrupt when `id` is not a head block.
std::uint16_t ReadEntry(ud_entry_t& entry, std::uint32_t id, ud_t& ud);
inline std::uint16_t UDReadID(ud_t& ud, std::uint32_t id, FancyEntry_T& out) { return ReadEntry(out, id, ud); }
// Allocates the blocks, writes the entry (continuations before the head, block 0 last, so a
// writer stopped half-way leaves no head block over unwritten data) and sets its id.
void WriteEntry(ud_entry_t& entry, ud_t& ud);

std::uint32_t UDGetInteractiveFreq(ud_t& ud, std::uint32_t id);
std::uint32_t UDGetBatchFreq(ud_t& ud, std::uint32_t id);
void UDSetInteractiveFreq(ud_t& ud, std::uint32_t id, std::uint32_t value);
void UDSetBatchFreq(ud_t& ud, std::uint32_t id, std::uint32_t value);
// 0 for an id outside the block area.
std::uint32_t UDGetPrevID(ud_t& ud, std::uint32_t id);
std::uint32_t UDGetNextID(ud_t& ud, std::uint32_t id);

// The headword split into words; `period` tells that a final period was dropped.
std::string DExtractAllWords(bool* period, const std::string& headword);
// The upper-cased first word of a headword; false when it has 80 bytes or more.
bool FirstWordKey(const std::string& headword, std::string* key);
// Whether every word of the headword fits a key.
bool WordsFitKeys(const std::string& headword);
int StrFirstwordCmp(const std::string& key, const std::string& recordKey);
// The hash bucket of a key.
std::uint32_t KeyBucket(const std::string& key, std::uint32_t bucketCount);

// Where entry `entry` goes among `ids` (entry order): 0 or a reading code.
std::uint16_t FindIDInsertPoint(std::size_t* position, bool* found, const std::vector<std::uint32_t>& ids,
                                const ud_entry_t& entry, ud_t& ud);
std::uint16_t AddIDtoFirstword(fword_t& record, const ud_entry_t& entry, ud_t& ud);
// The record of a key in the loaded index, or null; `create` makes it in order.
fword_t* FindFirstword(ud_t& ud, const std::string& key, bool create);

// The kana of a romaji postposition code, or null.
const char* KanaPostposFromRomaji(const std::string& romaji);
const char* RomajiPostposFromKana(const std::string& kana);

}  // namespace ud35
