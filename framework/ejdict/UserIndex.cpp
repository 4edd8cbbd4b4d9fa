// Where a key stands in the user indexes, whether a caller's identification is still current,
// and the changes of the indexes after an add, replace or delete: new blocks are appended,
// first-level entries are repointed in memory and written back as whole files.
#include "framework/ejdict/UserDictionary.h"

#include "framework/ejdict/DictionaryRecords.h"
#include "framework/ejdict/IndexLevels.h"
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"
#include "framework/ejdict/LibraryWriter.h"
#include "framework/ejdict/WinFile.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ejdict {

namespace {

// Returns the in-memory index for a kind. Part 0 is the main kanji index and parts 1 to
// kMaxKanjiParts are the numbered ones, held one place lower in g_pKjiIdx1s. The other two kinds
// ignore part, and an unknown kind or part gives a null pointer.
idx_info_ptr* userSlot(int kind, int part) {
    if (kind == kKindEJ) return &g_sUserEJ;
    if (kind == kKindKNA) return &g_sUserKna;
    if (kind == kKindKJI) {
        if (part == 0) return &g_sUserKji;
        if (part >= 1 && part <= kMaxKanjiParts) return &g_pKjiIdx1s[part - 1];
    }
    return nullptr;
}

// Unlike userSlot, the kanji array here is indexed by part directly, with the main index at 0.
Stream* idxStream(int kind, int part) {
    if (kind == kKindEJ) return &g_fs_Ej_Idx_User;
    if (kind == kKindKNA) return &g_fs_Je_Idx_User;
    if (kind == kKindKJI && part >= 0 && part <= kMaxKanjiParts) return &g_fs_Ke_Idx_User[part];
    return nullptr;
}

// There is one block file per kind, so all kanji parts share the same one and a block offset needs
// no part number beside it.
FsObj* ix3Stream(int kind) {
    switch (kind) {
    case kKindEJ: return g_fs_Ej_Ix3_User.get();
    case kKindKNA: return g_fs_Je_Ix3_User.get();
    case kKindKJI: return g_fs_Ke_Ix3_User.get();
    default: return nullptr;
    }
}

// kind indexes kPrefixLength unchecked, so callers must have validated it. A key shorter than the
// prefix lies wholly within it and leaves an empty remainder.
std::size_t prefixOf(int kind, std::size_t keyLength) {
    std::size_t r0 = kPrefixLength[kind];
    return keyLength < r0 ? keyLength : r0;
}

// Number of numbered kanji parts, not counting the main index. It is 0 while the count is not
// loaded, and it is capped so that loops over g_pKjiIdx1s stay inside the array.
std::uint16_t partCount() {
    if (!g_sUserKjiIdxInfo) return 0;
    return *g_sUserKjiIdxInfo < kMaxKanjiParts ? *g_sUserKjiIdxInfo : kMaxKanjiParts;
}

// Stores byte by byte because the offset inside a first-level entry follows a key of one or two
// bytes and need not be aligned.
void putLE32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

using Entries = UserBlockEntries;

// Splits a block into (remainder, dictionary offset) pairs. After the four header bytes come n
// text positions, then the texts (length word, bytes, zero), and in the last 4 * n bytes the
// dictionary offsets. Nothing is bounds-checked here, so the block must have passed CheckIdx3Data.
Entries entriesOf(const std::vector<unsigned char>& b) {
    Entries out;
    std::uint16_t n = getChangeLoHiWORD(b.data());
    std::uint16_t s = getChangeLoHiWORD(b.data() + 2);
    for (std::uint16_t i = 0; i < n; ++i) {
        // Text positions count from the end of the position table, hence the 2 * n added to the
        // header size.
        std::size_t at = kBlockHeader + 2u * n + getChangeLoHiWORD(b.data() + kBlockHeader + 2 * i);
        std::uint16_t len = getChangeLoHiWORD(b.data() + at);
        out.emplace_back(std::string(reinterpret_cast<const char*>(b.data() + at + 2), len),
                         getChangeLoHiDWORD(b.data() + s - 4u * n + 4u * i));
    }
    return out;
}


// The part of the key that blocks store; the prefix is already settled by the first-level tables.
// With a prefix of 2, "abcd" would leave "cd" and "a" would leave an empty string.
std::string remainderOf(int kind, const std::string& key) { return key.substr(prefixOf(kind, key.size())); }

}  // namespace

// On failure entries keeps its former content, so callers must look at the status first.
int ReadUserBlock(int kind, std::uint32_t offset, UserBlockEntries& entries) {
    std::vector<unsigned char> raw;
    int status = GetIdx3Data(offset, kind, raw);
    if (status != kOk) return status;
    entries = entriesOf(raw);
    return kOk;
}

