// The dictionary object model: every dictionary of the engine, whatever its storage, is a
// counted handle (Dictionary_EX) on a representation with the interface below, and its entries
// are counted handles (Entry_EX) on entry representations. Fine parts of speech and paraphrases
// have no objects of their own: they are named by a cookie that only the entry representation
// that issued it interprets, and travel as FinePOS_EX (entry + fine-POS cookie) and
// Paraphrase_EX (entry + paraphrase cookie).
#pragma once

#include "engine/linguistics/DEShared.h"
#include "engine/linguistics/DomainID.h"
#include "engine/linguistics/FeatureSets_E_Source.h"
#include "engine/linguistics/Iterators.h"
#include "engine/linguistics/Semantics_E_Source.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>
#include <vector>

class Entry_EX;
class EntryRep_EX;
class FinePOS_EX;
class Paraphrase_EX;
class Dictionary_EX;

template <class Entry>
class Dictionary;
template <class Entry>
class DictionaryRep_;
template <class Entry>
class EntryRep_LangPair_;
template <class Entry, class Rep>
class Entry_LangPair;

// Opaque names of a fine part of speech and of a paraphrase inside their entry; what they point
// at is the issuing entry representation's own business.
struct FinePosCookieID_ {};
struct ParaphraseCookieID_ {};

enum IdiomType : std::int32_t {
    eIdiomNormal = 0,
    eIdiomPreferential = 1,
    eIdiomPreferredPOS = 2,
    eIdiomQuasiAlmighty = 3,
    eIdiomAlmighty = 4,
    eIdiomPreferredAlways = 5,
};

enum TheyTransType : std::int32_t {
    eTheyAny = 0,
    eTheyHuman = 1,
    eTheyNonHuman = 2,
    eTheyCombined = 3,
};

// The printed names; a value outside the enumeration writes nothing.
std::ostream& operator<<(std::ostream& out, IdiomType type);
std::ostream& operator<<(std::ostream& out, TheyTransType type);

// What a look-up tells its caller besides the entries it found.
class MaybeAnyLongerCallback {
public:
    virtual ~MaybeAnyLongerCallback() = default;
    // The text looked up has a reason for further, longer look-ups.
    virtual MaybeAnyLongerCallback& FoundOne() = 0;
    virtual int GetCoreSpeed() const = 0;
};

// Base of every named interface a dictionary hands out (see DictionaryInterfaces.h).
class DictionaryInterface_ {
public:
    virtual ~DictionaryInterface_() = default;
};

// Refusals. Each carries a handle that keeps the refusing dictionary alive while it travels.
template <class Dict>
class NotSupportedOnDictionary : public std::exception {
public:
    explicit NotSupportedOnDictionary(const Dict& dictionary) : fDictionary(dictionary) {}
    const Dict& GetDictionary() const { return fDictionary; }
    const char* what() const noexcept override { return "the dictionary does not support this operation"; }

private:
    Dict fDictionary;
};

template <class Dict>
class NotSupportedOnReadOnlyDictionary : public NotSupportedOnDictionary<Dict> {
public:
    using NotSupportedOnDictionary<Dict>::NotSupportedOnDictionary;
    const char* what() const noexcept override { return "the dictionary cannot be changed"; }
};

// A change that only a base form accepts, asked of a fine POS that uses another's paraphrases.
class CannotSetThatOnCF : public std::exception {
public:
    const char* what() const noexcept override {
        return "only a base form has paraphrases and domain weights of its own";
    }
};

// ---------------------------------------------------------------------------------------------
// Entries

template <>
class Entry_LangPair<Entry_EX, EntryRep_EX> {
public:
    // Adopts a representation, which must not be null, raising its count by one.
    explicit Entry_LangPair(EntryRep_EX* rep);

    EntryRep_EX* GetRep() const { return fShared.GetRep(); }

    const char* PeekSrcText() const;
    // The whole headword when the representation keeps it in memory, else at most 255 bytes.
    std::string GetSrcText() const;

    // Both handles denote the same entry (in file-based dictionaries two representation
    // objects may).
    bool operator==(const Entry_LangPair& other) const;

private:
    DEShared<EntryRep_EX> fShared;
};

class Entry_EX : public Entry_LangPair<Entry_EX, EntryRep_EX> {
public:
    explicit Entry_EX(EntryRep_EX* rep);

