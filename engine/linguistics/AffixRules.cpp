/*
 * Finds dictionary entries for words with a prefix or suffix by stripping the affix, looking up
 * the stem and deriving an entry for the full word. One set of tables, built on first use, holds
 * the patterns, the actions they point to and a trie for each pattern table. A key yields itself
 * first and then its stems, either through an iterator or appended to a shared candidate list, and
 * the two ways must give the same candidates. The trie narrows down the patterns, and Apply makes
 * the stem. When a stem is found, the acceptor checks its entry against the action and copies it
 * with new features, semantics and Japanese.
 */
#include "engine/linguistics/AffixRules.h"

#include "engine/linguistics/AsciiLetters.h"
#include "engine/linguistics/DictionaryIDs.h"
#include "engine/linguistics/DictionaryUtilities.h"
#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/Morphology_EX.h"
#include "engine/linguistics/SharedCandidates.h"
#include "engine/tokens/StringUtils.h"
#include "engine/tokens/dbcsval.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <bit>
#include <cctype>
#include <cstring>
#include <deque>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// A stem made by a prefix pattern must be shorter than this, so it has at most 80 characters and
// its terminator.
constexpr std::size_t kMaxStem = 81;

using ascii_letters::isUpper;
// Changes A to Z alone and leaves other bytes as they are, whatever the locale. Callers pass an
// unsigned char so that bytes above 127 do not turn negative.
int asciiLower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// A closing apostrophe marks a primed category and is not part of the name looked up: "N'" gives
// "N". GetDerivedPrimed reads the mark.
std::string categoryName(const char* name) {
    std::string text(name);
    if (!text.empty() && text.back() == '\'') text.pop_back();
    return text;
}

// Counts the blank character alone, not tabs or other white space; two or more make a key too long
// for stripping at medium speed.
int countBlanks(const char* key) { return static_cast<int>(std::count(key, key + std::strlen(key), ' ')); }

// Blanks between the words of a key, as GetNextToken has them.
bool isWhite(char c) {
    switch (c) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': return true;
    default: return false;
    }
}

// ---- the tables ----

// The Japanese a prefix puts before the stem's translation, in the form of a cooked
// translation: script in braces, Shift-JIS once the table is built. A constant table without
// pointers: nothing of it is built at start-up, and the loader has nothing in it to relocate.
constexpr char kPrefixCategories[][8] = {"VI01",  "VT01", "VT02", "VT16", "VT16a", "VT16b", "VT16bb",
                                         "VT16c", "VT16f", "VT16g", "VT20", "VT21", "VT22", "VI03",
                                         "VT03",  "VT03b", "VT07", "ADJ", "N"};
// These values index kPrefixCategories, so both lists must keep the same order.
enum : std::uint8_t { kVI01, kVT01, kVT02, kVT16, kVT16a, kVT16b, kVT16bb, kVT16c, kVT16f, kVT16g, kVT20, kVT21, kVT22,
                      kVI03, kVT03, kVT03b, kVT07, kADJ, kN };

// Entry i of `rows` goes with entry i of `categories`, and the first `count` entries are in use.
// Seventeen is the length of the longest category list, kAllVerbs.
struct PrefixRow {
    static constexpr int kMaxRows = 17;
    // Room for seven letters and the terminator, which "counter" fills exactly.
    char prefix[8] = {};
    int count = 0;
    std::array<std::uint8_t, kMaxRows> rows{};
    std::array<std::uint8_t, kMaxRows> categories{};  // of kPrefixCategories
    wchar_t japanese[12] = {};
};

template <typename Char, std::size_t N>
constexpr void copyText(Char (&to)[N], const Char* from) {
    for (std::size_t i = 0; from[i]; ++i) {
        // The last element is kept for the terminator, which is there already because the arrays
        // start as zeros. In a constant table the throw stops the build.
        if (i + 1 >= N) throw std::logic_error("prefix table text too long");
        to[i] = from[i];
    }
}

constexpr PrefixRow prefixRow(const char* prefix, const wchar_t* japanese) {
    PrefixRow row;
    copyText(row.prefix, prefix);
    copyText(row.japanese, japanese);
    return row;
}

// The order matters: the first thirteen take the first block of row numbers and the last four take
// the later block.
constexpr std::uint8_t kAllVerbs[] = {kVI01, kVT01, kVT02, kVT16, kVT16a, kVT16b, kVT16bb, kVT16c, kVT16f,
                                      kVT16g, kVT20, kVT21, kVT22, kVI03, kVT03, kVT03b, kVT07};
// Three categories for the first block and four for the later one.
constexpr std::uint8_t kFewVerbs[] = {kVI01, kVT01, kVT02, kVI03, kVT03, kVT03b, kVT07};
constexpr std::uint8_t kSimpleVerbs[] = {kVI01, kVT01, kVT02, kVT16, kVT16a, kVT16b, kVT16bb,
                                         kVT16c, kVT16f, kVT16g, kVT20, kVT21, kVT22};

// Rows first..first+`firstCount`-1, then later..later+3 when there is a later block, over the
// categories in order.
template <std::size_t N>
constexpr PrefixRow verbRow(const char* prefix, const std::uint8_t (&categories)[N], int first, int firstCount,
                            int later, const wchar_t* japanese) {
    // For allVerbs("auto", 4, 152) the rows are 4 to 16 and 152 to 155, seventeen in all, matching
    // the seventeen categories of kAllVerbs. For fewVerbs("double", 56, 168) they are 56 to 58 and
    // 168 to 171, matching seven.
    PrefixRow row = prefixRow(prefix, japanese);
    for (int r = first; r < first + firstCount; ++r) row.rows[row.count++] = static_cast<std::uint8_t>(r);
    // Zero stands for no later block, which is possible because row 0 is taken by the first name
    // pattern.
    if (later)
        for (int r = later; r < later + 4; ++r) row.rows[row.count++] = static_cast<std::uint8_t>(r);
    for (std::size_t i = 0; i < N; ++i) row.categories[i] = categories[i];
    // A wrong block length would give rows the wrong category, so the numbers of both must agree;
    // in the constant table a mismatch stops the build.
    if (static_cast<std::size_t>(row.count) != N) throw std::logic_error("prefix rows and categories differ");
    return row;
}
// The usual numbering of a prefix over every verb class, over a few, or over the simple ones.
constexpr PrefixRow allVerbs(const char* prefix, int first, int later, const wchar_t* japanese) {
    return verbRow(prefix, kAllVerbs, first, 13, later, japanese);
}
constexpr PrefixRow fewVerbs(const char* prefix, int first, int later, const wchar_t* japanese) {
    return verbRow(prefix, kFewVerbs, first, 3, later, japanese);
}
constexpr PrefixRow simpleVerbs(const char* prefix, int first, const wchar_t* japanese) {
    return verbRow(prefix, kSimpleVerbs, first, 13, 0, japanese);
}
constexpr PrefixRow adjectiveAndNoun(const char* prefix, int adjective, int noun, const wchar_t* japanese) {
    PrefixRow row = prefixRow(prefix, japanese);
    row.count = 2;
    // An adjective and a noun row may lie far apart, so both numbers are given: "anti" has 208 and
    // 219.
    row.rows = {static_cast<std::uint8_t>(adjective), static_cast<std::uint8_t>(noun)};
    row.categories = {kADJ, kN};
    return row;
}
constexpr PrefixRow noun(const char* prefix, int rowNumber, const wchar_t* japanese) {
    PrefixRow row = prefixRow(prefix, japanese);
    row.count = 1;
    row.rows = {static_cast<std::uint8_t>(rowNumber)};
    row.categories = {kN};
    return row;
}

