// The double-byte tables of Mac Japanese text, generated at build time from the system's CP932
// converter (see tools/gen_macjapanese_tables.cpp).
#pragma once

#include <cstdint>

namespace platform::macjapanese::tables {

// Lead bytes 0x81-0x9F and 0xE0-0xFC; trail bytes 0x40-0x7E and 0x80-0xFC, in that order.
inline constexpr int kLeadCount = 60;
inline constexpr int kTrailCount = 188;

// The code point of each pair, 0 where CP932 has none (or one beyond the basic plane).
extern const char16_t kPairRows[kLeadCount][kTrailCount];
inline int LeadRow(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }
inline int TrailColumn(unsigned char trail) { return trail <= 0x7E ? trail - 0x40 : trail - 0x80 + 63; }

// The pair CP932 prefers for each code point, 0 where no pair stands for it or CP932 writes it
// otherwise.
extern const std::uint16_t kPreferredPair[65536];

}  // namespace platform::macjapanese::tables
