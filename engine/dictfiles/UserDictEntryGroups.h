// The editing view of a user dictionary: the file as a sorted list of entry groups (one word
// with all its forms), each written to the file as one record per non-empty form.
#pragma once

#include "engine/dictfiles/UserDictRecords.h"
#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/linguistics_e_source.h"

#include <cstdint>
#include <map>
#include <string>

// One entry group as the editors exchange it.
class UDEntryGroupInfo_EX {
public:
    enum Kind { kNone = 0, kAdjective = 1, kAdverb = 2, kNoun = 3, kVerb = 4, kConjunction = 5, kPreposition = 6,
                kPhrase = 7 };
    struct FreqPair {
        std::uint32_t batch = 0;
        std::uint32_t interactive = 0;
    };
    static constexpr int kSlots = 5;

    FreqPair freq[kSlots];
    int kind = kNone;
    int transitivity = 0;  // 0 transitive, 1 intransitive, 2 either
    int prepUse = 0;       // 0 adjectival, 1 adverbial
    std::string forms[kSlots];  // noun: singular, plural; verb: infinitive, past, past participle, 3rd, gerund
    std::string translation;    // Shift-JIS
    std::string jposAnswer;
    std::string postposition;  // kana
    int idiomType = 0;         // 2 "A", 1 "P", 0 "N"

    // The number of form slots of the kind.
    static int SlotCount(int kind) { return kind == kNoun ? 2 : kind == kVerb ? 5 : 1; }
    // The first non-empty form, the group's key.
    std::string Key() const;
};

bool ExactMatch(const UDEntryGroupInfo_EX& a, const UDEntryGroupInfo_EX& b);
bool EntryGroupsMatchEnufForLookupInfo(const UDEntryGroupInfo_EX& a, const UDEntryGroupInfo_EX& b);
inline bool operator==(const UDEntryGroupInfo_EX& a, const UDEntryGroupInfo_EX& b) { return ExactMatch(a, b); }

class UD35EntryGroupInterface_EJ;

// A group iterator over the interface's group map.
class InOrderGroupIteratorRep_EJ_35UserDict : public BidirectionalIteratorRep_<UDEntryGroupInfo_EX> {
public:
    using GroupMap = std::multimap<std::string, std::uint32_t, WordCompare_ESource>;
    InOrderGroupIteratorRep_EJ_35UserDict(UD35EntryGroupInterface_EJ* owner, GroupMap* map, GroupMap::iterator at)
        : fOwner(owner), fMap(map), fAt(at) {}

    BidirectionalIteratorRep_* Clone() const override { return new InOrderGroupIteratorRep_EJ_35UserDict(*this); }
    UDEntryGroupInfo_EX Current() const override;
    void GoForward() override {
        if (fAt != fMap->end()) ++fAt;
    }
    void GoBack() override {
        if (fAt != fMap->begin()) --fAt;
    }
    bool Equal(const BidirectionalIteratorRep_& other) const override;
    bool IsAtStart() const override { return fAt == fMap->begin(); }
    bool IsAtEnd() const override { return fAt == fMap->end(); }

    std::uint32_t GroupID() const { return fAt == fMap->end() ? 0 : fAt->second; }
    GroupMap::iterator Position() const { return fAt; }

private:
    UD35EntryGroupInterface_EJ* fOwner;
    GroupMap* fMap;
    GroupMap::iterator fAt;
};

class UD35EntryGroupInterface_EJ : public UDEntryGroupInterface_EX_ {
public:
    using GroupMap = InOrderGroupIteratorRep_EJ_35UserDict::GroupMap;

    // Holds a read lock on the file for its whole life.
    explicit UD35EntryGroupInterface_EJ(ud35::ud_t* ud);
    ~UD35EntryGroupInterface_EJ() override;

    Iterator UpdateEntryGroup(Iterator group, const UDEntryGroupInfo_EX& info) override;
    Iterator LookupPrefix(const std::string& prefix) override;
    Iterator LookupMatching(const UDEntryGroupInfo_EX& info) override;
    Iterator GetIterator_start() override;
    Iterator GetIterator_end() override;
    Iterator GetIterator_fromhere(const Entry_EX& entry) override;
    Iterator Erase(Iterator group) override;
    void ClearLearningData(Iterator group) override;
    // Throws 204 when an equal group is in the file (also one another opener added).
    Iterator CreateNew(const UDEntryGroupInfo_EX& info, bool flag) override;
    unsigned long GetCount() override { return fGroupMap.size(); }
    Iterator GetIthEntry(unsigned long index) override;
    unsigned long GetIndexOf(Iterator group) override;

    UDEntryGroupInfo_EX ExtractInfoFrom(std::uint32_t groupID);
    // Validates and writes a group; its id.
    std::uint32_t AddNewEntryToFile(const UDEntryGroupInfo_EX& info);
    void RemoveEntryFromFile(std::uint32_t groupID);
    using MatchFunction = bool (*)(const UDEntryGroupInfo_EX&, const UDEntryGroupInfo_EX&);
    Iterator LookupUpInfo(const UDEntryGroupInfo_EX& info, MatchFunction match);
    // Merges one record into the group it belongs to; returns the record's next-entry id.
    static std::uint32_t Entry_callback(const ud35::ud_entry_t& entry, UDEntryGroupInfo_EX* info);

    ud35::ud_t* File() const { return fUD; }

private:
    void BuildInOrderMap();
    Iterator Make(GroupMap::iterator at);
    static std::uint32_t GroupIDOf(const Iterator& group);
    // The group in the file equal to `info`, found through the index; 0 when none.
    std::uint32_t FindEqualGroupInFile(const UDEntryGroupInfo_EX& info);
    std::uint32_t HeadOf(std::uint32_t id);

    ud35::ud_t* fUD;
    ud35::SimpleFileLocker_READ* fReadHold = nullptr;
    std::multimap<std::string, std::uint32_t, WordCompare_ESource> fWordMap;
    GroupMap fGroupMap;
};

// Validation of a group before anything is written: 0 or a result code. `stored` gets the
// normalised forms and the romaji postposition.
std::uint16_t ValidateEntryGroup(const UDEntryGroupInfo_EX& info, UDEntryGroupInfo_EX* stored);
