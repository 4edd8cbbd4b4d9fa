// Set-up and tear-down of the dictionary library, its file set and its first-level indexes.
#include "framework/ejdict/DictionaryLibrary.h"
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"
#include "framework/ejdict/UserDictionary.h"
#include "framework/ejdict/WinFile.h"
#include "framework/ejdict/WinMemory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ejdict {

// Brings the library up and down. InitAPI resets the globals, then _InitAPI checks in, validates
// and stores the paths, creates the stream objects, probes the files and loads the first-level
// indexes into memory blocks. Streams are opened for one step and closed again, whereas the index
// slots keep pointing into their blocks until EndAPI saves the user indexes and clears them. The
// order matters: stored paths feed the opening functions, streams must exist before files are
// opened, and the user kanji part count must be read before the part indexes can be opened or
// loaded.
std::uint8_t initAPIFlag;
std::uint8_t g_fInitAPI;
std::uint32_t g_dicType;
ProcessInfo* g_ProcessInfo;
ProcessInfo gProcessInfoBuffer;
void* g_hMutex;

idx_info_ptr g_sKihonEJ, g_sKihonKna, g_sKihonKji, g_sKihonHase, g_sKihonKatu;
idx_info_ptr g_sUserEJ, g_sUserKna, g_sUserKji;
// Part i of the user kanji index sits at position i - 1 here, while its stream sits at position i
// of g_fs_Ke_Idx_User.
idx_info_ptr g_pKjiIdx1s[10];
// Points into a two-byte block that holds the number of user kanji parts. It is null until
// _InitAPI maps the block, which happens just when a Japanese user dictionary is in use.
std::uint16_t* g_sUserKjiIdxInfo;

Stream g_fs_Ej_Dic_Kihon, g_fs_Ej_Ix3_Kihon, g_fs_Ej_Idx_Kihon, g_fs_Ha_Ix3_Kihon, g_fs_Ha_Idx_Kihon,
    g_fs_Ka_Dic_Kihon, g_fs_Ka_Ix3_Kihon, g_fs_Ka_Idx_Kihon, g_fs_Je_Dic_Kihon, g_fs_Je_Ix3_Kihon,
    g_fs_Ke_Ix3_Kihon, g_fs_Je_Idx_Kihon, g_fs_Ke_Idx_Kihon;
Stream g_fs_Ej_Dic_User, g_fs_Ej_Ix3_User, g_fs_Ej_Idx_User, g_fs_Je_Dic_User, g_fs_Je_Ix3_User,
    g_fs_Ke_Ix3_User, g_fs_Je_Idx_User;
// Position 0 is the main "kji.idx"; positions 1 to 10 are the numbered part files.
Stream g_fs_Ke_Idx_User[11];

namespace {

// Ties a global stream to its file name. It holds the address of the unique pointer, not of the
// object, so the tables stay valid when the objects are created, reset and created again.
struct FileOfSet {
    Stream* stream;
    const char* name;
};

const FileOfSet kBasicEnglish[] = {
    {&g_fs_Ej_Dic_Kihon, files::kEjDic}, {&g_fs_Ej_Ix3_Kihon, files::kEjIx3}, {&g_fs_Ej_Idx_Kihon, files::kEjIdx},
    {&g_fs_Ha_Ix3_Kihon, files::kHaIx3}, {&g_fs_Ha_Idx_Kihon, files::kHaIdx}, {&g_fs_Ka_Dic_Kihon, files::kKaDic},
    {&g_fs_Ka_Ix3_Kihon, files::kKaIx3}, {&g_fs_Ka_Idx_Kihon, files::kKaIdx},
};
const FileOfSet kBasicJapanese[] = {
    {&g_fs_Je_Dic_Kihon, files::kJeDic}, {&g_fs_Je_Ix3_Kihon, files::kJeIx3}, {&g_fs_Je_Idx_Kihon, files::kJeIdx},
    {&g_fs_Ke_Ix3_Kihon, files::kKeIx3}, {&g_fs_Ke_Idx_Kihon, files::kKeIdx},
};
const FileOfSet kUserEnglish[] = {
    {&g_fs_Ej_Dic_User, files::kUserEjDic}, {&g_fs_Ej_Ix3_User, files::kUserEjIx3}, {&g_fs_Ej_Idx_User, files::kUserEjIdx},
};
// The stream names and file names differ here: the Je streams carry the kna files and the Ke
// streams the kji files. The numbered kanji parts are not in this table because their number
// varies, so code that walks the user Japanese set handles them separately.
const FileOfSet kUserJapanese[] = {
    {&g_fs_Je_Dic_User, files::kUserJeDic}, {&g_fs_Je_Ix3_User, files::kUserKnaIx3},
    {&g_fs_Ke_Ix3_User, files::kUserKjiIx3}, {&g_fs_Je_Idx_User, files::kUserKnaIdx},
    {&g_fs_Ke_Idx_User[0], files::kUserKjiIdx},
};

template <std::size_t N>
int openSet(const FileOfSet (&set)[N], const char* prefix, bool readOnly) {
    int opened = 0;
    for (const auto& f : set) {
        const std::string path = std::string(prefix) + f.name;
        if (OpenFsObj(f.stream->get(), path, readOnly)) ++opened;
        else platform::noteFileDataError(path, std::strerror(errno));
    }
    return opened;
}

template <std::size_t N>
void closeSet(const FileOfSet (&set)[N]) {
    // Streams of a user dictionary that is not in use were never created, so the pointer may be
    // null.
    for (const auto& f : set)
        if (*f.stream) (*f.stream)->close();
}

// Pads the part number to three digits: the prefix "usr" and part 2 give "usr002.idx".
std::string partFileName(const char* prefix, int part) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.idx", part);
    return std::string(prefix) + name;
}

