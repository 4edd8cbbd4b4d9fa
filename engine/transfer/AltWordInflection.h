// Putting a chosen alternative word into the form the sentence used. The sentence's Japanese
// is romanised and matched, at the end of its dictionary stem, against the row of its
// inflection class in the alternate-word inflection sets (past, negative, polite ...); the
// alternative is then given the same form: its stem ending and that form's suffix, then
// whatever followed the ending in the sentence.
#pragma once

#include "engine/linguistics/CanBeNull.h"
#include "engine/linguistics/JapaneseInflection.h"
#include "engine/parser/ParseForest.h"
#include "engine/transfer/AlternativeWords.h"
#include "engine/transfer/DictSourceList.h"

#include <cstdint>
#include <string>
#include <vector>

// One cell of an inflection set: the stem ending, the suffix and the flags.
using ALTWORD_INFLECT_ATOM = AWCell;

// Cell flags.
inline constexpr std::uint16_t kAWPrefixSuffix = 0x0001;   // the suffix need only begin the rest of the word
inline constexpr std::uint16_t kAWStemPriority = 0x0002;   // the cell wins when its stem ending is there too
inline constexpr std::uint16_t kAWContextMask = 0xFC00;    // form-context flags of the Japanese POS word

// The second accepted romanisation of a cell (data/transfer/altword_variants.txt); null when
// the cell has none.
const ALTWORD_INFLECT_ATOM* AltWordVariantCell(ePOSForAWSet set, int row, int form);

// One variant as the data lists it; exposed so that a test can check every variant lands. The
// texts are held in the row (sizes checked by the generator), so the loader has no pointers of
// the table to rewrite at start.
struct AltWordVariantSource {
    int set;           // ePOSForAWSet
    char rowName[24];  // the class's Japanese POS
    char formName[16];
    char stemEnding[8];
    char suffix[24];
    std::int32_t flags;  // -1: the primary cell's flags
};
extern const AltWordVariantSource kAltWordVariantSources[];
extern const int kAltWordVariantSourceCount;

// Which form of its class the Japanese shows, its dictionary form (*base, the Japanese itself
// when no form is recognised) and what followed the form's ending (*tail, romanised). grossClass
// 2 reads verbs, 3 adjective-like words, anything else nothing. -1 when no form is recognised.
std::int16_t FindInflectPattern(std::string* base, std::string* tail, const std::string& japanese,
                                const DICT_SOURCE& source, short grossClass);
// The dictionary form of an occurrence, by the gross class of its Japanese POS.
std::string GetJapaneseBaseForm(const std::string& japanese, const DICT_SOURCE& source);

// One cell against the best match so far; true when it becomes the best match. remainder points
// into text where the dictionary stem ends.
bool TestEnding(const ALTWORD_INFLECT_ATOM* cell, std::uint16_t jposWord, const char* remainder, const char* text,
                int* bestLength, int* bestStemLength, bool* bestContext, bool* bestPriority);
// Whether the Shift-JIS text ends with the ending, compared by whole characters.
bool KEndsWith(const char* text, const char* ending);

// The alternative inflected the way the occurrence `japanese` (recorded in the set) is: a new
// text in *out (the caller deletes it with delete[]; null without a choice) and the
// replacement's dictionary source in *outSource.
void CInflectAltword(char** out, DICT_SOURCE* outSource, const char* japanese, const DICT_SOURCE* source,
                     const AW_SET* set, CanBeNull<POSAndParaphrase> choice);

struct InflectionAndUDPOSID {
    UDPOS udpos;
    std::string inflection;  // an English form
};
// The English forms of a chosen alternative, one per user-dictionary class.
void GetInflectionsFromAltWordID(const AW_SET& set, std::vector<InflectionAndUDPOSID>* out,
                                 CanBeNull<POSAndParaphrase> choice);
// The user-dictionary gross class of a dictionary source's English POS; 0 none.
std::int32_t GetGrossPOSFromDictSource(const DICT_SOURCE& source);