// Row numbers are places in the prefix pattern table, and so decide the order in which patterns
// are tried; the order of the lines here does not. Together the lines cover 4 to 235 once each. A
// prefix may have two lines when its verbs need other Japanese than its adjectives and nouns, as
// "auto" does.
constexpr PrefixRow kPrefixRows[] = {
    allVerbs("auto", 4, 152, L"+{自動的に}"),
    adjectiveAndNoun("auto", 209, 221, L"+{自（己・動）}"),
    allVerbs("co", 17, 156, L"+{共に}"),
    allVerbs("counter", 30, 160, L"+{反対に}"),
    noun("counter", 223, L"+{反対}"),
    allVerbs("cyber", 43, 164, L"+{サイバーで}"),
    adjectiveAndNoun("cyber", 211, 224, L"+{サイバー}"),
    fewVerbs("double", 56, 168, L"+{二重に}"),
    simpleVerbs("half", 59, L"+{半ば}"),
    allVerbs("micro", 72, 172, L"+{極小部に至るまで}"),
    noun("micro", 229, L"+{極小}"),
    allVerbs("mis", 85, 176, L"+{間違えて}"),
    fewVerbs("out", 98, 180, L"+{いっそう上回って}"),
    fewVerbs("over", 101, 184, L"+{過度に}"),
    simpleVerbs("quasi", 104, L"+{半ば}"),
    allVerbs("re", 117, 192, L"+{再び}"),
    noun("re", 235, L"+{再}"),
    allVerbs("pre", 130, 188, L"+{前もって}"),
    fewVerbs("self", 143, 196, L"+{自分で}"),
    fewVerbs("super", 146, 200, L"+{最大に}"),
    fewVerbs("under", 149, 204, L"+{過小に}"),
    adjectiveAndNoun("anti", 208, 219, L"+{反}"),
    adjectiveAndNoun("bi", 210, 222, L"+{双}"),
    adjectiveAndNoun("dis", 212, 226, L"+{非}"),
    adjectiveAndNoun("hyper", 213, 227, L"+{超}"),
    adjectiveAndNoun("mega", 214, 228, L"+{大}"),
    adjectiveAndNoun("mini", 215, 230, L"+{ミニ}"),
    adjectiveAndNoun("multi", 216, 231, L"+{多}"),
    adjectiveAndNoun("poly", 217, 233, L"+{多}"),
    adjectiveAndNoun("pseudo", 218, 234, L"+{擬似}"),
    noun("arch", 220, L"+{大}"),
    noun("demi", 225, L"+{半}"),
    noun("neo", 232, L"+{新}"),
};

// A '$' keeps the stem's character, so this changes just the one at index 32 to '1'. The next two
// do the same at 27 and 44. The tables keep pointers into these strings, so they must not change.
const std::string kVerbPrefixFeatures = std::string(32, '$') + "1";
const std::string kAdjectivePrefixFeatures = std::string(27, '$') + "1";
const std::string kNounPrefixFeatures = std::string(44, '$') + "1";
// Leaves the first seventy characters free and asks for '_' at index 70; a shorter text passes
// too, as filterMatches lets '*' and '_' stand for a missing end.
const std::string kPluralFilter = std::string(70, '*') + "_";

// The unnamed elements are null, and the first null ends the list for fillAtoms.
const char* const kPersonName[10] = {"personname"};
const char* const kPlace[10] = {"place"};
const char* const kStyleAtoms[10] = {"asf_stative", "state", "action", "mental_object", "all"};
const char* const kWholeAtoms[10] = {"asf_stative", "state", "action", "event", "mental_object", "all"};

// The patterns point at `actions` in the same object, and MatcherOf compares addresses of its
// arrays, so an instance must not be copied or moved.
struct Tables {
    AffixActionRule actions[kAffixActionCount];
    AffixPattern prefixes[kPrefixPatternCount];
    AffixPattern suffixes[kSuffixPatternCount];
    AffixPattern firstWordSuffixes[kFirstWordSuffixPatternCount];
    AffixMatcher prefixMatcher, suffixMatcher, firstWordSuffixMatcher;
    // A deque leaves its elements where they are when it grows. In a vector the strings could
    // move, and the pointers already given to actions would dangle.
    std::deque<std::string> japaneseTexts;  // what the actions' Japanese patterns point into

    // A Japanese pattern in the engine's internal form (Shift-JIS), kept for the tables' life.
    const char* internal(const wchar_t* text) { return japaneseTexts.emplace_back(WideToSJIS(text)).c_str(); }

