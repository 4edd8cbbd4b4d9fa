// The rule-table tree matcher. Every table-driven pass of Japanese generation looks for a short
// sequence of constituents in the parsed-node tree and rewrites the tree where it occurs; the
// search is this one template, and an actor says what each constituent must look like and what
// to do at a complete match.
//
// An actor provides:
//   int  Match(PARSED_NODE* node, unsigned index)   non-zero: constituent `index` accepts node
//   int  GetMatchMode(unsigned index)               0 adjacent, 1 gap, 2 gap within the clause,
//                                                   3 optional and repeatable
//   int  GetAdvanceMode(unsigned index)             1 try this constituent on the previous
//                                                   constituent's node first; 2 try the next
//                                                   constituent on this one's node first
//   void PerformActions(PARSED_NODE** slots)        rewrite the tree at a complete match
// and may provide:
//   unsigned ConstituentCount() const   the pattern length, read after constituent 0 accepted a
//                                       node; without it the non-zero result of Match(node, 0)
//                                       is the length
//   bool SkipFlag() const               while false, a 5SKIP node is searched into instead of
//                                       stepped over (forward searches only)
//
// With `reverse` the search walks right to left: the next candidate is the previous sibling, the
// search goes down right edges, and at depth i > 0 the actor is asked about its constituent
// number N - i (N the pattern length), so a pattern written left to right is matched from its end.
#pragma once

#include "engine/parser/ParsedNode.h"

#include <array>
#include <concepts>
#include <cstdint>

// Categories a search never stops on, and the clause list of the category tables.
inline constexpr std::uint32_t kCat5SKIP = 1;
inline constexpr std::uint32_t kCatCLOSEQ = 13;
inline constexpr std::uint32_t kCatGONE = 21;
inline constexpr std::uint32_t kCatOPENQ = 28;
inline constexpr int kClauseCategoryList = 4;

enum ConstituentMatchMode : int {
    kMatchAdjacent = 0,
    kMatchGap = 1,
    kMatchGapInClause = 2,
    kMatchOptionalRepeat = 3,
};

enum ConstituentAdvanceMode : int {
    kAdvanceNone = 0,
    kAdvanceOnPrevious = 1,  // this constituent may be the previous constituent's node
    kAdvanceKeepNode = 2,    // the next constituent may be this constituent's node
};

// Tree navigation over the first-child / next-sibling links.
PARSED_NODE* ParentOf(const PARSED_NODE* node);
PARSED_NODE* PreviousSibling(const PARSED_NODE* node);
PARSED_NODE* LastChild(const PARSED_NODE* node);
// A clause node: its category is in the clause list (S, S0, Q0, RC1 ...).
bool IsClauseNode(const PARSED_NODE* node);

// A node with no links, category 0, no strings, flags, marks and semantic sets cleared and both
// extents unset.
PARSED_NODE* MakeEmptyNode();
// A deep copy of the node and everything under it, without its following siblings.
PARSED_NODE* CopyNodeAndSubtree(const PARSED_NODE* node);

// Feature letters compared position by position: &, *, @, X, Y, Z accept any letter; C accepts
// C, P or S; P accepts C or P; S accepts C or S; other letters must be equal. A pattern that ends
// first matches; features that end first match only if the pattern ends there too.
bool FeatureCharsMatch(const char* pattern, const char* features);

// Grows the node's Japanese buffer so that `text` can be appended to it later; appends nothing.
void ExpandJString(PARSED_NODE* node, const char* text);

// The numbered subtree copies of one match (1 to 5). A copy is handed out once; copies never
// handed out are freed with the list.
class CopyList {
public:
    static constexpr int kCopies = 5;

    CopyList() = default;
    CopyList(const CopyList&) = delete;
    CopyList& operator=(const CopyList&) = delete;
    ~CopyList() { Clear(); }

    void Clear();
    // Stores a copy of the node (without its following siblings) as copy number k; a number
    // outside 1 to 5 stores nothing. Replaces (and frees) an earlier copy of that number.
    void Store(int k, const PARSED_NODE* node);
    // Kind 21: copy number atoi(text), cleared from the list (null when there is none); any
    // other kind: a fresh empty node. The caller owns the result.
    PARSED_NODE* GetAdjoinableNode(int kind, const char* text);

private:
    std::array<PARSED_NODE*, kCopies + 1> fCopies{};
};

