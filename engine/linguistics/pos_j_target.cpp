/*
 * Translates a Japanese part of speech between its table code, its external number, its
 * user-dictionary identifier and its gross class. The name is the hub: a conversion first gets the
 * name for its input, then looks that name up in the generated name table, fJPOSMap or kJPOSStrs,
 * or tests its prefix. The number and gross-class conversions keep their answers in function-local
 * memos, while the work itself sits in the Compute functions the memos call. The lookups need
 * whole names to agree, so a name changed in one table must change in the others too.
 */
#include "engine/linguistics/pos_j_target.h"

#include "engine/linguistics/AsciiLetters.h"
#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/NumberMemo.h"

#include <cstring>
#include <string>

// The generator checks the count, so the database is ready before any static initialiser runs.
const NameTable gTargetPOSDatabase{kJ_Target_POSNames, kNumTargetPOS};

// "OTHER" and "SUPPRESS" name no part of speech; "AuxWill" leaves the engine suppressed too.
const JPOSMapRow fJPOSMap[kNumJPOSMapRows] = {
    {1, "OTHER"}, {2, "SUPPRESS"}, {11, "N"}, {21, "ADV"}, {31, "VCb"}, {32, "VCg"}, {33, "VCik"},
    {34, "VCk"}, {35, "VCm"}, {36, "VCn"}, {37, "VCr"}, {38, "VCs"}, {39, "VCt"}, {40, "VCw"}, {41, "VCww"},
    {42, "VV"}, {43, "Vku"}, {44, "Vsu"}, {45, "Vsus"}, {46, "Vsuse"}, {47, "Vzu"}, {101, "ADJ"},
    {102, "ADJDAcb"}, {103, "ADJDAcg"}, {104, "ADJDAcm"}, {105, "ADJDAcn"}, {106, "ADJDAdecb"},
    {107, "ADJDAdecg"}, {108, "ADJDAdecm"}, {109, "ADJDAdecn"}, {110, "ADJDAdecb2"}, {111, "ADJDAdecg2"},
    {112, "ADJDAdecm2"}, {113, "ADJDAdecn2"}, {114, "ADJRUTAcr"}, {115, "ADJRUTAcw"}, {116, "ADJRUTAsu"},
    {117, "ADJRUTAvv"}, {118, "ADJTAck"}, {119, "ADJTAcr"}, {120, "ADJTAcs"}, {121, "ADJTAct"},
    {122, "ADJTAcw"}, {123, "ADJTAku"}, {124, "ADJTAsu"}, {125, "ADJTAsus"}, {126, "ADJTAteck"},
    {127, "ADJTAtecr"}, {128, "ADJTAtecs"}, {129, "ADJTAtect"}, {130, "ADJTAtecw"}, {131, "ADJTAteku"},
    {132, "ADJTAtesu"}, {133, "ADJTAtesus"}, {134, "ADJTAtevv"}, {135, "ADJTAteck2"}, {136, "ADJTAtecr2"},
    {137, "ADJTAtecs2"}, {138, "ADJTAtect2"}, {139, "ADJTAtecw2"}, {140, "ADJTAteku2"}, {141, "ADJTAtesu2"},
    {142, "ADJTAtesus2"}, {143, "ADJTAtevv2"}, {144, "ADJTAvv"}, {145, "NAbeki"}, {146, "NAna"},
    {147, "NAnano"}, {148, "NAno"}, {149, "VADJcik"}, {150, "VADJck"}, {151, "VADJcm"}, {152, "VADJcr"},
    {153, "VADJcs"}, {154, "VADJct"}, {155, "VADJcw"}, {156, "VADJku"}, {157, "VADJsu"}, {158, "VADJsus"},
    {159, "VADJvv"}, {171, "ADJTAcik"}, {172, "ADJTAtecik"}, {173, "ADJTAtecik2"}, {174, "NAzero"},
    {2, "AuxWill"},
};

// The position fixes the identifier, which is the index plus one: ":ADJ" is 1, ":N" is 47 and
// ":CONJ" is 63. Inserting or reordering entries would give existing identifiers another meaning.
const char* const kJPOSStrs[kNumJPOSIDs] = {
    ":ADJ", ":ADJTAteku", ":ADJTAtesu", ":ADJTAtecs", ":ADJTAteck", ":ADJTAtevv", ":ADJDAdecg", ":ADJDAdecm",
    ":ADJDAdecb", ":ADJDAdecn", ":ADJTAtecr", ":ADJTAtect", ":ADJTAtecik", ":ADJTAtecw", ":VCww", ":ADJTAku",
    ":ADJTAsu", ":ADJTAcs", ":ADJTAck", ":ADJTAvv", ":ADJDAcg", ":ADJDAcm", ":ADJDAcb", ":ADJDAcn",
    ":ADJTAcr", ":ADJTAct", ":ADJTAcik", ":ADJTAcw", ":VADJcr", ":VADJvv", ":VADJku", ":VADJcik", ":VADJzu",
    ":VADJsu", ":VADJck", ":VADJcb", ":VADJcg", ":VADJcm", ":VADJcn", ":VADJcs", ":VADJct", ":VADJcw",
    ":NAna", ":NAno", ":NAbeki", ":ADV", ":N", ":VV", ":Vku", ":VCik", ":VCr", ":Vsu", ":Vzu", ":VCk", ":VCb",
    ":VCg", ":VCm", ":VCn", ":VCs", ":VCt", ":VCw", ":DET", ":CONJ",
};

