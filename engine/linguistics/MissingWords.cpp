/*
 * Makes dictionary entries for an unknown word and guesses word classes from spelling.
 * CreateMWEntries first walks the affix rules; if none yields a reading, and unless only
 * capitalised readings are wanted, it picks a list of table rows by the ending of the lower-cased
 * word. A capitalised word then gets a proper-noun row as well. Table rows go through
 * CreateLECDictEntry, which builds entry, fine POS and paraphrase in that order and appends the
 * paraphrase to the caller's vector. POSGuess stands apart: it makes no entry and works from its
 * own two tables.
 */
#include "engine/linguistics/MissingWords.h"

#include "engine/linguistics/AffixRules.h"
#include "engine/linguistics/AsciiLetters.h"
#include "engine/linguistics/DictionaryUtilities.h"
#include "engine/linguistics/Morphology_EX.h"
#include "engine/linguistics/pos_j_target.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr POS_E_Source kNoun = static_cast<POS_E_Source>(22);
// Written where a translation belongs; the row's jEnding still follows it after a blank.
constexpr const char* kUseSurfaceForm = "zxqUSE_SURFACE_FORM";

using ascii_letters::isUpper;

// Bounds a word to the length of a feature text, so a longer one loses its tail.
std::string cut(const char* text) { return std::string(text, ::strnlen(text, FeatureSets_E_Source::kMaxTextLength)); }

FeatureSets_E_Source rowFeatures(const MW_POS& row) {
    FeatureSets_E_Source sets;
    // A row holds three feature texts, so kSlots must not exceed 3 or this reads past them.
    for (int slot = 0; slot < FeatureSets_E_Source::kSlots; ++slot) sets.Set(slot, row.features[slot]);
    return sets;
}

// Whether the last character is a single byte: walking from the start, a Shift-JIS lead byte
// followed by a non-NUL byte makes a two-byte character.
bool lastIsSingleByte(const std::string& word) {
    // The last byte alone can mislead: 0x73 is the letter "s", but after the lead byte 0x83 it is
    // the second half of one character. An empty word gives true, so callers that use back() must
    // rule it out themselves.
    bool single = true;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto byte = static_cast<unsigned char>(word[i]);
        const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        // A lead byte at the very end has no partner and counts as a single byte.
        if (lead && i + 1 < word.size()) {
            ++i;
            single = false;
        } else {
            single = true;
        }
    }
    return single;
}

bool endsWith(const std::string& word, const char* ending) {
    const std::size_t length = std::strlen(ending);
    return word.size() >= length && word.compare(word.size() - length, length, ending) == 0;
}

using UsedRows = std::array<bool, kMissingWordRowCount>;

// Takes the first row of that name not yet marked in `used`. An unknown name, or one whose rows
// are all used, adds nothing.
void CreateLECDictEntry(const std::string& word, const char* name, const Dictionary<Entry_EX>& dictionary,
                        std::vector<Paraphrase_EX>* out, UsedRows& used) {
    int index = -1;
    for (int i = 0; i < kMissingWordRowCount; ++i)
        if (!used[i] && std::strcmp(kMissingWordAssignments[i].name, name) == 0) {
            index = i;
            break;
        }
    if (index < 0) return;
    const MW_POS& row = kMissingWordAssignments[index];
    // Two rows with one assignment would give the parser the same reading twice.
    for (int i = 0; i < kMissingWordRowCount; ++i) {
        if (!used[i]) continue;
        const MW_POS& other = kMissingWordAssignments[i];
        // pValue and jEnding are left out of the comparison: rows that differ only there count as
        // one reading, and the one made first wins.
        if (std::strcmp(other.ePOS, row.ePOS) == 0 && std::strcmp(other.jPOS, row.jPOS) == 0 &&
            std::strcmp(other.features[0], row.features[0]) == 0 && std::strcmp(other.features[1], row.features[1]) == 0 &&
            std::strcmp(other.features[2], row.features[2]) == 0)
            return;
    }
    used[index] = true;
    // The entry is asked for only after both early returns, so a rejected row leaves the
    // dictionary untouched.
    const Entry_EX entry = MakeOrCreateEntry(dictionary, word);
    const FinePOS_EX finePOS = entry.CreateNewFinePOS();
    const Paraphrase_EX paraphrase = finePOS.CreateNewParaphrase();
    SetFinePOSAndParaphraseFromMWTable(finePOS, paraphrase, word.c_str(), kUseSurfaceForm, row);
    out->push_back(paraphrase);
}

}  // namespace

