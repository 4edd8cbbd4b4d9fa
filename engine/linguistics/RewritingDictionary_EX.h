// Rewriting views of dictionaries and the composite over them.
//
// A view finds entries for keys its dictionary does not hold as written: a key passes level by
// level through an ordered list of rule sets; every candidate that survives all levels is looked
// up in the wrapped dictionary and every entry found is offered to the acceptors of all levels.
// Acceptors may replace an entry by a rewritten copy kept in the view's private in-memory
// dictionary; the view can remember which entry each copy came from.
#pragma once

#include "engine/linguistics/CompositeDictionary_EX.h"
#include "engine/linguistics/Dictionary_EX.h"
#include "engine/linguistics/Iterators.h"
#include "engine/linguistics/RewriteRules.h"
#include "engine/linguistics/SharedCandidates.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Entries that are Equal are one key; others are ordered by their representations' addresses.
struct MapEntryCompare {
    bool operator()(const Entry_EX& a, const Entry_EX& b) const;
};
using ReverseEntryMap = std::map<Entry_EX, Entry_EX, MapEntryCompare>;

template <class Dict>
class RewritingDictionaryRep_;

template <>
class RewritingDictionaryRep_<Dictionary_EX> : public DictionaryRep_EX {
public:
    RewritingDictionaryRep_(const Dictionary<Entry_EX>& wrapped, const Dictionary<Entry_EX>& rewritten,
                            std::vector<RuleSet<Entry_EX>> ruleSets);
    // Over rule sets that other views may share: their representations must keep nothing a
    // search changes.
    RewritingDictionaryRep_(const Dictionary<Entry_EX>& wrapped, const Dictionary<Entry_EX>& rewritten,
                            std::shared_ptr<std::vector<RuleSet<Entry_EX>>> ruleSets);
    ~RewritingDictionaryRep_() override;

    std::uint16_t GetID() const override { return fWrapped.GetID(); }
    void SetID(std::uint16_t) override { Refuse(); }
    DomainIDSet GetDomainIDSet() const override { return fWrapped.GetDomainIDSet(); }
    void SetDomainIDSet(const DomainIDSet&) override { Refuse(); }
    ForwardIterator<Entry_EX> Lookup(const char* text, unsigned long length, MaybeAnyLongerCallback* callback) override;
    ForwardIterator<Entry_EX> LookupByPrefix(const std::string&) override { Refuse(); }
    DictionaryInterface_* GetNamedInterface(const std::string&) override { return nullptr; }
    bool IsModifyable() const override { return false; }
    BidirectionalIterator<Entry_EX> GetEntryIterator_start() override { Refuse(); }
    BidirectionalIterator<Entry_EX> GetEntryIterator_end() override { Refuse(); }
    BidirectionalIterator<Entry_EX> GetEntryIterator_from(Entry_EX) override { Refuse(); }
    Entry_EX CreateNewEntry(const std::string&) override { Refuse(); }
    void RemoveEntry(Entry_EX) override { Refuse(); }

    const Dictionary<Entry_EX>& GetWrapped() const { return fWrapped; }
    const Dictionary<Entry_EX>& GetRewritten() const { return fRewritten; }
    void SetRewritten(const Dictionary<Entry_EX>& rewritten) { fRewritten = rewritten; }
    std::size_t CountRuleSets() const { return fRuleSets->size(); }

    // Whether the entry belongs to the wrapped or the rewritten dictionary.
    bool IsFromDict(const Entry_EX& entry) const;
    // The dictionary entry behind an entry this view returned. An entry of neither dictionary,
    // or a copy no reverse map holds, maps to itself.
    Entry_EX MapToOriginal(const Entry_EX& entry) const;

    ReverseEntryMap* GetReverseMap() const { return fReverseMap; }
    // On: a new empty map unless one is kept; off: the map goes with its contents.
    void SetReverseMapping(bool on);
    // The engine's own levels: none of them takes a blank out of a key without a hyphen or a
    // placeholder word, so a key with more blanks than any headword of the wrapped dictionary
    // is not searched.
    void SetEngineRuleSets() { fEngineRuleSets = true; }
    // The wrapped dictionary's longest headword when the engine's levels search it.
    int LongestFindingKeyBlanks() override;

    class SearchIteratorRep;
    class EntryResultIteratorRep;
    class SharedSearchRep;

protected:
    [[noreturn]] void Refuse() const;

    // Shared with the searches, which outlive neither the rule sets nor, through this, a copy
    // of them: a rule set handle with one owner applies its rules without being cloned.
    using RuleSets = std::shared_ptr<std::vector<RuleSet<Entry_EX>>>;

