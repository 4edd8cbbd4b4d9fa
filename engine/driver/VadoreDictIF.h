// The look-up facade: looks a text up in the compiled dictionaries it holds.
#pragma once

#include "engine/driver/DictionaryServices.h"

#include <string>
#include <vector>

class VadoreDictIF {
public:
    VadoreDictIF() = default;
    virtual ~VadoreDictIF() = default;
    VadoreDictIF(const VadoreDictIF&) = delete;
    VadoreDictIF& operator=(const VadoreDictIF&) = delete;

    // Open the file read-only as a compiled dictionary; false on any failure.
    virtual bool AddSysDict(const std::string& path);
    virtual bool AddTechDict(const std::string& path);
    virtual void RemoveAllDict();
    // False for an empty query; true with the result text (Shift-JIS) when the look-up ran,
    // an empty one when no dictionary is open.
    virtual bool SearchMatch(const char* query, std::string& result);

private:
    bool add(const std::string& path);

    std::vector<DictionaryHandle> dictionaries_;
};
