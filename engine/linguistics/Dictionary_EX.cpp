/*
 * Turns calls on entry, fine-POS, paraphrase and dictionary handles into calls on the
 * representation behind them. Fine-POS and paraphrase handles send their cookie along, which tells
 * the entry representation which record is meant. Attributes are not cached in the handles, so a
 * getter asks the representation again at each call. The code adds a few things of its own on the
 * way: a length limit on look-ups, a buffered fallback for headwords, comparison and ordering of
 * handles, and typed access to the named interfaces.
 */
#include "engine/linguistics/Dictionary_EX.h"

#include "engine/linguistics/DictionaryInterfaces.h"

#include <cstdint>
#include <cstring>
#include <ostream>

namespace {

// Indexed by the numeric value of IdiomType, so the order must follow the enumeration:
// eIdiomAlmighty is 4 and its name stands fifth. A new enumerator needs its name at the matching
// position.
const char* const kIdiomTypeNames[] = {"eIdiomNormal",        "eIdiomPreferential", "eIdiomPreferredPOS",
                                       "eIdiomQuasiAlmighty", "eIdiomAlmighty",     "eIdiomPreferredAlways"};
// Indexed by TheyTransType in the same way, from eTheyAny at 0 to eTheyCombined at 3.
const char* const kTheyTransTypeNames[] = {"eTheyAny", "eTheyHuman", "eTheyNonHuman", "eTheyCombined"};

// Comparing raw pointers to unrelated objects with < has no specified result, so the map sorters
// compare these integers instead. Taking a void pointer lets it serve representations and both
// kinds of cookie.
std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Looks up the interface by its own name and hands it out as its own type.
template <class Interface>
Interface* namedInterface(const Dictionary<Entry_EX>& dictionary) {
    // Made once: some interfaces are asked for with every fine POS of a sentence.
    static const std::string name(Interface::kInterfaceName);
    // The cast is not checked at run time: a representation must answer this name with an object
    // of exactly this interface or with null, which stays null. Each Interface has its own
    // instantiation and so its own static name.
    return static_cast<Interface*>(dictionary.GetNamedInterface(name));
}

}  // namespace

std::ostream& operator<<(std::ostream& out, IdiomType type) {
    // As unsigned, a negative value becomes a very large one, so the single comparison below
    // rejects both ends: -1 turns into 4294967295 and 6 is not below 6, and neither prints
    // anything.
    auto index = static_cast<unsigned>(type);
    if (index < std::size(kIdiomTypeNames)) out << kIdiomTypeNames[index];
    return out;
}

std::ostream& operator<<(std::ostream& out, TheyTransType type) {
    auto index = static_cast<unsigned>(type);
    // There are four names, so 3 prints eTheyCombined while 4 leaves the stream untouched.
    if (index < std::size(kTheyTransTypeNames)) out << kTheyTransTypeNames[index];
    return out;
}

// ---------------------------------------------------------------------------------------------
// Entries

Entry_LangPair<Entry_EX, EntryRep_EX>::Entry_LangPair(EntryRep_EX* rep) : fShared(rep) {}

// Hands out the representation's own pointer without copying. Callers must be ready for null and
// can then use GetSrcText.
const char* Entry_LangPair<Entry_EX, EntryRep_EX>::PeekSrcText() const { return GetRep()->PeekSrcText(); }

std::string Entry_LangPair<Entry_EX, EntryRep_EX>::GetSrcText() const {
    // The string is built up to the first zero byte, and the 255-byte limit of the fallback below
    // does not apply here.
    if (const char* text = GetRep()->PeekSrcText()) return text;
    // One byte more than the representation is asked to fill, which leaves room for the
    // terminator.
    char buffer[kMaxLookupKeyLength + 1];
    GetRep()->GetSrcText(buffer, kMaxLookupKeyLength);
    // A headword that fills all 255 bytes arrives without a terminator, so index 255 is set here;
    // a 300-byte headword comes back as its first 255 bytes. A shorter one ends earlier, at the
    // terminator the representation writes itself.
    buffer[kMaxLookupKeyLength] = '\0';
    return buffer;
}

