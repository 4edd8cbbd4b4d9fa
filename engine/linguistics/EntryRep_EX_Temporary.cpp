/*
 * Stores dictionary entries in memory as linked records and answers the entry interface by casting
 * the cookies it is given back to those records. Reading or setting a property of a fine POS or
 * paraphrase goes straight to its record, where small values share one packed flag word.
 * Paraphrases and domain weights are the exception: they are read through the record's base form,
 * and changing them on a record that uses another base throws CannotSetThatOnCF. Base-form chains
 * can cross entries, so a record has to leave its chain before it is deleted. Removals are
 * reported to the dictionary's learning interface, if it has one, while the records still exist.
 */
#include "engine/linguistics/EntryRep_EX_Temporary.h"

#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/JapaneseCooking.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr std::uint32_t kPOSMask = 0xFFFF;
constexpr std::uint32_t kPrimed = 1u << 16;
constexpr std::uint32_t kQuoted = 1u << 17;
constexpr int kIdiomShift = 18;
// Three bits wide, so it covers bits 18 to 20 (0x1C0000) and holds the values 0 to 7.
constexpr std::uint32_t kIdiomMask = 7u << kIdiomShift;
constexpr std::uint32_t kFinePOSAltOnly = 1u << 21;
constexpr std::uint32_t kHidden = 1u << 22;
constexpr std::uint32_t kCannotBeginSentence = 1u << 23;
constexpr std::uint32_t kCannotEndSentence = 1u << 24;
constexpr std::uint32_t kCannotBeginAndEndSentence = 1u << 25;

constexpr std::uint16_t kTransPOSMask = 0x1FF;
constexpr int kTheyShift = 9;
constexpr std::uint16_t kTheyMask = 3u << kTheyShift;
// Alt-only is bit 11 in a paraphrase's 16-bit word but bit 21 in a fine POS's 32-bit word, so the
// two constants are not interchangeable.
constexpr std::uint16_t kParaphraseAltOnly = 1u << 11;

// The cast is unchecked: a cookie must come from an in-memory entry. SetBaseForm, which accepts a
// fine POS from outside, tests the type of its entry before it gets here.
FinePOSRep_EX_Temporary* record(FinePosCookieID_* cookie) { return static_cast<FinePOSRep_EX_Temporary*>(cookie); }
ParaphraseRep_EX_Temporary* record(ParaphraseCookieID_* cookie) {
    return static_cast<ParaphraseRep_EX_Temporary*>(cookie);
}

template <class Word>
void setBits(Word& word, Word bits, bool on) {
    // A 16-bit word is promoted to int by these operators, and ~bits then has its upper bits set;
    // the cast brings the result back to the width of the word.
    word = on ? static_cast<Word>(word | bits) : static_cast<Word>(word & ~bits);
}

// The entry is taken from the record and not from the caller, because a record reached through a
// chain may belong to a different entry than the one that was asked.
FinePOS_EX handleOf(FinePOSRep_EX_Temporary* finePOS) { return FinePOS_EX(Entry_EX(finePOS->fEntry), finePOS); }
Paraphrase_EX handleOf(ParaphraseRep_EX_Temporary* paraphrase) {
    return Paraphrase_EX(Entry_EX(paraphrase->fFinePOS->fEntry), paraphrase);
}

// Walks a list of records along their `Next` links. It holds the entry of the record it starts
// from, so that the records of that entry stay while the walk lasts.
template <class T, class Record, Record* Record::*Next>
class RecordWalkRep : public ForwardIteratorRep_<T>, public BlockAllocated<RecordWalkRep<T, Record, Next>> {
public:
    RecordWalkRep(const Entry_EX& keeper, Record* position) : fKeeper(keeper), fPosition(position) {}

    // The copy has its own position and its own hold on the entry, so the two walks advance
    // independently.
    ForwardIteratorRep_<T>* Clone() const override { return new RecordWalkRep(*this); }
    T Current() const override { return handleOf(fPosition); }
    // The link is read from the current record at the time of the step. Whoever removes records
    // during a walk must therefore step past a record before removing it.
    void GoForward() override { fPosition = fPosition->*Next; }
    bool Equal(const ForwardIteratorRep_<T>& other) const override {
        // Only the position counts, not the keeper. Two finished walks of the same kind are equal
        // whatever entry they began in, and a walk of another kind is never equal.
        auto* same = dynamic_cast<const RecordWalkRep*>(&other);
        return same && same->fPosition == fPosition;
    }
    bool IsAtEnd() const override { return fPosition == nullptr; }

private:
    Entry_EX fKeeper;
    Record* fPosition;
};

