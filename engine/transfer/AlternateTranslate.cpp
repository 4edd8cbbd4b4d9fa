/*
 * Drives a selection through finding, considering and then pinning or dropping an ambiguous span,
 * mostly by walking the parse graph and rewriting its score records. UserToSysExtent must come
 * first, since it stores the system extent that the later steps read. ConsiderPin then turns
 * record columns into one column per analysis of that extent and sorts the whole parses, and CPin
 * or CUnconsiderPin ends the consideration. The walks share fNumTops, fTops and fSeen, and they
 * rebuild scores bottom up, from daughters to sources to tops to the head list.
 */
#include "engine/transfer/AlternateTranslate.h"

#include "engine/parser/ScoreGraph.h"
#include "engine/parser/sentence.h"
#include "engine/transfer/JapaneseExtraction.h"

#include <algorithm>

namespace {

// Higher scores win, yet an empty slot is marked by a value above this limit. Scores must
// therefore pass this test before they are compared or added, or an empty slot would beat a real
// analysis.
bool Valid(float score) { return score <= kNoAnalysisAbove; }

// How a top's extent lies to a pin's, without asking whether the top has an analysis.
std::uint16_t RelateToPin(const EXTENT& top, const EXTENT& pin) {
    // Extents are half open, so touching is disjoint: a top 2-4 and a pin 4-8 share nothing. The
    // order of the tests matters, as equal extents would also pass the covering test. A top 2-6
    // against the pin 4-8 fails all of them and is crossing.
    const unsigned ts = top.start, te = top.end, ps = pin.start, pe = pin.end;
    if (ts == ps && te == pe) return kExtentEqual;
    if (te <= ps || pe <= ts) return kExtentDisjoint;
    if (ts <= ps && te >= pe) return kExtentCoversLive;
    if (ps <= ts && pe >= te) return kExtentInside;
    return kExtentCrossing;
}

bool Contains(const EXTENT& outer, const EXTENT& inner) { return outer.start <= inner.start && outer.end >= inner.end; }

// The Japanese of the tree node whose graph top spans the English extent: each node before its
// children, the first found wins.
bool SeekJForE(EXTENT* target, const PARSED_NODE* node, const Sentence& sentence, const EXTENT& source) {
    for (; node; node = node->next) {
        if (node->top) {
            EXTENT extent;
            TopToExtent(node->top, &extent, sentence);
            if (extent == source) {
                *target = node->targetExtent;
                return true;
            }
        }
        // A node without a graph top cannot match but its children still can, so the descent does
        // not depend on the test above. When nothing matches, target is left unwritten.
        if (node->child && SeekJForE(target, node->child, sentence, source)) return true;
    }
    return false;
}

}  // namespace

// The sentence is borrowed and has to outlive this object. The callback may be null;
// CUnconsiderPin tests it before the call.
AlternateTranslate::AlternateTranslate(Sentence* sentence, PinningExtractAndTrans extractAndTrans)
    : fSentence(sentence), fExtractAndTrans(extractAndTrans) {}

CHOICE_PLATFORM& AlternateTranslate::Platform() const { return fSentence->fChoicePlatform; }
// Records sit in the sentence's choice table under the node's serial. What comes back refers to
// the table's own slots, so writing through a SavedParses, even a const one, changes the table.
SavedParses AlternateTranslate::Record(const ALLP_TOP* top) const { return Platform().Record(top->serial); }
SavedParses AlternateTranslate::Record(const ALLP_SOURCE* source) const { return Platform().Record(source->serial); }

EXTENT AlternateTranslate::ExtentOf(const ALLP_TOP* top) const {
    EXTENT extent;
    TopToExtent(top, &extent, *fSentence);
    return extent;
}

PARSED_NODE* AlternateTranslate::Tree() const { return fSentence->fParseTree; }

// The Japanese bounds were read from this tree, so they are dropped together with it.
void AlternateTranslate::FreeTree() {
    if (fSentence->fParseTree) FreeSubtree(fSentence->fParseTree);
    fSentence->fParseTree = nullptr;
    SetJBounds(nullptr);
}

// Null clears the two flags but leaves the extent values in place. CUnconsiderPin depends on that:
// it reads the system extent after clearing it here.
void AlternateTranslate::SetSystemExtent(const EXTENT* extent) {
    CHOICE_PLATFORM& platform = Platform();
    platform.fSystemExtentSet = extent ? 1 : 0;
    fSentence->fSeekTargetExtent = extent ? 1 : 0;
    if (extent) {
        platform.fSystemExtent = *extent;
        fSentence->fSourceExtent = *extent;
    }
}

