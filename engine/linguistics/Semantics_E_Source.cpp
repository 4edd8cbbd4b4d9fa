/*
 * Turns a semantics text into slots of flags, atom codes and quoted words, converts between the
 * working set and the dictionary record, and prints slots and records. Reading goes token by token
 * into a current slot, which starts as SUBJ and changes when a slot is named. Atom lists end at
 * the first 0 or after ten atoms, and the loops that walk them check both.
 */
#include "engine/linguistics/Semantics_E_Source.h"

#include "engine/linguistics/CategoryTables.h"
#include "engine/tokens/ModuleInit.h"
#include "engine/tokens/StringUtils.h"

#include <cstring>
#include <ostream>
#include <string>

namespace {

BlockAllocation_ModuleInit sSemanticsBlockAllocationInit;
Shared_ModuleInit sSemanticsSharedInit;

constexpr unsigned short kHuman = 198;
constexpr unsigned short kDoSpeak = 151;

// At most 11 bytes go into a cleared field of 12, so a zero always ends the word: "abcdefghijkl"
// is kept as "abcdefghij", "!abcdefghijkl" as "!abcdefghij".
void storeWord(char (&field)[SemanticSlot::kWordSize], const std::string& word) {
    // A word beginning with ! keeps one byte more: the ! does not count against the word.
    std::size_t limit = !word.empty() && word[0] == '!' ? 11 : 10;
    std::string cut = word.substr(0, limit);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, cut.data(), cut.size());
}

// A subject restricted to humans can be someone who speaks.
void adjustDoSpeakSelRes(SemanticSlot& subject) {
    // Stays at kAtoms when all ten places are taken.
    int free = SemanticSlot::kAtoms;
    bool human = false;
    for (int i = 0; i < SemanticSlot::kAtoms; ++i) {
        if (subject.atoms[i] == 0) {
            free = i;
            break;
        }
        // Only the first match is replaced, and a negated one, stored as 65338, does not match.
        // Atoms 198, 5 become 151, 5, 198.
        if (subject.atoms[i] == kHuman && !human) {
            subject.atoms[i] = kDoSpeak;
            human = true;
        }
    }
    if (!human || free == SemanticSlot::kAtoms) return;
    subject.atoms[free] = kHuman;
    if (free + 1 < SemanticSlot::kAtoms) subject.atoms[free + 1] = 0;
}

// The target is cleared first, so it must not be the source. Whatever follows the source's first 0
// atom is left behind.
void copySlot(SemanticSlot& to, const SemanticSlot& from, std::uint8_t flagMask) {
    to = SemanticSlot{};
    to.flags = from.flags & flagMask;
    for (int i = 0; i < SemanticSlot::kAtoms && from.atoms[i] != 0; ++i) to.atoms[i] = from.atoms[i];
    std::memcpy(to.words, from.words, sizeof to.words);
}

}  // namespace

const NameTable gSemanticAtomDatabase_E_Source{kPredefinedSemanticAtom_E_SourceDatabase, kNumSemanticAtoms};

unsigned short FindSemanticAtom(const char* name) {
    const NameIndex index{gSemanticAtomDatabase_E_Source, kSemanticAtomNameSlots, NameSlotCount(kNumSemanticAtoms)};
    return static_cast<unsigned short>(index.Find(name));
}

Dict_Semantics_E_Source::Dict_Semantics_E_Source(const Semantics_E_Source& semantics) {
    for (int i = 0; i < 3; ++i) slots[i] = semantics.slots[i];
}

bool Dict_Semantics_E_Source::IsBlank() const {
    // A one-slot SUBJ has a flag set and so is never blank, whatever the object slots hold.
    for (const SemanticSlot& slot : slots)
        if (!slot.IsBlank()) return false;
    return true;
}