    Dictionary<Entry_EX> fWrapped;
    Dictionary<Entry_EX> fRewritten;
    RuleSets fRuleSets;
    ReverseEntryMap* fReverseMap = nullptr;
    bool fEngineRuleSets = false;

private:
    bool TooManyBlanks(const char* text, unsigned long length);
    // Whether the engine's levels, searching a key of several words, can find nothing and tell
    // the callback nothing whatever follows its first word: no headword of the wrapped dictionary
    // begins with any form the levels make of that word followed by a blank. Answered only for
    // dictionaries whose look-ups never change; false whenever it is not proven.
    bool FirstWordBeginsNothing(const char* text, unsigned long length);
    // Whether no form of a first word (one fit for the check), followed by a blank, begins a
    // headword of the wrapped dictionary, whose fixed look-up slot is given.
    bool FirstWordAnswer(std::string_view word, std::size_t wordHash, int slot);
    struct KeyFacts {
        bool valid = false;
        std::string key;      // up to its first NUL
        int blanks = 0;       // before a joining character
        bool joins = false;   // a hyphen or a placeholder word
        std::size_t blank = 0;  // the first blank
        bool plainWord = false;  // a first word fit for the check: blank-ended, followed by more, plain
        std::size_t wordHash = 0;
        bool plainKey = false;  // the first word is fit and the whole key is plain
    };
    static const KeyFacts& FactsOf(const char* text, unsigned long length);
    // The wrapped dictionary's most blanks in a headword, asked once; -2 before.
    int fLongestKeyBlanks = -2;
    // Every rule set has a shared-candidates tag, and no look-up dump is being written (the
    // dump tells each rule set's work in the order the search asks for it).
    bool SearchesShared();
    // Whether every rule set has a tag (the list never changes): -1 before it is asked.
    int fSharedTags = -1;
};

// What the two searches of a view present: the entry found last, the next one found as it
// moves on.
class RewritingDictionaryRep_<Dictionary_EX>::SearchIteratorRep : public ForwardIteratorRep_<Entry_EX> {
public:
    Entry_EX Current() const override { return *fCurrent; }
    void GoForward() override {
        fCurrent.reset();
        FindNext();
    }
    bool Equal(const ForwardIteratorRep_&) const override { return false; }
    bool IsAtEnd() const override { return !fCurrent.has_value(); }

    // Goes on to the next entry every acceptor of its chain accepts, or to the end.
    virtual void FindNext() = 0;

protected:
    std::optional<Entry_EX> fCurrent;
};

class RewritingDictionaryRep_<Dictionary_EX>::EntryResultIteratorRep : public SearchIteratorRep {
public:
    EntryResultIteratorRep(const Dictionary<Entry_EX>& wrapped, const Dictionary<Entry_EX>& rewritten,
                           const RuleSets& ruleSets, const std::string& key,
                           ReverseEntryMap* reverseMap, MaybeAnyLongerCallback* callback);

    ForwardIteratorRep_* Clone() const override { return new EntryResultIteratorRep(*this); }
    void FindNext() override;

private:
    using Level = ForwardIterator<RuleApplicationResult<Entry_EX>>;
    bool PerformAcceptance();

    Dictionary<Entry_EX> fWrapped;
    Dictionary<Entry_EX> fRewritten;
    RuleSets fRuleSets;
    std::size_t fDepth = 0;
    std::optional<ForwardIterator<Entry_EX>> fLookup;
    std::vector<Level> fFrames;  // newest last
    ReverseEntryMap* fReverseMap;
    MaybeAnyLongerCallback* fCallback;
};

// The same search as EntryResultIteratorRep over rule sets whose candidates are shared (see
// SharedCandidates.h): a level's candidates come whole from the cache, and a level whose key
// found an entry the whole chain accepted offers no further candidates, as an affix level's own
// iterator does.
class RewritingDictionaryRep_<Dictionary_EX>::SharedSearchRep : public SearchIteratorRep {
public:
    SharedSearchRep(const Dictionary<Entry_EX>& wrapped, const Dictionary<Entry_EX>& rewritten, const RuleSets& ruleSets,
                    const char* key, ReverseEntryMap* reverseMap, MaybeAnyLongerCallback* callback);
    SharedSearchRep(const SharedSearchRep& other) = default;

    // The most levels a shared search walks; a view with more rule sets searches without sharing.
    static constexpr std::size_t kMostLevels = 7;

