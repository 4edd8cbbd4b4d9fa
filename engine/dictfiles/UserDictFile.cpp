/*
 * Keeps an open dictionary file and its in-memory block bitmap and first-word index in step with
 * what other openers write. The constructor checks the header or creates a new file; for an
 * existing file, map and index are loaded only by the first lock. Refresh reloads them when the
 * change count has moved, and falls back on a write lock, which rebuilds from the blocks whatever
 * fails its checks. The file holds the block area, then the map, then the index, so the map is
 * written before the index. A header position of 0 means the structure must be rebuilt.
 */
#include "engine/dictfiles/UserDictFile.h"

#include "engine/dictfiles/UserDictRecords.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ud35 {

// The array is sized by kNumUDTransplants: a row too many does not compile, but a row too few
// leaves a zero-initialised one at the end, so constant and table change together.
const UDTransplant kUDTransplants[kNumUDTransplants] = {
    {"wo", "\x82\xF0", "(NP* : +wo:Acc)"},
    {"ni", "\x82\xC9", "(NP* : +ni:PostP)"},
    {"kara", "\x82\xA9\x82\xE7", "(NP* : +kara:PostP)"},
    {"to", "\x82\xC6", "(NP* : +to:PostP)"},
    {"de", "\x82\xC5", "(NP* : +de:PostP)"},
    {"he", "\x82\xD6", "(NP* : +he:PostP)"},
    {"made", "\x82\xDC\x82\xC5", "(NP* : +made:PostP)"},
    {"yori", "\x82\xE6\x82\xE8", "(NP* : +yori:PostP)"},
    {"no", "\x82\xCC", "(NP* : +no:Gen)"},
    {"ga", "\x82\xAA", "(NP* : +ga:Nom)"},
};

namespace {

// A plain additive checksum, modulo 2^32. Passing an earlier result as `sum` continues it over a
// separate buffer: bytes 1, 2, 3 on top of 10 give 16. ReadIndex relies on this to check an index
// it reads in pieces.
std::uint32_t ByteSum(const unsigned char* p, std::size_t n, std::uint32_t sum = 0) {
    for (std::size_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}


}  // namespace

// ---------------------------------------------------------------------------------------------
// I/O

void ud_t::ThrowIO(bool isRead) {
    // A full disk, a full quota and the limit on a process's file size all mean no room.
    if (!isRead && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) throw FileNoSpaceError(name.c_str());
    // A failed stdio call can leave errno at 0; it gets a code here so that errno is non-zero when
    // the exception is raised.
    if (errno == 0) errno = EIO;
    FileException::ThrowLastError(name.c_str());
}

// fstat counts only what has reached the descriptor, so output still held by stdio is flushed
// first.
std::uint64_t ud_t::FileLength() {
    std::fflush(stream);
    struct stat st {};
    if (fstat(fileno(stream), &st) != 0) ThrowIO(true);
    return std::uint64_t(st.st_size);
}

void ud_t::ReadAt(std::uint32_t pos, void* buffer, std::size_t n) {
    // ThrowIO judges by errno, which successful calls do not reset; a value left by an earlier
    // failure would otherwise be reported as the cause of this one.
    errno = 0;
    if (std::fseek(stream, long(pos), SEEK_SET) != 0) ThrowIO(false);
    errno = 0;
    if (std::fread(buffer, 1, n, stream) != n) {
        // A read past the end is damage the callers check for beforehand; report it plainly.
        if (std::feof(stream)) {
            // The stream outlives this failure, since callers such as LoadOrRebuild catch the
            // exception and go on reading, so its sticky flags are cleared before throwing.
            std::clearerr(stream);
            throw FileReadError(name.c_str(), 0);
        }
        std::clearerr(stream);
        ThrowIO(true);
    }
}

void ud_t::WriteAt(std::uint32_t pos, const void* buffer, std::size_t n) {
    errno = 0;
    if (std::fseek(stream, long(pos), SEEK_SET) != 0) ThrowIO(false);
    errno = 0;
    if (std::fwrite(buffer, 1, n, stream) != n) {
        std::clearerr(stream);
        ThrowIO(false);
    }
}

std::uint32_t ud_t::ReadWord(std::uint32_t pos) {
    unsigned char b[4];
    ReadAt(pos, b, 4);
    return BufToULONG(b);
}

void ud_t::WriteWord(std::uint32_t pos, std::uint32_t value) {
    unsigned char b[4];
    ULONGToBuf(b, value);
    WriteAt(pos, b, 4);
}

// Writes real zeros rather than only moving the file's end, because a sparse extension would
// reserve no disk space. From a length of 10000 to an end of 15000 it writes 4096 bytes and then
// 904.
void ud_t::ReserveTo(std::uint64_t end) {
    const std::uint64_t length = FileLength();
    if (end <= length) return;
    // Positions in the format are 32-bit words, so nothing beyond this limit could be addressed.
    if (end > 0xFFFFFFFFull) throw FileNoSpaceError(name.c_str());
    static const unsigned char kZeros[4096] = {};
    try {
        for (std::uint64_t at = length; at < end;) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(sizeof kZeros, end - at));
            WriteAt(std::uint32_t(at), kZeros, n);
            at += n;
        }
        // Flushing inside the try lets a shortage that shows only when the data leaves the stream
        // be undone like one met by WriteAt.
        Flush();
    } catch (const FileException&) {
        // Give back what was had: the file is as it was.
        std::clearerr(stream);
        if (::ftruncate(fileno(stream), off_t(length)) != 0) {
            // The zeros past the end are bytes the format ignores.
        }
        throw;
    }
}