// The fine POSes of one entry, newest first.
using FinePOSesInEntryIteratorRep_EX_Temporary =
    RecordWalkRep<FinePOS_EX, FinePOSRep_EX_Temporary, &FinePOSRep_EX_Temporary::fNextInEntry>;
// A base form, then the fine POSes that use it; they may belong to several entries.
using CFIteratorRep_EX_Temporary =
    RecordWalkRep<FinePOS_EX, FinePOSRep_EX_Temporary, &FinePOSRep_EX_Temporary::fNextInChain>;
// The paraphrases of one fine POS record, newest first.
using ParaphrasesInFinePOSIteratorRep_EX_Temporary =
    RecordWalkRep<Paraphrase_EX, ParaphraseRep_EX_Temporary, &ParaphraseRep_EX_Temporary::fNext>;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records

FinePOSRep_EX_Temporary::~FinePOSRep_EX_Temporary() {
    // Frees the paraphrases one by one, reading the link before its record goes. The chain is not
    // touched here, so Unchain must have run first, or neighbours would keep pointing at this
    // record.
    while (fFirstParaphrase) {
        ParaphraseRep_EX_Temporary* next = fFirstParaphrase->fNext;
        delete fFirstParaphrase;
        fFirstParaphrase = next;
    }
}

// Paraphrases and domain weights do not move with the links. When a base form leaves, its former
// followers see whatever their new base holds itself. For a chain A, C, B, taking out A makes C
// the base of C and B, and A stands alone.
void FinePOSRep_EX_Temporary::Unchain() {
    if (fBase == this) {
        // The first follower is included, so it becomes its own base form. With no followers the
        // loop does nothing, and the record is already its own base.
        for (FinePOSRep_EX_Temporary* follower = fNextInChain; follower; follower = follower->fNextInChain) {
            follower->fBase = fNextInChain;
        }
    } else {
        // The chain is singly linked, so the predecessor is found by walking from the base. The
        // loop has no end test: it relies on a record being reachable from its fBase.
        FinePOSRep_EX_Temporary* before = fBase;
        while (before->fNextInChain != this) before = before->fNextInChain;
        before->fNextInChain = fNextInChain;
        fBase = this;
    }
    fNextInChain = nullptr;
}

// This record must stand alone, since its old link is overwritten, and `base` must be its own base
// form. Joining C to a chain A, B gives A, C, B. The record's own paraphrases are kept but are not
// seen through it while it uses another base.
void FinePOSRep_EX_Temporary::ChainAfter(FinePOSRep_EX_Temporary* base) {
    fBase = base;
    fNextInChain = base->fNextInChain;
    base->fNextInChain = this;
}

// ---------------------------------------------------------------------------------------------
// The entry

EntryRep_EX_Temporary::EntryRep_EX_Temporary(DictionaryRep_EX_Temporary* dictionary, const std::string& text)
    : fDictionary(dictionary), fText(text.c_str()) {
    fDictionary->Made(this);
}

EntryRep_EX_Temporary::~EntryRep_EX_Temporary() {
    // Fine POSes of other entries may use ours as their base form; they are handed a base of
    // their own before our records go, so that none points at freed memory.
    while (fFirstFinePOS) {
        FinePOSRep_EX_Temporary* next = fFirstFinePOS->fNextInEntry;
        // Unchaining record by record also works when one fine POS of this entry is the base of
        // another: the base role passes on until it reaches a record that stays, or nobody is
        // left.
        fFirstFinePOS->Unchain();
        delete fFirstFinePOS;
        fFirstFinePOS = next;
    }
    if (fDictionary) fDictionary->Gone(this);
}

Dictionary<Entry_EX> EntryRep_EX_Temporary::GetDictionary() const {
    if (!fDictionary) throw std::logic_error("the dictionary of the entry \"" + fText + "\" no longer exists");
    return Dictionary<Entry_EX>(fDictionary);
}