    Tables() {
        makeSuffixActions();
        AffixActionRule* a = actions;
        // The first flag opens a group, the second marks a prefix. "mac" and "mc" form one group,
        // so the second is tried when the first gives no stem. The same pair comes twice, for the
        // action that needs a noun stem and for the missing-word action.
        prefixes[0] = {&a[6], true, true, "", "mac"};
        prefixes[1] = {&a[6], false, true, "", "mc"};
        prefixes[2] = {&a[7], true, true, "", "mac"};
        prefixes[3] = {&a[7], false, true, "", "mc"};
        int filled = 4;
        for (const PrefixRow& row : kPrefixRows) {
            // One conversion for all the rows of a prefix: they share the text.
            const char* japanese = internal(row.japanese);
            for (int i = 0; i < row.count; ++i) {
                const int r = row.rows[i];
                // Row r uses action r + 6, so rows 4 to 235 fill actions 10 to 241, between the
                // suffix actions 1 to 9 and 242 to 246.
                AffixActionRule& action = a[r + 6];
                const char* name = kPrefixCategories[row.categories[i]];
                action.stemCategory = action.derivedCategory = name;
                if (row.categories[i] == kN) {
                    // A lone "$" keeps the whole text, since characters past the end of the
                    // derived text are kept as well.
                    action.derivedFeatures[0] = "$";
                    action.derivedFeatures[1] = "$";
                    action.derivedFeatures[2] = kNounPrefixFeatures.c_str();
                } else if (row.categories[i] == kADJ) {
                    action.derivedFeatures[0] = kAdjectivePrefixFeatures.c_str();
                } else {
                    action.derivedFeatures[0] = kVerbPrefixFeatures.c_str();
                }
                action.jPattern = japanese;
                action.adjustPValue = action.additive = true;
                // Taken off the stem's value, as `additive` is set, so a word read through a
                // prefix ranks below its stem.
                action.pValueDelta = -6144;
                prefixes[r] = {&action, true, true, "", row.prefix};
                ++filled;
            }
        }
        // Counts rows but does not notice one given twice, so row numbers have to stay distinct
        // when a prefix is added.
        if (filled != kPrefixPatternCount) throw std::logic_error("prefix table incomplete");
        makeSuffixPatterns();
        // The matchers read the patterns once, here, so both pattern arrays must be complete by
        // now.
        prefixMatcher = AffixMatcher(prefixes, kPrefixPatternCount);
        suffixMatcher = AffixMatcher(suffixes, kSuffixPatternCount);
        firstWordSuffixMatcher = AffixMatcher(firstWordSuffixes, kFirstWordSuffixPatternCount);
    }

    void makeSuffixActions() {
        AffixActionRule* a = actions;
        // Each pair is a filter on the stem's first feature text and the plural's new features.
        // The first and last characters of the filter must match; the new text keeps the four
        // characters under '$' and overwrites the rest.
        const char* plural[5][2] = {{"S**********1", "CPP$$$$02131"},
                                    {"S**********2", "CCC$$$$02032"},
                                    {"S**********3", "CCC$$$$02033"},
                                    {"S**********6", "CCC$$$$01036"},
                                    {"S**********8", "CCC$$$$01038"}};
        for (int i = 1; i <= 5; ++i) {
            a[i].stemCategory = a[i].derivedCategory = "N";
            a[i].filters[0] = plural[i - 1][0];
            a[i].derivedFeatures[0] = plural[i - 1][1];
        }
        // Just the first plural action also tests the third feature text.
        a[1].filters[2] = kPluralFilter.c_str();
        a[1].adjustPValue = true;
        a[1].pValueDelta = -3480;

        a[6].stemCategory = a[6].derivedCategory = "N";
        a[6].filters[0] = "***********1";
        a[6].derivedSemantics = kPersonName;
        // The translation becomes the word itself in braces, so a name such as this is carried
        // over as written.
        a[6].jPattern = "<{WORD}>";
        // Both actions are for words with no entry: they have no stem filter here, and the
        // candidate lists skip them. ApplyNextMatchingPattern does return them. They differ in
        // their value alone.
        for (int i : {7, 8}) {
            a[i].missingWord = true;
            a[i].derivedCategory = "N";
            a[i].derivedFeatures[0] = "SSSC1112120100_";
            a[i].derivedFeatures[1] = "014000000000000";
            a[i].derivedFeatures[2] = "_____________0__1_______";
            a[i].derivedSemantics = kPersonName;
            a[i].jPattern = "<{WORD}>";
            a[i].adjustPValue = true;
        }
        a[7].pValueDelta = 2664;
        a[8].pValueDelta = -94;

        a[9].stemCategory = a[9].derivedCategory = "N";
        // No '*' here, so a stem must have exactly these characters as far as its text goes. The
        // derived features then replace the first text as a whole.
        a[9].filters[0] = "SSSC1101110M0__";
        a[9].filters[1] = "000000000000000";
        a[9].filters[2] = "________________________";
        a[9].derivedFeatures[0] = "PPPC1100120M0__";
        a[9].derivedFeatures[1] = "000000000000000";
        a[9].derivedFeatures[2] = "________________________";

        // The five word-forming suffixes share a noun stem and the same lowering of the value as
        // the prefixes.
        for (int i = 242; i <= 246; ++i) {
            a[i].stemCategory = "N";
            a[i].adjustPValue = a[i].additive = true;
            a[i].pValueDelta = -6144;
        }
        a[242].derivedCategory = "N";
        a[242].derivedFeatures[0] = a[242].derivedFeatures[1] = "$";
        a[242].derivedFeatures[2] = kNounPrefixFeatures.c_str();
        a[242].derivedSemantics = kPlace;
        a[242].jPattern = internal(L"-{王国}");
        for (int i : {243, 244, 246}) {
            a[i].derivedCategory = "ADJ";
            a[i].derivedFeatures[0] = "00000000000_____________$$$1";
            // "NO" empties the second and third feature texts, because those of the noun do not
            // carry over to an adjective.
            a[i].derivedFeatures[1] = a[i].derivedFeatures[2] = "NO";
        }
        // Two actions for the same ending "esque", told apart by the twelfth character of the
        // stem's first feature text, 1 or 2.
        a[243].filters[0] = "***********1***";
        a[244].filters[0] = "***********2***";
        a[243].addedSemantics = kStyleAtoms;
        a[244].addedSemantics = kStyleAtoms;
        a[246].addedSemantics = kWholeAtoms;
        a[243].jPattern = a[244].jPattern = internal(L"-{風}");
        a[246].jPattern = internal(L"-{全体}");
        a[245].derivedCategory = "ADV";
        a[245].derivedFeatures[0] = "111100100000____________";
        a[245].derivedFeatures[1] = a[245].derivedFeatures[2] = "NO";
        // Plain ASCII without braces, so it needs no conversion and can stay a literal.
        a[245].jPattern = "-tosite";
    }

