// Readers of one side share it; set-up, tear-down and writers take both sides exclusively.
// A conflicting operation is refused with "busy" rather than queued.
#include "framework/ejdict/LibraryLayout.h"
#include "framework/ejdict/LibraryState.h"
#include "framework/ejdict/WinMemory.h"

namespace ejdict {

namespace {

enum class OpClass { SetUp, TearDown, ReaderE, ReaderJ, Writer, Unknown };

// Check-in and check-out of one operation must pass the same number, because check-out works out
// again from it what to undo and whether the mutex is already held.
OpClass classOf(int op) {
    switch (op) {
    case 1: return OpClass::SetUp;
    case 2: return OpClass::TearDown;
    case 3: case 5: case 7: case 10: case 14: return OpClass::ReaderE;
    case 4: case 6: case 11: case 15: return OpClass::ReaderJ;
    case 8: case 9: case 12: case 13: case 16: case 17: return OpClass::Writer;
    default: return OpClass::Unknown;
    }
}

// wait false: try once (the check-in never waits); true: wait without limit.
bool GetMtx(bool noWait) {
    // noWait true gives a zero timeout, false no limit. Only a result of 0 counts as having the
    // mutex.
    return WaitForSingleObject(g_hMutex, noWait ? 0 : 0xFFFFFFFF) == 0;
}

void ReleaseMtx() { ReleaseMutex(g_hMutex); }

bool bothIdle(const ProcessInfo& p) { return p.stateE == kIdle && p.stateJ == kIdle; }
bool bothExclusive(const ProcessInfo& p) { return p.stateE == kExclusive && p.stateJ == kExclusive; }

}  // namespace

// Exclusive classes return kOk still owning the mutex, so the matching CheckOutMP must run on the
// same thread. Readers and refusals release it before returning, and a refused call must not be
// checked out.
int CheckInMP(int op) {
    if (!g_ProcessInfo) return kNotSetUp;
    if (!GetMtx(true)) return kNoLock;
    ProcessInfo& p = *g_ProcessInfo;
    int code = kOk;
    bool keepLock = false;
    switch (classOf(op)) {
    case OpClass::SetUp:
        // While an exclusive operation runs, another thread is already stopped at GetMtx. The
        // owning thread passes there because a Windows mutex is recursive, so this state test is
        // what refuses its nested call.
        if (!bothIdle(p)) code = kBusy;
        else if (g_fInitAPI) code = kAlreadySetUp;
        else {
            p.stateE = p.stateJ = kExclusive;
            ++p.setupHolders;
            g_fInitAPI = 1;
            keepLock = true;
        }
        break;
    case OpClass::TearDown:
        if (!bothIdle(p)) code = kBusy;
        else if (!g_fInitAPI) code = kNotOpen;
        else {
            p.stateE = p.stateJ = kExclusive;
            keepLock = true;
        }
        break;
    case OpClass::Writer:
        if (!bothIdle(p)) code = kBusy;
        else {
            p.stateE = p.stateJ = kExclusive;
            keepLock = true;
        }
        break;
    case OpClass::ReaderE:
        // One side is enough to test, since exclusive holders mark both.
        if (p.stateE == kExclusive) code = kBusy;
        else {
            p.stateE = kReading;
            ++p.readersE;
        }
        break;
    case OpClass::ReaderJ:
        if (p.stateJ == kExclusive) code = kBusy;
        else {
            p.stateJ = kReading;
            ++p.readersJ;
        }
        break;
    case OpClass::Unknown: code = kNotSetUp; break;
    }
    if (!keepLock) ReleaseMtx();
    return code;
}

int CheckOutMP(int op) {
    OpClass c = classOf(op);
    if (!g_ProcessInfo) return kNotSetUp;
    const bool reader = c == OpClass::ReaderE || c == OpClass::ReaderJ;
    // Readers gave the mutex back at check-in and must take it again to change the counts; set-up,
    // tear-down and writers still hold it. The wait has no limit, so brief contention cannot leave
    // a reader counted.
    if (reader && !GetMtx(false)) return kNoLock;
    ProcessInfo& p = *g_ProcessInfo;
    int code = kOk;
    switch (c) {
    case OpClass::SetUp:
    case OpClass::Writer:
        if (!bothExclusive(p)) code = kNotSetUp;
        else p.stateE = p.stateJ = kIdle;
        break;
    case OpClass::TearDown:
        if (!bothExclusive(p)) code = kNotSetUp;
        else if (g_fInitAPI) {
            p.stateE = p.stateJ = kIdle;
            if (p.setupHolders) --p.setupHolders;
            g_fInitAPI = 0;
            // The strings go only with the last holder: with two, the first tear-down leaves a
            // count of 1 and keeps them.
            if (p.setupHolders == 0) p.folder[0] = p.userEnglish[0] = p.userJapanese[0] = '\0';
        }
        break;
    case OpClass::ReaderE:
        if (p.stateE != kExclusive && p.stateJ != kExclusive && p.readersE) {
            if (--p.readersE == 0) p.stateE = kIdle;
        }
        break;
    case OpClass::ReaderJ:
        if (p.stateE != kExclusive && p.stateJ != kExclusive && p.readersJ) {
            if (--p.readersJ == 0) p.stateJ = kIdle;
        }
        break;
    case OpClass::Unknown: code = kNotSetUp; break;
    }
    ReleaseMtx();
    return code;
}

}  // namespace ejdict
