/*
 * Turns a Japanese translation typed by a user into its cooked form, a stem in braces followed by
 * an ending code, and back. Each gross part of speech has a table of endings; the first entry that
 * accepts the text supplies one or more readings. When there are several, buildMenu writes a
 * sample form for each, and the line the user picks selects the reading. All look-ups go through
 * one shared getter that remembers its last result, so asking for the menu and then cooking the
 * same text searches once. CreateJDictForm and CreateRawJapaneseFromCooked go the other way, from
 * cooked text to Japanese.
 */
#include "engine/linguistics/JapaneseCooking.h"

#include "engine/linguistics/JapaneseInflection.h"
#include "engine/linguistics/pkana.h"
#include "engine/tokens/StringUtils.h"
#include "engine/tokens/dbcsval.h"
#include "platform/MacJapanese.h"

#include <cstdio>
#include <cstring>
#include <memory>

// One instance serves all functions here and guards its single remembered look-up with its own
// mutex.
CookArrayEntryGetterWithCache sCookArrayEntryGetter;

namespace {

// The tables as written, in UTF-8; loaded into Shift-JIS on first use.
struct CookAltSource {
    // Kana dropped from the end of the raw text to make the menu line; null when nothing is
    // dropped.
    const char* menuSuffix;
    const char* menuReplacement;
    // The kana that CookTranslation cuts off the raw text and CreateJDictForm puts back on.
    const char* kanaEnding;
    // Written directly after the closing brace of the cooked text. Several rows may share a code.
    const char* code;
    // Reported along with the cooked text, and used by GetQueryAnswerFromJPOS to find the reading
    // again.
    JPOSID jposid;
};
struct CookEntrySource {
    // Compared with the end of the romanised text; a kanji in front limits the entry to words
    // written with it.
    const char* ending;
    // When set, the ending must begin where KanaToRomaji reports a nonzero offset, or at the very
    // start of the text.
    bool boundary;
    // How many rows of the class's alternatives belong to this entry.
    int altCount;
};

// The rows have no link to their entry but their order, so they must follow kClass0Entries
// exactly. Within an entry the first row is the default reading, the one taken when there is no
// answer.
const CookAltSource kClass0Alts[] = {
    {nullptr, nullptr, "い", "-", 1},
    {nullptr, nullptr, "ている", "-", 2},
    {"している", "する", "している", "si-", 3},
    {"している", "す", "している", "s-", 4},
    {nullptr, nullptr, "いている", "i-", 5},
    {"きている", "くる", "きている", "ki-", 2},
    {"きている", "きる", "きている", "ki-", 6},
    {nullptr, nullptr, "いでいる", "i-", 7},
    {"んでいる", "む", "んでいる", "N-", 8},
    {"んでいる", "ぶ", "んでいる", "N-", 9},
    {"んでいる", "ぬ", "んでいる", "N-", 10},
    {"っている", "る", "っている", "Q-", 11},
    {"っている", "つ", "っている", "Q-", 12},
    {"っている", "く", "っている", "Q-", 13},
    {"っている", "う", "っている", "Q-", 14},
    {nullptr, nullptr, "うている", "w-", 15},
    {nullptr, nullptr, "えている", "e-", 6},
    {nullptr, nullptr, "ている", "-", 6},
    {nullptr, nullptr, "た", "-", 16},
    {"した", "する", "した", "si-", 17},
    {"した", "す", "した", "s-", 18},
    {nullptr, nullptr, "いた", "i-", 19},
    {"きた", "くる", "きた", "ki-", 16},
    {"きた", "きる", "きた", "ki-", 20},
    {nullptr, nullptr, "いだ", "i-", 21},
    {"んだ", "む", "んだ", "N-", 22},
    {"んだ", "ぶ", "んだ", "N-", 23},
    {"んだ", "ぬ", "んだ", "N-", 24},
    {"った", "る", "った", "Q-", 25},
    {"った", "つ", "った", "Q-", 26},
    {"った", "く", "った", "Q-", 27},
    {"った", "う", "った", "Q-", 28},
    {nullptr, nullptr, "うた", "w-", 15},
    {nullptr, nullptr, "えた", "e-", 20},
    {nullptr, nullptr, "た", "-", 20},
    {nullptr, nullptr, "ある", " ar-", 29},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 31},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "る", "-", 30},
    {nullptr, nullptr, "く", "k-", 32},
    {"くる", "きた", "くる", "ku-", 31},
    {"る", "った", "る", "r-", 29},
    {"ずる", "じた", "ずる", "zu-", 33},
    {"る", "った", "る", "r-", 29},
    {"る", "た", "る", "-", 30},
    {"る", "った", "る", "r-", 29},
    {"る", "た", "る", "-", 30},
    {"る", "った", "る", "r-", 29},
    {"する", "した", "する", "su-", 34},
    {"る", "った", "る", "r-", 29},
    {"く", "いた", "く", "k-", 35},
    {"く", "った", "く", "k-", 32},
    {nullptr, nullptr, "ぶ", "b-", 36},
    {nullptr, nullptr, "ぐ", "g-", 37},
    {nullptr, nullptr, "む", "m-", 38},
    {nullptr, nullptr, "ぬ", "n-", 39},
    {nullptr, nullptr, "る", "r-", 29},
    {nullptr, nullptr, "す", "s-", 40},
    {nullptr, nullptr, "つ", "t-", 41},
    {"う", "った", "う", "w-", 42},
    {"う", "うた", "う", "w-", 15},
    {nullptr, nullptr, "な", "", 43},
    {nullptr, nullptr, "の", "", 44},
    {nullptr, nullptr, "べき", "-beki", 45},
    {nullptr, nullptr, "", "", 44},
};
// The first entry that accepts the text wins, so narrow endings stand before wide ones. With "ru"
// ahead of "得ru", 得る would get the code "r-" instead of "-". The empty ending accepts any valid
// text and must stay last.
const CookEntrySource kClass0Entries[] = {
    {"i", true, 1},
    {"来teiru", true, 1},
    {"siteiru", true, 2},
    {"iteiru", true, 1},
    {"kiteiru", true, 2},
    {"ideiru", true, 1},
    {"Ndeiru", true, 3},
    {"Qteiru", true, 4},
    {"uteiru", true, 1},
    {"eteiru", true, 1},
    {"teiru", true, 1},
    {"来ta", true, 1},
    {"sita", true, 2},
    {"ita", true, 1},
    {"kita", true, 2},
    {"ida", true, 1},
    {"Nda", true, 3},
    {"Qta", true, 4},
    {"uta", true, 1},
    {"eta", true, 1},
    {"ta", true, 1},
    {"aru", true, 1},
    {"得ru", false, 1},
    {"居ru", false, 1},
    {"来ru", false, 1},
    {"獲ru", false, 1},
    {"射ru", false, 1},
    {"鋳ru", false, 1},
    {"着ru", false, 1},
    {"似ru", false, 1},
    {"見ru", false, 1},
    {"観ru", false, 1},
    {"干ru", false, 1},
    {"煮ru", false, 1},
    {"寝ru", false, 1},
    {"出ru", false, 1},
    {"経ru", false, 1},
    {"行ku", false, 1},
    {"kuru", false, 2},
    {"zuru", false, 2},
    {"eru", false, 2},
    {"iru", false, 2},
    {"suru", false, 2},
    {"ku", false, 2},
    {"bu", false, 1},
    {"gu", false, 1},
    {"mu", false, 1},
    {"nu", false, 1},
    {"ru", false, 1},
    {"su", false, 1},
    {"tu", false, 1},
    {"u", true, 2},
    {"na", false, 1},
    {"no", false, 1},
    {"beki", false, 1},
    {"", false, 1},
};

