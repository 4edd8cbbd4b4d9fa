// The bytes of compiled dictionaries, formats 50 (current) and 40 (older): the header layouts,
// the record bit fields and the constants that tell the two formats apart. The compilers write
// exactly this and the readers read nothing else.
#pragma once

#include "engine/tokens/FileUtils.h"
#include "platform/ByteCursor.h"

#include <cstddef>
#include <cstdint>

// A compiled dictionary that a reader refuses, or a dictionary that does not fit the format.
// Code 0, like the rest of the engine's format errors. It names the file where the reader
// knows it; a dictionary read from an open descriptor does not, and whoever opened it names
// the file in its own message.
class CorruptDictionary : public FileException, public platform::FileDataError {
public:
    explicit CorruptDictionary(const std::string& file = {},
                               const std::string& detail = "not a compiled dictionary of format 50 or 40")
        : FileException(file.empty() ? nullptr : file.c_str(), 0), platform::FileDataError(file, detail) {}
};
[[noreturn]] void ThrowBadFileFormat();

namespace dictfile {

using platform::ByteCursor;
// A cursor over a compiled dictionary's bytes: reads that leave them raise CorruptDictionary.
ByteCursor DictionaryCursor(std::span<const unsigned char> bytes, std::string file = {});

// Little-endian writers of the compilers.
inline void PutU16(unsigned char* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void PutU32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// Every offset of a file fits in 25 bits; the high 7 bits of an offset word carry flags.
inline constexpr std::uint32_t kOffsetMask = 0x01FFFFFF;
inline constexpr std::uint32_t kMaxFileLength = 0x01FFFFFF;
inline constexpr std::uint32_t kImageLimit = 0x02000000;
inline constexpr std::uint32_t off(std::uint32_t word) { return word & kOffsetMask; }
inline constexpr bool bit(std::uint32_t word, int n) { return (word >> n) & 1u; }

// Stored texts are read up to their NUL but never beyond 256 bytes.
inline constexpr std::size_t kMaxStoredText = 256;
// Keys are copied into 1,024-byte buffers by the format's definition; longer ones are refused.
inline constexpr std::size_t kMaxKeyLength = 1023;

inline constexpr std::uint8_t kIdiomAlmighty = 4;

#pragma pack(push, 1)
// Bytes 0 to 109, the same in both formats.
struct CompiledHeaderCommon {
    char magic[64];
    std::uint32_t tag;
    std::uint16_t id;
    std::uint32_t iterationTable;
    std::uint32_t entryCount;
    std::uint32_t entryIndex;
    std::uint32_t indexSlots;
    std::uint32_t almightyDirectory;
    std::uint32_t stringIndex;
    std::uint32_t headwordsStart;
    std::uint32_t headwordsEnd;
    std::uint32_t grammaticalForms;
    std::uint32_t grammaticalFormCount;
};
struct Dictionary_50Compiled_Header {
    static const char kMagicCookie[64];
    CompiledHeaderCommon common;
    std::uint32_t domains[3];  // domains 0 to 79
    std::uint32_t recordEnd;
};
struct Dictionary_40Compiled_Header {
    static const char kMagicCookie[64];
    CompiledHeaderCommon common;
    std::uint32_t domains[2];  // domains 0 to 57
};
#pragma pack(pop)
static_assert(sizeof(Dictionary_50Compiled_Header) == 126);
static_assert(sizeof(Dictionary_40Compiled_Header) == 118);
static_assert(sizeof(CompiledHeaderCommon) == 110);
static_assert(offsetof(CompiledHeaderCommon, tag) == 64);
static_assert(offsetof(CompiledHeaderCommon, id) == 68);
static_assert(offsetof(CompiledHeaderCommon, iterationTable) == 70);
static_assert(offsetof(CompiledHeaderCommon, entryIndex) == 78);
static_assert(offsetof(CompiledHeaderCommon, almightyDirectory) == 86);
static_assert(offsetof(CompiledHeaderCommon, stringIndex) == 90);
static_assert(offsetof(CompiledHeaderCommon, headwordsStart) == 94);
static_assert(offsetof(CompiledHeaderCommon, grammaticalForms) == 102);
static_assert(offsetof(Dictionary_50Compiled_Header, domains) == 110);
static_assert(offsetof(Dictionary_50Compiled_Header, recordEnd) == 122);
static_assert(offsetof(Dictionary_40Compiled_Header, domains) == 110);

// Header field positions, shared by both formats.
#define ORV_HDR(field) static constexpr std::size_t field = offsetof(CompiledHeaderCommon, field)
struct HeaderField {
    ORV_HDR(tag);
    ORV_HDR(id);
    ORV_HDR(iterationTable);
    ORV_HDR(entryCount);
    ORV_HDR(entryIndex);
    ORV_HDR(indexSlots);
    ORV_HDR(almightyDirectory);
    ORV_HDR(stringIndex);
    ORV_HDR(headwordsStart);
    ORV_HDR(headwordsEnd);
    ORV_HDR(grammaticalForms);
    ORV_HDR(grammaticalFormCount);
    static constexpr std::size_t domains = offsetof(Dictionary_50Compiled_Header, domains);
    static constexpr std::size_t recordEnd = offsetof(Dictionary_50Compiled_Header, recordEnd);
};
#undef ORV_HDR

// Record sizes and word positions.
inline constexpr std::size_t kEntryRecordSize = 8;
inline constexpr std::size_t kFinePOSRecordBase = 20;
inline constexpr std::size_t kParaphraseRecordBase = 16;
inline constexpr std::size_t kAlmightyDirectorySize = 64;
inline constexpr std::size_t kDomainWeightRecordSize = 6;
inline constexpr std::size_t kSemanticsSize = 138;
inline constexpr std::size_t kSemanticSlotSize = 46;

// Fine-POS word 0.
inline constexpr int kIdiomTypeShift = 25;
inline constexpr int kPrimedBit = 28, kQuotedBit = 29, kHiddenBit = 30, kAltOnlyBit = 31;
// Fine-POS word 8, common to both formats.
inline constexpr int kCannotBeginBit = 25, kCannotEndBit = 26;
// Fine-POS word 12.
inline constexpr std::uint32_t kFinePOSMask = 0x7FFF;
inline constexpr int kParaCountShift = 15;
inline constexpr std::uint32_t kMaxParaphrases = 63;
// Paraphrase word 8.
inline constexpr int kHasSemanticsBit = 25, kHasTransplantBit = 26, kHasDomainsBit = 27;
// Paraphrase word 12.
inline constexpr int kTransPOSShift = 16;
inline constexpr std::uint32_t kTransPOSMask = 0x1FF;
inline constexpr int kTheyShift = 25;
inline constexpr int kParaAltOnlyBit = 27;

// What differs between the two formats. Everything else is shared.
struct Format50 {
    using Header = Dictionary_50Compiled_Header;
    static constexpr int kVersion = 50;
    static constexpr std::uint32_t kTag = 0x05D82A5D;
    static constexpr std::size_t kHeaderSize = sizeof(Header);
    static constexpr int kDomainWords = 3;
    static constexpr std::uint32_t kMaxFinePOSes = 1023;
    static constexpr std::size_t kMaxText = 0;  // no limit of its own
    // Fine-POS word 8.
    static constexpr int kBeginAndEndBit = 27;  // -1 where the format has no such flag
    static constexpr int kNextCFBit = 28, kBaseFormBit = 29, kWeightsBit = 30;

    static std::uint32_t FinePOSCount(std::uint32_t w0, std::uint32_t w4) {
        return (w4 >> 25) + ((w0 >> 25) & 7) * 128;
    }
    // The flag bits of words 0 and 4 of an entry record for n fine POSes.
    static void EncodeFinePOSCount(std::uint32_t n, std::uint32_t& w0, std::uint32_t& w4) {
        w0 |= ((n >> 7) & 7) << 25;
        w4 |= (n & 0x7F) << 25;
    }
};

struct Format40 {
    using Header = Dictionary_40Compiled_Header;
    static constexpr int kVersion = 40;
    static constexpr std::uint32_t kTag = 0x009404F9;
    static constexpr std::size_t kHeaderSize = sizeof(Header);
    static constexpr int kDomainWords = 2;
    static constexpr std::uint32_t kMaxFinePOSes = 254;
    static constexpr std::size_t kMaxText = 255;
    static constexpr int kBeginAndEndBit = -1;
    static constexpr int kNextCFBit = 27, kBaseFormBit = 28, kWeightsBit = 29;

    static std::uint32_t FinePOSCount(std::uint32_t w0, std::uint32_t w4) {
        return bit(w0, 25) ? (w4 >> 25) + 127 : (w4 >> 25);
    }
    static void EncodeFinePOSCount(std::uint32_t n, std::uint32_t& w0, std::uint32_t& w4) {
        if (n >= 128) {
            w0 |= 1u << 25;
            w4 |= (n - 127) << 25;
        } else {
            w4 |= n << 25;
        }
    }
};

// Format-40 feature-set blocks: three NUL-padded fields of 25 bytes, or 49 with Bug2001.
inline constexpr std::size_t kFeatureField40 = 25;
inline constexpr std::size_t kFeatureField40Bug2001 = 49;
inline constexpr unsigned char kPackedFeatureMark = 0xFF;

}  // namespace dictfile
