// How index keys are normalised and compared. The book builder sorts and writes its index
// keys with the same functions that the search uses to read them, so the two cannot drift.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bookdict {

constexpr std::size_t kMaxKeyBytes = 512;

// Comparison modes (bits).
enum : int {
    kSkipMarksInSearch = 1,
    kSkipMarksInEntry = 2,
    kKanaAlike = 4,
    kFoldCase = 8,
};

inline unsigned jisUnit(std::string_view s, std::size_t i) {
    return unsigned(uint8_t(s[i])) << 8 | uint8_t(s[i + 1]);
}

// The key as an index of `kind` with the given flag bytes holds it (symbols dropped, folding
// switched on by zero flag fields, reversed for backward indexes).
std::string formatIndexKey(std::string_view raw, uint8_t kind, uint8_t flagsA, uint8_t flagsB, uint8_t flagsC);
// The key that tells where a scan has run past every possible match.
std::string makeContinueKey(std::string_view normalised, int pass);

struct KeyCompare {
    int result;
    bool entryShorter;  // the entry ended before the search key
};
// Search key against an entry key of `entry` bytes (ending early at a 0x0000 unit).
KeyCompare compareIndexKey(std::string_view search, std::span<const uint8_t> entry, int pass, int mode,
                           int prefixMatch);

bool isKana(unsigned c);
bool isSkippableMark(unsigned c);

}  // namespace bookdict