    Dictionary<Entry_EX> GetDictionary() const;
    ForwardIterator<FinePOS_EX> GetFinePOSIterator() const;
    FinePOS_EX CreateNewFinePOS() const;
    void RemoveFinePOS(const FinePOS_EX& finePOS) const;
    // Removes every fine POS, in the order of the fine-POS iteration; a read-only dictionary
    // refuses the first removal.
    void RemoveAllFinePOSes() const;
};

class FinePOS_EX {
public:
    FinePOS_EX(const Entry_EX& entry, FinePosCookieID_* cookie) : fEntry(entry), fCookie(cookie) {}

    Entry_EX GetOwningEntry() const { return fEntry; }
    FinePosCookieID_* GetFinePosCookieID() const { return fCookie; }
    // A mark for the code that handles fine parts of speech; false in a new handle.
    bool GetFlag() const { return fFlag; }
    void SetFlag(bool flag) { fFlag = flag; }

    // Same entry (Equal representations) and the same cookie.
    bool operator==(const FinePOS_EX& other) const;

    // The attributes, read and written through the entry representation.
    FinePOS_EX GetBaseForm() const;
    const char* BaseFormSrcTextInPlace() const;
    void SetBaseForm(const FinePOS_EX& base) const;
    ForwardIterator<FinePOS_EX> GetCFIterator_start() const;
    POS_E_Source GetFinePOS() const;
    void SetFinePOS(POS_E_Source pos) const;
    bool GetPrimed() const;
    void SetPrimed(bool value) const;
    bool GetQuoted() const;
    void SetQuoted(bool value) const;
    IdiomType GetIdiomType() const;
    void SetIdiomType(IdiomType type) const;
    bool GetAltOnly() const;
    void SetAltOnly(bool value) const;
    bool GetHidden() const;
    void SetHidden(bool value) const;
    bool GetCannotBeginSentenceFlag() const;
    void SetCannotBeginSentenceFlag(bool value) const;
    bool GetCannotEndSentenceFlag() const;
    void SetCannotEndSentenceFlag(bool value) const;
    bool GetCannotBeginAndEndSentenceFlag() const;
    void SetCannotBeginAndEndSentenceFlag(bool value) const;
    std::int16_t GetPValue() const;
    void SetPValue(std::int16_t value) const;
    FeatureSets_E_Source GetFeatureSets() const;
    void SetFeatureSets(const FeatureSets_E_Source& sets) const;
    const FeatureSets_E_Source* PeekFeatureSets() const;
    unsigned long PeekDomainWeightsListSize() const;
    std::vector<DomainWeightInfoRecord> GetDomainWeights() const;
    void SetDomainWeights(const std::vector<DomainWeightInfoRecord>& weights) const;
    ForwardIterator<Paraphrase_EX> GetParaphraseIterator() const;
    Paraphrase_EX CreateNewParaphrase() const;
    void RemoveParaphrase(const Paraphrase_EX& paraphrase) const;

private:
    Entry_EX fEntry;
    FinePosCookieID_* fCookie;
    bool fFlag = false;
};

class Paraphrase_EX {
public:
    // `entry` is the entry that owns the paraphrase's fine POS.
    Paraphrase_EX(const Entry_EX& entry, ParaphraseCookieID_* cookie) : fEntry(entry), fCookie(cookie) {}

    Entry_EX GetOwningEntry() const { return fEntry; }
    ParaphraseCookieID_* GetParaphraseCookieID() const { return fCookie; }
    FinePOS_EX GetFinePOS() const;

    bool operator==(const Paraphrase_EX& other) const;

    std::string GetRawTranslation() const;
    void SetRawTranslation(const std::string& text) const;
    std::string GetCookedTranslation() const;
    void SetCookedTranslation(const std::string& text) const;
    POS_J_Target GetTransPOS() const;
    void SetTransPOS(POS_J_Target pos) const;
    std::int16_t GetPValue() const;
    void SetPValue(std::int16_t value) const;
    int GetParaID() const;
    void SetParaID(int id) const;
    Dict_Semantics_E_Source GetSemantics() const;
    void SetSemantics(const Dict_Semantics_E_Source& semantics) const;
    const Dict_Semantics_E_Source* PeekSemantics() const;
    bool GetAltOnly() const;
    void SetAltOnly(bool value) const;
    DomainIDSet GetDomainIDSet() const;
    void SetDomainIDSet(const DomainIDSet& domains) const;
    const DomainIDSet* PeekDomainIDSet() const;
    std::string GetTransplant() const;
    void SetTransplant(const std::string& text) const;
    TheyTransType GetTheyTransType() const;
    void SetTheyTransType(TheyTransType type) const;

private:
    Entry_EX fEntry;
    ParaphraseCookieID_* fCookie;
};