bool Entry_LangPair<Entry_EX, EntryRep_EX>::operator==(const Entry_LangPair& other) const {
    // The left-hand representation decides, so an implementation of Equal has to cope with being
    // given an entry of another dictionary.
    return GetRep()->Equal(*other.GetRep());
}

Entry_EX::Entry_EX(EntryRep_EX* rep) : Entry_LangPair<Entry_EX, EntryRep_EX>(rep) {}

Dictionary<Entry_EX> Entry_EX::GetDictionary() const { return GetRep()->GetDictionary(); }
ForwardIterator<FinePOS_EX> Entry_EX::GetFinePOSIterator() const { return GetRep()->GetFinePOSIterator(); }
FinePOS_EX Entry_EX::CreateNewFinePOS() const { return GetRep()->CreateNewFinePOS(); }
// The representation takes the fine POS by value, and that copy holds a handle on its entry for
// the length of the call.
void Entry_EX::RemoveFinePOS(const FinePOS_EX& finePOS) const { GetRep()->RemoveFinePOS(finePOS); }

void Entry_EX::RemoveAllFinePOSes() const {
    // A representation may free a fine POS as it removes it, and may number its fine POSes by
    // position, so the walk never reads a removed one: it takes the first again each time. The
    // count bounds the loop should a representation keep what it was asked to remove.
    unsigned long count = 0;
    // Only counts; nothing is removed while this iterator is in use.
    for (ForwardIterator<FinePOS_EX> it = GetFinePOSIterator(); !it.IsAtEnd(); ++it) ++count;
    for (; count > 0; --count) {
        // With three fine POSes numbered 0, 1 and 2, removing 0 may renumber the rest to 0 and 1,
        // and an iterator that moved on to 1 would skip one. Starting afresh takes number 0 three
        // times.
        ForwardIterator<FinePOS_EX> first = GetFinePOSIterator();
        // Ends early if fewer are left than were counted, as when one removal takes others with
        // it.
        if (first.IsAtEnd()) break;
        GetRep()->RemoveFinePOS(*first);
    }
}

bool FinePOS_EX::operator==(const FinePOS_EX& other) const {
    // A cookie has meaning only within its entry, so both parts must match. The cookies come first
    // because comparing two pointers is cheaper than the virtual Equal. The handle's fFlag plays
    // no part.
    return fCookie == other.fCookie && fEntry == other.fEntry;
}

