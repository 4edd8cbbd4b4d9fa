// A translation-memory file: the storage of its header, nodes and entry records, the two
// Patricia-tree indexes over the entries' English keys, and its life cycle (open, check,
// rebuild, convert from the old format).
//
// Nothing is cached: every field access is a seek and a read or write on the file (reads
// through a shared mapping of it), so the file on disk is always the only copy. Every change
// runs inside the update protocol, which keeps the header's update flag set while a change is
// under way; an interrupted change leaves it set and the next opening asks for a rebuild.
#pragma once

#include "engine/dictfiles/MappedFile.h"
#include "engine/lookup/Array.h"
#include "engine/linguistics/Extent.h"
#include "engine/lookup/TBEFileLayout.h"
#include "engine/lookup/TBE_Entry.h"
#include "engine/tokens/FileUtils.h"
#include "platform/ByteCursor.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <set>
#include <string>
#include <memory>
#include <vector>

#include <sys/stat.h>

class TBE_File;

// 1 refuses an old-format file, 2 converts it; any other value leaves it alone.
using UserChoice = int;
inline constexpr UserChoice kRefuseOldFormat = 1;
inline constexpr UserChoice kConvertOldFormat = 2;

// Progress of long operations: Begin once, Update per record, End with Begin's token (also
// when the operation fails). The base class shows nothing.
class TBE_BusyIndicator {
public:
    virtual ~TBE_BusyIndicator() = default;
    virtual long Begin() { return 0; }
    virtual void End(unsigned long /*token*/) {}
    virtual void Update() {}
};

// What the file asks of its owner when it cannot decide alone.
class TBEFile_Helper {
public:
    enum eTBEFileErrors { kUnreadableRecordDuringRebuild = 5 };

    virtual ~TBEFile_Helper() = default;
    // 1 means: go on. The base class refuses (TBE_File::TBEFileNotOpenErrorException).
    virtual int HandleError(eTBEFileErrors code, const char* text1, const char* text2,
                            const char* text3, const char* text4);
    // Asked by Open when the file needs a rebuild; a helper that wants one calls
    // file->HandleRebuild(choice). The base class leaves the file as it is.
    virtual void HandleRebuildDialog(TBE_File* file, const char* path, UserChoice choice);
};

extern TBE_BusyIndicator sDefaultTBE_BusyIndicator;
extern TBEFile_Helper sDefaultTBEFile_HelperObj;

class TBE_File : public virtual SimpleFileLock_ {
public:
    // Every error about a memory is a file-data error naming its file (empty when none is
    // known); the message is worded in full by the thrower.
    struct TBEFileError : platform::FileDataError {
        TBEFileError(std::string file, const std::string& message)
            : FileDataError(Worded{}, std::move(file), message) {}
        explicit TBEFileError(const std::string& message) : TBEFileError({}, message) {}
    };
    struct TBEBadFileErrorException : TBEFileError {
        using TBEFileError::TBEFileError;
    };
    struct TBEFileNotOpenErrorException : TBEFileError {
        using TBEFileError::TBEFileError;
    };
    struct TBEFileAlreadyExistErrorException : TBEFileError {
        using TBEFileError::TBEFileError;
    };
    struct TBEOldArchiveFormatErrorException : TBEFileError {
        using TBEFileError::TBEFileError;
    };
    struct TBEWrongCharacterSetErrorException : TBEFileError {
        using TBEFileError::TBEFileError;
    };

    TBE_File();
    TBE_File(TBE_BusyIndicator* busy, TBEFile_Helper* helper);
    ~TBE_File() override;
    TBE_File(const TBE_File&) = delete;
    TBE_File& operator=(const TBE_File&) = delete;

    // --- life cycle ---
    void Open(const FFSSpec& spec, bool writable, UserChoice choice);
    void InitializeNewArchive();
    bool VerifyHeader(bool& needsRebuild);
    bool CompatibleCharacterSet();
    void DoCleanup();
    bool HandleRebuild(UserChoice choice);
    bool RebuildIndex();
    bool AddFileEntriesToIndex(unsigned long count, unsigned long first);
    bool AddFileEntryToIndex(unsigned long record);
    unsigned long FindFirstNonEmptyEntry(unsigned long record);
    bool VerifyEntryInFile(unsigned long record);
    bool ConvertOldTMAToNewTMA();
    bool CopyOldTMAToNewTMA() { return false; }
    bool OverWriteIt();
    bool CancelIt();