// Orders of identity, for maps keyed by handles: stable only while the representations live.
struct Entry_EX_MapSorter {
    bool operator()(const Entry_EX& a, const Entry_EX& b) const;
};
struct FinePOS_EX_MapSorter {
    bool operator()(const FinePOS_EX& a, const FinePOS_EX& b) const;
};
struct Paraphrase_EX_MapSorter {
    bool operator()(const Paraphrase_EX& a, const Paraphrase_EX& b) const;
};

// ---------------------------------------------------------------------------------------------
// Dictionaries

template <class FinePOS, class Paraphrase>
class DictionaryLearningInterface_;

template <>
class Dictionary<Entry_EX> {
public:
    class MiscelaneousDictionaryInfoInterface_;
    class InOrderDictionaryIteratorInterface_;
    class LockingInterface_;

    // Takes a reference on a representation that must not be null.
    explicit Dictionary(DictionaryRep_<Entry_EX>* rep) : fShared(rep) {}

    DictionaryRep_<Entry_EX>* GetRep() const { return fShared.GetRep(); }

    std::uint16_t GetID() const;
    void SetID(std::uint16_t id) const;
    DomainIDSet GetDomainIDSet() const;
    void SetDomainIDSet(const DomainIDSet& domains) const;
    bool IsModifyable() const;

    // A text longer than the longest key (255 bytes) finds nothing, without asking the
    // representation.
    ForwardIterator<Entry_EX> Lookup(const std::string& text, MaybeAnyLongerCallback* callback = nullptr) const;
    ForwardIterator<Entry_EX> Lookup(const char* text, MaybeAnyLongerCallback* callback = nullptr) const;
    ForwardIterator<Entry_EX> LookupPrefix(const std::string& prefix) const;

    DictionaryInterface_* GetNamedInterface(const std::string& name) const;
    LockingInterface_* GetLockingInterface() const;

    BidirectionalIterator<Entry_EX> GetEntryIterator_start() const;
    BidirectionalIterator<Entry_EX> GetEntryIterator_end() const;
    BidirectionalIterator<Entry_EX> GetEntryIterator_from(const Entry_EX& entry) const;
    Entry_EX CreateNewEntry(const std::string& text) const;
    void RemoveEntry(const Entry_EX& entry) const;

private:
    DEShared<DictionaryRep_<Entry_EX>> fShared;
};

class AlmightyIdiomInterface_;
class CannotBeginSentInterface_;
class CannotEndSentInterface_;
class CannotBeginAndEndSentInterface_;
class CanUseUpPeriodInterface_;
class SingleWordsWithPeriodsInterface_;
class LowerCaseWordsInterface_;
class GrammaticalFormWordsInterface_;
class UDEntryGroupInterface_EX_;

class Dictionary_EX : public Dictionary<Entry_EX> {
public:
    explicit Dictionary_EX(DictionaryRep_<Entry_EX>* rep) : Dictionary<Entry_EX>(rep) {}
    Dictionary_EX(const Dictionary<Entry_EX>& dictionary) : Dictionary<Entry_EX>(dictionary) {}

    // The named interfaces; null when the dictionary offers none. The dictionary owns what they
    // answer, which is usable only while some handle on the dictionary lives.
    //
    // With `onlyWhenInUse` the learning interface is answered only while its learning is in use.
    DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>* GetDictionaryLearningInterface(bool onlyWhenInUse) const;
    AlmightyIdiomInterface_* GetAlmightyIdiomInterface() const;
    CannotBeginSentInterface_* GetCannotBeginSentInterface() const;
    CannotEndSentInterface_* GetCannotEndSentInterface() const;
    CannotBeginAndEndSentInterface_* GetCannotBeginAndEndSentInterface() const;
    CanUseUpPeriodInterface_* GetCanUseUpPeriodInterface() const;
    SingleWordsWithPeriodsInterface_* GetSingleWordsWithPeriodsInterface() const;
    LowerCaseWordsInterface_* GetLowerCaseWordsInterface() const;
    GrammaticalFormWordsInterface_* GetGrammaticalFormWordsInterface() const;
    UDEntryGroupInterface_EX_* GetUDEntryGroupInterface() const;
};

// The key length the handles pass on; longer texts find nothing.
inline constexpr std::size_t kMaxLookupKeyLength = 255;

