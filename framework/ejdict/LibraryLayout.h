// Layout of the dictionary library's files: the first-level index files (".idx"), the
// third-level blocks (".ix3"), the record tags of the ".dic" files and the conjugation
// records. The writer (LibraryWriter) and the readers (LibrarySetup, IndexLevels,
// DictionaryRecords) share these definitions. All integers in the files are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ejdict {

// Status codes of the library (1 is success; the 16-bit code travels in an int).
enum Status : int {
    kOk = 1,
    kWrongLabel = 2,
    kNoMemory = 17,
    kBadArgument = 18,
    kDamagedKatuyo = 19,
    kNotSetUp = 20,
    kReadFailed = 21,
    kNoLock = 34,
    kBusy = 35,
    kBasicFilesMissing = 257,
    kUserEnglishMissing = 258,
    kUserJapaneseMissing = 259,
    kIndexNotLoaded = 260,
    kAlreadyOpen = 261,
    kAlreadySetUp = 262,
    kNotOpen = 263,
    kNoWorkBuffer = 2304,
};

// Index kinds.
enum Kind : std::uint8_t { kKindEJ = 1, kKindKNA = 2, kKindKJI = 3, kKindHASE = 4, kKindKATU = 5 };

// Dictionary selectors.
enum Selector : std::uint8_t { kBasic = 1, kUser = 2, kBoth = 3 };

// Results of the level-1 binary searches and the block agreement searches.
constexpr std::uint16_t kAbsent = 0xFFFF;
constexpr std::uint16_t kSearchError = 0xFFFE;
constexpr std::uint32_t kNoBlockBasic = 0xFFFFFFFF;
constexpr std::uint32_t kNoBlockUser = 0;

// Bytes of the key that level 1 covers, per kind (index 0 unused).
constexpr std::size_t kPrefixLength[6] = {0, 3, 2, 4, 3, 1};

// First-level tables. Each table starts with its length word; tables A and B then hold the file
// offset of the next table. Entries: key bytes, then a u16 index of the first entry of its
// lower group (upper tables) or a u32 offset of an ".ix3" block (table C).
constexpr std::size_t kTableHeaderAB = 8;
constexpr std::size_t kTableHeaderC = 4;
constexpr std::size_t kByteKeyUpperEntry = 3;   // key byte, u16
constexpr std::size_t kByteKeyLowerEntry = 5;   // key byte, u32
constexpr std::size_t kCharKeyUpperEntry = 4;   // two-byte character (high byte first), u16
constexpr std::size_t kCharKeyLowerEntry = 6;   // two-byte character, u32
static_assert(kByteKeyLowerEntry == 1 + sizeof(std::uint32_t));
static_assert(kCharKeyLowerEntry == 2 + sizeof(std::uint32_t));

constexpr bool hasTableA(int kind) { return kind >= 1 && kind <= 4; }
constexpr bool hasTableB(int kind) { return kind == kKindEJ || kind == kKindHASE; }
constexpr std::size_t keyBytesOf(int kind) { return kind == kKindKJI ? 2 : 1; }
constexpr std::size_t upperEntrySize(int kind) { return kind == kKindKJI ? kCharKeyUpperEntry : kByteKeyUpperEntry; }
constexpr std::size_t lowerEntrySize(int kind) { return kind == kKindKJI ? kCharKeyLowerEntry : kByteKeyLowerEntry; }

// User dictionary files start with a header of their own.
constexpr std::size_t kUserHeaderSize = 128;
// The user kanji index lives in a fixed block so that entries can be added in place.
constexpr std::uint32_t kUserKanjiBlockSize = 100140;
// Where the user kanji part count sits in "kji.idx".
constexpr std::size_t kUserKanjiInfoOffset = 6;
constexpr std::size_t kUserKanjiCountOffset = 10;
constexpr int kMaxKanjiParts = 10;

// Third-level block: u16 N, u16 S (the whole block), N u16 key offsets into the key area, the
// key area, N u32 record offsets. A key offset points at an entry's u16 length; the remainder of
// the key (after the level-1 prefix) and a NUL follow.
constexpr std::size_t kBlockHeader = 4;
constexpr std::size_t kMaxBlockSize = 0xFFFF;
constexpr std::size_t blockKeyAreaSize(std::size_t n, std::size_t s) { return s - 6 * n - 4; }

// Only the first entries of a block answer a key that covers a whole block.
constexpr std::uint16_t kMaxBlockHits = 50;
// Headword lists end after this many labels.
constexpr std::size_t kMaxLabels = 50;

// Record tags: two bytes, the first F4 or F5.
constexpr unsigned char kTag4 = 0xF4, kTag5 = 0xF5;
constexpr unsigned kTagRecord = 0xF5D1;
constexpr unsigned kTagPartOfSpeech = 0xF5D3;
constexpr unsigned kTagTranslation = 0xF5D4;
constexpr unsigned kTagExample = 0xF5D5;
constexpr unsigned kTagPhrase = 0xF5D6;
constexpr unsigned kTagExampleSecond = 0xF5D8;
constexpr unsigned kTagPhraseTranslation = 0xF5E4;
constexpr unsigned kTagPhraseExample = 0xF5E5;
constexpr unsigned kTagSenseLetter = 0xF5B1;
constexpr unsigned kTagSenseNumber = 0xF5BD;
constexpr unsigned kTagItemEnd = 0xF5C1;
constexpr unsigned kTagHomograph = 0xF4B5;
constexpr unsigned kTagHomographEnd = 0xF4D0;

// Between the reading and the notation of a Japanese headword; labels show it as 0xA5.
constexpr unsigned char kReadingSeparator = 0x1B;
constexpr unsigned char kLabelSeparator = 0xA5;

// Records read at most this many bytes; labels at most these.
constexpr std::size_t kMaxRecord = 65535;
constexpr std::size_t kLabelLimit = 65533;
constexpr std::size_t kLabelLimitUserJ = 131068;

// Conjugation records are stored with every byte lowered by this constant (modulo 256), braces
// included; readers add it back.
constexpr unsigned char kKatuByteShift = 0x2A;

// Basic dictionary file names, appended to the dictionary folder as they stand.
namespace files {
constexpr const char* kEjDic = "ej.dic";
constexpr const char* kEjIx3 = "ej.ix3";
constexpr const char* kEjIdx = "ej.idx";
constexpr const char* kHaIx3 = "hase.ix3";
constexpr const char* kHaIdx = "hase.idx";
constexpr const char* kKaDic = "katu.dic";
constexpr const char* kKaIx3 = "katu.ix3";
constexpr const char* kKaIdx = "katu.idx";
constexpr const char* kJeDic = "je.dic";
constexpr const char* kJeIx3 = "je.ix3";
constexpr const char* kJeIdx = "je.idx";
constexpr const char* kKeIx3 = "ke.ix3";
constexpr const char* kKeIdx = "ke.idx";
// User dictionaries: suffixes of the user prefix.
constexpr const char* kUserEjDic = "ej.dic";
constexpr const char* kUserEjIx3 = "ej.ix3";
constexpr const char* kUserEjIdx = "ej.idx";
constexpr const char* kUserJeDic = "je.dic";
constexpr const char* kUserKnaIx3 = "kna.ix3";
constexpr const char* kUserKnaIdx = "kna.idx";
constexpr const char* kUserKjiIx3 = "kji.ix3";
constexpr const char* kUserKjiIdx = "kji.idx";
}  // namespace files

}  // namespace ejdict
