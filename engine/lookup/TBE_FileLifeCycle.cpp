// Opening, checking, rebuilding and converting a translation-memory file.
#include "engine/lookup/TBE_File.h"

#include "engine/lookup/TBE_FileInternal.h"
#include "platform/Paths.h"

#include <cerrno>
#include <filesystem>
#include <unistd.h>

// Takes over the descriptor: on success it belongs to stream_ and is closed with it, on failure it
// is closed here, so the caller must not close it in either case.
void TBE_File::OpenStream(int fd, bool writable) {
    stream_ = ::fdopen(fd, writable ? "rb+" : "rb");
    DropMapping();
    streamAtPosition_ = false;
    if (!stream_) {
        // close can change errno, so the value is kept across it and put back before the error is
        // thrown.
        int err = errno;
        ::close(fd);
        errno = err;
        FileException::ThrowLastError(path_.c_str());
    }
}

// Closes whatever was open, then opens, checks and if needed repairs or converts the file. The
// checks run in a fixed order: a header must exist before VerifyHeader, and a rebuild is tried
// only on a header and character set that passed.
void TBE_File::Open(const FFSSpec& spec, bool writable, UserChoice choice) {
    DoCleanup();
    try {
        path_ = NameFromFSSpec(spec);
        fileSpec_ = spec;
        writable_ = writable;
        int fd;
        if (writable) {
            // A file that cannot be opened for writing is tried again for reading. writable_ then
            // records what was obtained, not what was asked for.
            try {
                fd = OpenReadWrite(spec);
            } catch (const FileException&) {
                fd = OpenReadOnly(spec);
                writable_ = false;
            }
        } else {
            fd = OpenReadOnly(spec);
        }
        OpenStream(fd, writable_);
        updateDepth_ = 0;
        // An empty file has no header to check, so a new archive is set up in it before
        // VerifyHeader reads the version.
        if (GetEnd() == 0) InitializeNewArchive();
        bool needsRebuild = false;
        if (!VerifyHeader(needsRebuild)) ThrowBadFile("the header is not usable");
        if (!CompatibleCharacterSet())
            throw TBEWrongCharacterSetErrorException(path_, "translation memory " + path_ +
                                                     ": the texts are not in Shift-JIS");
        RefreshNodeArea();
        // An update flag still set means a modification never reached its end, so the index is
        // rebuilt even when every header field looks right.
        if (needsRebuild || InUpdate()) fileHelper_->HandleRebuildDialog(this, path_.c_str(), choice);
        // A failed RebuildIndex ends in DoCleanup, which leaves stream_ null; nothing may be read
        // from the file after that.
        if (!stream_) ThrowBadFile("the file could not be repaired");
        // Every reader expects the current format; a file left in the old one cannot be used.
        if (GetVersion() <= tma::kLastOldVersion)
            throw TBEOldArchiveFormatErrorException(path_, "translation memory " + path_ +
                                                    " is in the old format");
        // A rebuild or conversion can move the first entry offset, so the node area taken before
        // it no longer holds.
        RefreshNodeArea();
    } catch (const TBEFileAlreadyExistErrorException& e) {
        // Unlike the handler below, this one leaves path_ and the stream as they are; OverWriteIt
        // builds its new name from path_.
        throw TBEFileAlreadyExistErrorException(e.file(), e.what());
    } catch (...) {
        // DoCleanup throws when fclose fails. That second error is dropped so that the caller gets
        // the one that stopped the opening.
        try {
            DoCleanup();
        } catch (...) {
        }
        throw;
    }
}