    void makeSuffixPatterns() {
        // The rules of one action make a group: they are tried in order and the first that gives a
        // stem ends it. Longer endings must therefore come before the bare "s", or "boxes" would
        // give "boxe" instead of "box".
        struct Group {
            int action;
            std::vector<std::pair<const char*, const char*>> rules;
        };
        // The order of the groups is the order of the stems tried. In the first, "ss" turns
        // "glass" into "glaxxjxxj", a stem no word has; this uses up the group, so the final "s"
        // rule cannot make "glas". V stands for a vowel, which lets "boys" give "boy" by its own
        // rule.
        const Group groups[] = {
            {1, {{"Vys", "Vy"}, {"ths", "th"}, {"shes", "sh"}, {"ches", "ch"}, {"jes", "j"}, {"ses", "s"},
                 {"xes", "x"}, {"zes", "z"}, {"ss", "xxjxxj"}, {"s", ""}}},
            {2, {{"Vys", "Vy"}, {"ths", "th"}, {"hes", "h"}, {"jes", "j"}, {"ses", "s"}, {"xes", "x"}, {"zes", "z"}, {"s", ""}}},
            {3, {{"Vys", "Vy"}, {"ths", "th"}, {"hes", "h"}, {"jes", "j"}, {"ses", "s"}, {"xes", "x"}, {"zes", "z"}, {"s", ""}}},
            {4, {{"Vys", "Vy"}, {"ies", "y"}, {"ies", "y"}, {"ths", "th"}, {"hes", "h"}, {"jes", "j"}, {"ses", "s"},
                 {"xes", "x"}, {"zes", "z"}, {"s", ""}}},
            {5, {{"ys", "y"}, {"ths", "th"}, {"hes", "h"}, {"jes", "j"}, {"ses", "s"}, {"xes", "x"}, {"zes", "z"}, {"s", ""}}},
            {8, {{"ski", ""}}},
            {9, kNinth()},
            {242, {{"dom", ""}}},
            {243, {{"esque", ""}}},
            {244, {{"esque", ""}}},
            {245, {{"wise", ""}}},
            {246, {{"wide", ""}}},
        };
        int n = 0;
        for (const Group& group : groups) {
            bool first = true;
            for (const auto& [pattern, replacement] : group.rules) {
                // The flag is true for the first rule of a group alone; the searches use it to
                // find where the next group begins.
                suffixes[n++] = {&actions[group.action], first, false, replacement, pattern};
                first = false;
            }
        }
        if (n != kSuffixPatternCount) throw std::logic_error("suffix table incomplete");
        n = 0;
        // The same ten rules as for action 9 above, here as one group in a table of its own for
        // the first word of a longer key.
        for (const auto& [pattern, replacement] : kNinth()) {
            firstWordSuffixes[n] = {&actions[9], n == 0, false, replacement, pattern};
            ++n;
        }
    }

    // "sses" has to stand before "ses": "classes" then gives "class", where the later rule would
    // give "classis". "shelves" gives "shelf" through "lves".
    static std::vector<std::pair<const char*, const char*>> kNinth() {
        return {{"Vys", "Vy"}, {"ies", "y"},  {"hes", "h"},   {"xes", "x"},  {"zes", "ze"},
                {"sses", "ss"}, {"ses", "sis"}, {"ses", "se"}, {"lves", "lf"}, {"s", ""}};
    }
};

// Built once, on the first call, even if several threads make it together. Everything here that
// hands out or compares table addresses goes through this one object.
const Tables& tables() {
    // On the heap, whose first pages the allocator has already made: in static storage its
    // thirty-odd kilobytes would be as many page faults at every start. Kept for the program's life.
    static const Tables& instance = *new Tables;
    return instance;
}

// ---- feature texts ----

bool filterMatches(const char* filter, const char* text) {
    // No filter accepts every text.
    if (!filter || !*filter) return true;
    std::size_t i = 0;
    // Compares as far as both texts reach. Characters of the text beyond the end of the filter are
    // not looked at.
    for (; filter[i] && text[i]; ++i)
        if (filter[i] != '*' && filter[i] != text[i]) return false;
    // When the text is too short, what is left of the filter may hold '*' or '_' alone.
    // "***********1" thus refuses a text of five characters, because its '1' finds nothing to
    // match.
    for (; filter[i]; ++i)
        if (filter[i] != '*' && filter[i] != '_') return false;
    return true;
}

std::string deriveFeatures(const char* derived, const char* text) {
    // Without a pattern the stem's features pass through unchanged.
    if (!derived || !*derived) return text;
    if (std::strcmp(derived, "NO") == 0) return "";
    const std::size_t dLength = std::strlen(derived), tLength = std::strlen(text);
    // As long as the longer of the two, with '?' where a kept character does not exist: "$$$1"
    // over "ab" gives "ab?1".
    std::string out(std::max(dLength, tLength), '?');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char kept = i < tLength ? text[i] : '?';
        if (i >= dLength || derived[i] == '$' || derived[i] == '*' || derived[i] == '.') out[i] = kept;
        else out[i] = derived[i];
    }
    return out;
}

void fillAtoms(SemanticSlot& slot, const char* const* lists[], int listCount) {
    // Runs on across the lists, so the atoms of the second follow those of the first. Atoms beyond
    // the slot's capacity are dropped.
    int n = 0;
    for (int l = 0; l < listCount; ++l)
        for (int i = 0; i < 10 && lists[l][i] && n < SemanticSlot::kAtoms; ++i) slot.atoms[n++] = FindSemanticAtom(lists[l][i]);
}

// ---- the candidate iterators ----