// `name` must not be null, because the look-up builds a string_view from it.
const MW_POS* FindMWRow(const char* name) {
    // The rows by name, the first of a name only, gathered on the first search.
    static const std::unordered_map<std::string_view, const MW_POS*> rows = [] {
        std::unordered_map<std::string_view, const MW_POS*> byName;
        // The keys are views of the names inside the constant table, which outlives the map.
        // emplace ignores a name already present, and that is what keeps the first row.
        for (const MW_POS& row : kMissingWordAssignments) byName.emplace(row.name, &row);
        return byName;
    }();
    const auto found = rows.find(name);
    return found == rows.end() ? nullptr : found->second;
}

bool ReadFromMWTable(POS_E_Source* pos, FeatureSets_E_Source* features, POS_J_Target* jpos, std::int16_t* pValue,
                     const char* name) {
    const MW_POS* row = FindMWRow(name);
    if (!row) return false;
    if (pos) *pos = FindPOS_E_Source(row->ePOS);
    if (features) *features = rowFeatures(*row);
    if (jpos) *jpos = FindPOS_J_Target(row->jPOS);
    // The row's full value, not the half that a fine POS made from the row receives.
    if (pValue) *pValue = row->pValue;
    return true;
}

void SetFinePOSAndParaphraseFromMWTable(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, const char* word,
                                        const char* translation, const MW_POS& row) {
    const POS_E_Source pos = FindPOS_E_Source(row.ePOS);
    finePOS.SetFinePOS(pos);
    finePOS.SetPrimed(false);
    // Integer division drops the fraction: a row value of 7 gives 3.
    finePOS.SetPValue(static_cast<std::int16_t>(row.pValue / 2));
    FeatureSets_E_Source sets = rowFeatures(row);
    // Only slot 0 is tested; a "#" in another slot stays as it is.
    if (std::strcmp(row.features[0], "#") == 0) sets.Set(0, cut(word).c_str());
    finePOS.SetFeatureSets(sets);
    // With an empty jEnding the text would end in the joining blank, which the loop below removes.
    std::string text = std::string(translation) + " " + row.jEnding;
    while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.pop_back();
    paraphrase.SetTransPOS(FindPOS_J_Target(row.jPOS));
    paraphrase.SetCookedTranslation(text);
    // The case of word[0] decides, so the spelling passed in matters: CreateMWEntries passes the
    // lower-cased word for ordinary rows and the word as written for proper-noun rows.
    if (pos == kNoun)
        paraphrase.SetSemantics(isUpper(word[0]) ? GetDefaultProperNounSemantics() : GetDefaultNounSemantics());
}

bool SetFinePOSAndParaphraseFromMWTable(const FinePOS_EX& finePOS, const Paraphrase_EX& paraphrase, const char* word,
                                        const char* translation, const char* name) {
    const MW_POS* row = FindMWRow(name);
    if (!row) return false;
    SetFinePOSAndParaphraseFromMWTable(finePOS, paraphrase, word, translation, *row);
    return true;
}

