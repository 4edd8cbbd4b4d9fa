// What the engine facade needs of the dictionary and translation-memory files: open one,
// learn its id, switch its learning on or off, forget what was learned for a word.
//
// The readers of the file formats plug in behind these declarations. Until a reader for a
// format is in place, opening a file of that format fails with DictionaryOpenError, so the
// engine runs with no dictionary of that kind and says so. Compiled dictionaries (formats 50
// and 40) and user dictionaries (format 35) are read.
#pragma once

#include "engine/dictfiles/CompiledDictionaryRep.h"
#include "engine/linguistics/Dictionary_EX.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

class DictionaryOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Counted: the facade's list and the option record of a run share one open dictionary.
using DictionaryHandle = Dictionary_EX;

// Makes the dictionary's learning go to the statistics file at `learningFile`; null turns it off.
// A statistics file that cannot be opened (its folder missing, say) leaves learning off.
void SetDictionaryLearning(const Dictionary_EX& dictionary, const char* learningFile);
// Removes what was learned for every entry, fine part of speech and paraphrase of `word`.
void ClearDictionaryLearning(const Dictionary_EX& dictionary, const std::string& word);

// Compiled dictionaries (format 50, else 40) are opened on a descriptor opened read-only, which
// the dictionary owns from then on (closed on failure too), by the reader's
// OpenCompiledDictionaryInAppropriateFormat(fd, path): its CorruptDictionary names the path,
// on opening and on any later read that finds the file damaged.

// Opens the user dictionary in `file` (an empty file is a new, empty dictionary); the file
// stays open as long as the dictionary lives, and is closed when it is refused. Learning over its entry frequencies is on
// exactly when `writable`.
DictionaryHandle OpenUserDictionary(std::FILE* file, bool writable, const std::string& path);

// Translation memories are the lookup library's archives.
#include "engine/lookup/TBEDictionary.h"
