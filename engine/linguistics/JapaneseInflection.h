// Japanese inflection: the alternate-word sets of verbs and of adjective-like words, inflecting
// a cooked translation by them into Japanese script, and the surface forms of the copula
// "dearu", which is inflected internally like a verb of the class "VCr".
#pragma once

#include "engine/linguistics/pos_j_target.h"

#include <cstdint>
#include <string>

// Which alternate-word set: 0 verbs, 1 adjective-like words (true adjectives, adjectival nouns
// and adjectives formed from verbs).
enum ePOSForAWSet { kAWSetVerbs = 0, kAWSetAdjectives = 1 };

struct AWCell {
    std::string stemReplacement;
    std::string ending;
    std::uint16_t formFlags = 0;  // read by alternate-word generation
};

// A row per Japanese inflection class (named by its JPOSN, 0 for a row without a class), a
// column per form.
struct AWSet {
    static constexpr int kMaxForms = 45;
    static constexpr int kMaxRows = 70;
    const char* formNames[kMaxForms] = {};
    std::uint16_t formCount = 0;
    AWCell cells[kMaxRows][kMaxForms];
    JPOSN rowJPOSN[kMaxRows] = {};
    std::uint16_t rowCount = 0;
};

const AWSet& GetAWSet(ePOSForAWSet which);

// The cooked translation inflected to the form (column 0 when formName is null or names no
// column) and written in Japanese script. Parts of speech without a row get their dictionary
// form for the cook class instead.
std::string CreateInflectedTranslation(const std::string& cooked, POS_J_Target pos, int cookClass,
                                       const char* formName);

// Copula forms: surface "desu" and internal "dear-imasu", and so on.
struct CopulaForm {
    const char* surface;
    const char* internal;
};
inline constexpr int kNumCopulaForms = 50;
extern const CopulaForm kAltWordDearu[kNumCopulaForms];

// The copula row the last conversion to the internal form used, -1 when none. A conversion back
// prefers it, so the surface form the user saw comes back.
extern int lastform;

// For JPOSN 37 ("VCr") only: rewrite the end of the text between the internal and the surface
// form of the copula. True when the text was rewritten.
bool MaybeVCrToSurface(std::string& text, JPOSN number);
bool MaybeVCrFromSurface(std::string& text, JPOSN number);
