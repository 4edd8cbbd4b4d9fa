// Storage layer of a translation-memory file: raw input and output, the update protocol, the
// node area with its free list and the entry area with its free list.
#include "engine/lookup/TBE_File.h"

#include "engine/lookup/ByteWriter.h"
#include "engine/lookup/TBE_FileInternal.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TBE_BusyIndicator sDefaultTBE_BusyIndicator;
TBEFile_Helper sDefaultTBEFile_HelperObj;

// Ignores its arguments and throws on every call, so callers of this default helper do not get an
// int back.
int TBEFile_Helper::HandleError(eTBEFileErrors, const char*, const char*, const char*, const char*) {
    throw TBE_File::TBEFileNotOpenErrorException("translation memory: a record cannot be read");
}

void TBEFile_Helper::HandleRebuildDialog(TBE_File*, const char*, UserChoice) {}

TBE_File::TBE_File() : TBE_File(nullptr, nullptr) {}

// A null argument selects the shared default object above, so both pointers are set from the start
// and can be used without a null test.
TBE_File::TBE_File(TBE_BusyIndicator* busy, TBEFile_Helper* helper)
    : busyIndicator_(busy ? busy : &sDefaultTBE_BusyIndicator),
      fileHelper_(helper ? helper : &sDefaultTBEFile_HelperObj) {}

TBE_File::~TBE_File() {
    try {
        DoCleanup();
    } catch (...) {
        // A destructor cannot report a failed close; the update flag tells the next reader.
    }
    // Runs after the cleanup, and also when the cleanup threw, so the file at convertedPath_ is
    // deleted in either case.
    if (!convertedPath_.empty()) std::remove(convertedPath_.c_str());
}

// ---------------------------------------------------------------------------------------------
// Errors and locks

void TBE_File::ThrowBadFile(const char* what) {
    throw TBEBadFileErrorException(path_, "translation memory " + path_ + ": " + what);
}

void TBE_File::ThrowNotOpen() const {
    throw TBEFileNotOpenErrorException(path_, "translation memory " + path_ + " is not open");
}

// Other processes may use the same file: readers share it, a writer has it alone. A file lock
// taken anew means that another process may have written meanwhile, so what the stream had
// buffered is dropped, and the file's length and the node area are read again.
void TBE_File::HoldFileLock(int operation) {
    if (!stream_) return;
    // Pushes pending output out for the next holder, and empties the input buffer.
    if (std::fflush(stream_) == 0) pendingWrites_ = false;
    // A signal can interrupt the wait with EINTR; the call is then repeated, since no lock has
    // been obtained yet.
    while (::flock(::fileno(stream_), operation) != 0)
        if (errno != EINTR) return;  // a file system without locks: as before, one process at a time
}

// Only the first reader does the work; later ones just raise the count. If this process already
// holds the write side, the file lock is left alone, because a shared lock would replace the
// exclusive one on the same stream.
void TBE_File::AcquireReadSide() {
    std::lock_guard guard(lockMutex_);
    if (readCount_ == 0) {
        if (writeCount_ == 0) HoldFileLock(LOCK_SH);
        RefreshNodeArea();
        // LearnEnd, run by the refresh, sets this from the two counts, and this reader is not
        // counted yet. Without the assignment the next GetEnd would ask the system for the length
        // again.
        endKnown_ = true;
        DoAcquiredReadLock(0);
    }
    ++readCount_;
}

// The last reader also forgets the learned length, as another process may write once the lock is
// gone. While a writer of this process remains, the file lock stays.
void TBE_File::ReleaseReadSide() {
    std::lock_guard guard(lockMutex_);
    if (--readCount_ == 0) {
        endKnown_ = false;
        DoReleaseReadLock();
        if (writeCount_ == 0) HoldFileLock(LOCK_UN);
    }
}

// Only a writable file takes the exclusive lock. Going from shared to exclusive may give up the
// shared lock for a moment, so the bounds are read again even if this process was already reading.
void TBE_File::AcquireWriteSide() {
    std::lock_guard guard(lockMutex_);
    if (writeCount_ == 0) {
        if (writable_) {
            HoldFileLock(LOCK_EX);
            RefreshNodeArea();
            endKnown_ = true;
        }
        DoAcquiredWriteLock(0);
    }
    ++writeCount_;
}

