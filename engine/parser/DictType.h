// The kinds of dictionary, told apart by their 16-bit ids; results, priorities and the chart
// filters all go by these ranges.
#pragma once

#include "engine/linguistics/DictionaryIDs.h"
#include "engine/linguistics/Dictionary_EX.h"

#include <cstdint>

constexpr std::uint16_t kMissingWordDictionaryID = 30002;
constexpr std::uint16_t kSpecialDictionaryID = 30003;

enum DictType { kSystemDict = 0, kUserDict = 1, kTechnicalDict = 2, kMissingWordDict = 3, kSpecialDict = 4 };

// Any id outside the ranges counts as a system dictionary.
constexpr DictType GetDictType(std::uint16_t id) {
    if (id >= kMinSystemDictionaryID && id <= kMaxSystemDictionaryID) return kSystemDict;
    if (id >= kMinUserDictionaryID && id <= kMaxUserDictionaryID) return kUserDict;
    if (id >= kMinTechnicalDictionaryID && id <= kMaxTechnicalDictionaryID) return kTechnicalDict;
    if (id == kMissingWordDictionaryID) return kMissingWordDict;
    if (id == kSpecialDictionaryID) return kSpecialDict;
    return kSystemDict;
}
inline DictType GetDictType(const Dictionary<Entry_EX>& dictionary) { return GetDictType(dictionary.GetID()); }
