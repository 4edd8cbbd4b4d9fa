/*
 * Translates the part-of-speech codes kept in user dictionary records, such as "VT_PAST", into
 * numbers and table rows. DecodeUDPos splits a code into kind, slot, transitivity and preposition
 * use, EncodeUDPos joins these again, and cvtUDPos relies on the decoder to recognise verbs.
 * kEntryForms leads from a code to a missing-word key, which ReadUserDictMWRow looks up in a
 * private table. The tables are constant and the functions keep no state, but the form numbers
 * follow one order in the decoder, the encoder and fUMWMap.
 */
#include "engine/dictfiles/UserDictPOS.h"

#include <cstring>

namespace ud35 {

// Cookies carry the row number, so rows must not be moved or removed; a new one goes at the end,
// with kEntryFormRows raised to match. One code may own several rows: "V_PAST" has rows 10 and 11
// for a past with its own record, intransitive and transitive, and rows 30 and 31 for a past that
// doubles as the participle. The second column must be a key of kUserDictMWRows, or
// ReadUserDictMWRow returns false for it.
const EntryFormRow kEntryForms[kEntryFormRows] = {
    {"ADJ", "adj.", 0, 0, 0},
    {"ADV", "adv.", 0, 0, 0},
    {"N_SING", "sb.", 0, 0, 2},
    {"N_PLURAL", "PL_N", 0, 0, 2},
    {"N_SING", "PN_SING", 0, 0, 1},
    {"N_PLURAL", "UD_PN_PL", 0, 0, 1},
    {"V_INF", "intr.", 0, 0, 0},
    {"V_INF", "trans.", 1, 0, 0},
    {"V_3RD", "INTR_3RD", 0, 0, 0},
    {"V_3RD", "TRANS_3RD", 1, 0, 0},
    {"V_PAST", "INTR_PAST", 0, 1, 0},
    {"V_PAST", "TRANS_PAST", 1, 1, 0},
    {"V_PASTP", "INTR_PPL_ONLY", 0, 1, 0},
    {"V_PASTP", "TRANS_PPL_ONLY", 1, 1, 0},
    {"V_GER", "INTR_GERUND", 0, 0, 0},
    {"V_GER", "TRANS_GERUND", 1, 0, 0},
    {"VI_INF", "intr.", 0, 0, 0},
    {"VI_3RD", "INTR_3RD", 0, 0, 0},
    {"VI_PAST", "INTR_PAST", 0, 1, 0},
    {"VI_PASTP", "INTR_PPL_ONLY", 0, 1, 0},
    {"VI_GER", "INTR_GERUND", 0, 0, 0},
    {"VT_INF", "trans.", 1, 0, 0},
    {"VT_3RD", "TRANS_3RD", 1, 0, 0},
    {"VT_PAST", "TRANS_PAST", 1, 1, 0},
    {"VT_PASTP", "TRANS_PPL_ONLY", 1, 1, 0},
    {"VT_GER", "TRANS_GERUND", 1, 0, 0},
    {"CONJ", "CONJ", 0, 0, 0},
    {"PREPADJ", "PREPADJ", 0, 0, 0},
    {"PREPADV", "PREPADV", 0, 0, 0},
    {"PP", "PP", 0, 0, 0},
    {"V_PAST", "INTR_PPL", 0, 2, 0},
    {"V_PAST", "TRANS_PPL", 1, 2, 0},
    {"VI_PAST", "INTR_PPL", 0, 2, 0},
    {"VT_PAST", "TRANS_PPL", 1, 2, 0},
};

// Order matters, because GetCookTableGrossPOS takes the first row that fits. For verbs (gross POS
// 4) the form column uses the slot numbers of DecodeUDPos: 0 INF, 1 PAST, 2 PASTP, 3 3RD, 4 GER. A
// past and a past that is also the participle share form 1 and differ only in pastKind, 1 against
// 2. Verb subtypes 1 to 4 and 9 are marked transitive, 5 to 8 are not.
const UMWMapRow fUMWMap[NUM_UMWMAPS] = {
    {"UD_ADJ", 1, 0, 0, 0, 1, 0, 0, 0, 0},
    {"ADJ_PREP", 1, 0, 0, 0, 2, 0, 0, 0, 0},
    {"UD_ADV", 2, 0, 0, 0, 0, 1, 0, 0, 0},
    {"UD_N", 3, 0, 0, 0, 0, 2, 0, 0, 2},
    {"UD_PL_N", 3, 1, 0, 0, 0, 2, 0, 0, 2},
    {"UD_PN_SING", 3, 0, 0, 0, 0, 2, 0, 0, 1},
    {"UD_PN_PL", 3, 1, 0, 0, 0, 2, 0, 0, 1},
    {"UD_INTR", 4, 0, 5, 0, 0, 3, 0, 0, 0},
    {"UD_INTR_3RD", 4, 3, 5, 0, 0, 3, 0, 0, 0},
    {"INTR_PAST", 4, 1, 5, 0, 0, 3, 0, 1, 0},
    {"INTR_PPL_ONLY", 4, 2, 5, 0, 0, 3, 0, 1, 0},
    {"UD_INTR_GERUND", 4, 4, 5, 0, 0, 3, 0, 0, 0},
    {"UD_INTR_PPL", 4, 1, 5, 0, 0, 3, 0, 2, 0},
    {"UD_TRANS", 4, 0, 1, 0, 0, 3, 1, 0, 0},
    {"TRANS_3RD", 4, 3, 1, 0, 0, 3, 1, 0, 0},
    {"TRANS_PAST", 4, 1, 1, 0, 0, 3, 1, 1, 0},
    {"TRANS_PPL_ONLY", 4, 2, 1, 0, 0, 3, 1, 1, 0},
    {"UD_TRANS_GERUND", 4, 4, 1, 0, 0, 3, 1, 0, 0},
    {"UD_TRANS_PPL", 4, 1, 1, 0, 0, 3, 1, 2, 0},
    {"INTR_PREP_INF", 4, 0, 6, 0, 0, 3, 0, 0, 0},
    {"INTR_PREP_3RD", 4, 3, 6, 0, 0, 3, 0, 0, 0},
    {"INTR_PREP_PAST", 4, 1, 6, 0, 0, 3, 0, 1, 0},
    {"INTR_PREP_PPL_ONLY", 4, 2, 6, 0, 0, 3, 0, 1, 0},
    {"INTR_PREP_GERUND", 4, 4, 6, 0, 0, 3, 0, 0, 0},
    {"INTR_PREP_PPL", 4, 1, 6, 0, 0, 3, 0, 2, 0},
    {"TRANS_PREP_INF", 4, 0, 2, 0, 0, 3, 1, 0, 0},
    {"TRANS_PREP_3RD", 4, 3, 2, 0, 0, 3, 1, 0, 0},
    {"TRANS_PREP_PAST", 4, 1, 2, 0, 0, 3, 1, 1, 0},
    {"TRANS_PREP_PPL_ONLY", 4, 2, 2, 0, 0, 3, 1, 1, 0},
    {"TRANS_PREP_GERUND", 4, 4, 2, 0, 0, 3, 1, 0, 0},
    {"TRANS_PREP_PPL", 4, 1, 2, 0, 0, 3, 1, 2, 0},
    {"INTR_PART_INF", 4, 0, 7, 0, 0, 3, 0, 0, 0},
    {"INTR_PART_3RD", 4, 3, 7, 0, 0, 3, 0, 0, 0},
    {"INTR_PART_PAST", 4, 1, 7, 0, 0, 3, 0, 1, 0},
    {"INTR_PART_PPL_ONLY", 4, 2, 7, 0, 0, 3, 0, 1, 0},
    {"INTR_PART_GERUND", 4, 4, 7, 0, 0, 3, 0, 0, 0},
    {"INTR_PART_PPL", 4, 1, 7, 0, 0, 3, 0, 2, 0},
    {"TRANS_PART_INF", 4, 0, 3, 0, 0, 3, 1, 0, 0},
    {"TRANS_PART_3RD", 4, 3, 3, 0, 0, 3, 1, 0, 0},
    {"TRANS_PART_PAST", 4, 1, 3, 0, 0, 3, 1, 1, 0},
    {"TRANS_PART_PPL_ONLY", 4, 2, 3, 0, 0, 3, 1, 1, 0},
    {"TRANS_PART_GERUND", 4, 4, 3, 0, 0, 3, 1, 0, 0},
    {"TRANS_PART_PPL", 4, 1, 3, 0, 0, 3, 1, 2, 0},
    {"INTR_PART_PREP_INF", 4, 0, 8, 0, 0, 3, 0, 0, 0},
    {"INTR_PART_PREP_3RD", 4, 3, 8, 0, 0, 3, 0, 0, 0},
    {"INTR_PART_PREP_PAST", 4, 1, 8, 0, 0, 3, 0, 1, 0},
    {"INTR_PART_PREP_PPL_ONLY", 4, 2, 8, 0, 0, 3, 0, 1, 0},
    {"INTR_PART_PREP_GERUND", 4, 4, 8, 0, 0, 3, 0, 0, 0},
    {"INTR_PART_PREP_PPL", 4, 1, 8, 0, 0, 3, 0, 2, 0},
    {"TRANS_PART_PREP_INF", 4, 0, 4, 0, 0, 3, 1, 0, 0},
    {"TRANS_PART_PREP_3RD", 4, 3, 4, 0, 0, 3, 1, 0, 0},
    {"TRANS_PART_PREP_PAST", 4, 1, 4, 0, 0, 3, 1, 1, 0},
    {"TRANS_PART_PREP_PPL_ONLY", 4, 2, 4, 0, 0, 3, 1, 1, 0},
    {"TRANS_PART_PREP_GERUND", 4, 4, 4, 0, 0, 3, 1, 0, 0},
    {"TRANS_PART_PREP_PPL", 4, 1, 4, 0, 0, 3, 1, 2, 0},
    {"INTR_REPORTING_INF", 4, 0, 9, 0, 0, 3, 1, 0, 0},
    {"INTR_REPORTING_3RD", 4, 3, 9, 0, 0, 3, 1, 0, 0},
    {"INTR_REPORTING_PAST", 4, 1, 9, 0, 0, 3, 1, 1, 0},
    {"INTR_REPORTING_PPL_ONLY", 4, 2, 9, 0, 0, 3, 1, 1, 0},
    {"INTR_REPORTING_GERUND", 4, 4, 9, 0, 0, 3, 1, 0, 0},
    {"INTR_REPORTING_PPL", 4, 1, 9, 0, 0, 3, 1, 2, 0},
    {"CONJ", 5, 0, 0, 0, 0, 4, 0, 0, 0},
    {"PREPADJ", 6, 0, 0, 1, 0, 5, 0, 0, 0},
    {"PREPADV", 6, 0, 0, 2, 0, 6, 0, 0, 0},
    {"PP", 7, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Answers the fixed codes directly and leaves the fifteen verb codes to DecodeUDPos, so a new verb
// form needs no change here. The numbers agree with the cookGrossPOS column of fUMWMap, where ADJ
// and PP likewise share 0. "VT_PAST" decodes to kind 4 and gives 3.
CookTableGrossPOS cvtUDPos(const std::string& code) {
    if (code == "ADJ" || code == "PP") return 0;
    if (code == "ADV") return 1;
    if (code == "N_SING" || code == "N_PLURAL") return 2;
    if (code == "CONJ") return 4;
    if (code == "PREPADJ") return 5;
    if (code == "PREPADV") return 6;
    int kind = 0, slot, transitivity, prepUse;
    if (DecodeUDPos(code, &kind, &slot, &transitivity, &prepUse) && kind == 4) return 3;
    return -1;
}

// Only rows with form 0 count, so inflected rows never answer. Arguments 4, 5, 0, 0 stop at
// UD_INTR and give 3; 6, 0, 2, 0 reach PREPADV and give 6. An adjective needs subtype 1 or 2,
// since no adjective row has 0. Common and proper nouns look alike here, but both give 2.
CookTableGrossPOS GetCookTableGrossPOS(int grossPOS, int verbSubtype, int prepType, int adjSubtype) {
    for (const UMWMapRow& row : fUMWMap)
        if (row.grossPOS == grossPOS && row.verbSubtype == verbSubtype && row.prepType == prepType &&
            row.adjSubtype == adjSubtype && row.form == 0)
            return row.cookGrossPOS;
    return -1;
}

namespace {

// The rows of the missing-word assignments that user dictionary records reach. A phrase's or
// preposition's first feature is its own word ("#").
struct MWRow {
    const char* key;
    const char* englishPOS;
    const char* feature;
};
// Covers the mwKey values of kEntryForms; a key added there needs a row here too.
constexpr MWRow kUserDictMWRows[] = {
    {"adj.", "ADJ", ""},          {"adv.", "ADV", ""},
    {"sb.", "N", ""},             {"PL_N", "N", ""},
    {"PN_SING", "N", ""},         {"UD_PN_PL", "N", ""},
    {"intr.", "VI01", ""},        {"trans.", "VT01", ""},
    {"INTR_3RD", "VI01", ""},     {"TRANS_3RD", "VT01", ""},
    {"INTR_PAST", "VI01", ""},    {"TRANS_PAST", "VT01", ""},
    {"INTR_PPL_ONLY", "VI01", ""}, {"TRANS_PPL_ONLY", "VT01", ""},
    {"INTR_GERUND", "VI01", ""},  {"TRANS_GERUND", "VT01", ""},
    {"INTR_PPL", "VI01", ""},     {"TRANS_PPL", "VT01", ""},
    {"CONJ", "CONJ", ""},         {"PREPADJ", "PREP", "#"},
    {"PREPADV", "PREP", "#"},     {"PP", "PP", "#"},
};

}  // namespace

// The match is exact, including case. A caller passes null for an output it does not want.
// Japanese POS and p-value do not depend on the row: they are reset to an empty target and 0.
bool ReadUserDictMWRow(POS_E_Source* pos, FeatureSets_E_Source* features, POS_J_Target* jpos, std::int16_t* pValue,
                       const char* key) {
    for (const MWRow& row : kUserDictMWRows) {
        if (std::strcmp(row.key, key) != 0) continue;
        if (pos) *pos = FindPOS_E_Source(row.englishPOS);
        if (features) {
            *features = FeatureSets_E_Source{};
            // Set after the whole object is cleared, so no feature from an earlier lookup survives
            // in the other positions.
            features->Set(0, row.feature);
        }
        if (jpos) *jpos = POS_J_Target{};
        if (pValue) *pValue = 0;
        return true;
    }
    return false;
}

// Tries the eight whole-word codes first, then a verb prefix followed by a form. "VI_3RD" gives
// kind 4, slot 3, transitivity 1. On failure the other three outputs are already 0 but kind is
// left as it was, so test the result before using kind.
bool DecodeUDPos(const std::string& code, int* kind, int* slot, int* transitivity, int* prepUse) {
    *slot = 0;
    *transitivity = 0;
    *prepUse = 0;
    struct Simple {
        const char* code;
        int kind, slot, prepUse;
    };
    static const Simple kSimple[] = {{"ADJ", 1, 0, 0},     {"ADV", 2, 0, 0},     {"N_SING", 3, 0, 0},
                                     {"N_PLURAL", 3, 1, 0}, {"CONJ", 5, 0, 0},    {"PREPADJ", 6, 0, 0},
                                     {"PREPADV", 6, 0, 1},  {"PP", 7, 0, 0}};
    for (const Simple& row : kSimple) {
        if (code == row.code) {
            *kind = row.kind;
            *slot = row.slot;
            *prepUse = row.prepUse;
            return true;
        }
    }
    // The position in this list is the slot number. EncodeUDPos has its own copy, which must keep
    // the same order.
    static const char* const kForms[] = {"INF", "PAST", "PASTP", "3RD", "GER"};
    static const struct {
        const char* prefix;
        int transitivity;
    } kVerbs[] = {{"V_", 2}, {"VI_", 1}, {"VT_", 0}};
    for (const auto& verb : kVerbs) {
        std::size_t n = std::strlen(verb.prefix);
        if (code.compare(0, n, verb.prefix) != 0) continue;
        for (int s = 0; s < 5; ++s) {
            // Compares the whole remainder, so "PAST" does not match the start of "V_PASTP". The
            // prefix has matched by now, so n lies within the code.
            if (code.compare(n, std::string::npos, kForms[s]) == 0) {
                *kind = 4;
                *slot = s;
                *transitivity = verb.transitivity;
                return true;
            }
        }
    }
    return false;
}

// Reverses DecodeUDPos: 4, 4, 0, 0 gives "VT_GER". A noun slot above 1, a verb slot outside 0 to 4
// or an unknown kind gives an empty text. Transitivity other than 0 or 1 falls back to the "V_"
// prefix, and a nonzero prepUse means "PREPADV".
std::string EncodeUDPos(int kind, int slot, int transitivity, int prepUse) {
    switch (kind) {
    case 1: return "ADJ";
    case 2: return "ADV";
    case 3: return slot == 0 ? "N_SING" : slot == 1 ? "N_PLURAL" : "";
    case 4: {
        static const char* const kForms[] = {"INF", "PAST", "PASTP", "3RD", "GER"};
        if (slot < 0 || slot > 4) return "";
        const char* prefix = transitivity == 0 ? "VT_" : transitivity == 1 ? "VI_" : "V_";
        return std::string(prefix) + kForms[slot];
    }
    case 5: return "CONJ";
    case 6: return prepUse == 0 ? "PREPADJ" : "PREPADV";
    case 7: return "PP";
    default: return "";
    }
}

}  // namespace ud35
