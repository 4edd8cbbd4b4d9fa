#include "engine/tokens/ModuleInit.h"

#include "engine/tokens/ThreadSpares.h"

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

// Counters are made and dropped with every iterator and rule-set handle: a thread keeps the
// ones it drops for its next handles. Each is a word of its own, wide enough for the link.
struct Counters {
    static constexpr std::size_t kMaxSpares = 4096;
    static void Release(void* piece) { ::operator delete(piece); }
};
static_assert(sizeof(void*) >= sizeof(unsigned));

}  // namespace

unsigned* NewCounter_Shared() {
    void* piece = ThreadSpares<Counters>::Take();
    if (!piece) piece = ::operator new(sizeof(void*));
    return ::new (piece) unsigned(0);
}

void DeleteCounter_Shared(unsigned* counter) {
    if (counter && !ThreadSpares<Counters>::Keep(counter)) Counters::Release(counter);
}