void AlternateTranslate::SetJBounds(const EXTENT* bounds) {
    CHOICE_PLATFORM& platform = Platform();
    platform.fJBoundsSet = bounds ? 1 : 0;
    fSentence->fTargetExtentFound = bounds ? 1 : 0;
    if (bounds) {
        platform.fJBounds[0] = bounds->start;
        platform.fJBounds[1] = bounds->end;
        fSentence->fTargetExtent = *bounds;
    }
}

// Without a tree, or with no node spanning the system extent, the old bounds are cleared so that
// they cannot be taken for those of the new extent.
void AlternateTranslate::GetJExtentBounds() {
    EXTENT target;
    const bool found = Tree() && SeekJForE(&target, Tree(), *fSentence, Platform().fSystemExtent);
    SetJBounds(found ? &target : nullptr);
}

// ---- the system extent -------------------------------------------------------------------

std::uint16_t AlternateTranslate::CUserToSysExtent(std::uint16_t start, std::uint16_t end, std::uint16_t flags) {
    return UserToSysExtent(start, end, (flags & kPinJapanesePositions) != 0, (flags & kPinExcludeEqual) != 0);
}

std::uint16_t AlternateTranslate::UserToSysExtent(std::uint16_t start, std::uint16_t end, bool inJ, bool excludeEqual) {
    fFound = false;
    fExcludeEqual = excludeEqual;
    CHOICE_PLATFORM& platform = Platform();
    // Without kept parses or words there is nothing to choose between.
    if (!platform.IsMade() || fSentence->fWords.empty() || !fSentence->fGraphRoots) return kPinNotAmbiguous;
    // The selection is clamped to the text first. With words covering 3-40, an English selection
    // 0-50 becomes 3-40; Japanese positions are cut at the end of the tree's target extent.
    if (inJ) {
        if (!Tree()) return kPinNotAmbiguous;
        const std::uint16_t last = Tree()->targetExtent.end;
        start = std::min(start, last);
        end = std::min(end, last);
    } else {
        const std::uint16_t first = fSentence->fWords.front().start;
        const std::uint16_t last = fSentence->fWords.back().end;
        start = std::min(std::max(start, first), last);
        end = std::min(std::max(end, first), last);
    }

    // A selection inside a pin grows to the whole pin, and from here on start and end are English
    // positions even if they came in as Japanese. Only a Japanese selection outside the pins has
    // to be looked up in the tree.
    const int pin = BiggestDomPin(&start, &end, inJ);
    if (pin < 0 && inJ) {
        fJRange = EXTENT{start, end};
        WalkJTree(Tree());
    } else {
        // A leftover extent would count as a first sighting, and a span with a single analysis
        // would then pass as ambiguous.
        fSeen.clear();
        GetExtentsGraphWalker walker(this);
        walker.DoIt(fSentence->fGraphRoots, EXTENT{start, end}, fNumTops);
        fSeen.clear();
        fSeen.shrink_to_fit();
    }
    // A failed search returns before anything is stored, so the previous system extent stays in
    // force.
    if (!fFound) return kPinNotAmbiguous;
    SetSystemExtent(&fFoundExtent);
    if (Tree()) GetJExtentBounds();
    return kPinOK;
}

// Decides whether an extent has a second analysis and is the best one so far. Level 2 means the
// caller has seen two analyses in one top; level 1 succeeds only if fSeen shows that another top
// had the same extent. A first sighting is just noted.
void AlternateTranslate::CheckUserExtent(ALLP_TOP* top, int level, const EXTENT& target) {
    const EXTENT extent = ExtentOf(top);
    if (fFound) {
        const auto span = static_cast<std::uint16_t>(extent.end - extent.start);
        const auto foundSpan = static_cast<std::uint16_t>(fFoundExtent.end - fFoundExtent.start);
        if (span > foundSpan) return;
        // Among equally long spans the one with the smaller worst overhang wins, and a tie keeps
        // the earlier find. For the target 10-14, the span 8-14 has overhang 2 and 9-15 has 1, so
        // 9-15 replaces it. The subtractions expect an extent that covers the target, since a
        // negative difference would wrap to a large number.
        if (span == foundSpan) {
            auto overhang = [&](const EXTENT& e) {
                return std::max(static_cast<std::uint16_t>(target.start - e.start),
                                static_cast<std::uint16_t>(e.end - target.end));
            };
            if (overhang(extent) >= overhang(fFoundExtent)) return;
        }
    }
    if (level >= 2 || std::find(fSeen.begin(), fSeen.end(), extent) != fSeen.end()) {
        fFoundExtent = extent;
        fFound = true;
        return;
    }
    fSeen.push_back(extent);
}