// Writes a temporary file, syncs it and renames it over path. Any failure before the rename
// succeeds leaves the file at path untouched and removes the temporary one.
bool replaceFileContents(const std::string& path, const std::string& bytes) {
    char folder[1024];
    std::vector<char> dir(path.size() + 1);
    _splitpath(path.c_str(), nullptr, dir.data(), nullptr, nullptr);
    // The temporary file goes in the target's own folder because rename cannot cross file systems.
    // A path without a folder part uses the current one.
    std::snprintf(folder, sizeof folder, "%s", dir[0] ? dir.data() : "./");
    char temp[1024];
    if (!GetTempFileName(folder, "new", 0, temp, sizeof temp)) return false;
    // Opened without O_CREAT, so this relies on GetTempFileName having created the file as well as
    // named it.
    int fd = ::open(temp, O_WRONLY | O_TRUNC);
    bool ok = fd >= 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        // write may take fewer bytes than asked, so the loop carries on from done; zero or an
        // error ends it as a failure.
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0) ok = false;
        else done += static_cast<std::size_t>(w);
    }
    if (fd >= 0) {
        // The data must reach the disk before the rename, or a crash could leave the new name on
        // an incomplete file.
        if (ok && ::fsync(fd) != 0) ok = false;
        ::close(fd);
    }
    if (ok && std::rename(temp, path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp);
    return ok;
}

// Gives the address of one entry in table C, or null if the index is not loaded or the position
// lies outside the table. The pointer goes into the live block, so a write through it changes the
// index in memory, and it goes stale once AddKanjiIdx rebuilds the tables.
unsigned char* userTableCEntry(int kind, int part, std::uint16_t position) {
    idx_info_ptr* slot = userSlot(kind, part);
    if (!slot || !slot->block || !slot->tableC) return nullptr;
    std::size_t entry = lowerEntrySize(kind);
    std::size_t start = static_cast<std::size_t>(slot->tableC - slot->block);
    // The table header has to lie inside the block before its length field may be read.
    if (start + kTableHeaderC > slot->blockSize) return nullptr;
    std::uint32_t length = getChangeLoHiDWORD(slot->tableC);
    if (start + kTableHeaderC + length > slot->blockSize) return nullptr;
    if (static_cast<std::size_t>(position) >= static_cast<std::uint16_t>(length / entry)) return nullptr;
    return slot->tableC + kTableHeaderC + position * entry;
}

// ---- look-up -------------------------------------------------------------------------------

int CheckIdx3Data(const std::vector<unsigned char>& b) {
    // Checks that a block's header, text positions and texts agree with each other, so that
    // entriesOf can read it without checks of its own.
    if (b.size() < kBlockHeader) return kNotSetUp;
    std::size_t n = getChangeLoHiWORD(b.data()) & 0x7FFF;
    std::size_t s = getChangeLoHiWORD(b.data() + 2);
    // An empty block is rejected too: a key without records is expressed by a block offset of 0,
    // not by a block with no entries.
    if (s < 4 || 2 * n + 4 > s || s > b.size() || n == 0) return kNotSetUp;
    std::size_t lastEnd = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = kBlockHeader + 2 * n + getChangeLoHiWORD(b.data() + kBlockHeader + 2 * i);
        // Even an empty text takes three bytes, the length word and its closing zero.
        if (at + 3 > s) return kNotSetUp;
        std::size_t len = getChangeLoHiWORD(b.data() + at);
        // The text and its zero must end before the dictionary offsets, which fill the last 4 * n
        // bytes.
        if (at + 2 + len + 1 > s - 4 * n) return kNotSetUp;
        // Matching strlen proves both that the closing zero is present and that the text holds no
        // zero of its own.
        if (std::strlen(reinterpret_cast<const char*>(b.data() + at + 2)) != len) return kNotSetUp;
        // Works out the size that the last text implies. One entry of length 3 at position 0 gives
        // 0 + 2 + 3 + 7 + 4 = 16, which is header 4, position 2, text 6 and offset 4.
        if (i + 1 == n) lastEnd = getChangeLoHiWORD(b.data() + kBlockHeader + 2 * i) + 2 * n + len + 7 + 4 * n;
    }
    return lastEnd == s ? kOk : kNotSetUp;
}