// The base of the fixed-pattern actors: every constituent adjacent to the one before, no advance
// mode.
struct AnalyzeMatcherActor {
    int GetMatchMode(unsigned) const { return kMatchAdjacent; }
    int GetAdvanceMode(unsigned) const { return kAdvanceNone; }
};

template <class A>
concept AnalyzerActor = requires(A actor, PARSED_NODE* node, unsigned index, PARSED_NODE** slots) {
    { actor.Match(node, index) } -> std::convertible_to<int>;
    { actor.GetMatchMode(index) } -> std::convertible_to<int>;
    { actor.GetAdvanceMode(index) } -> std::convertible_to<int>;
    actor.PerformActions(slots);
};

template <AnalyzerActor Actor, bool reverse = false>
class Analyzer {
public:
    static constexpr unsigned kMaxConstituents = 50;
    // A rule whose actions keep making new matches (a copy of the matched node inserted after it,
    // say) would never let the walk end; past this many matches in one walk it stops.
    static constexpr unsigned kMaxMatchesPerWalk = 20000;

    explicit Analyzer(const Actor& actor) : fActor(actor) {}

    Actor& GetActor() { return fActor; }
    const Actor& GetActor() const { return fActor; }
    PARSED_NODE* const* Slots() const { return fSlots.data(); }
    unsigned ConstituentCount() const { return fCount; }
    void SetConstituentCount(unsigned count) { fCount = count; }

    // Every node of the tree, in preorder, as constituent 0; after a match the walk goes on from
    // the same node over the tree as the actions left it.
    void MatchFirstConstit(PARSED_NODE* root) {
        unsigned matches = 0;
        for (PARSED_NODE* node = root; node && matches < kMaxMatchesPerWalk; node = NextInPreorder(node, root))
            if (MatchAt(node)) ++matches;
    }

    // The same when constituent 0 can match only the given nodes (in preorder, all in the tree)
    // and, once a match has changed the tree, only nodes `admits` lets through: the candidates
    // alone are tried until a match, and from there every node `admits`, as the full walk goes on.
    template <class Nodes, class Admits>
    void MatchFirstConstitAmong(PARSED_NODE* root, const Nodes& candidates, Admits admits) {
        for (PARSED_NODE* candidate : candidates) {
            if (!MatchAt(candidate)) continue;
            unsigned matches = 1;
            for (PARSED_NODE* node = NextInPreorder(candidate, root); node && matches < kMaxMatchesPerWalk;
                 node = NextInPreorder(node, root))
                if (admits(node) && MatchAt(node)) ++matches;
            return;
        }
    }

    // The same in postorder: leftmost leaf first, the root last.
    void MatchFirstConstit_DepthFirst(PARSED_NODE* root) {
        if (!root) return;
        unsigned matches = 0;
        PARSED_NODE* node = LeftmostLeaf(root);
        while (node && matches < kMaxMatchesPerWalk) {
            if (MatchAt(node)) ++matches;
            if (node == root) break;
            node = node->next ? LeftmostLeaf(node->next) : ParentOf(node);
        }
    }

    // Tries the pattern with the node as constituent 0 and runs the actions on a match.
    bool MatchAt(PARSED_NODE* node) {
        if (!node) return false;
        const int accepted = fActor.Match(node, 0);
        if (!accepted) return false;
        if constexpr (requires { fActor.ConstituentCount(); })
            fCount = static_cast<unsigned>(fActor.ConstituentCount());
        else
            fCount = static_cast<unsigned>(accepted);
        if (fCount == 0 || fCount > kMaxConstituents) return false;
        if (!MatchRemainingConstits(node, 1, fActor.GetAdvanceMode(0))) return false;
        fSlots[0] = node;
        fActor.PerformActions(fSlots.data());
        return true;
    }

    // Matches constituents i .. N-1 after `prev`, the node of constituent i-1; `mode` is the
    // advance mode of constituent i-1.
    bool MatchRemainingConstits(PARSED_NODE* prev, unsigned i, int mode) { return Remaining(prev, i, mode, false); }

private:
    unsigned Record(unsigned depth) const { return reverse && depth > 0 ? fCount - depth : depth; }