bool AlternateTranslate::GetExtentsGraphFunc(const GraphWalker& walker, std::uint16_t relation, ALLP_TOP* top,
                                             ALLP_SOURCE* source, std::uint16_t event) {
    switch (event) {
    // Returning true on an enter event keeps the walk from going below, here for a source without
    // any analysis.
    case kWalkSourceEnter: return !Valid(Record(source).scores[0]);
    case kWalkTopEnter:
        if (relation == kExtentCoversLive) return false;
        // An equal top is judged on entry because the walk does not go below it and no exit
        // follows. With fExcludeEqual it is passed over, leaving the larger tops around it to be
        // judged on their exit.
        if (relation == kExtentEqual && !fExcludeEqual) {
            const SavedParses record = Record(top);
            if (Valid(record.scores[0])) {
                CheckUserExtent(top, 1, walker.Extent());
                if (Valid(record.scores[1])) CheckUserExtent(top, 2, walker.Extent());
            }
        }
        return true;
    case kWalkTopExit: {
        // In a chain of tops with one and the same extent only the outermost is judged. Otherwise
        // parent and child would count as two sightings of a span that may have a single analysis.
        if (MatchParentExtent(walker)) return false;
        const SavedParses record = Record(top);
        if (Valid(record.scores[0])) {
            CheckUserExtent(top, 1, walker.Extent());
            if (Valid(record.scores[1])) CheckUserExtent(top, 2, walker.Extent());
        }
        return false;
    }
    default: return false;
    }
}

// Looks for the lowest node whose Japanese covers fJRange and tries the English span of that node,
// then of its ancestors, until one is ambiguous.
void AlternateTranslate::WalkJTree(PARSED_NODE* node) {
    const unsigned s = fJRange.start, e = fJRange.end;
    for (; node; node = node->next) {
        const unsigned a = node->targetExtent.start, b = node->targetExtent.end;
        // Siblings lying wholly after or before the range are skipped. One that begins or ends
        // inside it means that no node at this level covers the range, so the search falls back to
        // the parent: for the range 4-8, a node 2-6 ends the level.
        if (a > s) {
            if (a >= e) continue;
            return;
        }
        if (b < e) {
            if (b > s) return;
            continue;
        }
        if (a == s && b == e && fExcludeEqual) return;
        WalkJTree(node->child);
        if (fFound) return;
        if (node->top) {
            // Each node's English extent is a fresh question, so sightings from a lower node must
            // not carry over.
            fSeen.clear();
            CheckJExtentEquivGraphWalker walker(this);
            walker.DoIt(fSentence->fGraphRoots, ExtentOf(node->top), fNumTops);
            fSeen.clear();
            fSeen.shrink_to_fit();
        }
        return;
    }
}

bool AlternateTranslate::CheckJExtentEquivGraphFunc(const GraphWalker& walker, std::uint16_t relation, ALLP_TOP* top,
                                                    ALLP_SOURCE* source, std::uint16_t event) {
    if (event == kWalkSourceEnter) return !Valid(Record(source).scores[0]);
    if (event != kWalkTopEnter) return false;
    if (relation == kExtentCoversLive) return false;
    if (relation == kExtentEqual) {
        // Analyses are counted over the top's sources, not read from the top's own record. Two are
        // enough: the counter serves as the level, so the second one marks the extent as
        // ambiguous. The valid scores of a record form a prefix, and the first empty slot ends the
        // scan.
        const unsigned slots = Platform().KeptParses();
        int counter = 0;
        for (ALLP_SOURCE* s = top->firstSource; s && counter < 2; s = s->next) {
            const SavedParses record = Record(s);
            for (unsigned j = 0; j < slots && Valid(record.scores[j]) && counter < 2; ++j)
                CheckUserExtent(top, ++counter, walker.Extent());
        }
    }
    return true;
}

// ---- pins --------------------------------------------------------------------------------

