// Look-ups the English meaning search makes besides its own: the records the derivation index
// names for a word, the records of one spelling and homograph number, and a record's headword.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ejdict {

// `key` is the English index key. Offsets are those of records in "ej.dic".
int SrchHasei(const std::string& key, std::vector<std::uint32_t>& offsets, std::uint16_t* count);

// The records whose headword equals `word` exactly and whose homograph number is `number`,
// end to end; `recordCount` grows by their number.
int SrchBeiei(const std::string& word, std::vector<unsigned char>& records, std::uint16_t number,
              std::uint16_t* recordCount);

// The headword (at most 254 bytes) and homograph number of a record.
int GetMidasiNo(const unsigned char* record, std::size_t length, std::uint16_t* number, std::string& headword);

constexpr std::size_t kMaxMidasiNo = 254;

}  // namespace ejdict
