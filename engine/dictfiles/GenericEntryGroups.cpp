/*
 * Presents a dictionary as a sequence of entry groups by walking its entries and stopping at those
 * IsGroupLeader accepts. The interface holds no list of groups: each iterator wraps an entry
 * iterator, and its position is worked out from the dictionary as it stands. Wrap builds these
 * iterators and GetCurrentEntryGroup takes the leading entry back out of one, which Erase then
 * hands to RemoveAllEntriesInGroup. A separate helper tests whether a phrase starts with a
 * preposition.
 */
#include "engine/dictfiles/GenericEntryGroups.h"

#include <cctype>
#include <cstring>
#include <typeinfo>

namespace {

// Prepositions in strcmp order ("through" stands twice, as it always has).
const char* const kMiscList[] = {
    "aboard", "about", "above", "across", "after", "against", "albeit", "along", "alongside", "amid", "amidst",
    "among", "around", "as", "at", "before", "behind", "below", "beneath", "beside", "besides", "between", "beyond",
    "by", "circa", "concerning", "despite", "down", "during", "except", "for", "from", "in", "inside", "into",
    "like", "minus", "near", "of", "off", "on", "onto", "out", "over", "past", "per", "plus", "re", "regarding",
    "round", "since", "than", "through", "through", "throughout", "thru", "till", "to", "toward", "towards",
    "under", "underneath", "unlike", "until", "up", "upon", "via", "with", "within", "without", nullptr,
};

// An entry iterator that passes over entries leading no group. The constructor does not skip, so
// whoever creates one at an arbitrary entry must call SkipForward, as Wrap does on request; Clone
// copies a position as it is.
class GenericUDEntryGroupInterface_EX_IteratorRep : public BidirectionalIteratorRep_<UDEntryGroupInfo_EX> {
public:
    explicit GenericUDEntryGroupInterface_EX_IteratorRep(const BidirectionalIterator<Entry_EX>& entries)
        : fEntries(entries) {}

    BidirectionalIteratorRep_* Clone() const override { return new GenericUDEntryGroupInterface_EX_IteratorRep(fEntries); }
    // A group has no record of its own here; the entry behind the position comes from
    // GetCurrentEntryGroup.
    UDEntryGroupInfo_EX Current() const override { return UDEntryGroupInfo_EX(); }
    void GoForward() override {
        ++fEntries;
        SkipForward();
    }
    void GoBack() override {
        --fEntries;
        SkipBackward();
    }
    bool Equal(const BidirectionalIteratorRep_& other) const override {
        // The pointer form of the cast gives null for another kind of iterator, which then
        // compares unequal instead of throwing.
        auto* same = dynamic_cast<const GenericUDEntryGroupInterface_EX_IteratorRep*>(&other);
        return same && fEntries.GetRep()->Equal(*same->fEntries.GetRep());
    }
    bool IsAtStart() const override { return fEntries.IsAtStart(); }
    bool IsAtEnd() const override { return fEntries.IsAtEnd(); }
    Entry_EX GetCurrentEntryGroup() const { return *fEntries; }

    // The end test must stay ahead of the leader test, which reads the current entry.
    void SkipForward() {
        while (!fEntries.IsAtEnd() && !IsGroupLeader(*fEntries)) ++fEntries;
    }
    void SkipBackward() {
        while (!fEntries.IsAtStart() && !IsGroupLeader(*fEntries)) --fEntries;
    }

private:
    BidirectionalIterator<Entry_EX> fEntries;
};

UDEntryGroupInterface_EX_::Iterator Wrap(const BidirectionalIterator<Entry_EX>& entries, bool skip) {
    auto* rep = new GenericUDEntryGroupInterface_EX_IteratorRep(entries);
    if (skip) rep->SkipForward();
    return UDEntryGroupInterface_EX_::Iterator(rep);
}

// Bytes from 0x80 up belong to multi-byte characters and must not reach isspace, whose answer for
// them depends on the locale.
bool IsAsciiSpace(unsigned char c) { return c < 0x80 && std::isspace(c); }

}  // namespace

unsigned long GetFinePOSCount(const Entry_EX& entry) {
    unsigned long n = 0;
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it) ++n;
    return n;
}

// The entry must have at least one fine POS, which the callers here check first. With two fine
// POSes and i = 2, the walk reaches the end after two steps and the first is answered.
FinePOS_EX GetIthFinePOS(const Entry_EX& entry, unsigned long i) {
    auto it = entry.GetFinePOSIterator();
    for (unsigned long k = 0; k < i && !it.IsAtEnd(); ++k) ++it;
    if (it.IsAtEnd()) return *entry.GetFinePOSIterator();
    return *it;
}

