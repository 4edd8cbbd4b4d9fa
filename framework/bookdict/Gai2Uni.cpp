/*
 * Loads a book's special-character table, looks codes up in it and reads Unicode values written as
 * hex digits. initUniPath fills a narrow and a wide list, and the map methods scan one of them
 * from the front, so the first record of a code wins. Escapes in byte text share readEscape, and
 * both they and the plain-text reader pass through valueOfDigits, which yields the packed form
 * that allocUni2Str splits into UTF-16 units. writeUniFile writes the layout that initUniPath
 * reads.
 */
#include "framework/bookdict/Gai2Uni.h"
#include "platform/ByteCursor.h"


#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bookdict {

using platform::ByteCursor;

namespace {

// Accepts upper-case digits only. Callers turn -1 into 0 but still count the place, so "4G" reads
// as 0x40.
int hexDigit(unsigned lowByte) {
    if (lowByte >= '0' && lowByte <= '9') return int(lowByte - '0');
    if (lowByte >= 'A' && lowByte <= 'F') return int(lowByte - 'A' + 10);
    return -1;  // undefined digits count as nothing
}

// The number of digits, not the value, decides the form. The five digits 20B9F leave 0x10B9F after
// the subtraction, which gives 0xD842 and 0xDC00 + 0x39F, packed as 0xD842DF9F.
uint32_t valueOfDigits(uint32_t value, int digits) {
    if (digits <= 4) return value;
    uint32_t v = value - 0x10000;
    return (0xD800 + v / 0x400) << 16 | (0xDC00 + v % 0x400);
}

uint16_t unitAt(const uint8_t* bytes, std::size_t length, std::size_t pos) {
    // Past the end the unit is 0, which matches no escape code.
    if (pos + 2 > length) return 0;
    return uint16_t(bytes[pos] << 8 | bytes[pos + 1]);
}

uint32_t readEscape(const uint8_t* bytes, std::size_t length, uint32_t& position, std::size_t firstDigit,
                    bool semicolonEnds) {
    if (unitAt(bytes, length, position) != 0x1F0B) return 0;
    uint32_t value = 0;
    int digits = 0;
    // firstDigit is the byte distance from the escape code to its first digit: 2 when the digits
    // follow at once, 8 when six more bytes stand between.
    std::size_t pos = position + firstDigit;
    while (digits < 30 && pos + 2 <= length) {
        uint16_t unit = unitAt(bytes, length, pos);
        if (unit == 0x1F0C || (semicolonEnds && unit == 0x2128)) break;
        // Full-width digits and capitals carry their ASCII code in the low byte: 0x2341 gives
        // 0x41, "A", so 10.
        int d = hexDigit(unit & 0xFF);
        value = value * 16 + uint32_t(d < 0 ? 0 : d);
        ++digits;
        pos += 2;
    }
    // Left on the ending unit, not after it. Without one, it stands where the digits stopped, at
    // 30 digits or the end of the bytes.
    position = uint32_t(pos);
    return valueOfDigits(value, digits);
}

}  // namespace

int Gai2Uni::initUniPath(const std::filesystem::path& path) {
    narrow_.clear();
    wide_.clear();
    std::ifstream in(path, std::ios::binary);
    // Answers 1 here too, so the result does not tell a missing file from a loaded one; both
    // tables are then empty.
    if (!in) return 1;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ByteCursor cur(bytes);
    std::size_t recordSize = unitable::kRecordSize;
    if (bytes.size() >= unitable::kVersion2HeadSize &&
        std::memcmp(bytes.data(), unitable::kVersion2Magic, sizeof unitable::kVersion2Magic) == 0) {
        cur.skip(unitable::kVersion2HeadSize);
        recordSize = unitable::kRecordSizeVersion2;
    }
    try {
        // The file holds the narrow table first, and the cursor runs straight on into the wide
        // one.
        for (auto* table : {&narrow_, &wide_}) {
            uint32_t count = cur.u32be();
            for (uint32_t i = 0; i < count; ++i) {
                // Each record has a cursor of its own, so the four extra bytes of a 16-byte record
                // need no reading.
                ByteCursor rec = cur.sub(recordSize);
                unitable::Record r;
                r.code = rec.u16be();
                rec.skip(2);
                r.unicode = rec.u32be();
                r.altUnicode = rec.u32be();
                table->push_back(r);
            }
        }
    } catch (const std::exception&) {
        // A file shorter than its counts keeps the records it holds.
    }
    return 1;
}

// Answers 0 both for an unknown code and for a record that has no Unicode value.
uint32_t Gai2Uni::map2Uni(uint16_t code, bool wide) const {
    for (const auto& r : wide ? wide_ : narrow_)
        if (r.code == code) return r.unicode;
    return 0;
}

uint32_t Gai2Uni::map2AltUni(uint16_t code, bool wide) const {
    for (const auto& r : wide ? wide_ : narrow_)
        if (r.code == code) return r.altUnicode;
    return 0;
}

uint32_t Gai2Uni::makeUnicode(const uint8_t* bytes, std::size_t length, uint32_t& position) const {
    return readEscape(bytes, length, position, 2, false);
}

uint32_t Gai2Uni::makeUnicodeQuorvane2(const uint8_t* bytes, std::size_t length, uint32_t& position) const {
    return readEscape(bytes, length, position, 8, true);
}

// Takes bare digits with no escape code around them and stops at the NUL or after 30.
uint32_t Gai2Uni::makeUnicodeTelmisco5(const char* text) const {
    if (!text) return 0;
    uint32_t value = 0;
    int digits = 0;
    for (; digits < 30 && text[digits]; ++digits) {
        int d = hexDigit(static_cast<unsigned char>(text[digits]));
        value = value * 16 + uint32_t(d < 0 ? 0 : d);
    }
    return valueOfDigits(value, digits);
}

std::u16string allocUni2Str(uint32_t value) {
    if (value == 0) return {};
    if (value <= 0xFFFF) return std::u16string(1, char16_t(value));
    // The high surrogate is in the upper half and comes first.
    return {char16_t(value >> 16), char16_t(value & 0xFFFF)};
}

void writeUniFile(const std::filesystem::path& path, const std::vector<unitable::Record>& narrow,
                  const std::vector<unitable::Record>& wide, bool version2) {
    std::string out;
    auto u16 = [&](uint32_t v) { out.push_back(char(v >> 8)); out.push_back(char(v)); };
    auto u32 = [&](uint32_t v) { u16(v >> 16); u16(v & 0xFFFF); };
    if (version2) {
        out.append(unitable::kVersion2Magic, sizeof unitable::kVersion2Magic);
        // Two zero bytes fill the head up to its six bytes.
        u16(0);
    }
    for (const auto* table : {&narrow, &wide}) {
        u32(uint32_t(table->size()));
        for (const auto& r : *table) {
            u16(r.code);
            u16(0);
            u32(r.unicode);
            u32(r.altUnicode);
            if (version2) u32(0);
        }
    }
    // The content is complete in memory before the old file is truncated; a failed open or write
    // throws.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(out.data(), std::streamsize(out.size())))
        throw std::runtime_error("cannot write the special-character table " + path.string());
}

}  // namespace bookdict
