// The entries of the in-memory dictionary: plain linked records. An entry owns its headword and
// its fine-POS records (newest first); a fine-POS record owns its paraphrase records (newest
// first). Cookies are the records' addresses.
//
// A fine POS may take another fine POS (possibly of another entry) as its base form and then
// uses that base form's paraphrases and domain weights; the records sharing one base form are
// chained from it (the "CF" chain).
#pragma once

#include "engine/linguistics/Dictionary_EX.h"
#include "engine/tokens/ModuleInit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DictionaryRep_EX_Temporary;
class EntryRep_EX_Temporary;
class FinePOSRep_EX_Temporary;

class ParaphraseRep_EX_Temporary : public ParaphraseCookieID_, public BlockAllocated<ParaphraseRep_EX_Temporary> {
public:
    explicit ParaphraseRep_EX_Temporary(FinePOSRep_EX_Temporary* finePOS, ParaphraseRep_EX_Temporary* next)
        : fFinePOS(finePOS), fNext(next) {}

    FinePOSRep_EX_Temporary* fFinePOS;
    std::string fCooked;
    ParaphraseRep_EX_Temporary* fNext;
    int fParaID = 0;
    Dict_Semantics_E_Source fSemantics;
    std::unique_ptr<DomainIDSet> fDomains;  // null: no domains
    std::int16_t fPValue = 0;
    std::string fTransplant;
    // Bits 0-8 POS_J_Target, 9-10 TheyTransType, 11 alt-only.
    std::uint16_t fPOSAndFlags = 0;
};

class FinePOSRep_EX_Temporary : public FinePosCookieID_, public BlockAllocated<FinePOSRep_EX_Temporary> {
public:
    FinePOSRep_EX_Temporary(EntryRep_EX_Temporary* entry, FinePOSRep_EX_Temporary* nextInEntry)
        : fEntry(entry), fNextInEntry(nextInEntry) {}
    ~FinePOSRep_EX_Temporary();
    FinePOSRep_EX_Temporary(const FinePOSRep_EX_Temporary&) = delete;
    FinePOSRep_EX_Temporary& operator=(const FinePOSRep_EX_Temporary&) = delete;

    // Leaves its chain (a base form hands its followers to the first of them) and stands alone
    // as its own base form.
    void Unchain();
    // Joins the chain of `base` directly after it.
    void ChainAfter(FinePOSRep_EX_Temporary* base);

    EntryRep_EX_Temporary* fEntry;
    FinePOSRep_EX_Temporary* fBase = this;
    FinePOSRep_EX_Temporary* fNextInChain = nullptr;
    FinePOSRep_EX_Temporary* fNextInEntry;
    std::int16_t fPValue = 0;
    FeatureSets_E_Source fFeatureSets;
    // Bits 0-15 POS_E_Source, 16 primed, 17 quoted, 18-20 IdiomType, 21 alt-only, 22 hidden,
    // 23 cannot begin a sentence, 24 cannot end one, 25 cannot begin and end one.
    std::uint32_t fPOSAndFlags = 0;
    std::vector<DomainWeightInfoRecord> fDomainWeights;
    ParaphraseRep_EX_Temporary* fFirstParaphrase = nullptr;
};

class EntryRep_EX_Temporary : public EntryRep_EX, public BlockAllocated<EntryRep_EX_Temporary> {
public:
    EntryRep_EX_Temporary(DictionaryRep_EX_Temporary* dictionary, const std::string& text);
    ~EntryRep_EX_Temporary() override;

    const char* Text() const { return fText.c_str(); }
    // Null once the dictionary that made the entry is gone.
    DictionaryRep_EX_Temporary* GetDictionaryRep() const { return fDictionary; }

    Dictionary<Entry_EX> GetDictionary() const override;
    unsigned long GetSrcTextLen() const override { return fText.size(); }
    void GetSrcText(char* buffer, unsigned long size) const override;
    const char* PeekSrcText() const override { return fText.c_str(); }
    bool Equal(const EntryRep_LangPair_<Entry_EX>& other) const override { return &other == this; }
    ForwardIterator<FinePOS_EX> GetFinePOSIterator() override;
    FinePOS_EX CreateNewFinePOS() override;
    void RemoveFinePOS(FinePOS_EX finePOS) override;

