/*
 * Turns (key, record offset) pairs into the bytes of an index. writeIndex cuts each key into a
 * padded prefix and a remainder, gathers the remainders in one block per prefix, and builds the
 * blocks before the tables, because the last table stores where each block begins. The tables then
 * follow from one walk over the sorted prefixes. Blocks and upper tables that outgrow their 16-bit
 * fields raise WriterError, so no partial result is returned.
 */
#include "framework/ejdict/LibraryWriter.h"

#include "framework/ejdict/LibraryLayout.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace ejdict {

void putU16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

namespace {

// One level of the key: a byte or (kanji) a two-byte character, high byte first.
using Unit = std::uint16_t;

Unit unitAt(int kind, const std::string& prefix, std::size_t level) {
    if (kind == kKindKJI)
        return static_cast<Unit>(static_cast<unsigned char>(prefix[2 * level]) << 8 |
                                 static_cast<unsigned char>(prefix[2 * level + 1]));
    return static_cast<unsigned char>(prefix[level]);
}

// The order the binary searches expect: the NUL entry first, then bytes as signed values
// (characters as unsigned values).
bool unitLess(int kind, Unit a, Unit b) {
    if (kind == kKindKJI) return a < b;
    // As signed values alone, NUL would sort after the bytes from 0x80 up, which are negative: the
    // order here is 0x00, 0x9F (-97), then 'a' (97).
    if (a == 0 || b == 0) return a == 0 && b != 0;
    return static_cast<signed char>(a) < static_cast<signed char>(b);
}

void putUnit(int kind, std::string& out, Unit u) {
    if (kind == kKindKJI) out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
}

struct Block {
    std::vector<std::pair<std::string, std::uint32_t>> entries;  // remainder, record offset
};

// Lays out count, total size, one 16-bit key position per entry, the keys, then the 32-bit record
// offsets. Key positions count from the start of the key area, not of the block. One entry with
// remainder "ab" takes 4 header bytes, 2 for the position, 5 for the key (length, two letters,
// NUL) and 4 for the offset, 15 in all.
std::string blockBytes(const Block& b) {
    std::string keys;
    std::vector<std::uint32_t> keyOffsets;
    for (const auto& [rest, off] : b.entries) {
        keyOffsets.push_back(static_cast<std::uint32_t>(keys.size()));
        putU16(keys, static_cast<std::uint32_t>(rest.size()));
        keys += rest;
        keys += '\0';
    }
    std::size_t n = b.entries.size();
    std::size_t size = kBlockHeader + 2 * n + keys.size() + 4 * n;
    // Tested before the block is put together, so positions or lengths narrowed to 16 bits in the
    // loop above can't reach the output.
    if (n > 0xFFFF || size > kMaxBlockSize || keys.size() > 0xFFFF)
        throw WriterError("a third-level block outgrows 65535 bytes (" + std::to_string(n) + " entries)");
    std::string out;
    putU16(out, static_cast<std::uint32_t>(n));
    putU16(out, static_cast<std::uint32_t>(size));
    for (auto k : keyOffsets) putU16(out, k);
    out += keys;
    for (const auto& e : b.entries) putU32(out, e.second);
    return out;
}

// Every level-1 prefix that a valid user headword can make: English keys are lower-case
// letters, kana keys the trail bytes of hiragana.
std::vector<std::string> allUserPrefixes(int kind) {
    // Shorter prefixes are padded with NUL to match the map's keys: 26 + 676 + 17576 = 18278 for
    // English, 83 + 6889 = 6972 for kana, none for the other kinds.
    std::vector<std::string> out;
    if (kind == kKindEJ) {
        for (char a = 'a'; a <= 'z'; ++a) {
            out.push_back({a, '\0', '\0'});
            for (char b = 'a'; b <= 'z'; ++b) {
                out.push_back({a, b, '\0'});
                for (char c = 'a'; c <= 'z'; ++c) out.push_back({a, b, c});
            }
        }
    } else if (kind == kKindKNA) {
        for (int a = 0x9F; a <= 0xF1; ++a) {
            out.push_back({static_cast<char>(a), '\0'});
            for (int b = 0x9F; b <= 0xF1; ++b) out.push_back({static_cast<char>(a), static_cast<char>(b)});
        }
    }
    return out;
}

}  // namespace

std::string index3BlockBytes(const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
    return blockBytes(Block{entries});
}