int AlternateTranslate::BiggestDomPin(std::uint16_t* start, std::uint16_t* end, bool inJ) {
    const std::vector<EXTENT>& pins = Platform().fPins;
    // Japanese positions are first matched against the pins' Japanese extents. The first pin that
    // covers them supplies its English extent, and the search below continues with that.
    if (inJ) {
        if (pins.empty()) return -1;
        const std::vector<EXTENT> japanese = MakeJPinList();
        std::size_t i = 0;
        while (i < japanese.size() && !(japanese[i].start != 0xFFFF && japanese[i].start <= *start &&
                                        japanese[i].end >= *end))
            ++i;
        if (i == japanese.size()) return -1;
        *start = pins[i].start;
        *end = pins[i].end;
    }
    // The widest pin covering the selection wins, the earlier one on a tie. With pins 4-8 and
    // 2-12, the selection 5-6 becomes 2-12 and the result is index 1. With no covering pin the
    // result is -1 and an English selection is left unchanged.
    int best = -1;
    unsigned bestSpan = 0;
    for (std::size_t k = 0; k < pins.size(); ++k) {
        if (pins[k].start > *start || pins[k].end < *end) continue;
        const unsigned span = static_cast<unsigned>(pins[k].end - pins[k].start);
        if (best < 0 || span > bestSpan) {
            best = static_cast<int>(k);
            bestSpan = span;
        }
    }
    if (best >= 0) {
        *start = pins[static_cast<std::size_t>(best)].start;
        *end = pins[static_cast<std::size_t>(best)].end;
    }
    return best;
}

std::vector<EXTENT> AlternateTranslate::MakeJPinList() {
    std::vector<EXTENT> japanese;
    // One entry per pin, in the same order, even where the tree has no match: BiggestDomPin uses
    // an index into this list to address fPins.
    for (const EXTENT& pin : Platform().fPins) {
        EXTENT target;
        if (!Tree() || !SeekJForE(&target, Tree(), *fSentence, pin)) target = EXTENT{};
        japanese.push_back(target);
    }
    return japanese;
}

std::vector<EXTENT> AlternateTranslate::ShowPinningExtent(bool inJ) {
    if (inJ && !Platform().fPins.empty()) return MakeJPinList();
    return Platform().fPins;
}

std::uint16_t AlternateTranslate::ComputeRelRePinList(ALLP_TOP* top, const GraphWalker&) const {
    const EXTENT extent = ExtentOf(top);
    bool containsOne = false;
    for (const EXTENT& pin : Platform().fPins) {
        const std::uint16_t relation = RelateToPin(extent, pin);
        // An equal or crossing pin settles the answer at once, while a covered pin is only
        // remembered, as a later pin may still be equal or crossing. A top lying inside a pin is
        // reported as disjoint if it covers no other.
        if (relation == kExtentEqual || relation == kExtentCrossing) return relation;
        if (relation == kExtentCoversLive) containsOne = true;
    }
    return containsOne ? kExtentCoversLive : kExtentDisjoint;
}

bool AlternateTranslate::MatchParentExtent(const GraphWalker& walker) const {
    if (walker.Depth() <= 0) return false;
    return ExtentOf(walker.PathAt(walker.Depth() - 1)) == ExtentOf(walker.PathAt(walker.Depth()));
}

// ---- considering a pin -------------------------------------------------------------------

std::uint16_t AlternateTranslate::CConsiderPin(std::uint16_t* count) {
    *count = 0;
    ConsiderPin(count);
    // Stays set until CPin or CUnconsiderPin closes the consideration.
    Platform().fPinPending = 1;
    return kPinOK;
}

// Keeps fTops sorted from the highest score down, with equal scores in order of arrival. With room
// for three and 9, 7, 4 in the list, a score of 8 takes place 1, 7 moves to place 2 and 4 drops
// out, giving 9, 8, 7.
int AlternateTranslate::MakesTopList(float score, SINDEX sindex, ALLP_TOP* top) {
    const std::uint16_t capacity = std::min<std::uint16_t>(Platform().KeptParses(), kMaxTops);
    if (capacity == 0) return 0;
    if (fNumTops == capacity && score <= fTops[fNumTops - 1].score) return 0;
    std::uint16_t place = 0;
    while (place < fNumTops && fTops[place].score >= score) ++place;
    const std::uint16_t last = fNumTops < capacity ? fNumTops : static_cast<std::uint16_t>(capacity - 1);
    for (std::uint16_t k = last; k > place; --k) fTops[k] = fTops[k - 1];
    fTops[place] = TOP_SCORE{top, score, sindex};
    fNumTops = std::min<std::uint16_t>(static_cast<std::uint16_t>(fNumTops + 1), capacity);
    return 1;
}

