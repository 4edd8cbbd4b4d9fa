/*
 * Keeps an in-memory dictionary whose entries stand in two indexes at once: a set ordered by
 * headword, which holds the entries, and a hash map by folded headword, which only points at them.
 * CreateNewEntry and RemoveEntry must therefore change both together, while Lookup answers from
 * the map and prefix searches and iterators from the set. Learning values sit in a separate map
 * sorted by fine POS, then paraphrase. A linked list threaded through the entries lets the
 * destructor detach those that outlive the dictionary.
 */
#include "engine/linguistics/Dictionary_EX_Temporary.h"

#include <algorithm>
#include <cstring>
#include <list>

namespace {

// Copies of it answer every look-up that finds nothing.
const ForwardIterator<Entry_EX> kEmptyForwardEntryIterator = EmptyForwardIterator<Entry_EX>();

}  // namespace

// ---------------------------------------------------------------------------------------------
// Learning values

bool TempDict_EX_DictionaryLearningInterface::Key_MapSorter::operator()(const LearningDataKey& a,
                                                                          const LearningDataKey& b) const {
    // Fine POS decides first and paraphrase only breaks ties, so the keys of one fine POS lie side
    // by side. The two mixed overloads below rely on that.
    FinePOS_EX_MapSorter finePOSOrder;
    if (finePOSOrder(a.finePOS, b.finePOS)) return true;
    if (finePOSOrder(b.finePOS, a.finePOS)) return false;
    return Paraphrase_EX_MapSorter()(a.paraphrase, b.paraphrase);
}

bool TempDict_EX_DictionaryLearningInterface::Key_MapSorter::operator()(const LearningDataKey& a,
                                                                          const FinePOS_EX& b) const {
    return FinePOS_EX_MapSorter()(a.finePOS, b);
}

bool TempDict_EX_DictionaryLearningInterface::Key_MapSorter::operator()(const FinePOS_EX& a,
                                                                          const LearningDataKey& b) const {
    return FinePOS_EX_MapSorter()(a, b.finePOS);
}

bool TempDict_EX_DictionaryLearningInterface::GetLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase,
                                                               float* value) const {
    // When nothing is recorded, `*value` is left as the caller set it.
    auto found = fValues.find(LearningDataKey{finePOS, paraphrase});
    if (found == fValues.end()) return false;
    *value = found->second;
    return true;
}

void TempDict_EX_DictionaryLearningInterface::ClearLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase) {
    fValues.erase(LearningDataKey{finePOS, paraphrase});
}

void TempDict_EX_DictionaryLearningInterface::SetLearningValue(FinePOS_EX finePOS, Paraphrase_EX paraphrase,
                                                               float value) {
    fValues.insert_or_assign(LearningDataKey{finePOS, paraphrase}, value);
}

bool TempDict_EX_DictionaryLearningInterface::IsRecorded(FinePOS_EX finePOS, Paraphrase_EX paraphrase) const {
    return fValues.count(LearningDataKey{finePOS, paraphrase}) != 0;
}

void TempDict_EX_DictionaryLearningInterface::RemoveFP(const FinePOS_EX& finePOS) {
    // A bare fine POS compares equal to each key that starts with it, so one range covers its
    // values under all paraphrases.
    auto [first, last] = fValues.equal_range(finePOS);
    fValues.erase(first, last);
}

// Walks the whole map, since keys sort by fine POS first and no single range covers a paraphrase.
void TempDict_EX_DictionaryLearningInterface::RemovePP(const Paraphrase_EX& paraphrase) {
    // A follower fine POS records values with its base form's paraphrases, so the keys of one
    // paraphrase may lie under several fine POSes.
    std::erase_if(fValues, [&](const auto& value) { return value.first.paraphrase == paraphrase; });
}

// ---------------------------------------------------------------------------------------------
// The dictionary

DictionaryRep_EX_Temporary::~DictionaryRep_EX_Temporary() {
    // Learning keys hold entry handles, so they go first; with the pointer null,
    // PeekLearningInterface reports none while the entries are released. The key map is emptied
    // before the set because its pointers do not keep entries alive.
    delete fLearning;
    fLearning = nullptr;
    fByKey.clear();
    fEntries.clear();
    // Entries still held elsewhere outlive the dictionary; they must not reach back into it.
    for (EntryRep_EX_Temporary* entry = fFirstMade; entry; entry = entry->fNextMade) entry->fDictionary = nullptr;
}

// Puts the entry at the head of the list. Its fPreviousMade is not written here and must already
// be null, because Gone takes null there to mean the head.
void DictionaryRep_EX_Temporary::Made(EntryRep_EX_Temporary* entry) {
    entry->fNextMade = fFirstMade;
    if (fFirstMade) fFirstMade->fPreviousMade = entry;
    fFirstMade = entry;
}

void DictionaryRep_EX_Temporary::Gone(EntryRep_EX_Temporary* entry) {
    if (entry->fPreviousMade) {
        entry->fPreviousMade->fNextMade = entry->fNextMade;
    } else {
        fFirstMade = entry->fNextMade;
    }
    if (entry->fNextMade) entry->fNextMade->fPreviousMade = entry->fPreviousMade;
}