    ForwardIteratorRep_* Clone() const override { return new SharedSearchRep(*this); }
    void FindNext() override;

private:
    struct Frame {
        const SharedCandidateList* list = nullptr;  // null: the key itself
        std::size_t position = 0;
        bool accepted = false;
        // Under the current candidate so far: an entry found, a reason for longer look-ups told.
        bool found = false;
        bool told = false;
    };
    class NotingCallback;
    void FindNextUnremembered();
    void NoteTold();
    void Remember(const Frame& frame, std::uint64_t bit);
    void Advance();
    bool PerformAcceptance();
    // The wrapped dictionary's fixed look-up slot (DictionaryRep_::FixedLookupSlot), asked once.
    int FixedLookupSlot();
    std::size_t CandidateCount(const Frame& frame) const { return frame.list ? frame.list->candidates.size() : 1; }
    Frame& Top() { return fFrames[fFrameCount - 1]; }

    Dictionary<Entry_EX> fWrapped;
    Dictionary<Entry_EX> fRewritten;
    RuleSets fRuleSets;
    std::string fRoot;  // the key itself, cut to the longest key
    // The first level's candidates, which hold those of the later levels, and lists of the
    // search's own.
    SharedCandidateRef fFirst;
    std::vector<SharedCandidateRef> fHeld;
    std::array<Frame, kMostLevels + 1> fFrames;  // newest last
    std::size_t fFrameCount = 1;
    std::optional<ForwardIterator<Entry_EX>> fLookup;
    ReverseEntryMap* fReverseMap;
    MaybeAnyLongerCallback* fCallback;
    int fFixedLookupSlot = -2;  // -2: not asked yet
};

// The view the engine uses: its word lists look words up through the rewriting search.
class RewritingDictionary_EX_Rep : public RewritingDictionaryRep_<Dictionary_EX> {
public:
    using RewritingDictionaryRep_<Dictionary_EX>::RewritingDictionaryRep_;
    ~RewritingDictionary_EX_Rep() override;
    DictionaryInterface_* GetNamedInterface(const std::string& name) override;

private:
    DictionaryInterface_* fLowerCaseWords = nullptr;
    DictionaryInterface_* fCannotBeginSent = nullptr;
    DictionaryInterface_* fCannotEndSent = nullptr;
    DictionaryInterface_* fCanUseUpPeriod = nullptr;
    DictionaryInterface_* fSingleWordsWithPeriods = nullptr;
};

// The search levels of a dictionary's view, by the dictionary's id: user dictionaries first turn
// placeholder words back into punctuation, technical ones first try first-word suffixes.
std::vector<RuleSet<Entry_EX>> mkEXRewriteRulesVector(const Dictionary_EX& dictionary);

class RewritingDictionary_EX : public Dictionary_EX {
public:
    explicit RewritingDictionary_EX(const Dictionary_EX& wrapped);
    // Empties the dictionary of rewritten entries. Throws std::bad_cast on a handle over another
    // kind of dictionary.
    void PurgeRewrittenEntries();
};

// How many times, on this thread, a search of a view has given an entry to an acceptor that may
// write into the view's rewritten dictionary. A caller that keeps a look-up's answer for later
// needs it unchanged over the look-up: a write can stay behind even when its entry is refused,
// and the next look-up of the sentence would find it there.
std::uint64_t RewrittenDictionaryWrites();

// A composite of rewriting views that can map the entries it returned back to the dictionary
// entries they were made from.
class RewritingCompositeDictionaryRep_XX : public CompositeDictionaryRep_EX {
public:
    explicit RewritingCompositeDictionaryRep_XX(const std::vector<Dictionary_EX>& dictionaries)
        : CompositeDictionaryRep_EX(mkRewritingDictVector(dictionaries)) {}
    static std::vector<Dictionary_EX> mkRewritingDictVector(const std::vector<Dictionary_EX>& dictionaries);

    bool fAllowReverseEntryMapping = false;
};

class RewritingCompositeDictionary_XX : public CompositeDictionary_EX {
public:
    explicit RewritingCompositeDictionary_XX(const std::vector<Dictionary_EX>& dictionaries);

    void SetAllowReverseEntryMapping(bool allow);
    bool GetAllowReverseEntryMapping() const;
    Entry_EX MapToOriginal(const Entry_EX& entry) const;
    // The mapped entries of the iterator's rest, in order; the iterator passed in stays where it is.
    ForwardIterator<Entry_EX> MapToOriginal(const ForwardIterator<Entry_EX>& entries) const;

    RewritingCompositeDictionaryRep_XX* GetRep() const;
};

// A composite whose members are rewriting views of the given dictionaries, in their order.
Dictionary_EX mkRewritingCompositeDictionary(const std::vector<Dictionary_EX>& dictionaries);
