// An entry of a compiled dictionary: the entry record's offset and nothing decoded. Fine POSes
// and paraphrases are named by the offsets of their records, so a cookie is valid with any
// entry representation of the same file.
#pragma once

#include "engine/dictfiles/CompiledDictionaryRep.h"

namespace dictfile {

// Each getter turns its cookie into a record offset with Off and lets the file decode that record;
// each setter, creator and remover ends in ThrowReadOnly, which does not return. Overloads such as
// GetPValue and GetAltOnly are told apart by cookie type alone: Cookie names a fine POS record,
// PCookie a paraphrase record. A new getter should follow the same path and keep no decoded state,
// since a value cached per entry would be wrong for the entry's other fine POSes.
template <class Format>
class CompiledEntryRep : public EntryRep_EX, public BlockAllocated<CompiledEntryRep<Format>> {
public:
    using Dict = CompiledDictionaryRep<Format>;

    // The offset is taken as it comes, without a check here, so it must be that of an entry record
    // in this dictionary's file.
    CompiledEntryRep(Dict& dictionary, std::uint32_t cookie) : fDict(&dictionary), fCookie(cookie) {}

    std::uint32_t Cookie32() const { return fCookie; }
    // The list iterators reach the file through this, since they hold only an entry handle.
    Dict* GetDictionaryRep() const { return fDict; }

    Dictionary<Entry_EX> GetDictionary() const override { return Dictionary<Entry_EX>(fDict); }
    unsigned long GetSrcTextLen() const override { return File().Headword(fCookie).size(); }
    void GetSrcText(char* buffer, unsigned long size) const override;
    // No copy of the headword is kept here to point at; callers use SrcTextInPlace, or GetSrcText
    // when that gives null too.
    const char* PeekSrcText() const override { return nullptr; }
    const char* SrcTextInPlace() const override { return InPlace(File().Headword(fCookie)); }
    bool Equal(const EntryRep_LangPair_<Entry_EX>& other) const override;
    ForwardIterator<FinePOS_EX> GetFinePOSIterator() override;
    // ThrowReadOnly is marked noreturn, which is why these overrides with a result need no return
    // statement.
    FinePOS_EX CreateNewFinePOS() override { ThrowReadOnly(*fDict); }
    void RemoveFinePOS(FinePOS_EX) override { ThrowReadOnly(*fDict); }