    const std::string& GetPath() const { return path_; }
    bool IsWritable() const { return writable_; }

    // --- raw input and output ---
    void Seek(unsigned long offset);
    void Read(void* buffer, unsigned long length);
    void Write(const void* data, unsigned long length);
    void Flush();
    unsigned long GetEnd();
    bool Ready() const { return stream_ != nullptr; }

    unsigned long DoReadTBEOffset(unsigned long offset);
    void DoWriteTBEOffset(unsigned long offset, unsigned long value);
    unsigned short ReadU16At(unsigned long offset);
    void WriteU16At(unsigned long offset, unsigned short value);

    unsigned short GetVersion() { return ReadU16At(tma::kVersionAt); }
    unsigned long GetFirstNodeOffset() { return DoReadTBEOffset(tma::kFirstNodeOffsetAt); }
    void SetFirstNodeOffset(unsigned long v) { DoWriteTBEOffset(tma::kFirstNodeOffsetAt, v); }
    unsigned long GetFirstEntryOffset() { return DoReadTBEOffset(tma::kFirstEntryOffsetAt); }
    void SetFirstEntryOffset(unsigned long v) { DoWriteTBEOffset(tma::kFirstEntryOffsetAt, v); }
    unsigned long GetPatriciaHeadOffset() { return DoReadTBEOffset(tma::kPatriciaHeadAt); }
    void SetPatriciaHeadOffset(unsigned long v) { DoWriteTBEOffset(tma::kPatriciaHeadAt, v); }
    unsigned long GetPatriciaHeadOffsetRevIdx() { return DoReadTBEOffset(tma::kPatriciaHeadRevIdxAt); }
    void SetPatriciaHeadOffsetRevIdx(unsigned long v) { DoWriteTBEOffset(tma::kPatriciaHeadRevIdxAt, v); }
    unsigned long GetBinaryHeadOffset() { return DoReadTBEOffset(tma::kBinaryHeadAt); }
    void SetBinaryHeadOffset(unsigned long v) { DoWriteTBEOffset(tma::kBinaryHeadAt, v); }
    unsigned long GetFirstFreeNodeOffset() { return DoReadTBEOffset(tma::kFirstFreeNodeAt); }
    void SetFirstFreeNodeOffset(unsigned long v) { DoWriteTBEOffset(tma::kFirstFreeNodeAt, v); }
    unsigned long GetFirstFreeOldEntryOffset() { return DoReadTBEOffset(tma::kOldFirstFreeRecordAt); }
    unsigned long GetFirstFreeEntryOffset() { return DoReadTBEOffset(tma::kFirstFreeEntryAt); }
    void SetFirstFreeEntryOffset(unsigned long v) { DoWriteTBEOffset(tma::kFirstFreeEntryAt, v); }
    unsigned long GetSavedFileSize() { return DoReadTBEOffset(tma::kSavedFileSizeAt); }
    void SetSavedFileSize(unsigned long v) { DoWriteTBEOffset(tma::kSavedFileSizeAt, v); }
    unsigned long GetSavedEntryCount() { return DoReadTBEOffset(tma::kSavedEntryCountAt); }
    void SetSavedEntryCount(unsigned long v) { DoWriteTBEOffset(tma::kSavedEntryCountAt, v); }
    unsigned long GetPatriciaParent(unsigned long node) { return DoReadTBEOffset(node + 4); }
    unsigned long GetPatriciaLeft(unsigned long node) { return DoReadTBEOffset(node + 8); }
    unsigned long GetPatriciaRight(unsigned long node) { return DoReadTBEOffset(node + 12); }
    unsigned long GetFreeNodesNextNode(unsigned long node) { return DoReadTBEOffset(node + 4); }
    void SetFreeNodesNextNode(unsigned long node, unsigned long next) { DoWriteTBEOffset(node + 4, next); }
    void SetNodeOffsetInEntry(unsigned long record, unsigned long node) { DoWriteTBEOffset(record + 4, node); }
    void SetNodeOffsetInEntryRevIdx(unsigned long record, unsigned long node) { DoWriteTBEOffset(record + 8, node); }
    unsigned long ReadNextFreeEntry(unsigned long record) { return DoReadTBEOffset(record + 4); }
    void SetNextFreeEntry(unsigned long record, unsigned long next) { DoWriteTBEOffset(record + 4, next); }

