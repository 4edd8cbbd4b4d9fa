// Compaction of the user dictionaries: the live blocks and records are copied, in first-level
// order, into new files beside the old ones, and those replace the old files.
//
// No entry may be lost on the way, whatever point a crash or a failure hits. Before anything is
// rewritten every file concerned is copied to "<file>.arrbkp" and then a marker
// ("<prefix>ej.arrange" or "<prefix>je.arrange", one file name a line) records that the backups
// are complete. The new files are written whole and renamed into place (same folder, so each
// rename is atomic); the marker is removed once all are in place, then the backups. Whoever
// finds the marker (a failed compaction at once, the next set-up after a crash) copies the
// backups back; backups without a marker are left-overs and are removed.
#include "framework/ejdict/DictionaryLibrary.h"
#include "framework/ejdict/DictionaryRecords.h"
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"
#include "framework/ejdict/LibraryWriter.h"
#include "framework/ejdict/UserDictionary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <unistd.h>

namespace ejdict {

void (*g_arrangeStepHook)(int step) = nullptr;

namespace {

constexpr const char* kBackup = ".arrbkp";

void step(int n) {
    if (g_arrangeStepHook) g_arrangeStepHook(n);
}

bool exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }

bool readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

std::vector<std::string> fileNames(const std::string& prefix, bool english) {
    std::vector<std::string> names;
    if (english) {
        for (const char* f : {files::kUserEjIdx, files::kUserEjIx3, files::kUserEjDic}) names.push_back(prefix + f);
        return names;
    }
    for (const char* f : {files::kUserKnaIdx, files::kUserKjiIdx}) names.push_back(prefix + f);
    for (int p = 1; p <= kMaxKanjiParts; ++p) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.idx", p);
        names.push_back(prefix + name);
    }
    for (const char* f : {files::kUserKnaIx3, files::kUserKjiIx3, files::kUserJeDic}) names.push_back(prefix + f);
    return names;
}

std::string markerOf(const std::string& prefix, bool english) { return prefix + (english ? "ej.arrange" : "je.arrange"); }

void removeBackups(const std::string& prefix, bool english) {
    for (const auto& f : fileNames(prefix, english)) ::unlink((f + kBackup).c_str());
}

// One index whose table C compaction renews: the kind, the kanji part and its slot.
struct Index {
    int kind;
    int part;
    idx_info_ptr* slot;
    std::string path;
};

std::uint32_t tableCOffset(const idx_info_ptr& s, std::size_t i, std::size_t entry, std::size_t keyBytes) {
    return getChangeLoHiDWORD(s.tableC + kTableHeaderC + i * entry + keyBytes);
}

std::size_t tableCCount(const idx_info_ptr& s, std::size_t entry) { return getChangeLoHiDWORD(s.tableC) / entry; }

int GetNewOffset(const std::map<std::uint32_t, std::uint32_t>& map, std::uint32_t old, std::uint32_t* out) {
    auto it = map.find(old);
    if (it == map.end()) return kNotSetUp;
    *out = it->second;
    return kOk;
}

struct Arrangement {
    bool english;
    std::string prefix;
    std::vector<Index> indexes;  // whose table-C offsets change
    // New contents of the data files and the table-C offsets per index.
    std::string dic, mainIx3, kanjiIx3;
    std::vector<std::vector<std::uint32_t>> newOffsets;
};

// Copies the records of every live block of `index` into the new ".dic" (each record once),
// and the blocks with their renewed record offsets into `ix3`.
int ArrangeDic(const Index& index, std::string& dic, std::string& ix3, std::map<std::uint32_t, std::uint32_t>& map,
               std::vector<std::uint32_t>& offsets) {
    std::size_t entry = lowerEntrySize(index.kind), keyBytes = keyBytesOf(index.kind);
    std::size_t n = tableCCount(*index.slot, entry);
    offsets.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t old = tableCOffset(*index.slot, i, entry, keyBytes);
        if (old == 0) continue;
        std::vector<std::pair<std::string, std::uint32_t>> entries;
        int status = ReadUserBlock(index.kind, old, entries);
        if (status != kOk) return status;
        for (auto& [key, record] : entries) {
            auto known = map.find(record);
            if (known != map.end()) {
                record = known->second;
                continue;
            }
            std::vector<unsigned char> bytes;
            status = GetDicData(nullptr, index.kind, kUser, record, bytes);
            if (status != kOk) return status;
            if (bytes.empty()) return kNotSetUp;
            auto fresh = static_cast<std::uint32_t>(dic.size());
            dic.append(bytes.begin(), bytes.end());
            map[record] = fresh;
            record = fresh;
        }
        offsets[i] = static_cast<std::uint32_t>(ix3.size());
        ix3 += index3BlockBytes(entries);
    }
    return kOk;
}

