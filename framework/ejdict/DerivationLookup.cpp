/*
 * Finds records of the basic dictionary by two routes. One takes a ready key through the
 * derivation index to record offsets; the other turns a word into an index key, fetches each
 * record filed under it and keeps those whose own headword and number match. That comparison
 * relies on the headword parser at the end, since one key can stand for several spellings.
 */
#include "framework/ejdict/DerivationLookup.h"

#include "framework/ejdict/DictionaryRecords.h"
#include "framework/ejdict/HeadwordKeys.h"
#include "framework/ejdict/IndexLevels.h"
#include "framework/ejdict/LibraryLayout.h"

#include <cstring>

namespace ejdict {

int SrchHasei(const std::string& key, std::vector<std::uint32_t>& offsets, std::uint16_t* count) {
    offsets.clear();
    if (!count) return kNotSetUp;
    *count = 0;
    int status = CheckOuterVal();
    if (status != kOk) return status;
    Level1Hit hit;
    status = WalkLevel1(kKindHASE, kBasic, key, hit);
    if (status != kOk) return kNotSetUp;
    if (!hit.found) return kOk;
    status = GetDicOffImi(kKindHASE, kBasic, key, hit.ix3Offset, count, offsets);
    // An empty result can come with kOk, so callers must look at the count as well as the status.
    if (status != kOk || *count == 0) {
        offsets.clear();
        *count = 0;
    }
    return status;
}

int SrchBeiei(const std::string& word, std::vector<unsigned char>& records, std::uint16_t number,
              std::uint16_t* recordCount) {
    records.clear();
    if (!recordCount) return kNotSetUp;
    std::string key;
    int status = ChangeMidasi(word.c_str(), kKindEJ, key);
    if (status != kOk) return status;
    std::uint32_t block = kNoBlockBasic;
    status = GetIdxKihon(kKindEJ, key, &block);
    if (status != kOk || block == kNoBlockBasic) return status;
    std::uint16_t count = 0;
    std::vector<std::uint32_t> offsets;
    status = GetDicOffImi(kKindEJ, kBasic, key, block, &count, offsets);
    if (status != kOk) return status;
    for (auto off : offsets) {
        std::vector<unsigned char> record;
        status = GetDicData(nullptr, kKindEJ, kBasic, off, record);
        if (status != kOk) {
            records.clear();
            return status;
        }
        std::uint16_t n = 0;
        std::string headword;
        GetMidasiNo(record.data(), record.size(), &n, headword);
        // Spellings such as "well-known" and "wellknown" share one key, so the exact text decides.
        // The number must be packed the way GetMidasiNo packs it.
        if (n == number && headword == word) {
            records.insert(records.end(), record.begin(), record.end());
            ++*recordCount;
        }
    }
    return kOk;
}

int GetMidasiNo(const unsigned char* record, std::size_t length, std::uint16_t* number, std::string& headword) {
    headword.clear();
    if (!record || !number) return kNotSetUp;
    *number = 0;
    std::size_t i = 0;
    while (i + 1 < length && !(record[i] == kTag5 && record[i + 1] == 0xD1)) ++i;
    if (i + 1 >= length) return kOk;
    for (i += 2; i < length;) {
        unsigned char b = record[i];
        bool pair = i + 1 < length;
        if (b == ',' || b == '[' || b == '\n') break;
        if (pair && b == kTag5 && record[i + 1] == 0xD1) break;
        if (pair && b == 0x81 && (record[i + 1] == 0x73 || record[i + 1] == 0x85)) break;
        if (pair && b == kTag4 && record[i + 1] == 0xB5) {
            i += 2;
            unsigned digits[2] = {0, 0};
            // The first digit goes to the low byte and the second to the high byte: "12" gives 1 |
            // 2 << 8 = 0x0201, not twelve.
            for (int k = 0; k < 2 && i < length && record[i] >= '0' && record[i] <= '9'; ++k, ++i)
                digits[k] = record[i] - '0';
            *number = static_cast<std::uint16_t>(digits[0] | digits[1] << 8);
            break;
        }
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        // Two-byte characters are passed over whole, because a trail byte such as 0x41 would
        // otherwise be taken for a letter.
        if (lead && pair) {
            i += 2;
            continue;
        }
        bool kept = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b != 0 && std::strchr("_ &',-./", b));
        // Past the limit characters are dropped but the scan goes on, so a number after a long
        // headword is still read.
        if (kept && headword.size() < kMaxMidasiNo) headword += static_cast<char>(b);
        ++i;
    }
    while (!headword.empty() && (headword.back() == ' ' || headword.back() == '\t')) headword.pop_back();
    return kOk;
}

}  // namespace ejdict
