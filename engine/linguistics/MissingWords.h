// Entries for words that no dictionary knows: the table of named missing-word assignments (each
// a complete English and Japanese part-of-speech assignment), the entries made from it for an
// unknown word, and an ending-based guess of a word's class.
#pragma once

#include "engine/linguistics/Dictionary_EX.h"

#include <cstdint>
#include <vector>

// The texts are held in the row, not pointed to: a table of pointers would be rewritten by the
// loader, page by page, at every start of the program.
struct MW_POS {
    char name[32];
    char ePOS[16];           // English fine POS name
    char features[3][101];   // a first set of "#" stands for the word itself
    char jPOS[16];           // Japanese POS name
    char jEnding[32];        // appended to the translation after a blank
    std::int16_t pValue;     // fine POSes made from the row get half of it
};

inline constexpr int kMissingWordRowCount = 150;
extern const MW_POS kMissingWordAssignments[kMissingWordRowCount];

// The first row of that name (exact, case-sensitive), or null.
const MW_POS* FindMWRow(const char* name);

// Fills the outputs that are not null from the row; false, and nothing filled, for an unknown row.
bool ReadFromMWTable(POS_E_Source* pos, FeatureSets_E_Source* features, POS_J_Target* jpos, std::int16_t* pValue,
                     const char* name);

void SetFinePOSAndParaphraseFromMWTable(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, const char* word,
                                        const char* translation, const MW_POS& row);
// False, and nothing changed, for an unknown row.
bool SetFinePOSAndParaphraseFromMWTable(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, const char* word,
                                        const char* translation, const char* name);

// Makes the entries of an unknown word in `dictionary` and appends their paraphrases to `out`;
// with capitalisedOnly, only the affix-derived and proper-noun ones.
void CreateMWEntries(std::vector<Paraphrase_EX>* out, const char* word, bool capitalisedOnly,
                     const Dictionary<Entry_EX>& dictionary);

// POS mask bits of POSGuess.
enum : int { kGuessAdjective = 1, kGuessAdverb = 2, kGuessNoun = 4, kGuessVerb = 8 };
// The likely word classes of a word from its endings (0 when nothing fits); `base` receives the
// base form when it differs from the word, else is cleared.
int POSGuess(const char* word, std::string* base);