void TBE_File::ReleaseWriteSide() {
    std::lock_guard guard(lockMutex_);
    if (--writeCount_ == 0) {
        endKnown_ = false;
        DoReleaseWriteLock();
        // Readers of this process that are still active fall back to a shared lock, which lets
        // other processes read again but keeps writers out.
        HoldFileLock(readCount_ > 0 ? LOCK_SH : LOCK_UN);
    }
}

// LearnEnd comes first so that the two header reads see the current length and mapping. The cached
// bounds let ReadIndexNode and RecordCanBeRead check an offset without reading the header each
// time.
void TBE_File::RefreshNodeArea() {
    if (!stream_) ThrowNotOpen();
    LearnEnd();
    nodeAreaStart_ = GetFirstNodeOffset();
    nodeAreaEnd_ = GetFirstEntryOffset();
}

// ---------------------------------------------------------------------------------------------
// Raw input and output

namespace {

[[noreturn]] void ThrowIoError() {
    if (errno == ENOSPC) throw FileNoSpaceError(nullptr);
    FileException::ThrowLastError(nullptr);
}

}  // namespace

// Only notes the position; the stream itself is moved in Write, and reads do not use the stream's
// position at all. Offsets above LONG_MAX are refused because fseek takes a long.
void TBE_File::Seek(unsigned long offset) {
    if (!stream_) ThrowNotOpen();
    if (offset > static_cast<unsigned long>(LONG_MAX)) {
        errno = EINVAL;
        ThrowIoError();
    }
    position_ = offset;
    streamAtPosition_ = false;
}

// Copies from the mapping if it covers the range, otherwise loops over pread, which may deliver
// fewer bytes than asked. ReadInPlace runs first in both cases and flushes pending writes, so
// pread sees them too. Afterwards position_ is just past the bytes read.
void TBE_File::Read(void* buffer, unsigned long length) {
    auto* out = static_cast<unsigned char*>(buffer);
    if (const unsigned char* from = ReadInPlace(length)) {
        std::memcpy(out, from, length);
        return;
    }
    while (length > 0) {
        ssize_t got = ::pread(::fileno(stream_), out, length, static_cast<off_t>(position_));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ThrowIoError();
        if (got == 0) {
            // A short read at the end of the file: report it as an I/O error.
            errno = EIO;
            ThrowIoError();
        }
        out += got;
        position_ += static_cast<unsigned long>(got);
        length -= static_cast<unsigned long>(got);
    }
}

// Returns a pointer into the mapping and advances position_, or returns null with position_
// unchanged so that the caller can fall back to Read. The pointer is valid only until LearnEnd
// replaces the mapping or DropMapping discards it.
const unsigned char* TBE_File::ReadInPlace(unsigned long length) {
    if (!stream_) ThrowNotOpen();
    if (pendingWrites_) {
        if (std::fflush(stream_) != 0) ThrowIoError();
        pendingWrites_ = false;
    }
    // Reading moves position_ but not the stream, so the next Write has to seek first.
    streamAtPosition_ = false;
    const unsigned char* from = MappedBytes(position_, length);
    if (!from) {
        // Past the length last learned: the file may have grown since.
        LearnEnd();
        from = MappedBytes(position_, length);
    }
    if (from) position_ += length;
    return from;
}

// The file's length now, with a mapping that covers it. Under a lock the length holds until
// this process writes or the lock is given up.
void TBE_File::LearnEnd() {
    struct stat st;
    if (::fstat(::fileno(stream_), &st) != 0) ThrowIoError();
    // The stream pointer alone does not identify the file, since a new stream can get the address
    // of a closed one; device and inode settle it.
    const bool sameFile = mappedStream_ == stream_ && st.st_dev == mappedDevice_ && st.st_ino == mappedInode_;
    readableEnd_ = static_cast<unsigned long>(st.st_size);
    endKnown_ = readCount_ > 0 || writeCount_ > 0;
    // For the same file a refused mapping is not tried again, and an existing one is kept while
    // the file still fits in it, so growth within that room leaves pointers into it valid.
    if (sameFile && (mappingRefused_ || (mapping_ && readableEnd_ <= mapping_->bytes().size()))) return;
    mapping_.reset();
    mappedStream_ = stream_;
    mappedDevice_ = st.st_dev;
    mappedInode_ = st.st_ino;
    mappingRefused_ = !MapFile(readableEnd_);
}

