// A process-wide object that the suite reaches under its global name (the common module, the
// messenger, the dictionary-library front...), held by the object that made it. The first user
// that finds the name empty makes the object and owns it; the object ends when its maker ends
// it or goes, and the name is empty again. A user that found the object made already leaves it
// to its maker.
//
//   ProcessWide<ZelkoCommunication> communication_{gZelkoCommunication};
//   if (communication_.makeIfMissing()) { ...set it up... }
//   communication_.reset();   // or when communication_ goes
//
// Main thread only, as are the names it fills.
#pragma once

#include <memory>
#include <utility>

template <class T>
class ProcessWide {
public:
    explicit ProcessWide(T*& name) : name_(&name) {}
    ~ProcessWide() { reset(); }
    ProcessWide(const ProcessWide&) = delete;
    ProcessWide& operator=(const ProcessWide&) = delete;

    // Makes the object under the name when the name is empty; whether it did.
    template <class... Args>
    bool makeIfMissing(Args&&... args) {
        if (*name_) return false;
        owned_ = std::make_unique<T>(std::forward<Args>(args)...);
        *name_ = owned_.get();
        return true;
    }
    // Whether this holder made the object under the name.
    bool owns() const { return owned_ != nullptr; }
    // Ends the object this holder made and empties the name, if it still names that object;
    // nothing when this holder made none. The name stays set while the object ends, since its
    // end may still use it.
    void reset() {
        if (!owned_) return;
        const bool named = *name_ == owned_.get();
        owned_.reset();
        if (named) *name_ = nullptr;
    }

private:
    T** name_;
    std::unique_ptr<T> owned_;
};