const CookAltSource kClass1Alts[] = {
    {nullptr, nullptr, "", "", 46},
};
const CookEntrySource kClass1Entries[] = {
    {"", false, 1},
};

const CookAltSource kClass2Alts[] = {
    {nullptr, nullptr, "", "", 47},
};
const CookEntrySource kClass2Entries[] = {
    {"", false, 1},
};

// For 食べる the entry "eru" offers two rows: the menu shows 食べた for the code "-" and 食べった for "r-".
const CookAltSource kClass3Alts[] = {
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 49},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "る", "-", 48},
    {nullptr, nullptr, "く", "k-", 50},
    {"くる", "きた", "くる", "ku-", 49},
    {"る", "った", "る", "r-", 51},
    {"る", "た", "る", "-", 48},
    {"る", "った", "る", "r-", 51},
    {"る", "た", "る", "-", 48},
    {"る", "った", "る", "r-", 51},
    {"する", "した", "する", "su-", 52},
    {"る", "った", "る", "r-", 51},
    {"ずる", "じた", "ずる", "zu-", 53},
    {"ずる", "ずった", "ずる", "zur-", 51},
    {"く", "いた", "く", "k-", 54},
    {"く", "った", "く", "k-", 50},
    {nullptr, nullptr, "ぶ", "b-", 55},
    {nullptr, nullptr, "ぐ", "g-", 56},
    {nullptr, nullptr, "む", "m-", 57},
    {nullptr, nullptr, "ぬ", "n-", 58},
    {nullptr, nullptr, "る", "r-", 51},
    {nullptr, nullptr, "す", "s-", 59},
    {nullptr, nullptr, "つ", "t-", 60},
    {"う", "った", "う", "w-", 61},
    {"う", "うた", "う", "w-", 15},
};
// There is no empty ending here, unlike in the other classes: a text that ends in none of these
// gets no entry and is refused as a verb. "行ku" stands before "ku" so that 行く has a single reading
// and needs no question.
const CookEntrySource kClass3Entries[] = {
    {"得ru", false, 1},
    {"居ru", false, 1},
    {"来ru", false, 1},
    {"獲ru", false, 1},
    {"射ru", false, 1},
    {"鋳ru", false, 1},
    {"着ru", false, 1},
    {"似ru", false, 1},
    {"見ru", false, 1},
    {"観ru", false, 1},
    {"干ru", false, 1},
    {"煮ru", false, 1},
    {"寝ru", false, 1},
    {"出ru", false, 1},
    {"経ru", false, 1},
    {"行ku", false, 1},
    {"kuru", false, 2},
    {"eru", false, 2},
    {"iru", false, 2},
    {"suru", false, 2},
    {"zuru", false, 2},
    {"ku", false, 2},
    {"bu", false, 1},
    {"gu", false, 1},
    {"mu", false, 1},
    {"nu", false, 1},
    {"ru", false, 1},
    {"su", false, 1},
    {"tu", false, 1},
    {"u", true, 2},
};