void EntryRep_EX_Temporary::GetSrcText(char* buffer, unsigned long size) const {
    // The buffer is filled up with nulls, but no terminator is written when `size` does not exceed
    // the text length. For "cat", size 3 copies just the letters and size 4 adds the null.
    std::strncpy(buffer, fText.c_str(), size);
}

// Compares addresses without reading through `wanted`, so it can be asked about a record of
// another entry.
bool EntryRep_EX_Temporary::Holds(const FinePOSRep_EX_Temporary* wanted) const {
    for (const FinePOSRep_EX_Temporary* r = fFirstFinePOS; r; r = r->fNextInEntry) {
        if (r == wanted) return true;
    }
    return false;
}

ForwardIterator<FinePOS_EX> EntryRep_EX_Temporary::GetFinePOSIterator() {
    return ForwardIterator<FinePOS_EX>(new FinePOSesInEntryIteratorRep_EX_Temporary(Self(), fFirstFinePOS));
}

FinePOS_EX EntryRep_EX_Temporary::CreateNewFinePOS() {
    // The new record goes to the head of the list, so a walk that has already started does not
    // meet it.
    fFirstFinePOS = new FinePOSRep_EX_Temporary(this, fFirstFinePOS);
    return FinePOS_EX(Self(), fFirstFinePOS);
}

void EntryRep_EX_Temporary::RemoveFinePOS(FinePOS_EX finePOS) {
    FinePOSRep_EX_Temporary* removed = record(finePOS.GetFinePosCookieID());
    bool ours = Holds(removed);
    if (TempDict_EX_DictionaryLearningInterface* learning = fDictionary ? fDictionary->PeekLearningInterface() : nullptr) {
        // Told before anything is freed, and also when the fine POS turns out not to belong to
        // this entry; in that case nothing else changes.
        learning->RemoveFP(finePOS);
        // Its paraphrases go with it; a value kept for one of them would name freed memory.
        if (ours) {
            for (ParaphraseRep_EX_Temporary* p = removed->fFirstParaphrase; p; p = p->fNext) {
                learning->RemovePP(Paraphrase_EX(Self(), p));
            }
        }
    }
    if (!ours) return;
    // Followers, possibly in other entries, get a new base here. The paraphrases they were sharing
    // are deleted with the record below.
    removed->Unchain();
    // `link` points at the pointer that leads to the record, so the head needs no special case.
    // The search needs no null test because Holds has already found the record in this list.
    FinePOSRep_EX_Temporary** link = &fFirstFinePOS;
    while (*link != removed) link = &(*link)->fNextInEntry;
    *link = removed->fNextInEntry;
    delete removed;
}

// ---------------------------------------------------------------------------------------------
// Fine parts of speech

FinePOS_EX EntryRep_EX_Temporary::GetBaseForm(Cookie fp) const { return handleOf(record(fp)->fBase); }

// Moves one fine POS under another base form. Followers of `fp` do not come along; they stay
// together under the first of them. Passing `fp` itself as the base makes it stand alone.
void EntryRep_EX_Temporary::SetBaseForm(Cookie fp, const FinePOS_EX& base) {
    if (!dynamic_cast<EntryRep_EX_Temporary*>(base.GetOwningEntry().GetRep())) {
        throw std::invalid_argument("a base form must be a fine part of speech of an in-memory entry");
    }
    FinePOSRep_EX_Temporary* p = record(fp);
    FinePOSRep_EX_Temporary* b = record(base.GetFinePosCookieID());
    // Covers both a base that is already in use and a record that is its own base and is asked to
    // stay so.
    if (p->fBase == b) return;
    p->Unchain();
    // A base form may not itself use another base, so `b` leaves its chain if it is a follower.
    // This is tested after `p` has left, since that can change b's base. With P as base of C and
    // B, in that chain order, making B the base of P first puts B under C, then frees B, and ends
    // with B, P as one chain and C alone.
    if (b->fBase != b) b->Unchain();
    // `p` was a follower and has just been detached, which is all that was asked; chaining it
    // after itself would make a loop.
    if (b == p) return;
    p->ChainAfter(b);
}

