// Adding, replacing and deleting user entries. Every text is checked before anything is
// written; a record is appended once, then the key's block is rebuilt and repointed.
#include "framework/ejdict/DictionaryLibrary.h"
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"
#include "framework/ejdict/UserDictionary.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ejdict {

namespace {

// Carries out the add, replace and delete calls on the user dictionaries. Each runs inside a
// UserFileFrame, which takes the side's lock, opens its files and rereads its first-level indexes
// before anything is looked up. An add checks the entry, appends its record, builds a new block
// for the key and repoints the first-level index; a delete only rebuilds and repoints. Japanese
// entries go through the kana index and then, if they have a notation, the kanji index, and a
// kanji failure puts the kana index back. The frame's finish saves the indexes only on success.
char* copyOf(const std::string& s) {
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// The work records of one add, released on every way out.
struct Work {
    // The kana member also serves the headword of an English entry.
    index_info kana, kanji;
    add_dic_size_e sizeE{};
    add_dic_size_j sizeJ{};
    ~Work() {
        FreeIdxInfo(&kana);
        FreeIdxInfo(&kanji);
        FreeAddDicSizeE(&sizeE);
        FreeAddDicSizeJ(&sizeJ);
    }
};

// Holds at 65535 instead of wrapping: a text of 65540 bytes would otherwise count as 4.
std::uint16_t clip(const char* s) {
    std::size_t n = s ? std::strlen(s) : 0;
    return static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n);
}

// Follows every example pair, so it runs only after ChkYurei has passed. The arrays replace
// whatever the pointers held, so the size record must be empty on entry; Work frees them.
void GetWordInfoSizeE(const add_dic_e* e, add_dic_size_e* s) {
    s->midasi = clip(e->midasi);
    s->imi = clip(e->imi);
    s->phrase = e->type == 2 ? clip(e->phrase) : 0;
    s->yourei_cnt = e->yourei_cnt;
    s->english = new std::uint16_t[e->yourei_cnt + 1u];
    s->japanese = new std::uint16_t[e->yourei_cnt + 1u];
    for (std::uint16_t i = 0; i < e->yourei_cnt; ++i) {
        s->english[i] = clip(e->yourei[i]->english);
        s->japanese[i] = clip(e->yourei[i]->japanese);
    }
}

void GetWordInfoSizeJ(const add_dic_j* e, add_dic_size_j* s) {
    s->midasi = clip(e->midasi);
    s->kanji = clip(e->kanji);
    s->imi = clip(e->imi);
    s->kurei_cnt = e->kurei_cnt;
    s->bunrei_cnt = e->bunrei_cnt;
    s->kurei_english = new std::uint16_t[e->kurei_cnt + 1u];
    s->kurei_japanese = new std::uint16_t[e->kurei_cnt + 1u];
    s->bunrei_english = new std::uint16_t[e->bunrei_cnt + 1u];
    s->bunrei_japanese = new std::uint16_t[e->bunrei_cnt + 1u];
    for (std::uint16_t i = 0; i < e->kurei_cnt; ++i) {
        s->kurei_english[i] = clip(e->kurei[i]->english);
        s->kurei_japanese[i] = clip(e->kurei[i]->japanese);
    }
    for (std::uint16_t i = 0; i < e->bunrei_cnt; ++i) {
        s->bunrei_english[i] = clip(e->bunrei[i]->english);
        s->bunrei_japanese[i] = clip(e->bunrei[i]->japanese);
    }
}

// Checks the entry and settles how its block will be built, without writing: mode 1 starts a block
// for the key, 2 extends the one it has, 3 replaces the identified entry.
int CheckWordParamE(add_dic_e* e, index_info* info, add_dic_size_e* sizes, int* mode) {
    if (!e || !info || !sizes || !mode) return kNotSetUp;
    bool typeOk = (e->type == 1 && e->hinsi >= 1 && e->hinsi <= 9) || (e->type == 2 && Chk1ByteStr(e->phrase));
    if (!ChkMidasiStrE(e->midasi) || !ChkMixStr(e->imi) || !typeOk || !ChkYurei(e->yourei_cnt, e->yourei))
        return kBadArgument;
    GetWordInfoSizeE(e, sizes);
    if (e->sikibetu) {
        int status = CheckOverwirteSikibetu(e->sikibetu, nullptr, kKindEJ);
        if (status != kOk) return status;
    }
    // The look-up reads the key from info, so it is set first. info owns the copy, and it is freed
    // with Work even when a later check fails.
    info->key = copyOf(e->midasi);
    int status = GetIdxInfo(info, kKindEJ);
    if (status != kOk) return status;
    if (e->sikibetu) {
        // Zero means no match here, unlike the status functions. The identification is held
        // against the look-up of the new headword, so it has to fit the place that headword leads
        // to.
        if (!ChkSikibetu(e->sikibetu, info, kKindEJ)) return kBadArgument;
        *mode = 3;
    } else {
        *mode = info->ix3_offset ? 2 : 1;
    }
    return kOk;
}

// The Japanese counterpart, with a mode for each index. kanjiMode is left untouched when there is
// no notation.
int CheckWordParamJ(add_dic_j* e, index_info* kana, index_info* kanji, add_dic_size_j* sizes, int* kanaMode,
                    int* kanjiMode) {
    if (!e || !kana || !kanji || !sizes || !kanaMode || !kanjiMode) return kNotSetUp;
    if (!ChkMidasiStrJ(e->midasi) || !ChkMidasiStrK(e->kanji) || !Chk1ByteStr(e->imi) ||
        !ChkKurei(e->kurei_cnt, e->kurei) || !ChkBunrei(e->bunrei_cnt, e->bunrei))
        return kBadArgument;
    GetWordInfoSizeJ(e, sizes);
    // The two identifications come together or not at all.
    if (e->sikibetu_kna) {
        if (!e->sikibetu_kji) return kBadArgument;
        // An idx_a of 0xFFFF marks an entry without a kanji notation. A replacement must agree
        // with it, so it can neither add a notation nor drop one.
        if ((e->sikibetu_kji->idx_a == 0xFFFF) != (e->kanji == nullptr)) return kBadArgument;
        int status = CheckOverwirteSikibetu(e->sikibetu_kna, e->sikibetu_kji, kKindKNA);
        if (status != kOk) return status;
    } else if (e->sikibetu_kji) {
        return kBadArgument;
    }
    kana->key = copyOf(e->midasi);
    kanji->key = copyOf(e->kanji ? e->kanji : "");
    int status = GetIdxInfo(kana, kKindKNA);
    // Both look-ups run before either status is tested, and a kanji failure takes the place of the
    // kana status.
    if (e->kanji) {
        int k = GetIdxInfo(kanji, kKindKJI);
        if (k != kOk) status = k;
    }
    if (status != kOk) return status;
    if (e->sikibetu_kna) {
        if (!ChkSikibetu(e->sikibetu_kna, kana, kKindKNA)) return kBadArgument;
        *kanaMode = 3;
    } else {
        *kanaMode = kana->ix3_offset ? 2 : 1;
    }
    if (!e->kanji) return kOk;
    // For a new kanji entry, mode 2 needs both a first-level position (idx_a not 0xFFFF) and a
    // block offset; lacking either gives mode 1.
    if (e->sikibetu_kji) {
        if (!ChkSikibetu(e->sikibetu_kji, kanji, kKindKJI)) return kBadArgument;
        *kanjiMode = 3;
    } else {
        *kanjiMode = kanji->idx_a != 0xFFFF && kanji->ix3_offset ? 2 : 1;
    }
    return kOk;
}

// The new block is built in memory and appended before the first-level index is touched. If a step
// before RenewIdx1 fails, the index still leads to the old block.
int RenewIndex(int kind, index_info* info, std::uint32_t record, int mode, const sikibetu_data* id) {
    std::string block;
    int status;
    switch (mode) {
    case 1: status = NewIdx3(info, record, block, kind); break;
    case 2: status = RemakeIdx3(info, record, block, kind); break;
    case 3: status = id ? ChangeIdx3(id->position, info, record, block, kind) : kNotSetUp; break;
    default: status = kNotSetUp; break;
    }
    if (status != kOk) return status;
    std::uint32_t offset = 0;
    status = WriteIx3(block, kind, &offset);
    if (status != kOk) return status;
    // RenewIdx1 gets the new block's place through info, so the offset must be stored before the
    // call.
    info->ix3_offset = offset;
    return RenewIdx1(info, kind);
}

}  // namespace