// Reads the block at offset and validates it. block comes back empty on every failure, so its
// bytes may be used only after kOk.
int GetIdx3Data(std::uint32_t offset, int kind, std::vector<unsigned char>& block) {
    block.clear();
    FsObj* s = ix3Stream(kind);
    if (!s || !s->isOpen()) return kNotSetUp;
    unsigned char size[2];
    // The second header word holds the size of the whole block, so it is read first to learn how
    // much to fetch. Widening the offset keeps the addition from wrapping near the top of the
    // 32-bit range.
    if (!s->seek(static_cast<std::uint64_t>(offset) + 2) || !s->readExact(size, 2)) return kReadFailed;
    std::uint16_t n = getChangeLoHiWORD(size);
    // One byte more than the block, kept at zero, so that the strlen in CheckIdx3Data stops inside
    // the buffer even if a text has lost its terminator.
    block.resize(n + 1u, 0);
    if (!s->seek(offset) || !s->readExact(block.data(), n)) {
        block.clear();
        return kReadFailed;
    }
    block.resize(n + 1u);
    block[n] = 0;
    int status = CheckIdx3Data(block);
    if (status != kOk) block.clear();
    return status;
}

namespace {

// Finds the first-level entry for a normalised key. A key not found is an error for the English
// and kana kinds, but for kanji it is kOk with idx_a left at 0xFFFF, which RenewIdx1 takes as the
// order to add an entry.
int GetIdx1Info(const std::string& key, int kind, index_info* info) {
    if (key.empty()) return kBadArgument;
    if (kind < kKindEJ || kind > kKindKJI || !info) return kNotSetUp;
    if (kind != kKindKJI) {
        Level1Hit hit;
        if (WalkLevel1(kind, kUser, key, hit) != kOk || !hit.found) return kNotSetUp;
        info->kji_no = 0;
        info->idx_a = hit.a;
        info->idx_b = hit.b;
        info->idx_c = hit.c;
        info->ix3_offset = hit.ix3Offset;
        return kOk;
    }
    // Takes two key bytes as a big-endian number, or 0 past the end. A two-byte key therefore has
    // a second unit of 0, and AddKanjiIdx files it under the same value.
    auto unit = [&](std::size_t at) -> unsigned {
        return at + 1 < key.size() ? static_cast<unsigned char>(key[at]) << 8 | static_cast<unsigned char>(key[at + 1]) : 0;
    };
    info->idx_a = info->idx_c = 0xFFFF;
    // The bound is inclusive because part 0 is the main index and the numbered parts follow it.
    // The first part holding both units wins.
    for (int part = 0; part <= partCount(); ++part) {
        std::uint16_t a = Bsrch1(kKindKJI, part, unit(0), kUser);
        if (a == kSearchError) return kNotSetUp;
        // A missing first or second unit only rules out this part, whereas a search error ends the
        // whole look-up.
        if (a == kAbsent) continue;
        std::uint16_t c = Bsrch2_2(kKindKJI, part, unit(2), a, kUser);
        if (c == kSearchError) return kNotSetUp;
        if (c == kAbsent) continue;
        unsigned char* entry = userTableCEntry(kKindKJI, part, c);
        if (!entry) return kNotSetUp;
        info->kji_no = static_cast<std::uint16_t>(part);
        info->idx_a = a;
        info->idx_c = c;
        // In a kanji entry the two key bytes come first and the block offset follows them.
        info->ix3_offset = getChangeLoHiDWORD(entry + 2);
        return kOk;
    }
    return kOk;
}

// Finds the run of entries equal to the key's remainder, relying on the block being sorted. With
// entries a, c, c, d, looking for c gives first_match 1 and match_count 2; looking for b gives 1
// and 0, the place where b would go.
void GetIdx3(int kind, const std::string& key, const Entries& entries, index_info* info) {
    std::string rest = remainderOf(kind, key);
    info->first_match = 0xFFFF;
    info->match_count = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        int c = entries[i].first.compare(rest);
        if (c < 0) continue;
        if (info->first_match == 0xFFFF) info->first_match = static_cast<std::uint16_t>(i);
        if (c > 0) break;
        ++info->match_count;
    }
    // All entries are smaller, so the insertion point is behind the last one.
    if (info->first_match == 0xFFFF) info->first_match = static_cast<std::uint16_t>(entries.size());
}

}  // namespace

