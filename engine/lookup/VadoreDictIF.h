// The look-up facade: opens system, technical and user dictionaries for browsing, answers a
// word with printed-dictionary text, and lets a client browse and edit user-dictionary words.
//
// Every instance shares one set of open dictionaries: the state lives in the module, so the
// look-up job and a client that makes its own facade see the same dictionaries. Operations
// that call one another go through the virtual table, so a derived facade may replace them.
#pragma once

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
};
