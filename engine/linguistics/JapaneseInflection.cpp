/*
 * Builds two inflection tables, one for verbs and one for adjective-like words, and uses them to
 * turn a cooked translation into kana in a requested grammatical form. The verb table is spelled
 * out cell by cell, while most adjective rows are computed from it through a rule that names a
 * verb form and a tail. GetAWSet builds both tables on first use, and CreateInflectedTranslation
 * picks a row by the Japanese POS number and a column by the form name, then edits the text before
 * its hyphen and appends the ending. The copula has its own pair of conversions between surface
 * and internal spelling. They share lastform, so converting from the surface first lets the way
 * back restore the same spelling.
 */
#include "engine/linguistics/JapaneseInflection.h"

#include "engine/linguistics/JapaneseCooking.h"
#include "engine/linguistics/pkana.h"
#include "engine/tokens/dbcsval.h"

#include <cstring>
#include <memory>
#include <string_view>

// Row of kAltWordDearu matched by the latest MaybeVCrFromSurface call, or -1 if it matched none.
// Several surface spellings share one internal form, so without this row the way back could not
// tell them apart.
int lastform = -1;

// Each row pairs a surface ending with its internal form. Both conversions take the first row
// whose text ends the input, so order matters twice. A longer surface must precede its own tail:
// "dearimaseNdesita" stands before "desita". Among rows with the same internal form, the first is
// the default spelling: "dear-u" becomes "da", because that row stands before "dearu".
const CopulaForm kAltWordDearu[kNumCopulaForms] = {
    {"dehanaiyouni", "dear-anaiyouni"},
    {"dehaarimaseNdesita", "dear-imaseNdesita"},
    {"denaiyounisitekudasai", "dear-anaiyounisitekudasai"},
    {"dearimaseNdesita", "dear-imaseNdesita"},
    {"ziyaarimaseNdesita", "dear-imaseNdesita"},
    {"zyaarimaseNdesita", "dear-imaseNdesita"},
    {"ziaarimaseNdesita", "dear-imaseNdesita"},
    {"desu", "dear-imasu"},
    {"desita", "dear-imasita"},
    {"desyou", "dear-imasyou"},
    {"denaiyouni", "dear-anaiyouni"},
    {"dehanaiyouni", "dear-anaiyouni"},
    {"dehanai", "dear-anai"},
    {"denai", "dear-anai"},
    {"zyanaiyouni", "dear-anaiyouni"},
    {"ziyanaiyouni", "dear-anaiyouni"},
    {"zianaiyouni", "dear-anaiyouni"},
    {"zyanai", "dear-anai"},
    {"ziyanai", "dear-anai"},
    {"zianai", "dear-anai"},
    {"dehana", "dear-ana"},
    {"dena", "dear-ana"},
    {"ziyana", "dear-ana"},
    {"zyana", "dear-ana"},
    {"ziana", "dear-ana"},
    {"dehaarimaseN", "dear-imaseN"},
    {"ziyaarimaseN", "dear-imaseN"},
    {"ziaarimaseN", "dear-imaseN"},
    {"zyaarimaseN", "dear-imaseN"},
    {"dehanaku", "dear-anaku"},
    {"zyanaku", "dear-anaku"},
    {"ziyanaku", "dear-anaku"},
    {"zianaku", "dear-anaku"},
    {"dehanakute", "dear-anakute"},
    {"denakute", "dear-anakute"},
    {"zyananakute", "dear-anakute"},
    {"ziyananakute", "dear-anakute"},
    {"ziananakute", "dear-anakute"},
    {"dehanakaQta", "dear-anakaQta"},
    {"denakaQta", "dear-anakaQta"},
    {"zyanakaQta", "dear-anakaQta"},
    {"ziyanakaQta", "dear-anakaQta"},
    {"zianakaQta", "dear-anakaQta"},
    {"daQta", "deaQ-ta"},
    {"de", "dear-i"},
    {"da", "dear-u"},
    {"dearuyounisimasyou", "dear-uyounisimasyou"},
    {"dearu", "dear-u"},
    {"dearimasyou", "dear-imasyou"},
    {"deaQta", "deaQ-ta"},
};