// Fills info with the place of info->key: first-level entry, block, and run of matches. The key
// must have been allocated with new[], since it is freed and replaced by its normal form; pointers
// to the old text are then invalid.
int GetIdxInfo(index_info* info, int kind) {
    if (!info || !info->key) return kNotSetUp;
    // Only the English index must have a table B.
    auto loaded = [](const idx_info_ptr& s, bool b) { return s.block && s.tableA && s.tableC && (!b || s.tableB); };
    if (kind == kKindEJ ? !loaded(g_sUserEJ, true)
        : kind == kKindKNA ? !loaded(g_sUserKna, false)
        : kind == kKindKJI ? !loaded(g_sUserKji, false) || !g_sUserKjiIdxInfo
                           : true)
        return kNotSetUp;
    // All numbered kanji parts must be loaded as well, since the look-up may go through each of
    // them.
    if (kind == kKindKJI)
        for (int i = 0; i < partCount(); ++i)
            if (!loaded(g_pKjiIdx1s[i], false)) return kNotSetUp;
    std::string key;
    if (CheckInput(info->key, kind) != kOk || ChangeMidasi(info->key, kind, key) != kOk) return kBadArgument;
    char* normal = new char[key.size() + 1];
    std::memcpy(normal, key.c_str(), key.size() + 1);
    delete[] info->key;
    info->key = normal;
    int status = GetIdx1Info(key, kind, info);
    if (status != kOk) return status;
    // A kanji key not in any index, or an entry whose block offset is 0, is a valid result with no
    // matches. No block is read, and the block and match fields keep the values they came in with.
    if ((kind == kKindKJI && info->idx_a == 0xFFFF) || info->ix3_offset == 0) return kOk;
    Entries entries;
    std::vector<unsigned char> raw;
    status = GetIdx3Data(info->ix3_offset, kind, raw);
    if (status != kOk) return status;
    info->block_count = getChangeLoHiWORD(raw.data());
    info->block_size = getChangeLoHiWORD(raw.data() + 2);
    GetIdx3(kind, key, entriesOf(raw), info);
    return kOk;
}

// Returns 1 if the caller's identification still fits a fresh look-up in info, otherwise 0.
// Rebuilding a block appends it at a new offset, so comparing ix3_offset also detects a change
// that left size and count the same.
int ChkSikibetu(const sikibetu_data* id, const index_info* info, int kind) {
    if (!id || !info) return 0;
    if (kind == kKindKJI && id->kji_no != info->kji_no) return 0;
    if (id->idx_a != info->idx_a || (kind == kKindEJ && id->idx_b != info->idx_b) || id->idx_c != info->idx_c ||
        id->block_size != info->block_size || id->block_count != info->block_count || id->ix3_offset != info->ix3_offset)
        return 0;
    if (info->match_count == 0) return 0;
    // The position may be any in the run: first_match 3 with match_count 2 accepts 3 and 4.
    return id->position >= info->first_match && id->position <= info->first_match + info->match_count - 1 ? 1 : 0;
}

// Collects the dictionary offsets of all records under one kanji key, in block order. Element k
// thus stands at block position first_match + k, which CheckOverwirteSikibetu depends on. No match
// is kOk with an empty list.
int GetCompleteDicOfset(const std::string& kanjiKey, std::uint32_t offset, std::vector<std::uint32_t>& offsets) {
    offsets.clear();
    if (kanjiKey.empty() || offset == 0) return kNotSetUp;
    Entries entries;
    int status = ReadUserBlock(kKindKJI, offset, entries);
    if (status != kOk) return status;
    std::string rest = remainderOf(kKindKJI, kanjiKey);
    bool inRun = false;
    for (const auto& [key, dic] : entries) {
        if (key == rest) {
            inRun = true;
            offsets.push_back(dic);
        } else if (inRun) {
            break;
        }
    }
    return kOk;
}