int UserWriteLock::acquire(bool english, bool create) {
    // An object holds one lock at a time; a lock from an earlier call is let go first.
    release();
    if (!g_ProcessInfo) return kNotSetUp;
    const std::string path =
        std::string(english ? g_ProcessInfo->userEnglish : g_ProcessInfo->userJapanese) + (english ? files::kUserEjDic : files::kUserJeDic);
    for (;;) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
        if (fd_ < 0) return kReadFailed;
        // Waits until the other holder lets go. A signal that interrupts the wait only starts it
        // again.
        while (::flock(fd_, LOCK_EX) != 0)
            if (errno != EINTR) {
                release();
                return kReadFailed;
            }
        // A compaction renames a new file over the old one: the lock must be on the file that
        // now carries the name.
        struct stat held {}, named {};
        // Device and inode together identify a file, so equal pairs mean the path still names the
        // locked one.
        if (::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return kOk;
        // The name now belongs to another file or to none, so the lock is useless and the path is
        // opened again. If the file is gone and create is off, that open fails and ends the loop.
        release();
    }
}

bool UserWriteLock::holdsEmptyFile() const {
    struct stat st {};
    // Asks the locked descriptor, not the path, and answers false when no lock is held.
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_size == 0;
}

void UserWriteLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
    fd_ = -1;
}