// For example, "Blorks", if no affix rule covers it, gets up to five readings under "blorks" from
// the kS rows and then a PN_PL reading under "Blorks"; with capitalisedOnly it gets just the last.
void CreateMWEntries(std::vector<Paraphrase_EX>* out, const char* word, bool capitalisedOnly,
                     const Dictionary<Entry_EX>& dictionary) {
    const std::string whole(word);
    bool derived = false;
    int cursor = 0;
    char stem[AffixPattern::kStemSize];
    const AffixActionRule* action = nullptr;
    // An empty stem marks the end of the matches. The cursor carries the position from call to
    // call, and `action` is read only while the stem is not empty.
    for (ApplyNextMatchingPattern(&cursor, word, stem, &action); stem[0];
         ApplyNextMatchingPattern(&cursor, word, stem, &action)) {
        // A rule of another kind is passed over without setting `derived`, so the table rows below
        // can still be used.
        if (!action->IsMissingWordAction()) continue;
        const Entry_EX entry = MakeOrCreateEntry(dictionary, whole);
        const FinePOS_EX finePOS = entry.CreateNewFinePOS();
        finePOS.SetFinePOS(action->GetDerivedCategory());
        finePOS.SetPrimed(action->GetDerivedPrimed());
        finePOS.SetPValue(action->GetDerivedPOSProb(0));
        FeatureSets_E_Source sets;
        for (int slot = 0; slot < FeatureSets_E_Source::kSlots; ++slot) {
            char features[AffixActionRule::kFeatureSize];
            action->GetDerivedFeatures(features, sizeof features, "", slot);
            sets.Set(slot, features);
        }
        finePOS.SetFeatureSets(sets);
        const Paraphrase_EX paraphrase = finePOS.CreateNewParaphrase();
        paraphrase.SetCookedTranslation(action->GetDerivedJ("", word, ""));
        const std::string transplant = action->GetDerivedJTransplant("");
        if (!transplant.empty()) paraphrase.SetTransplant(transplant);
        paraphrase.SetTransPOS(action->GetDerivedJPOS(POS_J_Target{}));
        Dict_Semantics_E_Source semantics = action->GetDerivedSemantics(Dict_Semantics_E_Source{});
        // A capitalised noun gets the proper-noun default only when the rule brought no semantics
        // of its own.
        if (finePOS.GetFinePOS() == kNoun && isUpper(word[0]) && semantics.IsBlank())
            semantics = GetDefaultProperNounSemantics();
        paraphrase.SetSemantics(semantics);
        out->push_back(paraphrase);
        derived = true;
    }

    if (!derived && !capitalisedOnly) {
        std::string lower = whole;
        for (char& c : lower)
            if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');
        static const std::vector<const char*> kS = {"N_S", "VI01_S", "VT01_S", "ADJ_S", "ADV_S"};
        static const std::vector<const char*> kED = {"N_ED", "VI01_ED_1", "VT01_ED_1", "VI01_ED_2",
                                                     "VT01_ED_2", "ADJ_ED", "ADV_ED"};
        static const std::vector<const char*> kING = {"N_ING", "VI01_ING_1", "VT01_ING_1", "VI01_ING_2",
                                                      "VT01_ING_2", "ADJ_ING", "ADV_ING"};
        static const std::vector<const char*> kLY = {"N_LY", "VI01_LY", "VT01_LY", "ADJ_LY", "ADV_LY"};
        static const std::vector<const char*> kGeneric = {"N_GENERIC", "VI01_GENERIC", "VT01_GENERIC",
                                                          "ADJ_GENERIC", "ADV_GENERIC"};
        const std::vector<const char*>* rows = &kGeneric;
        // A final "s" may be the second byte of a two-byte character, hence the extra test. The
        // longer endings need none: their last letter follows another ASCII letter, which is never
        // a lead byte.
        if (!lower.empty() && lastIsSingleByte(lower) && lower.back() == 's') rows = &kS;
        else if (endsWith(lower, "ed")) rows = &kED;
        else if (endsWith(lower, "ing")) rows = &kING;
        else if (endsWith(lower, "ly")) rows = &kLY;
        UsedRows used{};
        for (const char* name : *rows) CreateLECDictEntry(lower, name, dictionary, out, used);
    }

    // Reached even when affix rules gave readings, so the proper-noun reading comes in addition to
    // them. The test also rules out an empty word before back() is called.
    if (isUpper(word[0])) {
        // Fresh marks: this row is not compared with the ordinary ones made above.
        UsedRows used{};
        const bool plural = lastIsSingleByte(whole) && (whole.back() == 's' || whole.back() == 'S');
        CreateLECDictEntry(whole, plural ? "PN_PL" : "PN_SING", dictionary, out, used);
    }
}

