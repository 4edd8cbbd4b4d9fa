// User dictionary files (format 35): the one definition of their bytes. Every integer is an
// unsigned 32-bit big-endian word at an absolute file offset. Only the header has a fixed
// place; the description, block area, map and first-word index are found through it.
#pragma once

#include "engine/tokens/FileUtils.h"

#include <cstddef>
#include <cstdint>

namespace ud35 {

inline constexpr std::uint32_t kMagic = 0x2FAD0806;  // mthUD
inline constexpr std::uint32_t kVersion = 2;

// Header words (byte offsets); bytes 40 to 255 are zero.
inline constexpr std::uint32_t kHdrMagic = 0;
inline constexpr std::uint32_t kHdrDescriptionPos = 4;
inline constexpr std::uint32_t kHdrBlockAreaPos = 8;
inline constexpr std::uint32_t kHdrMapPos = 12;    // 0 = no valid map in the file
inline constexpr std::uint32_t kHdrIndexPos = 16;  // 0 = no valid index in the file
inline constexpr std::uint32_t kHdrGroupCount = 20;
inline constexpr std::uint32_t kHdrVersion = 24;
inline constexpr std::uint32_t kHdrOne = 28;
inline constexpr std::uint32_t kHdrZero = 32;
inline constexpr std::uint32_t kHdrChangeCount = 36;
inline constexpr std::uint32_t kHeaderSize = 256;
inline constexpr std::uint32_t kHeaderWords = 9;  // magic .. the 0 word; the rest is zero
static_assert(kHdrChangeCount + 4 <= kHeaderSize);
static_assert(kHeaderWords * 4 + 220 == kHeaderSize);

inline constexpr std::uint32_t kDescriptionSize = 256;
inline constexpr std::uint32_t kMaxDescription = 255;

// Layout of a new file.
inline constexpr std::uint32_t kNewDescriptionPos = kHeaderSize;
inline constexpr std::uint32_t kNewBlockAreaPos = kNewDescriptionPos + kDescriptionSize;
inline constexpr const char* kDefaultDescription = "hi mom";
inline constexpr const char* kFileName = "hi mom";  // the name every file exception carries

// Blocks.
inline constexpr std::uint32_t kBlockSize = 64;
inline constexpr std::uint32_t kTypeFree = 1;
inline constexpr std::uint32_t kTypeHead = 2;
inline constexpr std::uint32_t kTypeContinuation = 3;
inline constexpr std::uint32_t kTypeMask = 0x0F;

// Head block: type, next block, interactive, batch, previous entry, next entry, 0, 0, data.
inline constexpr std::uint32_t kHeadNext = 4;
inline constexpr std::uint32_t kHeadInteractive = 8;
inline constexpr std::uint32_t kHeadBatch = 12;
inline constexpr std::uint32_t kHeadPrev = 16;
inline constexpr std::uint32_t kHeadNextEntry = 20;
inline constexpr std::uint32_t kHeadData = 32;
inline constexpr std::uint32_t kHeadDataSize = kBlockSize - kHeadData;
// Continuation block: type, next block, data.
inline constexpr std::uint32_t kContNext = 4;
inline constexpr std::uint32_t kContData = 8;
inline constexpr std::uint32_t kContDataSize = kBlockSize - kContData;
static_assert(kHeadDataSize == 32 && kContDataSize == 56);

// The string area: six texts, each with its NUL, then one more NUL.
inline constexpr int kTexts = 6;
inline constexpr std::size_t kMaxReadText = 1039;  // readers refuse longer texts
inline constexpr std::size_t kTextLimits[kTexts] = {255, 31, 1023, 1039, 255, 8};

// Map: checksum, block count, bitmap (1 = free, least significant bit first).
inline constexpr std::uint32_t kMapHeader = 8;
inline constexpr std::uint32_t kMapCapacityStep = 32;

// First-word index: checksum, bucket count B, B + 1 positions, bucket data.
inline constexpr std::uint32_t kIndexHeader = 8;
inline constexpr std::uint32_t kBucketCount = 4001;
inline constexpr std::size_t kMaxKeyBytes = 79;  // before the NUL

inline constexpr std::uint32_t MapBytes(std::uint32_t blockCount) { return (blockCount + 7) / 8; }

// A new file: header, description, block 0, a one-byte map and an empty index.
inline constexpr std::uint32_t kNewMapPos = kNewBlockAreaPos + kBlockSize;
inline constexpr std::uint32_t kNewIndexPos = kNewMapPos + kMapHeader + MapBytes(1);
inline constexpr std::uint32_t kNewFileSize = kNewIndexPos + kIndexHeader + 4 * (kBucketCount + 1);
static_assert(kNewMapPos == 576 && kNewIndexPos == 585 && kNewFileSize == 16601);

// Result codes of the file layer, returned as 16-bit numbers or thrown as unsigned short.
enum : std::uint16_t {
    kOK = 0,
    kErrVersion = 5,
    kErrDerived = 201,     // map or index missing, short, inconsistent or failing its checksum
    kErrDamaged = 202,     // file too short, damaged block or chain, over-long key in a rebuild
    kErrTooLong = 203,     // Japanese POS answer or a headword word too long
    kErrDuplicate = 204,   // an equal entry group exists
    kErrEmpty = 206,       // empty translation or forms, or a text beyond its limit
    kErrJPOSAnswer = 301,  // the answer is not one the translation allows
    kErrShiftJIS = 306,    // translation or answer not valid Shift-JIS
    kErrPostposition = 310,
    kErrNonASCII = 311,
};

// Postpositions of verbs: romaji code as stored, kana as editors show it, transplant pattern.
struct UDTransplant {
    const char* romaji;
    const char* kana;
    const char* pattern;
};
inline constexpr int kNumUDTransplants = 10;
extern const UDTransplant kUDTransplants[kNumUDTransplants];

}  // namespace ud35

// A file that holds no user dictionary, or one damaged beyond what the derived structures
// explain.
class UserDictionaryFileCorrupt : public FileException {
public:
    explicit UserDictionaryFileCorrupt(const char* name) : FileException(name, 0) {}
};
class NotAUserDictionaryFile : public UserDictionaryFileCorrupt {
public:
    using UserDictionaryFileCorrupt::UserDictionaryFileCorrupt;
};