int ReloadUserIndexes(bool english) {
    return (english ? CreateShMemUserE(true) : CreateShMemUserJ(true)) == kOk ? kOk : kIndexNotLoaded;
}

// The flags undo just what begin reached. Files close before the lock goes, so no other writer
// starts while they are open. The lock is released explicitly because the member's own destructor
// would run only after CheckOutMP.
UserFileFrame::~UserFileFrame() {
    if (opened_) english_ ? CloseFsObjsUserE() : CloseFsObjsUserJ();
    lock_.release();
    if (checkedIn_) CheckOutMP(op_);
}

int UserFileFrame::begin() {
    if (english_ ? !userEnglishLoaded() : !userJapaneseLoaded()) return english_ ? kUserEnglishMissing : kUserJapaneseMissing;
    int status = CheckInMP(op_);
    if (status != kOk) return status;
    checkedIn_ = true;
    // The lock comes before the files are opened; otherwise a compaction in another process could
    // replace them between the two steps.
    if (!readOnly_ && (status = lock_.acquire(english_)) != kOk) return status;
    // Set before the attempt, so that files opened by a partly failed call are closed too.
    opened_ = true;
    // Any failure to open the English files becomes kUserEnglishMissing, which delE tests for; the
    // Japanese status passes through unchanged.
    if (english_) status = OpenFsObjsUserE(false, readOnly_) == kOk ? kOk : kUserEnglishMissing;
    else status = OpenFsObjsUserJ(false, readOnly_);
    if (status == kOk && !readOnly_) status = ReloadUserIndexes(english_);
    return status;
}

// A failed operation saves nothing, so its index changes in memory are not written out here. The
// next writing frame reads the indexes from disk again.
int UserFileFrame::finish(int status) {
    if (status != kOk || readOnly_) return status;
    return SaveIdx1s();
}