ForwardIterator<FinePOS_EX> EntryRep_EX_Temporary::GetCFIterator_start(Cookie fp) const {
    // Starting at the base means that any member of a chain yields the whole chain. A fine POS
    // without relations yields just itself.
    FinePOSRep_EX_Temporary* base = record(fp)->fBase;
    return ForwardIterator<FinePOS_EX>(new CFIteratorRep_EX_Temporary(Entry_EX(base->fEntry), base));
}

POS_E_Source EntryRep_EX_Temporary::GetFinePOS(Cookie fp) const {
    return static_cast<POS_E_Source>(record(fp)->fPOSAndFlags & kPOSMask);
}
void EntryRep_EX_Temporary::SetFinePOS(Cookie fp, POS_E_Source pos) {
    std::uint32_t& word = record(fp)->fPOSAndFlags;
    // `pos` is not masked, so it has to fit in 16 bits to leave the flags above it unchanged.
    word = (word & ~kPOSMask) | static_cast<std::uint32_t>(pos);
}

bool EntryRep_EX_Temporary::GetPrimed(Cookie fp) const { return record(fp)->fPOSAndFlags & kPrimed; }
void EntryRep_EX_Temporary::SetPrimed(Cookie fp, bool value) { setBits(record(fp)->fPOSAndFlags, kPrimed, value); }
bool EntryRep_EX_Temporary::GetQuoted(Cookie fp) const { return record(fp)->fPOSAndFlags & kQuoted; }
void EntryRep_EX_Temporary::SetQuoted(Cookie fp, bool value) { setBits(record(fp)->fPOSAndFlags, kQuoted, value); }

IdiomType EntryRep_EX_Temporary::GetIdiomType(Cookie fp) const {
    return static_cast<IdiomType>((record(fp)->fPOSAndFlags & kIdiomMask) >> kIdiomShift);
}
void EntryRep_EX_Temporary::SetIdiomType(Cookie fp, IdiomType type) {
    std::uint32_t& word = record(fp)->fPOSAndFlags;
    // Masking after the shift keeps a value that is too large out of the alt-only flag at bit 21:
    // type 5 is stored as 0x140000, while 9 would be stored as 1.
    word = (word & ~kIdiomMask) | ((static_cast<std::uint32_t>(type) << kIdiomShift) & kIdiomMask);
}

bool EntryRep_EX_Temporary::GetAltOnly(Cookie fp) const { return record(fp)->fPOSAndFlags & kFinePOSAltOnly; }
void EntryRep_EX_Temporary::SetAltOnly(Cookie fp, bool value) {
    setBits(record(fp)->fPOSAndFlags, kFinePOSAltOnly, value);
}
bool EntryRep_EX_Temporary::GetHidden(Cookie fp) const { return record(fp)->fPOSAndFlags & kHidden; }
void EntryRep_EX_Temporary::SetHidden(Cookie fp, bool value) { setBits(record(fp)->fPOSAndFlags, kHidden, value); }
bool EntryRep_EX_Temporary::GetCannotBeginSentenceFlag(Cookie fp) const {
    return record(fp)->fPOSAndFlags & kCannotBeginSentence;
}
void EntryRep_EX_Temporary::SetCannotBeginSentenceFlag(Cookie fp, bool value) {
    setBits(record(fp)->fPOSAndFlags, kCannotBeginSentence, value);
}
bool EntryRep_EX_Temporary::GetCannotEndSentenceFlag(Cookie fp) const {
    return record(fp)->fPOSAndFlags & kCannotEndSentence;
}
void EntryRep_EX_Temporary::SetCannotEndSentenceFlag(Cookie fp, bool value) {
    setBits(record(fp)->fPOSAndFlags, kCannotEndSentence, value);
}
bool EntryRep_EX_Temporary::GetCannotBeginAndEndSentenceFlag(Cookie fp) const {
    return record(fp)->fPOSAndFlags & kCannotBeginAndEndSentence;
}
void EntryRep_EX_Temporary::SetCannotBeginAndEndSentenceFlag(Cookie fp, bool value) {
    setBits(record(fp)->fPOSAndFlags, kCannotBeginAndEndSentence, value);
}

