// A dense string-to-number dictionary: a name gets the number of names held before it.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>

// Tag is the kind of atom held (free features, subject domains, ...), so that each kind is a
// type of its own.
template <typename Tag>
class AtomDatabase {
public:
    AtomDatabase() = default;
    template <typename Names>
    explicit AtomDatabase(const Names& names) {
        for (const auto& name : names) Enter(name);
    }

    // The name's number, adding the name when it is new.
    int Enter(const std::string& name) {
        std::lock_guard lock(fMutex);
        auto [it, added] = fNumbers.try_emplace(name, static_cast<int>(fNames.size()));
        if (added) fNames.push_back(name);
        return it->second;
    }

    // The name's number, or -1 when it is not held.
    int Find(const std::string& name) const {
        std::lock_guard lock(fMutex);
        auto it = fNumbers.find(name);
        return it == fNumbers.end() ? -1 : it->second;
    }

    // The name of a number, or null when no name has it.
    const std::string* Name(int number) const {
        std::lock_guard lock(fMutex);
        return number >= 0 && number < static_cast<int>(fNames.size()) ? &fNames[number] : nullptr;
    }

    int Count() const {
        std::lock_guard lock(fMutex);
        return static_cast<int>(fNames.size());
    }

    std::recursive_mutex& Mutex() const { return fMutex; }

private:
    mutable std::recursive_mutex fMutex;
    std::map<std::string, int> fNumbers;
    std::deque<std::string> fNames;  // growing never moves a name that Name() handed out
};