// The identification must still name the record it named: same block at its key, same size
// and count, same record at its position; for a Japanese entry the kanji side must agree too.
int CheckOverwirteSikibetu(const sikibetu_data* id, const sikibetu_data* kanji, int kind) {
    if (!id || (kind != kKindEJ && kind != kKindKNA) || (kind == kKindKNA && !kanji)) return kNotSetUp;
    if (id->idx_a == 0xFFFF) return kBadArgument;
    unsigned char* entry = userTableCEntry(kind, 0, id->idx_c);
    if (!entry) return kNotSetUp;
    // For the two kinds let through here the key in table C is a single byte, so the block offset
    // begins at entry + 1.
    if (getChangeLoHiDWORD(entry + 1) != id->ix3_offset || id->ix3_offset == 0) return kBadArgument;
    std::vector<unsigned char> raw;
    int status = GetIdx3Data(id->ix3_offset, kind, raw);
    if (status != kOk) return status;
    std::uint16_t n = getChangeLoHiWORD(raw.data()), s = getChangeLoHiWORD(raw.data() + 2);
    if (n != id->block_count || s != id->block_size || id->position > n) return kBadArgument;
    if (id->position == n) return kNotSetUp;
    // Reads the record's dictionary offset straight from the array at the block's end. With s =
    // 100, n = 5 and position 2 that is byte 100 - 20 + 8 = 88.
    if (getChangeLoHiDWORD(raw.data() + s - 4u * n + 4u * id->position) != id->dic_offset) return kBadArgument;
    if (kind == kKindEJ) return kOk;

    std::vector<unsigned char> record;
    status = GetDicData(nullptr, kKindKNA, kUser, id->dic_offset, record);
    if (status != kOk) return status;
    if (record.empty()) return kNotSetUp;
    std::string kanjiKey;
    status = GetMidasiWordK(record.data(), record.size(), kanjiKey);
    if (status != kOk) return status;
    // A record without a kanji heading has no kanji entry, so the caller's kanji side must say
    // absent too.
    if (kanjiKey.empty()) return kanji->idx_a == 0xFFFF ? kOk : kBadArgument;
    // The key is in its normal form already; looking it up normalises it again, which leaves
    // a kanji key as it is.
    index_info info;
    info.key = new char[kanjiKey.size() + 1];
    std::memcpy(info.key, kanjiKey.c_str(), kanjiKey.size() + 1);
    status = GetIdxInfo(&info, kKindKJI);
    // The numeric fields of info are still needed below, so this call must release the key without
    // disturbing them.
    FreeIdxInfo(&info);
    if (status != kOk) return status;
    if (info.idx_a == 0xFFFF || info.ix3_offset == 0xFFFFFFFF) return kNotSetUp;
    std::vector<std::uint32_t> offsets;
    status = GetCompleteDicOfset(kanjiKey, info.ix3_offset, offsets);
    if (status != kOk) return status;
    // Several records can share one kanji key; the dictionary offset picks out the one meant.
    std::size_t k = 0;
    while (k < offsets.size() && offsets[k] != id->dic_offset) ++k;
    // The kanji block does not list this record, which agrees with the caller only if its kanji
    // side is marked absent.
    if (k == offsets.size()) return kanji->idx_a == 0xFFFF ? kOk : kBadArgument;
    if (info.first_match + k >= info.block_count) return kNotSetUp;
    bool same = kanji->kji_no == info.kji_no && kanji->idx_a == info.idx_a && kanji->idx_c == info.idx_c &&
                kanji->ix3_offset == info.ix3_offset && kanji->block_size == info.block_size &&
                kanji->block_count == info.block_count && kanji->position == info.first_match + k &&
                kanji->dic_offset == id->dic_offset;
    return same ? kOk : kBadArgument;
}

// ---- updating ------------------------------------------------------------------------------

namespace {

// Adds data at the end of the file and reports where it starts. Existing bytes stay as they are,
// so index entries that still point at older blocks remain readable.
int ApendData(FsObj* s, const std::string& data, std::uint32_t* offset) {
    if (!s || !s->isOpen() || !offset) return kNotSetUp;
    auto end = s->size();
    // Offsets are stored in 32 bits, so the file may not grow beyond what they can express.
    if (!end || *end > 0xFFFFFFFFu - data.size()) return kReadFailed;
    // Flushed before the offset is handed out, so that no index entry is pointed at data still
    // sitting in a buffer. offset is set only on success.
    if (!s->seek(*end) || !s->write(data.data(), data.size()) || !s->flush() || s->failed()) return kReadFailed;
    *offset = static_cast<std::uint32_t>(*end);
    return kOk;
}

}  // namespace

int WriteImiData(const std::string& record, int dictionary, std::uint32_t* offset) {
    if (dictionary != 1 && dictionary != 2) return kNotSetUp;
    return ApendData((dictionary == 1 ? g_fs_Ej_Dic_User : g_fs_Je_Dic_User).get(), record, offset);
}

int WriteIx3(const std::string& block, int kind, std::uint32_t* offset) {
    if (kind < kKindEJ || kind > kKindKJI) return kNotSetUp;
    return ApendData(ix3Stream(kind), block, offset);
}

// Builds the first block for a key that has none, holding a single record. info gets the new size
// and count, but its ix3_offset has to come from WriteIx3 afterwards.
int NewIdx3(index_info* info, std::uint32_t record, std::string& block, int kind) {
    if (!info || !info->key || kind < kKindEJ || kind > kKindKJI) return kNotSetUp;
    std::string rest = remainderOf(kind, info->key);
    // A one-entry block takes 13 bytes besides its text. The longest text let through is 65522
    // bytes, giving 65535, the largest size the 16-bit field holds.
    if (rest.size() + 1 >= 65524) return kBlockTooLarge;
    block = index3BlockBytes({{rest, record}});
    info->block_size = static_cast<std::uint16_t>(block.size());
    info->block_count = 1;
    return kOk;
}