    FinePOS_EX GetBaseForm(Cookie fp) const override;
    // Goes from the fine POS to its base record, on to the entry owning that, and then to its
    // headword, all by offset. It saves making the handles that GetBaseForm would return. Null
    // means the text cannot be read in place, not that there is no base form.
    const char* BaseFormSrcTextInPlace(Cookie fp) const override {
        return InPlace(File().Headword(File().OwningEntry(File().BaseRecord(Off(fp)))));
    }
    void SetBaseForm(Cookie, const FinePOS_EX&) override { ThrowReadOnly(*fDict); }
    ForwardIterator<FinePOS_EX> GetCFIterator_start(Cookie fp) const override;
    POS_E_Source GetFinePOS(Cookie fp) const override { return File().FinePOS(Off(fp)); }
    void SetFinePOS(Cookie, POS_E_Source) override { ThrowReadOnly(*fDict); }
    bool GetPrimed(Cookie fp) const override { return File().Primed(Off(fp)); }
    void SetPrimed(Cookie, bool) override { ThrowReadOnly(*fDict); }
    bool GetQuoted(Cookie fp) const override { return File().Quoted(Off(fp)); }
    void SetQuoted(Cookie, bool) override { ThrowReadOnly(*fDict); }
    IdiomType GetIdiomType(Cookie fp) const override { return IdiomType(File().IdiomType(Off(fp))); }
    void SetIdiomType(Cookie, IdiomType) override { ThrowReadOnly(*fDict); }
    bool GetAltOnly(Cookie fp) const override { return File().AltOnly(Off(fp)); }
    void SetAltOnly(Cookie, bool) override { ThrowReadOnly(*fDict); }
    bool GetHidden(Cookie fp) const override { return File().Hidden(Off(fp)); }
    void SetHidden(Cookie, bool) override { ThrowReadOnly(*fDict); }
    bool GetCannotBeginSentenceFlag(Cookie fp) const override { return File().CannotBegin(Off(fp)); }
    void SetCannotBeginSentenceFlag(Cookie, bool) override { ThrowReadOnly(*fDict); }
    bool GetCannotEndSentenceFlag(Cookie fp) const override { return File().CannotEnd(Off(fp)); }
    void SetCannotEndSentenceFlag(Cookie, bool) override { ThrowReadOnly(*fDict); }
    bool GetCannotBeginAndEndSentenceFlag(Cookie fp) const override { return File().CannotBeginAndEnd(Off(fp)); }
    void SetCannotBeginAndEndSentenceFlag(Cookie, bool) override { ThrowReadOnly(*fDict); }
    std::int16_t GetPValue(Cookie fp) const override { return File().PValue(Off(fp)); }
    void SetPValue(Cookie, std::int16_t) override { ThrowReadOnly(*fDict); }
    // Decodes anew and returns by value, so the result outlasts later peeks, unlike what
    // PeekFeatureSets points to.
    FeatureSets_E_Source GetFeatureSets(Cookie fp) const override { return File().FeatureSets(Off(fp)); }
    void SetFeatureSets(Cookie, const FeatureSets_E_Source&) override { ThrowReadOnly(*fDict); }
    // Format 50: valid until the next feature-set peek through this entry. Format 40: null.
    const FeatureSets_E_Source* PeekFeatureSets(Cookie fp) const override;
    // Takes the count alone from the file, without building the vector that GetDomainWeights
    // returns.
    unsigned long PeekDomainWeightsListSize(Cookie fp) const override { return File().DomainWeightsCount(Off(fp)); }
    std::vector<DomainWeightInfoRecord> GetDomainWeights(Cookie fp) const override { return File().DomainWeights(Off(fp)); }
    void SetDomainWeights(Cookie, const std::vector<DomainWeightInfoRecord>&) override { ThrowReadOnly(*fDict); }
    ForwardIterator<Paraphrase_EX> GetParaphraseIterator(Cookie fp) const override;
    Paraphrase_EX CreateNewParaphrase(Cookie) override { ThrowReadOnly(*fDict); }
    void RemoveParaphrase(Cookie, Paraphrase_EX) override { ThrowReadOnly(*fDict); }

    // The paraphrase record names the fine POS that owns it, but the handle carries this entry.
    // The cookie must therefore come from a paraphrase of this entry, or entry and fine POS will
    // not belong together.
    FinePOS_EX GetFinePOS_EX(PCookie pp) const override;
    std::string GetRawTranslation(PCookie pp) const override { return File().RawTranslation(Off(pp)); }
    void SetRawTranslation(PCookie, const std::string&) override { ThrowReadOnly(*fDict); }
    std::string GetCookedTranslation(PCookie pp) const override { return File().CookedTranslation(Off(pp)); }
    void SetCookedTranslation(PCookie, const std::string&) override { ThrowReadOnly(*fDict); }
    POS_J_Target GetTransPOS(PCookie pp) const override { return File().TransPOS(Off(pp)); }
    void SetTransPOS(PCookie, POS_J_Target) override { ThrowReadOnly(*fDict); }
    std::int16_t GetPValue(PCookie pp) const override { return File().ParaphrasePValue(Off(pp)); }
    void SetPValue(PCookie, std::int16_t) override { ThrowReadOnly(*fDict); }
    int GetParaID(PCookie pp) const override { return File().ParaID(Off(pp)); }
    void SetParaID(PCookie, int) override { ThrowReadOnly(*fDict); }
    Dict_Semantics_E_Source GetSemantics(PCookie pp) const override { return File().Semantics(Off(pp)); }
    void SetSemantics(PCookie, const Dict_Semantics_E_Source&) override { ThrowReadOnly(*fDict); }
    // Null when the paraphrase has semantics (ask GetSemantics), the empty value when it has none.
    const Dict_Semantics_E_Source* PeekSemantics(PCookie pp) const override;
    bool GetAltOnly(PCookie pp) const override { return File().ParaphraseAltOnly(Off(pp)); }
    void SetAltOnly(PCookie, bool) override { ThrowReadOnly(*fDict); }
    DomainIDSet GetDomainIDSet(PCookie pp) const override { return File().ParaphraseDomains(Off(pp)); }
    void SetDomainIDSet(PCookie, const DomainIDSet&) override { ThrowReadOnly(*fDict); }
    // Null for each paraphrase, whether it has domains or not: the set is decoded on demand and
    // not stored, so callers take the copy from GetDomainIDSet.
    const DomainIDSet* PeekDomainIDSet(PCookie) const override { return nullptr; }
    std::string GetTransplant(PCookie pp) const override { return File().Transplant(Off(pp)); }
    void SetTransplant(PCookie, const std::string&) override { ThrowReadOnly(*fDict); }
    TheyTransType GetTheyTransType(PCookie pp) const override { return TheyTransType(File().TheyTransType(Off(pp))); }
    void SetTheyTransType(PCookie, TheyTransType) override { ThrowReadOnly(*fDict); }