// Sorts damage into two kinds: false means the header cannot be used at all, while true with
// needsRebuild set means the index is doubtful but can be made again from the records.
bool TBE_File::VerifyHeader(bool& needsRebuild) {
    needsRebuild = false;
    try {
        unsigned short version = GetVersion();
        if (version > tma::kCurrentVersion) return false;
        // The checks below apply to the current layout, so an old file is passed on at once;
        // HandleRebuild decides by the user's choice whether to convert it.
        if (version <= tma::kLastOldVersion) {
            needsRebuild = true;
            return true;
        }
        unsigned long end = GetEnd();
        if (end < tma::kHeaderSize + 1) return false;
        if (GetSavedFileSize() != end) {
            // A change cut short while it appended leaves the length unrecorded; the records
            // are still there for a rebuild. Without the flag the file is not ours to guess at.
            if (!InUpdate()) return false;
            needsRebuild = true;
        }
        // Zero stands for an offset that is not set. A set one must lie inside the file, with the
        // nodes before the entries; RebuildIndex starts from the entry offset, so a wrong one
        // cannot be repaired and refuses the file.
        unsigned long first = GetFirstNodeOffset(), entries = GetFirstEntryOffset();
        if (first != 0 && (first < tma::kHeaderSize || first > end)) return false;
        if (entries != 0 && (entries <= first || entries > end)) return false;

        auto inNodes = [&](unsigned long v) { return v >= first && v <= entries; };
        unsigned long head = GetPatriciaHeadOffset();
        // AddFileEntryToIndex fills only the two Patricia trees, so a file that still has a binary
        // head is indexed anew.
        if (GetBinaryHeadOffset() != 0) needsRebuild = true;
        if (head != 0 && !inNodes(head)) needsRebuild = true;
        unsigned long freeNode = GetFirstFreeNodeOffset();
        if (freeNode != 0 && !inNodes(freeNode)) needsRebuild = true;
        unsigned long freeEntry = GetFirstFreeEntryOffset();
        if (freeEntry != 0 && (freeEntry < entries || freeEntry > end)) needsRebuild = true;
        // Both trees get their head from the same first entry, so once the first has one, the
        // second must have one too.
        if (head != 0 && !inNodes(GetPatriciaHeadOffsetRevIdx())) needsRebuild = true;
        RefreshNodeArea();
        // Caught separately so that bad links met while counting ask for a rebuild instead of
        // failing the whole header.
        try {
            unsigned long count = head ? CountEntriesInPatriciaSubTree(head) : 0;
            if (GetSavedEntryCount() != count) needsRebuild = true;
        } catch (const TBEBadFileErrorException&) {
            needsRebuild = true;
        }
        return true;
    } catch (const FileException&) {
        return false;
    } catch (const TBEFileError&) {
        return false;
    }
}

bool TBE_File::CompatibleCharacterSet() { return ReadU16At(tma::kCharacterSetAt) == tma::kShiftJISCharacterSet; }

// May be called repeatedly: without a stream it only clears path_. All state is reset before
// fclose, so the object counts as closed even when this throws.
void TBE_File::DoCleanup() {
    path_.clear();
    if (!stream_) return;
    std::FILE* s = stream_;
    // The stream is gone after fclose whatever it answers; only the error is left to report.
    stream_ = nullptr;
    DropMapping();
    streamAtPosition_ = false;
    updateDepth_ = 0;
    if (std::fclose(s) != 0) {
        // fclose writes out what is still buffered, so a full disk may show up only here.
        if (errno == ENOSPC) throw FileNoSpaceError(nullptr);
        FileException::ThrowLastError(nullptr);
    }
}

// Current files get a new index, old ones are converted or refused as chosen. Any other choice
// returns false and leaves the old file unchanged, which Open then rejects by its version.
bool TBE_File::HandleRebuild(UserChoice choice) {
    if (!stream_) ThrowNotOpen();
    if (GetVersion() > tma::kLastOldVersion) return RebuildIndex();
    if (choice == kConvertOldFormat) return ConvertOldTMAToNewTMA();
    if (choice == kRefuseOldFormat)
        throw TBEOldArchiveFormatErrorException(path_, "translation memory " + path_ + " is in the old format");
    return false;
}

// Skips the free records at the front of the entry area, whose room RebuildIndex then gives to the
// nodes. A size of zero stops the walk, as it would never advance. The result is capped: a free
// record at 1000 of size 200 in a file ending at 1100 gives 1100.
unsigned long TBE_File::FindFirstNonEmptyEntry(unsigned long record) {
    unsigned long end = GetEnd();
    while (record + 4 <= end) {
        unsigned short size = ReadEntrySize(record);
        if (size == 0 || !ReadIsEntryEmpty(record)) break;
        record += size;
    }
    return std::min(record, end);
}