// Maps room for the file to grow to twice its length, so that appending does not ask for a
// new mapping every time; only the part below the file's length is ever read.
bool TBE_File::MapFile(unsigned long length) {
    const unsigned long page = static_cast<unsigned long>(::sysconf(_SC_PAGESIZE));
    // A new file of 40048 bytes gets the minimum of 1 MiB. With 4096-byte pages, a file of
    // 3,000,000 bytes gets 6,000,640, the first whole page count above twice its length.
    unsigned long room = std::max(2 * length, 1ul << 20);
    room = (room + page - 1) / page * page;
    try {
        mapping_ = std::make_unique<dictfile::MappedFile>(::fileno(stream_), room, path_);
        return true;
    } catch (const std::exception&) {
        // A file system that cannot map files: reads go to the descriptor.
        return false;
    }
}

// With the stream forgotten as well, the next LearnEnd treats its file as a new one and tries to
// map it, even if mapping was refused before.
void TBE_File::DropMapping() {
    mapping_.reset();
    mappedStream_ = nullptr;
    mappingRefused_ = false;
    readableEnd_ = 0;
    endKnown_ = false;
}

void TBE_File::Write(const void* data, unsigned long length) {
    if (!stream_) ThrowNotOpen();
    if (!writable_) {
        errno = EBADF;
        ThrowIoError();
    }
    // Consecutive writes go on without a seek. A Seek or a read in between clears
    // streamAtPosition_ and makes the fseek necessary again.
    if (!streamAtPosition_ && std::fseek(stream_, static_cast<long>(position_), SEEK_SET) != 0) ThrowIoError();
    // These three are set before fwrite so that they also hold if it fails partway: the length is
    // unknown, output may be pending and the stream's position is in doubt.
    endKnown_ = false;
    pendingWrites_ = true;
    streamAtPosition_ = false;
    if (std::fwrite(data, 1, length, stream_) != length) ThrowIoError();
    position_ += length;
    streamAtPosition_ = true;
}

void TBE_File::Flush() {
    if (!stream_) ThrowNotOpen();
    if (ReallyFlushFile(stream_) != 0) ThrowIoError();
}

unsigned long TBE_File::GetEnd() {
    if (!stream_) ThrowNotOpen();
    // Every record read asks: under a lock the length learned when it was taken holds until
    // this process writes.
    if (pendingWrites_ && ReallyFlushFile(stream_) != 0) ThrowIoError();
    pendingWrites_ = false;
    if (!endKnown_ || mappedStream_ != stream_) LearnEnd();
    return readableEnd_;
}

unsigned long TBE_File::DoReadTBEOffset(unsigned long offset) {
    unsigned char b[4];
    Seek(offset);
    Read(b, 4);
    return BufToULONG(b);
}

// Also keeps the cached node-area bounds equal to the header fields at 12 and 16. Otherwise the
// range checks would go on using the old bounds until the next lock is taken.
void TBE_File::DoWriteTBEOffset(unsigned long offset, unsigned long value) {
    Modification m(*this);
    unsigned char b[4];
    ULONGToBuf(b, static_cast<uint32_t>(value));
    Seek(offset);
    Write(b, 4);
    if (offset == tma::kFirstNodeOffsetAt) nodeAreaStart_ = value;
    if (offset == tma::kFirstEntryOffsetAt) nodeAreaEnd_ = value;
    m.Done();
}

unsigned short TBE_File::ReadU16At(unsigned long offset) {
    unsigned char b[2];
    Seek(offset);
    Read(b, 2);
    return BufToUSHORT(b);
}

void TBE_File::WriteU16At(unsigned long offset, unsigned short value) {
    unsigned char b[2];
    USHORTToBuf(b, value);
    Seek(offset);
    Write(b, 2);
}

// ---------------------------------------------------------------------------------------------
// Update protocol

void TBE_File::StartUpdate() {
    if (updateDepth_ == 0) {
        // Written before the depth is raised: if this throws, the depth stays 0 and the next start
        // tries the flag again.
        WriteU16At(tma::kUpdateFlagAt, 1);
        updateDepth_ = 1;
    } else {
        ++updateDepth_;
    }
}

// An end without a start finds depth 0 and does nothing, so the depth cannot drop below zero.
void TBE_File::EndUpdate() {
    if (updateDepth_ > 0 && --updateDepth_ == 0) WriteU16At(tma::kUpdateFlagAt, 0);
}