std::int16_t EntryRep_EX_Temporary::GetPValue(Cookie fp) const { return record(fp)->fPValue; }
void EntryRep_EX_Temporary::SetPValue(Cookie fp, std::int16_t value) { record(fp)->fPValue = value; }

FeatureSets_E_Source EntryRep_EX_Temporary::GetFeatureSets(Cookie fp) const { return record(fp)->fFeatureSets; }
void EntryRep_EX_Temporary::SetFeatureSets(Cookie fp, const FeatureSets_E_Source& sets) {
    record(fp)->fFeatureSets = sets;
}
const FeatureSets_E_Source* EntryRep_EX_Temporary::PeekFeatureSets(Cookie fp) const {
    // Points into the record itself, so it is valid as long as the record and shows later changes
    // made by SetFeatureSets.
    return &record(fp)->fFeatureSets;
}

unsigned long EntryRep_EX_Temporary::PeekDomainWeightsListSize(Cookie fp) const {
    return record(fp)->fBase->fDomainWeights.size();
}
std::vector<DomainWeightInfoRecord> EntryRep_EX_Temporary::GetDomainWeights(Cookie fp) const {
    return record(fp)->fBase->fDomainWeights;
}
void EntryRep_EX_Temporary::SetDomainWeights(Cookie fp, const std::vector<DomainWeightInfoRecord>& weights) {
    FinePOSRep_EX_Temporary* r = record(fp);
    // A follower reads its base's weights, so weights set on it would not be seen; the call is
    // refused instead.
    if (r->fBase != r) throw CannotSetThatOnCF();
    r->fDomainWeights = weights;
}

ForwardIterator<Paraphrase_EX> EntryRep_EX_Temporary::GetParaphraseIterator(Cookie fp) const {
    // The walk holds the entry of the base form, which owns the paraphrases, and not the entry
    // that was asked.
    FinePOSRep_EX_Temporary* base = record(fp)->fBase;
    return ForwardIterator<Paraphrase_EX>(
        new ParaphrasesInFinePOSIteratorRep_EX_Temporary(Entry_EX(base->fEntry), base->fFirstParaphrase));
}

Paraphrase_EX EntryRep_EX_Temporary::CreateNewParaphrase(Cookie fp) {
    FinePOSRep_EX_Temporary* r = record(fp);
    if (r->fBase != r) throw CannotSetThatOnCF();
    r->fFirstParaphrase = new ParaphraseRep_EX_Temporary(r, r->fFirstParaphrase);
    return Paraphrase_EX(Self(), r->fFirstParaphrase);
}