bool AlternateTranslate::GetBestTopScores(std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source,
                                          std::uint16_t event) {
    if (event == kWalkSourceEnter) return !Valid(Record(source).scores[0]);
    if (event != kWalkTopEnter) return false;
    if (relation == kExtentCoversLive) return false;
    if (relation == kExtentEqual) {
        const SavedParses record = Record(top);
        const unsigned slots = Platform().KeptParses();
        // A top's kept scores come best first, so once one is refused the rest of that top cannot
        // get in either.
        for (unsigned j = 0; j < slots && Valid(record.scores[j]); ++j)
            if (!MakesTopList(record.scores[j], record.choices[j], top)) break;
    }
    return true;
}

// Scores a two-daughter source with one column per analysis of the system extent: the daughter
// containing the extent varies, while the other contributes its best parse throughout. The choice
// holds the left daughter's index in the low byte and the right one's in the high byte. For column
// 2 that is 2 if the left varies and 512 if the right does. The source's own score is added by
// PinnableScore.
void AlternateTranslate::EdgeScore(ALLP_SOURCE* source, ALLP_TOP* varying, ALLP_TOP* fixed, bool leftVaries) {
    const SavedParses record = Record(source);
    const float f = Record(fixed).scores[0];
    const SavedParses v = Record(varying);
    for (std::uint16_t j = 0; j < fNumTops; ++j) {
        if (!Valid(f)) {
            record.scores[j] = kNoScore;
            continue;
        }
        record.scores[j] = Valid(v.scores[j]) ? v.scores[j] + f : kNoScore;
        record.choices[j] = static_cast<SINDEX>(leftVaries ? j : j << 8);
    }
}

// Refills the records so that column j holds the best score using analysis j of the system extent.
// Tops spanning the extent seed the columns from fTops, and everything above them is combined on
// the way out. Tops that do not cover the extent keep their ordinary records, which is why
// EdgeScore can take their first score as the best.
bool AlternateTranslate::PinnableScore(std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source,
                                       std::uint16_t event) {
    const std::uint16_t n = fNumTops;
    switch (event) {
    case kWalkTopEnter: {
        if (relation != kExtentCoversLive && relation != kExtentCoversDead && relation != kExtentEqual) return true;
        const SavedParses record = Record(top);
        for (std::uint16_t j = 0; j < n; ++j) record.scores[j] = kNoScore;
        *record.flags |= kRecordTentative;
        if (relation != kExtentEqual) return false;
        // Each analysis belongs to one top, so several tops of the same extent fill different
        // columns and leave the others empty.
        for (std::uint16_t i = 0; i < n; ++i) {
            if (fTops[i].top != top) continue;
            record.scores[i] = fTops[i].score;
            record.choices[i] = fTops[i].sindex;
        }
        return true;
    }
    case kWalkSourceEnter: return false;
    case kWalkSourceExit: {
        const SavedParses record = Record(source);
        // A source without daughters cannot contain an analysis of the system extent, so it offers
        // nothing in any column.
        if (relation == kExtentCoversDead || !source->first) {
            for (std::uint16_t j = 0; j < n; ++j) record.scores[j] = kNoScore;
        } else if (!source->second) {
            const SavedParses daughter = Record(source->first);
            for (std::uint16_t j = 0; j < n; ++j) record.scores[j] = daughter.scores[j];
        } else {
            const EXTENT system = Platform().fSystemExtent;
            // Exactly one daughter has to contain the extent. If the split runs through it,
            // neither does, and no parse by this source can use the span as a unit.
            const bool left = Contains(ExtentOf(source->first), system);
            const bool right = Contains(ExtentOf(source->second), system);
            if (left && !right)
                EdgeScore(source, source->first, source->second, true);
            else if (right && !left)
                EdgeScore(source, source->second, source->first, false);
            else
                for (std::uint16_t j = 0; j < n; ++j) record.scores[j] = kNoScore;
        }
        // The source's own score goes on filled columns only; adding it to the empty marker could
        // turn that into a seemingly valid score.
        for (std::uint16_t j = 0; j < n; ++j)
            if (Valid(record.scores[j])) record.scores[j] += source->score;
        *record.flags |= kRecordTentative;
        return false;
    }
    case kWalkTopExit: {
        const SavedParses record = Record(top);
        // k numbers just the sources that improved some column when reached, and the others are
        // flagged so that the packed index counts past them. With column 0 scores 5, 3, 8 the
        // first source gets k 0, the second is flagged, and the third gets k 1 and wins the
        // column. Ties stay with the earlier source.
        std::uint16_t k = 0;
        for (ALLP_SOURCE* s = top->firstSource; s; s = s->next) {
            const SavedParses alternative = Record(s);
            bool improved = false;
            for (std::uint16_t j = 0; j < n; ++j) {
                if (!Valid(alternative.scores[j])) continue;
                if (Valid(record.scores[j]) && record.scores[j] >= alternative.scores[j]) continue;
                record.scores[j] = alternative.scores[j];
                PackSIndex(&record.choices[j], k, j);
                improved = true;
            }
            if (improved) {
                *alternative.flags &= static_cast<std::uint16_t>(~kRecordNotAChoice);
                ++k;
            } else {
                *alternative.flags |= kRecordNotAChoice;
            }
        }
        return false;
    }
    default: return false;
    }
}