ForwardIterator<Entry_EX> DictionaryRep_EX_Temporary::Lookup(const char* text, unsigned long length,
                                                             MaybeAnyLongerCallback* callback) {
    if (callback) callback->FoundOne();
    // The key ends at the first NUL, at `length` or at kMaxKeyLength, whichever comes first, so
    // `text` needs no terminator within `length`.
    auto found = fByKey.find(FoldedKey_E_Source(text, ::strnlen(text, std::min<unsigned long>(length, kMaxKeyLength))));
    if (found == fByKey.end()) return kEmptyForwardEntryIterator;
    const SameKey& entries = found->second;
    if (entries.more.empty()) return SingleEltForwardIterator<Entry_EX>(Entry_EX(entries.first));
    // `first` and then `more` gives creation order.
    std::list<Entry_EX> list(1, Entry_EX(entries.first));
    for (EntryRep_EX_Temporary* rep : entries.more) list.emplace_back(rep);
    return VectorByValueForwardIterator<Entry_EX, std::list<Entry_EX>>(list);
}

ForwardIterator<Entry_EX> DictionaryRep_EX_Temporary::LookupByPrefix(const std::string& prefix) {
    std::list<Entry_EX> found;
    // Tests every entry, so the cost grows with the dictionary; results come out in headword
    // order.
    for (const Entry_EX& entry : fEntries) {
        if (StringCompare_E_Source(entry.GetSrcText().c_str(), prefix.c_str(), prefix.size()) == 0) {
            found.push_back(entry);
        }
    }
    return VectorByValueForwardIterator<Entry_EX, std::list<Entry_EX>>(found);
}

DictionaryInterface_* DictionaryRep_EX_Temporary::GetNamedInterface(const std::string& name) {
    if (name != TempDict_EX_DictionaryLearningInterface::kInterfaceName) return nullptr;
    // Created on the first request and then kept: later calls return the same object, which the
    // destructor deletes.
    if (!fLearning) fLearning = new TempDict_EX_DictionaryLearningInterface;
    return fLearning;
}

BidirectionalIterator<Entry_EX> DictionaryRep_EX_Temporary::GetEntryIterator_start() {
    return BidirectionalIterator<Entry_EX>(new EntryIteratorRep_Entry_EX_Temporary(&fEntries, fEntries.begin()));
}

BidirectionalIterator<Entry_EX> DictionaryRep_EX_Temporary::GetEntryIterator_end() {
    return BidirectionalIterator<Entry_EX>(new EntryIteratorRep_Entry_EX_Temporary(&fEntries, fEntries.end()));
}

BidirectionalIterator<Entry_EX> DictionaryRep_EX_Temporary::GetEntryIterator_from(Entry_EX entry) {
    return BidirectionalIterator<Entry_EX>(new EntryIteratorRep_Entry_EX_Temporary(&fEntries, Find(entry)));
}

DictionaryRep_EX_Temporary::Entries::iterator DictionaryRep_EX_Temporary::Find(const Entry_EX& entry) {
    // Only this dictionary's own entries can be Equal to one of its entries, and each stands
    // among the entries of its headword.
    auto* rep = dynamic_cast<EntryRep_EX_Temporary*>(entry.GetRep());
    if (!rep || rep->fDictionary != this) return fEntries.end();
    // Entries with equal headwords are equal to the set's ordering, so the range narrows the
    // search and the rep pointer picks the exact one.
    auto [first, last] = fEntries.equal_range(rep->Text());
    auto found = std::find_if(first, last, [&](const Entry_EX& held) { return held.GetRep() == rep; });
    // `last` may be the first entry of the next headword, so a miss has to be turned into the
    // set's own end.
    return found == last ? fEntries.end() : found;
}

Entry_EX DictionaryRep_EX_Temporary::CreateNewEntry(const std::string& text) {
    auto* rep = new EntryRep_EX_Temporary(this, text);
    Entry_EX entry(rep);
    fEntries.insert(entry);
    try {
        // The first entry of a key goes into `first`, later ones into `more`: after creating A, B
        // and C under one key, `first` is A and `more` is {B, C}.
        auto [sameKey, isNew] = fByKey.try_emplace(FoldedKey_E_Source(rep->Text(), std::strlen(rep->Text())), SameKey{rep, {}});
        if (!isNew) sameKey->second.more.push_back(rep);
    } catch (...) {
        // If the map could not take the entry, it leaves the set too, so the indexes still agree
        // when the exception reaches the caller.
        fEntries.erase(Find(entry));
        throw;
    }
    return entry;
}

void DictionaryRep_EX_Temporary::RemoveEntry(Entry_EX entry) {
    auto found = Find(entry);
    if (found == fEntries.end()) return;
    auto* rep = static_cast<EntryRep_EX_Temporary*>(entry.GetRep());
    // Both searches go by headword, so the entry's text must not change while the dictionary holds
    // it.
    auto sameKey = fByKey.find(FoldedKey_E_Source(rep->Text(), std::strlen(rep->Text())));
    SameKey& entries = sameKey->second;
    if (entries.first != rep) {
        std::erase(entries.more, rep);
    } else if (entries.more.empty()) {
        // The key goes with its last entry, so Lookup never meets a key without one.
        fByKey.erase(sameKey);
    } else {
        // The oldest remaining entry moves up: removing A from A, {B, C} leaves B, {C}.
        entries.first = entries.more.front();
        entries.more.erase(entries.more.begin());
    }
    fEntries.erase(found);
}
