// The three index levels every look-up goes through: the first-level tables held in memory,
// the binary searches over them, the walk from a key to its third-level block, and the two
// agreement searches inside a block that give the offsets of records.
#pragma once

#include "framework/ejdict/ByteOrder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ejdict {

// Level-1 binary searches: a position, kAbsent or kSearchError. `part` is the user kanji part
// (0 for the main index); kanji keys are two-byte values, high byte first.
std::uint16_t Bsrch1(int kind, int part, unsigned key, int selector);
std::uint16_t Bsrch2_1(int kind, unsigned key, std::uint16_t positionA, int selector);
std::uint16_t Bsrch2_2(int kind, int part, unsigned key, std::uint16_t upperPosition, int selector);

// Where the walk ended, for callers that keep the positions.
struct Level1Hit {
    static constexpr std::uint16_t kNoPosition = 0xFFFF;
    std::uint16_t a = kNoPosition, b = kNoPosition, c = kNoPosition;
    std::uint32_t ix3Offset = 0;
    bool found = false;
};

// The ".ix3" offset of the key's block: 0xFFFFFFFF (basic) or 0 (user) when absent.
int GetIdxKihon(int kind, const std::string& key, std::uint32_t* offset);
int GetIdxUser(int kind, const std::string& key, std::uint32_t* offset);
// The block of a key for the searches: 1 with its offset, kAbsentBlock when the key has none,
// or the walk's error status.
constexpr int kAbsentBlock = -1;
int FindIndex3Block(int kind, int selector, const std::string& key, std::uint32_t* offset);
// Both walks, with positions: kinds 1-4, selector 1 or 2.
int WalkLevel1(int kind, int selector, const std::string& key, Level1Hit& hit);

int CheckOuterVal();

// A third-level block as read from its ".ix3".
struct Index3Block {
    std::uint16_t n = 0;
    std::uint16_t s = 0;
    std::vector<std::uint16_t> keyOffsets;
    std::vector<unsigned char> keyArea;
    std::vector<std::uint32_t> dicOffsets;
    std::string file;  // the index file the block was read from
    // The key remainder of entry i; throws FormatError when its key offset or length leaves
    // the key area.
    std::string_view remainder(std::size_t i) const;
};
int ReadIndex3Block(int kind, int selector, std::uint32_t offset, Index3Block& block);

// Prefix search: every entry whose key begins with `key`.
int GetIndex3(int kind, int selector, const std::string& key, std::uint32_t offset, std::uint16_t* count,
              std::vector<std::uint32_t>& dicOffsets);
// Exact search: every entry whose key equals `key`.
int GetDicOffImi(int kind, int selector, const std::string& key, std::uint32_t offset, std::uint16_t* count,
                 std::vector<std::uint32_t>& dicOffsets, std::uint16_t* first = nullptr, std::uint16_t* n = nullptr,
                 std::uint16_t* s = nullptr);
int GetDicOfset(int kind, int selector, std::uint32_t offset, std::vector<std::uint32_t>& dicOffsets,
                std::uint16_t* count);

// First matching entry (count through `count`), kAbsent or kSearchError.
std::uint16_t FrontAgree(int kind, const Index3Block& block, const std::string& key, std::uint16_t* count);
std::uint16_t CompleteAgree(int kind, const Index3Block& block, const std::string& key, std::uint16_t* count);

}  // namespace ejdict
