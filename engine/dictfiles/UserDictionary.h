// A user dictionary (format 35) in the engine's dictionary model. Through the model it is
// read-only: entries are added, changed and removed through the entry-group interface it hands
// out ("UDEntryGroupInterface_EX_").
//
// An entry stands for every record of the file with byte-for-byte the same English text and
// keeps only their ids; everything else is read from the file each time it is asked for.
#pragma once

#include "engine/dictfiles/UserDictEntryGroups.h"
#include "engine/dictfiles/UserDictFile.h"
#include "engine/linguistics/Dictionary_EX.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

// User dictionary entries report the fixed preference value while this is set.
extern bool gFixedType;

class DictionaryRep_EJ_35UserDict;
class UDStatisticsInterface;

class EntryRep_EJ_35UserDict : public EntryRep_EX {
public:
    // Holds a read lock on the file for its life. Throws the code of a record that cannot be
    // read.
    EntryRep_EJ_35UserDict(DictionaryRep_EJ_35UserDict& dictionary, ud35::ud_t* ud, std::uint32_t id);
    ~EntryRep_EJ_35UserDict() override;

    const std::vector<std::uint32_t>& IDs() const { return fIDs; }
    // The record id a cookie names.
    std::uint32_t IDOf(const void* cookie) const;

    Dictionary<Entry_EX> GetDictionary() const override;
    unsigned long GetSrcTextLen() const override;
    void GetSrcText(char* buffer, unsigned long size) const override;
    const char* PeekSrcText() const override { return nullptr; }
    bool Equal(const EntryRep_LangPair_<Entry_EX>& other) const override;
    ForwardIterator<FinePOS_EX> GetFinePOSIterator() override;
    FinePOS_EX CreateNewFinePOS() override { ThrowNotSupported(); }
    void RemoveFinePOS(FinePOS_EX) override { ThrowNotSupported(); }

    FinePOS_EX GetBaseForm(Cookie fp) const override;
    void SetBaseForm(Cookie, const FinePOS_EX&) override { ThrowNotSupported(); }
    ForwardIterator<FinePOS_EX> GetCFIterator_start(Cookie fp) const override;
    POS_E_Source GetFinePOS(Cookie fp) const override;
    void SetFinePOS(Cookie, POS_E_Source) override { ThrowNotSupported(); }
    bool GetPrimed(Cookie) const override { return false; }
    void SetPrimed(Cookie, bool) override { ThrowNotSupported(); }
    bool GetQuoted(Cookie) const override { return false; }
    void SetQuoted(Cookie, bool) override { ThrowNotSupported(); }
    IdiomType GetIdiomType(Cookie fp) const override;
    void SetIdiomType(Cookie, IdiomType) override { ThrowNotSupported(); }
    bool GetAltOnly(Cookie) const override { return false; }
    void SetAltOnly(Cookie, bool) override { ThrowNotSupported(); }
    bool GetHidden(Cookie) const override { return false; }
    void SetHidden(Cookie, bool) override { ThrowNotSupported(); }
    bool GetCannotBeginSentenceFlag(Cookie) const override { return false; }
    void SetCannotBeginSentenceFlag(Cookie, bool) override { ThrowNotSupported(); }
    bool GetCannotEndSentenceFlag(Cookie) const override { return false; }
    void SetCannotEndSentenceFlag(Cookie, bool) override { ThrowNotSupported(); }
    std::int16_t GetPValue(Cookie) const override { return gFixedType ? 12288 : 0; }
    void SetPValue(Cookie, std::int16_t) override { ThrowNotSupported(); }
    FeatureSets_E_Source GetFeatureSets(Cookie fp) const override;
    void SetFeatureSets(Cookie, const FeatureSets_E_Source&) override { ThrowNotSupported(); }
    const FeatureSets_E_Source* PeekFeatureSets(Cookie) const override { return nullptr; }
    unsigned long PeekDomainWeightsListSize(Cookie) const override { return 0; }
    std::vector<DomainWeightInfoRecord> GetDomainWeights(Cookie) const override { return {}; }
    void SetDomainWeights(Cookie, const std::vector<DomainWeightInfoRecord>&) override { ThrowNotSupported(); }
    ForwardIterator<Paraphrase_EX> GetParaphraseIterator(Cookie fp) const override;
    Paraphrase_EX CreateNewParaphrase(Cookie) override { ThrowNotSupported(); }
    void RemoveParaphrase(Cookie, Paraphrase_EX) override { ThrowNotSupported(); }

    FinePOS_EX GetFinePOS_EX(PCookie pp) const override;
    std::string GetRawTranslation(PCookie pp) const override;
    void SetRawTranslation(PCookie, const std::string&) override { ThrowNotSupported(); }
    std::string GetCookedTranslation(PCookie pp) const override;
    void SetCookedTranslation(PCookie, const std::string&) override { ThrowNotSupported(); }
    POS_J_Target GetTransPOS(PCookie pp) const override;
    void SetTransPOS(PCookie, POS_J_Target) override { ThrowNotSupported(); }
    std::int16_t GetPValue(PCookie) const override { return gFixedType ? 12288 : 0; }
    void SetPValue(PCookie, std::int16_t) override { ThrowNotSupported(); }
    int GetParaID(PCookie pp) const override { return int(IDOf(pp)); }
    void SetParaID(PCookie, int) override { ThrowNotSupported(); }
    Dict_Semantics_E_Source GetSemantics(PCookie pp) const override;
    void SetSemantics(PCookie, const Dict_Semantics_E_Source&) override { ThrowNotSupported(); }
    const Dict_Semantics_E_Source* PeekSemantics(PCookie) const override { return nullptr; }
    bool GetAltOnly(PCookie) const override { return false; }
    void SetAltOnly(PCookie, bool) override { ThrowNotSupported(); }
    DomainIDSet GetDomainIDSet(PCookie) const override { return DomainIDSet(); }
    void SetDomainIDSet(PCookie, const DomainIDSet&) override { ThrowNotSupported(); }
    const DomainIDSet* PeekDomainIDSet(PCookie) const override;
    std::string GetTransplant(PCookie pp) const override;
    void SetTransplant(PCookie, const std::string&) override { ThrowNotSupported(); }
    TheyTransType GetTheyTransType(PCookie) const override { return eTheyAny; }
    void SetTheyTransType(PCookie, TheyTransType) override { ThrowNotSupported(); }

