// Scoring the parse graph into the choice platform: every top and alternative gets the best
// complete analyses under it, best first, with the choices that rebuild each one, and the
// sentence gets its list of best complete parses.
#pragma once

#include "engine/parser/ChoicePlatform.h"
#include "engine/parser/GraphWalker.h"

#include <cstdint>

// Writes node index << 5 | rank; HitLimitException for a node index above 2047. The rank is
// not masked.
void PackSIndex(SINDEX* sindex, std::uint16_t nodeIndex, std::uint16_t rank);
inline std::uint16_t SIndexNode(SINDEX sindex) { return sindex >> 5; }
inline std::uint16_t SIndexRank(SINDEX sindex) { return sindex & 0x1F; }

// Fills every record reachable from the sentence's head tops and the head list.
void ScoreGraph(Sentence* sentence);
// One alternative's record from its daughters' records.
void ScoreSource(ALLP_SOURCE* source, CHOICE_PLATFORM& platform);
// Merges the lists of a top's alternatives into the given arrays (kept parses + 1 each) and
// marks the alternatives that contribute nothing.
void ScoresSourceToTop(ALLP_SOURCE* first, float* scores, SINDEX* choices, CHOICE_PLATFORM& platform);
// The same over tops linked by their next links, as the head list is.
void ScoresTopToSource(ALLP_TOP* first, float* scores, SINDEX* choices, CHOICE_PLATFORM& platform);

// Scores each alternative after its daughters and each top after its alternatives.
class BaseScoreGraphWalker : public GraphWalker {
public:
    explicit BaseScoreGraphWalker(Sentence* sentence) : GraphWalker(sentence) {}
    bool GraphFunc(std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source, std::uint16_t event) override;
};
