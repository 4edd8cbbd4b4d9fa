// Compiled dictionaries in the dictionary model: the representation over one open file of
// format 50 or 40, the handles that open one, and the opener that tries both formats.
// Entries, iterators and named interfaces hold no count on the representation: they are valid
// while some Dictionary_EX on it lives.
#pragma once

#include "engine/dictfiles/CompiledDictionaryFile.h"
#include "engine/linguistics/Dictionary_EX.h"
#include "engine/linguistics/DictionaryInterfaces.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace dictfile {

// Throws NotSupportedOnReadOnlyDictionary<Dictionary_EX> for a change refused by `rep`.
[[noreturn]] void ThrowReadOnly(DictionaryRep_EX& rep);

template <class Format>
class CompiledDictionaryRep : public DictionaryRep_EX {
public:
    using File = CompiledDictionaryFile<Format>;

    // Takes the descriptor over (closed when opening fails). Throws CorruptDictionary, which
    // names `file`, on opening and on every later read that finds the file damaged.
    explicit CompiledDictionaryRep(int fd, std::string file = {});
    ~CompiledDictionaryRep() override;

    // Every change is refused with NotSupportedOnReadOnlyDictionary.
    [[noreturn]] void ThrowReadOnly();

    std::uint16_t GetID() const override { return fFile.GetID(); }
    void SetID(std::uint16_t) override { dictfile::ThrowReadOnly(*this); }
    DomainIDSet GetDomainIDSet() const override { return fFile.GetDomainIDSet(); }
    void SetDomainIDSet(const DomainIDSet&) override { dictfile::ThrowReadOnly(*this); }
    ForwardIterator<Entry_EX> Lookup(const char* text, unsigned long length, MaybeAnyLongerCallback* callback) override;
    ForwardIterator<Entry_EX> LookupByPrefix(const std::string& prefix) override;
    DictionaryInterface_* GetNamedInterface(const std::string& name) override;
    bool IsModifyable() const override { return false; }
    BidirectionalIterator<Entry_EX> GetEntryIterator_start() override;
    BidirectionalIterator<Entry_EX> GetEntryIterator_end() override;
    BidirectionalIterator<Entry_EX> GetEntryIterator_from(Entry_EX entry) override;
    Entry_EX CreateNewEntry(const std::string&) override { dictfile::ThrowReadOnly(*this); }
    void RemoveEntry(Entry_EX) override { dictfile::ThrowReadOnly(*this); }
    int LongestKeyBlanks() override { return fFile.LongestKeyBlanks(); }
    // The file is mapped read-only: its headwords stay as they are.
    int FixedLookupSlot() override;

    File& GetFile() { return fFile; }
    const File& GetFile() const { return fFile; }
    Entry_EX MakeEntry(std::uint32_t cookie);

private:
    // One slot per interface kind, in the order they are deleted.
    enum Slot { kLearning, kMisc, kAlmighty, kGrammatical, kLowerCase, kCannotBegin, kCannotEnd, kCannotBeginAndEnd,
                kCanUseUpPeriod, kSingleWordsWithPeriods, kSlots };

    File fFile;
    std::recursive_mutex fInterfaceLock;
    std::array<std::unique_ptr<DictionaryInterface_>, kSlots> fInterfaces;
    // The learning interface once made: the chart asks for it for every fine POS it takes in,
    // and it never changes afterwards.
    std::atomic<DictionaryInterface_*> fLearningMade{nullptr};
    int fFixedLookupSlot = -2;  // -2: not given yet
};

using DictionaryRep_EX_50Compiled = CompiledDictionaryRep<Format50>;
using DictionaryRep_EX_40Compiled = CompiledDictionaryRep<Format40>;
extern template class CompiledDictionaryRep<Format50>;
extern template class CompiledDictionaryRep<Format40>;

}  // namespace dictfile

// Handles that open a compiled file of one format on a descriptor, which they take over;
// `file` names it in errors.
class Dictionary_EX_50Compiled : public Dictionary_EX {
public:
    explicit Dictionary_EX_50Compiled(int fd, const std::string& file = {});
};
class Dictionary_EX_40Compiled : public Dictionary_EX {
public:
    explicit Dictionary_EX_40Compiled(int fd, const std::string& file = {});
};

// Opens a compiled dictionary of format 50, else 40, on a descriptor that it takes over.
// Throws CorruptDictionary when neither format accepts the file; that error, and every one a
// later read of the dictionary raises about damage, names `file` ("<file>: <detail>").
Dictionary_EX OpenCompiledDictionaryInAppropriateFormat(int fd, const std::string& file = {});