void EntryRep_EX_Temporary::RemoveParaphrase(Cookie fp, Paraphrase_EX paraphrase) {
    FinePOSRep_EX_Temporary* r = record(fp);
    if (r->fBase != r) throw CannotSetThatOnCF();
    if (TempDict_EX_DictionaryLearningInterface* learning = fDictionary ? fDictionary->PeekLearningInterface() : nullptr) {
        // The learning interface hears of the removal before the search, even if the paraphrase is
        // not found in this list and nothing is deleted.
        learning->RemovePP(paraphrase);
    }
    ParaphraseRep_EX_Temporary* removed = record(paraphrase.GetParaphraseCookieID());
    for (ParaphraseRep_EX_Temporary** link = &r->fFirstParaphrase; *link; link = &(*link)->fNext) {
        if (*link == removed) {
            *link = removed->fNext;
            delete removed;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Paraphrases

FinePOS_EX EntryRep_EX_Temporary::GetFinePOS_EX(PCookie pp) const { return FinePOS_EX(Self(), record(pp)->fFinePOS); }

std::string EntryRep_EX_Temporary::GetRawTranslation(PCookie pp) const {
    // The source POS comes from the fine POS that owns the paraphrase. For a paraphrase reached
    // through a follower that is the base form's POS, not the follower's.
    return CreateRawJapaneseFromCooked(GetCookedTranslation(pp), GetTransPOS(pp),
                                       static_cast<POS_E_Source>(record(pp)->fFinePOS->fPOSAndFlags & kPOSMask));
}
// The raw form is always made from the cooked one.
void EntryRep_EX_Temporary::SetRawTranslation(PCookie, const std::string&) {}

std::string EntryRep_EX_Temporary::GetCookedTranslation(PCookie pp) const { return record(pp)->fCooked; }
void EntryRep_EX_Temporary::SetCookedTranslation(PCookie pp, const std::string& text) {
    // Cut at the first null character, as the headword is.
    record(pp)->fCooked = text.c_str();
}

POS_J_Target EntryRep_EX_Temporary::GetTransPOS(PCookie pp) const {
    return static_cast<POS_J_Target>(record(pp)->fPOSAndFlags & kTransPOSMask);
}
void EntryRep_EX_Temporary::SetTransPOS(PCookie pp, POS_J_Target pos) {
    std::uint16_t& word = record(pp)->fPOSAndFlags;
    // Keeps the low nine bits, 0 to 511, so that an oversized value cannot spill into the
    // TheyTransType bits.
    word = static_cast<std::uint16_t>((word & ~kTransPOSMask) | (static_cast<std::uint16_t>(pos) & kTransPOSMask));
}

std::int16_t EntryRep_EX_Temporary::GetPValue(PCookie pp) const { return record(pp)->fPValue; }
void EntryRep_EX_Temporary::SetPValue(PCookie pp, std::int16_t value) { record(pp)->fPValue = value; }
int EntryRep_EX_Temporary::GetParaID(PCookie pp) const { return record(pp)->fParaID; }
void EntryRep_EX_Temporary::SetParaID(PCookie pp, int id) { record(pp)->fParaID = id; }

Dict_Semantics_E_Source EntryRep_EX_Temporary::GetSemantics(PCookie pp) const { return record(pp)->fSemantics; }
void EntryRep_EX_Temporary::SetSemantics(PCookie pp, const Dict_Semantics_E_Source& semantics) {
    record(pp)->fSemantics = semantics;
}
const Dict_Semantics_E_Source* EntryRep_EX_Temporary::PeekSemantics(PCookie pp) const {
    return &record(pp)->fSemantics;
}

bool EntryRep_EX_Temporary::GetAltOnly(PCookie pp) const { return record(pp)->fPOSAndFlags & kParaphraseAltOnly; }
void EntryRep_EX_Temporary::SetAltOnly(PCookie pp, bool value) {
    setBits(record(pp)->fPOSAndFlags, kParaphraseAltOnly, value);
}

DomainIDSet EntryRep_EX_Temporary::GetDomainIDSet(PCookie pp) const {
    const DomainIDSet* domains = record(pp)->fDomains.get();
    return domains ? *domains : DomainIDSet();
}
void EntryRep_EX_Temporary::SetDomainIDSet(PCookie pp, const DomainIDSet& domains) {
    // An empty set is stored as null, which saves the allocation. GetDomainIDSet turns null back
    // into an empty set, but PeekDomainIDSet passes it on, so its callers must test for it. A
    // peeked pointer is no longer valid after the next call here.
    record(pp)->fDomains = domains.Any() ? std::make_unique<DomainIDSet>(domains) : nullptr;
}
const DomainIDSet* EntryRep_EX_Temporary::PeekDomainIDSet(PCookie pp) const { return record(pp)->fDomains.get(); }

std::string EntryRep_EX_Temporary::GetTransplant(PCookie pp) const { return record(pp)->fTransplant; }
void EntryRep_EX_Temporary::SetTransplant(PCookie pp, const std::string& text) {
    record(pp)->fTransplant = text.c_str();
}

TheyTransType EntryRep_EX_Temporary::GetTheyTransType(PCookie pp) const {
    return static_cast<TheyTransType>((record(pp)->fPOSAndFlags & kTheyMask) >> kTheyShift);
}
void EntryRep_EX_Temporary::SetTheyTransType(PCookie pp, TheyTransType type) {
    std::uint16_t& word = record(pp)->fPOSAndFlags;
    // Two bits remain after the mask: type 2 becomes 0x400 and reads back as 2, while 5 would be
    // stored as 1 and leave the alt-only bit as it was.
    word = static_cast<std::uint16_t>((word & ~kTheyMask) | ((static_cast<std::uint16_t>(type) << kTheyShift) & kTheyMask));
}
