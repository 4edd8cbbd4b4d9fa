// The ".UNI" special-character table file: Unicode equivalents of a book's gaiji codes.
//
// Big-endian throughout. An optional 6-byte head "Ver2" + 2 bytes selects 16-byte records;
// without it the file starts with the narrow count and records are 12 bytes:
//   u32 narrowCount, narrowCount records, u32 wideCount, wideCount records
// Record: u16 code, u16 unused, u32 unicode, u32 alternative unicode, (Ver2: u32 unused).
// A unicode value is one UTF-16 unit, or a surrogate pair packed as high << 16 | low; 0 = none.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bookdict::unitable {

inline constexpr char kVersion2Magic[4] = {'V', 'e', 'r', '2'};
inline constexpr std::size_t kVersion2HeadSize = 6;
inline constexpr std::size_t kRecordSize = 12;
inline constexpr std::size_t kRecordSizeVersion2 = 16;

struct Record {
    uint16_t code = 0;
    uint32_t unicode = 0;
    uint32_t altUnicode = 0;
};

}  // namespace bookdict::unitable
