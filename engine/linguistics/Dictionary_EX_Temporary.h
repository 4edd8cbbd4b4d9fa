// The in-memory, modifiable dictionary: entries ordered by headword (ASCII letters without
// case, equal headwords in creation order), learning values kept beside them for as long as
// the dictionary lives. It holds entries that exist in no dictionary file: the rewritten
// entries of a rewriting view, the extra words of a sentence, the browse filter's results.
#pragma once

#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/Dictionary_EX.h"
#include "engine/linguistics/EntryRep_EX_Temporary.h"
#include "engine/tokens/ModuleInit.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// Dynamic dictionaries (the temporary ones) take ids from this range, which the dictionary
// priorities treat alike.
inline constexpr std::uint16_t kMinDynamicDictionaryID = 30001;
inline constexpr std::uint16_t kMaxDynamicDictionaryID = 32767;

// Learning values of a temporary dictionary, in memory only.
class TempDict_EX_DictionaryLearningInterface : public DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX> {
public:
    // Holding both handles keeps every entry with a recorded value alive as long as the value.
    struct LearningDataKey {
        FinePOS_EX finePOS;
        Paraphrase_EX paraphrase;
    };
    struct Key_MapSorter {
        using is_transparent = void;
        bool operator()(const LearningDataKey& a, const LearningDataKey& b) const;
        // Finds the keys of one fine POS.
        bool operator()(const LearningDataKey& a, const FinePOS_EX& b) const;
        bool operator()(const FinePOS_EX& a, const LearningDataKey& b) const;
    };

    bool IsReadOnly() override { return false; }
    void DeleteAllStats() override { fValues.clear(); }
    void FlushAllStats() override {}
    bool GetLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase, float* value) const override;
    void ClearLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase) override;
    void SetLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase, float value) override;
    bool IsRecorded(FinePOS_EX finePOS, Paraphrase_EX paraphrase) const override;
    bool GetUseLearning() const override { return true; }
    void SetUseLearning(const char*) override {}

    // Forget every value of a fine POS or of a paraphrase that its entry is about to delete.
    void RemoveFP(const FinePOS_EX& finePOS);
    void RemovePP(const Paraphrase_EX& paraphrase);

    std::size_t GetRecordCount() const { return fValues.size(); }

private:
    std::map<LearningDataKey, float, Key_MapSorter> fValues;
};

class DictionaryRep_EX_Temporary : public DictionaryRep_EX, public BlockAllocated<DictionaryRep_EX_Temporary> {
public:
    // Entries by headword; the text is read straight from the entry, which only this
    // dictionary puts in.
    struct EntryOrder {
        using is_transparent = void;
        static const char* Text(const Entry_EX& entry) {
            return static_cast<const EntryRep_EX_Temporary*>(entry.GetRep())->Text();
        }
        bool operator()(const Entry_EX& a, const Entry_EX& b) const { return WordCompare_ESource()(Text(a), Text(b)); }
        bool operator()(const Entry_EX& a, const char* key) const { return WordCompare_ESource()(Text(a), key); }
        bool operator()(const char* key, const Entry_EX& b) const { return WordCompare_ESource()(key, Text(b)); }
    };
    using Entries = std::multiset<Entry_EX, EntryOrder>;

    // Look-up keys are cut to this many bytes.
    static constexpr std::size_t kMaxKeyLength = 1023;

    DictionaryRep_EX_Temporary() = default;
    ~DictionaryRep_EX_Temporary() override;

    std::uint16_t GetID() const override { return fID; }
    void SetID(std::uint16_t id) override { fID = id; }
    DomainIDSet GetDomainIDSet() const override { return fDomains; }
    void SetDomainIDSet(const DomainIDSet& domains) override { fDomains = domains; }
    ForwardIterator<Entry_EX> Lookup(const char* text, unsigned long length, MaybeAnyLongerCallback* callback) override;
    ForwardIterator<Entry_EX> LookupByPrefix(const std::string& prefix) override;
    DictionaryInterface_* GetNamedInterface(const std::string& name) override;
    bool IsModifyable() const override { return true; }
    BidirectionalIterator<Entry_EX> GetEntryIterator_start() override;
    BidirectionalIterator<Entry_EX> GetEntryIterator_end() override;
    BidirectionalIterator<Entry_EX> GetEntryIterator_from(Entry_EX entry) override;
    Entry_EX CreateNewEntry(const std::string& text) override;
    void RemoveEntry(Entry_EX entry) override;

    // The learning interface when it has been asked for, else null; never creates it.
    TempDict_EX_DictionaryLearningInterface* PeekLearningInterface() const { return fLearning; }

private:
    friend class EntryRep_EX_Temporary;

    // Where `entry` stands in the multiset, or its end when this dictionary does not hold it.
    Entries::iterator Find(const Entry_EX& entry);

    void Made(EntryRep_EX_Temporary* entry);
    void Gone(EntryRep_EX_Temporary* entry);

    std::uint16_t fID = kMinDynamicDictionaryID;
    DomainIDSet fDomains;
    Entries fEntries;
    // The same entries by folded headword (FoldedKey_E_Source), those of one key in creation
    // order: a look-up answers from here without searching the ordered set, whose nodes lie
    // far apart in memory. The set holds the entries; these are plain pointers to them.
    struct SameKey {
        EntryRep_EX_Temporary* first;
        std::vector<EntryRep_EX_Temporary*> more;
    };
    std::unordered_map<std::string, SameKey> fByKey;
    TempDict_EX_DictionaryLearningInterface* fLearning = nullptr;
    EntryRep_EX_Temporary* fFirstMade = nullptr;
};

class Dictionary_EX_Temporary : public Dictionary_EX {
public:
    Dictionary_EX_Temporary() : Dictionary_EX(new DictionaryRep_EX_Temporary) {}
};

// A position in a temporary dictionary's entries; valid while the dictionary lives and the
// entry it stands on stays in it.
class EntryIteratorRep_Entry_EX_Temporary : public BidirectionalIteratorRep_<Entry_EX>,
                                            public BlockAllocated<EntryIteratorRep_Entry_EX_Temporary> {
public:
    EntryIteratorRep_Entry_EX_Temporary(const DictionaryRep_EX_Temporary::Entries* entries,
                                        DictionaryRep_EX_Temporary::Entries::const_iterator position)
        : fEntries(entries), fPosition(position) {}

    BidirectionalIteratorRep_* Clone() const override { return new EntryIteratorRep_Entry_EX_Temporary(*this); }
    Entry_EX Current() const override { return *fPosition; }
    void GoForward() override { ++fPosition; }
    void GoBack() override {
        if (fPosition != fEntries->begin()) --fPosition;
    }
    bool Equal(const BidirectionalIteratorRep_& other) const override {
        auto* same = dynamic_cast<const EntryIteratorRep_Entry_EX_Temporary*>(&other);
        return same && same->fPosition == fPosition;
    }
    bool IsAtStart() const override { return fPosition == fEntries->begin(); }
    bool IsAtEnd() const override { return fPosition == fEntries->end(); }

private:
    const DictionaryRep_EX_Temporary::Entries* fEntries;
    DictionaryRep_EX_Temporary::Entries::const_iterator fPosition;
};