// The candidates of one affix level: the key itself, then each stem an applying pattern gives.
// With `firstWordOnly` only the first word of a multi-word key is stripped.
class AffixRuleIteratorRep : public ForwardIteratorRep_<RuleApplicationResult<Entry_EX>>,
                             public AcceptanceNotified,
                             public BlockAllocated<AffixRuleIteratorRep> {
public:
    AffixRuleIteratorRep(const char* key, const AffixPattern* patterns, int count, MaybeAnyLongerCallback* callback,
                         bool firstWordOnly)
        : fKey(key), fPatterns(patterns), fCount(count), fBlanks(countBlanks(key)), fCallback(callback),
          fFirstWordOnly(firstWordOnly) {
        if (firstWordOnly) {
            const char* cursor = key;
            // GetNextToken moves the cursor past the word; what follows is kept in fRest and put
            // back behind each stem. For "brothers in law" the stem is "brother in law".
            fFirstWord = GetNextToken(cursor);
            fRest = cursor;
            // A second cursor looks for another word, so that fRest is not disturbed.
            const char* after = cursor;
            fMultiWord = !GetNextToken(after).empty();
        }
        const std::string& text = fFirstWordOnly ? fFirstWord : fKey;
        // Matched once for the whole iteration, since the text being stripped does not change.
        fMatches = MatcherOf(patterns).Match(text.c_str(), text.size());
    }

    ForwardIteratorRep_* Clone() const override { return new AffixRuleIteratorRep(*this); }

    RuleApplicationResult<Entry_EX> Current() const override {
        // Position 0 is the key itself, and position n is pattern n - 1. The key's acceptor gets
        // this iterator, so that its acceptance can be reported through SetAccepted; the acceptor
        // of a stem does not.
        if (fPosition == 0)
            return RuleApplicationResult<Entry_EX>(
                fKey.c_str(), EntryAcceptor<Entry_EX>(new NotifyingEntryAcceptorRep(const_cast<AffixRuleIteratorRep*>(this))));
        return RuleApplicationResult<Entry_EX>(
            fStem.c_str(), EntryAcceptor<Entry_EX>(new AffixEntryAcceptorRep(fKey.c_str(), *fPatterns[fPosition - 1].action)));
    }

    void GoForward() override {
        if (IsAtEnd()) return;
        if (fCallback) {
            const int speed = fCallback->GetCoreSpeed();
            // Above speed 79 the key is the sole candidate, and above 29 too if it has two or more
            // blanks. AppendAffixCandidates repeats these limits, and the two must be changed
            // together.
            if (speed > 79 || (speed > 29 && fBlanks >= 2)) return End();
        }
        // An entry for the key itself makes stripping needless.
        if (fAccepted) return End();
        if (fFirstWordOnly && !fMultiWord) return End();
        const std::string& text = fFirstWordOnly ? fFirstWord : fKey;
        // fPosition is already one past the pattern that gave the last stem. The rest of its group
        // is skipped from there; at position 0 there is no group to leave.
        int next = fPosition;
        if (fPosition > 0)
            while (next < fCount && !fPatterns[next].groupStart) ++next;
        char stem[AffixPattern::kStemSize];
        // The trie reports patterns that may fit, in table order, and Apply has the last word. A
        // pattern that fails leaves the others of its group still to be tried.
        for (next = fMatches.Next(next); next >= 0 && next < fCount; next = fMatches.Next(next + 1)) {
            if (fPatterns[next].action->IsMissingWordAction()) continue;
            if (!fPatterns[next].Apply(stem, text.c_str())) continue;
            fPosition = next + 1;
            fStem = stem;
            if (fFirstWordOnly) fStem += fRest;
            return;
        }
        End();
    }

    // Compares positions alone, so it means something just for iterators over the same key and
    // table.
    bool Equal(const ForwardIteratorRep_& other) const override {
        auto* that = dynamic_cast<const AffixRuleIteratorRep*>(&other);
        return that && that->fPosition == fPosition;
    }
    // Position fCount is the last pattern, so the end has to be one further.
    bool IsAtEnd() const override { return fPosition > fCount; }
    void SetAccepted() override { fAccepted = true; }

private:
    void End() { fPosition = fCount + 1; }

    std::string fKey;
    std::string fStem;
    const AffixPattern* fPatterns;
    AffixMatches fMatches;  // of the text the patterns strip
    int fCount;
    int fBlanks;
    int fPosition = 0;
    bool fAccepted = false;
    MaybeAnyLongerCallback* fCallback;
    bool fFirstWordOnly;
    std::string fFirstWord;
    std::string fRest;
    bool fMultiWord = false;
};

// What an AffixRuleIteratorRep gives when no entry is accepted, appended without the
// iteration's strings and records: the key itself, then each stem an applying pattern gives.
void AppendAffixCandidates(const char* key, const AffixPattern* patterns, int count, MaybeAnyLongerCallback* callback,
                           bool firstWordOnly, CandidateListBuilder& list) {
    using Acceptance = SharedCandidateList::Acceptance;
    const std::size_t keyLength = std::strlen(key);
    // Added before the speed test, so the key is a candidate at any speed.
    list.Add(std::string_view(key, keyLength), Acceptance::kNotifying);
    if (callback) {
        // The same limits as in AffixRuleIteratorRep::GoForward.
        const int speed = callback->GetCoreSpeed();
        if (speed > 79 || (speed > 29 && std::count(key, key + keyLength, ' ') >= 2)) return;
    }
    // The text the patterns strip: the key, or its first word (as GetNextToken cuts it) when
    // another follows.
    const char* text = key;
    std::size_t textLength = keyLength;
    std::string_view rest;
    char firstWord[RuleApplicationResult<Entry_EX>::kMaxKeyLength + 1];
    std::string longFirstWord;
    if (firstWordOnly) {
        const char* start = key;
        while (*start && isWhite(*start)) ++start;
        const char* end = start;
        while (*end && !isWhite(*end)) ++end;
        const char* after = end;
        while (*after && isWhite(*after)) ++after;
        // A key of a single word has no stems here, as the plain suffix rules deal with it.
        if (!*after) return;
        textLength = static_cast<std::size_t>(end - start);
        // Starts at the white space after the first word, so the words stay apart when it is
        // joined to a stem.
        rest = std::string_view(end, key + keyLength - end);
        // The common case stays on the stack; the strict comparison leaves a place for the
        // terminator. A longer word goes into a string that lives as long as `text` is used.
        if (textLength < sizeof firstWord) {
            std::memcpy(firstWord, start, textLength);
            firstWord[textLength] = '\0';
            text = firstWord;
        } else {
            text = longFirstWord.assign(start, textLength).c_str();
        }
    }
    const AffixMatches matches = MatcherOf(patterns).Match(text, textLength);
    char stem[AffixPattern::kStemSize + RuleApplicationResult<Entry_EX>::kMaxKeyLength + 1];
    for (int next = matches.Next(0); next >= 0 && next < count;) {
        const AffixPattern& pattern = patterns[next];
        if (pattern.action->IsMissingWordAction() || !pattern.Apply(stem, text)) {
            // On failure the search goes on with the very next pattern, which may belong to the
            // same group; after a stem, further down, it jumps to the next group.
            next = matches.Next(next + 1);
            continue;
        }
        std::size_t stemLength = std::strlen(stem);
        std::memcpy(stem + stemLength, rest.data(), rest.size());
        stemLength += rest.size();
        // The acceptor is an AffixEntryAcceptorRep over the key and the action.
        list.Add(std::string_view(stem, stemLength), Acceptance::kAffix, pattern.action);
        // The rest of the pattern's group gives no further stem.
        int after = next + 1;
        while (after < count && !patterns[after].groupStart) ++after;
        next = matches.Next(after);
    }
}

}  // namespace

// ---- actions ----

