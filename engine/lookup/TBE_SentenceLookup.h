// What the translator asks of the translation memory for one sentence, before it parses it:
// exact matches at the current politeness level and then at the others, number substitution,
// and approximate matches.
#pragma once

#include "engine/linguistics/Extent.h"
#include "engine/lookup/TBE_Entry.h"

#include <string>

struct TBE_SentenceHit {
    std::string japanese;             // Shift-JIS, the sentence's translation
    unsigned short dictionaryID = 0;  // the id of the archive it came from (1000 and up)
    unsigned long score = 0;          // the matcher's highest score (100 for exact matches)
    int matchKind = 4;                // TBE_Matcher::MatchType; 3 for a hit at a later level
    TBE_Entry entry;                  // the stored (or rewritten) entry
};

// The entry's Japanese at the level; when that is empty and anyPoliteness is set, the first
// non-empty of formal, polite and informal. True when the result is not empty.
bool GetTranslationFromTBEEntry(std::string& out, const TBE_Entry& entry, int politeness,
                                bool anyPoliteness);

// Looks the sentence key (its normalised text in Shift-JIS) up in the archives registered in
// gTBE_Matcher, with the matcher's useFuzzy, anyPoliteness and fuzziness settings. Without a
// hit the matcher's matchType is MatchNone and the answer false.
bool TranslateByExample(const std::string& sentenceKey, int politeness, TBE_SentenceHit& hit);