Semantics_E_Source::Semantics_E_Source(const char* text) {
    const char* cursor = text ? text : "";
    SemanticSlot* current = &slots[kSUBJ];
    int atom = 0, word = 0;
    bool namedSubject = false;
    // Naming a slot again starts over at its first atom and word, while its flags add up.
    auto select = [&](SemanticSlotIndex index) {
        current = &slots[index];
        atom = word = 0;
    };
    for (std::string token = GetNextToken(cursor); !token.empty(); token = GetNextToken(cursor)) {
        if (token == "N") {
            // Leaves namedSubject false, so the atoms of an "N" text are not adjusted at the end.
            slots[kSUBJ].flags |= SemanticSlot::kOneSlot | SemanticSlot::kNounLike;
            select(kSUBJ);
        } else if (token == "SUBJ") {
            slots[kSUBJ].flags |= SemanticSlot::kSelRes;
            select(kSUBJ);
            namedSubject = true;
        } else if (token == "OBJ1" || token == "OBJ2") {
            SemanticSlotIndex index = token == "OBJ1" ? kOBJ1 : kOBJ2;
            slots[index].flags |= SemanticSlot::kSelRes;
            select(index);
        } else if (token[0] == '"') {
            // Drops the first and last character; a lone quote gives an empty word, which still
            // takes one of the two places.
            std::string quoted = token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string();
            if (word < 2) {
                storeWord(current->words[word], quoted);
                ++word;
                // Clears a second word left from an earlier naming of the slot.
                if (word < 2) std::memset(current->words[word], 0, sizeof current->words[word]);
            }
        } else {
            bool negated = token[0] == '-';
            if (token[0] == '+' || token[0] == '-') token.erase(0, 1);
            unsigned short code = FindSemanticAtom(token.c_str());
            // An unknown name takes no place, and atoms beyond the tenth are dropped.
            if (code == 0 || atom >= SemanticSlot::kAtoms) continue;
            // Code 198 negated is stored as 65536 - 198 = 65338.
            current->atoms[atom++] = negated ? static_cast<unsigned short>(-code) : code;
            // Ends the list here even if the slot held more atoms before it was named again; a
            // full list has no closing 0.
            if (atom < SemanticSlot::kAtoms) current->atoms[atom] = 0;
        }
    }
    // Waits for the end of the text because the adjustment needs the subject's complete atom list.
    if (namedSubject) adjustDoSpeakSelRes(slots[kSUBJ]);
}

Semantics_E_Source& Semantics_E_Source::operator=(const Dict_Semantics_E_Source& record) {
    if (record.slots[kSUBJ].flags & SemanticSlot::kOneSlot) {
        copySlot(slots[kSUBJ], record.slots[kSUBJ], SemanticSlot::kFlagBits);
        // Clears the objects so that none from an earlier record survive.
        slots[kOBJ1] = SemanticSlot{};
        slots[kOBJ2] = SemanticSlot{};
    } else {
        copySlot(slots[kSUBJ], record.slots[kSUBJ], SemanticSlot::kNounLike | SemanticSlot::kSelRes);
        copySlot(slots[kOBJ1], record.slots[kOBJ1], SemanticSlot::kFlagBits);
        copySlot(slots[kOBJ2], record.slots[kOBJ2], SemanticSlot::kFlagBits);
    }
    return *this;
}

bool Semantics_E_Source::IsBlank() const {
    // Looks at the fourth slot too, which assignment from a record leaves as it was, so a set
    // given a blank record may still not be blank.
    for (const SemanticSlot& slot : slots)
        if (!slot.IsBlank()) return false;
    return true;
}

// The slot of a plain "N" comes out as "((one-slot noun-like )", a tab and ")".
std::ostream& operator<<(std::ostream& out, const SemanticSlot& slot) {
    out << "((";
    if (slot.flags & SemanticSlot::kOneSlot) out << "one-slot ";
    if (slot.flags & SemanticSlot::kNounLike) out << "noun-like ";
    if (slot.flags & SemanticSlot::kSelRes) out << "selres ";
    out << ")\t";
    for (int i = 0; i < SemanticSlot::kAtoms && slot.atoms[i] != 0; ++i) {
        unsigned code = slot.atoms[i];
        // A negated atom is written with a minus, as the text form writes it.
        bool negated = code >= 0x8000;
        // Undoes the two's complement: 65338 gives 198 again. This relies on plain codes staying
        // below 0x8000.
        if (negated) code = 0x10000 - code;
        if (negated) out << '-';
        if (const char* name = gSemanticAtomDatabase_E_Source.Name(code))
            out << name;
        else
            out << code;
        out << " ";
    }
    if (slot.words[0][0]) {
        // The length is bounded because a slot not filled by storeWord may hold a word without a
        // closing zero.
        out << '"' << std::string(slot.words[0], strnlen(slot.words[0], SemanticSlot::kWordSize)) << "\" ";
        if (slot.words[1][0])
            out << '"' << std::string(slot.words[1], strnlen(slot.words[1], SemanticSlot::kWordSize)) << "\" ";
    }
    return out << ")";
}

std::ostream& operator<<(std::ostream& out, const Dict_Semantics_E_Source& record) {
    out << "(" << record.slots[kSUBJ];
    if (!(record.slots[kSUBJ].flags & SemanticSlot::kOneSlot)) out << record.slots[kOBJ1] << record.slots[kOBJ2];
    return out << ")";
}

const Dict_Semantics_E_Source& GetDefaultNounSemantics() {
    // Built on the first call and shared from then on, so callers may keep the reference.
    static const Dict_Semantics_E_Source semantics{Semantics_E_Source("N")};
    return semantics;
}

const Dict_Semantics_E_Source& GetDefaultProperNounSemantics() {
    // The three atoms land in SUBJ, the slot "N" selects.
    static const Dict_Semantics_E_Source semantics{Semantics_E_Source("N townname personname product")};
    return semantics;
}