const CookAltSource kClass4Alts[] = {
    {nullptr, nullptr, "", "", 63},
};
const CookEntrySource kClass4Entries[] = {
    {"", false, 1},
};

// A text ending in の loses it, so 私の becomes "{私}-"; any other text goes into the braces whole.
const CookAltSource kClass5Alts[] = {
    {nullptr, nullptr, "の", "-", 44},
    {nullptr, nullptr, "", "", 62},
};
const CookEntrySource kClass5Entries[] = {
    {"no", false, 1},
    {"", false, 1},
};

const CookAltSource kClass6Alts[] = {
    {nullptr, nullptr, "", "", 46},
};
const CookEntrySource kClass6Entries[] = {
    {"", false, 1},
};
struct ClassSource {
    const CookEntrySource* entries;
    std::size_t entryCount;
    const CookAltSource* alts;
    std::size_t altCount;
};
#define COOK_CLASS(n) {kClass##n##Entries, std::size(kClass##n##Entries), kClass##n##Alts, std::size(kClass##n##Alts)}
// The index is the class number, so the order must agree with the numbers mkCookTableGrossPOS
// returns.
const ClassSource kCookTables[kNumCookClasses] = {COOK_CLASS(0), COOK_CLASS(1), COOK_CLASS(2), COOK_CLASS(3),
                                                  COOK_CLASS(4), COOK_CLASS(5), COOK_CLASS(6)};
#undef COOK_CLASS

std::string toSjis(const char* utf8) { return platform::macjapanese::fromUtf8(utf8).bytes; }
// Null stays apart from an empty string, because a missing menu suffix or replacement means that
// step is left out.
std::optional<std::string> toSjisOrNone(const char* utf8) {
    return utf8 ? std::optional<std::string>(toSjis(utf8)) : std::nullopt;
}

