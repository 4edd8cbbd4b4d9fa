// Records of the ".dic" files at the offsets the indexes give, the short headword labels that
// headword lists show, their display and comparison forms, and the record search of the user
// dictionary.
#pragma once

#include "framework/ejdict/IndexInfo.h"
#include "framework/ejdict/WinMemory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ejdict {

// A copy of the record at `offset` (NUL bytes read as blanks, without the next record's
// start). With `label`, the record's own label (display form for Japanese) must equal it,
// else status 2 and no data. A record with no byte left to read comes back empty, status 1.
int GetDicData(const char* label, int kind, int selector, std::uint32_t offset, std::vector<unsigned char>& record);

// The label of the record at `offset`; `length` includes the NUL, or is 0xFFFFFFFD when no
// byte could be read.
int GetIndexWord(int kind, std::uint32_t offset, int selector, std::string& label, std::uint32_t* length);
constexpr std::uint32_t kNoLabel = 0xFFFFFFFD;

// Display form of a Japanese label, in place: "reading [notation]" (kind 2) or
// "notation [reading]" (kind 3). Returns the length with its NUL, 0 for another kind.
std::size_t InformMidasiJ(std::string& label, int kind);

// Comparison forms: the letters of an English label before its first "," or "["; a Japanese
// label before its " [" with katakana as hiragana and long-vowel marks and ellipses dropped.
std::string WordFilter(const std::string& label);
std::string WordFilterJ(const std::string& label);

// Every user record whose headword key equals `key`, appended to `list` as {u32 length; bytes}
// from `totalSize` on. Fills the walk positions and the block figures of `info`.
int SrchUserImi(int kind, const std::string& key, index_info* info, std::uint32_t* totalSize, Handle* list,
                std::uint16_t* recordCount);

}  // namespace ejdict
