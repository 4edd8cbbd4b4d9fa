// Japanese parts of speech: the code POS_J_Target, the external number JPOSN, the identifier
// JPOSID of user-dictionary entries and the gross Japanese class.
#pragma once

#include "engine/linguistics/NameTable.h"

#include <cstdint>

// The index of the part of speech's name in kJ_Target_POSNames; 0 "<<BAD>>", 1 "<<UNKNOWN>>".
enum POS_J_Target : std::uint16_t {};

// The external Japanese POS number results and alternate-word records carry.
using JPOSN = std::int32_t;
// A user-dictionary entry's Japanese POS, 1 to 63; 0 for none.
using JPOSID = std::uint16_t;

extern const NameTable gTargetPOSDatabase;

// The name of a code, or null outside the table.
const char* POS_J_TargetName(unsigned code);
// The code with that name, searching from code 0; 0 when none has it.
POS_J_Target FindPOS_J_Target(const char* name);

JPOSN JPOSStrToN(POS_J_Target pos);
POS_J_Target JPOSNToStr(JPOSN number);

// The identifier of a name written with its leading colon, or 0.
JPOSID JPOSIDFromStr(const char* name);
// The identifier's name without its colon.
const char* JPOSStrFromID(JPOSID id);
POS_J_Target POS_J_TargetFromJPOSID(JPOSID id);

// 1 noun, 2 verb, 3 adjective, 4 adverb, 5 particle, 6 anything else.
int FindGrossJPOS(POS_J_Target pos);

struct JPOSMapRow {
    JPOSN number;
    char name[12];  // held in the row: nothing for the loader to relocate
};
inline constexpr int kNumJPOSMapRows = 85;
extern const JPOSMapRow fJPOSMap[kNumJPOSMapRows];
inline constexpr int kNumJPOSIDs = 63;
extern const char* const kJPOSStrs[kNumJPOSIDs];
