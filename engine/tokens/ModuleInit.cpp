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

unsigned* NewCounter_Shared() { return new unsigned(0); }

void DeleteCounter_Shared(unsigned* counter) { delete counter; }