    // --- update protocol ---
    void StartUpdate();
    void EndUpdate();
    void ResetAndStartUpdate();
    void IndexMayBeBad();
    bool InUpdate();

    // --- nodes ---
    void ReadNode(TBEFile_Node& node);
    void ReadNodeAt(TBEFile_Node& node, unsigned long offset);
    void WriteNode(const TBEFile_Node& node);
    void WriteNodeAt(const TBEFile_Node& node, unsigned long offset);
    unsigned long NewNode(unsigned long entryOffset);
    unsigned long TakeFreeNode();
    void FreeNode(unsigned long node);
    void AppendFreeNodes(unsigned long first);
    unsigned long IndexToNodeOffset(long i);
    unsigned long CountNodes();
    void AllocateMoreNodes(unsigned long n);
    unsigned long DisplaceFirstEntry();

    // --- entry records ---
    static unsigned long GetEntrySizeInFile(const TBE_Entry& entry);
    unsigned short ReadEntrySize(unsigned long record);
    bool ReadIsEntryEmpty(unsigned long record);
    void WriteEntryIsEmpty(unsigned long record);
    void WriteEntry(const TBE_Entry& entry, unsigned long record, unsigned short size);
    void ReadEntry(unsigned long record, TBE_Entry* entry);
    void ReadEntry(const TBEFile_Node& node, TBE_Entry* entry);
    void ReadOldEntry(unsigned long record, TBE_Entry* entry);
    unsigned long AddEntry(TBE_Entry& entry);
    unsigned long GetSpaceForEntry(unsigned short* size);
    unsigned long GetSpaceFromFreeEntries(unsigned short* size);
    unsigned long AllocateNewSpaceForEntry(unsigned short size);
    void FreeEntry(unsigned long record);
    void RemoveEntryFromFreeList(unsigned long record);
    void ResetFreeEntries();
    void SetEntryOffsetInNode(unsigned long node, unsigned long record);

    void InitializeHeader();
    unsigned long InitializeNodes(unsigned long n);

    // --- the indexes ---
    static bool PrepareEntryForAdd(TBE_Entry& entry);
    bool GetExactMatchEntry(std::string& key, TBE_Entry& entry, bool forward);
    bool GetPrefixMatchEntry(std::string& key, TBE_Entry& entry);
    bool GetSuffixMatchEntry(std::string& key, TBE_Entry& entry);
    bool Empty();
    bool MoreThanOneEntry();
    unsigned long CountEntries();
    unsigned long CountEntriesInFile();
    bool GetFirstAlphabeticEntry(TBE_Entry& entry);
    bool GetLastAlphabeticEntry(TBE_Entry& entry);
    bool GetNextAlphabeticEntry(TBE_Entry& entry);
    bool GetPrevAlphabeticEntry(TBE_Entry& entry);
    bool Add(std::string english, TBE_Entry& entry);
    bool Update(TBE_Entry& entry);
    bool Remove(TBE_Entry& entry);

    unsigned long PatriciaGetLinkNode(const TBE_Entry& entry, bool forward);
    bool PatriciaGetLeftmost(unsigned long node, TBE_Entry* entry);
    bool PatriciaGetRightmost(unsigned long node, TBE_Entry* entry);
    bool PatriciaFindLeftEnclosingAncestor(unsigned long node, unsigned long* ancestor);
    bool PatriciaFindRightEnclosingAncestor(unsigned long node, unsigned long* ancestor);
    bool PatriciaHasRealLeftChild(unsigned long node);
    bool PatriciaHasRealRightChild(unsigned long node);
    bool PatriciaIsLeftChild(unsigned long node);
    bool PatriciaHasNoChildren(unsigned long node);
    unsigned long CountEntriesInPatriciaSubTree(unsigned long node);