// Makes the index again from the records alone. Everything needed from the old header and nodes
// (count, entry offset, known record starts) must be read before InitializeHeader and
// InitializeNodes overwrite it.
bool TBE_File::RebuildIndex() {
    WriteLock lock(*this);
    // Ends the busy indicator and clears rebuilding_ on each way out from here on, exceptions
    // included. Being declared after the lock, it runs before the lock is released.
    struct Running {
        TBE_File& f;
        long token;
        ~Running() {
            f.busyIndicator_->End(static_cast<unsigned long>(token));
            f.rebuilding_ = false;
        }
    };
    rebuilding_ = true;
    unsigned long count = GetSavedEntryCount();
    unsigned long start = GetFirstEntryOffset();
    if (start < tma::kHeaderSize) {
        rebuilding_ = false;
        ThrowBadFile("the entry area cannot be found");
    }
    unsigned long first = FindFirstNonEmptyEntry(start);
    Running running{*this, busyIndicator_->Begin()};
    KnownRecordStarts(first);

    InitializeHeader();
    ResetAndStartUpdate();
    SetSavedFileSize(GetEnd());
    SetSavedEntryCount(count);
    SetFirstEntryOffset(first);
    // Whole nodes only: room for two and a half nodes gives 2 slots, and the rest stays unused.
    unsigned long slots = (first - tma::kHeaderSize) / tma::kNodeSize;
    // With no room at all the first new node grows the area from the entry records.
    if (slots > 0) InitializeNodes(slots);
    // The update is ended only after success. On failure the file is closed instead, and the null
    // stream_ tells Open that the repair did not work.
    bool ok = AddFileEntriesToIndex(count, first);
    if (ok)
        EndUpdate();
    else
        DoCleanup();
    return ok;
}

void TBE_File::WriteFreeTail(unsigned long from, unsigned long end) {
    // One free record can hold at most 65,535 bytes; a longer rest becomes several, none
    // shorter than a record's fields.
    unsigned long remaining = end > from ? end - from : 0;
    TBE_Entry empty(nullptr, 0, 0, "", "", "", "");
    do {
        unsigned long size = std::min(remaining, tma::kRecMaxSize);
        // Keeps the last piece from getting too short. With 65,540 bytes to fill, a full record
        // would leave 5; if that is below kRecMinSize, this record shrinks so that exactly
        // kRecMinSize bytes remain.
        if (remaining > size && remaining - size < tma::kRecMinSize) size = remaining - tma::kRecMinSize;
        // A rest below the minimum is rounded up and then reaches past `end`. That happens only at
        // the end of the file, since AddFileEntriesToIndex picks a next record at least
        // kRecMinSize away; the new length is saved below.
        size = std::max(size, tma::kRecMinSize);
        WriteEntry(empty, from, static_cast<unsigned short>(size));
        FreeEntry(from);
        from += size;
        // After rounding up, size can exceed remaining; a plain unsigned subtraction would wrap to
        // a huge number and keep the loop going.
        remaining = remaining > size ? remaining - size : 0;
    } while (remaining > 0);
    SetSavedFileSize(GetEnd());
}

// Where the old index says records start: after a damaged record the rebuild goes on from the
// next of these that still holds a record, so that one bad record costs no later entry.
void TBE_File::KnownRecordStarts(unsigned long firstEntry) {
    knownRecords_.clear();
    // Capped at the file's end, so a wrong offset in the header cannot ask for a buffer larger
    // than the file.
    unsigned long from = nodeAreaStart_, to = std::min(nodeAreaEnd_, GetEnd());
    if (from < tma::kHeaderSize || to <= from) return;
    std::vector<std::uint8_t> nodes(to - from);
    try {
        Seek(from);
        Read(nodes.data(), nodes.size());
    } catch (const FileException&) {
        // Without the old nodes the set stays empty, and the rebuild can find the next record only
        // by the size of the damaged one.
        return;
    }
    for (std::size_t at = 0; at + tma::kNodeSize <= nodes.size(); at += tma::kNodeSize) {
        const std::uint8_t* p = nodes.data() + at + tma::kNodeEntryAt;
        // The offset is stored high byte first: 00 01 02 03 gives 66,051. The first byte is
        // widened before the shift, as 128 or more shifted by 24 does not fit an int.
        unsigned long record = static_cast<unsigned long>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        // These are only candidates, since the nodes may be damaged as well; RecordStartsAt checks
        // each one before it is used.
        if (record >= firstEntry) knownRecords_.insert(record);
    }
}

bool TBE_File::RecordStartsAt(unsigned long record, unsigned long end) {
    // This comes first because it also keeps `end - record` below from wrapping around.
    if (record + 4 > end) return false;
    unsigned long size = ReadEntrySize(record);
    if (size < tma::kRecMinSize || size > end - record) return false;
    // Free room in between is taken into the free record; bytes that only look free are not
    // trusted.
    return !ReadIsEntryEmpty(record) && VerifyEntryInFile(record);
}