namespace {

// The copula conversions leave text of every other class number unchanged.
constexpr JPOSN kCopulaJPOSN = 37;  // "VCr"

// These counts size the tables and bound the loops over them, so a new form, row or rule needs its
// count raised together with every table that uses it.
constexpr int kVerbFormCount = 13;
constexpr int kVerbRowCount = 17;
constexpr int kAdjFormCount = 42;
constexpr int kRuleCount = 5;

// The tables hold their texts in place: tables of pointers would be rewritten by the loader at
// every start of the program.
constexpr std::size_t kFormNameSize = 16;
// The order here is the column order of the cells in kVerbRows. kRuleCells refers to these names
// by spelling, and buildVerbSet treats column 3 specially, so moving a name means moving the cells
// as well.
const char kVerbFormNames[kVerbFormCount][kFormNameSize] = {"Present", "Past",    "Cont",   "Gerund",       "Passive",
                                                    "Cause",   "Neg",     "Cohort", "Imper",        "Imper-IP",
                                                    "Imper-Neg-IP", "Cohort-P", "Polite"};

// The sizes include the terminating zero: "imasyou" fills the ending completely, and a longer
// ending will not compile until the array grows.
struct VerbCell {
    char stem[4];
    char ending[8];
};
// For class 34 the Past cell is "i" and "ta": a cooked text ending in "k-" has its k overwritten
// by i and then gets ta, which gives "i-ta". An empty stem leaves the text before the hyphen
// alone.
struct VerbRow {
    JPOSN number;
    VerbCell cells[kVerbFormCount];
};
// The verb form supplies the stem and the first part of the ending, and the tail is added after
// it. The form name must be spelled exactly as in kVerbFormNames.
struct RuleCell {
    char verbForm[kFormNameSize];
    char tail[12];
};

// Verb set: one row per inflection class, one cell (stem replacement, ending) per form.
const VerbRow kVerbRows[kVerbRowCount] = {
    {42, {{"", "ru"}, {"", "ta"}, {"", "te"}, {"", ""}, {"", "rare"}, {"", "sase"}, {"", "na"}, {"", "you"}, {"", "nasa"}, {"", "ro"}, {"", "runa"}, {"", "masyou"}, {"", "ma"}}},  // VV
    {43, {{"u", "ru"}, {"i", "ta"}, {"i", "te"}, {"i", ""}, {"o", "rare"}, {"o", "sase"}, {"o", "na"}, {"o", "you"}, {"i", "nasa"}, {"o", "i"}, {"u", "runa"}, {"i", "masyou"}, {"i", "ma"}}},  // Vku
    {44, {{"su", "ru"}, {"si", "ta"}, {"si", "te"}, {"si", ""}, {"sa", "re"}, {"sa", "se"}, {"si", "na"}, {"si", "you"}, {"si", "nasa"}, {"si", "ro"}, {"su", "runa"}, {"si", "masyou"}, {"si", "ma"}}},  // Vsu
    {45, {{"s", "uru"}, {"s", "ita"}, {"s", "ite"}, {"s", "i"}, {"s", "are"}, {"s", "ase"}, {"s", "ana"}, {"s", "iyou"}, {"s", "inasa"}, {"s", "iro"}, {"s", "uruna"}, {"s", "imasyou"}, {"s", "ima"}}},  // Vsus
    {46, {{"su", "ru"}, {"si", "ta"}, {"si", "te"}, {"si", ""}, {"se", "rare"}, {"si", "sase"}, {"si", "na"}, {"si", "you"}, {"si", "nasa"}, {"si", "ro"}, {"su", "runa"}, {"si", "masyou"}, {"si", "ma"}}},  // Vsuse
    {47, {{"zu", "ru"}, {"zi", "ta"}, {"zi", "te"}, {"zi", ""}, {"zi", "rare"}, {"zi", "sase"}, {"zi", "na"}, {"zi", "you"}, {"zi", "nasa"}, {"zi", "ro"}, {"zu", "runa"}, {"zi", "masyou"}, {"zi", "ma"}}},  // Vzu
    {34, {{"k", "u"}, {"i", "ta"}, {"i", "te"}, {"k", "i"}, {"k", "are"}, {"k", "ase"}, {"k", "ana"}, {"k", "ou"}, {"k", "inasa"}, {"k", "e"}, {"k", "una"}, {"k", "imasyou"}, {"k", "ima"}}},  // VCk
    {33, {{"k", "u"}, {"Q", "ta"}, {"Q", "te"}, {"k", "i"}, {"k", "are"}, {"k", "ase"}, {"k", "ana"}, {"k", "ou"}, {"k", "inasa"}, {"k", "e"}, {"k", "una"}, {"k", "imasyou"}, {"k", "ima"}}},  // VCik
    {32, {{"g", "u"}, {"i", "da"}, {"i", "de"}, {"g", "i"}, {"g", "are"}, {"g", "ase"}, {"g", "ana"}, {"g", "ou"}, {"g", "inasa"}, {"g", "e"}, {"g", "una"}, {"g", "imasyou"}, {"g", "ima"}}},  // VCg
    {38, {{"s", "u"}, {"s", "ita"}, {"s", "ite"}, {"s", "i"}, {"s", "are"}, {"s", "ase"}, {"s", "ana"}, {"s", "ou"}, {"s", "inasa"}, {"s", "e"}, {"s", "una"}, {"s", "imasyou"}, {"s", "ima"}}},  // VCs
    {39, {{"t", "u"}, {"Q", "ta"}, {"Q", "te"}, {"t", "i"}, {"t", "are"}, {"t", "ase"}, {"t", "ana"}, {"t", "ou"}, {"t", "inasa"}, {"t", "e"}, {"t", "una"}, {"t", "imasyou"}, {"t", "ima"}}},  // VCt
    {36, {{"n", "u"}, {"N", "da"}, {"N", "de"}, {"n", "i"}, {"n", "are"}, {"n", "ase"}, {"n", "ana"}, {"n", "ou"}, {"n", "inasa"}, {"n", "e"}, {"n", "una"}, {"n", "imasyou"}, {"n", "ima"}}},  // VCn
    {31, {{"b", "u"}, {"N", "da"}, {"N", "de"}, {"b", "i"}, {"b", "are"}, {"b", "ase"}, {"b", "ana"}, {"b", "ou"}, {"b", "inasa"}, {"b", "e"}, {"b", "una"}, {"b", "imasyou"}, {"b", "ima"}}},  // VCb
    {35, {{"m", "u"}, {"N", "da"}, {"N", "de"}, {"m", "i"}, {"m", "are"}, {"m", "ase"}, {"m", "ana"}, {"m", "ou"}, {"m", "inasa"}, {"m", "e"}, {"m", "una"}, {"m", "imasyou"}, {"m", "ima"}}},  // VCm
    {37, {{"r", "u"}, {"Q", "ta"}, {"Q", "te"}, {"r", "i"}, {"r", "are"}, {"r", "ase"}, {"r", "ana"}, {"r", "ou"}, {"r", "inasa"}, {"r", "e"}, {"r", "una"}, {"r", "imasyou"}, {"r", "ima"}}},  // VCr
    {40, {{"w", "u"}, {"Q", "ta"}, {"Q", "te"}, {"w", "i"}, {"w", "are"}, {"w", "ase"}, {"w", "ana"}, {"w", "ou"}, {"w", "inasa"}, {"w", "e"}, {"w", "una"}, {"w", "imasyou"}, {"w", "ima"}}},  // VCw
    {41, {{"w", "u"}, {"w", "uta"}, {"w", "ute"}, {"w", "i"}, {"w", "are"}, {"w", "ase"}, {"w", "ana"}, {"w", "ou"}, {"w", "inasa"}, {"w", "e"}, {"w", "una"}, {"w", "imasyou"}, {"w", "ima"}}},  // VCww
};

// How each adjective-like form is made from the verb set under each rule: a verb form and a tail.
const RuleCell kRuleCells[kAdjFormCount][kRuleCount] = {
    {{"Present", ""}, {"Past", ""}, {"Past", ""}, {"Cont", "iru"}, {"Cont", "iru"}},  // Attributive
    {{"Present", ""}, {"Present", ""}, {"Cont", "iru"}, {"Cont", "iru"}, {"Cont", "iru"}},  // Present
    {{"Present", ""}, {"Present", ""}, {"Cont", "iru"}, {"Cont", "iru"}, {"Cont", "iru"}},  // Present-IP
    {{"Polite", "su"}, {"Polite", "su"}, {"Cont", "imasu"}, {"Cont", "imasu"}, {"Cont", "imasu"}},  // Present-P
    {{"Past", ""}, {"Past", ""}, {"Cont", "ita"}, {"Cont", "ita"}, {"Past", ""}},  // Past
    {{"Past", ""}, {"Past", ""}, {"Cont", "ita"}, {"Cont", "ita"}, {"Past", ""}},  // Past-IP
    {{"Polite", "sita"}, {"Polite", "sita"}, {"Cont", "imasita"}, {"Cont", "imasita"}, {"Polite", "sita"}},  // Past-P
    {{"Past", ""}, {"Past", ""}, {"Cont", "ita"}, {"Cont", "ita"}, {"Cont", "it"}},  // Perfect
    {{"Polite", "sita"}, {"Polite", "sita"}, {"Cont", "imasita"}, {"Cont", "imasita"}, {"Cont", "imasita"}},  // Perfect-P
    {{"Cont", ""}, {"Cont", ""}, {"Cont", "ite"}, {"Cont", "ite"}, {"Cont", ""}},  // Cont
    {{"Gerund", ""}, {"Gerund", ""}, {"Gerund", ""}, {"Gerund", ""}, {"Gerund", ""}},  // Gerund
    {{"Present", "youni"}, {"Present", "youni"}, {"Cont", "iruyouni"}, {"Cont", "iruyouni"}, {"Cont", "iruyouni"}},  // LookGerund
    {{"Gerund", ""}, {"Gerund", ""}, {"Gerund", ""}, {"Gerund", ""}, {"Gerund", ""}},  // Gerund-Co
    {{"Cause", ""}, {"Cause", ""}, {"Cause", ""}, {"Cause", ""}, {"Cause", ""}},  // Cause
    {{"Cause", "teoi"}, {"Cause", "teoi"}, {"Cause", "teoi"}, {"Cause", "teoi"}, {"Cause", "teoi"}},  // LetCauseoi
    {{"Cause", "teok"}, {"Cause", "teok"}, {"Cause", "teok"}, {"Cause", "teok"}, {"Cause", "teok"}},  // LetCauseok
    {{"Neg", ""}, {"Neg", ""}, {"Cont", "ina"}, {"Cont", "ina"}, {"Cont", "ina"}},  // Neg
    {{"Gerund", "hasina"}, {"Cont", "haina"}, {"Cont", "haina"}, {"Cont", "haina"}, {"Cont", "haina"}},  // Negha
    {{"Gerund", "hasimaseN"}, {"Cont", "haimaseN"}, {"Cont", "haimaseN"}, {"Cont", "haimaseN"}, {"Cont", "haimaseN"}},  // Negha-P
    {{"Neg", ""}, {"Neg", ""}, {"Cont", "ina"}, {"Cont", "ina"}, {"Cont", "ina"}},  // Neg-IP
    {{"Polite", "seN"}, {"Polite", "seN"}, {"Cont", "imaseN"}, {"Cont", "imaseN"}, {"Cont", "imaseN"}},  // Neg-P
    {{"Cohort", ""}, {"Cohort", ""}, {"Cohort", ""}, {"Cohort", ""}, {"Cohort", ""}},  // Cohort
    {{"Cohort", "to"}, {"Cohort", "to"}, {"Cohort", "to"}, {"Cohort", "to"}, {"Cohort", "to"}},  // Cohortto
    {{"Cohort-P", ""}, {"Cohort-P", ""}, {"Cohort-P", ""}, {"Cohort-P", ""}, {"Cohort-P", ""}},  // Cohort-P
    {{"Neg", "iyouni"}, {"Neg", "iyouni"}, {"Neg", "iyouni"}, {"Neg", "iyouni"}, {"Neg", "iyouni"}},  // Cohort-Neg
    {{"Neg", "iyouni"}, {"Neg", "iyouni"}, {"Neg", "iyouni"}, {"Neg", "iyouni"}, {"Neg", "iyouni"}},  // Cohort-Neg-IP
    {{"Imper", "i"}, {"Imper", "i"}, {"Imper", "i"}, {"Imper", "i"}, {"Imper", "i"}},  // Imper
    {{"Imper-IP", ""}, {"Imper-IP", ""}, {"Imper-IP", ""}, {"Imper-IP", ""}, {"Imper-IP", ""}},  // Imper-IP
    {{"Cont", "kudasai"}, {"Cont", "kudasai"}, {"Cont", "kudasai"}, {"Cont", "kudasai"}, {"Cont", "kudasai"}},  // Imper-P
    {{"Cont", "haike"}, {"Cont", "haike"}, {"Cont", "haike"}, {"Cont", "haike"}, {"Cont", "haike"}},  // Imper-Neg
    {{"Imper-Neg-IP", ""}, {"Imper-Neg-IP", ""}, {"Imper-Neg-IP", ""}, {"Imper-Neg-IP", ""}, {"Imper-Neg-IP", ""}},  // Imper-Neg-IP
    {{"Neg", "idekudasai"}, {"Neg", "idekudasai"}, {"Neg", "idekudasai"}, {"Neg", "idekudasai"}, {"Neg", "idekudasai"}},  // Imper-Neg-P
    {{"Present", ""}, {"Present", ""}, {"Present", ""}, {"Present", ""}, {"Present", ""}},  // D-Present
    {{"Past", ""}, {"Past", ""}, {"Past", ""}, {"Past", ""}, {"Past", ""}},  // D-Past
    {{"Cont", ""}, {"Cont", ""}, {"Cont", ""}, {"Cont", ""}, {"Cont", ""}},  // D-Cont
    {{"Gerund", ""}, {"Gerund", ""}, {"Gerund", ""}, {"Gerund", ""}, {"Gerund", ""}},  // D-Gerund
    {{"Neg", ""}, {"Neg", ""}, {"Neg", ""}, {"Neg", ""}, {"Neg", ""}},  // D-Neg
    {{"Cohort", ""}, {"Cohort", ""}, {"Cohort", ""}, {"Cohort", ""}, {"Cohort", ""}},  // D-Cohort
    {{"Imper", "i"}, {"Imper", "i"}, {"Imper", "i"}, {"Imper", "i"}, {"Imper", "i"}},  // D-Imper
    {{"Imper-IP", ""}, {"Imper-IP", ""}, {"Imper-IP", ""}, {"Imper-IP", ""}, {"Imper-IP", ""}},  // D-Imper-IP
    {{"Imper-Neg-IP", ""}, {"Imper-Neg-IP", ""}, {"Imper-Neg-IP", ""}, {"Imper-Neg-IP", ""}, {"Imper-Neg-IP", ""}},  // D-Imp-Neg-IP
    {{"Polite", ""}, {"Polite", ""}, {"Polite", ""}, {"Polite", ""}, {"Polite", ""}},  // D-Polite
};

// True adjectives (row "ADJ") and adjectival nouns with na (row "NAna"): endings by form.
const char* const kAdjEndings[kAdjFormCount] = {"i", "i", "i", "idesu", "kaQta", "kaQta", "kaQtadesu", "kaQta", "kaQtadesu", "kute", "ku", "ku", "ku", "kusi", "kusaseteoi", "kusaseteok", "kuna", "kuhana", "kuhaarimaseN", "kuna", "kuarimaseN", "kuarou", "kuarouto", "kusimasyou", "kunaiyouni", "kunaiyouni", "kuarinasai", "kuare", "kuaQtekudasai", "kuaQtehaike", "kuaruna", "kuaQtehaikemaseN", "kunaru", "kunaQta", "kunaQte", "kuari", "kunarana", "kunarou", "kunarinasai", "kunare", "kunaruna", "kunarima"};
// Used whole by the NAna rows, and as the base of the NAno, NAzero and NAbeki rows, which replace
// only some of its forms.
const char* const kNAnaEndings[kAdjFormCount] = {"na", "dearu", "da", "desu", "deaQta", "daQta", "desita", "deaQta", "desita", "de", "ni", "ni", "de", "nisi", "nisaseteoi", "nisaseteok", "dena", "dehana", "dehaarimaseN", "zyana", "dearimaseN", "dearou", "dearouto", "nisimasyou", "denaiyouni", "zyanaiyouni", "dearinasai", "deare", "deaQtekudasai", "deaQtehaike", "dearuna", "deaQtehaikemaseN", "ninaru", "ninaQta", "ninaQte", "deari", "ninarana", "ninarou", "ninarinasai", "ninare", "ninaruna", "ninarima"};
// Column order of the adjective set and of kRuleCells, kAdjEndings and kNAnaEndings. The names
// beginning with D- must stay together at the end, since adjFlags recognises them by position from
// "D-Present" on.
const char kAdjFormNames[kAdjFormCount][kFormNameSize] = {"Attributive", "Present", "Present-IP", "Present-P", "Past", "Past-IP", "Past-P", "Perfect", "Perfect-P", "Cont", "Gerund", "LookGerund", "Gerund-Co", "Cause", "LetCauseoi", "LetCauseok", "Neg", "Negha", "Negha-P", "Neg-IP", "Neg-P", "Cohort", "Cohortto", "Cohort-P", "Cohort-Neg", "Cohort-Neg-IP", "Imper", "Imper-IP", "Imper-P", "Imper-Neg", "Imper-Neg-IP", "Imper-Neg-P", "D-Present", "D-Past", "D-Cont", "D-Gerund", "D-Neg", "D-Cohort", "D-Imper", "D-Imper-IP", "D-Imp-Neg-IP", "D-Polite"};

// The values are column numbers in kRuleCells, so their order must match the order of the cells
// there.
enum Rule { VADJ, ADJRUTA, ADJTA, ADJTAte, ADJTAte2 };
// Selects the branch of buildAdjectiveSet that fills a row: the first five take fixed endings,
// ByRule computes each form under one rule, and Mixed switches between two rules by form.
enum RowKind { Adjective, NAna, NAno, NAzero, NAbeki, ByRule, Mixed };

// The rows of the adjective-like set in table order: how each is made and, for the rows made
// from the verb set, the rule and the verb class.
struct AdjRowRecipe {
    // Zero marks a row without a class number. CreateInflectedTranslation never looks up number 0,
    // so it cannot select such a row.
    JPOSN number;
    RowKind kind;
    // Read only for ByRule and Mixed rows; the other kinds carry VADJ as a filler.
    Rule rule;
    // One of the class numbers in kVerbRows, or 0 where the row is not made from a verb.
    JPOSN verbClass;
};

// These must equal the numbers in kVerbRows. A value without a row there would silently inflect as
// class 42, the fallback of verbRow.
constexpr JPOSN VV = 42, Vku = 43, Vsu = 44, Vsus = 45, Vzu = 47, VCk = 34, VCik = 33, VCg = 32, VCs = 38,
                VCt = 39, VCn = 36, VCb = 31, VCm = 35, VCr = 37, VCw = 40;

// The position in this list becomes the row number in the adjective set, and a look-up by class
// number takes the first row that has it.
const AdjRowRecipe kAdjRows[] = {
    {101, Adjective, VADJ, 0},    {146, NAna, VADJ, 0},        {147, NAna, VADJ, 0},        {148, NAno, VADJ, 0},
    {174, NAzero, VADJ, 0},       {145, NAbeki, VADJ, 0},      {159, ByRule, VADJ, VV},     {156, ByRule, VADJ, Vku},
    {157, ByRule, VADJ, Vsu},     {158, ByRule, VADJ, Vsus},   {0, ByRule, VADJ, VCb},      {0, ByRule, VADJ, VCg},
    {150, ByRule, VADJ, VCk},     {149, ByRule, VADJ, VCik},   {151, ByRule, VADJ, VCm},    {0, ByRule, VADJ, VCn},
    {0, ByRule, VADJ, Vzu},       {152, ByRule, VADJ, VCr},    {153, ByRule, VADJ, VCs},    {154, ByRule, VADJ, VCt},
    {155, ByRule, VADJ, VCw},     {117, ByRule, ADJRUTA, VV},  {116, ByRule, ADJRUTA, Vsu}, {114, ByRule, ADJRUTA, VCr},
    {115, ByRule, ADJRUTA, VCw},  {0, Mixed, ADJTAte, VCk},    {103, ByRule, ADJTA, VCg},   {102, ByRule, ADJTA, VCb},
    {104, ByRule, ADJTA, VCm},    {105, ByRule, ADJTA, VCn},   {107, ByRule, ADJTAte, VCg}, {106, ByRule, ADJTAte, VCb},
    {108, ByRule, ADJTAte, VCm},  {109, ByRule, ADJTAte, VCn}, {144, ByRule, ADJTA, VV},    {123, ByRule, ADJTA, Vku},
    {124, ByRule, ADJTA, Vsu},    {125, ByRule, ADJTA, Vsus},  {171, ByRule, ADJTA, VCik},  {118, ByRule, ADJTA, VCk},
    {119, ByRule, ADJTA, VCr},    {120, ByRule, ADJTA, VCs},   {121, ByRule, ADJTA, VCt},   {122, ByRule, ADJTA, VCw},
    {134, ByRule, ADJTAte, VV},   {131, ByRule, ADJTAte, Vku}, {132, ByRule, ADJTAte, Vsu}, {133, ByRule, ADJTAte, Vsus},
    {172, ByRule, ADJTAte, VCik}, {126, ByRule, ADJTAte, VCk}, {127, ByRule, ADJTAte, VCr}, {128, ByRule, ADJTAte, VCs},
    {129, ByRule, ADJTAte, VCt},  {130, ByRule, ADJTAte, VCw}, {111, ByRule, ADJTAte2, VCg}, {110, ByRule, ADJTAte2, VCb},
    {112, ByRule, ADJTAte2, VCm}, {113, ByRule, ADJTAte2, VCn}, {143, ByRule, ADJTAte2, VV},  {140, ByRule, ADJTAte2, Vku},
    {141, ByRule, ADJTAte2, Vsu}, {142, ByRule, ADJTAte2, Vsus}, {173, ByRule, ADJTAte2, VCik}, {135, ByRule, ADJTAte2, VCk},
    {136, ByRule, ADJTAte2, VCr}, {137, ByRule, ADJTAte2, VCs}, {138, ByRule, ADJTAte2, VCt}, {139, ByRule, ADJTAte2, VCw},
};
// Stops the build when a recipe is added or dropped without this count being changed on purpose.
static_assert(std::size(kAdjRows) == 68);

// This overload takes arrays of pointers, as a finished AWSet holds them; the other takes the
// in-place name tables. Both compare whole names with case and give -1 for an unknown one.
int formIndex(const char* const* names, int count, std::string_view name) {
    for (int i = 0; i < count; ++i)
        if (name == names[i]) return i;
    return -1;
}
int formIndex(const char (*names)[kFormNameSize], int count, std::string_view name) {
    for (int i = 0; i < count; ++i)
        if (name == names[i]) return i;
    return -1;
}

// An unknown number yields the first row, class 42, so the returned reference is always valid.
const VerbRow& verbRow(JPOSN number) {
    for (const VerbRow& row : kVerbRows)
        if (row.number == number) return row;
    return kVerbRows[0];
}

// The verb form each adjective form takes under each rule, by number.
struct RuleVerbForms {
    // Holds column numbers of kVerbRows. A misspelt form name in kRuleCells would leave -1 here,
    // and ruleCell indexes with the value unchecked.
    int at[kAdjFormCount][kRuleCount];
    // Resolves the names once per build, so that ruleCell need not compare strings again for each
    // row that shares a rule.
    RuleVerbForms() {
        for (int f = 0; f < kAdjFormCount; ++f)
            for (int r = 0; r < kRuleCount; ++r) at[f][r] = formIndex(kVerbFormNames, kVerbFormCount, kRuleCells[f][r].verbForm);
    }
};

// The adjective-like cell of a form under a rule, taken from the verb set.
AWCell ruleCell(int form, Rule rule, JPOSN verbClass, const RuleVerbForms& verbForms) {
    const RuleCell& how = kRuleCells[form][rule];
    const VerbCell& verb = verbRow(verbClass).cells[verbForms.at[form][rule]];
    std::string stem = verb.stem;
    // The s of "si", "su" and "s" and the z of "zi" belong to the adjective's own stem.
    if ((verbClass == Vsu || verbClass == Vsus || verbClass == Vzu) && !stem.empty()) stem.erase(0, 1);
    return {stem, std::string(verb.ending) + how.tail, 1};
}

int adjForm(const char* name) { return formIndex(kAdjFormNames, kAdjFormCount, name); }

// The first matching test decides, so the order of the returns is part of the rule. The special
// cases by name come before the broader groups they would otherwise fall into.
std::uint16_t adjFlags(int form, JPOSN row, int firstDForm) {
    std::string_view name = kAdjFormNames[form];
    bool ip = name == "Present-IP" || name == "Past-IP" || name == "Neg-IP" || name == "Cohort-Neg-IP";
    bool perfect = name == "Perfect" || name == "Perfect-P";
    bool d = form >= firstDForm;
    // The rows built from kNAnaEndings.
    bool naRow = row == 146 || row == 147 || row == 148 || row == 174 || row == 145;
    // The ADJTA rows except those made from VCg, VCb, VCm and VCn.
    bool taRow = row == 144 || row == 123 || row == 124 || row == 125 || row == 171 || row == 118 || row == 119 ||
                 row == 120 || row == 121 || row == 122;
    const char* rowName = POS_J_TargetName(JPOSNToStr(row));
    // Rows numbered 0 are ruled out first, and the test for an empty name keeps the length minus
    // one from wrapping round.
    bool endsIn2 = row != 0 && rowName && rowName[0] && rowName[std::strlen(rowName) - 1] == '2';

    if (name == "Attributive") return naRow || taRow ? 0 : 0x4000;
    if (name == "LookGerund") return row == 101 || naRow ? 0x2001 : 1;
    if (d) return row == 101 || naRow ? 1 : 0x1001;
    // Must come before the test on ip, which would also match Past-IP and return 0x8001. These two
    // rows differ from it by lacking the lowest bit.
    if (name == "Past-IP" && (row == 120 || row == 136)) return 0x8000;
    if (ip) return naRow ? 1 : 0x8001;
    if (perfect) return endsIn2 ? 1 : 0x801;
    if (name == "Gerund-Co") return 0x401;
    return 1;
}

// The sets are large; they are built in place on the heap, once.
void buildVerbSet(AWSet& set) {
    set.formCount = kVerbFormCount;
    for (int f = 0; f < kVerbFormCount; ++f) set.formNames[f] = kVerbFormNames[f];
    set.rowCount = kVerbRowCount;
    for (int r = 0; r < kVerbRowCount; ++r) {
        set.rowJPOSN[r] = kVerbRows[r].number;
        for (int f = 0; f < kVerbFormCount; ++f) {
            const VerbCell& cell = kVerbRows[r].cells[f];
            // Gerund is the one column whose flags are 0. The test uses its position, so it has to
            // follow any change in the order of kVerbFormNames.
            set.cells[r][f] = {cell.stem, cell.ending, static_cast<std::uint16_t>(f == 3 ? 0 : 1)};  // 3: Gerund
        }
    }
}

// Fills each cell by the row's kind and then sets its flags. Row and form order follow kAdjRows
// and kAdjFormNames.
void buildAdjectiveSet(AWSet& set) {
    const RuleVerbForms verbForms;
    const int firstDForm = adjForm("D-Present");
    set.formCount = kAdjFormCount;
    for (int f = 0; f < kAdjFormCount; ++f) set.formNames[f] = kAdjFormNames[f];
    set.rowCount = static_cast<std::uint16_t>(std::size(kAdjRows));
    for (int r = 0; r < set.rowCount; ++r) {
        const AdjRowRecipe& recipe = kAdjRows[r];
        set.rowJPOSN[r] = recipe.number;
        for (int f = 0; f < kAdjFormCount; ++f) {
            std::string_view name = kAdjFormNames[f];
            // A fresh cell for every form, so the kinds with fixed endings keep an empty stem
            // replacement and leave the stem as cooked.
            AWCell cell;
            switch (recipe.kind) {
            case Adjective: cell.ending = kAdjEndings[f]; break;
            case NAna: cell.ending = kNAnaEndings[f]; break;
            // Differs from the NAna row in the attributive form alone, as does the next kind.
            case NAno: cell.ending = name == "Attributive" ? "no" : kNAnaEndings[f]; break;
            case NAzero: cell.ending = name == "Attributive" ? "" : kNAnaEndings[f]; break;
            case NAbeki:
                cell.ending = name == "Attributive"                          ? ""
                              : name == "Gerund" || name == "LookGerund"     ? "dearuyouni"
                              : name == "Cause"                              ? "dearuyounisi"
                              : name == "LetCauseoi"                         ? "dearuyounisaseteoi"
                              : name == "LetCauseok"                         ? "dearuyounisaseteok"
                              : name == "Cohort-P"                           ? "dearimasyou"
                                                                             : kNAnaEndings[f];
                break;
            case ByRule: cell = ruleCell(f, recipe.rule, recipe.verbClass, verbForms); break;
            // Six forms are taken under VADJ and the remaining ones under the recipe's own rule,
            // all from the same verb class.
            case Mixed: {
                bool likeVADJ = name == "Attributive" || name == "Cont" || name == "LookGerund" || name == "Neg" ||
                                name == "Neg-IP" || name == "Neg-P";
                cell = ruleCell(f, likeVADJ ? VADJ : recipe.rule, recipe.verbClass, verbForms);
                break;
            }
            }
            // Set after the switch for every kind, replacing whatever ruleCell put there.
            cell.formFlags = adjFlags(f, recipe.number, firstDForm);
            set.cells[r][f] = cell;
        }
    }
}

// Allocates the set first and lets the builder fill it in place, so no large object passes over
// the stack. The result is const, as it is shared by all callers of GetAWSet.
std::unique_ptr<const AWSet> makeSet(void (*build)(AWSet&)) {
    auto set = std::make_unique<AWSet>();
    build(*set);
    return set;
}

bool endsWith(const std::string& text, std::string_view tail) {
    // The length test must come first: with a shorter text the subtraction would wrap round and
    // substr would throw.
    return text.size() >= tail.size() && std::string_view(text).substr(text.size() - tail.size()) == tail;
}

// The length must not exceed the text. Callers make sure of that by testing with endsWith first.
void replaceEnd(std::string& text, std::size_t length, const char* with) {
    text.replace(text.size() - length, length, with);
}

// Replaces the bytes just before the last hyphen by the stem replacement, but never inside the
// leading run of Japanese script or the braced part: those belong to the word itself.
void replaceStem(std::string& text, const std::string& replacement) {
    // Trail bytes in Shift-JIS start at 0x40, so a byte equal to the hyphen is never half of a
    // double-byte character.
    std::size_t hyphen = text.rfind('-');
    if (hyphen == std::string::npos) return;
    std::size_t protectedEnd = 0;
    while (protectedEnd + 1 < text.size() && IsSJISLeadByte(static_cast<unsigned char>(text[protectedEnd]))) protectedEnd += 2;
    // Searches backwards from the hyphen, so a brace after it is ignored. The later of the two
    // limits then counts.
    std::size_t brace = text.rfind('}', hyphen);
    if (brace != std::string::npos && brace + 1 > protectedEnd) protectedEnd = brace + 1;
    // The first test keeps the subtraction from wrapping round. If fewer bytes lie between the
    // protected part and the hyphen than the replacement has, the text stays unchanged. "{X}k-"
    // has one free byte, so "i" gives "{X}i-"; "{X}-" has none and is left alone.
    if (hyphen < protectedEnd || hyphen - protectedEnd < replacement.size()) return;
    // Overwrites as many bytes as it inserts, so the length of the text and the place of the
    // hyphen do not change.
    text.replace(hyphen - replacement.size(), replacement.size(), replacement);
}

}  // namespace

