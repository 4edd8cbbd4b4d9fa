// English source-language categories: the fine part of speech POS_E_Source and its names, the
// external number EPOSN, category membership and gross classes, and the rules by which English
// dictionary keys are ordered and matched.
#pragma once

#include "engine/linguistics/NameTable.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// The English fine part of speech: the index of the category's name in kE_Source_POSNames,
// and the grammar's category number. Code 0 is "<<BAD>>".
enum POS_E_Source : std::uint16_t {};

// Codes from here on are the grammar's unnamed intermediate categories.
inline constexpr unsigned kFirstIntermediateCategory = 15000;

// The external English POS number that results and post-edit records carry; 1 means none.
using EPOSN = std::int32_t;
inline constexpr EPOSN kNoEPOSN = 1;

extern const NameTable gSourcePOSDatabase;

// The name of a code, or null for a code outside the table.
const char* POS_E_SourceName(unsigned code);
// The code whose name equals name, searching from code 0; 0 when none has it.
POS_E_Source FindPOS_E_Source(const char* name);

// Writes the category's name; the terminating code of the table (and beyond) writes nothing
// and sets the stream's bad bit, as writing a null text does.
std::ostream& operator<<(std::ostream& out, POS_E_Source pos);

EPOSN POS_E_SourceToEPOSN(POS_E_Source pos);
POS_E_Source EPOSNToPOS_E_Source(EPOSN number);

// Whether a fine POS belongs to grammatical category `category` (0 to 41). Every caller in
// the engine passes false for both switches.
bool CatMatch(int category, std::uint16_t code, bool honourFlag, bool flagged);

// The gross class of a fine POS: 27 noun, 28 verb, 29 adjective, 30 auxiliary, 31 prepositional
// phrase, 32 adverb, 33 preposition, 34 conjunction, 35 interjection; -1 none.
std::int16_t FindGrossEPOS(POS_E_Source pos);

// The order of English dictionary keys: ASCII letters compare without case, the second byte of
// a Shift-JIS double-byte character compares exactly. Negative, 0 or positive.
int StringCompare_E_Source(const char* lhsBegin, const char* lhsEnd, const char* rhsBegin, const char* rhsEnd);
int StringCompare_E_Source(const char* lhs, const char* rhs, std::size_t count);
// Two zero-terminated keys; a key that is a proper prefix of the other comes first.
int StringCompare_E_Source(const char* lhs, const char* rhs);
// A stored text, ending at its first NUL or after `textMax` bytes, against a whole key: the
// begin-end form without measuring the text first. All `textMax` bytes must be readable, even
// past the NUL: they are read several at a time.
int StringCompareText_E_Source(const char* text, std::size_t textMax, std::string_view key);
// The first eight bytes of a key (up to a NUL) as the key order folds them, the first in the
// highest byte and zeros after the end: comparing two such numbers is comparing the keys' first
// eight bytes.
std::uint64_t FoldedPrefix_E_Source(const char* text, std::size_t length);

// The key order as a less-than, for sorted containers of headwords.
struct WordCompare_ESource {
    bool operator()(const char* lhs, const char* rhs) const { return StringCompare_E_Source(lhs, rhs) < 0; }
    bool operator()(const std::string& lhs, const std::string& rhs) const;
};

// The key with its capital ASCII letters made small, except in the second byte of a
// double-byte character: two keys compare equal exactly when their folded forms are equal.
std::string FoldedKey_E_Source(const char* text, std::size_t length);

// Whether a dictionary key found for a text may stand for it: only an upper-case letter of the
// text may meet its lower-case form in the key, and an abbreviation with a plural s stays apart.
bool Linguistics_E_Source_LookupStringMatcher(const char* textBegin, const char* textEnd,
                                              const char* keyBegin, const char* keyEnd);
bool Linguistics_E_Source_LookupStringMatcher(const char* text, const char* key);
bool Linguistics_E_Source_LookupStringMatcher(const std::string& text, const char* key);
bool Linguistics_E_Source_LookupStringMatcher(const char* text, const std::string& key);
bool Linguistics_E_Source_LookupStringMatcher(const std::string& text, const std::string& key);

// Whether the first word of `word` (up to white space) matches `key`.
bool WordMatch(const char* word, const char* key);

// Whether the word is one of the common grammatical words (the, of, to, ...), in any case.
bool CommonGrammaticalWord(const char* word);
bool CommonGrammaticalWord(const std::wstring& word);

// The constant tables behind the functions above.
// The names are held in the rows, not pointed to: the table then has nothing for the loader to
// relocate, and stays in the program's shared read-only pages.
struct EPOSNMapRow {
    EPOSN number;
    char name[20];
};
inline constexpr int kNumEPOSNRows = 610;
extern const EPOSNMapRow fEPOSMap[kNumEPOSNRows];

struct GPOSMatcherRow {
    std::int16_t grossClass;
    const char* prefix;  // null when the row matches by category list only
};
inline constexpr int kNumGPOSMatcherRows = 10;
extern const GPOSMatcherRow fGPOSMatcher[kNumGPOSMatcherRows];

inline constexpr int kNumCommonWords = 277;
extern const char pcCommon[kNumCommonWords][12];  // held whole, as the category names are
