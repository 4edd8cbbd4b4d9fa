// The on-disk layout of a book: catalog header and section records, compressed section files,
// index pages and the multi-search table. Shared by the reader and the book builder. All
// integers are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bookdict::layout {

constexpr std::size_t kBlockSize = 2048;
constexpr std::size_t kBlocksPerSet = 16;
constexpr std::size_t kSetSize = kBlockSize * kBlocksPerSet;  // 32,768 decoded bytes
static_assert(kSetSize == 32768);

// Catalog header.
namespace catalog {
constexpr char kMagic[8] = {'S', 'S', 'E', 'D', 'I', 'N', 'F', 'O'};
constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kVersion = 8;
constexpr std::size_t kTitleLength = 12;
constexpr std::size_t kTitle = 13;
constexpr std::size_t kTitleMax = 63;  // bytes 13 to 75
constexpr std::size_t kRecordCount = 76;
constexpr std::size_t kContentType = 78;
constexpr std::size_t kMinorVersion = 79;
constexpr std::size_t kLargeIconOffset = 80;
constexpr std::size_t kLargeIconSize = 84;
constexpr std::size_t kSmallIconOffset = 88;
constexpr std::size_t kSmallIconSize = 92;
constexpr std::size_t kBookID = 96;
constexpr std::size_t kFlags = 100;  // bit 0 clear: full-text search available
static_assert(kTitle + kTitleMax == kRecordCount);

// Section record.
constexpr std::size_t kRecordSize = 48;
constexpr std::size_t kRecType = 2;
constexpr std::size_t kRecFirstBlock = 4;
constexpr std::size_t kRecLastBlock = 8;
constexpr std::size_t kRecSpare = 12;
constexpr std::size_t kRecFlags = 13;  // A, B, C
constexpr std::size_t kRecNameLength = 16;
constexpr std::size_t kRecName = 17;
constexpr std::size_t kRecNameMax = 31;
static_assert(kRecName + kRecNameMax == kRecordSize);
}  // namespace catalog

// Section kinds (low byte of a record's type).
namespace kind {
constexpr uint8_t kBody = 0x00, kMenu = 0x01, kMenu2 = 0x20, kColorMenu = 0x10;
constexpr uint8_t kExactKana = 0x30, kExactAlpha = 0x40, kExactOther = 0x60, kExactA = 0x50, kExactB = 0xA0;
constexpr uint8_t kBackwardKana = 0x70, kBackwardOther = 0x71, kBackwardAlpha = 0x72;
constexpr uint8_t kKeyword = 0x80, kCross = 0x81;
constexpr uint8_t kForwardKana = 0x90, kForwardOther = 0x91, kForwardAlpha = 0x92;
constexpr uint8_t kMultiSub = 0xA1, kMultiDirectA = 0xB0, kMultiDirectB = 0xB1;
constexpr uint8_t kMonoPicture = 0xD0, kColorPicture = 0xD2, kSound = 0xD8, kMovie = 0xD9;
constexpr uint16_t kFontFirst = 0x00F1, kFontLast = 0x00F8, kHalfFont = 0x00F2;
constexpr uint8_t kMultiSearch = 0xFF;
}  // namespace kind

// Compressed section file.
namespace section {
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSetTable = 64;  // u32 file offset of set s at 64 + 4 s
constexpr std::size_t kWindow = 4080;
constexpr std::size_t kMaxCopy = 15;
}  // namespace section

// Index page.
namespace page {
constexpr uint8_t kBottom = 0x80, kLastOfLevel = 0x20, kGrouped = 0x10;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kAddressSize = 6;  // u32 block, u16 offset
constexpr uint8_t kPlain = 0x00, kGroupHead = 0x80, kGroupMember = 0xC0;
}  // namespace page

// Multi-search table at offset 0 of a multi-search section.
namespace multi {
constexpr std::size_t kEntries = 16;
constexpr std::size_t kLabelSize = 30;
constexpr std::size_t kItemSize = 16;
constexpr std::size_t kItemFirstBlock = 2, kItemBlockCount = 6, kItemFlag = 10;
}  // namespace multi

// Gaiji font file.
namespace font {
constexpr std::size_t kFirstCode = 10, kCount = 12, kGlyphs = 2048, kPage = 1024;
}  // namespace font

}  // namespace bookdict::layout

namespace bookdict::layout {

// Picture and sound sections, and the bitmap and WAVE images the engine makes of them.
namespace media {
constexpr uint8_t kMonoDirectoryMark = 1;
constexpr std::size_t kMonoEntries = 3, kColorEntries = 16;
constexpr uint16_t kMonoRecordTag = 0x000A, kColorRecordTag = 0x000E;
constexpr std::size_t kMonoRecordSize = 8, kColorRecordSize = 12;
constexpr std::size_t kBitmapHeader = 54, kMonoBitmapHeader = 62;  // 62 = 54 + two palette entries
constexpr std::size_t kWaveHeader = 44;
// Reference layouts, byte offsets from the code unit.
constexpr std::size_t kMonoRefLabel = 12, kColorRefLabel = 20, kSoundRefLabel = 20, kSoundRefLabel300 = 18;
constexpr std::size_t kMovieRefFileName = 22, kMovieRefLabel = 46;
// Bounds on what book data may claim: no picture, clip or label of a real book comes near.
constexpr uint32_t kMaxPictureSide = 4096;
constexpr uint32_t kMaxPictureBytes = 16u << 20;
constexpr uint32_t kMaxSoundBytes = 64u << 20;
constexpr std::size_t kMaxLabelBytes = 512;
}  // namespace media

}  // namespace bookdict::layout
