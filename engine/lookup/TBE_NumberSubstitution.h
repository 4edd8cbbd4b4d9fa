// Number, clock-time, month and weekday substitution between a sentence key and a stored
// example (the pieces the translation-memory file uses, open for tests).
#pragma once

#include "engine/lookup/Array.h"
#include "engine/lookup/TBE_Entry.h"

#include <string>
#include <string_view>

// One replacement: the stored value as the stored Japanese may write it, and the sentence's
// value as the Japanese must now show it (Shift-JIS).
struct tagMatchPair {
    std::string storedForm;
    std::string newForm;
};

// The full-width form of one digit, colon or percent sign (two bytes, no terminator); nothing
// for any other character.
void MakeJapaneseDigit(const char* from, char* to);
std::string FullWidthDigits(std::string_view ascii);

// Key word against stored word; true with the pairs appended when both are of the kind.
bool bothNumbers(std::string_view keyWord, std::string_view entryWord, Array<tagMatchPair>& pairs);
bool bothTimes(std::string_view keyWord, std::string_view entryWord, Array<tagMatchPair>& pairs);
bool bothMonths(std::string_view keyWord, std::string_view entryWord, Array<tagMatchPair>& pairs);
bool bothWeeks(std::string_view keyWord, std::string_view entryWord, Array<tagMatchPair>& pairs);

// Both normalised and upper-cased: the same words in the same places except at least one
// number, time, month or weekday; records the equal words' spans in the matcher.
bool OnlyNumbersDiffer(const std::string& key, const std::string& english, Array<tagMatchPair>& pairs);

// The stored Japanese at the level rewritten with the pairs; the other levels emptied and the
// entry taken out of its file.
void ReplaceNumbersForJapanese(TBE_Entry& entry, Array<tagMatchPair>& pairs, int politeness);
int SubstitutionOfJapanese(const std::string& text, std::size_t at, std::size_t prevStart,
                           std::string& out, Array<tagMatchPair>& pairs);

bool IsWeekDays(const char* at);
bool IsMonths(const char* at);
int GetJStrLen(const char* text);