// Drops any nesting and writes the flag whatever the depth was, so that a single EndUpdate is
// enough to clear it.
void TBE_File::ResetAndStartUpdate() {
    WriteU16At(tma::kUpdateFlagAt, 1);
    updateDepth_ = 1;
}

// Tries to leave the file marked as being updated, which InUpdate reports to a later reader, and
// then cleans up. During a rebuild the cleanup is skipped, so the rebuild keeps its stream.
// Exceptions are swallowed at each step because the function is noexcept and one escaping would
// end the program.
void TBE_File::WriteFailed() noexcept {
    try {
        if (stream_ && writable_) {
            WriteU16At(tma::kUpdateFlagAt, 1);
            ReallyFlushFile(stream_);
        }
    } catch (...) {
        // The flag may not reach the disk; the first failure is what the caller hears about.
    }
    updateDepth_ = 1;
    if (!rebuilding_) {
        try {
            DoCleanup();
        } catch (...) {
        }
    }
}

void TBE_File::IndexMayBeBad() { WriteFailed(); }

bool TBE_File::InUpdate() { return ReadU16At(tma::kUpdateFlagAt) != 0; }

// ---------------------------------------------------------------------------------------------
// Nodes

void TBE_File::ReadNode(TBEFile_Node& node) {
    if (const unsigned char* mapped = ReadInPlace(tma::kNodeSize)) {
        node = tma::DecodeNode({mapped, tma::kNodeSize});
        return;
    }
    unsigned char b[tma::kNodeSize];
    Read(b, sizeof b);
    node = tma::DecodeNode(b);
}

void TBE_File::ReadNodeAt(TBEFile_Node& node, unsigned long offset) {
    Seek(offset);
    ReadNode(node);
}

// A node that an index or a free list refers to must be a whole slot of the node area.
void TBE_File::ReadIndexNode(TBEFile_Node& node, unsigned long offset) {
    // With the node area from 48 to 40048, offset 68 is slot 1 and 40028 the last slot, while 70
    // is refused because it falls inside a slot. Testing the lower bound first keeps the unsigned
    // subtraction from wrapping.
    if (offset < nodeAreaStart_ || offset + tma::kNodeSize > nodeAreaEnd_ ||
        (offset - nodeAreaStart_) % tma::kNodeSize != 0)
        ThrowBadFile(offset == 0 ? "an index link is missing" : "a link points outside the node area");
    ReadNodeAt(node, offset);
}

void TBE_File::WriteNode(const TBEFile_Node& node) {
    auto bytes = tma::EncodeNode(node);
    Write(bytes.data(), bytes.size());
}

void TBE_File::WriteNodeAt(const TBEFile_Node& node, unsigned long offset) {
    Modification m(*this);
    Seek(offset);
    WriteNode(node);
    m.Done();
}

// Unlinks the head of the free list, whose parentOffset names the next free node. An empty list is
// first refilled by AllocateMoreNodes; if it is still empty then, no entry record could be moved
// aside and the call throws.
unsigned long TBE_File::TakeFreeNode() {
    Modification m(*this);
    unsigned long node = GetFirstFreeNodeOffset();
    if (node == 0) {
        AllocateMoreNodes(tma::kInitialNodeCount);
        node = GetFirstFreeNodeOffset();
        if (node == 0) ThrowBadFile("no room for more index nodes");
    }
    TBEFile_Node free;
    ReadIndexNode(free, node);
    SetFirstFreeNodeOffset(free.parentOffset);
    m.Done();
    return node;
}

unsigned long TBE_File::NewNode(unsigned long entryOffset) {
    Modification m(*this);
    unsigned long node = TakeFreeNode();
    WriteNodeAt(TBEFile_Node{static_cast<uint32_t>(entryOffset), 0, 0, 0, 0}, node);
    m.Done();
    return node;
}

// Pushes the slot onto the front of the free list. The node gets its link to the old head before
// the header points to it, so the rest of the list stays reachable.
void TBE_File::FreeNode(unsigned long node) {
    Modification m(*this);
    unsigned long head = GetFirstFreeNodeOffset();
    WriteNodeAt(TBEFile_Node{0, static_cast<uint32_t>(head), 0, 0, 0}, node);
    SetFirstFreeNodeOffset(node);
    m.Done();
}

