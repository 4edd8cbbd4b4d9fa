#include "engine/transfer/StructureConversion.h"

#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/transfer/TransferTreeEdits.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

using namespace transfer_tree;

namespace {

// Category lists of CatMatch that the passes test.
constexpr int kClauseList = 0;         // "Q1", "RC1", "S1", ...: clauses a phrase can be fronted in
constexpr int kMainClauseList = 1;     // "S0", "S0/", "Q0/", ...
constexpr int kFrontedPhraseList = 2;  // "ADJP", "ADVP", "NP", "VP", ...
constexpr int kComparativeList = 8;    // "CL_as1", "CL_than2", ...
constexpr int kNounPhraseList = 12;

bool IsTemporary(const PARSED_NODE* node) { return node->category >= kFirstIntermediateCategory; }

bool InList(int list, std::uint32_t category) {
    return category != 0 && category < kFirstIntermediateCategory &&
           CatMatch(list, static_cast<std::uint16_t>(category), false, false);
}

const char* NameOf(std::uint32_t category) {
    const char* name = category < kFirstIntermediateCategory ? POS_E_SourceName(category) : nullptr;
    return name ? name : "";
}

// ---- Temporary categories ------------------------------------------------------------------

void DoRemoveTempCats(PARSED_NODE* node) {
    while (node->child && IsTemporary(node->child)) SpliceOut(node->child);
    for (PARSED_NODE* c = node->child; c; c = c->next) {
        DoRemoveTempCats(c);
        while (c->next && IsTemporary(c->next)) SpliceOut(c->next);
    }
}

// ---- Virtual categories and gaps -----------------------------------------------------------

// Regroups the children of one node as its source rule lays them out.
class VirtCatInserter {
public:
    VirtCatInserter(const PureRuleTables& tables, PARSED_NODE* node, std::span<const PureTerm> terms)
        : fTables(tables), fNode(node), fTerms(terms) {}

    void PutInVirtCats() {
        if (fTerms.size() > 1) InsertGaps();
        MakeElements();
        // Nothing below allocates: the children are relinked as the layout says.
        UnlinkChildren(fNode);
        for (auto& made : fMade) made.release();
        fNext = 0;
        TreeBuild(fNode, fElements.size());
        // Children beyond what the rule expects stay, after the others.
        for (std::size_t k = fChildrenUsed; k < fChildren.size(); ++k) AppendChild(fNode, fChildren[k]);
    }

private:
    struct Element {
        PARSED_NODE* node;
        int arity;  // children it takes from the elements after it; -1 for a real child
    };

    // A gap term creates its node right after the last child a daughter term has passed.
    void InsertGaps() {
        PARSED_NODE* cursor = nullptr;
        bool moved = false;
        for (const PureTerm& term : fTerms) {
            if (term.kind == kTermEnd) break;
            std::uint16_t gap = GapCategory(term.kind);
            if (!gap) {
                cursor = moved ? (cursor ? cursor->next : nullptr) : fNode->child;
                moved = true;
                continue;
            }
            PARSED_NODE* node = NewVirtualNode(gap);
            if (!moved) InsertFirst(fNode, node);
            else if (cursor) InsertAfter(cursor, node);
            else AppendChild(fNode, node);
            cursor = node;
            moved = true;
        }
    }

    // The element sequence: for each term its virtual categories, then (but for the
    // terminator) the next child, or a "GONE" node standing in for a child the tree lacks.
    void MakeElements() {
        fChildren = Children(fNode);
        std::size_t count = 0;
        for (const PureTerm& term : fTerms) count += fTables.VCats(term).size() + 1;
        fElements.reserve(count);
        fMade.reserve(count);
        for (const PureTerm& term : fTerms) {
            for (const PureVCat& vcat : fTables.VCats(term)) {
                fMade.emplace_back(NewVirtualNode(vcat.category, vcat.kind == kVCatPrimed ? kNodeTopMarked : 0));
                fElements.push_back({fMade.back().get(), vcat.arity});
            }
            if (term.kind == kTermEnd) continue;
            fElements.push_back({GetNextTerm(), -1});
        }
    }

    PARSED_NODE* GetNextTerm() {
        if (fChildrenUsed < fChildren.size()) return fChildren[fChildrenUsed++];
        fMade.emplace_back(NewVirtualNode(kCatGone));
        return fMade.back().get();
    }