// Mirrors the layout WriteIndex produces and has to change with it. A record is its key, a zero
// byte, its ids and a zero word: "cat" with two ids takes 3 + 1 + 4 * 3 = 16 bytes. With no index
// loaded it counts the empty table WriteIndex would create.
std::uint64_t ud_t::IndexBytes() const {
    std::uint64_t bytes = kIndexHeader + 4ull * ((buckets.empty() ? kBucketCount : buckets.size()) + 1);
    for (const Bucket& bucket : buckets)
        for (const fword_t& record : bucket) bytes += record.key.size() + 1 + 4 * (record.ids.size() + 1);
    return bytes;
}

// Computed in 64 bits so that an oversized block area is not wrapped to a small number before
// ReserveTo compares it with the 32-bit limit.
std::uint64_t ud_t::EndOfDerived(std::uint32_t blocks, std::uint64_t indexBytes) const {
    return std::uint64_t(blockAreaPos) + std::uint64_t(kBlockSize) * blocks + kMapHeader + MapBytes(blocks) + indexBytes;
}

void ud_t::Flush() {
    errno = 0;
    if (ReallyFlushFile(stream) != 0) {
        std::clearerr(stream);
        ThrowIO(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Opening

ud_t::ud_t(std::FILE* f) : stream(f) {
    if (!stream) throw std::bad_alloc();
    int flags = fcntl(fileno(stream), F_GETFL);
    // Decides later which lock type is asked for and whether repairs are written back. A failing
    // F_GETFL counts as read-only.
    fWritable = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
    // Another process may change the file between two reads, and a stdio buffer could go on
    // serving the old bytes. setvbuf has to come before any other operation on the stream.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    std::lock_guard guard(fMutex);
    // Held from the length test to the end of creation, so that two processes opening the same
    // empty file do not both lay out a dictionary in it.
    OsLock(fWritable ? F_WRLCK : F_RDLCK);
    try {
        if (FileLength() != 0) {
            UDOpenBasic();
        } else if (!fWritable) {
            // Nothing to read and no way to make it a dictionary.
            throw NotAUserDictionaryFile(name.c_str());
        } else {
            HandleCreate(kDefaultDescription);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the lock has to
        // be given back here.
        OsRelease();
        throw;
    }
    OsRelease();
}

ud_t::~ud_t() {
    if (fOsLock != F_UNLCK) OsUnlock();
}

// The header comes first because it supplies the positions the other two steps read from. Result
// codes are thrown as plain std::uint16_t, so a handler for FileException does not catch them.
void ud_t::UDOpenBasic() {
    if (std::uint16_t code = ReadFileHeader(kVersion)) throw code;
    if (std::uint16_t code = ReadDescrip()) throw code;
    if (std::uint16_t code = ReadDataBlockHeader()) throw code;
}

// Separates foreign files from broken dictionaries: a file under 4 bytes or with another magic
// word throws NotAUserDictionaryFile, while one that has the magic word but ends before the
// version word returns kErrDamaged. The fields are already set when a version mismatch is
// returned.
std::uint16_t ud_t::ReadFileHeader(std::uint32_t version) {
    std::uint64_t length = FileLength();
    if (length < 4) throw NotAUserDictionaryFile(name.c_str());
    if (ReadWord(kHdrMagic) != kMagic) throw NotAUserDictionaryFile(name.c_str());
    if (length < kHdrVersion + 4) return kErrDamaged;
    unsigned char h[kHdrVersion + 4];
    ReadAt(0, h, sizeof h);
    descriptionPos = BufToULONG(h + kHdrDescriptionPos);
    blockAreaPos = BufToULONG(h + kHdrBlockAreaPos);
    mapPos = BufToULONG(h + kHdrMapPos);
    indexPos = BufToULONG(h + kHdrIndexPos);
    groupCount = BufToULONG(h + kHdrGroupCount);
    return BufToULONG(h + kHdrVersion) == version ? kOK : kErrVersion;
}

std::uint16_t ud_t::ReadDescrip() {
    if (FileLength() < std::uint64_t(descriptionPos) + kDescriptionSize) return kErrDamaged;
    char text[kDescriptionSize];
    ReadAt(descriptionPos, text, sizeof text);
    // The bytes come from the file and may hold no zero, so one is placed before they are read as
    // a C string.
    text[kMaxDescription] = 0;
    description = text;
    return kOK;
}

// The first word of block 0 is the block count, with block 0 itself included. That is why the
// loops over entries start at 1 and a new dictionary has a count of 1.
std::uint16_t ud_t::ReadDataBlockHeader() {
    std::uint64_t length = FileLength();
    if (length < std::uint64_t(blockAreaPos) + 4) return kErrDamaged;
    blockCount = ReadWord(blockAreaPos);
    // A count of 0 would leave no block 0; blocks that do not fit in the file are damage.
    if (blockCount == 0 || length < std::uint64_t(blockAreaPos) + std::uint64_t(kBlockSize) * blockCount)
        return kErrDamaged;
    return kOK;
}

void ud_t::HandleCreate(const char* text) {
    description = std::string(text).substr(0, kMaxDescription);
    bucketCount = kBucketCount;
    buckets.assign(bucketCount, Bucket{});
    blockCount = 1;
    groupCount = 0;
    // A set bit marks a free block. All bits start out free, then block 0 is taken, since it holds
    // the block count and must not be allocated.
    map.assign(kMapCapacityStep, 0xFF);
    map[0] &= 0xFE;
    // The skeleton goes out with both positions 0, so a creation that stops before the map or
    // index is written leaves a file whose next opener rebuilds them.
    mapPos = indexPos = 0;
    descriptionPos = kNewDescriptionPos;
    blockAreaPos = kNewBlockAreaPos;
    // Room for the whole new file first: a disk that cannot hold it leaves the file empty, to
    // be made next time, rather than the start of a dictionary no opener could read.
    ReserveTo(EndOfDerived(blockCount, IndexBytes()));
    WriteUDSkeleton();
    WriteMap();
    WriteIndex();
    WriteChangeCount();
    Flush();
}

void ud_t::WriteUDSkeleton() {
    unsigned char h[kHeaderSize] = {};
    const std::uint32_t words[kHeaderWords] = {kMagic, descriptionPos, blockAreaPos, mapPos, indexPos,
                                               groupCount, kVersion, 1, 0};
    for (std::uint32_t i = 0; i < kHeaderWords; ++i) ULONGToBuf(h + 4 * i, words[i]);
    WriteAt(0, h, sizeof h);
    char d[kDescriptionSize] = {};
    std::memcpy(d, description.data(), std::min<std::size_t>(description.size(), kMaxDescription));
    WriteAt(descriptionPos, d, sizeof d);
    // Block 0 is written at full size although only its first word is used, because
    // ReadDataBlockHeader rejects a file too short for its counted blocks.
    unsigned char b0[kBlockSize] = {};
    ULONGToBuf(b0, blockCount);
    WriteAt(blockAreaPos, b0, sizeof b0);
    Flush();
}

// ---------------------------------------------------------------------------------------------
// Map and index

void ud_t::GrowMap(std::uint32_t bytes) {
    if (map.size() >= bytes) return;
    // Rounds up to a whole number of capacity steps: with a step of 32, 33 bytes become 64. The
    // added bytes are all ones, so blocks that come into them later start out free.
    std::size_t capacity = (bytes + kMapCapacityStep - 1) / kMapCapacityStep * kMapCapacityStep;
    map.resize(capacity, 0xFF);
    map[0] &= 0xFE;
}

void ud_t::WriteMap() {
    if (map.empty()) return;
    std::uint32_t p = blockAreaPos + kBlockSize * blockCount;
    // The new map may run over the old index, so the header stops naming that index before
    // anything is overwritten. After WriteMap the index therefore has to be written again, which
    // the release of the write lock does.
    if (indexPos != 0) {
        WriteWord(kHdrIndexPos, 0);
        indexPos = 0;
    }
    std::uint32_t n = MapBytes(blockCount);
    GrowMap(n);
    // Bits for numbers at and beyond the block count stand for no block: always free.
    for (std::uint32_t b = blockCount; b < n * 8; ++b) map[b / 8] |= std::uint8_t(1u << (b % 8));
    std::vector<unsigned char> bytes(kMapHeader + n);
    ULONGToBuf(bytes.data() + 4, blockCount);
    std::memcpy(bytes.data() + kMapHeader, map.data(), n);
    // The checksum covers the block count and the bitmap but not its own word, the same range
    // ReadMap sums.
    ULONGToBuf(bytes.data(), ByteSum(bytes.data() + 4, 4 + n));
    WriteAt(p, bytes.data(), bytes.size());
    // The position is stored only after the data, so the header does not name a map that is not
    // there yet.
    WriteWord(kHdrMapPos, p);
    mapPos = p;
}

// Needs mapPos and blockCount to describe a map already written, because the index starts right
// behind it.
void ud_t::WriteIndex() {
    std::uint32_t q = mapPos + kMapHeader + MapBytes(blockCount);
    indexPos = q;
    if (buckets.empty()) buckets.assign(bucketCount ? bucketCount : kBucketCount, Bucket{});
    bucketCount = std::uint32_t(buckets.size());
    std::vector<unsigned char> out(kIndexHeader + 4 * (bucketCount + 1));
    ULONGToBuf(out.data() + 4, bucketCount);
    // One element more than there are buckets: bucket i runs from starts[i] to starts[i + 1], and
    // the last element is the end of the index. An empty bucket has two equal starts.
    std::vector<std::uint32_t> starts(bucketCount + 1);
    std::uint32_t dataPos = q + std::uint32_t(out.size());
    for (std::uint32_t i = 0; i < bucketCount; ++i) {
        // `out` already contains header and table, which dataPos counts too, so their size is
        // taken off once. With q at 1000 and 300 bytes of header and table, dataPos is 1300; after
        // 16 bytes of records `out` holds 316, and the next start is 1316.
        starts[i] = dataPos + std::uint32_t(out.size()) - (kIndexHeader + 4 * (bucketCount + 1));
        for (const fword_t& record : buckets[i]) {
            out.insert(out.end(), record.key.begin(), record.key.end());
            out.push_back(0);
            unsigned char w[4];
            for (std::uint32_t id : record.ids) {
                ULONGToBuf(w, id);
                out.insert(out.end(), w, w + 4);
            }
            // Zero can end the id list because block 0 is never an entry.
            ULONGToBuf(w, 0);
            out.insert(out.end(), w, w + 4);
        }
    }
    starts[bucketCount] = q + std::uint32_t(out.size());
    // The starts are known only after all records are laid out, and they are part of the checksum,
    // so the table is filled in between the two steps.
    for (std::uint32_t i = 0; i <= bucketCount; ++i) ULONGToBuf(out.data() + kIndexHeader + 4 * i, starts[i]);
    ULONGToBuf(out.data(), ByteSum(out.data() + 4, out.size() - 4));
    WriteAt(q, out.data(), out.size());
    WriteWord(kHdrIndexPos, q);
}

// A kErrDerived result asks the caller to rebuild rather than report damage to the user's entries.
// The map in memory is replaced only after the checks have passed.
std::uint16_t ud_t::ReadMap() {
    if (mapPos == 0) return kErrDerived;
    std::uint32_t n = MapBytes(blockCount);
    if (FileLength() < std::uint64_t(mapPos) + n + kMapHeader) return kErrDerived;
    std::vector<unsigned char> bytes(kMapHeader + n);
    ReadAt(mapPos, bytes.data(), bytes.size());
    // A map written for another number of blocks is stale, even if its checksum is right.
    if (BufToULONG(bytes.data() + 4) != blockCount) return kErrDerived;
    if (ByteSum(bytes.data() + 4, 4 + n) != BufToULONG(bytes.data())) return kErrDerived;
    // Block 0 in use; a block marked free must really be one, or a writer would reuse a live
    // block: only a cheap sanity check on the marks' shape is possible here.
    if (bytes[kMapHeader] & 1) return kErrDerived;
    map.assign(bytes.begin() + kMapHeader, bytes.end());
    map.resize((n + kMapCapacityStep - 1) / kMapCapacityStep * kMapCapacityStep, 0xFF);
    for (std::uint32_t b = blockCount; b < n * 8; ++b) map[b / 8] |= std::uint8_t(1u << (b % 8));
    return kOK;
}

std::uint16_t ud_t::ReadIndex() {
    if (indexPos == 0) return kErrDerived;
    std::uint64_t length = FileLength();
    if (length < std::uint64_t(indexPos) + kIndexHeader) return kErrDerived;
    unsigned char head[kIndexHeader];
    ReadAt(indexPos, head, sizeof head);
    std::uint32_t checksum = BufToULONG(head);
    std::uint32_t count = BufToULONG(head + 4);
    if (count == 0 || count > 0xFFFF) return kErrDerived;
    std::uint64_t tableEnd = std::uint64_t(indexPos) + kIndexHeader + 4ull * (count + 1);
    if (length < tableEnd) return kErrDerived;
    std::vector<unsigned char> table(4 * (count + 1));
    ReadAt(indexPos + kIndexHeader, table.data(), table.size());
    // The count word and the table are summed here and the records added below, which together
    // match the one sum WriteIndex takes over the whole index.
    std::uint32_t sum = ByteSum(head + 4, 4) + ByteSum(table.data(), table.size());
    std::vector<std::uint32_t> starts(count + 1);
    for (std::uint32_t i = 0; i <= count; ++i) starts[i] = BufToULONG(table.data() + 4 * i);
    // These bounds and the ascending order checked next keep the size of `data` within the file's
    // length and keep the unsigned subtractions of starts from wrapping.
    if (starts[count] > length || starts[0] < tableEnd) return kErrDerived;
    for (std::uint32_t i = 0; i < count; ++i)
        if (starts[i + 1] < starts[i]) return kErrDerived;
    std::vector<unsigned char> data(starts[count] - starts[0]);
    if (!data.empty()) ReadAt(starts[0], data.data(), data.size());
    sum = ByteSum(data.data(), data.size(), sum);
    if (sum != checksum) return kErrDerived;

    // Parsed into a separate vector, so an index rejected halfway leaves `buckets` as it was.
    std::vector<Bucket> loaded(count);
    for (std::uint32_t j = 0; j < count; ++j) {
        std::size_t p = starts[j] - starts[0];
        std::size_t end = starts[j + 1] - starts[0];
        while (p < end) {
            fword_t record;
            std::size_t k = p;
            while (k < end && data[k] != 0) ++k;
            if (k >= end || k - p > kMaxKeyBytes) return kErrDerived;
            record.key.assign(reinterpret_cast<const char*>(data.data() + p), k - p);
            p = k + 1;
            for (;;) {
                // The key's zero byte was found before `end`, so p is at most `end` and the
                // unsigned difference cannot wrap.
                if (end - p < 4) return kErrDerived;
                std::uint32_t id = BufToULONG(data.data() + p);
                p += 4;
                if (id == 0) break;
                if (id >= blockCount) return kErrDerived;
                record.ids.push_back(id);
            }
            if (record.ids.empty()) return kErrDerived;
            // Records stand in key order within their bucket, each in the bucket of its key.
            if (KeyBucket(record.key, count) != j) return kErrDerived;
            // Equality is refused as well: a key has one record, holding all its ids.
            if (!loaded[j].empty() && StrFirstwordCmp(record.key, loaded[j].back().key) <= 0) return kErrDerived;
            loaded[j].push_back(std::move(record));
        }
    }
    bucketCount = count;
    buckets = std::move(loaded);
    return kOK;
}

std::uint32_t ud_t::BucketOf(const std::string& key) const { return KeyBucket(key, bucketCount); }

// Overwrites the count in memory, so a caller that wants to detect a change has to save the old
// value first, as Refresh does.
std::uint32_t ud_t::ReadChangeCount() {
    changeCount = ReadWord(kHdrChangeCount);
    return changeCount;
}

void ud_t::WriteChangeCount() { WriteWord(kHdrChangeCount, changeCount); }

// Zeroing the positions before the blocks change means a writer that stops midway leaves a file
// that gets rebuilt, not one with a stale map. The copies in memory stay loaded, and the zeros
// make the release write them out again.
void ud_t::InvalidateDerived() {
    if (mapPos != 0) {
        WriteWord(kHdrMapPos, 0);
        mapPos = 0;
    }
    if (indexPos != 0) {
        WriteWord(kHdrIndexPos, 0);
        indexPos = 0;
    }
}

void ud_t::WriteGroupCount() { WriteWord(kHdrGroupCount, groupCount); }

std::uint16_t ud_t::RebuildMaxgroup() {
    UDWriteLocker lock(*this);
    return CountGroups();
}

std::uint16_t ud_t::CountGroups() {
    std::uint32_t count = 0;
    for (std::uint32_t n = 1; n < blockCount; ++n) {
        dblock_t block;
        if (std::uint16_t code = ReadDataBlock(block, *this, n)) {
            groupCount = count;
            return code;
        }
        // A group is counted at its first entry, the head block with no predecessor; three linked
        // heads of which one has prev 0 count as one group.
        if (block.kind == dblock_t::kHead && block.prev == 0) ++count;
    }
    groupCount = count;
    if (fWritable) {
        try {
            WriteGroupCount();
        } catch (const FileException&) {
            std::clearerr(stream);
        }
    }
    return kOK;
}

// Marks a derived structure invalid in the file; a failure here only delays the repair, so it
// does not stop the rebuild.
void ud_t::ForgetPosition(std::uint32_t field, std::uint32_t& position) {
    if (position != 0 && fWritable) {
        try {
            WriteWord(field, 0);
        } catch (const FileException&) {
            std::clearerr(stream);
        }
    }
    // Cleared in memory even if the header write failed, so that the release of the write lock
    // sees a missing structure and writes it.
    position = 0;
}

// Works in three passes: read each block's type and link, follow the chain of each head, then set
// the bits. With block 1 a head linking to 3, block 2 free, and 3 and 4 continuations, only 3 is
// reached, so 2 and 4 are marked free.
void ud_t::RebuildMap() {
    ForgetPosition(kHdrMapPos, mapPos);
    map.clear();
    GrowMap(MapBytes(blockCount));
    // A continuation block that no head block reaches was left by a writer stopped before it
    // wrote the head: it holds nothing and is free.
    std::vector<bool> reached(blockCount, false);
    std::vector<std::uint32_t> types(blockCount, 0);
    std::vector<std::uint32_t> nexts(blockCount, 0);
    for (std::uint32_t n = 1; n < blockCount; ++n) {
        dblock_t block;
        if (std::uint16_t code = ReadDataBlock(block, *this, n)) throw code;
        types[n] = block.kind;
        nexts[n] = block.next;
    }
    for (std::uint32_t n = 1; n < blockCount; ++n) {
        if (types[n] != dblock_t::kHead) continue;
        std::uint32_t steps = 0;
        // The walk ends at a link of 0, a number outside the block area, a block of another type
        // or one already reached, so damaged or circular links cannot trap it.
        for (std::uint32_t b = nexts[n]; b != 0 && b < blockCount && types[b] == dblock_t::kContinuation && !reached[b];
             b = nexts[b]) {
            reached[b] = true;
            if (++steps > blockCount) break;
        }
    }
    for (std::uint32_t n = 1; n < blockCount; ++n) {
        bool free = types[n] == dblock_t::kFree || (types[n] == dblock_t::kContinuation && !reached[n]);
        if (free)
            map[n / 8] |= std::uint8_t(1u << (n % 8));
        else
            map[n / 8] &= std::uint8_t(~(1u << (n % 8)));
    }
}

// Reads every head block and files its id under the entry's first word, using the default bucket
// count whatever the old index had. An unreadable entry, or one without a first word, ends the
// rebuild with a thrown code.
void ud_t::RebuildIndex() {
    ForgetPosition(kHdrIndexPos, indexPos);
    bucketCount = kBucketCount;
    buckets.assign(bucketCount, Bucket{});
    for (std::uint32_t n = 1; n < blockCount; ++n) {
        if (ReadDataBlockType(*this, n) != kTypeHead) continue;
        ud_entry_t entry;
        if (std::uint16_t code = ReadEntry(entry, n, *this)) throw code;
        std::string key;
        if (!FirstWordKey(entry.word(), &key)) throw std::uint16_t(kErrDamaged);
        fword_t* record = FindFirstword(*this, key, true);
        if (std::uint16_t code = AddIDtoFirstword(*record, entry, *this)) throw code;
    }
}

// Expects the caller to hold the file lock. Map and index are judged separately and only the
// broken one is rebuilt, but the group count is redone if either fails.
void ud_t::LoadOrRebuild() {
    std::uint32_t fileCount = ReadWord(kHdrChangeCount);
    map.clear();
    buckets.clear();
    if (std::uint16_t code = ReadFileHeader(kVersion)) throw code;
    if (std::uint16_t code = ReadDataBlockHeader()) throw code;
    bool mapOK = false, indexOK = false;
    try {
        mapOK = ReadMap() == kOK;
    } catch (const FileException&) {
        std::clearerr(stream);
    }
    try {
        indexOK = ReadIndex() == kOK;
    } catch (const FileException&) {
        std::clearerr(stream);
    }
    if (!mapOK || !indexOK) {
        if (std::uint16_t code = CountGroups()) throw code;
        if (!mapOK) RebuildMap();
        if (!indexOK) RebuildIndex();
        if (!fWritable) {
            // Nothing can be written back: keep the rebuilt copies in memory only.
            mapPos = mapOK ? mapPos : 0;
        }
    }
    // Taken over only now, when loading has succeeded; an exception above leaves map or index
    // cleared or the count unchanged, so the next write lock tries again.
    changeCount = fileCount;
    ++fGeneration;
}

// ---------------------------------------------------------------------------------------------
// Locks

void ud_t::OsLock(short type) {
    if (fOsLock == type) return;
    // A zero start and length make the lock cover the whole file, including whatever is appended
    // later.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    for (;;) {
        if (fcntl(fileno(stream), F_SETLKW, &fl) == 0) break;
        if (errno == EINTR) continue;
        if (errno == EDEADLK) {
            // Two openers each waiting to turn a shared hold into an exclusive one: give ours
            // up and queue again.
            OsUnlock();
            usleep(1000);
            continue;
        }
        if (errno == EBADF || errno == ENOLCK || errno == EINVAL) return;  // no locking on this stream
        ThrowIO(false);
    }
    fOsLock = type;
}

void ud_t::OsRelease() {
    // Going from exclusive to shared is a single fcntl call, so no other process's writer gets in
    // between.
    if (fSharedScopes > 0)
        OsLock(F_RDLCK);
    else
        OsUnlock();
}

void ud_t::BeginShared() {
    std::lock_guard guard(fMutex);
    // Under a write lock the exclusive hold is enough and the scope is merely counted; OsRelease
    // then keeps a shared lock when the write lock ends.
    if (fSharedScopes++ == 0 && fWriteCount == 0) OsLock(F_RDLCK);
}

void ud_t::EndShared() {
    std::lock_guard guard(fMutex);
    if (fSharedScopes > 0 && --fSharedScopes == 0 && fWriteCount == 0) OsUnlock();
}

void ud_t::OsUnlock() {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fcntl(fileno(stream), F_SETLK, &fl);
    fOsLock = F_UNLCK;
}

// Guarantees that map and index are loaded, but does not keep other processes from writing:
// Refresh gives the file lock back before returning. A walk over several records needs a
// UDSharedScope as well.
void ud_t::TakeReadLock() {
    std::lock_guard guard(fMutex);
    if (fReadCount++ == 0) {
        try {
            DoAcquiredReadLock(0);
        } catch (...) {
            // Undone so that the next take counts as the first and runs the hook again.
            --fReadCount;
            throw;
        }
    }
}

void ud_t::ReleaseReadLock() {
    std::lock_guard guard(fMutex);
    if (fReadCount == 0) return;
    if (--fReadCount == 0) DoReleaseReadLock();
}

void ud_t::TakeWriteLock() {
    std::lock_guard guard(fMutex);
    // The count goes up only after the hook succeeds, so a failed take must not be paired with a
    // release.
    if (fWriteCount == 0) DoAcquiredWriteLock(0);
    ++fWriteCount;
}

void ud_t::ReleaseWriteLock() {
    std::lock_guard guard(fMutex);
    if (fWriteCount == 0) return;
    // The hook runs while the count is still 1, so a Refresh reached from it would see the write
    // lock as held.
    if (fWriteCount == 1) {
        try {
            DoReleaseWriteLock();
        } catch (...) {
            // A failing release still ends the lock; otherwise the file would stay closed to other
            // processes.
            fWriteCount = 0;
            OsRelease();
            throw;
        }
    }
    --fWriteCount;
}

void ud_t::AcquiredReadLock() { Refresh(); }

void ud_t::Refresh() {
    std::lock_guard guard(fMutex);
    if (fWriteCount > 0) return;  // the write lock already holds the file up to date
    OsLock(F_RDLCK);
    bool loaded = false;
    try {
        std::uint32_t before = changeCount;
        if (ReadChangeCount() != before) {
            map.clear();
            buckets.clear();
        }
        if (MapLoaded() && IndexLoaded()) {
            loaded = true;
        } else {
            // Marks the copy in memory as matching no file state until the load below succeeds, so
            // a following write lock compares unequal and reloads.
            changeCount = 0xFFFFFFFF;
            if (std::uint16_t code = ReadFileHeader(kVersion)) throw code;
            if (std::uint16_t code = ReadDataBlockHeader()) throw code;
            bool ok = false;
            try {
                ok = ReadMap() == kOK && ReadIndex() == kOK;
            } catch (const FileException&) {
                std::clearerr(stream);
            }
            if (ok) {
                ReadChangeCount();
                ++fGeneration;
                loaded = true;
            } else {
                map.clear();
                buckets.clear();
            }
        }
    } catch (...) {
        OsRelease();
        throw;
    }
    // Given back before the recovery asks for an exclusive lock, so that openers that found the
    // same damage do not wait on each other's shared hold, unless a shared scope is open.
    OsRelease();
    if (!loaded) {
        // Recovery: the write lock rebuilds what is missing; its release writes it back.
        TakeWriteLock();
        ReleaseWriteLock();
    }
}

void ud_t::AboutToReleaseReadLock() {}

void ud_t::AcquiredWriteLock() {
    // fcntl refuses an exclusive lock on a descriptor not open for writing, so a read-only opener
    // takes a shared one and rebuilds in memory only.
    OsLock(fWritable ? F_WRLCK : F_RDLCK);
    try {
        // Another opener may have written since this one last looked: never allocate from, or
        // write back, a stale map or index.
        if (ReadWord(kHdrChangeCount) != changeCount || !MapLoaded() || !IndexLoaded() || ReadWord(kHdrMapPos) == 0 ||
            ReadWord(kHdrIndexPos) == 0)
            LoadOrRebuild();
    } catch (...) {
        OsRelease();
        throw;
    }
}

void ud_t::AboutToReleaseWriteLock() {
    if (!fWritable) {
        OsRelease();
        return;
    }
    try {
        // If neither position is 0, nothing was invalidated, and the change count stays put so
        // that other openers need not reload.
        if (mapPos == 0 || indexPos == 0) {
            // The writers reserved room for what they add; a rebuild made while the disk is
            // full may find none. Then map and index stay in memory only, the header still
            // saying the file holds neither, and every opener rebuilds them from the blocks
            // until there is room: a full disk never makes the dictionary unreadable.
            bool room = true;
            try {
                ReserveTo(EndOfDerived(blockCount, IndexBytes()));
            } catch (const FileNoSpaceError&) {
                room = false;
            }
            if (!room) {
                // The blocks may have changed even though map and index could not be written, so
                // the count still moves and other openers drop their copies.
                ++changeCount;
            } else {
                // WriteMap zeroes indexPos, so a missing map causes the index to be written too:
                // the count goes from 5 to 7, or to 6 if only the index was missing. Readers test
                // for inequality, so the size of the step does not matter.
                if (mapPos == 0) {
                    ++changeCount;
                    WriteMap();
                }
                if (indexPos == 0 && mapPos != 0) {
                    ++changeCount;
                    WriteIndex();
                }
            }
        }
        WriteChangeCount();
        Flush();
    } catch (...) {
        OsRelease();
        throw;
    }
    OsRelease();
}

UDWriteLocker::~UDWriteLocker() noexcept(false) {
    // Compares with the number at construction instead of testing for any exception in flight. A
    // locker created during unwinding starts at 1, and if it still sees 1 at its end, a failed
    // release is reported as usual.
    if (std::uncaught_exceptions() > fUncaught) {
        try {
            fFile.ReleaseWriteLock();
        } catch (...) {
        }
    } else {
        fFile.ReleaseWriteLock();
    }
}

}  // namespace ud35