// Hangs a chain that is already linked behind the last free node, or makes it the whole list if
// there is none. A list without repeats has at most one node per slot, which is what the budget is
// sized from.
void TBE_File::AppendFreeNodes(unsigned long first) {
    Modification m(*this);
    unsigned long last = GetFirstFreeNodeOffset();
    if (last == 0) {
        SetFirstFreeNodeOffset(first);
    } else {
        WalkBudget budget(*this, CachedNodeSlots() + 1);
        for (unsigned long next; (next = GetFreeNodesNextNode(last)) != 0; last = next) {
            budget.Step();
            TBEFile_Node check;
            ReadIndexNode(check, next);
        }
        SetFreeNodesNextNode(last, first);
    }
    m.Done();
}

unsigned long TBE_File::IndexToNodeOffset(long i) {
    return GetFirstNodeOffset() + tma::kNodeSize * static_cast<unsigned long>(i);
}

// The division rounds down, because the gap up to the first entry need not be a multiple of 20: 48
// to 40048 gives 2000 nodes, and so does 48 to 40058. A header whose entry offset is still 0 gives
// 0.
unsigned long TBE_File::CountNodes() {
    unsigned long first = GetFirstNodeOffset(), end = GetFirstEntryOffset();
    if (first == 0 || end == 0 || end < first) return 0;
    return (end - first) / tma::kNodeSize;
}

// The node area can grow only into the entry area behind it, so records are moved away from the
// front until 20 * n bytes are gained or none can be moved. Offsets of moved records that were
// read before the call no longer hold.
void TBE_File::AllocateMoreNodes(unsigned long n) {
    Modification m(*this);
    unsigned long n0 = GetFirstNodeOffset();
    unsigned long e0 = GetFirstEntryOffset();
    unsigned long slots = CountNodes();
    unsigned long freed = 0;
    while (freed < tma::kNodeSize * n) {
        unsigned long size = DisplaceFirstEntry();
        if (size == 0) break;
        freed += size;
    }
    // Only whole nodes count: records of 110 bytes in all yield 5 nodes.
    unsigned long e = (GetFirstEntryOffset() - e0) / tma::kNodeSize;
    if (e > 0) {
        // Starts after the last whole slot, not at the old entry offset, because nodes must lie a
        // multiple of 20 from the area's start. If the entries began at 40058, the new nodes begin
        // at 40048.
        unsigned long first = n0 + tma::kNodeSize * slots;
        ByteWriter w;
        for (unsigned long i = 0; i < e; ++i) {
            unsigned long next = i + 1 < e ? first + tma::kNodeSize * (i + 1) : 0;
            w.U32(0).U32(static_cast<uint32_t>(next)).U32(0).U32(0).U32(0);
        }
        Seek(first);
        Write(w.Data().data(), w.Size());
        AppendFreeNodes(first);
    }
    m.Done();
}

// Clears the first record out of the way and returns the bytes gained, or 0 if there is no record,
// its size is 0, or a rebuild has not got further than this point.
unsigned long TBE_File::DisplaceFirstEntry() {
    Modification m(*this);
    unsigned long first = GetFirstEntryOffset();
    unsigned long end = GetEnd();
    if (first + 4 > end) {
        m.Done();
        return 0;
    }
    unsigned long size = ReadEntrySize(first);
    if (size == 0 || (rebuilding_ && first >= rebuildFrontier_)) {
        m.Done();
        return 0;
    }
    // A free record must leave the free list before its bytes become nodes; otherwise
    // GetSpaceFromFreeEntries could still come upon it.
    if (ReadIsEntryEmpty(first)) {
        RemoveEntryFromFreeList(first);
    } else {
        TBE_Entry entry;
        ReadEntry(first, &entry);
        TBEFile_Node forward, reverse;
        // An entry's two ids are the offsets of its index nodes. Both are read and checked before
        // AddEntry writes, so a bad link is found before the record is copied.
        ReadIndexNode(forward, static_cast<unsigned long>(entry.GetEntryID()));
        ReadIndexNode(reverse, static_cast<unsigned long>(entry.GetEntryIDRevIdx()));
        unsigned long moved = AddEntry(entry);
        forward.entryOffset = reverse.entryOffset = static_cast<uint32_t>(moved);
        WriteNodeAt(forward, static_cast<unsigned long>(entry.GetEntryID()));
        WriteNodeAt(reverse, static_cast<unsigned long>(entry.GetEntryIDRevIdx()));
        // AddEntry counted the moved copy as a new entry, so one is taken off to keep the total as
        // it was.
        SetSavedEntryCount(GetSavedEntryCount() - 1);
    }
    // The boundary moves last. Until then the old record counts as part of the entry area, which
    // the range checks in the free-list walk and in ReadEntry require.
    SetFirstEntryOffset(first + size);
    m.Done();
    return size;
}