    FinePOS_EX GetBaseForm(Cookie fp) const override;
    void SetBaseForm(Cookie fp, const FinePOS_EX& base) override;
    ForwardIterator<FinePOS_EX> GetCFIterator_start(Cookie fp) const override;
    POS_E_Source GetFinePOS(Cookie fp) const override;
    void SetFinePOS(Cookie fp, POS_E_Source pos) override;
    bool GetPrimed(Cookie fp) const override;
    void SetPrimed(Cookie fp, bool value) override;
    bool GetQuoted(Cookie fp) const override;
    void SetQuoted(Cookie fp, bool value) override;
    IdiomType GetIdiomType(Cookie fp) const override;
    void SetIdiomType(Cookie fp, IdiomType type) override;
    bool GetAltOnly(Cookie fp) const override;
    void SetAltOnly(Cookie fp, bool value) override;
    bool GetHidden(Cookie fp) const override;
    void SetHidden(Cookie fp, bool value) override;
    bool GetCannotBeginSentenceFlag(Cookie fp) const override;
    void SetCannotBeginSentenceFlag(Cookie fp, bool value) override;
    bool GetCannotEndSentenceFlag(Cookie fp) const override;
    void SetCannotEndSentenceFlag(Cookie fp, bool value) override;
    bool GetCannotBeginAndEndSentenceFlag(Cookie fp) const override;
    void SetCannotBeginAndEndSentenceFlag(Cookie fp, bool value) override;
    std::int16_t GetPValue(Cookie fp) const override;
    void SetPValue(Cookie fp, std::int16_t value) override;
    FeatureSets_E_Source GetFeatureSets(Cookie fp) const override;
    void SetFeatureSets(Cookie fp, const FeatureSets_E_Source& sets) override;
    const FeatureSets_E_Source* PeekFeatureSets(Cookie fp) const override;
    unsigned long PeekDomainWeightsListSize(Cookie fp) const override;
    std::vector<DomainWeightInfoRecord> GetDomainWeights(Cookie fp) const override;
    void SetDomainWeights(Cookie fp, const std::vector<DomainWeightInfoRecord>& weights) override;
    ForwardIterator<Paraphrase_EX> GetParaphraseIterator(Cookie fp) const override;
    Paraphrase_EX CreateNewParaphrase(Cookie fp) override;
    void RemoveParaphrase(Cookie fp, Paraphrase_EX paraphrase) override;

    FinePOS_EX GetFinePOS_EX(PCookie pp) const override;
    std::string GetRawTranslation(PCookie pp) const override;
    void SetRawTranslation(PCookie pp, const std::string& text) override;
    std::string GetCookedTranslation(PCookie pp) const override;
    void SetCookedTranslation(PCookie pp, const std::string& text) override;
    POS_J_Target GetTransPOS(PCookie pp) const override;
    void SetTransPOS(PCookie pp, POS_J_Target pos) override;
    std::int16_t GetPValue(PCookie pp) const override;
    void SetPValue(PCookie pp, std::int16_t value) override;
    int GetParaID(PCookie pp) const override;
    void SetParaID(PCookie pp, int id) override;
    Dict_Semantics_E_Source GetSemantics(PCookie pp) const override;
    void SetSemantics(PCookie pp, const Dict_Semantics_E_Source& semantics) override;
    const Dict_Semantics_E_Source* PeekSemantics(PCookie pp) const override;
    bool GetAltOnly(PCookie pp) const override;
    void SetAltOnly(PCookie pp, bool value) override;
    DomainIDSet GetDomainIDSet(PCookie pp) const override;
    void SetDomainIDSet(PCookie pp, const DomainIDSet& domains) override;
    const DomainIDSet* PeekDomainIDSet(PCookie pp) const override;
    std::string GetTransplant(PCookie pp) const override;
    void SetTransplant(PCookie pp, const std::string& text) override;
    TheyTransType GetTheyTransType(PCookie pp) const override;
    void SetTheyTransType(PCookie pp, TheyTransType type) override;

private:
    friend class DictionaryRep_EX_Temporary;

    // A handle on this entry; only asked while some handle already holds it.
    Entry_EX Self() const { return Entry_EX(const_cast<EntryRep_EX_Temporary*>(this)); }
    bool Holds(const FinePOSRep_EX_Temporary* record) const;

    DictionaryRep_EX_Temporary* fDictionary;
    std::string fText;
    FinePOSRep_EX_Temporary* fFirstFinePOS = nullptr;
    // The dictionary's list of every entry it made that still exists, so that it can tell them
    // when it goes.
    EntryRep_EX_Temporary* fPreviousMade = nullptr;
    EntryRep_EX_Temporary* fNextMade = nullptr;
};
