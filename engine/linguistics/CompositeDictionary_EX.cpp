/*
 * Answers dictionary requests by passing them to an ordered list of member dictionaries and
 * joining the results. A look-up returns an iterator that queries the members one at a time, the
 * first ones while it is being built and the later ones as GoForward uses up the current results.
 * Named interfaces are fetched from the members, and a word list found in two or more of them is
 * replaced by one that looks words up through the composite itself. Requests that make no sense
 * for a joined view end in Refuse, which throws.
 */
#include "engine/linguistics/CompositeDictionary_EX.h"

#include "engine/linguistics/WordLists.h"

namespace {

// Gives every list class a plain function of one signature, so that WordList can take the maker as
// a function pointer.
template <class List>
DictionaryInterface_* makeLookup(DictionaryRep_<Entry_EX>* dictionary) {
    return new List(dictionary);
}

}  // namespace

void CompositeDictionaryRep_<Dictionary_EX>::Refuse() const {
    // The count sits in the representation itself, so a handle made from this joins the handles
    // already held. The cast is needed because handles take a non-const pointer even here, in a
    // const method.
    throw NotSupportedOnDictionary<Dictionary_EX>(Dictionary_EX(const_cast<CompositeDictionaryRep_*>(this)));
}

DomainIDSet CompositeDictionaryRep_<Dictionary_EX>::GetDomainIDSet() const {
    DomainIDSet domains;
    // Worked out afresh on each call, so a later change to a member's domains shows.
    for (const Dictionary_EX& member : fMembers) domains |= member.GetDomainIDSet();
    return domains;
}

ForwardIterator<Entry_EX> CompositeDictionaryRep_<Dictionary_EX>::Lookup(const char* text, unsigned long length,
                                                                         MaybeAnyLongerCallback* callback) {
    return ForwardIterator<Entry_EX>(new CompositeLookupIteratorRep<Dictionary_EX>(this, text, length, callback));
}

int CompositeDictionaryRep_<Dictionary_EX>::LongestFindingKeyBlanks() {
    // Both a maximum and -1 are kept as answers; only -2 starts the count. Members answering 2, 0
    // and 3 give 3, while 2, -1 and 3 give -1, and no members give 0.
    if (fLongestFindingKeyBlanks == -2) {
        int most = 0;
        for (const Dictionary_EX& member : fMembers) {
            const int blanks = member.GetRep()->LongestFindingKeyBlanks();
            if (blanks < 0) {
                most = -1;
                break;
            }
            most = std::max(most, blanks);
        }
        fLongestFindingKeyBlanks = most;
    }
    return fLongestFindingKeyBlanks;
}

ForwardIterator<Entry_EX> CompositeDictionaryRep_<Dictionary_EX>::LookupByPrefix(const std::string&) {
    // Prefix look-ups find nothing rather than throwing as the refused calls do.
    return EmptyForwardIterator<Entry_EX>();
}

CompositeDictionaryRep_EX::~CompositeDictionaryRep_EX() {
    // The cached lists point at this composite without counting it; they go before the members.
    for (DictionaryInterface_* cached : {fGrammaticalFormWords, fLowerCaseWords, fCannotBeginSent, fCannotEndSent,
                                         fCannotBeginAndEndSent, fCanUseUpPeriod, fSingleWordsWithPeriods})
        delete cached;
}

DictionaryInterface_* CompositeDictionaryRep_EX::GetNamedInterface(const std::string& name) {
    if (name == GrammaticalFormWordsInterface_::kInterfaceName)
        return WordList(name, fGrammaticalFormWords, makeLookup<GrammaticalFormWordsInterface_Lookup>);
    if (name == LowerCaseWordsInterface_::kInterfaceName)
        return WordList(name, fLowerCaseWords, makeLookup<LowerCaseWordsInterface_Lookup>);
    if (name == CannotBeginSentInterface_::kInterfaceName)
        return WordList(name, fCannotBeginSent, makeLookup<CannotBeginSentInterface_Lookup>);
    if (name == CannotEndSentInterface_::kInterfaceName)
        return WordList(name, fCannotEndSent, makeLookup<CannotEndSentInterface_Lookup>);
    if (name == CannotBeginAndEndSentInterface_::kInterfaceName)
        return WordList(name, fCannotBeginAndEndSent, makeLookup<CannotBeginAndEndSentInterface_Lookup>);
    if (name == CanUseUpPeriodInterface_::kInterfaceName)
        return WordList(name, fCanUseUpPeriod, makeLookup<CanUseUpPeriodInterface_Lookup>);
    if (name == SingleWordsWithPeriodsInterface_::kInterfaceName)
        return WordList(name, fSingleWordsWithPeriods, makeLookup<SingleWordsWithPeriodsInterface_Lookup>);
    if (name == AlmightyIdiomInterface_::kInterfaceName) {
        for (const Dictionary_EX& member : fMembers)
            if (DictionaryInterface_* idioms = member.GetNamedInterface(name)) return idioms;
    }
    return nullptr;
}