POS_E_Source AffixActionRule::GetStemCategory() const { return FindPOS_E_Source(categoryName(stemCategory).c_str()); }

// The name loses its apostrophe here, so a caller that needs the primed form must also ask
// GetDerivedPrimed.
POS_E_Source AffixActionRule::GetDerivedCategory() const {
    return FindPOS_E_Source(categoryName(derivedCategory).c_str());
}

bool AffixActionRule::GetDerivedPrimed() const {
    const std::size_t length = std::strlen(derivedCategory);
    return length > 0 && derivedCategory[length - 1] == '\'';
}

bool AffixActionRule::FeaturesMatch(const char* text, int slot) const { return filterMatches(filters[slot], text); }

// A text too long for the buffer is cut to size - 1 characters, and the result is terminated
// unless size is 0, when nothing is written.
void AffixActionRule::GetDerivedFeatures(char* out, std::size_t size, const char* text, int slot) const {
    if (size == 0) return;
    const std::string derived = deriveFeatures(derivedFeatures[slot], text);
    const std::size_t length = std::min(derived.size(), size - 1);
    std::memcpy(out, derived.data(), length);
    out[length] = '\0';
}

// Derived atoms replace the stem's semantics, and added atoms go behind the base ones; in both
// cases the result has just its subject slot filled and the stem's own semantics are dropped. An
// action with neither passes them through.
Dict_Semantics_E_Source AffixActionRule::GetDerivedSemantics(const Dict_Semantics_E_Source& semantics) const {
    Dict_Semantics_E_Source result;
    if (derivedSemantics[0]) {
        result.slots[kSUBJ].flags = SemanticSlot::kOneSlot | SemanticSlot::kNounLike;
        const char* const* lists[] = {derivedSemantics};
        fillAtoms(result.slots[kSUBJ], lists, 1);
        return result;
    }
    if (addedSemantics[0]) {
        result.slots[kSUBJ].flags = SemanticSlot::kOneSlot | SemanticSlot::kSelRes;
        const char* const* lists[] = {baseSemantics, addedSemantics};
        fillAtoms(result.slots[kSUBJ], lists, 2);
        return result;
    }
    return semantics;
}

// Puts the stem's transplant in place of each '@'. A pattern without '@' therefore ignores it.
std::string AffixActionRule::GetDerivedJTransplant(const std::string& transplant) const {
    std::string out;
    for (const char* p = jTransplant; *p; ++p) {
        if (*p == '@') out += transplant;
        else out += *p;
    }
    return out;
}

// "@" keeps the stem's translation, '+' puts the rest of the pattern before it and '-' puts it
// behind: "-{A}" with "{B}" gives "{B}{A}". Other patterns are copied without the stem's
// translation.
std::string AffixActionRule::GetDerivedJ(const std::string& cooked, const char* word, const char* headword) const {
    if (std::strcmp(jPattern, "@") == 0) return cooked;
    if (jPattern[0] == '+') return std::string(jPattern + 1) + cooked;
    if (jPattern[0] == '-') return cooked + (jPattern + 1);
    std::string out;
    for (const char* p = jPattern; *p; ++p) {
        // The comparison covers the whole remainder, so the mark is recognised just at the end of
        // the pattern; anywhere else its characters are copied as they stand.
        if (std::strcmp(p, "<{WORD}>") == 0) return out + "{" + word + "}";
        if (std::strcmp(p, "<{STEM}>") == 0) return out + "{" + headword + "}";
        out += *p;
    }
    return out;
}

POS_J_Target AffixActionRule::GetDerivedJPOS(POS_J_Target pos) const {
    // Zero means that the action sets no part of speech of its own.
    return jPOS ? static_cast<POS_J_Target>(jPOS) : pos;
}

std::int16_t AffixActionRule::GetDerivedPOSProb(std::int16_t pValue) const {
    if (!adjustPValue) return pValue;
    // With `additive`, 1000 and -6144 give -5144. Without it a tenth of the value is used, so 1000
    // and -3480 give -3380.
    const int value = additive ? pValue + pValueDelta : static_cast<int>(pValue * 0.1 + pValueDelta);
    // The sum is worked out as an int and then held to 16 bits: -30000 less 6144 becomes -32768
    // instead of wrapping to a high value.
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

// ---- patterns ----

bool AffixPattern::Apply(char* stem, const char* text) const {
    // A failed call leaves an empty stem, which ApplyNextMatchingPattern relies on to report that
    // nothing was found.
    stem[0] = '\0';
    if (prefix) {
        // The pattern is in small letters, so the text alone is lowered. If the text ends first,
        // its terminator differs from the pattern and the loop returns before reading past it.
        std::size_t length = 0;
        for (; pattern[length]; ++length)
            if (asciiLower(static_cast<unsigned char>(text[length])) != pattern[length]) return false;
        const std::size_t kept = std::strlen(replacement), rest = std::strlen(text + length);
        // Refuses a word that is nothing but the prefix, such as "auto", and a stem that would
        // reach kMaxStem.
        if (kept + rest == 0 || kept + rest >= kMaxStem) return false;
        std::memcpy(stem, replacement, kept);
        std::memcpy(stem + kept, text + length, rest + 1);
        // Carries the capital over to the stem: "Replay" gives "Play".
        if (isUpper(text[0])) stem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[0])));
        if (dictlookdump) *dictlookdump << "  Stripped off prefix from |" << text << "| to yield stem |" << stem << "|\n";
        return true;
    }
    // Success with an empty stem counts as failure, so a caller can tell a result by its first
    // character.
    if (!MakeVCSubst(stem, kStemSize, text, replacement, pattern, 0) || !stem[0]) {
        stem[0] = '\0';
        return false;
    }
    if (dictlookdump) *dictlookdump << "     Did suffix substitution from |" << text << "| to yield stem |" << stem << "|\n";
    return true;
}

int AffixMatches::Next(int from) const {
    // After the first word `from` is moved to the start of the next, so the mask cuts off bits in
    // the first word alone. From 70, bits 64 to 69 are ignored in word 1, and a bit 3 in word 2 is
    // returned as 131. With no bit left the result is -1.
    for (int word = from / 64; from < kCapacity && word < kWords; ++word, from = word * 64) {
        const std::uint64_t bits = fBits[word] & (~std::uint64_t{0} << (from % 64));
        if (bits) return word * 64 + std::countr_zero(bits);
    }
    return -1;
}

