#include "engine/tokens/ModuleInit.h"

#include <memory>
#include <mutex>
#include <vector>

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

// A counter's room, or while free a link of its thread's list of free rooms.
union CounterSlot {
    unsigned count;
    CounterSlot* next;
};

// Every iterator handle takes a counter, hundreds of thousands in a page of text: the rooms come
// from blocks that stay for the life of the program, and a room given back goes to the giving
// thread's list. A handle may end on another thread than the one that made it; its room then
// serves that thread.
constexpr std::size_t kCountersPerBlock = 1024;
static_assert(kCountersPerBlock > 1, "a block serves the room asked for and starts a free list");
thread_local CounterSlot* tFreeCounters = nullptr;

CounterSlot* NewCounterBlock() {
    static std::mutex mutex;
    // Kept where the leak checkers see them: the blocks are never given back.
    static auto* blocks = new std::vector<std::unique_ptr<CounterSlot[]>>;
    std::lock_guard lock(mutex);
    auto& block = blocks->emplace_back(std::make_unique<CounterSlot[]>(kCountersPerBlock));
    for (std::size_t i = 1; i + 1 < kCountersPerBlock; ++i) block[i].next = &block[i + 1];
    block[kCountersPerBlock - 1].next = nullptr;
    return block.get();
}

}  // namespace

unsigned* NewCounter_Shared() {
    CounterSlot* slot = tFreeCounters;
    if (slot) {
        tFreeCounters = slot->next;
    } else {
        // The block's first room is the one asked for; the others make the free list.
        slot = NewCounterBlock();
        tFreeCounters = slot + 1;
    }
    slot->count = 0;
    return &slot->count;
}

void DeleteCounter_Shared(unsigned* counter) {
    if (!counter) return;
    auto* slot = reinterpret_cast<CounterSlot*>(counter);
    slot->next = tFreeCounters;
    tFreeCounters = slot;
}