// Every record up to the end of the file is looked at, whatever count the header saved: a
// writer that died between writing a record and counting it leaves one record more than the
// count, and that record may stand before the last one counted (a reused free record).
// `count` only tells the file helper what the header said.
bool TBE_File::AddFileEntriesToIndex(unsigned long count, unsigned long record) {
    unsigned long end = GetEnd();
    if (record >= end) {
        SetSavedEntryCount(0);
        return true;
    }
    unsigned long indexed = 0;
    for (;;) {
        busyIndicator_->Update();
        rebuildFrontier_ = record;
        // Fewer than 4 bytes left cannot hold the size field; size 0 then sends them down the path
        // for damaged records.
        unsigned long size = record + 4 <= end ? ReadEntrySize(record) : 0;
        bool readable = size >= tma::kRecMinSize && size <= end - record;
        if (readable) {
            if (ReadIsEntryEmpty(record)) {
                FreeEntry(record);
            } else if (!VerifyEntryInFile(record)) {
                readable = false;
            } else if (AddFileEntryToIndex(record)) {
                ++indexed;
            } else {
                // The English is already indexed by an earlier record, so the first one in file
                // order stays and this one becomes free room, not counted.
                FreeEntry(record);
            }
        }
        if (!readable) {
            std::string done = std::to_string(indexed), saved = std::to_string(count);
            // Any answer but 1 gives up the rebuild, and RebuildIndex then closes the file.
            if (fileHelper_->HandleError(TBEFile_Helper::kUnreadableRecordDuringRebuild, done.c_str(),
                                         saved.c_str(), nullptr, nullptr) != 1)
                return false;
            // The damaged record becomes free room up to the next record that can be read:
            // the one its size names, or one the old index knew.
            unsigned long next = end;
            // Keeps the nearest readable start. For a damaged record at 1000 of size 300, 1300 is
            // tried first; if the old index knew 1100 and 1200 and only 1200 can be read, next
            // becomes 1200 and the loop below stops.
            auto candidate = [&](unsigned long at) {
                if (at >= record + tma::kRecMinSize && at < next && RecordStartsAt(at, end)) next = at;
            };
            if (size >= tma::kRecMinSize && size <= end - record) candidate(record + size);
            for (auto it = knownRecords_.upper_bound(record); it != knownRecords_.end() && *it < next; ++it) candidate(*it);
            try {
                WriteFreeTail(record, next);
            } catch (...) {
                return false;
            }
            if (next >= end) {
                // The count from the old header is replaced by the number of records really
                // indexed.
                SetSavedEntryCount(indexed);
                return true;
            }
            record = next;
            continue;
        }
        if (record + size >= end) {
            SetSavedEntryCount(indexed);
            return true;
        }
        record += size;
    }
}

bool TBE_File::AddFileEntryToIndex(unsigned long record) {
    // With no tree yet there is no entry to compare with, so this record becomes the head of both.
    if (GetPatriciaHeadOffset() == 0) {
        DoAddNodeForFirstEntry(record);
        DoAddNodeForFirstEntryRevIdx(record);
        return true;
    }
    TBE_Entry entry;
    ReadEntry(record, &entry);
    std::string key = entry.GetEnglish();
    TBE_Entry found;
    // `found` goes from the lookup into PatriciaInsertNode, so each insert must follow a lookup of
    // the same key in the same tree; the last argument selects it, true for the first and false
    // for the RevIdx one.
    if (GetExactMatchEntry(key, found, true)) return false;
    unsigned long node = NewNode(record);
    SetNodeOffsetInEntry(record, node);
    PatriciaInsertNode(node, key, found, true);
    // A key already present in the second tree gets no node there, but the record still counts as
    // indexed through the first.
    if (!GetExactMatchEntry(key, found, false)) {
        unsigned long node2 = NewNode(record);
        SetNodeOffsetInEntryRevIdx(record, node2);
        PatriciaInsertNode(node2, key, found, false);
    }
    return true;
}

// A record is good if ReadEntry gets through it without throwing; what was read is dropped.
bool TBE_File::VerifyEntryInFile(unsigned long record) {
    try {
        TBE_Entry scratch;
        ReadEntry(record, &scratch);
        return true;
    } catch (...) {
        return false;
    }
}