    // The fine POS that one record of this entry gives.
    std::list<FinePOS_EX> FinePOSOfRecord(std::uint32_t id);

private:
    [[noreturn]] void ThrowNotSupported() const;
    ud35::ud_entry_t Record(const void* cookie) const;
    std::uint32_t HeadOf(std::uint32_t id) const;
    Entry_EX EntryFor(std::uint32_t id) const;

    DictionaryRep_EJ_35UserDict* fDict;
    ud35::ud_t* fUD;
    std::vector<std::uint32_t> fIDs;
};

class DictionaryRep_EJ_35UserDict : public DictionaryRep_EX {
public:
    // Owns `stream` from here on (closed by the destructor, not on failure). Throws what
    // opening the file throws.
    DictionaryRep_EJ_35UserDict(std::FILE* stream, bool writable);
    ~DictionaryRep_EJ_35UserDict() override;

    std::uint16_t GetID() const override { return fID; }
    void SetID(std::uint16_t id) override { fID = id; }
    DomainIDSet GetDomainIDSet() const override { return DomainIDSet(); }
    void SetDomainIDSet(const DomainIDSet&) override;
    ForwardIterator<Entry_EX> Lookup(const char* text, unsigned long length, MaybeAnyLongerCallback* callback) override;
    ForwardIterator<Entry_EX> LookupByPrefix(const std::string& prefix) override;
    DictionaryInterface_* GetNamedInterface(const std::string& name) override;
    bool IsModifyable() const override { return fWritable; }
    BidirectionalIterator<Entry_EX> GetEntryIterator_start() override;
    BidirectionalIterator<Entry_EX> GetEntryIterator_end() override;
    BidirectionalIterator<Entry_EX> GetEntryIterator_from(Entry_EX entry) override;
    Entry_EX CreateNewEntry(const std::string& text) override;
    void RemoveEntry(Entry_EX entry) override;

    ud35::ud_t* File() const { return fUD.get(); }
    UD35EntryGroupInterface_EJ* EntryGroups();
    UDStatisticsInterface* Learning() const { return fLearning.get(); }
    void SetLearning(bool on);

private:
    std::recursive_mutex fMutex;
    std::uint16_t fID;
    bool fWritable;
    std::FILE* fStream;
    std::unique_ptr<ud35::ud_t> fUD;
    std::unique_ptr<UD35EntryGroupInterface_EJ> fEntryGroups;
    std::unique_ptr<DictionaryInterface_> fGrammaticalForms, fLowerCase, fCanUseUpPeriod, fSingleWords, fInOrder;
    std::unique_ptr<UDStatisticsInterface> fLearning;
};

// The handle the engine facade makes for each user dictionary.
class Dictionary_EJ_35UserDict : public Dictionary_EX {
public:
    Dictionary_EJ_35UserDict(std::FILE* stream, bool writable);
    // Whether the dictionary has a learning interface; std::bad_cast for another kind of
    // dictionary.
    bool GetUseDictionaryLearningInterface() const;
    void SetUseDictionaryLearningInterface(bool on) const;
};

// Learning over the two frequency counters of each record.
class UDStatisticsInterface : public DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX> {
public:
    explicit UDStatisticsInterface(ud35::ud_t* ud) : fUD(ud) {}

    bool IsReadOnly() override { return false; }
    void DeleteAllStats() override;
    void FlushAllStats() override {}
    bool GetLearningValue(FinePOS_EX, Paraphrase_EX, float*) const override { return false; }
    void ClearLearningValue(FinePOS_EX, Paraphrase_EX) override {}
    void SetLearningValue(FinePOS_EX, Paraphrase_EX, float) override {}
    bool IsRecorded(FinePOS_EX, Paraphrase_EX) const override { return false; }
    bool GetUseLearning() const override { return true; }
    void SetUseLearning(const char*) override {}
    std::int32_t GetCount(Paraphrase_EX paraphrase) override;
    void SetCount(Paraphrase_EX paraphrase, std::int32_t value) override;
    std::uint32_t GetFlag(Paraphrase_EX paraphrase) override;
    void SetFlag(Paraphrase_EX paraphrase, std::uint32_t value) override;
    using DictionaryLearningInterface_::GetCount;
    using DictionaryLearningInterface_::GetFlag;
    using DictionaryLearningInterface_::SetCount;
    using DictionaryLearningInterface_::SetFlag;

private:
    ud35::ud_t* fUD;
};

// The record behind a paraphrase of a user dictionary entry; std::bad_cast for another kind.
std::uint32_t FindUDIDT4PP(const Paraphrase_EX& paraphrase);

// Opens a user dictionary on a path: "r+" when writable (falling back to "r"), "r" otherwise;
// a missing file is created when writable. The stream is owned by the dictionary.
Dictionary_EX OpenUserDictionaryFile(const std::string& path, bool writable);
