// The user dictionaries: the records exchanged with callers, the identification of a stored
// entry, the look-up state of a key in a user index, and the operations that add, delete,
// list, search and compact entries.
//
// Files of a user dictionary (the user prefix with these suffixes appended; 128-byte header
// first in each): English "ej.dic", "ej.ix3", "ej.idx"; Japanese "je.dic", "kna.ix3",
// "kji.ix3", "kna.idx", "kji.idx" and the kanji part indexes "001.idx" to "010.idx".
// Records and blocks are only appended; compaction drops what no index reaches.
#pragma once

#include "framework/ejdict/HeadwordKeys.h"
#include "framework/ejdict/IndexInfo.h"
#include "framework/ejdict/WinMemory.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace ejdict {

// Identification of one stored entry (28 bytes in result blocks).
struct sikibetu_data {
    std::uint32_t reserved = 0;
    std::uint16_t kji_no = 0;
    std::uint16_t idx_a = 0;
    std::uint16_t idx_b = 0;
    std::uint16_t idx_c = 0;
    std::uint32_t ix3_offset = 0;
    std::uint16_t block_size = 0;
    std::uint16_t block_count = 0;
    std::uint16_t position = 0;
    std::uint16_t padding = 0;
    std::uint32_t dic_offset = 0;
};
static_assert(sizeof(sikibetu_data) == 28);

struct add_dic_e {
    char* midasi;
    std::uint8_t type;  // 1 word with a part of speech, 2 phrase entry
    std::uint16_t hinsi;
    char* imi;
    char* phrase;
    std::uint16_t yourei_cnt;
    ejdict::yourei** yourei;
    sikibetu_data* sikibetu;  // null for a new entry; the entry to replace otherwise
};

struct add_dic_j {
    char* midasi;  // kana reading
    char* kanji;   // notation or null
    char* imi;
    std::uint16_t kurei_cnt;
    ejdict::kurei** kurei;
    std::uint16_t bunrei_cnt;
    ejdict::bunrei** bunrei;
    sikibetu_data* sikibetu_kna;
    sikibetu_data* sikibetu_kji;
};

struct add_dic_size_e {
    std::uint16_t midasi;
    std::uint16_t imi;
    std::uint16_t phrase;
    std::uint16_t yourei_cnt;
    std::uint16_t* english;
    std::uint16_t* japanese;
};

struct add_dic_size_j {
    std::uint16_t midasi;
    std::uint16_t kanji;
    std::uint16_t imi;
    std::uint16_t kurei_cnt;
    std::uint16_t* kurei_english;
    std::uint16_t* kurei_japanese;
    std::uint16_t bunrei_cnt;
    std::uint16_t* bunrei_english;
    std::uint16_t* bunrei_japanese;
};

void InitAddDicE(add_dic_e* r);
void InitAddDicJ(add_dic_j* r);
void FreeAddDicE(add_dic_e* r);
void FreeAddDicJ(add_dic_j* r);
void InitAddDicSizeE(add_dic_size_e* r);
void InitAddDicSizeJ(add_dic_size_j* r);
void FreeAddDicSizeE(add_dic_size_e* r);
void FreeAddDicSizeJ(add_dic_size_j* r);
void InitIdxInfo(index_info* r);
void FreeIdxInfo(index_info* r);

// Headword (English) or kana reading of a record, with its NUL; `length` counts the NUL.
int GetMidasiWord(const unsigned char* record, std::size_t recordLength, std::string& word, std::size_t* length);
// The kanji notation's key form (empty without a notation).
int GetMidasiWordK(const unsigned char* record, std::size_t recordLength, std::string& key);

// Creation of empty user dictionaries: non-zero on success.
int MakeUserDicE(const char* prefix);
int MkUserDicE(const char* prefix, int);
int MakeUserDicJ(const char* prefix);
// Writes an empty main kanji index at `path` carrying `parts` as its part count.
int MkUserDicJ(const char* path, int, int parts);

// Records as the add operations write them.
int GetImiDataSizeE(const add_dic_e* e, std::size_t* size);
int GetImiDataSizeJ(const add_dic_j* e, std::size_t* size);
std::string SetImiDataE(const add_dic_e* e);
std::string SetImiDataJ(const add_dic_j* e);
constexpr std::size_t kMaxUserRecord = 65534;

// Status codes of the user-dictionary operations besides the library's.
enum UserStatus : int {
    kKanjiIndexFull = 2049,
    kBlockTooLarge = 2051,
    kRecordTooLarge = 2052,
    kKanjiKeyExists = 19,
};

