// Between the dictionary model and the compilers' source form: any Dictionary_EX walked into a
// SourceDictionary, and a SourceDictionary loaded into an in-memory dictionary.
#pragma once

#include "engine/dictfiles/DictionarySource.h"
#include "engine/linguistics/Dictionary_EX.h"

namespace dictfile {

// Entries in the dictionary's iteration order. A base form outside the dictionary cannot be
// named in a file: such a fine POS is written as a base form of its own, with the paraphrases
// it answers.
SourceDictionary SourceFromDictionary(const Dictionary_EX& dictionary);

// A new in-memory (temporary) dictionary holding the source's entries.
Dictionary_EX MakeTemporaryDictionary(const SourceDictionary& source);

}  // namespace dictfile