// ---------------------------------------------------------------------------------------------
// Entry records

unsigned long TBE_File::GetEntrySizeInFile(const TBE_Entry& e) {
    return tma::RecordSizeFor({e.GetEnglish(), e.GetFormalJapanese(), e.GetPoliteJapanese(),
                               e.GetInformalJapanese()});
}

unsigned short TBE_File::ReadEntrySize(unsigned long record) { return ReadU16At(record + tma::kRecSizeAt); }

bool TBE_File::ReadIsEntryEmpty(unsigned long record) { return ReadU16At(record + tma::kRecInUseAt) == 0; }

void TBE_File::WriteEntryIsEmpty(unsigned long record) {
    Modification m(*this);
    WriteU16At(record + tma::kRecInUseAt, 0);
    m.Done();
}

void TBE_File::WriteEntry(const TBE_Entry& e, unsigned long record, unsigned short size) {
    Modification m(*this);
    auto bytes = tma::EncodeRecord({e.GetEnglish(), e.GetFormalJapanese(), e.GetPoliteJapanese(),
                                    e.GetInformalJapanese()},
                                   static_cast<uint32_t>(e.GetEntryID()),
                                   static_cast<uint32_t>(e.GetEntryIDRevIdx()), size);
    Seek(record);
    Write(bytes.data(), bytes.size());
    m.Done();
}

// A record must lie in the entry area and end within the file.
bool TBE_File::RecordCanBeRead(unsigned long record, unsigned long size, unsigned long end) {
    // Comparing with end - record instead of adding record and size avoids overflow, and record <=
    // end, tested first, keeps the subtraction from wrapping.
    return record >= nodeAreaEnd_ && record <= end && size <= end - record;
}

// The returned bytes lie either in the mapping or in `copy`, so the caller must keep `copy` alive
// and finish decoding before anything can replace the mapping.
std::span<const std::uint8_t> TBE_File::ReadRecordBytes(unsigned long record, bool old,
                                                         std::vector<std::uint8_t>& copy) {
    if (!old && record < nodeAreaEnd_) ThrowBadFile("an entry record lies outside the entry area");
    unsigned long end = GetEnd();
    // The size field is read only if its two bytes lie within the file; the test below treats a
    // cut-off field like a record that is too long.
    unsigned long size = record + 2 <= end ? ReadEntrySize(record) : 0;
    if (record + 2 > end || size > end - record) {
        // The record runs past the end of the file: only a rebuild can tell what is left.
        // Closing forgets the path, and the message names the file.
        TBEBadFileErrorException error(path_, "translation memory " + path_ +
                                       ": an entry record runs past the end of the file");
        WriteFailed();
        throw error;
    }
    if (size < 4) ThrowBadFile("an entry record is too short");
    Seek(record);
    if (const unsigned char* mapped = ReadInPlace(size)) return {mapped, size};
    copy.resize(size);
    Read(copy.data(), size);
    return copy;
}

void TBE_File::StoreTexts(const tma::Record& r, TBE_Entry* entry) {
    entry->SetEntryID(static_cast<long>(r.nodeOffset));
    entry->SetEntryIDRevIdx(static_cast<long>(r.nodeOffsetRevIdx));
    entry->SetEnglish(r.texts.english.c_str());
    entry->SetFormalJapanese(r.texts.formal.c_str());
    entry->SetPoliteJapanese(r.texts.polite.c_str());
    entry->SetInformalJapanese(r.texts.informal.c_str());
}

void TBE_File::ReadEntry(unsigned long record, TBE_Entry* entry) {
    std::vector<std::uint8_t> copy;
    auto bytes = ReadRecordBytes(record, false, copy);
    tma::Record r;
    switch (tma::DecodeRecord(bytes, r)) {
        case tma::RecordFault::NotInUse: throw UnsupportedFileVersion(nullptr);
        case tma::RecordFault::Inconsistent: ThrowBadFile("an entry record is inconsistent");
        case tma::RecordFault::None: break;
    }
    StoreTexts(r, entry);
}