    // Lays out up to `count` of the next elements as children of the parent, each virtual
    // element taking its own children from the elements that follow it.
    void TreeBuild(PARSED_NODE* parent, std::size_t count) {
        PARSED_NODE* last = nullptr;
        for (std::size_t k = 0; k < count && fNext < fElements.size(); ++k) {
            const Element& e = fElements[fNext++];
            if (last) {
                last->next = e.node;
                e.node->back = last;
            } else {
                parent->child = e.node;
                e.node->back = parent;
            }
            last = e.node;
            if (e.arity > 0) TreeBuild(e.node, static_cast<std::size_t>(e.arity));
        }
    }

    const PureRuleTables& fTables;
    PARSED_NODE* fNode;
    std::span<const PureTerm> fTerms;
    std::vector<PARSED_NODE*> fChildren;
    std::size_t fChildrenUsed = 0;
    std::vector<Element> fElements;
    std::vector<std::unique_ptr<PARSED_NODE>> fMade;
    std::size_t fNext = 0;
};

void DoInsertVirtCats(PARSED_NODE* node, const PureRuleTables& tables) {
    for (PARSED_NODE* c = node->child; c; c = c->next) DoInsertVirtCats(c, tables);
    const PureRule* rule = tables.Rule(node->pureRule);
    if (!rule) return;
    std::span<const PureTerm> terms = tables.Terms(*rule);
    if (terms.empty()) return;
    VirtCatInserter(tables, node, terms).PutInVirtCats();
}

// Categories named "@..." are temporaries the grammar writer left for the passes to remove.
bool IsLeftTemp(const PARSED_NODE* node) {
    return node->category < kFirstIntermediateCategory && NameOf(node->category)[0] == '@';
}

void DoRemoveLeftTemps(PARSED_NODE* node) {
    for (PARSED_NODE* c = node->child; c;) {
        DoRemoveLeftTemps(c);
        PARSED_NODE* next = c->next;
        if (IsLeftTemp(c)) SpliceOut(c);
        c = next;
    }
}

// A virtual noun phrase takes the noun semantics of its first noun-phrase child that has them.
void PropVirtSem(PARSED_NODE* node) {
    for (PARSED_NODE* c = node->child; c; c = c->next) PropVirtSem(c);
    if (!IsVirtual(node) || !InList(kNounPhraseList, node->category)) return;
    for (PARSED_NODE* c = node->child; c; c = c->next) {
        if (InList(kNounPhraseList, c->category) && (c->semantics.slots[0].flags & SemanticSlot::kNounLike)) {
            CopySemanticSlot(node->semantics.slots[0], c->semantics.slots[0]);
            return;
        }
    }
}

// ---- Traces --------------------------------------------------------------------------------

bool FindPath(PARSED_NODE* node, std::uint32_t category, std::vector<PARSED_NODE*>& path) {
    path.push_back(node);
    if (node->category == category) return true;
    for (PARSED_NODE* c = node->child; c; c = c->next)
        if (FindPath(c, category, path)) return true;
    path.pop_back();
    return false;
}

void FillGap(PARSED_NODE* gap, PARSED_NODE* filler) {
    Unhook(filler);
    Replace(gap, filler);
    FreeUnlinked(gap);
}

// "<t4>": the clause is the virtual S1 that follows one of the gap's ancestors.
bool FillT4(PARSED_NODE* root) {
    std::vector<PARSED_NODE*> path = FillAncestorStack(root, kCatT4);
    if (path.size() < 2) return false;
    for (std::size_t i = path.size() - 1; i-- > 0;) {
        PARSED_NODE* s1 = path[i]->next;
        if (s1 && IsVirtual(s1) && s1->category == kCatS1) {
            FillGap(path.back(), s1);
            return true;
        }
    }
    return false;
}

// "<e>": a phrase fronted in a clause (its first child, before the main clause that holds the
// gap) goes back into the gap, and a QCOMP or RCOMP node marks where it stood.
bool FillE(PARSED_NODE* root) {
    std::vector<PARSED_NODE*> path = FillAncestorStack(root, kCatE);
    if (path.size() < 2) return false;
    for (std::size_t i = path.size() - 1; i-- > 0;) {
        PARSED_NODE* clause = path[i];
        PARSED_NODE* main = path[i + 1];
        PARSED_NODE* fronted = clause->child;
        if (!InList(kClauseList, clause->category) || !InList(kMainClauseList, main->category)) continue;
        if (!fronted || fronted->next != main || !InList(kFrontedPhraseList, fronted->category)) continue;
        PARSED_NODE* mark = NewVirtualNode(NameOf(clause->category)[0] == 'Q' ? kCatQComp : kCatRComp);
        Unhook(fronted);
        InsertFirst(clause, mark);
        Replace(path.back(), fronted);
        FreeUnlinked(path.back());
        return true;
    }
    return false;
}

// Fills a gap of category T among a node's children (and the children of its virtual children)
// with a filler found there: a primed comparative clause for "<t2>", an auxiliary for "<t3>".
template <POS_E_Source T>
class TraceSeeker {
public:
    static void SeekTraceOneRule(PARSED_NODE* node, const PureRuleTables& tables) {
        PARSED_NODE* gap = nullptr;
        PARSED_NODE* filler = nullptr;
        SeekTracePieces(node->child, gap, filler);
        if (!gap) return;
        // A filler that holds the gap cannot move into it.
        if (!filler || IsWithin(gap, filler)) {
            std::snprintf(gErrBuf, sizeof gErrBuf, "nothing to fill %s (grammar line %u)", NameOf(T),
                          tables.GrammarLine(node->pureRule));
            std::snprintf(gErrDataBuf, sizeof gErrDataBuf, "%s, %u", NameOf(T), tables.GrammarLine(node->pureRule));
            return;
        }
        FillGap(gap, filler);
    }

private:
    static void SeekTracePieces(PARSED_NODE* first, PARSED_NODE*& gap, PARSED_NODE*& filler) {
        for (PARSED_NODE* c = first; c; c = c->next) {
            if (c->category == T) gap = c;
            if (!filler && IsFiller(c)) filler = c;
            if (IsVirtual(c)) SeekTracePieces(c->child, gap, filler);
        }
    }