    // --- number substitution ---
    bool AutomaticNumberSubstitutions(const std::string& key, TBE_Entry& entry, int politeness);
    bool ReplaceNumbersInEntry(const std::string& key, TBE_Entry& entry, int politeness);

    // --- fuzzy matching ---
    bool GetFuzzyMatchEntryList(std::string& key, Array<TBE_Entry>& out, Array<unsigned long>& seen,
                                unsigned short fuzziness, bool forward);
    bool FindNeighborHoodMatches(const std::string& key, TBE_Entry& start, Array<TBE_Entry>& out,
                                 Array<unsigned long>& seen, unsigned short fuzziness);
    void GetNeighborHoodCandidates(const std::string& key, Array<TBE_Entry>& out,
                                   Array<unsigned long>& seen, unsigned short fuzziness);
    static bool FuzzyMatchStrings(const std::string& key, const std::string& candidate,
                                  unsigned short fuzziness);

    // The read side of the file lock, held for a scope. Every reading member takes it; a caller
    // that asks several questions in a row may hold it around them all, so that they share one
    // file lock and one look at the file's length instead of taking one each.
    class ReadLock;

private:
    class WriteLock;
    class Modification;
    class WalkBudget;
    struct SearchResult {
        unsigned long found = 0;  // the node whose entry the search designates
        unsigned long link = 0;   // the node whose link led there
    };

    void AcquireReadSide();
    void ReleaseReadSide();
    void AcquireWriteSide();
    void ReleaseWriteSide();
    void WriteFailed() noexcept;
    [[noreturn]] void ThrowBadFile(const char* what);
    [[noreturn]] void ThrowNotOpen() const;
    void RefreshNodeArea();
    // Node slots by the bounds last read; the step limit of walks over links.
    unsigned long CachedNodeSlots() const {
        return nodeAreaEnd_ > nodeAreaStart_ ? (nodeAreaEnd_ - nodeAreaStart_) / tma::kNodeSize : 0;
    }
    void ReadIndexNode(TBEFile_Node& node, unsigned long offset);
    bool RecordCanBeRead(unsigned long record, unsigned long size, unsigned long end);
    // The record's bytes, in place in the mapping (valid until the next call on the file) or
    // read into `copy`.
    std::span<const std::uint8_t> ReadRecordBytes(unsigned long record, bool old, std::vector<std::uint8_t>& copy);
    void StoreTexts(const tma::Record& record, TBE_Entry* entry);
    void OpenStream(int fd, bool writable);
    void SwitchStream(std::FILE* to) { stream_ = to; }

    SearchResult Search(unsigned long root, const std::string& key, bool forward);
    // Normalises the key and reads the entry the search for it ends at; false for an empty
    // key or index.
    bool SearchedEntry(std::string& key, bool forward, TBE_Entry& entry);
    bool PatriciaGetExtreme(unsigned long node, TBE_Entry* entry, bool leftmost);
    bool PatriciaFindEnclosingAncestor(unsigned long node, unsigned long* ancestor, bool left);
    std::string KeyOfRecord(unsigned long record);
    void DoAddFirstEntry(TBE_Entry& entry);
    void DoAddNodeForFirstEntry(unsigned long record);
    void DoAddNodeForFirstEntryRevIdx(unsigned long record);
    void DoAddNodeForFirstEntryIn(unsigned long record, bool forward);
    long DoAddEntry(std::string& key, TBE_Entry& entry);
    void DoAddEntryRevIdx(std::string& key, TBE_Entry& entry);
    unsigned long FindEntry(std::string& key, TBE_Entry& entry);
    void PatriciaInsertNode(unsigned long node, const std::string& key, const TBE_Entry& found,
                            bool forward);
    void PatriciaInsertAtBit(unsigned long node, const std::string& key, unsigned long bit,
                             bool forward);
    void SetPatriciaLinks(unsigned long node, unsigned long parent, unsigned long bit,
                          unsigned long left, unsigned long right, bool isLeftChild, bool forward);
    void PatriciaAdjustLinkOfParent(unsigned long node, unsigned long parent, bool isLeftChild,
                                    bool forward);
    void SetPatriciaParent(unsigned long node, unsigned long parent);
    void PatriciaReplaceLink(unsigned long node, unsigned long oldTarget, unsigned long newTarget);
    void TradeEntries(unsigned long a, unsigned long b, bool forward);
    void PatriciaRemoveSelfRefNode(unsigned long node, bool forward);
    void PatriciaPromoteChild(unsigned long node, unsigned long child, bool forward);
    void PatriciaRemoveChild(unsigned long parent, unsigned long node, bool forward);
    bool NextOrPrev(TBE_Entry& entry, bool next);
    bool IsRealChild(unsigned long node, const TBEFile_Node& of, unsigned long target);
    void WriteFreeTail(unsigned long from, unsigned long end);