// The kanji blocks again, their record offsets translated through the map of copied records.
int ArrangeDicKANJI(const Index& index, std::string& ix3, const std::map<std::uint32_t, std::uint32_t>& map,
                    std::vector<std::uint32_t>& offsets) {
    std::size_t n = tableCCount(*index.slot, kCharKeyLowerEntry);
    offsets.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t old = tableCOffset(*index.slot, i, kCharKeyLowerEntry, 2);
        if (old == 0) continue;
        std::vector<std::pair<std::string, std::uint32_t>> entries;
        int status = ReadUserBlock(kKindKJI, old, entries);
        if (status != kOk) return status;
        for (auto& e : entries)
            if ((status = GetNewOffset(map, e.second, &e.second)) != kOk) return status;
        offsets[i] = static_cast<std::uint32_t>(ix3.size());
        ix3 += index3BlockBytes(entries);
    }
    return kOk;
}

std::string header(const std::string& path) {
    std::string all;
    readWhole(path, all);
    all.resize(kUserHeaderSize, '\0');
    return all;
}

void closeUser(bool english) { english ? CloseFsObjsUserE() : CloseFsObjsUserJ(); }
int openUser(bool english) {
    if (english) return OpenFsObjsUserE(false, false) == kOk ? kOk : kUserEnglishMissing;
    return OpenFsObjsUserJ(false, false);
}
int reloadIndexes(bool english) {
    int status = openUser(english);
    if (status == kOk) status = english ? CreateShMemUserE(true) : CreateShMemUserJ(true);
    return status == kOk ? kOk : kIndexNotLoaded;
}

int arrange(bool english) {
    const std::string prefix = english ? g_ProcessInfo->userEnglish : g_ProcessInfo->userJapanese;
    const int mainKind = english ? kKindEJ : kKindKNA;
    // The first-level files must match memory before they are backed up.
    int status = kOk;
    std::vector<Index> indexes{{mainKind, 0, english ? &g_sUserEJ : &g_sUserKna,
                                prefix + (english ? files::kUserEjIdx : files::kUserKnaIdx)}};
    if (!english) {
        if (!g_sUserKjiIdxInfo || *g_sUserKjiIdxInfo > kMaxKanjiParts) return kNotSetUp;
        indexes.push_back({kKindKJI, 0, &g_sUserKji, prefix + files::kUserKjiIdx});
        for (int p = 1; p <= *g_sUserKjiIdxInfo; ++p) {
            char name[16];
            std::snprintf(name, sizeof name, "%03d.idx", p);
            indexes.push_back({kKindKJI, p, &g_pKjiIdx1s[p - 1], prefix + name});
        }
    }
    for (const auto& ix : indexes) {
        if (!ix.slot->block || !ix.slot->tableC) return kNotSetUp;
        if ((status = SaveIdx1(ix.kind, ix.part)) != kOk) return status;
    }
    step(1);

    // Backups, each whole before it carries its name, then the marker.
    std::vector<std::string> concerned;
    for (const auto& f : fileNames(prefix, english))
        if (exists(f)) concerned.push_back(f);
    std::string list;
    for (const auto& f : concerned) {
        std::string bytes;
        if (!readWhole(f, bytes) || !replaceFileContents(f + kBackup, bytes)) return kReadFailed;
        list += f + "\n";
        step(2);
    }
    if (!replaceFileContents(markerOf(prefix, english), list)) return kReadFailed;
    step(3);

    // New contents.
    const std::string dicPath = prefix + (english ? files::kUserEjDic : files::kUserJeDic);
    const std::string ix3Path = prefix + (english ? files::kUserEjIx3 : files::kUserKnaIx3);
    const std::string kjiIx3Path = prefix + files::kUserKjiIx3;
    std::string dic = header(dicPath), ix3 = header(ix3Path), kjiIx3;
    std::map<std::uint32_t, std::uint32_t> map;
    std::vector<std::vector<std::uint32_t>> offsets(indexes.size());
    if ((status = ArrangeDic(indexes[0], dic, ix3, map, offsets[0])) != kOk) return status;
    if (!english) {
        kjiIx3 = header(kjiIx3Path);
        for (std::size_t k = 1; k < indexes.size(); ++k)
            if ((status = ArrangeDicKANJI(indexes[k], kjiIx3, map, offsets[k])) != kOk) return status;
    }
    // Renewed first-level tables (ChangeIdx1Data) and their files.
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        const Index& ix = indexes[k];
        for (std::size_t i = 0; i < offsets[k].size(); ++i) {
            unsigned char* entry = userTableCEntry(ix.kind, ix.part, static_cast<std::uint16_t>(i));
            if (!entry) return kNotSetUp;
            std::uint32_t v = offsets[k][i];
            for (int b = 0; b < 4; ++b) entry[keyBytesOf(ix.kind) + b] = static_cast<unsigned char>(v >> (8 * b));
        }
        ix.slot->modified = 1;
    }
    step(4);
    closeUser(english);
    if (!replaceFileContents(dicPath, dic)) return kReadFailed;
    step(5);
    if (!replaceFileContents(ix3Path, ix3)) return kReadFailed;
    step(5);
    if (!english) {
        if (!replaceFileContents(kjiIx3Path, kjiIx3)) return kReadFailed;
        step(5);
    }
    if ((status = openUser(english)) != kOk) return status;
    for (const auto& ix : indexes) {
        if ((status = SaveIdx1(ix.kind, ix.part)) != kOk) return status;
        step(5);
    }
    if (::unlink(markerOf(prefix, english).c_str()) != 0) return kReadFailed;
    step(6);
    removeBackups(prefix, english);
    step(7);
    return kOk;
}