// Builds a copy of the key's block with one more record. info must come from GetIdxInfo, as
// first_match and match_count decide the place. Nothing is written here; the caller passes block
// to WriteIx3.
int RemakeIdx3(index_info* info, std::uint32_t record, std::string& block, int kind) {
    if (!info || !info->key || info->ix3_offset == 0) return kNotSetUp;
    if (kind < kKindEJ || kind > kKindKJI) return kBadArgument;
    Entries entries;
    int status = ReadUserBlock(kind, info->ix3_offset, entries);
    if (status != kOk) return status;
    std::string rest = remainderOf(kind, info->key);
    std::size_t s = 0;
    std::vector<unsigned char> raw;
    GetIdx3Data(info->ix3_offset, kind, raw);
    s = getChangeLoHiWORD(raw.data() + 2);
    // A new entry costs nine bytes besides its text: position 2, length 2, closing zero 1 and
    // dictionary offset 4. The total must still fit the 16-bit size.
    if (s + 8 + rest.size() + 1 > 65535) return kBlockTooLarge;
    // The record goes behind those with an equal key, so the block stays sorted and equal keys
    // keep their order of adding. With first_match 1 and match_count 2 it lands at 3.
    std::size_t p = static_cast<std::size_t>(info->first_match) + info->match_count;
    if (p > entries.size()) return kNotSetUp;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(p), {rest, record});
    block = index3BlockBytes(entries);
    info->block_size = static_cast<std::uint16_t>(block.size());
    info->block_count = static_cast<std::uint16_t>(entries.size());
    return kOk;
}

// Builds a copy of the block in which one entry points at another dictionary record. Texts are
// unchanged, so size and count in info stay right and only the offset changes once the block is
// written.
int ChangeIdx3(std::uint16_t position, index_info* info, std::uint32_t record, std::string& block, int kind) {
    if (!info || position >= info->block_count || kind < kKindEJ || kind > kKindKJI || info->ix3_offset == 0)
        return kNotSetUp;
    Entries entries;
    int status = ReadUserBlock(kind, info->ix3_offset, entries);
    if (status != kOk) return status;
    if (position >= entries.size()) return kNotSetUp;
    entries[position].second = record;
    block = index3BlockBytes(entries);
    return kOk;
}

// Builds the block without the identified record and updates size and count in id. For the last
// remaining record it gives an empty block and a count of 0, since a block with no entries would
// fail CheckIdx3Data.
int DelIdx3(int kind, sikibetu_data* id, std::string& block) {
    block.clear();
    if (!id) return kBadArgument;
    if (id->block_count == 1) {
        id->block_count = 0;
        return kOk;
    }
    Entries entries;
    int status = ReadUserBlock(kind, id->ix3_offset, entries);
    if (status != kOk) return status;
    if (id->position >= entries.size()) return kBadArgument;
    std::size_t removed = entries[id->position].first.size();
    entries.erase(entries.begin() + id->position);
    block = index3BlockBytes(entries);
    // Removes the text and the nine bytes around it, the reverse of the sum in RemakeIdx3.
    id->block_size = static_cast<std::uint16_t>(id->block_size - removed - 9);
    --id->block_count;
    return kOk;
}

// Deletes a record from its block and appends the shortened block, leaving the new offset in id.
// The first-level entry still points at the old block until RenewIdx1 is given that offset.
int DeleteIdx3(int kind, sikibetu_data* id) {
    if (!id || kind < kKindEJ || kind > kKindKJI) return kBadArgument;
    std::string block;
    int status = DelIdx3(kind, id, block);
    if (status != kOk) return status;
    if (id->block_count == 0) {
        // Offset 0 marks a key without records. The first-level entry itself stays, and GetIdxInfo
        // treats the key as having no matches.
        id->ix3_offset = 0;
        return kOk;
    }
    return WriteIx3(block, kind, &id->ix3_offset);
}

// Counts the main kanji index only, not the numbered parts, because new keys are added only there.
std::uint16_t GetKjiIdxWordCnt() {
    if (!g_sUserKji.tableC) return 0;
    return static_cast<std::uint16_t>(getChangeLoHiDWORD(g_sUserKji.tableC) / kCharKeyLowerEntry);
}

