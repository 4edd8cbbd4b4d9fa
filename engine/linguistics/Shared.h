// Handles with value semantics over cloneable representations (the iterators): copies share
// one representation until one of them changes it, which then takes a clone of its own.
#pragma once

#include "engine/tokens/ModuleInit.h"

// Marks a representation that lives as long as the program and is never changed in place (the
// empty iteration): its handles count nothing and never delete it.
struct PermanentRep {};

template <class Rep>
class Shared {
public:
    using CloneFunction = Rep* (*)(const Rep&);

    Shared(CloneFunction clone, Rep* rep) : fRep(rep), fCounter(NewCounter_Shared()), fClone(clone) {
        *fCounter = 1;
    }
    // A handle over a permanent representation: every change clones it first.
    Shared(CloneFunction clone, Rep* rep, PermanentRep) : fRep(rep), fCounter(nullptr), fClone(clone) {}
    Shared(const Shared& other) : fRep(other.fRep), fCounter(other.fCounter), fClone(other.fClone) {
        if (fCounter) ++*fCounter;
    }
    Shared& operator=(const Shared& other) {
        if (fCounter != other.fCounter || fRep != other.fRep) {
            if (other.fCounter) ++*other.fCounter;
            Release();
            fRep = other.fRep;
            fCounter = other.fCounter;
            fClone = other.fClone;
        }
        return *this;
    }
    ~Shared() { Release(); }

    // A permanent representation counts as shared by more than one handle.
    unsigned CountReferences() const { return fCounter ? *fCounter : 2; }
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
        if (!fCounter || --*fCounter > 0) {
            fCounter = NewCounter_Shared();
        } else {
            delete fRep;
        }
        fRep = rep;
        *fCounter = 1;
    }

private:
    void Release() {
        if (fCounter && --*fCounter == 0) {
            DeleteCounter_Shared(fCounter);
            delete fRep;
        }
    }

    Rep* fRep;
    unsigned* fCounter;
    CloneFunction fClone;
};