template <>
class DictionaryRep_<Entry_EX> : public DESharedRep {
public:
    ~DictionaryRep_() override = default;

    virtual std::uint16_t GetID() const = 0;
    virtual void SetID(std::uint16_t id) = 0;
    virtual DomainIDSet GetDomainIDSet() const = 0;
    virtual void SetDomainIDSet(const DomainIDSet& domains) = 0;
    // The entries whose headword matches the first `length` bytes of `text`.
    virtual ForwardIterator<Entry_EX> Lookup(const char* text, unsigned long length, MaybeAnyLongerCallback* callback) = 0;
    virtual ForwardIterator<Entry_EX> LookupByPrefix(const std::string& prefix) = 0;
    // The dictionary keeps ownership of what it answers; null when it has no such interface.
    virtual DictionaryInterface_* GetNamedInterface(const std::string& name) = 0;
    virtual bool IsModifyable() const = 0;
    virtual BidirectionalIterator<Entry_EX> GetEntryIterator_start() = 0;
    virtual BidirectionalIterator<Entry_EX> GetEntryIterator_end() = 0;
    // At the given entry, or at the end when the dictionary does not hold it.
    virtual BidirectionalIterator<Entry_EX> GetEntryIterator_from(Entry_EX entry) = 0;
    virtual Entry_EX CreateNewEntry(const std::string& text) = 0;
    // Handles to the entry stay valid.
    virtual void RemoveEntry(Entry_EX entry) = 0;
    // The most blanks any headword holds, when the dictionary knows it and a look-up tells its
    // callback nothing about a key with more; -1 otherwise. A key with more blanks finds nothing.
    virtual int LongestKeyBlanks() { return -1; }
    // The same for the keys a look-up searches with: a key with more blanks that holds neither a
    // hyphen nor a "j" (of a placeholder word) finds nothing and tells its callback nothing; -1
    // when not known. A view that rewrites keys may join words across a hyphen or a placeholder.
    virtual int LongestFindingKeyBlanks() { return LongestKeyBlanks(); }
    // For a dictionary whose look-ups answer a key the same way for as long as it lives (its
    // headwords never change), a small number of its own that no other dictionary of the
    // process gets, below kFixedLookupSlots; -1 for any other (or once the numbers run out). A
    // search may then remember which keys find nothing in it.
    static constexpr int kFixedLookupSlots = 64;
    virtual int FixedLookupSlot() { return -1; }
};

class DictionaryRep_EX : public DictionaryRep_<Entry_EX> {};

template <>
class EntryRep_LangPair_<Entry_EX> : public DESharedRep {
public:
    ~EntryRep_LangPair_() override = default;

    virtual Dictionary<Entry_EX> GetDictionary() const = 0;
    virtual unsigned long GetSrcTextLen() const = 0;
    // At most `size` bytes, with no terminator when the headword fills them.
    virtual void GetSrcText(char* buffer, unsigned long size) const = 0;
    // Null when the representation does not keep the text in memory.
    virtual const char* PeekSrcText() const = 0;
    // The text GetSrcText would give, read where the dictionary keeps it and valid while the
    // dictionary is open; null when it cannot be read so (ask GetSrcText).
    virtual const char* SrcTextInPlace() const { return PeekSrcText(); }
    virtual bool Equal(const EntryRep_LangPair_& other) const = 0;
    virtual ForwardIterator<FinePOS_EX> GetFinePOSIterator() = 0;
    virtual FinePOS_EX CreateNewFinePOS() = 0;
    virtual void RemoveFinePOS(FinePOS_EX finePOS) = 0;
};

class EntryRep_EX : public EntryRep_LangPair_<Entry_EX> {
public:
    using Cookie = FinePosCookieID_*;
    using PCookie = ParaphraseCookieID_*;