// The first call builds both sets, whichever is asked for; the language guarantees that concurrent
// first calls build them only once. Any value other than kAWSetVerbs gives the adjective set. The
// references stay valid until the program ends.
const AWSet& GetAWSet(ePOSForAWSet which) {
    static const std::unique_ptr<const AWSet> verbs = makeSet(buildVerbSet);
    static const std::unique_ptr<const AWSet> adjectives = makeSet(buildAdjectiveSet);
    return which == kAWSetVerbs ? *verbs : *adjectives;
}

// With class 34, "{X}k-" and "Past" become "{X}i-ta", which then goes through RomajiToKana. A POS
// without a row in either set ignores the form name and yields the dictionary form instead.
std::string CreateInflectedTranslation(const std::string& cooked, POS_J_Target pos, int cookClass,
                                       const char* formName) {
    JPOSN number = JPOSStrToN(pos);
    std::string w = cooked;
    int gross = FindGrossJPOS(pos);
    // Gross class 2 uses the verb set and 3 the adjective set; any other class has no set, so no
    // row is found.
    const AWSet* set = gross == 2 ? &GetAWSet(kAWSetVerbs) : gross == 3 ? &GetAWSet(kAWSetAdjectives) : nullptr;
    int row = -1;
    // Number 0 must not be searched for, because several adjective rows carry it and the first of
    // them would match.
    if (number != 0 && set)
        for (int r = 0; r < set->rowCount && row < 0; ++r)
            if (set->rowJPOSN[r] == number) row = r;
    if (row >= 0) {
        // A missing or unknown form name falls back to column 0, which is Present for verbs and
        // Attributive for adjectives.
        int column = formName ? formIndex(set->formNames, set->formCount, formName) : 0;
        if (column < 0) column = 0;
        std::string surface = w;
        // Changes the text only for the copula's number, and only if it already ends with an
        // internal form from the table.
        if (MaybeVCrToSurface(surface, number)) w = surface;
        const AWCell& cell = set->cells[row][column];
        if (!cell.stemReplacement.empty()) replaceStem(w, cell.stemReplacement);
        // The ending goes to the very end of the text, so the cooked form is expected to end with
        // its hyphen. It is added even when replaceStem found no room and changed nothing.
        w += cell.ending;
        return RomajiToKana(w, false);
    }
    // No row was found, so the text is still exactly as cooked. A failed or empty dictionary form
    // leads to plain kana conversion of that same text.
    std::string dictionaryForm;
    if (CreateJDictForm(w, cookClass, pos, &dictionaryForm) == 0 && !dictionaryForm.empty()) return dictionaryForm;
    return RomajiToKana(w, false);
}

