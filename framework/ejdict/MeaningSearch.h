// The meaning searches: the full records of one headword, narrowed to a chosen list entry and
// to one group of fields. The English search also answers derived forms and brings along the
// records of the other spelling that an American or British cross-reference names.
#pragma once

#include "framework/ejdict/WinMemory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ejdict {

int _SerchImiE(char* headword, const char* label, unsigned char filter, unsigned long* size, Handle* list,
               unsigned char selector);
int _SerchImiJ(char* headword, const char* label, unsigned char filter, unsigned long* size, Handle* list,
               unsigned char selector);

// The fields of one record that a filter keeps (empty: nothing kept).
std::string ImiFilter(unsigned char filter, const std::string& record);
std::string ImiFilterJ(unsigned char filter, const std::string& record);

// The cross-reference texts of English records (the words after each American or British mark).
std::vector<std::string> CollectCrossReferences(const std::string& records);

struct SpellingRef {
    std::string word;
    std::uint16_t number;
    bool operator==(const SpellingRef&) const = default;
};
// The (word, homograph number) pairs one cross-reference text names, at most 10.
std::vector<SpellingRef> GetBeiEiMidasi(const std::string& text);
constexpr std::size_t kMaxSpellingRefs = 10;

// The records of every word the texts name, end to end; `recordCount` grows by their number.
int SrchBeieiImi(const std::vector<std::string>& texts, std::string& records, std::uint16_t* recordCount);

}  // namespace ejdict