namespace {

int addE(add_dic_e* e) {
    UserFileFrame frame(8, true, false);
    int status = frame.begin();
    if (status != kOk) return status;
    // Tested after begin, so a missing dictionary is reported ahead of a null entry.
    if (!e) return kBadArgument;
    Work w;
    int mode = 0;
    status = CheckWordParamE(e, &w.kana, &w.sizeE, &mode);
    if (status != kOk) return status;
    std::size_t size = 0;
    // Must precede WriteImiData, so that a record over the limit is refused before anything is
    // appended.
    status = GetImiDataSizeE(e, &size);
    if (status != kOk) return status;
    std::uint32_t record = 0;
    status = WriteImiData(SetImiDataE(e), 1, &record);
    if (status != kOk) return status;
    // The record is already in the file by now. If indexing fails, no index reaches it and
    // compaction drops it later.
    return frame.finish(RenewIndex(kKindEJ, &w.kana, record, mode, e->sikibetu));
}

int addJ(add_dic_j* e) {
    UserFileFrame frame(9, false, false);
    int status = frame.begin();
    if (status != kOk) return status;
    if (!e) return kBadArgument;
    Work w;
    int kanaMode = 0, kanjiMode = 0;
    status = CheckWordParamJ(e, &w.kana, &w.kanji, &w.sizeJ, &kanaMode, &kanjiMode);
    if (status != kOk) return status;
    std::size_t size = 0;
    status = GetImiDataSizeJ(e, &size);
    if (status != kOk) return status;
    std::uint32_t record = 0;
    status = WriteImiData(SetImiDataJ(e), 2, &record);
    if (status != kOk) return status;
    // Saves the kana position before RenewIndex overwrites the offset. If the old block is at 4096
    // and the new one at 8192, w.kana ends with 8192 while kept still has 4096 for the undo.
    index_info kept = w.kana;
    // The copy shares the key pointer, which w.kana owns and Work frees.
    kept.key = nullptr;
    status = RenewIndex(kKindKNA, &w.kana, record, kanaMode, e->sikibetu_kna);
    if (status != kOk || !e->kanji) return frame.finish(status);
    status = RenewIndex(kKindKJI, &w.kanji, record, kanjiMode, e->sikibetu_kji);
    if (status != kOk) RenewIdx1(&kept, kKindKNA);  // the entry must not stay half indexed
    return frame.finish(status);
}

// Turns a stored identification into the form RenewIdx1 takes. No look-up has been made, so there
// is no key and both match fields are set to 0xFFFF.
index_info infoFrom(const sikibetu_data& id) {
    index_info info;
    info.kji_no = id.kji_no;
    info.idx_a = id.idx_a;
    info.idx_b = id.idx_b;
    info.idx_c = id.idx_c;
    info.ix3_offset = id.ix3_offset;
    info.block_size = id.block_size;
    info.block_count = id.block_count;
    info.first_match = info.match_count = 0xFFFF;
    return info;
}

int delE(sikibetu_data* id) {
    if (!userEnglishLoaded()) return kUserEnglishMissing;
    UserFileFrame frame(12, true, false);
    int status = frame.begin();
    // The dictionary counted as loaded just above, so this status now points to files that did not
    // open; it is answered with 0.
    if (status == kUserEnglishMissing) return 0;
    if (status != kOk) return status;
    if (!id) return kBadArgument;
    status = CheckOverwirteSikibetu(id, nullptr, kKindEJ);
    if (status != kOk) return status;
    // DeleteIdx3 works on a copy, which leaves the caller's identification unchanged, and the copy
    // then feeds RenewIdx1. The record itself stays in the file.
    sikibetu_data work = *id;
    status = DeleteIdx3(kKindEJ, &work);
    if (status != kOk) return status;
    index_info info = infoFrom(work);
    return frame.finish(RenewIdx1(&info, kKindEJ));
}

int delJ(sikibetu_data* kana, sikibetu_data* kanji) {
    UserFileFrame frame(13, false, false);
    int status = frame.begin();
    if (status != kOk) return status;
    // Both identifications are required even for an entry without a notation, whose kanji one
    // carries 0xFFFF in idx_a.
    if (!kana || !kanji) return kBadArgument;
    status = CheckOverwirteSikibetu(kana, kanji, kKindKNA);
    if (status != kOk) return status;
    // Kept for the undo below, which points the kana index back at the block that still has the
    // entry.
    std::uint32_t keptOffset = kana->ix3_offset;
    sikibetu_data workKana = *kana;
    status = DeleteIdx3(kKindKNA, &workKana);
    if (status != kOk) return status;
    index_info info = infoFrom(workKana);
    status = RenewIdx1(&info, kKindKNA);
    if (status != kOk || kanji->idx_a == 0xFFFF) return frame.finish(status);
    sikibetu_data workKanji = *kanji;
    status = DeleteIdx3(kKindKJI, &workKanji);
    if (status == kOk) {
        index_info k = infoFrom(workKanji);
        status = RenewIdx1(&k, kKindKJI);
    }
    // Reached with a failure from either kanji step. Without the undo the entry would be gone from
    // the kana index but still found by its notation.
    if (status != kOk) {
        info.ix3_offset = keptOffset;
        RenewIdx1(&info, kKindKNA);
    }
    return frame.finish(status);
}

}  // namespace

// When memory runs out, unwinding destroys the frame and the work records first, so the files are
// closed and the lock is free before status 17 is returned.
int AddUserDicE(add_dic_e* entry) { return guardedUserCall([&] { return addE(entry); }); }
int AddUserDicJ(add_dic_j* entry) { return guardedUserCall([&] { return addJ(entry); }); }
int DelUserDicE(sikibetu_data* id) { return guardedUserCall([&] { return delE(id); }); }
int DelUserDicJ(sikibetu_data* kana, sikibetu_data* kanji) { return guardedUserCall([&] { return delJ(kana, kanji); }); }

}  // namespace ejdict
