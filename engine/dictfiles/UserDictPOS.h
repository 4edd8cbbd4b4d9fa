// What the part-of-speech codes of user dictionary records mean to the engine: the entry-form
// table (a record's code to its fine parts of speech), the editors' classification table, and
// the gross POS of the Japanese cooking tables.
#pragma once

#include "engine/linguistics/FeatureSets_E_Source.h"
#include "engine/linguistics/JapaneseCooking.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/linguistics/pos_j_target.h"

#include <cstdint>
#include <string>

inline constexpr const char* UDPOS_ADJ = "ADJ";
inline constexpr const char* UDPOS_ADV = "ADV";
inline constexpr const char* UDPOS_N_SING = "N_SING";
inline constexpr const char* UDPOS_N_PLURAL = "N_PLURAL";
inline constexpr const char* UDPOS_V_INF = "V_INF";
inline constexpr const char* UDPOS_V_3RD = "V_3RD";
inline constexpr const char* UDPOS_V_PAST = "V_PAST";
inline constexpr const char* UDPOS_V_PASTP = "V_PASTP";
inline constexpr const char* UDPOS_V_GER = "V_GER";
inline constexpr const char* UDPOS_VI_INF = "VI_INF";
inline constexpr const char* UDPOS_VI_3RD = "VI_3RD";
inline constexpr const char* UDPOS_VI_PAST = "VI_PAST";
inline constexpr const char* UDPOS_VI_PASTP = "VI_PASTP";
inline constexpr const char* UDPOS_VI_GER = "VI_GER";
inline constexpr const char* UDPOS_VT_INF = "VT_INF";
inline constexpr const char* UDPOS_VT_3RD = "VT_3RD";
inline constexpr const char* UDPOS_VT_PAST = "VT_PAST";
inline constexpr const char* UDPOS_VT_PASTP = "VT_PASTP";
inline constexpr const char* UDPOS_VT_GER = "VT_GER";

namespace ud35 {

// The tables hold their names in place: tables of pointers would be rewritten by the loader at
// every start of the program.

// One row of the entry-form table; the row number travels in every fine-POS cookie.
struct EntryFormRow {
    char posCode[12];
    char mwKey[32];  // a row of the missing-word assignments
    bool transitive;
    int pastKind;  // 0 none, 1 own record, 2 a past that is also the past participle
    int nounKind;  // 0 none, 2 common, 1 proper
};
inline constexpr int kEntryFormRows = 34;
extern const EntryFormRow kEntryForms[kEntryFormRows];

// One row of the classification table the editors work with.
struct UMWMapRow {
    char name[32];
    int grossPOS, form, verbSubtype, prepType, adjSubtype;
    CookTableGrossPOS cookGrossPOS;
    bool transitive;
    int pastKind, nounKind;
};
inline constexpr int NUM_UMWMAPS = 65;
extern const UMWMapRow fUMWMap[NUM_UMWMAPS];

// The cooking tables' gross POS of a record's code; -1 for an unknown code.
CookTableGrossPOS cvtUDPos(const std::string& posCode);
// The cooking gross POS of the first base-form row of the classification; -1 when none.
CookTableGrossPOS GetCookTableGrossPOS(int grossPOS, int verbSubtype, int prepType, int adjSubtype);

// The missing-word assignment of a key the user dictionary uses: English POS, feature texts,
// Japanese POS, p-value; false (nothing touched) for a key not in the table.
bool ReadUserDictMWRow(POS_E_Source* pos, FeatureSets_E_Source* features, POS_J_Target* jpos, std::int16_t* pValue,
                       const char* key);

// The entry-group kind, form slot, transitivity (0 trans, 1 intr, 2 either) and preposition use
// of a record's code; false for an unknown code.
bool DecodeUDPos(const std::string& posCode, int* kind, int* slot, int* transitivity, int* prepUse);
// The code of a kind and slot, or an empty text.
std::string EncodeUDPos(int kind, int slot, int transitivity, int prepUse);

// The white space that separates the words of an entry's forms.
inline bool IsSpaceByte(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace ud35