void InitGlobalVal() {
    idx_info_ptr* slots[] = {&g_sKihonEJ, &g_sKihonKna, &g_sKihonKji, &g_sKihonHase, &g_sKihonKatu,
                             &g_sUserEJ,  &g_sUserKna,  &g_sUserKji};
    for (auto* s : slots) ClearIdxInfo(s);
    for (auto& s : g_pKjiIdx1s) ClearIdxInfo(&s);
    g_sUserKjiIdxInfo = nullptr;
    g_fInitAPI = 0;
    g_dicType = 0;
}

std::vector<Stream*> allStreams() {
    std::vector<Stream*> all;
    for (const auto& f : kBasicEnglish) all.push_back(f.stream);
    for (const auto& f : kBasicJapanese) all.push_back(f.stream);
    for (const auto& f : kUserEnglish) all.push_back(f.stream);
    for (const auto& f : kUserJapanese) all.push_back(f.stream);
    // Starts at 1 because position 0 already came in through kUserJapanese.
    for (int i = 1; i <= kMaxKanjiParts; ++i) all.push_back(&g_fs_Ke_Idx_User[i]);
    return all;
}

void DeleteFsObjs() {
    for (Stream* s : allStreams()) s->reset();
}

// Streams made before an allocation failure are left in place; the failure path of _InitAPI
// deletes them. User streams are created just for the dictionaries in use, so the others stay
// null.
int CreateFsObjs() {
    try {
        for (const auto& f : kBasicEnglish) *f.stream = std::make_unique<FsObj>();
        for (const auto& f : kBasicJapanese) *f.stream = std::make_unique<FsObj>();
        if (userEnglishLoaded())
            for (const auto& f : kUserEnglish) *f.stream = std::make_unique<FsObj>();
        if (userJapaneseLoaded()) {
            for (const auto& f : kUserJapanese) *f.stream = std::make_unique<FsObj>();
            for (int i = 1; i <= kMaxKanjiParts; ++i) g_fs_Ke_Idx_User[i] = std::make_unique<FsObj>();
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    return kOk;
}

void CloseShMems() {
    idx_info_ptr* slots[] = {&g_sKihonEJ, &g_sKihonKna, &g_sKihonKji, &g_sKihonHase, &g_sKihonKatu,
                             &g_sUserEJ,  &g_sUserKna,  &g_sUserKji};
    for (auto* s : slots) ClearIdxInfo(s);
    UnLoadKjiIdx1s();
}

void* CreateShMem(const char* name, std::uint32_t size) {
    void* mapping = CreateFileMapping(nullptr, nullptr, 0, 0, size, name);
    return MapViewOfFile(mapping);
}

// The part count of the user kanji index, from "kji.idx" (0 when it cannot be read).
std::uint16_t readKanjiPartCount() {
    FsObj* s = g_fs_Ke_Idx_User[0].get();
    unsigned char info[8];
    // "kji.idx" must already be open at position 0 of the part streams. Eight bytes are read from
    // file offset 6, and the count is taken from index 4 of the buffer, which is file offset 10.
    if (!s || !s->isOpen() || !s->seek(kUserKanjiInfoOffset) || !s->readExact(info, sizeof info)) return 0;
    return getChangeLoHiWORD(info + (kUserKanjiCountOffset - kUserKanjiInfoOffset));
}

// Validates the paths and stores them in the process record, from which the opening functions
// later take them. The dictionary type is set before any check, so it reflects the arguments even
// when the call is refused.
int CheckPathName(const char* folder, const char* userEnglish, const char* userJapanese) {
    if (folder) g_dicType = kDicBasic;
    if (userEnglish) g_dicType |= kDicUserEnglish;
    if (userJapanese) g_dicType |= kDicUserJapanese;
    if (!g_ProcessInfo) return kNotSetUp;
    if (!folder) return kBadArgument;
    // The record keeps each path in 1,024 bytes; a longer one could not be stored whole.
    const std::size_t cap = sizeof g_ProcessInfo->folder;
    if (std::strlen(folder) >= cap) return kBadArgument;
    std::string stripped = folder;
    while (!stripped.empty() && stripped.back() == '\\') stripped.pop_back();
    if (g_ProcessInfo->setupHolders >= 2 && stripped != g_ProcessInfo->folder) return kAlreadyOpen;

    int result = kOk;
    auto checkPrefix = [&](const char* prefix, const char* stored) {
        // An earlier error is kept, and a null prefix passes because that user dictionary is
        // simply not wanted.
        if (result != kOk || !prefix) return;
        std::size_t n = std::strlen(prefix);
        if (n >= cap) {
            result = kBadArgument;
            return;
        }
        // No component can be longer than the whole prefix, so n + 1 bytes hold each one with its
        // terminator.
        std::vector<char> dir(n + 1), name(n + 1), ext(n + 1);
        _splitpath(prefix, nullptr, dir.data(), name.data(), ext.data());
        std::size_t nameLen = std::strlen(name.data());
        if (nameLen < 1 || nameLen > 5 || ext[0]) {
            result = kBadArgument;
            return;
        }
        // With two or more holders the set-up is shared, so a prefix that differs from the stored
        // one is refused instead of replacing it.
        if (g_ProcessInfo->setupHolders >= 2 && std::strcmp(prefix, stored) != 0) result = kAlreadyOpen;
    };
    checkPrefix(userEnglish, g_ProcessInfo->userEnglish);
    checkPrefix(userJapanese, g_ProcessInfo->userJapanese);
    // A sole holder sets the paths. The copies have no bound of their own and rely on the length
    // checks above, so those must stay ahead of this block.
    if (result == kOk && g_ProcessInfo->setupHolders == 1) {
        std::strcpy(g_ProcessInfo->folder, folder);
        if (userEnglish) std::strcpy(g_ProcessInfo->userEnglish, userEnglish);
        if (userJapanese) std::strcpy(g_ProcessInfo->userJapanese, userJapanese);
    }
    return result;
}

// A probe of the file sets: each is opened and closed again, and the close comes before the result
// is tested so that a partly opened set is closed too. The user sets go through the existence
// check, which makes a missing dictionary.
int OpenFsObjs() {
    int ok = OpenFsObjsKihonE(true);
    CloseFsObjsKihonE();
    if (ok != kOk) return kBasicFilesMissing;
    ok = OpenFsObjsKihonJ(true);
    CloseFsObjsKihonJ();
    if (ok != kOk) return kBasicFilesMissing;
    // An interrupted compaction is undone before the files are counted.
    if (userEnglishLoaded() && RestoreArrangeBackups(g_ProcessInfo->userEnglish, true) != kOk) return kUserEnglishMissing;
    if (userJapaneseLoaded() && RestoreArrangeBackups(g_ProcessInfo->userJapanese, false) != kOk)
        return kUserJapaneseMissing;
    if (userEnglishLoaded()) {
        ok = OpenFsObjsUserE(true, true);
        CloseFsObjsUserE();
        if (ok != kOk) return kUserEnglishMissing;
    }
    if (userJapaneseLoaded()) {
        ok = OpenFsObjsUserJ(true, true);
        CloseFsObjsUserJ();
        // Passed on unchanged, since OpenFsObjsUserJ already returns distinct status codes, unlike
        // the English version, which returns 0 on most failures.
        if (ok != kOk) return ok;
    }
    return kOk;
}

int CreateShMems() {
    int result = kOk;
    if (OpenFsObjsKihonE(true) == kOk && OpenFsObjsKihonJ(true) == kOk) {
        struct Load {
            Stream* stream;
            const char* block;
            idx_info_ptr* slot;
            int kind;
        } loads[] = {
            {&g_fs_Ej_Idx_Kihon, "SM_KIHON_EJ", &g_sKihonEJ, kKindEJ},
            {&g_fs_Ha_Idx_Kihon, "SM_KIHON_HASE", &g_sKihonHase, kKindHASE},
            {&g_fs_Je_Idx_Kihon, "SM_KIHON_KNA", &g_sKihonKna, kKindKNA},
            {&g_fs_Ke_Idx_Kihon, "SM_KIHON_KJI", &g_sKihonKji, kKindKJI},
            {&g_fs_Ka_Idx_Kihon, "SM_KIHON_KATU", &g_sKihonKatu, kKindKATU},
        };
        // One failed index does not end the loop, so the remaining ones are still loaded and their
        // faults noted, but the overall result stays 0.
        for (auto& l : loads) {
            ClearIdxInfo(l.slot);
            if (LoadIndex1(l.stream->get(), l.block, l.slot, 1, l.kind, true) != 1) result = 0;
        }
    } else {
        result = 0;
    }
    CloseFsObjsKihonE();
    CloseFsObjsKihonJ();
    if (userEnglishLoaded()) {
        // This function returns a count, not a status: 3 is the whole English user set.
        if (OpenFsObjsUserCntE(true) != 3) result = 0;
        else if (result == kOk) result = CreateShMemUserE(false);
        CloseFsObjsUserE();
    }
    if (userJapaneseLoaded()) {
        if (OpenFsObjsUserJ(false, true) == kOk && result == kOk) result = CreateShMemUserJ(false);
        CloseFsObjsUserJ();
    }
    return result;
}

// Each step runs just if the ones before it succeeded. The final branch undoes the work after a
// failure.
int _InitAPI(const char* folder, const char* userEnglish, const char* userJapanese) {
    int code = CheckInMP(1);
    if (code == kOk) code = CheckPathName(folder, userEnglish, userJapanese);
    if (code == kOk) {
        // Streams left from an earlier set-up are dropped first, since the set now needed may be
        // smaller.
        DeleteFsObjs();
        code = CreateFsObjs();
    }
    if (code == kOk && userJapaneseLoaded()) {
        // The count block must exist before OpenFsObjs: OpenFsObjsUserJ returns kNotSetUp without
        // it, and opening the set writes the part count into it.
        void* block = CreateShMem("SM_USER_KJI_IDX_INFO", 2);
        g_sUserKjiIdxInfo = static_cast<std::uint16_t*>(block);
        if (g_sUserKjiIdxInfo) *g_sUserKjiIdxInfo = 0;
        else code = kIndexNotLoaded;
    }
    if (code == kOk) code = OpenFsObjs();
    if (code == kOk && CreateShMems() != kOk) code = kIndexNotLoaded;
    if (code == kOk) {
        CheckOutMP(1);
        return kOk;
    }
    // These three codes are exempt from the clean-up, which would clear the slots, delete the
    // streams and give back a holder. For other failures the holder count is lowered just when it
    // is not zero, so it cannot wrap.
    if (code != kNoLock && code != kBusy && code != kAlreadySetUp) {
        CloseShMems();
        DeleteFsObjs();
        CheckOutMP(1);
        if (g_ProcessInfo && g_ProcessInfo->setupHolders) --g_ProcessInfo->setupHolders;
        g_fInitAPI = 0;
    }
    return code;
}

}  // namespace

// Resets the slot's pointers and sizes but does not unmap the block they pointed to.
void ClearIdxInfo(idx_info_ptr* slot) {
    if (slot) *slot = idx_info_ptr{};
}

// Gives a cursor over a table's entries without its header, and throws FormatError when the slot
// or table is not loaded. The length word does not count the header: a table A at offset 128 with
// length 300 yields bytes 136 to 435. Where a kind lacks table A or B, LoadIndex1 aims that
// pointer at table C, whose header is 4 bytes, so ask for 'C' there.
ByteCursor tableEntries(const idx_info_ptr& slot, char which) {
    const unsigned char* table = which == 'A' ? slot.tableA : which == 'B' ? slot.tableB : slot.tableC;
    if (!slot.block || !table) throw FormatError("index table missing");
    ByteCursor block = libraryCursor({slot.block, slot.blockSize}, "first-level index");
    std::size_t start = static_cast<std::size_t>(table - slot.block);
    std::uint32_t len = block.u32leAt(start);
    std::size_t header = which == 'C' ? kTableHeaderC : kTableHeaderAB;
    return block.subAt(start + header, len);
}

int OpenFsObjsKihonE(bool readOnly) {
    if (!g_ProcessInfo) return kNotSetUp;
    // 8 is the number of entries in kBasicEnglish; a file added to that table must change this
    // number too. The same holds for the 5 of the Japanese set and the 3 of the English user set.
    return openSet(kBasicEnglish, g_ProcessInfo->folder, readOnly) == 8 ? kOk : 0;
}

void CloseFsObjsKihonE() { closeSet(kBasicEnglish); }

int OpenFsObjsKihonJ(bool readOnly) {
    if (!g_ProcessInfo) return kNotSetUp;
    return openSet(kBasicJapanese, g_ProcessInfo->folder, readOnly) == 5 ? kOk : 0;
}

void CloseFsObjsKihonJ() { closeSet(kBasicJapanese); }

int OpenFsObjsUserCntE(bool readOnly) {
    if (!g_ProcessInfo) return 0;
    return openSet(kUserEnglish, g_ProcessInfo->userEnglish, readOnly);
}

// A missing user dictionary is made under the writers' lock, taken on its record file (made
// empty for the purpose): two processes that both found it missing would otherwise both make
// it, the second over the entries the first had added meanwhile. An empty record file is one
// whose dictionary was never written whole.
int OpenFsObjsUserE(bool existCheck, bool readOnly) {
    if (!g_ProcessInfo) return kNotSetUp;
    if (existCheck) {
        UserWriteLock lock;
        if (lock.acquire(true, true) != kOk) return 0;
        if (lock.holdsEmptyFile()) {
            if (!MakeUserDicE(g_ProcessInfo->userEnglish)) return 0;
        } else {
            // The record file has content, so a dictionary exists. If other files of the set are
            // missing, the call fails rather than making a new dictionary over the existing
            // entries.
            int present = OpenFsObjsUserCntE(true);
            CloseFsObjsUserE();
            if (present != 3) return 0;
        }
    }
    return OpenFsObjsUserCntE(readOnly) == 3 ? kOk : 0;
}

void CloseFsObjsUserE() { closeSet(kUserEnglish); }

int OpenFsObjsUserCntJ(bool readOnly) {
    if (!g_ProcessInfo) return 0;
    const char* prefix = g_ProcessInfo->userJapanese;
    int opened = openSet(kUserJapanese, prefix, readOnly);
    // The count can be read just after the fixed set is open, because it comes from "kji.idx". It
    // is stored uncapped, and callers use it to work out how many files to expect.
    std::uint16_t parts = readKanjiPartCount();
    if (g_sUserKjiIdxInfo) *g_sUserKjiIdxInfo = parts;
    // There are streams for ten parts, so a larger count is capped here to stay inside the array.
    int n = parts < kMaxKanjiParts ? parts : kMaxKanjiParts;
    for (int i = 1; i <= n; ++i)
        if (OpenFsObj(g_fs_Ke_Idx_User[i].get(), partFileName(prefix, i), readOnly)) ++opened;
    return opened;
}

int OpenFsObjsUserJ(bool existCheck, bool readOnly) {
    if (!g_ProcessInfo || !g_sUserKjiIdxInfo) return kNotSetUp;
    if (existCheck) {
        UserWriteLock lock;
        if (lock.acquire(false, true) != kOk) return kReadFailed;
        if (lock.holdsEmptyFile()) {
            if (!MakeUserDicJ(g_ProcessInfo->userJapanese)) return kReadFailed;
        } else {
            int present = OpenFsObjsUserCntJ(true);
            // Read after the opening call, which has just refreshed the count. Three parts mean 8
            // files: five fixed and three numbered. A stored count of 12 expects 17, but at most
            // 15 can open, so such an index is refused.
            int expected = *g_sUserKjiIdxInfo + 5;
            CloseFsObjsUserJ();
            if (present != expected) return kUserJapaneseMissing;
        }
    }
    int opened = OpenFsObjsUserCntJ(readOnly);
    return opened == *g_sUserKjiIdxInfo + 5 ? kOk : kUserJapaneseMissing;
}

void CloseFsObjsUserJ() {
    closeSet(kUserJapanese);
    for (int i = 1; i <= kMaxKanjiParts; ++i)
        if (g_fs_Ke_Idx_User[i]) g_fs_Ke_Idx_User[i]->close();
}

// Copies an index file into a memory block and points the slot at its tables; returns 1 or 0. The
// stream must be open, and the slot should be cleared beforehand, because the early failures leave
// its table pointers as they were.
int LoadIndex1(FsObj* stream, const char* blockName, idx_info_ptr* slot, int dictionaryKind, int kind, bool) {
    if (!stream || !stream->isOpen() || !slot || kind < kKindEJ || kind > kKindKATU) return 0;
    const bool user = dictionaryKind == 2;
    const bool userKanji = user && kind == kKindKJI;
    auto damaged = [&](const char* detail) {
        platform::noteFileDataError(stream->path(), detail);
        return 0;
    };
    auto fileSize = stream->size();
    if (!fileSize || *fileSize == 0) return damaged("the index is empty");
    // The size and the table offsets are 32-bit values, so a larger file could not be addressed.
    if (*fileSize > 0xFFFFFFFFu) return damaged("the index is larger than 4 GiB");
    // The user kanji index grows in place inside its fixed block; a file larger than the block
    // is damaged and is not loaded.
    if (userKanji && *fileSize > kUserKanjiBlockSize) return damaged("the index is larger than its block");
    const std::uint32_t size = static_cast<std::uint32_t>(*fileSize);
    const std::uint32_t blockSize = userKanji ? kUserKanjiBlockSize : size;

    auto* block = static_cast<unsigned char*>(CreateShMem(blockName, blockSize));
    // Recorded before the file is read. After a failed read a cleared slot therefore has a block
    // but null tables, which tableEntries rejects.
    slot->block = block;
    if (!block) return 0;
    slot->blockSize = blockSize;
    if (!stream->seek(0) || !stream->readExact(block, size)) return damaged("the index cannot be read");

    // Every table must lie inside the file before anything reads its entries.
    try {
        // Bounded by the file size, not the block size: a 3,000-byte user kanji index gets a block
        // of 100,140 bytes, and no table may reach into the unused rest.
        ByteCursor file = libraryCursor({block, size}, stream->path());
        std::size_t pos = user ? kUserHeaderSize : 0;
        // Follows the chain of tables. For a user EJ index, table A starts at 128, its word at 132
        // gives the offset of B, and B's second word gives C. Table C has no such word, so the
        // chain ends there. The calls below must therefore keep the order A, B, C.
        auto table = [&](std::size_t header, unsigned char*& address) {
            std::uint32_t len = file.u32leAt(pos);
            std::uint32_t next = header == kTableHeaderAB ? file.u32leAt(pos + 4) : 0;
            file.subAt(pos + header, len);  // throws when the table runs past the end of the file
            address = block + pos;
            pos = next;
        };
        if (hasTableA(kind)) table(kTableHeaderAB, slot->tableA);
        if (hasTableB(kind)) table(kTableHeaderAB, slot->tableB);
        table(kTableHeaderC, slot->tableC);
        // A kind without an upper table gets the pointer of table C instead of null. Kinds KNA and
        // KJI have B equal to C; for KATU all three are the same.
        if (!hasTableB(kind)) slot->tableB = slot->tableC;
        if (!hasTableA(kind)) slot->tableA = slot->tableC;
    } catch (const FormatError& e) {
        platform::noteFileDataError(e);
        // Tables found before the damaged one are already set, so all are cleared to keep a
        // half-checked index from being used.
        slot->tableA = slot->tableB = slot->tableC = nullptr;
        return 0;
    }
    slot->modified = 0;
    return 1;
}

int CreateShMemUserE(bool reload) {
    ClearIdxInfo(&g_sUserEJ);
    return LoadIndex1(g_fs_Ej_Idx_User.get(), "SM_USER_EJ", &g_sUserEJ, 2, kKindEJ, reload) == 1 ? kOk : 0;
}

int CreateShMemUserJ(bool reload) {
    ClearIdxInfo(&g_sUserKna);
    ClearIdxInfo(&g_sUserKji);
    int ok = LoadIndex1(g_fs_Je_Idx_User.get(), "SM_USER_KNA", &g_sUserKna, 2, kKindKNA, reload);
    if (LoadIndex1(g_fs_Ke_Idx_User[0].get(), "SM_USER_KJI", &g_sUserKji, 2, kKindKJI, reload) != 1) ok = 0;
    // Clears all ten part slots before loading, so that slots beyond a smaller new count do not
    // keep old pointers.
    UnLoadKjiIdx1s();
    if (LoadKjiIdx1s(reload) != kOk) ok = 0;
    return ok == 1 ? kOk : 0;
}

// Needs the count and the open part streams that OpenFsObjsUserCntJ provides. A part that fails
// makes the result 0, but the others are still loaded.
int LoadKjiIdx1s(bool reload) {
    if (!g_sUserKjiIdxInfo) return kNotSetUp;
    int n = *g_sUserKjiIdxInfo < kMaxKanjiParts ? *g_sUserKjiIdxInfo : kMaxKanjiParts;
    int result = kOk;
    for (int i = 1; i <= n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "SM_USER_KJI%03d", i);
        ClearIdxInfo(&g_pKjiIdx1s[i - 1]);
        if (LoadIndex1(g_fs_Ke_Idx_User[i].get(), name, &g_pKjiIdx1s[i - 1], 2, kKindKJI, reload) != 1) result = 0;
    }
    return result;
}

