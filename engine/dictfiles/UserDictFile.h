// An open user dictionary file: header, description, block bitmap and first-word index, and the
// locks through which every reader and writer of the file goes.
//
// Several processes open one file at once (the engine, the dictionary editor, the translation
// server). The first read lock of an opener reloads map and index when another opener has
// written since (the change counter moved); a write lock takes the file for this process
// alone (an advisory fcntl lock) and brings map and index up to date first, so a writer never
// allocates from a stale map. Map and index are derived data: a missing or damaged one is
// rebuilt from the blocks and written back.
#pragma once

#include "engine/dictfiles/UserDictFormat.h"
#include "engine/linguistics/DictionaryInterfaces.h"

#include <fcntl.h>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace ud35 {

// One first-word record of the index: a key and the ids of its entries in entry order.
struct fword_t {
    std::string key;
    std::vector<std::uint32_t> ids;
};
using Bucket = std::vector<fword_t>;  // in key order

class ud_t : public Dictionary<Entry_EX>::LockingInterface_ {
public:
    // Opens the user dictionary in `stream` (not owned), creating a new one in an empty
    // stream opened for writing. Throws NotAUserDictionaryFile, a result code (unsigned short)
    // or a FileException.
    explicit ud_t(std::FILE* stream);
    ~ud_t() override;
    ud_t(const ud_t&) = delete;
    ud_t& operator=(const ud_t&) = delete;

    // Counted locks; the hooks run on the first take and the last release.
    void TakeReadLock();
    void ReleaseReadLock();
    void TakeWriteLock();
    void ReleaseWriteLock();
    unsigned ReadCount() const { return fReadCount; }
    unsigned WriteCount() const { return fWriteCount; }

    // What the first read lock does: reload map and index when another opener changed the
    // file, rebuilding what is damaged. Look-ups call it again while entries hold the read
    // lock, so that a long-lived reader (the editor) still sees other openers' words.
    void Refresh();

    // Keeps other processes' writers out for a scope (a look-up walking several records), so
    // that it never reads an entry half written. Nests; taken before the read lock.
    void BeginShared();
    void EndShared();

    // Raised whenever map and index were reloaded from a file another opener changed: views
    // built over the entries (the entry-group maps) rebuild themselves when it moves.
    std::uint64_t Generation() const { return fGeneration; }

    // Whether the stream may be written.
    bool Writable() const { return fWritable; }

    // Header words 12 and 16 to 0 before blocks change (a writer holds the write lock).
    void InvalidateDerived();
    void WriteGroupCount();

    // Raw access at an absolute position, with the error conventions of the file layer.
    void ReadAt(std::uint32_t pos, void* buffer, std::size_t n);
    void WriteAt(std::uint32_t pos, const void* buffer, std::size_t n);
    std::uint32_t ReadWord(std::uint32_t pos);
    void WriteWord(std::uint32_t pos, std::uint32_t value);
    std::uint64_t FileLength();
    void Flush();
    // Makes the file at least `end` bytes long, so that what is written below that end later
    // needs no more room on the disk. Throws FileNoSpaceError, leaving the file as it was,
    // when the disk (or the process's file-size limit) has no room.
    void ReserveTo(std::uint64_t end);
    // Bytes the index takes in the file as it stands in memory.
    std::uint64_t IndexBytes() const;
    // Where map and index end for a block area of `blocks` blocks and an index of `indexBytes`.
    std::uint64_t EndOfDerived(std::uint32_t blocks, std::uint64_t indexBytes) const;

    std::uint16_t ReadMap();
    std::uint16_t ReadIndex();
    void WriteMap();
    void WriteIndex();
    std::uint32_t ReadChangeCount();
    void WriteChangeCount();
    std::uint16_t RebuildMaxgroup();
    void FreeIndex() { buckets.clear(); }
    void FreeMap() { map.clear(); }
    bool MapLoaded() const { return !map.empty(); }
    bool IndexLoaded() const { return !buckets.empty(); }

    std::uint32_t BucketOf(const std::string& key) const;

    // Fields, as the header and block 0 hold them.
    std::uint32_t changeCount = 0;
    std::FILE* stream = nullptr;
    std::string description;
    std::string name = kFileName;
    std::uint32_t bucketCount = 0;
    std::vector<Bucket> buckets;  // empty when no index is loaded
    std::uint32_t blockCount = 0;
    std::uint32_t groupCount = 0;
    std::vector<std::uint8_t> map;  // capacity a multiple of 32; empty when no map is loaded
    std::uint32_t descriptionPos = 0;
    std::uint32_t blockAreaPos = 0;
    std::uint32_t mapPos = 0;
    std::uint32_t indexPos = 0;
    bool blockCountChanged = false;
    bool indexChanged = false;
    std::uint32_t walkingLookups = 0;

private:
    void AcquiredReadLock() override;
    void AcquiredWriteLock() override;
    void AboutToReleaseReadLock() override;
    void AboutToReleaseWriteLock() override;

    void UDOpenBasic();
    void HandleCreate(const char* description);
    void WriteUDSkeleton();
    std::uint16_t ReadFileHeader(std::uint32_t version);
    std::uint16_t ReadDescrip();
    std::uint16_t ReadDataBlockHeader();
    // Under the write lock: whatever of map, index and group count the file does not hold
    // intact is rebuilt from the blocks; the release writes it back.
    void LoadOrRebuild();
    std::uint16_t CountGroups();
    void ForgetPosition(std::uint32_t field, std::uint32_t& position);
    void RebuildMap();
    void RebuildIndex();
    void GrowMap(std::uint32_t bytes);

    void OsLock(short type);
    void OsUnlock();
    // Leaves the file locked for reading while a shared scope is open, else unlocked.
    void OsRelease();
    [[noreturn]] void ThrowIO(bool isRead);

    std::recursive_mutex fMutex;
    unsigned fReadCount = 0;
    unsigned fWriteCount = 0;
    int fOsLock = F_UNLCK;  // F_RDLCK / F_WRLCK held by this opener, F_UNLCK for none (F_RDLCK may be 0)
    unsigned fSharedScopes = 0;
    bool fWritable = false;
    std::uint64_t fGeneration = 0;
};

class UDSharedScope {
public:
    explicit UDSharedScope(ud_t& file) : fFile(file) { fFile.BeginShared(); }
    ~UDSharedScope() { fFile.EndShared(); }
    UDSharedScope(const UDSharedScope&) = delete;
    UDSharedScope& operator=(const UDSharedScope&) = delete;

private:
    ud_t& fFile;
};

// Read locks on several files for a scope, released in list order.
class SimpleFileLocker_READ {
public:
    explicit SimpleFileLocker_READ(ud_t* file) : fFile(file) {
        if (fFile) fFile->TakeReadLock();
    }
    ~SimpleFileLocker_READ() {
        if (fFile) fFile->ReleaseReadLock();
    }
    SimpleFileLocker_READ(const SimpleFileLocker_READ&) = delete;
    SimpleFileLocker_READ& operator=(const SimpleFileLocker_READ&) = delete;

private:
    ud_t* fFile;
};

// A write lock for a scope. A failing release while another exception is on its way is
// swallowed: the first failure is the one the caller sees.
class UDWriteLocker {
public:
    explicit UDWriteLocker(ud_t& file) : fFile(file) { fFile.TakeWriteLock(); }
    ~UDWriteLocker() noexcept(false);
    UDWriteLocker(const UDWriteLocker&) = delete;
    UDWriteLocker& operator=(const UDWriteLocker&) = delete;

private:
    ud_t& fFile;
    int fUncaught = std::uncaught_exceptions();
};

}  // namespace ud35
