// Depth-first walks over a sentence's parse graph. Each top is walked once per walk, and every
// event names how the top's span relates to the span the walk is about, so walkers can score,
// pin or search around a stretch of the sentence.
#pragma once

#include "engine/linguistics/Extent.h"
#include "engine/parser/ParseForest.h"

#include <cstdint>

class Sentence;

// Walk flag of a top: visited in the current walk.
inline constexpr std::uint16_t kTopWalked = 0x0001;

// Events of GraphFunc.
inline constexpr std::uint16_t kWalkTopEnter = 1;     // true: skip the top's sources and exit
inline constexpr std::uint16_t kWalkSourceEnter = 2;  // true: skip this source
inline constexpr std::uint16_t kWalkSourceExit = 3;   // after the source's daughters
inline constexpr std::uint16_t kWalkTopExit = 4;      // its result is the walk's result

// How a top's span relates to the walk's span.
inline constexpr std::uint16_t kExtentDisjoint = 1;
inline constexpr std::uint16_t kExtentCrossing = 2;
inline constexpr std::uint16_t kExtentCoversLive = 3;
inline constexpr std::uint16_t kExtentCoversDead = 4;
inline constexpr std::uint16_t kExtentEqual = 5;
inline constexpr std::uint16_t kExtentInside = 6;

// The source extent of a top: from the start of its first word to the end of its last.
void TopToExtent(const ALLP_TOP* top, EXTENT* extent, const Sentence& sentence);

class GraphWalker {
public:
    static constexpr int kMaxDepth = 400;

    explicit GraphWalker(Sentence* sentence) : fSentence(sentence) {}
    virtual ~GraphWalker() = default;
    GraphWalker(const GraphWalker&) = delete;
    GraphWalker& operator=(const GraphWalker&) = delete;

    virtual bool GraphFunc(std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source, std::uint16_t event) = 0;

    // Clears the walk flags under every top of the list, then walks each top of the list.
    void DoIt(ALLP_TOP* first, const EXTENT& extent, std::uint16_t scoreCount);
    // Walks one top and, unless it was walked already, everything under it; HitLimitException
    // on a path deeper than kMaxDepth tops.
    bool WalkGraph(ALLP_TOP* top);
    std::uint16_t RelateExtents(const EXTENT& node, const ALLP_TOP* top, const EXTENT& walk) const;
    // kExtentCoversLive when the top (or no top) has an analysis, else kExtentCoversDead.
    std::uint16_t ComputeDomZero(const ALLP_TOP* top) const;
    // Clears the walk flags of a walked top and of everything walked under it.
    static void ClearFlags(ALLP_TOP* top);

    std::int16_t Depth() const { return fDepth; }
    ALLP_TOP* PathAt(int depth) const { return fPath[depth]; }
    const EXTENT& Extent() const { return fExtent; }
    Sentence* GetSentence() const { return fSentence; }

protected:
    EXTENT fExtent;
    ALLP_TOP* fPath[kMaxDepth] = {};
    std::int16_t fDepth = -1;
    Sentence* fSentence;
    std::uint16_t fScoreCount = 0;
};
