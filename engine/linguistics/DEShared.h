// Counted representations and the handles with reference semantics over them. Every copy of a
// DEShared handle sees and changes the same object; the last handle to go deletes it.
//
// Counts are plain integers: the engine uses its dictionaries on one thread, and handles that
// share a representation must not be copied or destroyed on two threads at once.
#pragma once

#include "engine/linguistics/VadoreCriticalSection.h"

#include <utility>

class DESharedRep {
public:
    DESharedRep() = default;
    DESharedRep(const DESharedRep&) = delete;
    DESharedRep& operator=(const DESharedRep&) = delete;
    virtual ~DESharedRep() = default;

    int IncCount() { return ++fCount; }
    int DecCount() { return --fCount; }
    int GetCount() const { return fCount; }

    // Not taken by any handle operation; representations that serialise their own work use it.
    VadoreCriticalSection& GetCriticalSection() { return fCriticalSection; }

private:
    int fCount = 0;
    VadoreCriticalSection fCriticalSection;
};

template <class Rep>
class DEShared {
public:
    // Takes a reference on a representation that must not be null; a new one has count 0, so
    // its first handle makes it 1.
    explicit DEShared(Rep* rep) : fRep(rep) { fRep->IncCount(); }
    DEShared(const DEShared& other) : fRep(other.fRep) { fRep->IncCount(); }
    // Replacing a held handle releases the old representation only after the new one is
    // counted, so assigning a handle to itself (or to a copy of itself) keeps it alive.
    DEShared& operator=(const DEShared& other) {
        DEShared copy(other);
        std::swap(fRep, copy.fRep);
        return *this;
    }
    ~DEShared() {
        if (fRep->DecCount() == 0) delete fRep;
    }

    // Reference semantics: a const handle still reaches the shared, changeable object.
    Rep* GetRep() const { return fRep; }

private:
    Rep* fRep;
};
