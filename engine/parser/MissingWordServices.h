// What chart building needs of the missing-word assignments: filling a new fine POS and
// paraphrase from a named row, and making the generic entries of an unknown word. The
// dictionary model installs the full table here; until it does, a built-in table of the rows
// chart building itself names stands in.
#pragma once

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
// The built-in services.
MissingWordServices BuiltInMissingWordServices();

// The dictionary's entry whose headword equals the text byte for byte, made when absent.
Entry_EX MakeOrCreateChartEntry(const Dictionary<Entry_EX>& dictionary, const std::string& text);
