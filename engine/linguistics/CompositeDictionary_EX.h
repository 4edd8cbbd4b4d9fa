// A composite dictionary presents an ordered list of dictionaries (its members) as one read-only
// dictionary: a look-up yields the entries of every member that knows the key, member after
// member, without de-duplication; the word lists answer for all members together; the almighty
// idioms are those of the first member that has them. Everything else is refused.
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/DictionaryInterfaces.h"

#include <optional>
#include <string>
#include <vector>

template <class Dict>
class CompositeDictionaryRep_;

template <>
class CompositeDictionaryRep_<Dictionary_EX> : public DictionaryRep_EX, public BlockAllocated<CompositeDictionaryRep_<Dictionary_EX>> {
public:
    explicit CompositeDictionaryRep_(const std::vector<Dictionary_EX>& members) : fMembers(members) {}

    std::uint16_t GetID() const override { Refuse(); }
    void SetID(std::uint16_t) override { Refuse(); }
    // The union of the members' domains.
    DomainIDSet GetDomainIDSet() const override;
    void SetDomainIDSet(const DomainIDSet&) override { Refuse(); }
    ForwardIterator<Entry_EX> Lookup(const char* text, unsigned long length, MaybeAnyLongerCallback* callback) override;
    ForwardIterator<Entry_EX> LookupByPrefix(const std::string& prefix) override;
    DictionaryInterface_* GetNamedInterface(const std::string&) override { return nullptr; }
    bool IsModifyable() const override { return false; }
    BidirectionalIterator<Entry_EX> GetEntryIterator_start() override { Refuse(); }
    BidirectionalIterator<Entry_EX> GetEntryIterator_end() override { Refuse(); }
    BidirectionalIterator<Entry_EX> GetEntryIterator_from(Entry_EX) override { Refuse(); }
    Entry_EX CreateNewEntry(const std::string&) override { Refuse(); }
    void RemoveEntry(Entry_EX) override { Refuse(); }

    const std::vector<Dictionary_EX>& GetMembers() const { return fMembers; }
    // The most any member's, asked once; -1 when a member does not know its own.
    int LongestFindingKeyBlanks() override;

protected:
    [[noreturn]] void Refuse() const;

    std::vector<Dictionary_EX> fMembers;

private:
    int fLongestFindingKeyBlanks = -2;  // -2: not yet asked
};

class CompositeDictionaryRep_EX : public CompositeDictionaryRep_<Dictionary_EX> {
public:
    using CompositeDictionaryRep_<Dictionary_EX>::CompositeDictionaryRep_;
    ~CompositeDictionaryRep_EX() override;

    // A word list that several members have is answered by a look-up form over the composite,
    // made once and kept; a list only one member has is that member's; the almighty idioms are
    // the first member's.
    DictionaryInterface_* GetNamedInterface(const std::string& name) override;

private:
    DictionaryInterface_* WordList(const std::string& name, DictionaryInterface_*& cached,
                                   DictionaryInterface_* (*makeLookup)(DictionaryRep_<Entry_EX>*));

    DictionaryInterface_* fGrammaticalFormWords = nullptr;
    DictionaryInterface_* fLowerCaseWords = nullptr;
    DictionaryInterface_* fCannotBeginSent = nullptr;
    DictionaryInterface_* fCannotEndSent = nullptr;
    DictionaryInterface_* fCannotBeginAndEndSent = nullptr;
    DictionaryInterface_* fCanUseUpPeriod = nullptr;
    DictionaryInterface_* fSingleWordsWithPeriods = nullptr;
};

template <class Dict>
class CompositeLookupIteratorRep;

// The look-up results of one member after another, passing over the members that find nothing;
// a member's look-up runs when the iteration reaches it. The iteration keeps the composite, and
// so its members, alive.
template <>
class CompositeLookupIteratorRep<Dictionary_EX> : public ForwardIteratorRep_<Entry_EX>,
                                                  public BlockAllocated<CompositeLookupIteratorRep<Dictionary_EX>> {
public:
    CompositeLookupIteratorRep(CompositeDictionaryRep_<Dictionary_EX>* composite, const char* text, unsigned long length,
                               MaybeAnyLongerCallback* callback);

    // A real copy: the member's iteration is a handle that unshares before it moves.
    ForwardIteratorRep_* Clone() const override { return new CompositeLookupIteratorRep(*this); }
    Entry_EX Current() const override { return **fCurrent; }
    void GoForward() override;
    bool Equal(const ForwardIteratorRep_&) const override { return false; }
    bool IsAtEnd() const override { return !fCurrent.has_value(); }

private:
    // From the current member on, the first whose look-up finds something.
    void SkipEmptyMembers();

    Dictionary_EX fComposite;
    const std::vector<Dictionary_EX>* fMembers;
    std::size_t fPosition = 0;
    std::string fKey;
    std::optional<ForwardIterator<Entry_EX>> fCurrent;
    MaybeAnyLongerCallback* fCallback;
};

template <class Dict>
class CompositeDictionary;

template <>
class CompositeDictionary<Dictionary_EX> {
public:
    // The dictionaries from the iterator's position to its end; the caller's iterator stays.
    static std::vector<Dictionary_EX> mkDictVector(const ForwardIterator<Dictionary_EX>& dictionaries);
};

class CompositeDictionary_EX : public Dictionary_EX {
public:
    CompositeDictionary_EX();
    explicit CompositeDictionary_EX(const std::vector<Dictionary_EX>& members);
    explicit CompositeDictionary_EX(const ForwardIterator<Dictionary_EX>& members);
    // Adopts a representation made elsewhere (a derived composite).
    explicit CompositeDictionary_EX(CompositeDictionaryRep_EX* rep);
};