// The base form may belong to another entry, so work on through the handle returned here and not
// with this fine POS's entry or cookie.
FinePOS_EX FinePOS_EX::GetBaseForm() const { return fEntry.GetRep()->GetBaseForm(fCookie); }
// Null does not mean that there is no base form, only that its text cannot be read in place; then
// take the text from the owning entry of GetBaseForm.
const char* FinePOS_EX::BaseFormSrcTextInPlace() const { return fEntry.GetRep()->BaseFormSrcTextInPlace(fCookie); }
void FinePOS_EX::SetBaseForm(const FinePOS_EX& base) const { fEntry.GetRep()->SetBaseForm(fCookie, base); }
ForwardIterator<FinePOS_EX> FinePOS_EX::GetCFIterator_start() const { return fEntry.GetRep()->GetCFIterator_start(fCookie); }
POS_E_Source FinePOS_EX::GetFinePOS() const { return fEntry.GetRep()->GetFinePOS(fCookie); }
// Setters are const because they change the representation and not the handle. A const FinePOS_EX
// therefore does not protect the dictionary's data, and the same holds for the other handles here.
void FinePOS_EX::SetFinePOS(POS_E_Source pos) const { fEntry.GetRep()->SetFinePOS(fCookie, pos); }
bool FinePOS_EX::GetPrimed() const { return fEntry.GetRep()->GetPrimed(fCookie); }
void FinePOS_EX::SetPrimed(bool value) const { fEntry.GetRep()->SetPrimed(fCookie, value); }
bool FinePOS_EX::GetQuoted() const { return fEntry.GetRep()->GetQuoted(fCookie); }
void FinePOS_EX::SetQuoted(bool value) const { fEntry.GetRep()->SetQuoted(fCookie, value); }
IdiomType FinePOS_EX::GetIdiomType() const { return fEntry.GetRep()->GetIdiomType(fCookie); }
void FinePOS_EX::SetIdiomType(IdiomType type) const { fEntry.GetRep()->SetIdiomType(fCookie, type); }
bool FinePOS_EX::GetAltOnly() const { return fEntry.GetRep()->GetAltOnly(fCookie); }
void FinePOS_EX::SetAltOnly(bool value) const { fEntry.GetRep()->SetAltOnly(fCookie, value); }
bool FinePOS_EX::GetHidden() const { return fEntry.GetRep()->GetHidden(fCookie); }
void FinePOS_EX::SetHidden(bool value) const { fEntry.GetRep()->SetHidden(fCookie, value); }
bool FinePOS_EX::GetCannotBeginSentenceFlag() const { return fEntry.GetRep()->GetCannotBeginSentenceFlag(fCookie); }
void FinePOS_EX::SetCannotBeginSentenceFlag(bool value) const {
    fEntry.GetRep()->SetCannotBeginSentenceFlag(fCookie, value);
}
bool FinePOS_EX::GetCannotEndSentenceFlag() const { return fEntry.GetRep()->GetCannotEndSentenceFlag(fCookie); }
void FinePOS_EX::SetCannotEndSentenceFlag(bool value) const { fEntry.GetRep()->SetCannotEndSentenceFlag(fCookie, value); }
bool FinePOS_EX::GetCannotBeginAndEndSentenceFlag() const {
    return fEntry.GetRep()->GetCannotBeginAndEndSentenceFlag(fCookie);
}
// Unlike the separate begin and end flags, this one has a default that refuses, so a caller must
// expect an exception unless the representation overrides it.
void FinePOS_EX::SetCannotBeginAndEndSentenceFlag(bool value) const {
    fEntry.GetRep()->SetCannotBeginAndEndSentenceFlag(fCookie, value);
}
std::int16_t FinePOS_EX::GetPValue() const { return fEntry.GetRep()->GetPValue(fCookie); }
void FinePOS_EX::SetPValue(std::int16_t value) const { fEntry.GetRep()->SetPValue(fCookie, value); }
FeatureSets_E_Source FinePOS_EX::GetFeatureSets() const { return fEntry.GetRep()->GetFeatureSets(fCookie); }
void FinePOS_EX::SetFeatureSets(const FeatureSets_E_Source& sets) const { fEntry.GetRep()->SetFeatureSets(fCookie, sets); }
const FeatureSets_E_Source* FinePOS_EX::PeekFeatureSets() const { return fEntry.GetRep()->PeekFeatureSets(fCookie); }
unsigned long FinePOS_EX::PeekDomainWeightsListSize() const {
    return fEntry.GetRep()->PeekDomainWeightsListSize(fCookie);
}
std::vector<DomainWeightInfoRecord> FinePOS_EX::GetDomainWeights() const {
    return fEntry.GetRep()->GetDomainWeights(fCookie);
}
void FinePOS_EX::SetDomainWeights(const std::vector<DomainWeightInfoRecord>& weights) const {
    fEntry.GetRep()->SetDomainWeights(fCookie, weights);
}
// Fine POSes that share a base form walk the same paraphrases, so a change made to one of these is
// seen through all of them.
ForwardIterator<Paraphrase_EX> FinePOS_EX::GetParaphraseIterator() const {
    return fEntry.GetRep()->GetParaphraseIterator(fCookie);
}
Paraphrase_EX FinePOS_EX::CreateNewParaphrase() const { return fEntry.GetRep()->CreateNewParaphrase(fCookie); }
void FinePOS_EX::RemoveParaphrase(const Paraphrase_EX& paraphrase) const {
    fEntry.GetRep()->RemoveParaphrase(fCookie, paraphrase);
}