    bool Accepts(PARSED_NODE* node, unsigned depth) { return fActor.Match(node, Record(depth)) != 0; }

    bool IsTransparent(const PARSED_NODE* node) const {
        switch (node->category) {
        case kCatCLOSEQ:
        case kCatGONE:
        case kCatOPENQ: return true;
        case kCat5SKIP:
            if constexpr (!reverse && requires { fActor.SkipFlag(); })
                return fActor.SkipFlag();
            else
                return true;
        default: return false;
        }
    }

    static PARSED_NODE* Following(const PARSED_NODE* node) { return reverse ? PreviousSibling(node) : node->next; }
    static PARSED_NODE* EdgeChild(const PARSED_NODE* node) { return reverse ? LastChild(node) : node->child; }

public:
    static PARSED_NODE* NextInPreorder(PARSED_NODE* node, const PARSED_NODE* root) {
        if (node->child) return node->child;
        while (node && node != root) {
            if (node->next) return node->next;
            node = ParentOf(node);
        }
        return nullptr;
    }

private:
    static PARSED_NODE* LeftmostLeaf(PARSED_NODE* node) {
        while (node->child) node = node->child;
        return node;
    }

    // `afterOccurrence`: prev was just matched as another occurrence of this same optional
    // constituent, so it is not offered to it again (that would recurse without end).
    bool Remaining(PARSED_NODE* prev, unsigned i, int mode, bool afterOccurrence) {
        if (i >= fCount) return true;
        if (!prev) return false;
        const unsigned record = Record(i);
        const int matchMode = fActor.GetMatchMode(record);
        const int advance = fActor.GetAdvanceMode(record);
        const bool same = reverse ? mode == kAdvanceKeepNode
                                  : mode == kAdvanceKeepNode || advance == kAdvanceOnPrevious;
        PARSED_NODE* const prevParent = ParentOf(prev);
        if (!prevParent && !same) return false;

        bool repeat = false;
        if (matchMode == kMatchOptionalRepeat) {
            if (Remaining(prev, i + 1, mode, false)) {
                fSlots[i] = nullptr;
                return true;
            }
            repeat = true;
        }
        const unsigned nextIndex = repeat ? i : i + 1;
        auto tryNode = [&](PARSED_NODE* node) {
            if (!Accepts(node, i) || !Remaining(node, nextIndex, advance, repeat)) return false;
            fSlots[i] = repeat ? nullptr : node;
            return true;
        };

        bool prevTransparent = true;
        if (same && !(repeat && afterOccurrence)) {
            if (tryNode(prev)) return true;
            prevTransparent = IsTransparent(prev);
            if (!prevTransparent && (matchMode == kMatchAdjacent || matchMode == kMatchOptionalRepeat)) return false;
        }
        if (!prevParent) return false;

        // The following material: next siblings, climbing when a list ends, and down the edge
        // of each candidate. The counter tells how deep inside clauses entered on the way the
        // search is; a search within the clause never leaves the one that holds prev.
        int counter = 0;
        PARSED_NODE* current = prev;
        for (;;) {
            PARSED_NODE* candidate = nullptr;
            for (;;) {
                PARSED_NODE* parent = ParentOf(current);
                if (!parent) return false;
                candidate = Following(current);
                if (candidate) break;
                if (matchMode == kMatchGapInClause && IsClauseNode(parent)) {
                    if (!(parent == prevParent && parent->category == prev->category)) --counter;
                    if (counter < 0) return false;
                }
                current = parent;
            }
            current = candidate;
            for (;;) {
                if (matchMode != kMatchGapInClause || counter == 0 || prevTransparent)
                    if (tryNode(current)) return true;
                if (IsTransparent(current)) break;
                PARSED_NODE* down = EdgeChild(current);
                if (!down) {
                    if (matchMode == kMatchGap || matchMode == kMatchGapInClause) break;
                    return false;
                }
                if (matchMode == kMatchGapInClause && IsClauseNode(current)) ++counter;
                current = down;
            }
        }
    }

    Actor fActor;
    std::array<PARSED_NODE*, kMaxConstituents> fSlots{};
    unsigned fCount = 0;
};