// Works in two walks: the first gathers the best analyses of the system extent into fTops, the
// second spreads them as columns up to the heads. The order is fixed, since the second walk
// overwrites the scores that the first one reads.
void AlternateTranslate::ConsiderPin(std::uint16_t* count) {
    CHOICE_PLATFORM& platform = Platform();
    fNumTops = 0;
    GetBestTopScoresGraphWalker best(this);
    best.DoIt(fSentence->fGraphRoots, platform.fSystemExtent, 0);
    const std::uint16_t n = fNumTops;

    PinnableScoreGraphWalker pinnable(this);
    pinnable.DoIt(fSentence->fGraphRoots, platform.fSystemExtent, n);

    // One slot past the last column is cleared as well, so with a single analysis slot 1 is empty
    // and IsAmbiguous does not read a leftover score.
    for (std::uint16_t i = 0; i <= n && i < CHOICE_PLATFORM::kHeadListSize; ++i) {
        platform.fBestScore[i] = kNoScore;
        platform.fOrder[i] = i;
    }
    std::uint16_t k = 0;
    // The heads are folded into the head list as sources are into a top, with the same numbering
    // that skips flagged entries.
    for (ALLP_TOP* head = fSentence->fGraphRoots; head; head = head->next) {
        const SavedParses record = Record(head);
        bool improved = false;
        for (std::uint16_t j = 0; j < n; ++j) {
            if (!Valid(record.scores[j])) continue;
            if (Valid(platform.fBestScore[j]) && platform.fBestScore[j] >= record.scores[j]) continue;
            platform.fBestScore[j] = record.scores[j];
            PackSIndex(&platform.fBest[j], k, j);
            improved = true;
        }
        if (improved) {
            *record.flags &= static_cast<std::uint16_t>(~kRecordNotAChoice);
            ++k;
        } else {
            *record.flags |= kRecordNotAChoice;
        }
    }
    platform.fPinConsideration = 1;

    // Best first. A column that reached no head has no analysis: it goes last and is not
    // offered, whatever its empty marker would say as a number.
    auto ranks = [&](std::uint16_t a, std::uint16_t b) {
        // True when b has to come before a.
        const float sa = platform.fBestScore[a], sb = platform.fBestScore[b];
        if (!Valid(sb)) return false;
        return !Valid(sa) || sb > sa;
    };
    // The three arrays move together, so fOrder still tells which record column a choice stands
    // for. Scores 4, 9, 6 become 9, 6, 4 with fOrder 1, 2, 0, and choice 0 then means column 1.
    for (std::uint16_t i = 0; i + 1 < n; ++i) {
        std::uint16_t m = i;
        for (std::uint16_t p = static_cast<std::uint16_t>(i + 1); p < n; ++p)
            if (ranks(m, p)) m = p;
        if (m != i) {
            std::swap(platform.fBestScore[i], platform.fBestScore[m]);
            std::swap(platform.fBest[i], platform.fBest[m]);
            std::swap(platform.fOrder[i], platform.fOrder[m]);
        }
    }
    std::uint16_t choices = 0;
    while (choices < n && Valid(platform.fBestScore[choices])) ++choices;
    platform.fNumChoices = choices;
    *count = choices;
}

// ---- choices and pins --------------------------------------------------------------------

std::uint16_t AlternateTranslate::CSetCurrChoice(std::uint16_t choice) {
    // The tree belongs to the choice that was current until now.
    FreeTree();
    Platform().fCurrentChoice = choice;
    return kPinOK;
}