bool IsGroupLeader(const Entry_EX& entry) {
    // An entry without fine POSes has no base form to follow, so it stands as a group by itself.
    if (entry.GetFinePOSIterator().IsAtEnd()) return true;
    FinePOS_EX first = GetIthFinePOS(entry, 0);
    FinePOS_EX base = first.GetBaseForm();
    // Both owner and cookie must match: sharing an entry is not enough, since the base may be a
    // different fine POS of the same entry.
    return base.GetOwningEntry().GetRep()->Equal(*first.GetOwningEntry().GetRep()) &&
           base.GetFinePosCookieID() == first.GetFinePosCookieID();
}

void RemoveAllEntriesInGroup(const Dictionary_EX& dictionary, const Entry_EX& leader) {
    if (leader.GetFinePOSIterator().IsAtEnd()) {
        dictionary.RemoveEntry(leader);
        return;
    }
    FinePOS_EX first = GetIthFinePOS(leader, 0);
    // Collect first: removing an entry may change what the conjugated-form walk reads.
    std::vector<Entry_EX> members;
    // The leader is not removed separately, so this walk has to yield the base form's entry as
    // well.
    for (auto cf = first.GetCFIterator_start(); !cf.IsAtEnd(); ++cf) members.push_back((*cf).GetOwningEntry());
    for (const Entry_EX& member : members) dictionary.RemoveEntry(member);
}

bool UDValidPrepPhrase(const std::string& phrase) {
    std::string word;
    for (unsigned char c : phrase) {
        if (IsAsciiSpace(c)) break;
        word.push_back(char(c));
    }
    // The bound equals the 70 words before the null, so it must grow with the list. The sorted
    // order lets a miss stop early: "cat" ends at "circa", the first word beyond it. Case counts,
    // and a leading blank leaves an empty word, which fails at "aboard".
    for (int i = 0; i < 70 && kMiscList[i]; ++i) {
        int c = std::strcmp(kMiscList[i], word.c_str());
        if (c == 0) return true;
        if (c > 0) return false;
    }
    return false;
}

Entry_EX GenericUDEntryGroupInterface_EX::GetCurrentEntryGroup(const Iterator& group) {
    // An iterator made by another interface makes this reference cast throw std::bad_cast.
    return dynamic_cast<const GenericUDEntryGroupInterface_EX_IteratorRep&>(*group.GetRep()).GetCurrentEntryGroup();
}

UDEntryGroupInterface_EX_::Iterator GenericUDEntryGroupInterface_EX::GetIterator_start() {
    return Wrap(fDict->GetEntryIterator_start(), true);
}

UDEntryGroupInterface_EX_::Iterator GenericUDEntryGroupInterface_EX::GetIterator_end() {
    return Wrap(fDict->GetEntryIterator_end(), false);
}

UDEntryGroupInterface_EX_::Iterator GenericUDEntryGroupInterface_EX::GetIterator_fromhere(const Entry_EX& entry) {
    // From an entry that leads no group this moves forward to the next leader, not back to the
    // entry's own.
    return Wrap(fDict->GetEntryIterator_from(entry), true);
}

UDEntryGroupInterface_EX_::Iterator GenericUDEntryGroupInterface_EX::LookupPrefix(const std::string& prefix) {
    ForwardIterator<Entry_EX> found = Dictionary_EX(fDict).LookupPrefix(prefix);
    if (found.IsAtEnd()) return GetIterator_end();
    return GetIterator_fromhere(*found);
}

UDEntryGroupInterface_EX_::Iterator GenericUDEntryGroupInterface_EX::Erase(Iterator group) {
    // The position to answer is found before anything is removed. Of groups A, B and C, erasing B
    // answers C and erasing C answers B; erasing a group that stands alone answers the end.
    Iterator result = group;
    ++result;
    if (result == GetIterator_end()) {
        result = group;
        if (!(result == GetIterator_start())) --result;
        if (result == group) result = GetIterator_end();
    }
    RemoveAllEntriesInGroup(Dictionary_EX(fDict), GetCurrentEntryGroup(group));
    return result;
}

UDEntryGroupInterface_EX_::Iterator GenericUDEntryGroupInterface_EX::CreateNew(const UDEntryGroupInfo_EX& info, bool) {
    // This interface carries nothing from a record into a group: the new group is a
    // placeholder entry whose text says what it is, for its caller to fill or delete.
    Entry_EX entry = fDict->CreateNewEntry(kPlaceholderEntryText);
    return UpdateEntryGroup(GetIterator_fromhere(entry), info);
}
