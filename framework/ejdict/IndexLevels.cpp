/*
 * Leads a normalised key to its dictionary offsets through in-memory tables and blocks read from
 * file. WalkLevel1 follows the key through the tables, where an upper entry marks a group in the
 * next table and the last one gives a block's file offset. ReadIndex3Block loads that block, and
 * FrontAgree or CompleteAgree searches its key remainders; the matching positions select the
 * offsets handed out. The tables and streams are shared library state that must be set up first,
 * which CheckOuterVal tests for the tables. A key that is not found is kept apart from an error
 * throughout.
 */
#include "framework/ejdict/IndexLevels.h"

#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"

#include <bit>
#include <cstring>

namespace ejdict {

namespace {

// Answers null for a kind the dictionary does not have. User kanji tables come in parts: part 0 is
// the main slot and part 1 is g_pKjiIdx1s[0], hence the minus one. For other slots `part` is
// ignored, so callers refuse a nonzero part themselves.
const idx_info_ptr* slotFor(int kind, int part, int selector) {
    if (selector == kBasic) {
        switch (kind) {
        case kKindEJ: return &g_sKihonEJ;
        case kKindKNA: return &g_sKihonKna;
        case kKindKJI: return &g_sKihonKji;
        case kKindHASE: return &g_sKihonHase;
        case kKindKATU: return &g_sKihonKatu;
        default: return nullptr;
        }
    }
    if (selector == kUser) {
        switch (kind) {
        case kKindEJ: return &g_sUserEJ;
        case kKindKNA: return &g_sUserKna;
        case kKindKJI:
            if (part == 0) return &g_sUserKji;
            if (part >= 1 && part <= kMaxKanjiParts) return &g_pKjiIdx1s[part - 1];
            return nullptr;
        default: return nullptr;
        }
    }
    return nullptr;
}

bool kindFitsSelector(int kind, int selector) {
    return (selector == kBasic && kind >= kKindEJ && kind <= kKindKATU) ||
           (selector == kUser && kind >= kKindEJ && kind <= kKindKJI);
}

// With a user Japanese dictionary, every search needs its part count and a part within it.
bool partOk(int part) {
    // Without a user Japanese dictionary there are no numbered parts, so 0 is the one valid value,
    // for basic searches as well.
    if (!userJapaneseLoaded()) return part == 0;
    if (!g_sUserKjiIdxInfo) return false;
    return part >= 0 && part <= *g_sUserKjiIdxInfo;
}

// A kanji unit is two bytes read high byte first, matching how WalkLevel1 builds its key units.
// Other kinds use one byte.
unsigned unitOf(int kind, const ByteCursor& table, std::size_t off) {
    return kind == kKindKJI ? table.u16beAt(off) : table.u8At(off);
}

// Signed bytes, so that a group's bytes 0x80-0xFF order as the files hold them; characters as
// unsigned values.
int compareUnit(int kind, unsigned entry, unsigned key) {
    if (kind == kKindKJI) return entry < key ? -1 : entry > key ? 1 : 0;
    // As signed values 0xC0 is -64 and comes before 0x61, which is 97. An unsigned comparison
    // would send the search into the wrong half.
    auto e = static_cast<signed char>(entry), k = static_cast<signed char>(key);
    return e < k ? -1 : e > k ? 1 : 0;
}

int floorLog2(std::size_t n) { return n ? static_cast<int>(std::bit_width(n)) - 1 : 0; }

// Half-open binary search of [lo, hi) with its probe bound.
std::uint16_t bsearch(int kind, const ByteCursor& table, std::size_t entrySize, std::size_t lo, std::size_t hi,
                      unsigned key, int bound) {
    std::size_t lastMid = SIZE_MAX;
    // `lo` moves to mid, not past it, so a range of one entry would probe the same place again;
    // lastMid ends that. In [0, 5) with a key above all entries the probes are 2, 3 and 4, then 4
    // repeats and the answer is kAbsent.
    for (int probe = 0; probe < bound && lo < hi; ++probe) {
        std::size_t mid = (lo + hi) / 2;
        if (mid == lastMid) break;  // the same probe again cannot change the outcome
        lastMid = mid;
        int c = compareUnit(kind, unitOf(kind, table, mid * entrySize), key);
        if (c == 0) return static_cast<std::uint16_t>(mid);
        if (c < 0) lo = mid;
        else hi = mid;
    }
    return kAbsent;
}

// The lower group of upper entry `pos`: from its first-entry index to the next entry's.
bool groupOf(int kind, const ByteCursor& upper, std::size_t upperSize, std::size_t pos, std::size_t lowerCount,
             std::size_t& start, std::size_t& end) {
    std::size_t upperCount = upper.size() / upperSize;
    if (pos >= upperCount) return false;
    std::size_t keyBytes = keyBytesOf(kind);
    start = upper.u16leAt(pos * upperSize + keyBytes);
    end = pos + 1 < upperCount ? upper.u16leAt((pos + 1) * upperSize + keyBytes) : lowerCount;
    return start <= end && end <= lowerCount;
}

}  // namespace

// Searches the whole first table for the key's first unit. Kind kKindKATU has no upper table, so
// its table C is searched directly. The result is an entry position, kAbsent, or kSearchError for
// unsuitable arguments or damaged data.
std::uint16_t Bsrch1(int kind, int part, unsigned key, int selector) {
    try {
        if (!kindFitsSelector(kind, selector) || !partOk(part)) return kSearchError;
        if (part != 0 && !(selector == kUser && kind == kKindKJI)) return kSearchError;
        const idx_info_ptr* slot = slotFor(kind, part, selector);
        if (!slot) return kSearchError;
        // The table letter and the entry size must be chosen by the same test, or the count and
        // every probe would be off.
        ByteCursor table = tableEntries(*slot, kind == kKindKATU ? 'C' : 'A');
        std::size_t size = kind == kKindKATU ? kByteKeyLowerEntry : upperEntrySize(kind);
        std::size_t n = table.size() / size;
        if (n == 0) return kAbsent;
        return bsearch(kind, table, size, 0, n, key, floorLog2(n) + 4);
    } catch (const FormatError& e) {
        platform::noteFileDataError(e);
        return kSearchError;
    }
}

// Finds the second unit in table B, within the group of entry `positionA` of table A. The result
// is a position in the whole of table B, not within the group, so Bsrch2_2 can take it as it is.
std::uint16_t Bsrch2_1(int kind, unsigned key, std::uint16_t positionA, int selector) {
    try {
        if (!(kind == kKindEJ || (kind == kKindHASE && selector == kBasic)) || !kindFitsSelector(kind, selector))
            return kSearchError;
        const idx_info_ptr* slot = slotFor(kind, 0, selector);
        if (!slot) return kSearchError;
        ByteCursor a = tableEntries(*slot, 'A'), b = tableEntries(*slot, 'B');
        std::size_t start, end;
        if (!groupOf(kind, a, kByteKeyUpperEntry, positionA, b.size() / kByteKeyUpperEntry, start, end))
            return kSearchError;
        if (start == end) return kAbsent;
        // One probe above the logarithm is enough to reach any entry: a group of 5 gets 2 + 1 = 3
        // probes.
        return bsearch(kind, b, kByteKeyUpperEntry, start, end, key, floorLog2(end - start) + 1);
    } catch (const FormatError& e) {
        platform::noteFileDataError(e);
        return kSearchError;
    }
}

// Finds the last unit in table C. `upperPosition` must come from table B for kinds that have one,
// otherwise from table A; a position from the wrong table would select an unrelated group.
std::uint16_t Bsrch2_2(int kind, int part, unsigned key, std::uint16_t upperPosition, int selector) {
    try {
        if (kind < kKindEJ || kind > kKindHASE || !kindFitsSelector(kind, selector) || !partOk(part))
            return kSearchError;
        if (part != 0 && !(selector == kUser && kind == kKindKJI)) return kSearchError;
        const idx_info_ptr* slot = slotFor(kind, part, selector);
        if (!slot) return kSearchError;
        ByteCursor upper = tableEntries(*slot, hasTableB(kind) ? 'B' : 'A');
        ByteCursor c = tableEntries(*slot, 'C');
        std::size_t lowerSize = lowerEntrySize(kind);
        std::size_t start, end;
        if (!groupOf(kind, upper, upperEntrySize(kind), upperPosition, c.size() / lowerSize, start, end))
            return kSearchError;
        if (start == end) return kAbsent;
        return bsearch(kind, c, lowerSize, start, end, key, floorLog2(end - start) + 6);
    } catch (const FormatError& e) {
        platform::noteFileDataError(e);
        return kSearchError;
    }
}

// Basic tables are required in any case, user tables only once their dictionary is loaded.
// Pointers are tested here, not contents; damaged contents show up later as FormatError.
int CheckOuterVal() {
    auto has = [](const idx_info_ptr& s, bool b) { return s.block && s.tableA && s.tableC && (!b || s.tableB); };
    if (!has(g_sKihonEJ, true) || !has(g_sKihonKna, false) || !has(g_sKihonKji, false) ||
        !has(g_sKihonHase, true) || !g_sKihonKatu.block || !g_sKihonKatu.tableC)
        return kNotSetUp;
    if (userEnglishLoaded() && !has(g_sUserEJ, true)) return kNotSetUp;
    if (userJapaneseLoaded()) {
        if (!has(g_sUserKna, false) || !has(g_sUserKji, false) || !g_sUserKjiIdxInfo) return kNotSetUp;
        // The stored part count may exceed the slot array, so the loop stops at kMaxKanjiParts.
        int parts = *g_sUserKjiIdxInfo < kMaxKanjiParts ? *g_sUserKjiIdxInfo : kMaxKanjiParts;
        for (int i = 0; i < parts; ++i)
            if (!has(g_pKjiIdx1s[i], false)) return kNotSetUp;
    }
    return kOk;
}

// Follows the key down to a block offset. A miss answers kOk with hit.found false, and the
// positions reached so far stay in `hit`. Numbered kanji parts are not visited, since part 0 is
// passed throughout.
int WalkLevel1(int kind, int selector, const std::string& key, Level1Hit& hit) {
    hit = Level1Hit{};
    if (kind < kKindEJ || kind > kKindHASE || !kindFitsSelector(kind, selector)) return kNotSetUp;
    int outer = CheckOuterVal();
    if (outer != kOk) return outer;
    const std::size_t unitBytes = keyBytesOf(kind);
    if (key.size() < unitBytes) return kOk;  // nothing to look for
    auto unit = [&](std::size_t level) -> unsigned {
        // Levels count units, not bytes: level 1 of a kanji key starts at byte 2. Past the key's
        // end the unit is 0.
        std::size_t off = level * unitBytes;
        if (off + unitBytes > key.size()) return 0;
        if (unitBytes == 2)
            return static_cast<unsigned char>(key[off]) << 8 | static_cast<unsigned char>(key[off + 1]);
        return static_cast<unsigned char>(key[off]);
    };
    const std::size_t levels = hasTableB(kind) ? 3 : 2;
    // Rounds down, so a kanji key of 3 bytes counts as one unit.
    const std::size_t keyUnits = key.size() / unitBytes;
    try {
        const idx_info_ptr* slot = slotFor(kind, 0, selector);
        ByteCursor a = tableEntries(*slot, 'A');
        ByteCursor b = tableEntries(*slot, hasTableB(kind) ? 'B' : 'A');
        ByteCursor c = tableEntries(*slot, 'C');
        const std::size_t upperSize = upperEntrySize(kind), lowerSize = lowerEntrySize(kind);

        // The NUL entry of a group: only its first entry is tested, and only its first byte.
        auto nulEntry = [&](const ByteCursor& upper, std::size_t pos, const ByteCursor& lower, std::size_t size,
                            std::uint16_t& out) {
            std::size_t start, end;
            if (!groupOf(kind, upper, upperSize, pos, lower.size() / size, start, end)) return false;
            if (start == end || lower.u8At(start * size) != 0) return false;
            out = static_cast<std::uint16_t>(start);
            return true;
        };
        auto outcome = [](std::uint16_t r) { return r == kSearchError ? kNotSetUp : kOk; };

        // A key that ends early takes NUL entries for its absent units. In a three-level kind a
        // one-byte key is searched in A and takes the NUL entry in B and C; a two-byte key is
        // searched in A and B and takes it in C.
        hit.a = Bsrch1(kind, 0, unit(0), selector);
        // Relies on both markers lying above any real position, with kSearchError the lower. A
        // miss then leaves here with kOk and an error with kNotSetUp.
        if (hit.a >= kSearchError) return outcome(hit.a);
        if (levels == 3) {
            if (keyUnits >= 2) {
                hit.b = Bsrch2_1(kind, unit(1), hit.a, selector);
                if (hit.b >= kSearchError) return outcome(hit.b);
            } else if (!nulEntry(a, hit.a, b, upperSize, hit.b)) {
                return kOk;
            }
        }
        std::uint16_t upper = levels == 3 ? hit.b : hit.a;
        if (keyUnits >= levels) {
            hit.c = Bsrch2_2(kind, 0, unit(levels - 1), upper, selector);
            if (hit.c >= kSearchError) return outcome(hit.c);
        } else if (!nulEntry(levels == 3 ? b : a, upper, c, lowerSize, hit.c)) {
            return kOk;
        }
        // The 32-bit block offset follows the entry's key unit, so it starts 2 bytes in for kanji
        // and 1 byte in otherwise.
        hit.ix3Offset = c.u32leAt(hit.c * lowerSize + unitBytes);
        hit.found = true;
        return kOk;
    } catch (const FormatError& e) {
        platform::noteFileDataError(e);
        return kNotSetUp;
    }
}

namespace {

// A miss answers kOk and leaves the dictionary's no-block marker in `offset`, so callers must
// compare with that marker. FindIndex3Block reports the same case as kAbsentBlock instead.
int level1Offset(int kind, int selector, const std::string& key, std::uint32_t* offset) {
    if (!offset) return kNotSetUp;
    *offset = selector == kBasic ? kNoBlockBasic : kNoBlockUser;
    if (kind < kKindEJ || kind > kKindKJI) return kNotSetUp;
    Level1Hit hit;
    int status = WalkLevel1(kind, selector, key, hit);
    if (status == kOk && hit.found) *offset = hit.ix3Offset;
    return status;
}

}  // namespace

int FindIndex3Block(int kind, int selector, const std::string& key, std::uint32_t* offset) {
    *offset = 0;
    Level1Hit hit;
    int status = WalkLevel1(kind, selector, key, hit);
    if (status != kOk) return status;
    // A user entry can exist with the no-block marker as its offset. It counts as absent, or the
    // marker would be used as a file position.
    if (!hit.found || (selector == kUser && hit.ix3Offset == kNoBlockUser)) return kAbsentBlock;
    *offset = hit.ix3Offset;
    return kOk;
}

int GetIdxKihon(int kind, const std::string& key, std::uint32_t* offset) {
    return level1Offset(kind, kBasic, key, offset);
}

int GetIdxUser(int kind, const std::string& key, std::uint32_t* offset) {
    return level1Offset(kind, kUser, key, offset);
}

// Gives the part of entry i's key behind the prefix that its block stands for. At offset 10 with
// length 3, the text is bytes 12 to 14 and byte 15 must be 0. The view points into keyArea, so it
// lasts only while the block is unchanged. Damage is raised as an exception, so callers keep this
// inside a try.
std::string_view Index3Block::remainder(std::size_t i) const {
    ByteCursor area = libraryCursor({keyArea.data(), keyArea.size()}, file);
    if (i >= keyOffsets.size()) area.fail("third-level entry " + std::to_string(i) + " past the block");
    std::size_t off = keyOffsets[i];
    std::uint16_t len = area.u16leAt(off);
    if (area.u8At(off + 2 + len) != 0) area.fail("third-level key without its end");
    return {reinterpret_cast<const char*>(keyArea.data() + off + 2), len};
}

// Loads one block: a header with entry count n and total size s, n 16-bit key offsets, the key
// area, then n 32-bit dictionary offsets. After a failure n and s may be set while the vectors are
// empty, so the block is usable only after kOk.
int ReadIndex3Block(int kind, int selector, std::uint32_t offset, Index3Block& block) {
    block = Index3Block{};
    FsObj* stream = nullptr;
    if (selector == kBasic) {
        // The kind is the index, with slot 0 unused, so the range test has to come before the
        // lookup.
        Stream* streams[] = {nullptr, &g_fs_Ej_Ix3_Kihon, &g_fs_Je_Ix3_Kihon, &g_fs_Ke_Ix3_Kihon, &g_fs_Ha_Ix3_Kihon,
                             &g_fs_Ka_Ix3_Kihon};
        if (kind < kKindEJ || kind > kKindKATU) return kBadArgument;
        stream = streams[kind]->get();
    } else if (selector == kUser) {
        Stream* streams[] = {nullptr, &g_fs_Ej_Ix3_User, &g_fs_Je_Ix3_User, &g_fs_Ke_Ix3_User};
        if (kind < kKindEJ || kind > kKindKJI) return kBadArgument;
        stream = streams[kind]->get();
    } else {
        return kBadArgument;
    }
    if (!stream || !stream->isOpen()) return kNotSetUp;
    const std::string& file = stream->path();
    auto damaged = [&](int status, const std::string& detail) {
        platform::noteFileDataError(file, "third-level block at " + std::to_string(offset) + ": " + detail);
        return status;
    };
    auto fileSize = stream->size();
    unsigned char head[kBlockHeader];
    if (!fileSize || !stream->seek(offset) || !stream->readExact(head, sizeof head))
        return damaged(kReadFailed, "its head cannot be read");
    block.n = getChangeLoHiWORD(head);
    block.s = getChangeLoHiWORD(head + 2);
    // An entry costs 2 + 4 bytes in the two tables, so n = 10 needs 60 bytes beyond the header.
    // The test also keeps the subtraction that sizes `bytes` from wrapping.
    if (block.s < kBlockHeader + 6u * block.n) return damaged(kNotSetUp, "its size is below its tables");
    // The whole block must lie inside the file before any of it is read.
    if (static_cast<std::uint64_t>(offset) + block.s > *fileSize)
        return damaged(kReadFailed, "it runs past the end of the file");
    std::vector<unsigned char> bytes(block.s - kBlockHeader);
    if (!stream->readExact(bytes.data(), bytes.size())) return damaged(kReadFailed, "it cannot be read");
    block.file = file;
    ByteCursor cur = libraryCursor({bytes.data(), bytes.size()}, file);
    block.keyOffsets.resize(block.n);
    for (auto& k : block.keyOffsets) k = cur.u16le();
    auto area = cur.bytes(blockKeyAreaSize(block.n, block.s));
    block.keyArea.assign(area.begin(), area.end());
    block.dicOffsets.resize(block.n);
    for (auto& d : block.dicOffsets) d = cur.u32le();
    return kOk;
}

namespace {

template <typename Compare>
std::uint16_t agree(int kind, const Index3Block& block, const std::string& key, std::uint16_t* count, Compare cmp) {
    if (count) *count = 0;
    std::size_t prefix = kind >= kKindEJ && kind <= kKindKATU ? kPrefixLength[kind] : 0;
    if (prefix == 0 || key.size() < prefix) return kSearchError;
    if (block.n == 0) return kAbsent;
    std::string_view rest(key.data() + prefix, key.size() - prefix);
    try {
        std::size_t lo = 0, hi = block.n, lastMid = SIZE_MAX;
        const std::size_t bound = (block.n + 1u) / 2u + 1u;
        for (std::size_t probe = 0; probe < bound && lo < hi; ++probe) {
            std::size_t mid = (lo + hi) / 2;
            if (mid == lastMid) break;
            lastMid = mid;
            int c = cmp(block.remainder(mid), rest);
            if (c == 0) {
                // A probe can land anywhere in a run of matches, so the run is widened both ways.
                // With remainders a, ab, abc, b and "ab" sought by prefix, the probe hits 2,
                // widening reaches back to 1, and the answer is 1 with count 2.
                std::size_t first = mid, last = mid;
                while (first > 0 && cmp(block.remainder(first - 1), rest) == 0) --first;
                while (last + 1 < block.n && cmp(block.remainder(last + 1), rest) == 0) ++last;
                if (count) *count = static_cast<std::uint16_t>(last - first + 1);
                return static_cast<std::uint16_t>(first);
            }
            if (c < 0) lo = mid;
            else hi = mid;
        }
        return kAbsent;
    } catch (const FormatError& e) {
        platform::noteFileDataError(e);
        return kSearchError;
    } catch (const std::exception&) {
        return kSearchError;
    }
}

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Copies `count` offsets from `first`, as every block search hands them out.
int takeOffsets(const Index3Block& block, std::size_t first, std::size_t count, std::uint16_t* outCount,
                std::vector<std::uint32_t>& out) {
    // Nothing is written when the range leaves the block, so the outputs keep their cleared state.
    if (first + count > block.n) return kNotSetUp;
    out.assign(block.dicOffsets.begin() + static_cast<std::ptrdiff_t>(first),
               block.dicOffsets.begin() + static_cast<std::ptrdiff_t>(first + count));
    *outCount = static_cast<std::uint16_t>(count);
    return kOk;
}

// An empty remainder sorts before any other, so looking at entry 0 is enough to tell whether the
// block has one.
bool firstRemainderEmpty(const Index3Block& block) { return block.n > 0 && block.remainder(0).empty(); }

// Clears the outputs and reads the block of a search of `kinds` (1-3 or 1-5 with the user's 1-3).
int startBlockSearch(int kind, int selector, bool upToKatu, std::uint32_t offset, std::uint16_t* count,
                     std::vector<std::uint32_t>& dicOffsets, Index3Block& block) {
    // Cleared first, so a failed search cannot leave offsets from an earlier one.
    dicOffsets.clear();
    if (!count) return kNotSetUp;
    *count = 0;
    bool fits = upToKatu ? kindFitsSelector(kind, selector)
                         : kind >= kKindEJ && kind <= kKindKJI && (selector == kBasic || selector == kUser);
    if (!fits) return kBadArgument;
    return ReadIndex3Block(kind, selector, offset, block);
}

}  // namespace

std::uint16_t FrontAgree(int kind, const Index3Block& block, const std::string& key, std::uint16_t* count) {
    if (kind < kKindEJ || kind > kKindKJI) return kSearchError;
    return agree(kind, block, key, count, [](std::string_view entry, std::string_view rest) {
        // The entry is cut to the length sought before comparing, so "abc" matches "ab". A shorter
        // entry such as "a" stays whole and orders before it.
        return sign(entry.substr(0, rest.size()).compare(rest));
    });
}

// The whole remainder must be equal. Several entries can share one key, so `count` may exceed 1.
std::uint16_t CompleteAgree(int kind, const Index3Block& block, const std::string& key, std::uint16_t* count) {
    return agree(kind, block, key, count,
                 [](std::string_view entry, std::string_view rest) { return sign(entry.compare(rest)); });
}

// Collects the dictionary offsets of entries whose key begins with `key`. No match is kOk with
// count 0.
int GetIndex3(int kind, int selector, const std::string& key, std::uint32_t offset, std::uint16_t* count,
              std::vector<std::uint32_t>& dicOffsets) {
    Index3Block block;
    int status = startBlockSearch(kind, selector, false, offset, count, dicOffsets, block);
    if (status != kOk) return status;
    try {
        const std::size_t prefix = kPrefixLength[kind];
        // A key no longer than the prefix leaves nothing to compare, so the block is taken from
        // its start. If the key is even shorter, the block must have come through NUL entries, and
        // it counts only when its first remainder is empty.
        if (key.size() <= prefix) {
            if (key.size() < prefix && block.n > 0 && !firstRemainderEmpty(block)) return kOk;
            std::size_t n = block.n;
            if (selector == kBasic && n > kMaxBlockHits) n = kMaxBlockHits;
            return takeOffsets(block, 0, n, count, dicOffsets);
        }
    } catch (const FormatError& e) {
        platform::noteFileDataError(e);
        return kNotSetUp;
    } catch (const std::exception&) {
        return kNotSetUp;
    }
    std::uint16_t matches = 0;
    std::uint16_t first = FrontAgree(kind, block, key, &matches);
    if (first == kSearchError) return kNotSetUp;
    if (first == kAbsent) return kOk;
    return takeOffsets(block, first, matches, count, dicOffsets);
}

// Looks for an exact key, unlike GetIndex3. `n` and `s` are filled once the block is read. `first`
// is 0 both for a miss and for a match at the start, so `count` has to tell them apart.
int GetDicOffImi(int kind, int selector, const std::string& key, std::uint32_t offset, std::uint16_t* count,
                 std::vector<std::uint32_t>& dicOffsets, std::uint16_t* first, std::uint16_t* n, std::uint16_t* s) {
    Index3Block block;
    int status = startBlockSearch(kind, selector, true, offset, count, dicOffsets, block);
    if (status != kOk) return status;
    if (n) *n = block.n;
    if (s) *s = block.s;
    if (first) *first = 0;
    bool wholeBlock = false;
    std::size_t limit = block.n;
    // The thresholds match the units used up by the table walk: three bytes for English, two for
    // kana, two double-byte characters for kanji. Shorter keys have no remainder to search. At
    // exactly that length CompleteAgree still runs and matches empty remainders.
    switch (kind) {
    case kKindEJ: wholeBlock = key.size() < 3; limit = kMaxBlockHits; break;
    case kKindKNA: wholeBlock = key.size() < 2; limit = kMaxBlockHits; break;
    case kKindKJI: wholeBlock = key.size() < 4; limit = kMaxBlockHits; break;
    case kKindHASE: wholeBlock = key.size() <= 2; break;
    default: break;
    }
    if (wholeBlock) {
        try {
            if (block.n > 0 && !firstRemainderEmpty(block)) return kOk;
        } catch (const FormatError& e) {
            platform::noteFileDataError(e);
            return kNotSetUp;
        } catch (const std::exception&) {
            return kNotSetUp;
        }
        // The limit applies to this path alone; exact matches found below are handed out in full.
        return takeOffsets(block, 0, block.n < limit ? block.n : limit, count, dicOffsets);
    }
    std::uint16_t matches = 0;
    std::uint16_t at = CompleteAgree(kind, block, key, &matches);
    if (at == kSearchError) return kNotSetUp;
    if (at == kAbsent) return kOk;
    if (first) *first = at;
    return takeOffsets(block, at, matches, count, dicOffsets);
}

int GetDicOfset(int kind, int selector, std::uint32_t offset, std::vector<std::uint32_t>& dicOffsets,
                std::uint16_t* count) {
    Index3Block block;
    int status = startBlockSearch(kind, selector, true, offset, count, dicOffsets, block);
    if (status != kOk) return status;
    // No key is involved: the block's offsets are returned complete, in block order and without
    // the kMaxBlockHits limit.
    return takeOffsets(block, 0, block.n, count, dicOffsets);
}

}  // namespace ejdict
