/*
 * Stores dictionary entries as chains of 64-byte blocks and finds them again by first word.
 * WriteEntry takes slots from the free-block bitmap through GetDblockSlot, and ReadEntry follows
 * the chain back into six texts. FirstWordKey reduces a headword to a key, FindFirstword locates
 * or creates its record in a sorted bucket, and AddIDtoFirstword places the entry's ID there in
 * entry order. The bitmap and buckets are changed only in memory here, while blocks go straight to
 * the file. An entry must be written before its ID is added, because writing assigns the ID.
 */
#include "engine/dictfiles/UserDictRecords.h"

#include "engine/linguistics/linguistics_e_source.h"

#include <algorithm>
#include <cstring>

namespace ud35 {

namespace {

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
unsigned char Up(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// In a new file the block area starts at 512, so block 3 lies at 512 + 64 * 3 = 704.
std::uint32_t BlockPos(const ud_t& ud, std::uint32_t n) { return ud.blockAreaPos + kBlockSize * n; }

}  // namespace

// Declared early because GetDblockSlot calls it before its definition.
std::uint32_t TakeMapSlot(ud_t& ud);

namespace {

}  // namespace

// ---------------------------------------------------------------------------------------------
// Blocks

std::uint32_t ReadDataBlockType(ud_t& ud, std::uint32_t n) {
    // Block 0 holds the block count, not data. It and numbers past the area give 0, which is none
    // of the block types.
    if (n == 0 || n >= ud.blockCount) return 0;
    return ud.ReadWord(BlockPos(ud, n)) & kTypeMask;
}

// A free block is a successful read that fills only number and kind, so callers must check the
// kind before using links or data. A bad number leaves the output untouched, while an unknown type
// has already reset it.
std::uint16_t ReadDataBlock(dblock_t& block, ud_t& ud, std::uint32_t n) {
    if (n == 0 || n >= ud.blockCount) return kErrDamaged;
    unsigned char b[kBlockSize];
    ud.ReadAt(BlockPos(ud, n), b, sizeof b);
    block = dblock_t{};
    block.number = n;
    switch (BufToULONG(b) & kTypeMask) {
    case kTypeFree: block.kind = dblock_t::kFree; return kOK;
    case kTypeHead: block.kind = dblock_t::kHead; break;
    case kTypeContinuation: block.kind = dblock_t::kContinuation; break;
    default: return kErrDamaged;
    }
    block.next = BufToULONG(b + kHeadNext);
    if (block.kind == dblock_t::kHead) {
        block.interactive = BufToULONG(b + kHeadInteractive);
        block.batch = BufToULONG(b + kHeadBatch);
        block.prev = BufToULONG(b + kHeadPrev);
        block.nextEntry = BufToULONG(b + kHeadNextEntry);
        std::memcpy(block.data.data(), b + kHeadData, kHeadDataSize);
    } else {
        std::memcpy(block.data.data(), b + kContData, kContDataSize);
    }
    return kOK;
}

// Unused header words, and all of a free block but its type, are written as zeros because the
// buffer starts cleared. The block number is not checked: 0 would overwrite the block count.
void WriteDataBlock(const dblock_t& block, ud_t& ud) {
    unsigned char b[kBlockSize] = {};
    switch (block.kind) {
    case dblock_t::kContinuation:
        ULONGToBuf(b, kTypeContinuation);
        ULONGToBuf(b + kContNext, block.next);
        std::memcpy(b + kContData, block.data.data(), kContDataSize);
        break;
    case dblock_t::kHead:
        ULONGToBuf(b, kTypeHead);
        ULONGToBuf(b + kHeadNext, block.next);
        ULONGToBuf(b + kHeadInteractive, block.interactive);
        ULONGToBuf(b + kHeadBatch, block.batch);
        ULONGToBuf(b + kHeadPrev, block.prev);
        ULONGToBuf(b + kHeadNextEntry, block.nextEntry);
        std::memcpy(b + kHeadData, block.data.data(), kHeadDataSize);
        break;
    case dblock_t::kFree: ULONGToBuf(b, kTypeFree); break;
    default: return;
    }
    ud.WriteAt(BlockPos(ud, block.number), b, sizeof b);
}

std::uint32_t GetDblockSlot(ud_t& ud) {
    for (;;) {
        // Taken first, because TakeMapSlot may raise blockCount. A slot at or past the old count
        // is new and has no earlier content to check. A rejected slot has already lost its free
        // bit, so the loop moves on to another.
        std::uint32_t before = ud.blockCount;
        std::uint32_t slot = TakeMapSlot(ud);
        // A map whose checksum holds can still be wrong; never hand out a live head block.
        if (slot < before && ReadDataBlockType(ud, slot) == kTypeHead) continue;
        return slot;
    }
}

// Takes the lowest free slot. If byte 2 is the first nonzero one and holds 0x28, its lowest set
// bit is 3 and the slot is 8 * 2 + 3 = 19. The map must already cover block 0 with its bit clear,
// or the block-count block would be handed out.
std::uint32_t TakeMapSlot(ud_t& ud) {
    auto byte = std::find_if(ud.map.begin(), ud.map.end(), [](std::uint8_t b) { return b != 0; });
    std::size_t index;
    if (byte == ud.map.end()) {
        index = ud.map.size();
        // Adds 32 bytes, that is 256 free slots. The map may therefore describe slots past
        // blockCount; the count rises only when one is taken.
        ud.map.resize(ud.map.size() + kMapCapacityStep, 0xFF);
    } else {
        index = std::size_t(byte - ud.map.begin());
    }
    std::uint8_t bits = ud.map[index];
    int b = 0;
    while (!(bits & (1u << b))) ++b;
    std::uint32_t slot = std::uint32_t(8 * index + b);
    if (slot >= ud.blockCount) {
        ud.blockCount = slot + 1;
        // Tells WriteEntry to store the new count once the blocks are written.
        ud.blockCountChanged = true;
    }
    ud.map[index] &= std::uint8_t(~(1u << b));
    return slot;
}

// Frees this one block and does not follow its chain, so read the next link first: the write wipes
// it. The bit is set only after the write, and for block 19 it is bit 3 of byte 2.
void FreeDataBlock(ud_t& ud, std::uint32_t n) {
    dblock_t block;
    block.number = n;
    block.kind = dblock_t::kFree;
    WriteDataBlock(block, ud);
    if (n / 8 < ud.map.size()) ud.map[n / 8] |= std::uint8_t(1u << (n % 8));
}

// ---------------------------------------------------------------------------------------------
// Entries

std::uint16_t ReadEntry(ud_entry_t& entry, std::uint32_t id, ud_t& ud) {
    // The result is built aside and moved into entry at the end, so a failure leaves the caller's
    // entry as it was. Failures come in two ways: damaged chains return a code, but an ID that
    // names a free or continuation block throws.
    dblock_t block;
    if (std::uint16_t code = ReadDataBlock(block, ud, id)) return code;
    if (block.kind != dblock_t::kHead) throw UserDictionaryFileCorrupt(ud.name.c_str());
    ud_entry_t out;
    out.batch = block.batch;
    out.interactive = block.interactive;
    out.id = id;
    out.prev = block.prev;
    out.next = block.nextEntry;
    std::size_t left = kHeadDataSize, at = 0;
    // A chain can not be longer than the block area: a cycle in a damaged file ends here.
    std::uint32_t steps = 0;
    for (int t = 0; t < kTexts; ++t) {
        std::string text;
        for (;;) {
            // The next block is fetched only when another byte is needed, so a text ending exactly
            // at a block's edge asks for no further block. A chain that ends before the sixth NUL
            // is damage.
            if (left == 0) {
                std::uint32_t next = block.next;
                if (next == 0 || ++steps >= ud.blockCount) return kErrDamaged;
                if (ReadDataBlock(block, ud, next) != kOK || block.kind != dblock_t::kContinuation) return kErrDamaged;
                left = kContDataSize;
                at = 0;
            }
            char c = char(block.data[at++]);
            --left;
            if (c == 0) break;
            // A text of 1039 bytes passes; one more byte before the NUL fails.
            if (text.size() >= kMaxReadText) return kErrDamaged;
            text.push_back(c);
        }
        out.text[t] = std::move(text);
    }
    entry = std::move(out);
    return kOK;
}

// Writes into newly taken blocks and stores the head's number in entry.id; it does not touch
// neighbouring entries, so the caller links them. Texts must hold no NUL and stay within
// kMaxReadText, or ReadEntry can not restore them. Texts of 50 bytes in total need 50 + 6 + 1 = 57
// bytes: 32 in the head and 25 in one continuation.
void WriteEntry(ud_entry_t& entry, ud_t& ud) {
    std::vector<dblock_t> chain(1);
    chain[0].number = GetDblockSlot(ud);
    chain[0].kind = dblock_t::kHead;
    chain[0].interactive = entry.interactive;
    chain[0].batch = entry.batch;
    chain[0].prev = entry.prev;
    chain[0].nextEntry = entry.next;
    entry.id = chain[0].number;
    std::size_t left = kHeadDataSize, at = 0;
    // Shares left and at between calls, so the texts run on across block borders without padding.
    auto put = [&](const std::string& text) {
        std::string bytes = text;
        bytes.push_back(0);
        std::size_t i = 0;
        while (i < bytes.size()) {
            if (left == 0) {
                dblock_t next;
                next.number = GetDblockSlot(ud);
                next.kind = dblock_t::kContinuation;
                // The link must be set before push_back, while back() is still the preceding
                // block.
                chain.back().next = next.number;
                chain.push_back(next);
                left = kContDataSize;
                at = 0;
            }
            std::size_t n = std::min(left, bytes.size() - i);
            std::memcpy(chain.back().data.data() + at, bytes.data() + i, n);
            at += n;
            left -= n;
            i += n;
        }
    };
    for (const std::string& text : entry.text) put(text);
    // An empty text adds just its NUL, the extra one that closes the string area.
    put(std::string());
    // Continuations first, the head after them, the block count last: a writer stopped on the
    // way leaves either nothing the file counts or continuation blocks no head reaches, which
    // the map rebuild frees.
    for (std::size_t i = chain.size(); i-- > 1;) WriteDataBlock(chain[i], ud);
    WriteDataBlock(chain[0], ud);
    if (ud.blockCountChanged) {
        unsigned char b0[kBlockSize] = {};
        ULONGToBuf(b0, ud.blockCount);
        ud.WriteAt(ud.blockAreaPos, b0, sizeof b0);
        ud.blockCountChanged = false;
    }
}

// Reads the word in place without checking the block type, so id must name a head block; in a
// continuation these bytes are text. An out-of-range ID gives 0, the same as a count of zero.
std::uint32_t UDGetInteractiveFreq(ud_t& ud, std::uint32_t id) {
    SimpleFileLocker_READ lock(&ud);
    if (id == 0 || id >= ud.blockCount) return 0;
    return ud.ReadWord(BlockPos(ud, id) + kHeadInteractive);
}

std::uint32_t UDGetBatchFreq(ud_t& ud, std::uint32_t id) {
    SimpleFileLocker_READ lock(&ud);
    if (id == 0 || id >= ud.blockCount) return 0;
    return ud.ReadWord(BlockPos(ud, id) + kHeadBatch);
}

// Overwrites one word, leaving chain, map and index alone. An out-of-range ID is silently ignored.
void UDSetInteractiveFreq(ud_t& ud, std::uint32_t id, std::uint32_t value) {
    SimpleFileLocker_READ lock(&ud);
    if (id == 0 || id >= ud.blockCount) return;
    ud.WriteWord(BlockPos(ud, id) + kHeadInteractive, value);
    ud.Flush();
}

// For block 5 with the area at 512, the word is at 512 + 320 + 12 = 844.
void UDSetBatchFreq(ud_t& ud, std::uint32_t id, std::uint32_t value) {
    SimpleFileLocker_READ lock(&ud);
    if (id == 0 || id >= ud.blockCount) return;
    ud.WriteWord(BlockPos(ud, id) + kHeadBatch, value);
    ud.Flush();
}

// 0 means no neighbour, which is unambiguous because block 0 is never an entry. A stored link past
// the block area is reported as 0 too. This takes no lock itself.
std::uint32_t UDGetPrevID(ud_t& ud, std::uint32_t id) {
    if (id == 0 || id >= ud.blockCount) return 0;
    std::uint32_t prev = ud.ReadWord(BlockPos(ud, id) + kHeadPrev);
    return prev < ud.blockCount ? prev : 0;
}

std::uint32_t UDGetNextID(ud_t& ud, std::uint32_t id) {
    if (id == 0 || id >= ud.blockCount) return 0;
    std::uint32_t next = ud.ReadWord(BlockPos(ud, id) + kHeadNextEntry);
    return next < ud.blockCount ? next : 0;
}

// ---------------------------------------------------------------------------------------------
// Keys

std::string DExtractAllWords(bool* period, const std::string& text) {
    // Splits punctuation from words with spaces: "A&B" becomes "A & B" and "dog's" becomes "dog
    // 's". Bytes above 0x7F count as punctuation. A period ending the first word is dropped and
    // reported, so "St. Louis" gives "St Louis".
    if (period) *period = false;
    std::size_t estimate = text.size();
    for (unsigned char c : text) {
        if (c == '\'') estimate += 1;
        if (!IsLetter(c) && !IsDigit(c) && !IsSpace(c)) estimate += 2;
    }
    // The estimate allows for the spaces that may be added. Once it reaches 1999 the text comes
    // back unsplit, with period false.
    if (estimate + 1 >= 2000) return text;
    std::string out;
    bool wordBreak = false;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char b = text[i];
        unsigned char p = i > 0 ? text[i - 1] : 0;
        bool hasNext = i + 1 < n;
        unsigned char q = hasNext ? text[i + 1] : 0;
        if (b == '\'') {
            if (i > 0) {
                out.push_back(' ');
                wordBreak = true;
            }
            out.push_back(char(b));
            continue;
        }
        if (b == '.') {
            out.push_back(char(b));
            continue;
        }
        // Keeps numbers such as "1,000" in one piece.
        if (b == ',' && i > 0 && hasNext && IsDigit(p) && IsDigit(q)) {
            out.push_back(char(b));
            continue;
        }
        if (b == '_' && i > 0 && hasNext && (IsLetter(p) || IsDigit(p)) && (IsLetter(q) || IsDigit(q))) {
            out.push_back(char(b));
            continue;
        }
        if (IsLetter(b) || IsDigit(b) || IsSpace(b)) {
            if (b == ' ' && !wordBreak) {
                // The period's place takes the space itself, so nothing more is pushed. The size
                // test keeps a lone "." as a word. Only a plain space gets here; a tab does not
                // end the first word for this purpose.
                if (out.size() >= 2 && out.back() == '.') {
                    out.back() = ' ';
                    if (period) *period = true;
                    wordBreak = true;
                    continue;
                }
                wordBreak = true;
            }
            out.push_back(char(b));
            continue;
        }
        if (i > 0 && !IsSpace(p)) {
            out.push_back(' ');
            wordBreak = true;
        }
        out.push_back(char(b));
        if (hasNext && !IsSpace(q)) {
            out.push_back(' ');
            wordBreak = true;
        }
    }
    // Handles a text that is a single word, where no space followed the period: "etc." gives
    // "etc".
    if (!wordBreak && out.size() >= 2 && out.back() == '.') {
        out.pop_back();
        if (period) *period = true;
    }
    return out;
}

// The split text only supplies the length of the first word; the bytes come from the headword
// itself, with ASCII letters raised. "St. Louis" has length 2 and gives "ST". A leading space
// gives an empty key and still succeeds. A word of 80 bytes or more fails and leaves key
// unchanged.
bool FirstWordKey(const std::string& headword, std::string* key) {
    std::string w = DExtractAllWords(nullptr, headword);
    std::size_t n = 0;
    while (n < w.size() && n < 80 && !IsSpace(w[n])) ++n;
    if (n >= 80) return false;
    n = std::min(n, headword.size());
    key->clear();
    for (std::size_t i = 0; i < n; ++i) key->push_back(char(Up(headword[i])));
    return true;
}

// Unlike FirstWordKey, tests the length of all words, not just the first.
bool WordsFitKeys(const std::string& headword) {
    std::string w = DExtractAllWords(nullptr, headword);
    std::size_t run = 0;
    for (unsigned char c : w) {
        run = IsSpace(c) ? 0 : run + 1;
        if (run > kMaxKeyBytes) return false;
    }
    return true;
}

int StrFirstwordCmp(const std::string& key, const std::string& recordKey) {
    return StringCompare_E_Source(key.c_str(), recordKey.c_str());
}

// Adds up the raised bytes, shifted left by their position and wrapping at 32 bits. "AB" gives 65
// + 66 * 2 = 197, which is also its bucket among 4001. Only the low 16 bits of the count are used;
// if they are 0 the result is 0.
std::uint32_t KeyBucket(const std::string& key, std::uint32_t bucketCount) {
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < key.size(); ++i) h += std::uint32_t(Up(key[i])) << (i % 32);
    std::uint16_t b = std::uint16_t(bucketCount);
    return b ? h % b : 0;
}

