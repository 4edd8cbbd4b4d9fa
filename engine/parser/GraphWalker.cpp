/*
 * Walks a parse graph depth first and reports each step to GraphFunc, together with how the
 * current top's span lies against the walk's span. DoIt stores that span and the score count,
 * clears the marks of the previous walk and then starts WalkGraph at every top of the list.
 * RelateExtents compares the two spans and asks ComputeDomZero about tops that cover more than the
 * walk's span.
 */
#include "engine/parser/GraphWalker.h"

#include "engine/parser/HitLimitException.h"
#include "engine/parser/sentence.h"

void TopToExtent(const ALLP_TOP* top, EXTENT* extent, const Sentence& sentence) {
    const std::uint16_t last = top->view.spanLast;
    // spanLength is one less than the number of words: last 4 with length 2 covers words 2 to 4.
    const std::uint16_t first = static_cast<std::uint16_t>(last - top->view.spanLength);
    extent->start = sentence.fWords.at(first).start;
    extent->end = sentence.fWords.at(last).end;
}

void GraphWalker::DoIt(ALLP_TOP* first, const EXTENT& extent, std::uint16_t scoreCount) {
    fExtent = extent;
    fDepth = -1;
    fScoreCount = scoreCount;
    for (ALLP_TOP* top = first; top; top = top->next) ClearFlags(top);
    for (ALLP_TOP* top = first; top; top = top->next) WalkGraph(top);
}

void GraphWalker::ClearFlags(ALLP_TOP* top) {
    // Stopping at an unmarked top keeps the descent to what was walked and visits shared tops
    // once.
    if (!top || !(top->walkFlags & kTopWalked)) return;
    top->walkFlags = 0;
    for (ALLP_SOURCE* source = top->firstSource; source; source = source->next) {
        ClearFlags(source->first);
        if (source->second) ClearFlags(source->second);
    }
}

bool GraphWalker::WalkGraph(ALLP_TOP* top) {
    if (top->walkFlags & kTopWalked) return true;
    top->walkFlags |= kTopWalked;
    // A path may hold 400 tops; the 401st throws. fDepth is not unwound then, so DoIt resets it.
    if (fDepth + 1 >= kMaxDepth) throw HitLimitException();
    fPath[++fDepth] = top;

    EXTENT extent;
    TopToExtent(top, &extent, *fSentence);
    const std::uint16_t relation = RelateExtents(extent, top, fExtent);

    bool result = GraphFunc(relation, top, nullptr, kWalkTopEnter);
    if (!result) {
        for (ALLP_SOURCE* source = top->firstSource; source; source = source->next) {
            // True skips the source's exit event as well as its daughters.
            if (GraphFunc(relation, top, source, kWalkSourceEnter)) continue;
            if (source->first) WalkGraph(source->first);
            if (source->second) WalkGraph(source->second);
            GraphFunc(relation, top, source, kWalkSourceExit);
        }
        result = GraphFunc(relation, top, nullptr, kWalkTopExit);
    }
    --fDepth;
    return result;
}

std::uint16_t GraphWalker::RelateExtents(const EXTENT& node, const ALLP_TOP* top, const EXTENT& walk) const {
    const unsigned ns = node.start, ne = node.end, ws = walk.start, we = walk.end;
    if (ns == ws && ne == we) return kExtentEqual;
    if (ns > ws) {
        // Ends are exclusive: against a walk of 4 to 9, a node of 9 to 12 is disjoint and one of 5
        // to 12 crosses.
        if (ns >= we) return kExtentDisjoint;
        return ne > we ? kExtentCrossing : kExtentInside;
    }
    if (ns < ws) {
        if (ne >= we) return ComputeDomZero(top);
        return ws >= ne ? kExtentDisjoint : kExtentCrossing;
    }
    // Same start.
    return ne > we ? ComputeDomZero(top) : kExtentInside;
}

std::uint16_t GraphWalker::ComputeDomZero(const ALLP_TOP* top) const {
    if (!top) return kExtentCoversLive;
    const CHOICE_PLATFORM& platform = fSentence->fChoicePlatform;
    // Without records (a sentence that keeps one parse) every top of the graph is an analysis.
    if (!platform.IsMade()) return kExtentCoversLive;
    SavedParses record = platform.Record(top->serial);
    if (!(*record.flags & kRecordTentative)) return record.scores[0] <= kNoAnalysisAbove ? kExtentCoversLive : kExtentCoversDead;
    // Caps the caller's score count at KeptParses() + 1, so 10 asked with 4 kept reads 5.
    const unsigned count = fScoreCount < platform.KeptParses() + 1u ? fScoreCount : platform.KeptParses() + 1u;
    for (unsigned k = 0; k < count; ++k)
        if (record.scores[k] <= kNoAnalysisAbove) return kExtentCoversLive;
    return kExtentCoversDead;
}