// The handle stores only the entry and its own cookie, so the representation has to work out the
// fine POS. This answers a handle, whereas GetFinePOS on a FinePOS_EX answers a part-of-speech
// value.
FinePOS_EX Paraphrase_EX::GetFinePOS() const { return fEntry.GetRep()->GetFinePOS_EX(fCookie); }

// Follows the same rule as for fine POSes: the same cookie within an equal entry.
bool Paraphrase_EX::operator==(const Paraphrase_EX& other) const {
    return fCookie == other.fCookie && fEntry == other.fEntry;
}

std::string Paraphrase_EX::GetRawTranslation() const { return fEntry.GetRep()->GetRawTranslation(fCookie); }
void Paraphrase_EX::SetRawTranslation(const std::string& text) const { fEntry.GetRep()->SetRawTranslation(fCookie, text); }
std::string Paraphrase_EX::GetCookedTranslation() const { return fEntry.GetRep()->GetCookedTranslation(fCookie); }
void Paraphrase_EX::SetCookedTranslation(const std::string& text) const {
    fEntry.GetRep()->SetCookedTranslation(fCookie, text);
}
POS_J_Target Paraphrase_EX::GetTransPOS() const { return fEntry.GetRep()->GetTransPOS(fCookie); }
void Paraphrase_EX::SetTransPOS(POS_J_Target pos) const { fEntry.GetRep()->SetTransPOS(fCookie, pos); }
// GetPValue, GetAltOnly and their setters exist in the representation for both cookie types. The
// type of fCookie selects the paraphrase version, so the two cookie types must stay distinct.
std::int16_t Paraphrase_EX::GetPValue() const { return fEntry.GetRep()->GetPValue(fCookie); }
void Paraphrase_EX::SetPValue(std::int16_t value) const { fEntry.GetRep()->SetPValue(fCookie, value); }
int Paraphrase_EX::GetParaID() const { return fEntry.GetRep()->GetParaID(fCookie); }
void Paraphrase_EX::SetParaID(int id) const { fEntry.GetRep()->SetParaID(fCookie, id); }
Dict_Semantics_E_Source Paraphrase_EX::GetSemantics() const { return fEntry.GetRep()->GetSemantics(fCookie); }
void Paraphrase_EX::SetSemantics(const Dict_Semantics_E_Source& semantics) const {
    fEntry.GetRep()->SetSemantics(fCookie, semantics);
}
const Dict_Semantics_E_Source* Paraphrase_EX::PeekSemantics() const { return fEntry.GetRep()->PeekSemantics(fCookie); }
bool Paraphrase_EX::GetAltOnly() const { return fEntry.GetRep()->GetAltOnly(fCookie); }
void Paraphrase_EX::SetAltOnly(bool value) const { fEntry.GetRep()->SetAltOnly(fCookie, value); }
DomainIDSet Paraphrase_EX::GetDomainIDSet() const { return fEntry.GetRep()->GetDomainIDSet(fCookie); }
void Paraphrase_EX::SetDomainIDSet(const DomainIDSet& domains) const { fEntry.GetRep()->SetDomainIDSet(fCookie, domains); }
const DomainIDSet* Paraphrase_EX::PeekDomainIDSet() const { return fEntry.GetRep()->PeekDomainIDSet(fCookie); }
std::string Paraphrase_EX::GetTransplant() const { return fEntry.GetRep()->GetTransplant(fCookie); }
void Paraphrase_EX::SetTransplant(const std::string& text) const { fEntry.GetRep()->SetTransplant(fCookie, text); }
TheyTransType Paraphrase_EX::GetTheyTransType() const { return fEntry.GetRep()->GetTheyTransType(fCookie); }
void Paraphrase_EX::SetTheyTransType(TheyTransType type) const { fEntry.GetRep()->SetTheyTransType(fCookie, type); }

bool Entry_EX_MapSorter::operator()(const Entry_EX& a, const Entry_EX& b) const {
    // Goes by the address of the representation object and not by Equal, so two objects that stand
    // for one entry are two different keys.
    return address(a.GetRep()) < address(b.GetRep());
}