// Returns true only if the end of the text was replaced. After MaybeVCrFromSurface turned "zyanai"
// into "dear-anai", this gives "zyanai" back; with nothing remembered it gives "dehanai", the
// first row with that internal form. It leaves lastform as it is, so repeated calls give the same
// spelling.
bool MaybeVCrToSurface(std::string& text, JPOSN number) {
    if (number != kCopulaJPOSN) return false;
    // The remembered row wins only while the text still ends with its internal form; a text
    // that has moved on is matched afresh.
    if (lastform >= 0 && lastform < kNumCopulaForms &&
        (text.find("dear") != std::string::npos || text.find("deaQ") != std::string::npos) &&
        endsWith(text, kAltWordDearu[lastform].internal)) {
        replaceEnd(text, std::strlen(kAltWordDearu[lastform].internal), kAltWordDearu[lastform].surface);
        return true;
    }
    for (const CopulaForm& form : kAltWordDearu) {
        if (!endsWith(text, form.internal)) continue;
        replaceEnd(text, std::strlen(form.internal), form.surface);
        return true;
    }
    return false;
}

// Replaces the first matching surface ending by its internal form and remembers the row for
// MaybeVCrToSurface. Returns false, with the text unchanged, for other classes or when no ending
// fits.
bool MaybeVCrFromSurface(std::string& text, JPOSN number) {
    // Cleared before the class test, so even a call for another class forgets the earlier copula
    // spelling.
    lastform = -1;
    if (number != kCopulaJPOSN) return false;
    for (int row = 0; row < kNumCopulaForms; ++row) {
        const CopulaForm& form = kAltWordDearu[row];
        // Because the scan stops at the first hit, "dearimaseNdesita" becomes "dear-imaseNdesita".
        // If "desita" were tried earlier, the result would be "dearimaseNdear-imasita".
        if (!endsWith(text, form.surface)) continue;
        replaceEnd(text, std::strlen(form.surface), form.internal);
        lastform = row;
        return true;
    }
    return false;
}
