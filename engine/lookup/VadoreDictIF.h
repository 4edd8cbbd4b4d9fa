// The look-up facade: opens system, technical and user dictionaries for browsing, answers a
// word with printed-dictionary text, and lets a client browse and edit user-dictionary words.
//
// Every instance shares one set of open dictionaries: the state lives in the module, so the
// look-up job and a client that makes its own facade see the same dictionaries. Operations
// that call one another go through the virtual table, so a derived facade may replace them.
#pragma once

#include "engine/lookup/VadoreUserWords.h"

#include <cstddef>
#include <cstdint>
#include <string>

class VadoreDictIF {
public:
    VadoreDictIF() = default;
    virtual ~VadoreDictIF() = default;
    VadoreDictIF(const VadoreDictIF&) = delete;
    VadoreDictIF& operator=(const VadoreDictIF&) = delete;

    // Opens a compiled dictionary (format 50, else 40) read-only and searches it before every
    // dictionary added so far; false when the file cannot be opened as one.
    virtual bool AddSysDict(const std::string& path);
    virtual bool AddTechDict(const std::string& path);
    // Opens a user dictionary (creating an empty one at a missing path unless read-only asked)
    // and numbers it after those opened before. The read-only flag (0 or 1); -1 on a failure.
    virtual std::int16_t AddUserDict(const std::string& path, bool readOnly);
    // Creates an empty file, never over an existing one; 0, or -1 on a failure.
    virtual std::int16_t MakeNewUserDict(const std::string& path, std::uint32_t creator, std::uint32_t type);
    virtual bool GetDictFileName(std::int16_t index, std::string* name);
    // Closes the technical dictionaries, keeping the others in their order.
    virtual bool RemoveAllTechDict();
    virtual void RemoveAllDict();

    // Collects up to `maximum` shown entries whose headwords begin with `word`; their number,
    // -1 on a failure.
    virtual std::int32_t SearchEntryListSet(const char* word, std::int32_t maximum);
    // Copies the next collected headword with its terminating zero into `buffer`, which holds
    // `size` bytes: a longer headword is cut to fit. False when all have been handed out.
    virtual bool GetDictEntry(char* buffer, std::size_t size);
    virtual std::int32_t GetDetail(std::int32_t number, std::string* text);
    // Appends the printed-dictionary text of every entry whose headword is `word` (ASCII
    // letters compared without case): a black star, the headword and the text, each followed
    // by a carriage return, and one more. False for an empty word or on a failure.
    virtual bool SearchMatch(const char* word, std::string* result);

    // User dictionaries by number (the order they were opened in, from 0) and entry groups by
    // position in the dictionary's order (below CountUserDictEntry). A number that names no
    // user dictionary, and a position past the count in the Read operations, throw
    // std::out_of_range. Word kinds: 1 noun, 2 verb, 3 adjective, 4 adverb, 5 preposition,
    // 6 conjunction, 7 prepositional phrase. Texts copied out are cut to the buffer's size,
    // terminating zero included.
    virtual std::uint32_t CountUserDictEntry(std::int16_t number);
    virtual bool GetSimpleUserWord(std::int16_t number, std::uint32_t position, char* word, std::size_t wordSize,
                                   std::int16_t* kind, char* translation, std::size_t translationSize);
    // The next group whose headword begins with `initial` (an upper-case letter, or '*' for
    // any other first character); `start` begins again from the first such group.
    virtual bool GetInitialUserWord(std::int16_t number, bool start, char initial, char* word, std::size_t wordSize,
                                    std::int16_t* kind, char* translation, std::size_t translationSize);
    virtual std::int32_t CountInitialUserWord(std::int16_t number, char initial);
    // The position of the first group of the kind with exactly that translation, searching
    // from the first headword that begins with `word`; 0 when there is none.
    virtual std::int32_t GetLocationWithData(std::int16_t number, const char* word, std::int16_t kind,
                                             const char* translation);

    virtual std::int32_t ReadUserNoun(std::int16_t number, std::uint32_t position, VadoreUserNoun* record);
    virtual std::int32_t ReadUserVerb(std::int16_t number, std::uint32_t position, VadoreUserVerb* record);
    virtual std::int32_t ReadUserAdj(std::int16_t number, std::uint32_t position, VadoreUserAdj* record);
    virtual std::int32_t ReadUserAdv(std::int16_t number, std::uint32_t position, VadoreUserAdv* record);
    virtual std::int32_t ReadUserPrepos(std::int16_t number, std::uint32_t position, VadoreUserPrepos* record);
    virtual std::int32_t ReadUserConj(std::int16_t number, std::uint32_t position, VadoreUserAdv* record);
    virtual std::int32_t ReadUserPPhrase(std::int16_t number, std::uint32_t position, VadoreUserAdj* record);

    // With `create` a new group (EJUserDict::CreateResult); without, the group the dictionary's
    // cursor stands on is replaced: 1, or 0 on a failure.
    virtual std::int16_t AddUserNoun(std::int16_t number, VadoreUserNoun* record, bool create);
    virtual std::int16_t AddUserVerb(std::int16_t number, VadoreUserVerb* record, bool create);
    virtual std::int16_t AddUserAdj(std::int16_t number, VadoreUserAdj* record, bool create);
    virtual std::int16_t AddUserAdv(std::int16_t number, VadoreUserAdv* record, bool create);
    virtual std::int16_t AddUserPrepos(std::int16_t number, VadoreUserPrepos* record, bool create);
    virtual std::int16_t AddUserConj(std::int16_t number, VadoreUserAdv* record, bool create);
    virtual std::int16_t AddUserPPhrase(std::int16_t number, VadoreUserAdj* record, bool create);

    // Replaces the group at a position: 1, or 0 on a failure.
    virtual std::int16_t ModUserNoun(std::int16_t number, std::uint32_t position, VadoreUserNoun* record);
    virtual std::int16_t ModUserVerb(std::int16_t number, std::uint32_t position, VadoreUserVerb* record);
    virtual std::int16_t ModUserAdj(std::int16_t number, std::uint32_t position, VadoreUserAdj* record);
    virtual std::int16_t ModUserAdv(std::int16_t number, std::uint32_t position, VadoreUserAdv* record);
    virtual std::int16_t ModUserPrepos(std::int16_t number, std::uint32_t position, VadoreUserPrepos* record);
    virtual std::int16_t ModUserConj(std::int16_t number, std::uint32_t position, VadoreUserAdv* record);
    virtual std::int16_t ModUserPPhrase(std::int16_t number, std::uint32_t position, VadoreUserAdj* record);
    virtual bool DelUserItem(std::int16_t number, std::uint32_t position);

    // Holds the write lock of one user dictionary (releasing one held before), so that a run
    // of edits writes the dictionary's map and index back once, at the release.
    virtual void LockUserDict(std::int16_t number);
    virtual void UnlockUserDict();
};