void UnLoadKjiIdx1s() {
    for (auto& s : g_pKjiIdx1s) ClearIdxInfo(&s);
}

int SaveIdx1s() {
    if (!g_ProcessInfo) return kNotSetUp;
    int result = kOk;
    auto save = [&](int kind, int part) {
        int r = SaveIdx1(kind, part);
        // The first error is the one returned; later indexes are still saved.
        if (r != kOk && result == kOk) result = r;
    };
    if (userEnglishLoaded()) save(kKindEJ, 0);
    if (userJapaneseLoaded()) {
        save(kKindKNA, 0);
        save(kKindKJI, 0);
        int parts = g_sUserKjiIdxInfo ? (*g_sUserKjiIdxInfo < kMaxKanjiParts ? *g_sUserKjiIdxInfo : kMaxKanjiParts) : 0;
        for (int i = 1; i <= parts; ++i) save(kKindKJI, i);
    }
    return result;
}

int InitAPI(const char* folder, const char* userEnglish, const char* userJapanese) {
    // The flag is set just after a successful set-up, so a failed call can be repeated, while a
    // second call after success is refused before it resets any globals.
    if (initAPIFlag) return kAlreadyOpen;
    InitGlobalVal();
    g_hMutex = CreateMutex(nullptr, 0, "MT_MP_CTRL");
    gProcessInfoBuffer = ProcessInfo{};
    gProcessInfoBuffer.processCount = 1;
    // Must be set before _InitAPI, since CheckPathName and the opening functions give up when the
    // record pointer is null.
    g_ProcessInfo = &gProcessInfoBuffer;
    int code = _InitAPI(folder, userEnglish, userJapanese);
    if (code == kOk) initAPIFlag = 1;
    return code;
}

int EndAPI() {
    int code = CheckInMP(2);
    if (code == kOk) {
        // Saving comes first because the next two calls clear the index slots and delete the
        // streams. A failed save does not stop the shutdown; its code is returned at the end.
        code = SaveIdx1s();
        CloseShMems();
        DeleteFsObjs();
    }
    if (code != kNoLock && code != kBusy && code != kNotOpen) CheckOutMP(2);
    // Refused because an operation holds the library: it stays open, blocks and all, since
    // the indexes in those blocks are still in use.
    if (code == kNoLock || code == kBusy) return code;
    DeleteFileMapping();
    // The count lived in a mapped block, so the pointer is dropped along with the mappings.
    // SaveIdx1s still needed it above to know how many parts to save.
    g_sUserKjiIdxInfo = nullptr;
    initAPIFlag = 0;
    return code;
}

}  // namespace ejdict