int arrangeFrame(bool english) {
    if (english ? !userEnglishLoaded() : !userJapaneseLoaded()) return english ? kUserEnglishMissing : kUserJapaneseMissing;
    int op = english ? 16 : 17;
    int status = CheckInMP(op);
    if (status != kOk) return status;
    if (!g_ProcessInfo) {
        CheckOutMP(op);
        return kNotSetUp;
    }
    // Compaction rewrites every file of the side: no other process may write meanwhile, and
    // the indexes must be those on disk.
    UserWriteLock lock;
    status = lock.acquire(english);
    if (status == kOk) status = openUser(english);
    if (status == kOk) status = ReloadUserIndexes(english);
    if (status == kOk) {
        try {
            status = arrange(english);
        } catch (const std::bad_alloc&) {
            status = kNoMemory;
        }
        if (status != kOk) {
            // Back to the state before: the files from the backups, the indexes from the files.
            closeUser(english);
            std::string prefix = english ? g_ProcessInfo->userEnglish : g_ProcessInfo->userJapanese;
            RestoreArrangeBackups(prefix, english);
            reloadIndexes(english);
        }
    }
    closeUser(english);
    CheckOutMP(op);
    return status;
}

}  // namespace

int RestoreArrangeBackups(const std::string& prefix, bool english) {
    std::string marker = markerOf(prefix, english), list;
    if (!exists(marker)) {
        removeBackups(prefix, english);
        return kOk;
    }
    if (!readWhole(marker, list)) return kReadFailed;
    std::size_t from = 0;
    while (from < list.size()) {
        std::size_t nl = list.find('\n', from);
        std::string f = list.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
        from = nl == std::string::npos ? list.size() : nl + 1;
        if (f.empty()) continue;
        std::string bytes;
        if (!readWhole(f + kBackup, bytes) || !replaceFileContents(f, bytes)) return kReadFailed;
    }
    if (::unlink(marker.c_str()) != 0) return kReadFailed;
    removeBackups(prefix, english);
    return kOk;
}

int ArrangeUserDicE() { return arrangeFrame(true); }
int ArrangeUserDicJ() { return arrangeFrame(false); }

}  // namespace ejdict
