// Numbers with a scale word: "15 thousand" is written 1万5千, "1.5 million" 150万, "2.5 billion"
// 25億. The last pass of full synthesis rewrites the digits of a number followed by a scale
// word (the scale words and their units are data: data/transfer/japanese_synthesis.txt).
// Numbers are in the engine's internal form: full-width digits, with an ASCII '.'.
#pragma once

#include "engine/parser/ParsedNode.h"

#include <string>

// The actor: a DECINUMBER word right before a scale word.
class DecAdjustMatcherActor {
public:
    int Match(PARSED_NODE* node, unsigned index);
    int GetMatchMode(unsigned) const { return 0; }
    int GetAdvanceMode(unsigned) const { return 0; }
    void PerformActions(PARSED_NODE** slots);
};

// Puts the unit in before the last `digits` integer digits (0: at the end), when the number has
// more integer digits than that and the digits in front are not all zeros.
void InsertJNumberUnit(unsigned digits, std::string* japanese, const char* unit);
// Writes the ASCII number with its decimal point moved `shift` places to the right, in
// full-width digits.
bool ShiftNumber(std::string* japanese, const std::string& english, unsigned shift);
// Trims the leading zeros of the digits at the end of the text (after its last unit); a run of
// zeros only goes entirely (unless it is the whole text). True when non-zero digits remain there.
bool RemoveLeadingZeroesAtEnd(std::string* text);

// Rewrites every number followed by a scale word in the tree.
void AdjustNumberUnits(PARSED_NODE* root);