namespace {

// Language order over the first three texts decides first, and byte order only breaks a full tie.
// The result is 0 only when these three texts are identical byte for byte; the other texts and the
// counts play no part.
int EntryOrder(const ud_entry_t& x, const ud_entry_t& y) {
    for (int t = 0; t < 3; ++t)
        if (int c = StringCompare_E_Source(x.text[t].c_str(), y.text[t].c_str())) return c;
    for (int t = 0; t < 3; ++t)
        if (int c = std::strcmp(x.text[t].c_str(), y.text[t].c_str())) return c;
    return 0;
}

}  // namespace

// Expects ids to be sorted by EntryOrder already and reads entries from the file until one is not
// below the new one. On an error code position is not set.
std::uint16_t FindIDInsertPoint(std::size_t* position, bool* found, const std::vector<std::uint32_t>& ids,
                                const ud_entry_t& entry, ud_t& ud) {
    *found = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ud_entry_t other;
        if (std::uint16_t code = ReadEntry(other, ids[i], ud)) return code;
        int c = EntryOrder(other, entry);
        if (c >= 0) {
            *position = i;
            *found = c == 0;
            return kOK;
        }
    }
    *position = ids.size();
    return kOK;
}

std::uint16_t AddIDtoFirstword(fword_t& record, const ud_entry_t& entry, ud_t& ud) {
    // Adding the same ID twice changes nothing. An equal entry under another ID is not refused:
    // the new ID goes in front of it.
    if (std::find(record.ids.begin(), record.ids.end(), entry.id) != record.ids.end()) return kOK;
    std::size_t position = 0;
    bool found = false;
    if (std::uint16_t code = FindIDInsertPoint(&position, &found, record.ids, entry, ud)) return code;
    record.ids.insert(record.ids.begin() + long(position), entry.id);
    return kOK;
}

