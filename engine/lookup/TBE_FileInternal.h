// Scoped helpers shared by the sources of TBE_File: the write lock, the update protocol
// and the step budget that keeps walks over a damaged file finite; and the key an entry's
// English is compared as.
#pragma once

#include "engine/lookup/TBE_File.h"
#include "engine/lookup/TBE_Matcher.h"

#include <exception>
#include <string>

// An entry's English as the indexes and matching compare it. Taken by value: the texts come
// as fresh copies (GetEnglish), which are then prepared in place.
inline std::string UpcasedKey(std::string key) {
    TBE_Matcher::PrepareKeyForMatching(key, true);
    return key;
}

// Read side first, then the write side; released in the opposite order.
class TBE_File::WriteLock {
public:
    explicit WriteLock(TBE_File& f) : read_(f), f_(f) { f_.AcquireWriteSide(); }
    ~WriteLock() { f_.ReleaseWriteSide(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    ReadLock read_;
    TBE_File& f_;
};

// One modification: the update flag is set on disk before the first write and cleared after
// the last write of the outermost one. Leaving without Done() (an exception) marks the file
// for a rebuild and closes it, unless an index rebuild is running.
class TBE_File::Modification {
public:
    explicit Modification(TBE_File& f) : f_(f) { f_.StartUpdate(); }
    void Done() {
        f_.EndUpdate();
        done_ = true;
    }
    ~Modification() {
        if (!done_) f_.WriteFailed();
    }
    Modification(const Modification&) = delete;
    Modification& operator=(const Modification&) = delete;

private:
    TBE_File& f_;
    bool done_ = false;
};

// A walk over nodes or records may take no more steps than the file has places for; a
// damaged link that closes a cycle then ends as a bad file instead of an endless loop.
class TBE_File::WalkBudget {
public:
    WalkBudget(TBE_File& f, unsigned long steps) : f_(f), left_(steps) {}
    void Step() {
        if (left_-- == 0) f_.ThrowBadFile("a chain of links runs in a circle");
    }

private:
    TBE_File& f_;
    unsigned long left_;
};