std::uint16_t AlternateTranslate::CGetExtentBounds(std::uint16_t* start, std::uint16_t* end, std::uint16_t flags) {
    *start = 0;
    *end = 0;
    // The translator finds the Japanese bounds of the system extent when it translates a
    // choice, and keeps them in the sentence.
    if (flags & kPinJapanesePositions) {
        if (!fSentence->fTargetExtentFound) return kPinNoJapaneseBounds;
        *start = fSentence->fTargetExtent.start;
        *end = fSentence->fTargetExtent.end;
        return kPinOK;
    }
    *start = Platform().fSystemExtent.start;
    *end = Platform().fSystemExtent.end;
    return kPinOK;
}

std::uint16_t AlternateTranslate::IsAmbiguous() const {
    // The answer is a result code, not a truth value: 0 means that a second choice exists.
    return Valid(Platform().fBestScore[1]) ? kPinOK : kPinNotAmbiguous;
}

// Makes the analysis in fColumn the one that counts for the pinned span. Tops disjoint from the
// span or inside it are left alone, tops spanning it are fixed on entry, and covering ones are
// rescored on exit, once their daughters are final.
bool DoPinGraphWalker::GraphFunc(std::uint16_t relation, ALLP_TOP* top, ALLP_SOURCE* source, std::uint16_t event) {
    switch (event) {
    case kWalkTopEnter: {
        if (relation == kExtentDisjoint || relation == kExtentInside) return true;
        const SavedParses record = fPlatform.Record(top->serial);
        // A crossing top cannot occur together with the pinned span, so emptying its first slot
        // bars it from every parse.
        if (relation == kExtentCrossing) {
            record.scores[0] = kNoScore;
            return true;
        }
        // The chosen column moves to slot 0 and slot 1 is emptied, which leaves one analysis. With
        // column 2 and scores 7, 6, 5, slot 0 becomes 5. A top whose column is empty holds another
        // analysis and loses its score.
        if (relation == kExtentEqual) {
            if (Valid(record.scores[fColumn])) {
                record.scores[0] = record.scores[fColumn];
                record.choices[0] = record.choices[fColumn];
                record.scores[1] = kNoScore;
            } else {
                record.scores[0] = kNoScore;
            }
            *record.flags &= static_cast<std::uint16_t>(~kRecordTentative);
            return true;
        }
        return false;
    }
    case kWalkSourceExit: {
        // A source without daughters would bypass the pinned analysis below it, so it is ruled
        // out.
        if (relation == kExtentCoversDead || !source->first) {
            const SavedParses record = fPlatform.Record(source->serial);
            record.scores[0] = kNoScore;
            *record.flags &= static_cast<std::uint16_t>(~kRecordTentative);
        } else {
            ScoreSource(source, fPlatform);
        }
        return false;
    }
    case kWalkTopExit: {
        const SavedParses record = fPlatform.Record(top->serial);
        ScoresSourceToTop(top->firstSource, record.scores, record.choices, fPlatform);
        *record.flags &= static_cast<std::uint16_t>(~kRecordTentative);
        return false;
    }
    default: return false;
    }
}

void AlternateTranslate::PinWalk(std::uint16_t column) {
    CHOICE_PLATFORM& platform = Platform();
    DoPinGraphWalker walker(fSentence, platform, column);
    walker.DoIt(fSentence->fGraphRoots, platform.fSystemExtent, fNumTops);
    // The head list still holds the columns of the consideration, so it has to be computed again
    // from the pinned records.
    ScoresTopToSource(fSentence->fGraphRoots, platform.fBestScore, platform.fBest, platform);
}

void AlternateTranslate::PinChoice(std::uint16_t choice) {
    CHOICE_PLATFORM& platform = Platform();
    // A choice is a rank after sorting, while the records keep their unsorted columns, hence the
    // step through fOrder.
    PinWalk(platform.fOrder[std::min<std::size_t>(choice, CHOICE_PLATFORM::kHeadListSize - 1)]);
    platform.fPinConsideration = 0;
    platform.fPins.push_back(platform.fSystemExtent);
}

std::uint16_t AlternateTranslate::CPin(std::uint16_t choice) {
    CHOICE_PLATFORM& platform = Platform();
    FreeTree();
    platform.fCurrentChoice = choice;
    PinChoice(choice);
    platform.fPinPending = 0;
    // The walk has put the pinned analysis into first place, so parse 0 is now the one that uses
    // it, whatever rank was picked.
    platform.fCurrentChoice = 0;
    SetSystemExtent(nullptr);
    return kPinOK;
}