IndexFiles writeIndex(int kind, std::vector<IndexEntry> entries, bool user, unsigned kanjiParts, bool complete) {
    if (kind < kKindEJ || kind > kKindKATU) throw WriterError("unknown index kind " + std::to_string(kind));
    const std::size_t prefixLen = kPrefixLength[kind];
    const std::size_t levels = kind == kKindKJI ? 2 : prefixLen;

    // Blocks by their padded level-1 prefix, in the level order of the tables.
    auto prefixLess = [kind, levels](const std::string& a, const std::string& b) {
        for (std::size_t l = 0; l < levels; ++l) {
            Unit ua = unitAt(kind, a, l), ub = unitAt(kind, b, l);
            if (ua != ub) return unitLess(kind, ua, ub);
        }
        return false;
    };
    std::map<std::string, Block, decltype(prefixLess)> blocks(prefixLess);
    for (auto& e : entries) {
        if (e.key.empty()) throw WriterError("an index key is empty");
        if (kind == kKindKJI && e.key.size() % 2) throw WriterError("a kanji key has an odd length");
        std::string prefix = e.key.substr(0, std::min(prefixLen, e.key.size()));
        // A key shorter than the prefix still gets a unit at every level, NUL filling the gap.
        // With a three-byte prefix, "at" becomes "at" plus NUL with an empty remainder, and
        // "attic" splits into "att" and "ic".
        prefix.resize(prefixLen, '\0');
        std::string rest = e.key.size() > prefixLen ? e.key.substr(prefixLen) : std::string();
        if (rest.find('\0') != std::string::npos) throw WriterError("an index key holds a NUL byte");
        blocks[prefix].entries.emplace_back(std::move(rest), e.offset);
    }
    // operator[] adds an empty block where a prefix has none and leaves filled ones alone.
    if (complete)
        for (auto& prefix : allUserPrefixes(kind)) blocks[prefix];

    IndexFiles files;
    if (user) files.ix3.assign(kUserHeaderSize, '\0');
    std::vector<std::pair<std::string, std::uint32_t>> blockAt;  // prefix, ix3 offset
    for (auto& [prefix, block] : blocks) {
        // std::string compares bytes as unsigned, so remainders follow another order than the
        // signed levels of the prefixes.
        std::stable_sort(block.entries.begin(), block.entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        if (block.entries.empty()) {
            blockAt.emplace_back(prefix, 0);
            continue;
        }
        blockAt.emplace_back(prefix, static_cast<std::uint32_t>(files.ix3.size()));
        files.ix3 += blockBytes(block);
    }

    // Tables: each distinct prefix of length l + 1 is one entry of level l; an upper entry
    // holds the position of its first lower entry.
    std::vector<std::string> tables(levels);
    std::vector<std::size_t> counts(levels, 0);
    std::string previous;
    // firstNew tells how far up the tables a new prefix reaches. After "abc", "abd" adds just 'd'
    // to the last table, while "acd" adds 'c' to the middle one, pointing at position 1 of the
    // last, and then 'd' there.
    for (const auto& [prefix, ix3Offset] : blockAt) {
        std::size_t firstNew = 0;  // the first level at which this prefix differs from the last
        if (!previous.empty()) {
            while (firstNew < levels && unitAt(kind, prefix, firstNew) == unitAt(kind, previous, firstNew)) ++firstNew;
        }
        for (std::size_t l = firstNew; l < levels; ++l) {
            putUnit(kind, tables[l], unitAt(kind, prefix, l));
            // The lower entry is appended in the next turn of this loop, so the current count
            // below is its position.
            if (l + 1 < levels) {
                if (counts[l + 1] > 0xFFFF) throw WriterError("a first-level table outgrows 65535 entries");
                putU16(tables[l], static_cast<std::uint32_t>(counts[l + 1]));
            } else {
                putU32(tables[l], ix3Offset);
            }
            ++counts[l];
        }
        previous = prefix;
    }
    for (std::size_t l = 0; l + 1 < levels; ++l)
        if (counts[l] > 0xFFFF) throw WriterError("a first-level table outgrows 65535 entries");

    std::string& idx = files.idx;
    if (user) {
        idx.assign(kUserHeaderSize, '\0');
        if (kind == kKindKJI) {
            idx[kUserKanjiCountOffset] = static_cast<char>(kanjiParts & 0xFF);
            idx[kUserKanjiCountOffset + 1] = static_cast<char>((kanjiParts >> 8) & 0xFF);
        }
    }
    for (std::size_t l = 0; l < levels; ++l) {
        putU32(idx, static_cast<std::uint32_t>(tables[l].size()));
        bool last = l + 1 == levels;
        // The next table starts after this 4-byte field and the table itself, counted from the
        // start of the file, user header included. In an index without that header, a first table
        // of 6 bytes stores 4 + 4 + 6 = 14.
        if (!last) putU32(idx, static_cast<std::uint32_t>(idx.size() + 4 + tables[l].size()));
        idx += tables[l];
    }
    if (user && kind == kKindKJI && idx.size() > kUserKanjiBlockSize)
        throw WriterError("the user kanji index outgrows its block");
    return files;
}

}  // namespace ejdict