// Inserts a new kanji key into the main index by decoding tables A and C, adding to them and
// writing them back into the same block. info->ix3_offset must already hold the key's block
// offset. On success info receives the new entry's place and the index is marked for SaveIdx1.
int AddKanjiIdx(index_info* info) {
    if (!info || !info->key) return kNotSetUp;
    idx_info_ptr& slot = g_sUserKji;
    if (!slot.block || !slot.tableA || !slot.tableC || slot.blockSize < kUserKanjiBlockSize) return kNotSetUp;
    std::string key = info->key;
    if (key.size() < 2) return kNotSetUp;
    auto unit = [&](std::size_t at) -> unsigned {
        return at + 1 < key.size() ? static_cast<unsigned char>(key[at]) << 8 | static_cast<unsigned char>(key[at + 1]) : 0;
    };
    unsigned first = unit(0), second = unit(2);
    struct A {
        unsigned key;
        std::uint16_t firstC;
    };
    struct C {
        unsigned key;
        std::uint32_t offset;
    };
    std::vector<A> as;
    std::vector<C> cs;
    try {
        ByteCursor ta = tableEntries(slot, 'A'), tc = tableEntries(slot, 'C');
        for (std::size_t i = 0; i + 4 <= ta.size(); i += 4) as.push_back({ta.u16beAt(i), ta.u16leAt(i + 2)});
        for (std::size_t i = 0; i + 6 <= tc.size(); i += 6) cs.push_back({tc.u16beAt(i), tc.u32leAt(i + 2)});
    } catch (const FormatError& e) {
        platform::noteFileDataError(e);
        return kNotSetUp;
    }
    std::size_t a = 0;
    while (a < as.size() && as[a].key < first) ++a;
    bool found = a < as.size() && as[a].key == first;
    std::size_t insertC;
    if (found) {
        // The C entries of one first unit run up to where the next A entry's begin, or to the
        // table's end for the last one.
        std::size_t start = as[a].firstC, end = a + 1 < as.size() ? as[a + 1].firstC : cs.size();
        if (start > end || end > cs.size()) return kNotSetUp;
        insertC = start;
        while (insertC < end && cs[insertC].key < second) ++insertC;
        if (insertC < end && cs[insertC].key == second) return kKanjiKeyExists;
    } else {
        // A new first unit starts where the following one's entries began. With A keys 10 and 30
        // starting at C entries 0 and 2, key 20 is put between them with start 2.
        insertC = a < as.size() ? as[a].firstC : cs.size();
        as.insert(as.begin() + static_cast<std::ptrdiff_t>(a), A{first, static_cast<std::uint16_t>(insertC)});
    }
    if (cs.size() + 1 > kMaxKanjiEntries || as.size() > kMaxKanjiEntries) return kNotSetUp;
    // One more C entry moves the start of every later first unit by one; in the example, key 30
    // goes from 2 to 3. Without this their look-ups would begin in the wrong group.
    for (std::size_t k = a + 1; k < as.size(); ++k) ++as[k].firstC;
    cs.insert(cs.begin() + static_cast<std::ptrdiff_t>(insertC), C{second, info->ix3_offset});

    std::string tables;
    putU32(tables, static_cast<std::uint32_t>(as.size() * 4));
    // Table A's header stores where the next table starts, counted from the start of the block.
    // Kanji indexes have no table B, so that is table C.
    std::uint32_t next = static_cast<std::uint32_t>(kUserHeaderSize + kTableHeaderAB + as.size() * 4);
    putU32(tables, next);
    for (const auto& e : as) {
        // Keys are written high byte first, the order in which the reading above takes them, while
        // the numbers are low byte first.
        tables += static_cast<char>(e.key >> 8);
        tables += static_cast<char>(e.key & 0xFF);
        putU16(tables, e.firstC);
    }
    putU32(tables, static_cast<std::uint32_t>(cs.size() * 6));
    for (const auto& e : cs) {
        tables += static_cast<char>(e.key >> 8);
        tables += static_cast<char>(e.key & 0xFF);
        putU32(tables, e.offset);
    }
    // Checked before the copy, so a result too large for the block leaves the index in memory
    // unchanged.
    if (kUserHeaderSize + tables.size() > slot.blockSize) return kNotSetUp;
    std::memcpy(slot.block + kUserHeaderSize, tables.data(), tables.size());
    slot.tableA = slot.block + kUserHeaderSize;
    // Table C has moved if table A grew, so the stored pointers must be set again.
    slot.tableB = slot.tableC = slot.block + next;
    slot.modified = 1;
    info->idx_a = static_cast<std::uint16_t>(a);
    info->idx_c = static_cast<std::uint16_t>(insertC);
    info->kji_no = 0;
    return kOk;
}