    FFSSpec fileSpec_;
    bool writable_ = false;
    std::string path_;
    std::FILE* stream_ = nullptr;
    bool pendingWrites_ = false;  // written since the stream last pushed its buffer out
    // Where the next read or write goes; the stream itself stands there only after a write.
    unsigned long position_ = 0;
    bool streamAtPosition_ = false;

    // Reads go through a shared read-only mapping of the file, which shows every write, of
    // this process or another, as soon as it reaches the file: no copy can go stale. Bytes
    // are taken from it only below readableEnd_, the file's length as last learned under the
    // lock (or after a write of this process), so a file another process shortened is never
    // read past its end through the mapping. Where the system cannot map the file, reads go
    // to the descriptor.
    bool MapFile(unsigned long length);
    // Read without a copy: the next `length` bytes at the position, in place in the mapping
    // and valid until the next call on the file; null when they are not mapped, and the
    // caller then reads them with Read.
    const unsigned char* ReadInPlace(unsigned long length);
    void LearnEnd();
    const unsigned char* MappedBytes(unsigned long offset, unsigned long length) const {
        return mapping_ && mappedStream_ == stream_ && length <= readableEnd_ && offset <= readableEnd_ - length
                   ? mapping_->bytes().data() + offset
                   : nullptr;
    }
    void DropMapping();
    std::unique_ptr<dictfile::MappedFile> mapping_;
    // The stream that mapping_ and readableEnd_ describe; the system refused to map it.
    std::FILE* mappedStream_ = nullptr;
    bool mappingRefused_ = false;
    dev_t mappedDevice_ = 0;
    ino_t mappedInode_ = 0;
    unsigned long readableEnd_ = 0;
    // readableEnd_ is the file's length: learned under the lock held now, and nothing written
    // since.
    bool endKnown_ = false;
    long updateDepth_ = 0;
    bool rebuilding_ = false;
    TBE_BusyIndicator* busyIndicator_;
    TBEFile_Helper* fileHelper_;

    // Bounds of the node area, read afresh whenever the outermost lock is taken.
    unsigned long nodeAreaStart_ = 0;
    unsigned long nodeAreaEnd_ = 0;
    std::recursive_mutex lockMutex_;
    void HoldFileLock(int operation);
    void KnownRecordStarts(unsigned long firstEntry);
    bool RecordStartsAt(unsigned long record, unsigned long end);
    // Record offsets the index held before a rebuild began.
    std::set<unsigned long> knownRecords_;
    unsigned long readCount_ = 0;
    unsigned long writeCount_ = 0;
    // Records before this offset have been handled by the running rebuild; the node area may
    // only grow over those.
    unsigned long rebuildFrontier_ = 0;
    // The converted copy of an old-format file while it waits beside it.
    std::string convertedPath_;
};

class TBE_File::ReadLock {
public:
    explicit ReadLock(TBE_File& f) : f_(f) { f_.AcquireReadSide(); }
    ~ReadLock() { f_.ReleaseReadSide(); }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

private:
    TBE_File& f_;
};