void TBE_File::ReadEntry(const TBEFile_Node& node, TBE_Entry* entry) { ReadEntry(node.entryOffset, entry); }

void TBE_File::ReadOldEntry(unsigned long record, TBE_Entry* entry) {
    std::vector<std::uint8_t> copy;
    auto bytes = ReadRecordBytes(record, true, copy);
    tma::Record r;
    if (tma::DecodeOldRecord(bytes, r) != tma::RecordFault::None)
        ThrowBadFile("an old-format record is inconsistent");
    StoreTexts(r, entry);
}

// Stores the texts together with the ids the entry already carries and returns the record's
// offset. No node is changed here, so the caller has to point the index nodes at the record.
unsigned long TBE_File::AddEntry(TBE_Entry& entry) {
    unsigned long needed = GetEntrySizeInFile(entry);
    // The size field has 16 bits; a longer entry cannot be stored (PrepareEntryForAdd refuses
    // it before any write).
    if (needed > tma::kRecMaxSize) ThrowBadFile("an entry is too long for one record");
    Modification m(*this);
    auto size = static_cast<unsigned short>(needed);
    // The size may come back larger than needed when a free record is reused. Writing that larger
    // size keeps record + size pointing at the following record, which DisplaceFirstEntry relies
    // on.
    unsigned long record = GetSpaceForEntry(&size);
    WriteEntry(entry, record, size);
    SetSavedEntryCount(GetSavedEntryCount() + 1);
    m.Done();
    return record;
}

unsigned long TBE_File::GetSpaceForEntry(unsigned short* size) {
    unsigned long record = GetSpaceFromFreeEntries(size);
    return record ? record : AllocateNewSpaceForEntry(*size);
}

// Takes the first free record that is large enough; in a list kept in ascending order by FreeEntry
// that is also the smallest. With 60 bytes needed and free sizes 40, 64 and 100, it unlinks the 64
// and sets *size to 64. Returns 0 if none fits.
unsigned long TBE_File::GetSpaceFromFreeEntries(unsigned short* size) {
    unsigned long prev = 0;
    unsigned long end = GetEnd();
    // No record is shorter than 28 bytes, so a list without repeats cannot have more than end / 28
    // members.
    WalkBudget budget(*this, end / tma::kRecMinSize + 1);
    for (unsigned long record = GetFirstFreeEntryOffset(); record != 0;) {
        budget.Step();
        if (!RecordCanBeRead(record, tma::kRecMinSize, end)) ThrowBadFile("a free record lies outside the entry area");
        unsigned short own = ReadEntrySize(record);
        unsigned long next = ReadNextFreeEntry(record);
        if (own >= *size) {
            if (!RecordCanBeRead(record, own, end)) ThrowBadFile("a free record runs past the end of the file");
            Modification m(*this);
            if (prev)
                SetNextFreeEntry(prev, next);
            else
                SetFirstFreeEntryOffset(next);
            m.Done();
            *size = own;
            return record;
        }
        prev = record;
        record = next;
    }
    return 0;
}

// Appends at the end of the file; GetEnd flushes first, so output still in the buffer is counted.
// The whole space is written at once, with its size and in-use fields set, before WriteEntry fills
// it. The size includes those four leading bytes and must be at least 4.
unsigned long TBE_File::AllocateNewSpaceForEntry(unsigned short size) {
    Modification m(*this);
    unsigned long record = GetEnd();
    ByteWriter w;
    w.U16(size).U16(1).Zeros(size - 4u);
    Seek(record);
    Write(w.Data().data(), w.Size());
    SetSavedFileSize(record + size);
    m.Done();
    return record;
}

