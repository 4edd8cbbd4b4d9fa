// Byte layout of a translation-memory file (".tma"). Outside programs write these files too,
// so every offset here is fixed; all integers are big-endian and all offsets absolute.
//
//   header (48 bytes) | node area: 20-byte nodes | entry area: variable-size records
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One index node as it lies in the file: five big-endian u32 in this order.
struct TBEFile_Node {
    std::uint32_t entryOffset = 0;   // the record it stands for; 0 in a free node
    std::uint32_t parentOffset = 0;  // parent node; in a free node the next free node
    std::uint32_t leftOffset = 0;    // link for key bit 0
    std::uint32_t rightOffset = 0;   // link for key bit 1
    std::uint32_t bitIndex = 0;      // key bit tested; kLeafBit in a leaf node

    friend bool operator==(const TBEFile_Node&, const TBEFile_Node&) = default;
};

namespace tma {

inline constexpr char kMagic[4] = {'0', '.', '4', ' '};
inline constexpr std::uint16_t kCurrentVersion = 4;
inline constexpr std::uint16_t kLastOldVersion = 3;
inline constexpr std::uint16_t kShiftJISCharacterSet = 2;

// Header fields.
inline constexpr unsigned long kMagicAt = 0;
inline constexpr unsigned long kVersionAt = 4;              // u16
inline constexpr unsigned long kCharacterSetAt = 6;         // u16
inline constexpr unsigned long kUpdateFlagAt = 8;           // u16
inline constexpr unsigned long kReservedAt = 10;            // u16
inline constexpr unsigned long kFirstNodeOffsetAt = 12;     // u32 from here on
inline constexpr unsigned long kFirstEntryOffsetAt = 16;
inline constexpr unsigned long kPatriciaHeadAt = 20;
inline constexpr unsigned long kPatriciaHeadRevIdxAt = 24;
inline constexpr unsigned long kBinaryHeadAt = 28;
inline constexpr unsigned long kFirstFreeNodeAt = 32;
inline constexpr unsigned long kFirstFreeEntryAt = 36;
inline constexpr unsigned long kSavedFileSizeAt = 40;
inline constexpr unsigned long kSavedEntryCountAt = 44;
inline constexpr unsigned long kHeaderSize = 48;
static_assert(kSavedEntryCountAt + 4 == kHeaderSize);
static_assert(kReservedAt + 2 == kFirstNodeOffsetAt);

// The old format (versions 0 to 3) keeps its first record and its free-record list here.
inline constexpr unsigned long kOldFirstRecordAt = 16;
inline constexpr unsigned long kOldFirstFreeRecordAt = 32;

// Nodes.
inline constexpr unsigned long kNodeSize = 20;
inline constexpr unsigned long kNodeEntryAt = 0;
inline constexpr unsigned long kNodeParentAt = 4;
inline constexpr unsigned long kNodeLeftAt = 8;
inline constexpr unsigned long kNodeRightAt = 12;
inline constexpr unsigned long kNodeBitAt = 16;
inline constexpr std::uint32_t kLeafBit = 0xFFFF;
static_assert(kNodeBitAt + 4 == kNodeSize);
static_assert(sizeof(TBEFile_Node) == kNodeSize);

inline constexpr unsigned long kInitialNodeCount = 2000;
inline constexpr unsigned long kEmptyFileSize = kHeaderSize + kNodeSize * kInitialNodeCount;
static_assert(kEmptyFileSize == 40048);

// Version-4 entry records.
inline constexpr unsigned long kRecSizeAt = 0;          // u16, the whole record
inline constexpr unsigned long kRecInUseAt = 2;         // u16, 1 in use, 0 free
inline constexpr unsigned long kRecNodeAt = 4;          // u32, forward node / next free record
inline constexpr unsigned long kRecNodeRevIdxAt = 8;    // u32, reverse node
inline constexpr unsigned long kRecReservedAt = 12;     // u32
inline constexpr unsigned long kRecEnglishOffAt = 16;   // u16 x 4, from the record's start
inline constexpr unsigned long kRecFormalOffAt = 18;
inline constexpr unsigned long kRecPoliteOffAt = 20;
inline constexpr unsigned long kRecInformalOffAt = 22;
inline constexpr unsigned long kRecTextsAt = 24;
inline constexpr unsigned long kRecMinSize = kRecTextsAt + 4;  // four terminators
inline constexpr unsigned long kRecMaxSize = 0xFFFF;
static_assert(kRecInformalOffAt + 2 == kRecTextsAt);

// Old-format entry records.
inline constexpr unsigned long kOldRecNodeAt = 4;
inline constexpr unsigned long kOldRecEnglishOffAt = 12;
inline constexpr unsigned long kOldRecTextsAt = 20;
inline constexpr unsigned long kOldRecMinSize = kOldRecTextsAt + 4;

struct Header {
    std::uint16_t version = kCurrentVersion;
    std::uint16_t characterSet = kShiftJISCharacterSet;
    std::uint16_t updateFlag = 0;
    std::uint32_t firstNodeOffset = kHeaderSize;
    std::uint32_t firstEntryOffset = 0;
    std::uint32_t patriciaHead = 0;
    std::uint32_t patriciaHeadRevIdx = 0;
    std::uint32_t binaryHead = 0;
    std::uint32_t firstFreeNode = 0;
    std::uint32_t firstFreeEntry = 0;
    std::uint32_t savedFileSize = kHeaderSize;
    std::uint32_t savedEntryCount = 0;
};

// The four texts of an entry, English first.
struct RecordTexts {
    std::string english, formal, polite, informal;
};

// A decoded record: its fixed fields and its texts.
struct Record {
    std::uint16_t size = 0;
    std::uint16_t inUse = 0;
    std::uint32_t nodeOffset = 0;
    std::uint32_t nodeOffsetRevIdx = 0;
    RecordTexts texts;
};

std::vector<std::uint8_t> EncodeHeader(const Header& h);
std::vector<std::uint8_t> EncodeNode(const TBEFile_Node& n);
TBEFile_Node DecodeNode(std::span<const std::uint8_t> bytes);

// Bytes a record needs for these texts (fields plus texts plus terminators).
unsigned long RecordSizeFor(const RecordTexts& texts);
// A whole version-4 record of `size` bytes (at least RecordSizeFor); the tail is zero.
std::vector<std::uint8_t> EncodeRecord(const RecordTexts& texts, std::uint32_t node,
                                       std::uint32_t nodeRevIdx, std::uint16_t size);

// What a record read can find wrong with a record.
enum class RecordFault { None, NotInUse, Inconsistent };

// Decodes a version-4 record from its `size` bytes, checking its offsets against its texts.
RecordFault DecodeRecord(std::span<const std::uint8_t> bytes, Record& out);
// Decodes an old-format record; only the bounds are checked.
RecordFault DecodeOldRecord(std::span<const std::uint8_t> bytes, Record& out);

}  // namespace tma
