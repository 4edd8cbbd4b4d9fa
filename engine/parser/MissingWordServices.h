// What chart building needs of the missing-word assignments: filling a new fine POS and
// paraphrase from a named row, and making the entries of an unknown word. By default the
// dictionary model's table serves; tests may install their own.
#pragma once

#include "engine/linguistics/DictionaryUtilities.h"

#include "engine/linguistics/Dictionary_EX.h"

#include <string>
#include <vector>

struct MissingWordServices {
    // Fills the fine POS and paraphrase from the row; false (nothing changed) for an unknown row.
    bool (*setFromRow)(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, const char* word,
                       const char* translation, const char* row) = nullptr;
    // Appends the paraphrases made in the dictionary for a word no dictionary knows; with
    // capitalisedOnly, only what the affix rules derive.
    void (*createEntries)(std::vector<Paraphrase_EX>* out, const char* word, bool capitalisedOnly,
                          const Dictionary<Entry_EX>& dictionary) = nullptr;
};

// Installs services; a null member keeps the built-in one.
void SetMissingWordServices(const MissingWordServices& services);
const MissingWordServices& GetMissingWordServices();
// The services of the dictionary model's missing-word table.
MissingWordServices BuiltInMissingWordServices();