namespace {

// The numbers are added to 26 to give the edges after the letters, and Match works with the same
// four. They hold for capitals alone, so a class letter cannot be confused with a spelled one.
int letterClassOf(char c) {
    switch (c) {
    case 'C': return 0;
    case 'D': return 1;
    case 'V': return 2;
    case 'W': return 3;
    default: return -1;
    }
}

using ascii_letters::isVowel;

}  // namespace

// Builds a trie whose nodes hold the set of patterns ending there. Suffixes go in from their last
// letter, so "Vys" is stored as s, y, V, and one walk direction must do for the whole table; mixed
// tables are refused.
AffixMatcher::AffixMatcher(const AffixPattern* patterns, int count) : fPrefix(count > 0 && patterns[0].prefix) {
    // Pattern numbers are bits in AffixMatches, which has room for kCapacity of them.
    if (count > AffixMatches::kCapacity) throw std::logic_error("affix table too large");
    fNodes.emplace_back();
    for (int n = 0; n < count; ++n) {
        const AffixPattern& pattern = patterns[n];
        if (pattern.prefix != fPrefix) throw std::logic_error("affix table mixes prefixes and suffixes");
        const std::size_t length = std::strlen(pattern.pattern);
        if (length == 0) throw std::logic_error("empty affix pattern");
        std::size_t node = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const char c = pattern.pattern[fPrefix ? i : length - 1 - i];
            // Prefixes are spelled in small letters; a suffix may hold letter classes.
            const int letterClass = fPrefix ? -1 : letterClassOf(c);
            int edge = letterClass >= 0 ? 26 + letterClass : asciiLower(static_cast<unsigned char>(c)) - 'a';
            if (edge < 0 || edge >= 26 + kClasses || (fPrefix && (c < 'a' || c > 'z')))
                throw std::logic_error("affix pattern with an unexpected character");
            // Zero means no edge, as no edge leads back to the root. The new node's number is its
            // place in the vector, so it has to be taken before the node is added.
            if (!fNodes[node].next[edge]) {
                fNodes[node].next[edge] = static_cast<std::int16_t>(fNodes.size());
                fNodes.emplace_back();
            }
            node = static_cast<std::size_t>(fNodes[node].next[edge]);
        }
        // A set, since several patterns may share a spelling: "mac" is both pattern 0 and pattern
        // 2.
        fNodes[node].ends.Set(n);
    }
}

AffixMatches AffixMatcher::Match(const char* text, std::size_t length) const {
    AffixMatches found;
    // A matcher made without a table has no root to start from.
    if (fNodes.empty()) return found;
    if (fPrefix) {
        std::size_t node = 0;
        // Collects the patterns of each node passed, not just the last one: "counteract" finds the
        // rows of "co" and then those of "counter".
        for (std::size_t i = 0; i < length; ++i) {
            const int c = asciiLower(static_cast<unsigned char>(text[i]));
            if (c < 'a' || c > 'z') break;
            node = static_cast<std::size_t>(fNodes[node].next[c - 'a']);
            if (!node) break;
            found.Add(fNodes[node].ends);
        }
        return found;
    }
    // A suffix letter may follow its own edge and a class's, so the walk keeps every node it
    // reached; the tables branch little.
    constexpr std::size_t kMostActive = 32;
    // Begins at the root and reads the text backwards. For "boys", the nodes for "s", "ys" and
    // "Vys" are reached in turn, and their patterns are gathered on the way.
    std::int16_t active[kMostActive] = {0};
    std::size_t count = 1;
    for (std::size_t i = length; i > 0 && count > 0; --i) {
        const char c = text[i - 1];
        const int lowered = asciiLower(static_cast<unsigned char>(c));
        const bool letter = lowered >= 'a' && lowered <= 'z';
        const bool vowel = letter && isVowel(c);
        int edges[3];
        int edgeCount = 0;
        // A letter can follow its own edge, V or C, and W or D. Another character has no edges, so
        // nothing is reached and the walk ends.
        if (letter) {
            edges[edgeCount++] = lowered - 'a';
            edges[edgeCount++] = 26 + (vowel ? 2 : 0);  // V or C
            edges[edgeCount++] = 26 + (vowel ? 3 : 1);  // W or D
        }
        std::int16_t reached[kMostActive];
        std::size_t reachedCount = 0;
        for (std::size_t a = 0; a < count; ++a)
            for (int e = 0; e < edgeCount; ++e)
                if (const std::int16_t next = fNodes[static_cast<std::size_t>(active[a])].next[edges[e]]) {
                    // Fails loudly when a table outgrows the array, because dropping nodes would
                    // lose patterns without a sign.
                    if (reachedCount == kMostActive) throw std::logic_error("affix trie branches too much");
                    reached[reachedCount++] = next;
                    found.Add(fNodes[static_cast<std::size_t>(next)].ends);
                }
        std::copy(reached, reached + reachedCount, active);
        count = reachedCount;
    }
    return found;
}

// Recognises a table by the address of its first pattern, so a copy, or a pointer into the middle,
// throws. The rule sets of this file must therefore be given one of the three tables.
const AffixMatcher& MatcherOf(const AffixPattern* patterns) {
    const Tables& all = tables();
    if (patterns == all.prefixes) return all.prefixMatcher;
    if (patterns == all.suffixes) return all.suffixMatcher;
    if (patterns == all.firstWordSuffixes) return all.firstWordSuffixMatcher;
    throw std::logic_error("not an affix table");
}

const AffixPattern* PrefixPatterns() { return tables().prefixes; }
const AffixPattern* SuffixPatterns() { return tables().suffixes; }
const AffixPattern* FirstWordSuffixPatterns() { return tables().firstWordSuffixes; }
const AffixActionRule* AffixActions() { return tables().actions; }

// Steps through both tables with one number: first the prefixes, then the suffixes, offset by
// kPrefixPatternCount. The caller starts at 0 and passes the same cursor again for the next stem.
// An empty stem means the end, and `action` is then left untouched.
void ApplyNextMatchingPattern(int* cursor, const char* text, char* stem, const AffixActionRule** action) {
    stem[0] = '\0';
    const std::size_t length = std::strlen(text);
    while (*cursor < kPrefixPatternCount + kSuffixPatternCount) {
        const bool isPrefix = *cursor < kPrefixPatternCount;
        const AffixPattern* patterns = isPrefix ? PrefixPatterns() : SuffixPatterns();
        const int count = isPrefix ? kPrefixPatternCount : kSuffixPatternCount;
        const int base = isPrefix ? 0 : kPrefixPatternCount;
        const AffixMatches matches = MatcherOf(patterns).Match(text, length);
        // Begins at the cursor, so groups dealt with by earlier calls are not returned again.
        for (int index = matches.Next(*cursor - base); index >= 0 && index < count; index = matches.Next(index + 1)) {
            const AffixPattern& pattern = patterns[index];
            if (!pattern.Apply(stem, text)) continue;
            // Leaves the cursor at the next group: when pattern 2, "mac", gives a stem, pattern 3,
            // "mc", is passed over and the cursor becomes 4.
            ++index;
            while (index < count && !patterns[index].groupStart) ++index;
            *cursor = base + index;
            if (action) *action = pattern.action;
            return;
        }
        *cursor = base + count;
    }
}

