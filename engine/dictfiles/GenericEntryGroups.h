// Entry groups over any modifiable dictionary of the model, found from the dictionary's own
// entries: a group is led by an entry whose first fine POS is its own base form, and its
// members are that fine POS's conjugated forms. Groups carry no information of their own here:
// each reads as an empty record and updating one changes nothing.
#pragma once

#include "engine/dictfiles/UserDictEntryGroups.h"
#include "engine/linguistics/DictionaryInterfaces.h"

#include <string>

class GenericUDEntryGroupInterface_EX : public UDEntryGroupInterface_EX_ {
public:
    // The interface does not keep the dictionary alive.
    explicit GenericUDEntryGroupInterface_EX(DictionaryRep_EX* dictionary) : fDict(dictionary) {}

    Iterator UpdateEntryGroup(Iterator group, const UDEntryGroupInfo_EX&) override { return group; }
    Iterator LookupPrefix(const std::string& prefix) override;
    Iterator LookupMatching(const UDEntryGroupInfo_EX&) override { return GetIterator_end(); }
    Iterator GetIterator_start() override;
    Iterator GetIterator_end() override;
    Iterator GetIterator_fromhere(const Entry_EX& entry) override;
    Iterator Erase(Iterator group) override;
    void ClearLearningData(Iterator) override {}
    // Makes a placeholder entry (kPlaceholderEntryText) and answers its group; a dictionary
    // that cannot make entries throws its NotSupportedOnDictionary.
    Iterator CreateNew(const UDEntryGroupInfo_EX& info, bool flag) override;
    static constexpr const char* kPlaceholderEntryText = "<temporary entry, to be deleted>";

    // The group leader an iterator of this interface stands on.
    static Entry_EX GetCurrentEntryGroup(const Iterator& group);

private:
    DictionaryRep_EX* fDict;
};

// Removes a group's leader and members from the dictionary.
void RemoveAllEntriesInGroup(const Dictionary_EX& dictionary, const Entry_EX& leader);
// Whether a phrase begins with an English preposition.
bool UDValidPrepPhrase(const std::string& phrase);
bool IsGroupLeader(const Entry_EX& entry);

unsigned long GetFinePOSCount(const Entry_EX& entry);
// The i-th fine POS, or the first when the entry has no more than i.
FinePOS_EX GetIthFinePOS(const Entry_EX& entry, unsigned long i);