bool FinePOS_EX_MapSorter::operator()(const FinePOS_EX& a, const FinePOS_EX& b) const {
    // GetOwningEntry returns a temporary handle, but the raw pointer stays good after it is gone
    // because the argument itself holds a handle on the same representation.
    EntryRep_EX* aRep = a.GetOwningEntry().GetRep();
    EntryRep_EX* bRep = b.GetOwningEntry().GetRep();
    // Cookies are compared only within one entry, since those of different entries are unrelated;
    // otherwise the representations' addresses decide.
    if (aRep->Equal(*bRep)) return address(a.GetFinePosCookieID()) < address(b.GetFinePosCookieID());
    return address(aRep) < address(bRep);
}

// The entry is reached by way of the fine POS, so every comparison makes a virtual call on each
// side, which counts in large maps.
bool Paraphrase_EX_MapSorter::operator()(const Paraphrase_EX& a, const Paraphrase_EX& b) const {
    EntryRep_EX* aRep = a.GetFinePOS().GetOwningEntry().GetRep();
    EntryRep_EX* bRep = b.GetFinePOS().GetOwningEntry().GetRep();
    if (aRep->Equal(*bRep)) return address(a.GetParaphraseCookieID()) < address(b.GetParaphraseCookieID());
    return address(aRep) < address(bRep);
}

bool EntryRep_EX::GetCannotBeginAndEndSentenceFlag(Cookie) const { return false; }

void EntryRep_EX::SetCannotBeginAndEndSentenceFlag(Cookie, bool) {
    // Thrown whether the flag is to be set or cleared, and also by a modifiable dictionary whose
    // representation does not override this method, so catching it does not prove that
    // IsModifyable is false. The plain handle is wrapped because handlers catch the Dictionary_EX
    // form of the exception.
    throw NotSupportedOnReadOnlyDictionary<Dictionary_EX>(Dictionary_EX(GetDictionary()));
}

// ---------------------------------------------------------------------------------------------
// Dictionaries

std::uint16_t Dictionary<Entry_EX>::GetID() const { return GetRep()->GetID(); }
void Dictionary<Entry_EX>::SetID(std::uint16_t id) const { GetRep()->SetID(id); }
DomainIDSet Dictionary<Entry_EX>::GetDomainIDSet() const { return GetRep()->GetDomainIDSet(); }
void Dictionary<Entry_EX>::SetDomainIDSet(const DomainIDSet& domains) const { GetRep()->SetDomainIDSet(domains); }
bool Dictionary<Entry_EX>::IsModifyable() const { return GetRep()->IsModifyable(); }

ForwardIterator<Entry_EX> Dictionary<Entry_EX>::Lookup(const std::string& text, MaybeAnyLongerCallback* callback) const {
    // A text of 255 bytes is still passed on and one of 256 is not. In the second case the
    // callback hears nothing either.
    if (text.size() > kMaxLookupKeyLength) return EmptyForwardIterator<Entry_EX>();
    // Data and length go separately, so a zero byte inside the string remains part of the key.
    return GetRep()->Lookup(text.data(), text.size(), callback);
}

ForwardIterator<Entry_EX> Dictionary<Entry_EX>::Lookup(const char* text, MaybeAnyLongerCallback* callback) const {
    // The text must not be null and must end in a zero byte; the key stops at the first one,
    // unlike in the std::string overload.
    std::size_t length = std::strlen(text);
    if (length > kMaxLookupKeyLength) return EmptyForwardIterator<Entry_EX>();
    return GetRep()->Lookup(text, length, callback);
}

ForwardIterator<Entry_EX> Dictionary<Entry_EX>::LookupPrefix(const std::string& prefix) const {
    // The limit applies to the prefix and not to the headwords it may match. An empty prefix is
    // passed on like any other.
    if (prefix.size() > kMaxLookupKeyLength) return EmptyForwardIterator<Entry_EX>();
    return GetRep()->LookupByPrefix(prefix);
}