// Reads old records from one stream and adds them to a temporary archive through another, by
// swapping stream_ under the same object, then copies the result back over the old file. The open
// file thus keeps its path and its stream.
bool TBE_File::ConvertOldTMAToNewTMA() {
    if (!stream_) ThrowNotOpen();
    std::filesystem::path target(path_);
    std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    // The converted copy is built beside the file under a name nobody else uses.
    platform::TempFile temp = platform::makeTempFileIn(dir, ".tma-conversion-");
    std::FILE* converted = ::fdopen(temp.fd, "wb+");
    if (!converted) {
        ::close(temp.fd);
        std::filesystem::remove(temp.path);
        FileException::ThrowLastError(temp.path.c_str());
    }
    std::FILE* old = stream_;
    bool oldWritable = writable_;
    // The two helpers switch every later read and write to the other file. The update depth
    // belongs to one file's modifications, so it starts at zero after each switch.
    auto onConverted = [&] {
        stream_ = converted;
        writable_ = true;
        pendingWrites_ = true;
        updateDepth_ = 0;
    };
    auto onOld = [&] {
        stream_ = old;
        writable_ = oldWritable;
        pendingWrites_ = true;
        updateDepth_ = 0;
    };
    auto dropTemp = [&] {
        std::fclose(converted);
        std::filesystem::remove(temp.path);
    };

    long token = 0;
    bool began = false;
    bool result = true;
    // A failed write must not close either stream behind the conversion's back.
    struct Converting {
        bool& flag;
        bool before;
        ~Converting() { flag = before; }
    } converting{rebuilding_, rebuilding_};
    rebuilding_ = true;
    try {
        onConverted();
        InitializeNewArchive();
        onOld();
        unsigned long oldEnd = GetEnd();
        unsigned long position = DoReadTBEOffset(tma::kOldFirstRecordAt);
        token = busyIndicator_->Begin();
        began = true;
        ResetFreeEntries();
        while (position < oldEnd) {
            if (position + 4 > oldEnd) {
                result = false;
                break;
            }
            unsigned short size = ReadEntrySize(position);
            // A size of zero would leave position where it is and the loop would never end.
            if (size == 0) {
                result = false;
                break;
            }
            busyIndicator_->Update();
            if (!ReadIsEntryEmpty(position)) {
                TBE_Entry entry;
                // The entry is held in memory across the switch: read in the old layout, then
                // stored by the normal Add.
                ReadOldEntry(position, &entry);
                onConverted();
                Add(entry.GetEnglish(), entry);
                onOld();
            }
            position += size;
        }

        // The converted content replaces the old bytes, and the file ends where it ends.
        onConverted();
        unsigned long newEnd = GetEnd();
        onOld();
        std::vector<char> piece(32768);
        // Copies in pieces: 70,000 bytes go as 32,768, 32,768 and 4,464. Both files share the
        // object's position, hence a Seek after each switch.
        for (unsigned long at = 0; at < newEnd; at += piece.size()) {
            unsigned long n = std::min<unsigned long>(piece.size(), newEnd - at);
            onConverted();
            Seek(at);
            Read(piece.data(), n);
            onOld();
            Seek(at);
            Write(piece.data(), n);
        }
        // ftruncate works on the descriptor beneath the stream's buffer, so the buffered bytes
        // must be written first.
        Flush();
        if (::ftruncate(::fileno(stream_), static_cast<off_t>(newEnd)) != 0)
            FileException::ThrowLastError(path_.c_str());
    } catch (...) {
        if (began) busyIndicator_->End(static_cast<unsigned long>(token));
        // The old stream must be current again before dropTemp closes the converted one, or
        // stream_ would point to a closed stream.
        onOld();
        dropTemp();
        return false;
    }
    busyIndicator_->End(static_cast<unsigned long>(token));
    std::rewind(stream_);
    dropTemp();
    // The bytes under the mapping, the position and the node area all changed with the new
    // content, so none of the remembered values may be kept.
    DropMapping();
    position_ = 0;
    streamAtPosition_ = false;
    RefreshNodeArea();
    return result;
}

bool TBE_File::OverWriteIt() {
    if (convertedPath_.empty()) return false;
    // Replaces the last four characters, whatever they are: "memory.tma" becomes "memory40.tma",
    // while a shorter "abc" becomes "abc40.tma". Worked out before DoCleanup, which clears path_.
    std::string newName = path_.size() >= 4 ? path_.substr(0, path_.size() - 4) + "40.tma" : path_ + "40.tma";
    std::remove(newName.c_str());
    bool renamed = std::rename(convertedPath_.c_str(), newName.c_str()) == 0;
    // Cleared even when the rename failed, so a second call returns false at once.
    convertedPath_.clear();
    if (!renamed) return false;
    DoCleanup();
    path_ = newName;
    fileSpec_ = FFSSpec(newName);
    writable_ = true;
    OpenStream(OpenReadWrite(fileSpec_), true);
    std::rewind(stream_);
    position_ = 0;
    return true;
}

// Drops the converted copy, if there is one. The answer is true even when nothing was there or the
// removal failed.
bool TBE_File::CancelIt() {
    if (!convertedPath_.empty()) std::remove(convertedPath_.c_str());
    convertedPath_.clear();
    return true;
}
