// The compiled Japanese-to-English lexicon ("SystemJE.dic"): the layout shared by its writer
// (JeLexiconWriter, run at build time) and its reader (JeLexicon). Little-endian throughout.
//
//   header   magic "OJEL", u16 version, u16 0, u32 headword count, u32 index offset,
//            u32 records offset, u32 file size
//   index    one u32 per headword, sorted by the headwords' UTF-8 bytes: the offset of its
//            record from the records offset
//   record   headword NUL, u8 sense count, then per sense: u8 class, u8 flags, u8 frame,
//            reading NUL, English NUL, alternatives NUL (";"-separated)
#pragma once

#include <cstddef>
#include <cstdint>

namespace jetextengine::lexicon {

inline constexpr char kMagic[4] = {'O', 'J', 'E', 'L'};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 24;
inline constexpr std::size_t kMagicAt = 0, kVersionAt = 4, kCountAt = 8, kIndexAt = 12, kRecordsAt = 16,
                             kSizeAt = 20;
static_assert(kSizeAt + 4 == kHeaderSize);
inline constexpr std::size_t kIndexEntrySize = 4;
// The longest text a record holds; a longer one is damage.
inline constexpr std::size_t kMaxText = 4096;
inline constexpr std::size_t kMaxSenses = 255;

}  // namespace jetextengine::lexicon