// Writes one index from memory to its file if it was changed. The modified mark is cleared only
// when the file is replaced and, if it was open, reopened, so a later call tries again after a
// failure.
int SaveIdx1(int kind, int part) {
    if (!g_ProcessInfo) return kNotSetUp;
    if (kind < kKindEJ || kind > kKindKJI || (kind != kKindKJI && part != 0) || part < 0 || part > kMaxKanjiParts)
        return kNotSetUp;
    idx_info_ptr* slot = userSlot(kind, part);
    Stream* stream = idxStream(kind, part);
    if (!slot || !slot->block || !slot->tableA || !slot->tableC || !stream || !*stream) return kNotSetUp;
    if (!slot->modified) return kOk;
    std::string prefix = kind == kKindEJ ? g_ProcessInfo->userEnglish : g_ProcessInfo->userJapanese;
    std::string path = prefix + (kind == kKindEJ ? files::kUserEjIdx : kind == kKindKNA ? files::kUserKnaIdx : files::kUserKjiIdx);
    if (kind == kKindKJI && part > 0) {
        // Numbered kanji parts have their own names: part 3 is saved as the prefix followed by
        // 003.idx.
        char name[16];
        std::snprintf(name, sizeof name, "%03d.idx", part);
        path = prefix + name;
    }
    // The tables lie one after the other from the header on; the file is that run of bytes.
    std::size_t start = static_cast<std::size_t>(slot->tableC - slot->block);
    if (start + kTableHeaderC > slot->blockSize) return kNotSetUp;
    // The file ends with table C's last entry; the unused rest of the block is not written.
    std::size_t end = start + kTableHeaderC + getChangeLoHiDWORD(slot->tableC);
    if (end > slot->blockSize) return kNotSetUp;
    // An open stream would go on reading the replaced file after the rename, so it is closed first
    // and reopened by path, also when the replacement fails.
    bool wasOpen = (*stream)->isOpen();
    (*stream)->close();
    // Written beside the old file and renamed over it, so that a crash leaves one whole file.
    if (!replaceFileContents(path, std::string(reinterpret_cast<const char*>(slot->block), end))) {
        if (wasOpen) (*stream)->open(path, false);
        return kReadFailed;
    }
    if (wasOpen && !(*stream)->open(path, false)) return kReadFailed;
    slot->modified = 0;
    return kOk;
}

// Turns the full main kanji index into the next numbered part and starts a fresh main one. With 2
// parts, the main file is copied to 003.idx and the count becomes 3.
int MakeNewKjiIdx() {
    if (!g_ProcessInfo || !g_sUserKjiIdxInfo) return kNotSetUp;
    std::string prefix = g_ProcessInfo->userJapanese;
    std::string main = prefix + files::kUserKjiIdx;
    int parts = *g_sUserKjiIdxInfo;
    char name[16];
    std::snprintf(name, sizeof name, "%03d.idx", parts + 1);
    // Forces the save, so that the file about to be copied matches memory even if no change was
    // marked.
    g_sUserKji.modified = 1;
    int status = SaveIdx1(kKindKJI, 0);
    if (status != kOk) return status;
    if (!CopyFile(main.c_str(), (prefix + name).c_str(), 0)) return kReadFailed;
    // The copy must exist before this point, because the main index is made anew next.
    CloseFsObjsUserJ();
    if (!MkUserDicJ(main.c_str(), 7, parts + 1)) return kReadFailed;
    *g_sUserKjiIdxInfo = static_cast<std::uint16_t>(parts + 1);
    return OpenFsObjsUserJ(false, false);
}

// Points a first-level entry at the block in info->ix3_offset, adding the entry first if a kanji
// key has none. Only memory changes for the entry itself; SaveIdx1 must follow to put it in the
// file.
int RenewIdx1(index_info* info, int kind) {
    if (!info) return kNotSetUp;
    if (kind == kKindKJI) {
        if (!g_sUserKjiIdxInfo) return kNotSetUp;
        if (info->idx_a == 0xFFFF) {
            // A full main index is moved out to a numbered part before the key is added; above 9
            // parts no further one is made.
            if (GetKjiIdxWordCnt() >= kMaxKanjiEntries) {
                if (*g_sUserKjiIdxInfo > 9) return kKanjiIndexFull;
                int status = MakeNewKjiIdx();
                if (status != kOk) return status;
                // MakeNewKjiIdx saved only the main kanji index, so pending changes in the kana
                // index and the numbered parts are written before the shared memory is set up
                // again.
                if ((status = SaveIdx1(kKindKNA, 0)) != kOk) return status;
                for (int p = 1; p <= partCount(); ++p)
                    if (g_pKjiIdx1s[p - 1].modified && (status = SaveIdx1(kKindKJI, p)) != kOk) return status;
                if (CreateShMemUserJ(true) != kOk) return kIndexNotLoaded;
            }
            int status = AddKanjiIdx(info);
            if (status != kOk) return status;
        }
        if (info->kji_no > kMaxKanjiParts) return kNotSetUp;
    }
    int part = kind == kKindKJI ? info->kji_no : 0;
    // Looked up only now, since AddKanjiIdx may have moved the entries and set idx_c and kji_no.
    unsigned char* entry = userTableCEntry(kind, part, info->idx_c);
    if (!entry) return kNotSetUp;
    putLE32(entry + keyBytesOf(kind), info->ix3_offset);
    userSlot(kind, part)->modified = 1;
    return kOk;
}

}  // namespace ejdict