// User index look-up and identification.
int GetIdxInfo(index_info* info, int kind);
int GetIdx3Data(std::uint32_t offset, int kind, std::vector<unsigned char>& block);
// The entries of a validated block: key remainder (after the level-1 prefix), record offset.
using UserBlockEntries = std::vector<std::pair<std::string, std::uint32_t>>;
int ReadUserBlock(int kind, std::uint32_t offset, UserBlockEntries& entries);
int CheckIdx3Data(const std::vector<unsigned char>& block);
int ChkSikibetu(const sikibetu_data* id, const index_info* info, int kind);
int CheckOverwirteSikibetu(const sikibetu_data* id, const sikibetu_data* kanji, int kind);
int GetCompleteDicOfset(const std::string& kanjiKey, std::uint32_t offset, std::vector<std::uint32_t>& offsets);

// User index updating.
int WriteImiData(const std::string& record, int dictionary, std::uint32_t* offset);
int WriteIx3(const std::string& block, int kind, std::uint32_t* offset);
int NewIdx3(index_info* info, std::uint32_t record, std::string& block, int kind);
int RemakeIdx3(index_info* info, std::uint32_t record, std::string& block, int kind);
int ChangeIdx3(std::uint16_t position, index_info* info, std::uint32_t record, std::string& block, int kind);
int DelIdx3(int kind, sikibetu_data* id, std::string& block);
int DeleteIdx3(int kind, sikibetu_data* id);
int RenewIdx1(index_info* info, int kind);
int AddKanjiIdx(index_info* info);
int MakeNewKjiIdx();
int SaveIdx1(int kind, int part);
std::uint16_t GetKjiIdxWordCnt();
constexpr std::size_t kMaxKanjiEntries = 10000;

// The offset of table-C entry `position` of a user index (kanji: of index `part`), or null
// when the position lies outside the table.
unsigned char* userTableCEntry(int kind, int part, std::uint16_t position);

// Writes a file beside `path` and renames it over `path` (one file system, one whole file
// after a crash).
bool replaceFileContents(const std::string& path, const std::string& bytes);

// Runs a user-dictionary operation; memory running out while it works is status 17.
template <typename F>
int guardedUserCall(F f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return 17;
    }
}

// One side's user dictionary held for writing against every other process: an exclusive
// lock on its record file, taken again when a compaction has replaced the file meanwhile.
// While it is held the first-level indexes in memory are those on disk: they are read again
// after the lock is taken, since another process may have written them since.
class UserWriteLock {
public:
    UserWriteLock() = default;
    UserWriteLock(const UserWriteLock&) = delete;
    UserWriteLock& operator=(const UserWriteLock&) = delete;
    ~UserWriteLock() { release(); }
    // kOk, or kReadFailed when the record file cannot be opened or locked. With `create`, a
    // missing record file is made empty first (see holdsEmptyFile).
    int acquire(bool english, bool create = false);
    void release();
    // Whether the locked record file is empty: made by acquire, or by a process that ended
    // before it had written the dictionary's files.
    bool holdsEmptyFile() const;

private:
    int fd_ = -1;
};

// Reads one side's first-level indexes again from its files (which must be open).
int ReloadUserIndexes(bool english);

// The frame of a user-dictionary operation: checks in with its operation number and opens one
// side's user files; closes them and checks out again when it goes. A writing frame also holds
// the side's write lock with its indexes fresh from disk, and `finish` writes the changed
// first-level indexes before the operation answers, so that an acknowledged change survives
// the process.
class UserFileFrame {
public:
    UserFileFrame(int op, bool english, bool readOnly) : op_(op), english_(english), readOnly_(readOnly) {}
    UserFileFrame(const UserFileFrame&) = delete;
    UserFileFrame& operator=(const UserFileFrame&) = delete;
    ~UserFileFrame();
    int begin();
    // The operation's status, or the failure of writing its indexes.
    int finish(int status);

private:
    int op_;
    bool english_, readOnly_;
    bool checkedIn_ = false, opened_ = false;
    UserWriteLock lock_;
};

// Compaction: restores the files of an interrupted compaction from its backups (called at
// set-up before the files are counted). 1 when nothing had to be done or the restore worked.
int RestoreArrangeBackups(const std::string& prefix, bool english);
// Test seam: called at each step of a compaction with a step number.
extern void (*g_arrangeStepHook)(int step);

}  // namespace ejdict