// Rescores the graph under the pins that remain. The relation handed in is ignored, because each
// top has to be compared with every pin and not with one extent.
bool AlternateTranslate::DoUnpin(std::uint16_t, ALLP_TOP* top, ALLP_SOURCE* source, std::uint16_t event) {
    CHOICE_PLATFORM& platform = Platform();
    const std::vector<EXTENT>& pins = platform.fPins;
    switch (event) {
    case kWalkTopEnter: {
        const EXTENT extent = ExtentOf(top);
        for (const EXTENT& pin : pins) {
            const std::uint16_t relation = RelateToPin(extent, pin);
            if (relation == kExtentCrossing) {
                Record(top).scores[0] = kNoScore;
                return true;
            }
            // A top spanning a remaining pin keeps its record and is not entered, so the analysis
            // chosen for it survives.
            if (relation == kExtentEqual) return true;
        }
        return false;
    }
    case kWalkSourceExit: {
        if (source->first) {
            ScoreSource(source, platform);
            return false;
        }
        const EXTENT extent = ExtentOf(top);
        bool inside = false;
        for (const EXTENT& pin : pins) {
            const std::uint16_t relation = RelateToPin(extent, pin);
            if (relation == kExtentEqual || relation == kExtentCrossing) {
                ScoreSource(source, platform);
                return false;
            }
            if (relation == kExtentCoversLive) inside = true;
        }
        // The top covers a remaining pin, and a source without daughters would pass over it, so it
        // may not score.
        if (inside) {
            const SavedParses record = Record(source);
            record.scores[0] = kNoScore;
            *record.flags &= static_cast<std::uint16_t>(~kRecordTentative);
        } else {
            ScoreSource(source, platform);
        }
        return false;
    }
    case kWalkTopExit: {
        const SavedParses record = Record(top);
        ScoresSourceToTop(top->firstSource, record.scores, record.choices, platform);
        *record.flags &= static_cast<std::uint16_t>(~kRecordTentative);
        return false;
    }
    default: return false;
    }
}

std::uint16_t AlternateTranslate::Unpin(std::uint16_t start, std::uint16_t end, bool inJ) {
    CHOICE_PLATFORM& platform = Platform();
    const int i = BiggestDomPin(&start, &end, inJ);
    if (i < 0) return kPinNoPinnedExtent;
    // The pin has to go before the walk, as DoUnpin reads the list to see what is still fixed.
    platform.fPins.erase(platform.fPins.begin() + i);
    if (platform.fPins.empty()) platform.fPins.shrink_to_fit();
    DoUnpinGraphWalker walker(this);
    walker.DoIt(fSentence->fGraphRoots, EXTENT{0, 0}, fNumTops);
    ScoresTopToSource(fSentence->fGraphRoots, platform.fBestScore, platform.fBest, platform);
    return kPinOK;
}

std::uint16_t AlternateTranslate::CUnpin(std::uint16_t start, std::uint16_t end, std::uint16_t flags) {
    // The tree is freed only afterwards, since Japanese positions are mapped to pins through it.
    // If no pin covers the selection, the tree stays.
    const std::uint16_t result = Unpin(start, end, (flags & kPinJapanesePositions) != 0);
    if (result == kPinOK) FreeTree();
    return result;
}

// Takes a consideration back by pinning the best choice and at once unpinning it, so that the
// unpin walk rebuilds the ordinary scores over the columns left by ConsiderPin.
std::uint16_t AlternateTranslate::CUnconsiderPin() {
    CHOICE_PLATFORM& platform = Platform();
    FreeTree();
    platform.fCurrentChoice = 0;
    PinWalk(platform.fOrder[0]);
    platform.fPinConsideration = 0;
    // Unpin needs this entry: without it, it would remove some other pin around the extent, or
    // find none and return before rescoring.
    platform.fPins.push_back(platform.fSystemExtent);
    platform.fPinPending = 0;
    SetSystemExtent(nullptr);
    Unpin(platform.fSystemExtent.start, platform.fSystemExtent.end, false);
    // The tree was freed above. With a callback it is extracted again here and its translation is
    // built if a tree results; with none, the sentence is left without a tree.
    if (fExtractAndTrans) {
        fExtractAndTrans(*fSentence);
        if (Tree())
            ExtractTranslation(Tree(), CapSequenceUserOption(fSentence->fStyleCode), fSentence->fWords,
                               ShowArticlesUserOption(fSentence->fTheOption), AuxiliaryVerbsUserOption_J());
    }
    return kPinOK;
}