namespace {

using ascii_letters::startsWith;

}  // namespace

const char* POS_J_TargetName(unsigned code) { return gTargetPOSDatabase.Name(code); }

POS_J_Target FindPOS_J_Target(const char* name) {
    const NameIndex index{gTargetPOSDatabase, kJ_Target_POSNameSlots, NameSlotCount(kNumTargetPOS)};
    return POS_J_Target(index.Find(name));
}

namespace {

JPOSN ComputeJPOSStrToN(POS_J_Target pos) {
    const char* name = POS_J_TargetName(pos);
    if (!name) return 0;
    // Every name containing DUMMY shares the SUPPRESS row and so gives 2.
    if (std::strstr(name, "DUMMY")) name = "SUPPRESS";
    for (const JPOSMapRow& row : fJPOSMap)
        if (std::strcmp(row.name, name) == 0) return row.number;
    // A name without a row gives 0, the same answer as a code outside the name table.
    return 0;
}

POS_J_Target ComputeJPOSNToStr(JPOSN number) {
    // The first row with the number wins. Number 2 stands in two rows, SUPPRESS near the top and
    // AuxWill at the end, so 2 comes back as SUPPRESS; moving the AuxWill row up would change
    // that.
    for (const JPOSMapRow& row : fJPOSMap)
        if (row.number == number) return FindPOS_J_Target(row.name);
    return FindPOS_J_Target("");
}

// Declared ahead because FindGrossJPOS calls it before its definition; both unnamed namespace
// blocks are the same namespace.
int ComputeFindGrossJPOS(POS_J_Target pos);

}  // namespace

JPOSN JPOSStrToN(POS_J_Target pos) {
    static NumberMemo<kNumTargetPOS> memo;
    return memo.Get(pos, [pos] { return ComputeJPOSStrToN(pos); });
}

POS_J_Target JPOSNToStr(JPOSN number) {
    // The numbers in fJPOSMap end at 174, below the 256 given here.
    static NumberMemo<256> memo;
    return POS_J_Target(memo.Get(number, [number] { return static_cast<std::int32_t>(ComputeJPOSNToStr(number)); }));
}

JPOSID JPOSIDFromStr(const char* name) {
    // The colon takes part in the comparison, so ":N" gives 47 but "N" gives 0. The name must not
    // be null.
    for (int i = 0; i < kNumJPOSIDs; ++i)
        if (std::strcmp(kJPOSStrs[i], name) == 0) return static_cast<JPOSID>(i + 1);
    return 0;
}

// The result points into the static table past the colon, so the caller must not free it. Zero and
// identifiers above 63 give an empty text.
const char* JPOSStrFromID(JPOSID id) { return id >= 1 && id <= kNumJPOSIDs ? kJPOSStrs[id - 1] + 1 : ""; }

POS_J_Target POS_J_TargetFromJPOSID(JPOSID id) { return FindPOS_J_Target(JPOSStrFromID(id)); }

int FindGrossJPOS(POS_J_Target pos) {
    static NumberMemo<kNumTargetPOS> memo;
    return memo.Get(pos, [pos] { return ComputeFindGrossJPOS(pos); });
}

namespace {

int ComputeFindGrossJPOS(POS_J_Target pos) {
    const char* name = POS_J_TargetName(pos);
    if (!name) return 6;
    // Must come before the test for a leading V, or VADJcr and its like would count as verbs.
    if (startsWith(name, "VADJ")) return 3;
    if (name[0] == 'V') return 2;
    if (startsWith(name, "NA") || startsWith(name, "ADJ")) return 3;
    if (startsWith(name, "ADV")) return 4;
    // An exact match, since a prefix test would also take names starting with Nom, which belong to
    // class 5 below.
    if (std::strcmp(name, "N") == 0) return 1;
    if (startsWith(name, "PostP") || startsWith(name, "Acc") || startsWith(name, "Nom")) return 5;
    return 6;
}

}  // namespace