// A lookup without create never allocates, even when there are no buckets yet. The result points
// into the bucket, so use it before the next insertion there.
fword_t* FindFirstword(ud_t& ud, const std::string& key, bool create) {
    if (ud.buckets.empty()) {
        if (!create) return nullptr;
        ud.bucketCount = kBucketCount;
        ud.buckets.assign(ud.bucketCount, Bucket{});
    }
    Bucket& bucket = ud.buckets[ud.BucketOf(key)];
    // Buckets are sorted by key, so the first record not below the key is either the match or the
    // place where a new one keeps the order.
    auto at = std::find_if(bucket.begin(), bucket.end(),
                           [&](const fword_t& record) { return StrFirstwordCmp(key, record.key) <= 0; });
    if (at != bucket.end() && StrFirstwordCmp(key, at->key) == 0) return &*at;
    if (!create) return nullptr;
    // The new record has no IDs; the caller fills it through AddIDtoFirstword.
    return &*bucket.insert(at, fword_t{key, {}});
}

// Needs an exact byte match with the stored code and returns the table's own text, which must not
// be freed; an unknown code gives null.
const char* KanaPostposFromRomaji(const std::string& romaji) {
    for (const UDTransplant& row : kUDTransplants)
        if (romaji == row.romaji) return row.kana;
    return nullptr;
}

// The first matching row wins, and the kana must be in the same encoding as the table.
const char* RomajiPostposFromKana(const std::string& kana) {
    for (const UDTransplant& row : kUDTransplants)
        if (kana == row.kana) return row.romaji;
    return nullptr;
}

}  // namespace ud35