// Undoes one inflection per row, in table order, and the first row that succeeds decides. "cities"
// passes the first row without a known ending; "ies" to "y" then gives "city", whose "ity" is a
// noun ending (4), and 4 & 12 = 4, so the result is noun with base "city".
int POSGuess(const char* word, std::string* base) {
    struct Inflection {
        const char* pattern;
        const char* replacement;
        // The classes this inflection allows, as kGuess bits: 12 is noun or verb, 15 all four.
        int mask;
        // When true, the form must also have an ending from kEndings that shares a class with the
        // mask; when false, the row decides alone.
        bool consultEndings;
    };
    // The order matters. "organized" becomes "organize" in the "ed" to "e" row and is accepted for
    // its "ize"; "walked" finds no such ending there and falls to the last row, giving "walk".
    // Placed earlier, that bare "ed" row would hide the more exact ones.
    static const Inflection kInflections[] = {
        {"", "", 15, true},        {"ings", "ing", 4, false}, {"ies", "y", 12, true},   {"es", "", 12, true},
        {"s", "", 12, true},       {"ing", "e", 8, true},     {"VWCing", "VWC", 8, false}, {"VCing", "VCe", 8, false},
        {"ing", "", 8, false},     {"ed", "e", 8, true},      {"eed", "eed", 4, false}, {"ied", "y", 8, false},
        {"VCed", "VCe", 8, false}, {"ed", "", 8, false},
    };
    struct Ending {
        const char* text;
        int mask;
    };
    static const Ending kEndings[] = {
        {"ic", 1},    {"rd", 4},    {"ance", 4}, {"ence", 4},  {"sce", 8},   {"duce", 8},  {"like", 1},  {"able", 1},
        {"ible", 1},  {"scope", 4}, {"wise", 2}, {"yte", 4},   {"esque", 1}, {"ize", 8},   {"ish", 1},   {"al", 1},
        {"iform", 1}, {"asm", 4},   {"ism", 4},  {"osm", 4},   {"mycin", 4}, {"ion", 4},   {"tron", 4},  {"worn", 1},
        {"ship", 4},  {"meter", 4}, {"izer", 4}, {"itis", 4},  {"less", 1},  {"ness", 4},  {"ous", 1},   {"ment", 4},
        {"est", 1},   {"ist", 4},   {"most", 1}, {"efy", 8},   {"ify", 8},   {"ogy", 4},   {"phy", 4},   {"pathy", 4},
        {"ly", 2},    {"metry", 4}, {"ity", 4},
    };
    base->clear();
    const std::string whole(word);
    for (const Inflection& row : kInflections) {
        char out[81];
        // A form of more than 80 characters does not fit, and the row then counts as not matching.
        if (!MakeVCSubst(out, sizeof out, word, row.replacement, row.pattern, 0)) continue;
        const std::string form(out);
        auto give = [&](int mask) {
            // A word that is its own base leaves `base` empty: "quickly" succeeds in the first row
            // as an adverb.
            if (form != whole) *base = form;
            return mask;
        };
        if (!row.consultEndings) return give(row.mask);
        for (const Ending& ending : kEndings) {
            if (!endsWith(form, ending.text)) continue;
            if (std::strlen(ending.text) == 1 && !lastIsSingleByte(form)) continue;
            // Without a shared class the search goes on: "topics" gives "topic", but "ic" marks an
            // adjective (1) and 1 & 12 is 0.
            if (const int shared = ending.mask & row.mask) return give(shared);
        }
    }
    return 0;
}
