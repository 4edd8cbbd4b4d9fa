// Handles with value semantics over cloneable representations (the iterators): copies share
// one representation until one of them changes it, which then takes a clone of its own.
#pragma once

#include "engine/tokens/ModuleInit.h"

template <class Rep>
class Shared {
public:
    using CloneFunction = Rep* (*)(const Rep&);

    Shared(CloneFunction clone, Rep* rep) : fRep(rep), fCounter(NewCounter_Shared()), fClone(clone) {
        *fCounter = 1;
    }
    Shared(const Shared& other) : fRep(other.fRep), fCounter(other.fCounter), fClone(other.fClone) {
        ++*fCounter;
    }
    Shared& operator=(const Shared& other) {
        if (fCounter != other.fCounter) {
            ++*other.fCounter;
            Release();
            fRep = other.fRep;
            fCounter = other.fCounter;
            fClone = other.fClone;
        }
        return *this;
    }
    ~Shared() { Release(); }

    unsigned CountReferences() const { return *fCounter; }
    const Rep* GetRep() const { return fRep; }
    // Every change of position goes through here, so a shared representation is cloned first.
    Rep* GetRep() {
        Assure1Reference();
        return fRep;
    }

    void Assure1Reference() {
        if (CountReferences() != 1) BreakReferences();
    }
    void BreakReferences() { Assign(fClone(*fRep)); }

    // Makes this handle the only holder of `rep`, letting go of what it held.
    void Assign(Rep* rep) {
        if (rep == fRep) return;
        if (--*fCounter > 0) {
            fCounter = NewCounter_Shared();
        } else {
            delete fRep;
        }
        fRep = rep;
        *fCounter = 1;
    }

private:
    void Release() {
        if (--*fCounter == 0) {
            DeleteCounter_Shared(fCounter);
            delete fRep;
        }
    }

    Rep* fRep;
    unsigned* fCounter;
    CloneFunction fClone;
};
