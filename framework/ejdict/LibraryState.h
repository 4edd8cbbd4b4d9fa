// The process-wide state of the dictionary library and the frame every operation runs in:
// access control, opening and closing of the file set, and the first-level indexes held in
// named blocks. One set-up at a time per process.
#pragma once

#include "framework/ejdict/ByteOrder.h"
#include "framework/ejdict/FsObj.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ejdict {

struct ProcessInfo {
    std::uint16_t processCount;
    std::uint16_t setupHolders;
    std::uint16_t readersE;
    std::uint16_t readersJ;
    std::uint8_t stateE;  // 0 idle, 1 reading, 2 exclusive
    std::uint8_t stateJ;
    char folder[1024];
    char userEnglish[1024];
    char userJapanese[1024];
};

enum SideState : std::uint8_t { kIdle = 0, kReading = 1, kExclusive = 2 };

// One first-level index held in memory. The tables are addresses inside the block;
// `blockSize` bounds every read of them.
struct idx_info_ptr {
    unsigned char* block;
    unsigned char* tableA;
    unsigned char* tableB;
    unsigned char* tableC;
    std::uint8_t modified;
    std::uint32_t blockSize;
};

// g_dicType bits.
constexpr std::uint32_t kDicBasic = 1, kDicUserJapanese = 2, kDicUserEnglish = 4;

extern std::uint8_t initAPIFlag;
extern std::uint8_t g_fInitAPI;
extern std::uint32_t g_dicType;
extern ProcessInfo* g_ProcessInfo;
extern ProcessInfo gProcessInfoBuffer;
extern void* g_hMutex;

extern idx_info_ptr g_sKihonEJ, g_sKihonKna, g_sKihonKji, g_sKihonHase, g_sKihonKatu;
extern idx_info_ptr g_sUserEJ, g_sUserKna, g_sUserKji;
extern idx_info_ptr g_pKjiIdx1s[10];
extern std::uint16_t* g_sUserKjiIdxInfo;

using Stream = std::unique_ptr<FsObj>;
extern Stream g_fs_Ej_Dic_Kihon, g_fs_Ej_Ix3_Kihon, g_fs_Ej_Idx_Kihon, g_fs_Ha_Ix3_Kihon, g_fs_Ha_Idx_Kihon,
    g_fs_Ka_Dic_Kihon, g_fs_Ka_Ix3_Kihon, g_fs_Ka_Idx_Kihon, g_fs_Je_Dic_Kihon, g_fs_Je_Ix3_Kihon,
    g_fs_Ke_Ix3_Kihon, g_fs_Je_Idx_Kihon, g_fs_Ke_Idx_Kihon;
extern Stream g_fs_Ej_Dic_User, g_fs_Ej_Ix3_User, g_fs_Ej_Idx_User, g_fs_Je_Dic_User, g_fs_Je_Ix3_User,
    g_fs_Ke_Ix3_User, g_fs_Je_Idx_User;
extern Stream g_fs_Ke_Idx_User[11];

// Access control: operation numbers as the exported entry points carry them.
int CheckInMP(int op);
int CheckOutMP(int op);

// Opening and closing of the file set.
int OpenFsObjsKihonE(bool readOnly);
void CloseFsObjsKihonE();
int OpenFsObjsKihonJ(bool readOnly);
void CloseFsObjsKihonJ();
int OpenFsObjsUserE(bool existCheck, bool readOnly);
void CloseFsObjsUserE();
int OpenFsObjsUserJ(bool existCheck, bool readOnly);
void CloseFsObjsUserJ();
int OpenFsObjsUserCntE(bool readOnly);
int OpenFsObjsUserCntJ(bool readOnly);

// First-level indexes.
int LoadIndex1(FsObj* stream, const char* blockName, idx_info_ptr* slot, int dictionaryKind, int kind, bool reload);
int CreateShMemUserE(bool reload);
int CreateShMemUserJ(bool reload);
int LoadKjiIdx1s(bool reload);
void UnLoadKjiIdx1s();
int SaveIdx1s();
void ClearIdxInfo(idx_info_ptr* slot);

// The used tables of a slot, bounded by its block: entries only (header skipped).
// Throws FormatError when the slot has no such table or it does not fit its block.
ByteCursor tableEntries(const idx_info_ptr& slot, char which);

// Who is loaded.
inline bool userEnglishLoaded() { return (g_dicType & kDicUserEnglish) != 0; }
inline bool userJapaneseLoaded() { return (g_dicType & kDicUserJapanese) != 0; }

// The user dictionary layer's part of the set-up: creation of an empty dictionary when its
// files are missing, writing back a changed first-level index (kind 1-3; the kanji part, 0 for
// the main index), and the restore of an interrupted compaction.
int MakeUserDicE(const char* prefix);
int MakeUserDicJ(const char* prefix);
int SaveIdx1(int kind, int part);
int RestoreArrangeBackups(const std::string& prefix, bool english);

}  // namespace ejdict