// ---- rule sets and the acceptor ----

ForwardIterator<RuleApplicationResult<Entry_EX>> Affix_EX_RewriterRuleSetRep::ApplyRule(
    const char* key, MaybeAnyLongerCallback* callback) {
    return ForwardIterator<RuleApplicationResult<Entry_EX>>(new AffixRuleIteratorRep(key, fPatterns, fCount, callback, false));
}

ForwardIterator<RuleApplicationResult<Entry_EX>> FirstWordAffix_EX_RewriterRuleSetRep::ApplyRule(
    const char* key, MaybeAnyLongerCallback* callback) {
    return ForwardIterator<RuleApplicationResult<Entry_EX>>(new AffixRuleIteratorRep(key, fPatterns, fCount, callback, true));
}

void Affix_EX_RewriterRuleSetRep::AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback,
                                                         CandidateListBuilder& list) {
    AppendAffixCandidates(key, fPatterns, fCount, callback, false, list);
}

void FirstWordAffix_EX_RewriterRuleSetRep::AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback,
                                                                  CandidateListBuilder& list) {
    AppendAffixCandidates(key, fPatterns, fCount, callback, true, list);
}

const void* FirstWordAffix_EX_RewriterRuleSetRep::SharedCandidatesTag() const {
    // The address is the tag and the value has no meaning. Just the built-in first-word table has
    // one; a rule set over other patterns gets null.
    static const char tag = 0;
    return fPatterns == FirstWordSuffixPatterns() ? &tag : nullptr;
}

// The key is cut to kMaxKeyLength characters. The action is held by pointer and must outlive the
// acceptor, as the actions in the tables do.
AffixEntryAcceptorRep::AffixEntryAcceptorRep(const char* key, const AffixActionRule& action)
    : fKey(key, ::strnlen(key, RuleApplicationResult<Entry_EX>::kMaxKeyLength)), fAction(&action) {}

// Takes an entry found under the stem and, if one of its parts of speech fits, replaces it with an
// entry for the full word in `rewritten`. Otherwise `entry` is left as it was.
bool AffixEntryAcceptorRep::Accept(Entry_EX* entry, const Dictionary_EX& rewritten) {
    std::string headword = entry->GetSrcText();
    if (headword.size() > 255) headword.resize(255);
    const std::uint16_t id = entry->GetDictionary().GetID();
    // A user's own words are taken only as the user wrote them.
    if (id >= kMinUserDictionaryID && id <= kMaxUserDictionaryID) return false;
    // Stems of one or two letters are refused, as too many words would seem to contain them.
    if (headword.size() < 3) return false;
    const Entry_EX derived = MakeOrCreateEntry(rewritten, fKey.c_str());
    bool any = false;
    // Goes through the whole list without stopping at the first success, so the derived entry
    // collects each part of speech that fits.
    for (auto it = entry->GetFinePOSIterator(); !it.IsAtEnd(); ++it)
        if (AcceptOneFinePOS(*it, derived, headword)) any = true;
    if (any) *entry = derived;
    return any;
}

bool AffixEntryAcceptorRep::AcceptOneFinePOS(const FinePOS_EX& finePOS, const Entry_EX& derived,
                                             const std::string& headword) {
    const POS_E_Source pos = finePOS.GetFinePOS();
    // The checks from here to the end of the feature loop come before the copy is made, so a part
    // of speech that is refused adds nothing to the derived entry.
    if (pos != fAction->GetStemCategory()) return false;
    // A capitalised key is derived just from a capitalised headword; a key in small letters may
    // come from either.
    if (isUpper(fKey[0]) && !isUpper(headword[0])) return false;
    const FeatureSets_E_Source sets = finePOS.GetFeatureSets();
    FeatureSets_E_Source derivedSets;
    for (int slot = 0; slot < FeatureSets_E_Source::kSlots; ++slot) {
        // The defaults are filled in first, so that filters and derived features work on the
        // completed text rather than on gaps.
        const std::string filled = FillDefaultFeats(sets.Get(slot), static_cast<std::int16_t>(slot), pos);
        if (!fAction->FeaturesMatch(filled.c_str(), slot)) return false;
        char out[AffixActionRule::kFeatureSize];
        fAction->GetDerivedFeatures(out, sizeof out, filled.c_str(), slot);
        derivedSets.Set(slot, out);
    }
    const std::int16_t pValue = fAction->GetDerivedPOSProb(finePOS.GetPValue());
    const FinePOS_EX clone = ShallowCloneFinePOS(finePOS, derived);
    clone.SetIdiomType(eIdiomNormal);
    for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it) {
        const Paraphrase_EX paraphrase = *it;
        // Worked out from the original paraphrase, and set on the copy below once its other values
        // are in place.
        const Dict_Semantics_E_Source semantics = fAction->GetDerivedSemantics(paraphrase.GetSemantics());
        const Paraphrase_EX copy = ShallowCloneParaphrase(finePOS, paraphrase, clone);
        // The key serves patterns that show the word, the headword those that show the stem; the
        // others build on the stem's translation.
        copy.SetCookedTranslation(fAction->GetDerivedJ(paraphrase.GetCookedTranslation(), fKey.c_str(), headword.c_str()));
        const std::string transplant = fAction->GetDerivedJTransplant(paraphrase.GetTransplant());
        // An empty result is not written, so the copy keeps the transplant it was made with.
        if (!transplant.empty()) copy.SetTransplant(transplant);
        copy.SetTransPOS(fAction->GetDerivedJPOS(paraphrase.GetTransPOS()));
        copy.SetSemantics(semantics);
    }
    // The copy was made from the stem, so its category, primed mark, features and value are
    // replaced here with the derived ones.
    clone.SetFinePOS(fAction->GetDerivedCategory());
    clone.SetPrimed(fAction->GetDerivedPrimed());
    clone.SetFeatureSets(derivedSets);
    clone.SetPValue(pValue);
    return true;
}