    // Fine parts of speech.
    virtual FinePOS_EX GetBaseForm(Cookie fp) const = 0;
    // The source text of the base form's entry as SrcTextInPlace gives it, without making the
    // entry; null when it cannot be read so.
    virtual const char* BaseFormSrcTextInPlace(Cookie) const { return nullptr; }
    virtual void SetBaseForm(Cookie fp, const FinePOS_EX& base) = 0;
    virtual ForwardIterator<FinePOS_EX> GetCFIterator_start(Cookie fp) const = 0;
    virtual POS_E_Source GetFinePOS(Cookie fp) const = 0;
    virtual void SetFinePOS(Cookie fp, POS_E_Source pos) = 0;
    virtual bool GetPrimed(Cookie fp) const = 0;
    virtual void SetPrimed(Cookie fp, bool value) = 0;
    virtual bool GetQuoted(Cookie fp) const = 0;
    virtual void SetQuoted(Cookie fp, bool value) = 0;
    virtual IdiomType GetIdiomType(Cookie fp) const = 0;
    virtual void SetIdiomType(Cookie fp, IdiomType type) = 0;
    virtual bool GetAltOnly(Cookie fp) const = 0;
    virtual void SetAltOnly(Cookie fp, bool value) = 0;
    virtual bool GetHidden(Cookie fp) const = 0;
    virtual void SetHidden(Cookie fp, bool value) = 0;
    virtual bool GetCannotBeginSentenceFlag(Cookie fp) const = 0;
    virtual void SetCannotBeginSentenceFlag(Cookie fp, bool value) = 0;
    virtual bool GetCannotEndSentenceFlag(Cookie fp) const = 0;
    virtual void SetCannotEndSentenceFlag(Cookie fp, bool value) = 0;
    // Representations that do not store this flag answer false and refuse to set it.
    virtual bool GetCannotBeginAndEndSentenceFlag(Cookie fp) const;
    virtual void SetCannotBeginAndEndSentenceFlag(Cookie fp, bool value);
    virtual std::int16_t GetPValue(Cookie fp) const = 0;
    virtual void SetPValue(Cookie fp, std::int16_t value) = 0;
    virtual FeatureSets_E_Source GetFeatureSets(Cookie fp) const = 0;
    virtual void SetFeatureSets(Cookie fp, const FeatureSets_E_Source& sets) = 0;
    virtual const FeatureSets_E_Source* PeekFeatureSets(Cookie fp) const = 0;
    // Domain weights and paraphrases are those of the base form.
    virtual unsigned long PeekDomainWeightsListSize(Cookie fp) const = 0;
    virtual std::vector<DomainWeightInfoRecord> GetDomainWeights(Cookie fp) const = 0;
    virtual void SetDomainWeights(Cookie fp, const std::vector<DomainWeightInfoRecord>& weights) = 0;
    virtual ForwardIterator<Paraphrase_EX> GetParaphraseIterator(Cookie fp) const = 0;
    virtual Paraphrase_EX CreateNewParaphrase(Cookie fp) = 0;
    virtual void RemoveParaphrase(Cookie fp, Paraphrase_EX paraphrase) = 0;

    // Paraphrases.
    virtual FinePOS_EX GetFinePOS_EX(PCookie pp) const = 0;
    virtual std::string GetRawTranslation(PCookie pp) const = 0;
    virtual void SetRawTranslation(PCookie pp, const std::string& text) = 0;
    virtual std::string GetCookedTranslation(PCookie pp) const = 0;
    virtual void SetCookedTranslation(PCookie pp, const std::string& text) = 0;
    virtual POS_J_Target GetTransPOS(PCookie pp) const = 0;
    virtual void SetTransPOS(PCookie pp, POS_J_Target pos) = 0;
    virtual std::int16_t GetPValue(PCookie pp) const = 0;
    virtual void SetPValue(PCookie pp, std::int16_t value) = 0;
    virtual int GetParaID(PCookie pp) const = 0;
    virtual void SetParaID(PCookie pp, int id) = 0;
    virtual Dict_Semantics_E_Source GetSemantics(PCookie pp) const = 0;
    virtual void SetSemantics(PCookie pp, const Dict_Semantics_E_Source& semantics) = 0;
    virtual const Dict_Semantics_E_Source* PeekSemantics(PCookie pp) const = 0;
    virtual bool GetAltOnly(PCookie pp) const = 0;
    virtual void SetAltOnly(PCookie pp, bool value) = 0;
    virtual DomainIDSet GetDomainIDSet(PCookie pp) const = 0;
    virtual void SetDomainIDSet(PCookie pp, const DomainIDSet& domains) = 0;
    // Null when the paraphrase has no domains.
    virtual const DomainIDSet* PeekDomainIDSet(PCookie pp) const = 0;
    virtual std::string GetTransplant(PCookie pp) const = 0;
    virtual void SetTransplant(PCookie pp, const std::string& text) = 0;
    virtual TheyTransType GetTheyTransType(PCookie pp) const = 0;
    virtual void SetTheyTransType(PCookie pp, TheyTransType type) = 0;
};