    // A cookie is a number dressed as a pointer and must never be dereferenced.
    // FinePOSCookie(6720) yields a pointer whose value is 6720, and Off turns it back into 6720.
    // Offsets have 32 bits, so narrowing loses nothing as long as the cookie came from one of the
    // two functions below.
    static std::uint32_t Off(const void* cookie) { return std::uint32_t(reinterpret_cast<std::uintptr_t>(cookie)); }
    static Cookie FinePOSCookie(std::uint32_t offset) { return reinterpret_cast<Cookie>(std::uintptr_t(offset)); }
    // Same conversion as FinePOSCookie, with another result type so that overloads pick the
    // paraphrase record. Both kinds of record share one offset space, so giving an offset the
    // wrong cookie type decodes the wrong layout.
    static PCookie ParaphraseCookie(std::uint32_t offset) { return reinterpret_cast<PCookie>(std::uintptr_t(offset)); }

private:
    const CompiledDictionaryFile<Format>& File() const { return fDict->GetFile(); }
    // A headword of the mapped file as GetSrcText gives it: one that ends within the stored
    // length and is no longer than a look-up key is read in place.
    static const char* InPlace(std::string_view headword) {
        // The result is used as a C string, so a terminator has to follow the view. A headword
        // that fills the whole stored length shows none, hence the strict comparison there, while
        // a text of exactly the key length still passes. Null sends the caller to GetSrcText.
        return headword.size() < kMaxStoredText && headword.size() <= kMaxLookupKeyLength ? headword.data() : nullptr;
    }

    // Not owned; it is also half of the entry's identity in Equal.
    Dict* fDict;
    // Offset of the entry record in the file, the other half of that identity.
    std::uint32_t fCookie;
    // One slot for the whole entry, so peeking at a second fine POS overwrites what the first
    // pointer shows. Mutable because the peek is const.
    mutable FeatureSets_E_Source fPeekedFeatures;
};

using EntryRep_EX_50Compiled = CompiledEntryRep<Format50>;
using EntryRep_EX_40Compiled = CompiledEntryRep<Format40>;
// The member bodies that are not inline are in the .cpp, which instantiates exactly these two
// formats; a further format needs a line in both places.
extern template class CompiledEntryRep<Format50>;
extern template class CompiledEntryRep<Format40>;

}  // namespace dictfile

// Whether every fine POS of the entry is hidden (true for an entry without any), and whether
// one of its fine POSes is its own base form.
bool IsHidden(const Entry_EX& entry);
bool IsBaseForm(const Entry_EX& entry);