// Links the record in front of the first free one that is at least as large, which keeps the list
// ascending. A record of 64 bytes freed into 40, 64, 100 goes between the 40 and the older 64. The
// saved entry count is not changed here.
void TBE_File::FreeEntry(unsigned long record) {
    Modification m(*this);
    WriteEntryIsEmpty(record);
    unsigned short s = ReadEntrySize(record);
    unsigned long end = GetEnd();
    WalkBudget budget(*this, end / tma::kRecMinSize + 1);
    unsigned long prev = 0;
    unsigned long cur = GetFirstFreeEntryOffset();
    while (cur != 0) {
        budget.Step();
        if (!RecordCanBeRead(cur, tma::kRecMinSize, end)) ThrowBadFile("a free record lies outside the entry area");
        if (cur == record) ThrowBadFile("a record is freed twice");
        if (ReadEntrySize(cur) >= s) break;
        prev = cur;
        cur = ReadNextFreeEntry(cur);
    }
    // The record gets its own link before another one leads to it, so the tail of the list is not
    // lost.
    SetNextFreeEntry(record, cur);
    if (prev)
        SetNextFreeEntry(prev, record);
    else
        SetFirstFreeEntryOffset(record);
    m.Done();
}

// Walks from the head because the links run one way and the predecessor has to be changed. A
// record that is not in the list causes no change and no error.
void TBE_File::RemoveEntryFromFreeList(unsigned long record) {
    unsigned long end = GetEnd();
    WalkBudget budget(*this, end / tma::kRecMinSize + 1);
    unsigned long prev = 0;
    for (unsigned long cur = GetFirstFreeEntryOffset(); cur != 0;) {
        budget.Step();
        if (!RecordCanBeRead(cur, tma::kRecMinSize, end)) ThrowBadFile("a free record lies outside the entry area");
        unsigned long next = ReadNextFreeEntry(cur);
        if (cur == record) {
            Modification m(*this);
            if (prev)
                SetNextFreeEntry(prev, next);
            else
                SetFirstFreeEntryOffset(next);
            m.Done();
            return;
        }
        prev = cur;
        cur = next;
    }
}

// Follows the old format's free list and marks its records as not in use. The mark covers bytes 2
// and 3 only, so the link at byte 4 can still be read afterwards; the list is not relinked.
void TBE_File::ResetFreeEntries() {
    Modification m(*this);
    unsigned long end = GetEnd();
    WalkBudget budget(*this, end / 8 + 1);
    for (unsigned long cur = GetFirstFreeOldEntryOffset(); cur != 0;) {
        budget.Step();
        if (cur + 8 > end) ThrowBadFile("a free record lies outside the file");
        WriteEntryIsEmpty(cur);
        cur = ReadNextFreeEntry(cur);
    }
    m.Done();
}

// Sets both directions, node to record and record to node, so the two agree. Only the node's entry
// field is written; its place in the tree stays as it is.
void TBE_File::SetEntryOffsetInNode(unsigned long node, unsigned long record) {
    Modification m(*this);
    DoWriteTBEOffset(node + tma::kNodeEntryAt, record);
    SetNodeOffsetInEntry(record, node);
    m.Done();
}

// ---------------------------------------------------------------------------------------------
// A new file

void TBE_File::InitializeHeader() {
    tma::Header h;
    h.updateFlag = 1;
    auto bytes = tma::EncodeHeader(h);
    Seek(0);
    Write(bytes.data(), bytes.size());
    nodeAreaStart_ = h.firstNodeOffset;
    nodeAreaEnd_ = 0;
}

// Chains the slots in file order through their parent field: 48 leads to 68, 68 to 88, and the
// last holds 0. The result is the offset just past the area, 48 + 20 * 2000 = 40048 for a new
// file.
unsigned long TBE_File::InitializeNodes(unsigned long n) {
    Modification m(*this);
    unsigned long first = GetFirstNodeOffset();
    ByteWriter w;
    for (unsigned long i = 0; i < n; ++i) {
        unsigned long next = i + 1 < n ? first + tma::kNodeSize * (i + 1) : 0;
        w.U32(0).U32(static_cast<uint32_t>(next)).U32(0).U32(0).U32(0);
    }
    Seek(first);
    Write(w.Data().data(), w.Size());
    SetFirstFreeNodeOffset(n ? first : 0);
    m.Done();
    return first + tma::kNodeSize * n;
}

// The order matters: InitializeNodes reads the first node offset from the header, and the entry
// offset is known only once the nodes are laid out. The update flag is cleared after all other
// fields are written, and the flush comes last.
void TBE_File::InitializeNewArchive() {
    InitializeHeader();
    ResetAndStartUpdate();
    SetSavedFileSize(0);
    unsigned long end = InitializeNodes(tma::kInitialNodeCount);
    SetFirstEntryOffset(end);
    SetSavedFileSize(end);
    EndUpdate();
    Flush();
}
