// Semantic restrictions of paraphrases: what a subject and objects may be ("human",
// "townname" ...), as a compact dictionary record and as the parser's working set.
#pragma once

#include "engine/linguistics/NameTable.h"

#include <cstdint>
#include <iosfwd>

// Atom names by code, from the grammar's semantic tree; code 0 is "<<BAD>>".
extern const NameTable gSemanticAtomDatabase_E_Source;

// The code of an atom name, or 0 when the tree has no such atom.
unsigned short FindSemanticAtom(const char* name);

// One slot: flags, up to ten atoms (ended by 0; a negated atom is stored as the two's
// complement of its code) and up to two quoted words the slot must match.
template <typename Atom>
struct CSEMANT_X {
    static constexpr int kAtoms = 10;
    static constexpr int kWordSize = 12;
    enum : std::uint8_t { kOneSlot = 0x01, kNounLike = 0x02, kSelRes = 0x04, kFlagBits = 0x07 };

    std::uint8_t flags = 0;
    std::uint8_t reserved = 0;
    Atom atoms[kAtoms] = {};
    char words[2][kWordSize] = {};

    bool IsBlank() const { return atoms[0] == 0 && words[0][0] == '\0' && (flags & kFlagBits) == 0; }
    // Whether the slot names the atom (not negated).
    bool Names(Atom atom) const {
        for (int a = 0; a < kAtoms && atoms[a]; ++a)
            if (atoms[a] == atom) return true;
        return false;
    }
};
using SemanticSlot = CSEMANT_X<unsigned short>;
static_assert(sizeof(SemanticSlot) == 46, "dictionary files store the slot as 46 bytes");

enum SemanticSlotIndex { kSUBJ = 0, kOBJ1 = 1, kOBJ2 = 2 };

struct Semantics_E_Source;

// The record a paraphrase stores: SUBJ, OBJ1, OBJ2. When SUBJ is one-slot only SUBJ counts.
struct Dict_Semantics_E_Source {
    SemanticSlot slots[3];

    Dict_Semantics_E_Source() = default;
    // The first three slots of a working set.
    explicit Dict_Semantics_E_Source(const Semantics_E_Source& semantics);
    bool IsBlank() const;
};
static_assert(sizeof(Dict_Semantics_E_Source) == 138, "dictionary files store the record as 138 bytes");

// The parser's working set: SUBJ, OBJ1, OBJ2 and a fourth slot that reading and conversion
// leave alone.
struct Semantics_E_Source {
    SemanticSlot slots[4];

    Semantics_E_Source() = default;
    // Reads a semantics text such as "SUBJ human OBJ1 -townname \"word\""; null reads as empty.
    explicit Semantics_E_Source(const char* text);
    Semantics_E_Source& operator=(const Dict_Semantics_E_Source& record);
    bool IsBlank() const;
};

std::ostream& operator<<(std::ostream& out, const SemanticSlot& slot);
std::ostream& operator<<(std::ostream& out, const Dict_Semantics_E_Source& record);

// The semantics of a common noun ("N") and of a proper noun ("N townname personname product")
// that no dictionary describes.
const Dict_Semantics_E_Source& GetDefaultNounSemantics();
const Dict_Semantics_E_Source& GetDefaultProperNounSemantics();