std::vector<CookEntry> loadClass(const ClassSource& source) {
    std::vector<CookEntry> entries;
    // This pointer is not reset between entries: in class 0 "i" takes row 0, "来teiru" row 1 and
    // "siteiru" rows 2 and 3. The counts must add up to the number of rows, or each later entry
    // gets the wrong ones.
    const CookAltSource* alt = source.alts;
    for (std::size_t i = 0; i < source.entryCount; ++i) {
        CookEntry entry{toSjis(source.entries[i].ending), source.entries[i].boundary, {}};
        for (int a = 0; a < source.entries[i].altCount; ++a, ++alt)
            entry.alternatives.push_back({toSjisOrNone(alt->menuSuffix), toSjisOrNone(alt->menuReplacement),
                                          toSjis(alt->kanaEnding), alt->code, alt->jposid});
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool validSjis(const std::string& text) {
    return FindNextInvalidChar(text.data(), text.data() + text.size()) == text.data() + text.size();
}

// Where the ending begins in the romanised text when the text ends with it on a character
// boundary; npos otherwise.
std::size_t endingStart(const std::string& romaji, const std::string& ending) {
    if (ending.size() > romaji.size()) return std::string::npos;
    std::size_t start = romaji.size() - ending.size();
    if (romaji.compare(start, ending.size(), ending) != 0) return std::string::npos;
    // The walk goes by whole characters, since the second byte of a Shift-JIS character can look
    // like a Latin letter. For "得ru" and the ending "ru" it visits 0 and then 2, where the ending
    // starts. An empty ending is not found this way; accepts does not ask for it.
    for (std::size_t p = 0; p < romaji.size(); p += IsSJISLeadByte(static_cast<unsigned char>(romaji[p])) && p + 1 < romaji.size() ? 2 : 1)
        if (p == start) return start;
    return std::string::npos;
}

// The romanised ending is tested first, then the kana of all alternatives against the raw text;
// one that does not fit rejects the entry. So whichever alternative is chosen later, its kana
// ending is known to be at the end of the text.
bool accepts(const CookEntry& entry, const std::string& raw, const std::string& romaji, const std::vector<int>& offsets) {
    if (!entry.ending.empty()) {
        std::size_t start = endingStart(romaji, entry.ending);
        if (start == std::string::npos) return false;
        // An ending that is the whole text needs no offset, as it begins with the text itself.
        if (entry.boundary && start != 0 && offsets[start] == 0) return false;
    }
    for (const cook_alt_t& alt : entry.alternatives) {
        if (alt.menuSuffix && !EndsWith(raw, *alt.menuSuffix)) return false;
        if (!alt.kanaEnding.empty() && !EndsWith(raw, alt.kanaEnding)) return false;
    }
    return true;
}

// The menu line of a reading: the raw text with the menu suffix replaced; cut to the line.
void writeMenuLine(char (&line)[kJPOSMenuLineSize], const std::string& raw, const cook_alt_t& alt) {
    std::string text = raw;
    if (alt.menuSuffix && EndsWith(text, *alt.menuSuffix)) text.resize(text.size() - alt.menuSuffix->size());
    if (alt.menuReplacement) text += *alt.menuReplacement;
    // Answers are later compared with the line as cut here, so callers should hand back the line
    // itself and not a text they built.
    std::snprintf(line, sizeof line, "%s", text.c_str());
}

// The result of one look-up. The entry points into the static tables and is null when no entry
// accepts the text; type 0 means there is nothing to ask.
struct Menu {
    const CookEntry* entry = nullptr;
    JPOSMenuQueryType type = 0;
    JPOSMenu lines;
};

std::uint16_t buildMenu(Menu* menu, CookTableGrossPOS cls, const std::string& raw) {
    menu->entry = sCookArrayEntryGetter.Get(cls, raw);
    if (!menu->entry) return kCookNoEntry;
    const auto& alts = menu->entry->alternatives;
    // A single reading leaves the type at 0 and writes no lines, which the callers take as "no
    // question".
    if (alts.size() == 1) return kCookOK;
    // With several readings, verbs (class 3) ask a question of type 2 and adjectives (class 0) one
    // of type 1.
    menu->type = cls == 3 ? 2 : cls == 0 ? 1 : 0;
    for (std::size_t i = 0; i < alts.size() && i < kJPOSMenuLines; ++i) writeMenuLine(menu->lines.lines[i], raw, alts[i]);
    return kCookOK;
}

// Unfilled lines are passed over, so an empty answer never matches.
bool answerMatchesLine(const Menu& menu, const char* answer) {
    for (const auto& line : menu.lines.lines)
        if (line[0] && std::strcmp(line, answer) == 0) return true;
    return false;
}

}  // namespace

// The tables are converted once, on first use, and not changed afterwards, so references and
// pointers into them stay good. A class out of range gets an empty list, which makes each look-up
// in it fail.
const std::vector<CookEntry>& CookTable(CookTableGrossPOS cls) {
    static const std::vector<std::vector<CookEntry>> tables = [] {
        std::vector<std::vector<CookEntry>> t;
        for (const ClassSource& source : kCookTables) t.push_back(loadClass(source));
        return t;
    }();
    static const std::vector<CookEntry> none;
    return cls >= 0 && cls < kNumCookClasses ? tables[cls] : none;
}

// The name of the part of speech decides: "N" with at most one more character gives 2, "VT" or
// "VI" with a digit gives 3, and "ADJUNCT" is kept out of the adjectives. Classes 4 and 6 have
// tables but are never returned here; -1 means there is no table.
CookTableGrossPOS mkCookTableGrossPOS(POS_E_Source pos) {
    const char* name = pos < kFirstIntermediateCategory ? POS_E_SourceName(pos) : nullptr;
    if (!name) return -1;
    if (std::strncmp(name, "ADJ", 3) == 0 && std::strncmp(name, "ADJUNCT", 7) != 0) return 0;
    if (std::strncmp(name, "ADV", 3) == 0) return 1;
    // The test of name[1] comes first, so for the name "N" nothing past its closing zero is read.
    if (name[0] == 'N' && (name[1] == '\0' || name[2] == '\0')) return 2;
    if (name[0] == 'V' && (name[1] == 'I' || name[1] == 'T') && name[2] >= '0' && name[2] <= '9') return 3;
    if (std::strncmp(name, "PREP", 4) == 0) return 5;
    return -1;
}

// Returns null when no entry accepts the text. The pointer leads into the static tables and not
// into the cache, so it outlives the lock and later calls.
const CookEntry* CookArrayEntryGetterWithCache::Get(CookTableGrossPOS cls, const std::string& rawText) {
    std::lock_guard lock(fMutex);
    if (fValid && fLastClass == cls && fLastText == rawText) return fLastResult;
    const CookEntry* result = nullptr;
    // Text that is not valid Shift-JIS is not romanised at all and gets no entry.
    if (validSjis(rawText)) {
        std::vector<int> offsets;
        std::string romaji = KanaToRomaji(rawText, &offsets);
        for (const CookEntry& entry : CookTable(cls))
            if (accepts(entry, rawText, romaji, offsets)) {
                result = &entry;
                break;
            }
    }
    // A failed search is remembered as well; the flag tells a remembered null from a cache not yet
    // filled.
    fValid = true;
    fLastClass = cls;
    fLastText = rawText;
    fLastResult = result;
    return result;
}

// Cooking 食べる in class 3 without an answer gives "{食べ}-" and 48; with the answer 食べった it gives
// "{食べ}r-" and 51. An answer that matches no line is no error: the first alternative is used.
// Either output may be null, and neither is written when there is no entry.
std::uint16_t CookTranslation(std::string* cooked, JPOSID* jposid, CookTableGrossPOS cls, const std::string& rawText,
                              const char* answer) {
    Menu menu;
    if (std::uint16_t error = buildMenu(&menu, cls, rawText)) return error;
    std::size_t chosen = 0;
    if (menu.type != 0 && answer)
        for (std::size_t k = 0; k < kJPOSMenuLines && menu.lines.lines[k][0]; ++k)
            if (std::strcmp(answer, menu.lines.lines[k]) == 0) {
                chosen = k;
                break;
            }
    const cook_alt_t& alt = menu.entry->alternatives[chosen];
    // The subtraction cannot wrap, because accepts has checked that the text ends with this kana
    // ending.
    if (cooked) *cooked = "{" + rawText.substr(0, rawText.size() - alt.kanaEnding.size()) + "}" + alt.code;
    if (jposid) *jposid = alt.jposid;
    return kCookOK;
}

// Both outputs are filled even when an error is returned; the type is then 0.
std::uint16_t GetJPOSMenu(JPOSMenuQueryType* type, JPOSMenu* menu, CookTableGrossPOS cls, const std::string& rawText) {
    Menu built;
    std::uint16_t error = buildMenu(&built, cls, rawText);
    if (type) *type = built.type;
    if (menu) *menu = built.lines;
    return error;
}

// The type is left alone when the result is false.
bool GetQueryType(JPOSMenuQueryType* type, CookTableGrossPOS cls, const std::string& rawText) {
    Menu menu;
    if (buildMenu(&menu, cls, rawText) != kCookOK) return false;
    if (type) *type = menu.type;
    return true;
}

// When nothing is to be asked, just a null or empty answer is valid. That includes a text without
// an entry, as the error of buildMenu is not passed on here.
bool IsValidJPOSAnswer(CookTableGrossPOS cls, const std::string& rawText, const char* answer) {
    Menu menu;
    buildMenu(&menu, cls, rawText);
    if (menu.type == 0) return !answer || !*answer;
    return answer && answerMatchesLine(menu, answer);
}

int SetDefaultValidJPOSAnswer(CookTableGrossPOS cls, const std::string& rawText, const char* answer,
                              std::string* stored) {
    Menu menu;
    buildMenu(&menu, cls, rawText);
    if (menu.type == 0) return IsValidJPOSAnswer(cls, rawText, answer) ? 1 : 0;
    // With a question open, a non-empty answer is kept without being compared with the lines;
    // IsValidJPOSAnswer makes that comparison. An empty one is replaced by the first line, and 0
    // tells the caller so.
    if (answer && *answer) return 1;
    if (stored) *stored = menu.lines.lines[0];
    return 0;
}

// Gives the line of the reading that CookTranslation takes by default, or an empty text when there
// is no question.
void DefaultJPOSAnswer(std::string* answer, CookTableGrossPOS cls, const std::string& rawText) {
    Menu menu;
    buildMenu(&menu, cls, rawText);
    *answer = menu.lines.lines[0];
}

// Undoes the choice made in CookTranslation: in class 3, 食べる with 51 gives back 食べった. When there
// is no question the answer is empty and the call succeeds whatever the jposid.
std::uint16_t GetQueryAnswerFromJPOS(std::string* answer, CookTableGrossPOS cls, const std::string& rawText,
                                     JPOSID jposid) {
    Menu menu;
    if (std::uint16_t error = buildMenu(&menu, cls, rawText)) return error;
    answer->clear();
    if (menu.type == 0) return kCookOK;
    const auto& alts = menu.entry->alternatives;
    for (std::size_t i = 0; i < alts.size() && i < kJPOSMenuLines; ++i)
        if (alts[i].jposid == jposid) {
            *answer = menu.lines.lines[i];
            return kCookOK;
        }
    return kCookNotAnAlternative;
}

// In effect this refuses verbs without a known ending, invalid Shift-JIS and classes without a
// table, as the other tables close with an entry for any text.
bool IsValidJTransForEPOS(const std::string& rawText, CookTableGrossPOS cls) {
    return sCookArrayEntryGetter.Get(cls, rawText) != nullptr;
}

std::uint16_t CanCreateUDEntry(const std::string& rawText, CookTableGrossPOS cls, JPOSID jposid) {
    // The length counts bytes, not characters, and must stay below the limit. It is tested before
    // the look-up, so an overlong text reports this error even if it has no entry either.
    if (rawText.size() >= kMaxUserDictionaryText) return kCookTextTooLong;
    const CookEntry* entry = sCookArrayEntryGetter.Get(cls, rawText);
    if (!entry) return kCookNoEntry;
    for (const cook_alt_t& alt : entry->alternatives)
        if (alt.jposid == jposid) return kCookOK;
    return kCookNotAnAlternative;
}

// For "{食べ}r-" the code is cut off and る put on, and "{食べ}る" goes to RomajiToKana. The first row
// in table order that fits both the part of speech and the code is taken; on failure the output is
// left empty.
std::uint16_t CreateJDictForm(const std::string& cooked, CookTableGrossPOS cls, POS_J_Target pos, std::string* out) {
    out->clear();
    if (cls < 0 || cls >= kNumCookClasses) return kCookNoAlternative;
    for (const CookEntry& entry : CookTable(cls))
        for (const cook_alt_t& alt : entry.alternatives) {
            // The code alone does not settle the ending: in class 0 "i-" belongs to both いている and
            // いた.
            if (POS_J_TargetFromJPOSID(alt.jposid) != pos) continue;
            // The code must follow the closing brace directly.
            std::string tail = "}" + alt.code;
            if (cooked.size() < tail.size() || cooked.compare(cooked.size() - tail.size(), tail.size(), tail) != 0)
                continue;
            *out = RomajiToKana(cooked.substr(0, cooked.size() - alt.code.size()) + alt.kanaEnding, false);
            return kCookOK;
        }
    return kCookNoAlternative;
}

// Only the class is taken from the English part of speech, and by a looser rule than in
// mkCookTableGrossPOS: any name beginning with N or V counts. Other names leave it at -1. The
// result is empty when StripInternalStuffFromJapanese refuses the text.
std::string CreateRawJapaneseFromCooked(const std::string& cooked, POS_J_Target pos, POS_E_Source english) {
    std::string cleaned = StripInternalStuffFromJapanese(cooked);
    if (cleaned.empty()) return cleaned;
    const char* name = english < kFirstIntermediateCategory ? POS_E_SourceName(english) : nullptr;
    CookTableGrossPOS cls = -1;
    if (name) {
        if (name[0] == 'N')
            cls = 2;
        else if (name[0] == 'V')
            cls = 3;
        else if (std::strncmp(name, "ADJ", 3) == 0)
            cls = 0;
        else if (std::strncmp(name, "ADV", 3) == 0)
            cls = 1;
    }
    return CreateInflectedTranslation(cleaned, pos, cls, nullptr);
}

// An empty result means the text is refused. The markers go first, since their capital M would
// otherwise cause a refusal, and "-MO2" goes before "-MO", which would leave its 2 behind.
std::string StripInternalStuffFromJapanese(std::string text) {
    for (const char* marker : {"-MO2", "-MO"}) {
        std::size_t at = text.find(marker);
        if (at != std::string::npos) text.erase(at, std::strlen(marker));
    }
    if (text.compare(0, 2, "xx") == 0) return {};
    // Only the part before the first brace is examined; capitals from there on are accepted.
    for (std::size_t i = 0; i < text.size() && text[i] != '{';) {
        auto b = static_cast<unsigned char>(text[i]);
        // Both bytes are skipped, as the second may have the value of a capital letter.
        if (IsSJISLeadByte(b) && i + 1 < text.size()) {
            i += 2;
            continue;
        }
        if (b >= 'A' && b <= 'Z') {
            bool qta = text.compare(i, 3, "Qta") == 0;
            // One of these capitals passes inside a word, as in "gaQkou", but not at the start of
            // the text or after a hyphen. "Qta" passes anywhere.
            bool romajiMark = std::strchr("AIEONQ", b) && i > 0 && text[i - 1] != '-';
            if (!qta && !romajiMark) return {};
        }
        ++i;
    }
    return text;
}

// Writes a number with full-width Shift-JIS digits, so "3/4" becomes ３／４; a minus goes into braces
// and other characters stay as they are.
std::string MakeJNum(const std::string& number) {
    constexpr std::size_t kMaxDigits = 100;
    // A text of 100 or more characters is not converted: its first 100 come back with dots after
    // them.
    if (number.size() >= kMaxDigits) return number.substr(0, kMaxDigits) + "...";
    std::string out;
    for (char c : number) {
        if (c >= '0' && c <= '9') {
            out += '\x82';
            // Full-width digits run from 0x82 0x4F to 0x82 0x58, so '0' (0x30) plus 0x1F gives the
            // second byte 0x4F.
            out += static_cast<char>(c + 0x1F);
        } else if (c == '-') {
            out += "{-}";
        } else if (c == '/') {
            out += "\x81\x5E";  // ／, as the slash between numbers written apart reads
        } else {
            out += c;
        }
    }
    return out;
}