DictionaryInterface_* CompositeDictionaryRep_EX::WordList(const std::string& name, DictionaryInterface_*& cached,
                                                          DictionaryInterface_* (*makeLookup)(DictionaryRep_<Entry_EX>*)) {
    if (cached) return cached;
    // With no member list the result is null, and with one it is that member's own object. That
    // object is not put in cached, because the destructor deletes what is cached and the member
    // owns its list; the members are therefore asked again next time.
    DictionaryInterface_* first = nullptr;
    for (const Dictionary_EX& member : fMembers) {
        DictionaryInterface_* list = member.GetNamedInterface(name);
        if (!list) continue;
        if (!first) {
            first = list;
            continue;
        }
        // A look-up through the composite sees every member's entries, whatever form the
        // members' own lists take.
        cached = makeLookup(this);
        return cached;
    }
    return first;
}

CompositeLookupIteratorRep<Dictionary_EX>::CompositeLookupIteratorRep(CompositeDictionaryRep_<Dictionary_EX>* composite,
                                                                      const char* text, unsigned long length,
                                                                      MaybeAnyLongerCallback* callback)
    : fComposite(composite), fMembers(&composite->GetMembers()), fKey(text, length), fCallback(callback) {
    // The key was copied, so the caller's text may go, but the callback is kept as a bare pointer
    // and is passed to later members' look-ups too.
    SkipEmptyMembers();
}

void CompositeLookupIteratorRep<Dictionary_EX>::SkipEmptyMembers() {
    for (; fPosition < fMembers->size(); ++fPosition) {
        fCurrent = (*fMembers)[fPosition].Lookup(fKey, fCallback);
        if (!fCurrent->IsAtEnd()) return;
    }
    // IsAtEnd tests only whether fCurrent holds a value, so the last member's exhausted iteration
    // must be dropped here.
    fCurrent.reset();
}

void CompositeLookupIteratorRep<Dictionary_EX>::GoForward() {
    if (!fCurrent) return;
    ++*fCurrent;
    if (!fCurrent->IsAtEnd()) return;
    // Step off the used-up member first, or its look-up would run again. If three members find 2,
    // 0 and 1 entries, the second advance moves from position 0 to 1, and SkipEmptyMembers goes on
    // to 2.
    ++fPosition;
    SkipEmptyMembers();
}

std::vector<Dictionary_EX> CompositeDictionary<Dictionary_EX>::mkDictVector(
    const ForwardIterator<Dictionary_EX>& dictionaries) {
    std::vector<Dictionary_EX> members;
    for (ForwardIterator<Dictionary_EX> it = dictionaries; !it.IsAtEnd(); ++it) members.push_back(*it);
    return members;
}

CompositeDictionary_EX::CompositeDictionary_EX() : Dictionary_EX(new CompositeDictionaryRep_EX(std::vector<Dictionary_EX>())) {}
CompositeDictionary_EX::CompositeDictionary_EX(const std::vector<Dictionary_EX>& members)
    : Dictionary_EX(new CompositeDictionaryRep_EX(members)) {}
CompositeDictionary_EX::CompositeDictionary_EX(const ForwardIterator<Dictionary_EX>& members)
    : Dictionary_EX(new CompositeDictionaryRep_EX(CompositeDictionary<Dictionary_EX>::mkDictVector(members))) {}
CompositeDictionary_EX::CompositeDictionary_EX(CompositeDictionaryRep_EX* rep) : Dictionary_EX(rep) {}
