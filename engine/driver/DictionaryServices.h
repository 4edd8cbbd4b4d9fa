// What the engine facade needs of the dictionary and translation-memory files: open one,
// learn its id, switch its learning on or off, forget what was learned for a word.
//
// The readers of the file formats plug in behind these declarations. Until a reader for a
// format is in place, opening a file of that format fails with DictionaryOpenError, so the
// engine runs with no dictionary of that kind and says so.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

class DictionaryOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EngineDictionary {
public:
    virtual ~EngineDictionary() = default;
    virtual std::uint16_t GetID() const = 0;
    // Learned values go to the statistics file at `learningFile`; null turns learning off.
    virtual void SetUseLearning(const char* learningFile) = 0;
    // Removes what was learned for every entry, fine part of speech and paraphrase of `word`.
    virtual void ClearLearning(const std::string& word) = 0;
};

// Counted: the facade's list and the option record of a run share one open dictionary.
using DictionaryHandle = std::shared_ptr<EngineDictionary>;

// Opens a compiled dictionary (format 50, else 40) on a descriptor opened read-only, which the
// dictionary owns from then on (closed on failure too). `path` names the file in messages.
DictionaryHandle OpenCompiledDictionaryInAppropriateFormat(int fd, const std::string& path);

// Opens the user dictionary in `file` (an empty file is a new, empty dictionary); the file
// stays open as long as the dictionary lives. Learning over its entry frequencies is on
// exactly when `writable`.
DictionaryHandle OpenUserDictionary(std::FILE* file, bool writable, const std::string& path);

// One translation memory (.tma file). Copies share the open memory.
class TBE_Archive {
public:
    // Throws DictionaryOpenError when the file cannot be opened as a translation memory.
    TBE_Archive(const std::string& path, std::uint16_t id, bool writable);
    std::uint16_t GetID() const { return id_; }
    const std::string& path() const { return path_; }

private:
    struct Memory;
    std::shared_ptr<Memory> memory_;
    std::string path_;
    std::uint16_t id_;
};