    static bool IsFiller(const PARSED_NODE* node) {
        if constexpr (T == static_cast<POS_E_Source>(kCatT2))
            return (node->flags & kNodeTopMarked) && InList(kComparativeList, node->category);
        else
            return node->category == kCatAux;
    }
};

void ReconstructTs(PARSED_NODE* node, const PureRuleTables& tables) {
    for (PARSED_NODE* n = node; n; n = n->next) {
        if (!IsVirtual(n) && n->child) {
            TraceSeeker<static_cast<POS_E_Source>(kCatT2)>::SeekTraceOneRule(n, tables);
            TraceSeeker<static_cast<POS_E_Source>(kCatT3)>::SeekTraceOneRule(n, tables);
        }
        ReconstructTs(n->child, tables);
    }
}

}  // namespace

std::vector<PARSED_NODE*> FillAncestorStack(PARSED_NODE* root, std::uint32_t category) {
    std::vector<PARSED_NODE*> path;
    if (root) FindPath(root, category, path);
    return path;
}

bool RemoveTempCats(PARSED_NODE* root) {
    if (root) DoRemoveTempCats(root);
    return true;
}

bool InsertVirtCats(PARSED_NODE* root, const PureRuleTables& tables) {
    if (!root) return true;
    DoInsertVirtCats(root, tables);
    DoRemoveLeftTemps(root);
    PropVirtSem(root);
    return true;
}

bool ReconstructTraces(PARSED_NODE* root, bool, const PureRuleTables& tables) {
    if (!root) return true;
    while (FillT4(root)) {
    }
    while (FillE(root)) {
    }
    ReconstructTs(root, tables);
    return true;
}

const PureRuleTables& CompiledPureRuleTables() {
    static const PureRuleTables tables{
        std::span<const PureRule>(kPureRules, kNumPureRules),
        std::span<const PureTerm>(kPureTerms, kPureTerms_SIZE),
        std::span<const PureVCat>(kPureVCats, kPureVCats_SIZE),
        std::span<const PureCCode>(kPureCCodes, kPureCCodes_SIZE),
    };
    return tables;
}
