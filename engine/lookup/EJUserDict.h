// The editing wrapper of one user dictionary opened through the look-up facade: the entry-group
// interface of the dictionary and a cursor on the group the next update or erase acts on.
#pragma once

#include "engine/dictfiles/UserDictEntryGroups.h"
#include "engine/linguistics/Dictionary_EX.h"

#include <cstdint>

class EJUserDict {
public:
    // CreateEntry's answers: 1 success, one negative code per reason of refusal.
    enum CreateResult : std::int16_t {
        kCreated = 1,
        kDuplicateGroup = -1,      // the same entry group exists already
        kNonASCIIEnglish = -2,     // an English form holds a byte of 0x80 or more
        kAnswerTooLong = -3,       // Japanese part-of-speech answer, or a word of the headword, too long
        kTranslationTooLong = -4,  // translation or English form empty or beyond its limit
        kAnswerNotAllowed = -5,    // the answer does not fit the translation
        kInvalidCharacter = -6,    // translation or answer not valid Shift-JIS
        kBadPostposition = -7,     // a verb's postposition is none the dictionary accepts
        kOtherRefusal = -8,        // any other code of the user dictionary
    };
    // Maps a code the user dictionary throws to CreateEntry's answer.
    static std::int16_t CreateResultOf(std::uint16_t code);

    // Throws std::invalid_argument when the dictionary has no entry groups to edit.
    explicit EJUserDict(const Dictionary_EX& dictionary);
    virtual ~EJUserDict() = default;
    EJUserDict(const EJUserDict&) = delete;
    EJUserDict& operator=(const EJUserDict&) = delete;

    // Adds a new group and stands on it. Exceptions other than the dictionary's codes pass.
    virtual std::int16_t CreateEntry(UDEntryGroupInfo_EX& info);
    // Stands on the group at a position below the count; false (the cursor unchanged) else.
    virtual bool GetIterator(std::uint32_t position);
    // Replaces the group the cursor stands on and stands on the result.
    virtual bool UpdateEntry(UDEntryGroupInfo_EX& info);
    // Erases the group the cursor stands on and stands on the one that followed it.
    virtual bool EraseEntry();

    UDEntryGroupInterface_EX_& EntryGroups() const { return *fEntryGroups; }
    const Dictionary_EX& GetDictionary() const { return fDictionary; }
    // The group at a position below the count; std::out_of_range past it.
    UDEntryGroupInfo_EX GroupAt(std::uint32_t position) const;

private:
    Dictionary_EX fDictionary;
    UDEntryGroupInterface_EX_* fEntryGroups;
    UDEntryGroupInterface_EX_::Iterator fCursor;
};
