// The cooked form of Japanese translations: dictionaries keep a translation as {script}romaji-
// (the braced part taken over unchanged, inflection endings attaching at the hyphen) with a
// Japanese part of speech. The cook tables recognise the inflection class of a raw translation
// as a user types it; menus resolve the ambiguous ones.
#pragma once

#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The class under which a translation is cooked: 0 adjectives (state verbs and adjectival nouns
// included), 1 adverbs, 2 nouns, 3 verbs, 4 conjunctions, 5 prepositions, 6 others; -1 none.
using CookTableGrossPOS = int;
inline constexpr int kNumCookClasses = 7;

// Error codes of the cooking services.
enum : std::uint16_t {
    kCookOK = 0,
    kCookNoAlternative = 202,   // the cooked form fits no alternative of the class and Japanese POS
    kCookTextTooLong = 203,     // the text is 1,024 bytes or longer
    kCookNoEntry = 301,         // no cook entry of the class accepts the text
    kCookNotAnAlternative = 305,  // the answer or JPOSID is not one of the entry's alternatives
};
inline constexpr std::size_t kMaxUserDictionaryText = 1024;

// One way to read a raw translation. Texts are Shift-JIS.
struct cook_alt_t {
    std::optional<std::string> menuSuffix;       // removed from the raw text for the menu line
    std::optional<std::string> menuReplacement;  // appended in its place
    std::string kanaEnding;                      // what cooking removes from the raw text
    std::string code;                            // what cooking writes after the closing brace
    JPOSID jposid;
};

struct CookEntry {
    std::string ending;  // romanised; may hold kanji; empty matches every text
    bool boundary;       // the ending must begin where a kana character begins
    std::vector<cook_alt_t> alternatives;
};

// The cook table of a class, in table order; empty for a class outside 0 to 6.
const std::vector<CookEntry>& CookTable(CookTableGrossPOS cls);

// The cook class of an English fine POS, or -1.
CookTableGrossPOS mkCookTableGrossPOS(POS_E_Source pos);

// Remembers the last look-up only: the user-dictionary editor asks about one text many times.
class CookArrayEntryGetterWithCache {
public:
    // The first entry of the class that accepts the raw text, or null.
    const CookEntry* Get(CookTableGrossPOS cls, const std::string& rawText);

private:
    std::recursive_mutex fMutex;
    bool fValid = false;
    CookTableGrossPOS fLastClass = -1;
    std::string fLastText;
    const CookEntry* fLastResult = nullptr;
};
extern CookArrayEntryGetterWithCache sCookArrayEntryGetter;

// 0 no menu, 1 an adjective menu, 2 a verb menu.
using JPOSMenuQueryType = int;

inline constexpr std::size_t kJPOSMenuLineSize = 1040;
inline constexpr int kJPOSMenuLines = 4;
// The menu lines show the dictionary form of each reading; unused lines are empty.
struct JPOSMenu {
    char lines[kJPOSMenuLines][kJPOSMenuLineSize] = {};
};

// Writes "{" raw text without the chosen reading's kana ending "}" code into cooked and the
// reading's JPOSID into jposid (either may be null). The answer picks a menu line; an answer
// that matches none takes the first reading.
std::uint16_t CookTranslation(std::string* cooked, JPOSID* jposid, CookTableGrossPOS cls, const std::string& rawText,
                              const char* answer);

std::uint16_t GetJPOSMenu(JPOSMenuQueryType* type, JPOSMenu* menu, CookTableGrossPOS cls, const std::string& rawText);
bool GetQueryType(JPOSMenuQueryType* type, CookTableGrossPOS cls, const std::string& rawText);
bool IsValidJPOSAnswer(CookTableGrossPOS cls, const std::string& rawText, const char* answer);
int SetDefaultValidJPOSAnswer(CookTableGrossPOS cls, const std::string& rawText, const char* answer,
                              std::string* stored);
void DefaultJPOSAnswer(std::string* answer, CookTableGrossPOS cls, const std::string& rawText);
std::uint16_t GetQueryAnswerFromJPOS(std::string* answer, CookTableGrossPOS cls, const std::string& rawText,
                                     JPOSID jposid);
bool IsValidJTransForEPOS(const std::string& rawText, CookTableGrossPOS cls);
std::uint16_t CanCreateUDEntry(const std::string& rawText, CookTableGrossPOS cls, JPOSID jposid);

// The dictionary form, in Japanese script, of a cooked translation of the class and POS.
std::uint16_t CreateJDictForm(const std::string& cooked, CookTableGrossPOS cls, POS_J_Target pos, std::string* out);
// The raw Japanese of a cooked translation, by the Japanese POS and the English POS.
std::string CreateRawJapaneseFromCooked(const std::string& cooked, POS_J_Target pos, POS_E_Source english);
// The translation without the engine's internal markers, or an empty text when it is an
// internal code rather than a translation.
std::string StripInternalStuffFromJapanese(std::string text);
// An ASCII number written with full-width digits.
std::string MakeJNum(const std::string& number);