// Both the typed getters below and GetLockingInterface come through here. The answer has only the
// base type, so the caller has to convert it.
DictionaryInterface_* Dictionary<Entry_EX>::GetNamedInterface(const std::string& name) const {
    return GetRep()->GetNamedInterface(name);
}

// Null covers two cases: the dictionary has no such interface, or what it answered under that name
// is of another type.
Dictionary<Entry_EX>::LockingInterface_* Dictionary<Entry_EX>::GetLockingInterface() const {
    // The interface has two bases, so the answer must be converted, not reinterpreted.
    return dynamic_cast<LockingInterface_*>(GetNamedInterface(LockingInterface_::kInterfaceName));
}

BidirectionalIterator<Entry_EX> Dictionary<Entry_EX>::GetEntryIterator_start() const {
    return GetRep()->GetEntryIterator_start();
}
BidirectionalIterator<Entry_EX> Dictionary<Entry_EX>::GetEntryIterator_end() const {
    return GetRep()->GetEntryIterator_end();
}
BidirectionalIterator<Entry_EX> Dictionary<Entry_EX>::GetEntryIterator_from(const Entry_EX& entry) const {
    return GetRep()->GetEntryIterator_from(entry);
}
// Makes no look-up and applies no length limit here, so a caller who wants to reuse an existing
// entry checks first, as MakeOrCreateEntry does.
Entry_EX Dictionary<Entry_EX>::CreateNewEntry(const std::string& text) const { return GetRep()->CreateNewEntry(text); }
void Dictionary<Entry_EX>::RemoveEntry(const Entry_EX& entry) const { GetRep()->RemoveEntry(entry); }

DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>* Dictionary_EX::GetDictionaryLearningInterface(
    bool onlyWhenInUse) const {
    auto* learning = namedInterface<DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>>(*this);
    // The setting is read at each call, so a pointer obtained earlier says nothing about whether
    // learning is still in use. With false, the interface is returned even while learning is
    // switched off.
    if (learning && onlyWhenInUse && !learning->GetUseLearning()) return nullptr;
    return learning;
}

// The conversion needs the complete interface type, which is why DictionaryInterfaces.h is
// included here while the header only declares the names. Code that uses the returned pointer
// needs that include as well.
AlmightyIdiomInterface_* Dictionary_EX::GetAlmightyIdiomInterface() const {
    return namedInterface<AlmightyIdiomInterface_>(*this);
}
CannotBeginSentInterface_* Dictionary_EX::GetCannotBeginSentInterface() const {
    return namedInterface<CannotBeginSentInterface_>(*this);
}
CannotEndSentInterface_* Dictionary_EX::GetCannotEndSentInterface() const {
    return namedInterface<CannotEndSentInterface_>(*this);
}
CannotBeginAndEndSentInterface_* Dictionary_EX::GetCannotBeginAndEndSentInterface() const {
    return namedInterface<CannotBeginAndEndSentInterface_>(*this);
}
CanUseUpPeriodInterface_* Dictionary_EX::GetCanUseUpPeriodInterface() const {
    return namedInterface<CanUseUpPeriodInterface_>(*this);
}
SingleWordsWithPeriodsInterface_* Dictionary_EX::GetSingleWordsWithPeriodsInterface() const {
    return namedInterface<SingleWordsWithPeriodsInterface_>(*this);
}
LowerCaseWordsInterface_* Dictionary_EX::GetLowerCaseWordsInterface() const {
    return namedInterface<LowerCaseWordsInterface_>(*this);
}
GrammaticalFormWordsInterface_* Dictionary_EX::GetGrammaticalFormWordsInterface() const {
    return namedInterface<GrammaticalFormWordsInterface_>(*this);
}
// A further interface follows the same pattern: a class derived from DictionaryInterface_ with its
// own kInterfaceName, a getter like this one, and representations that answer to that name.
UDEntryGroupInterface_EX_* Dictionary_EX::GetUDEntryGroupInterface() const {
    return namedInterface<UDEntryGroupInterface_EX_>(*this);
}
