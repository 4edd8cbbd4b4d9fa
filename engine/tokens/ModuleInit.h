// Process-wide state of the engine's modules, set up in a safe order.
//
// Every module whose globals others use has an init class with a live-instance count. Each
// source file that needs the module declares one static instance at namespace scope; the
// first constructed sets the module up and the last destroyed tears it down, so state exists
// before any user's static objects and outlives the last of them.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>

// Memory of the small representation classes comes straight from the general allocator in
// array form; there is deliberately no pool or free list behind it.
template <class T>
class BlockAllocated {
public:
    static void* operator new(std::size_t size) { return ::operator new[](size); }
    static void operator delete(void* p) noexcept {
        if (p) ::operator delete[](p);
    }
};

class BlockAllocation_ModuleInit {
public:
    BlockAllocation_ModuleInit();
    ~BlockAllocation_ModuleInit();
    BlockAllocation_ModuleInit(const BlockAllocation_ModuleInit&) = delete;
    BlockAllocation_ModuleInit& operator=(const BlockAllocation_ModuleInit&) = delete;
    static int sCount;
};

class Shared_ModuleInit {
public:
    Shared_ModuleInit();
    ~Shared_ModuleInit();
    Shared_ModuleInit(const Shared_ModuleInit&) = delete;
    Shared_ModuleInit& operator=(const Shared_ModuleInit&) = delete;
    static int sCount;
};

// The mutexes live only while their module is set up.
extern std::recursive_mutex* gBlockAllocatedCritSec;
extern std::recursive_mutex* sCounterList_Shared_CritSec;

// Reference counters of the counted handles.
unsigned* NewCounter_Shared();
void DeleteCounter_Shared(unsigned* counter);

// Every source file that uses the base library holds its init objects.
static BlockAllocation_ModuleInit sBlockAllocation_ModuleInit;
static Shared_ModuleInit sShared_ModuleInit;
