#include "engine/tokens/ModuleInit.h"

int BlockAllocation_ModuleInit::sCount = 0;
int Shared_ModuleInit::sCount = 0;
std::recursive_mutex* gBlockAllocatedCritSec = nullptr;
std::recursive_mutex* sCounterList_Shared_CritSec = nullptr;

BlockAllocation_ModuleInit::BlockAllocation_ModuleInit() {
    if (sCount++ == 0) gBlockAllocatedCritSec = new std::recursive_mutex;
}

BlockAllocation_ModuleInit::~BlockAllocation_ModuleInit() {
    if (--sCount == 0) {
        delete gBlockAllocatedCritSec;
        gBlockAllocatedCritSec = nullptr;
    }
}

Shared_ModuleInit::Shared_ModuleInit() {
    if (sCount++ == 0) sCounterList_Shared_CritSec = new std::recursive_mutex;
}

Shared_ModuleInit::~Shared_ModuleInit() {
    if (--sCount == 0) {
        delete sCounterList_Shared_CritSec;
        sCounterList_Shared_CritSec = nullptr;
    }
}

namespace {

// Counters are made and dropped with every iterator and rule-set handle: a thread keeps the ones
// it drops (a few thousand at most) for its next handles, linked through their own words. Each
// was allocated on its own, so a counter may be dropped on another thread than the one that
// made it. The list is constant-initialised and trivially destroyed, so it can be used at any
// time of the thread's life; the kept counters go when the thread ends, and one dropped after
// that (by an object destroyed later at exit) goes at once.
struct SpareCounters {
    void* head;
    std::size_t count;
    bool closerSet;
    bool closed;
};
thread_local SpareCounters tSpareCounters{};

constexpr std::size_t kMaxSpareCounters = 1024;
static_assert(sizeof(void*) >= sizeof(unsigned));

void* NextOf(void* counter) { return *std::launder(static_cast<void**>(counter)); }

struct SpareCountersCloser {
    void Arm() {}
    ~SpareCountersCloser() {
        SpareCounters& spares = tSpareCounters;
        spares.closed = true;
        while (void* counter = spares.head) {
            spares.head = NextOf(counter);
            ::operator delete(counter);
        }
        spares.count = 0;
    }
};
thread_local SpareCountersCloser tSpareCountersCloser;

}  // namespace

unsigned* NewCounter_Shared() {
    SpareCounters& spares = tSpareCounters;
    void* counter = spares.head;
    if (counter) {
        spares.head = NextOf(counter);
        --spares.count;
    } else {
        counter = ::operator new(sizeof(void*));
    }
    return ::new (counter) unsigned(0);
}

void DeleteCounter_Shared(unsigned* counter) {
    if (!counter) return;
    SpareCounters& spares = tSpareCounters;
    if (spares.count >= kMaxSpareCounters || spares.closed) {
        ::operator delete(counter);
        return;
    }
    if (!spares.closerSet) {
        spares.closerSet = true;
        tSpareCountersCloser.Arm();
    }
    spares.head = ::new (static_cast<void*>(counter)) void*(spares.head);
    ++spares.count;
}
