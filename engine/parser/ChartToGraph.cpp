/*
 * Turns the filled parse chart of a sentence into a graph whose nodes are distinct expert views
 * and whose sources record how each view was derived. MakeAllPGraph starts at the entries that
 * span the whole sentence, and WalkNode recurses through their children down to dictionary
 * paraphrases, running the experts on each combination and merging equal views into one node. If
 * no full analysis survives, the words are cut into cheap pieces and joined in a partial graph.
 * Finished nodes are remembered in the chart cells, so shared parts are walked once. Nodes,
 * sources and roots hang on the Sentence and stay until FreeAllPViaParseChart lets them go, which
 * has to happen while the chart and its word count are still in place.
 */
#include "engine/parser/ChartToGraph.h"

#include "engine/linguistics/linguistics_e_source.h"
#include "engine/parser/ChartParser.h"
#include "engine/parser/Features.h"
#include "engine/parser/GrammarRules.h"
#include "engine/parser/HitLimitException.h"
#include "engine/parser/ParseChartCreator.h"
#include "engine/parser/ScoringExperts.h"
#include "engine/parser/sentence.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

// Views that CountView allows for one root, or for one partial graph, before it throws. Zero or
// less turns this limit off, but the time limit still applies.
std::int32_t glGraphNodeCutoff = 4000000;
// When true, long sentences at high speed levels treat rare paraphrases like the others.
bool gbKeepRareParas = false;

// Each is the double square root rounded to float, written out so that nothing computes them at start.
const MySqrt sSqrt = {{0x0p+0f,        0x1p+0f,        0x1.6a09e6p+0f, 0x1.bb67aep+0f, 0x1p+1f,
                       0x1.1e377ap+1f, 0x1.3988e2p+1f, 0x1.52a7fap+1f, 0x1.6a09e6p+1f, 0x1.8p+1f,
                       0x1.94c584p+1f, 0x1.a8872ap+1f, 0x1.bb67aep+1f, 0x1.cd82b4p+1f, 0x1.deeea2p+1f,
                       0x1.efbdecp+1f, 0x1p+2f,        0x1.07e0f6p+2f, 0x1.0f876cp+2f, 0x1.16f834p+2f,
                       0x1.1e377ap+2f, 0x1.2548ecp+2f, 0x1.2c2fc6p+2f, 0x1.32eee8p+2f, 0x1.3988e2p+2f}};

namespace {

// ComputeBestPartition writes the same bound as "below 14999", so the two must change together.
constexpr std::uint16_t kLastRealCategory = 14998;
// Long sentences at these speed levels and above leave out rare paraphrases.
constexpr std::uint16_t kRareParaphraseWords = 20;
constexpr std::uint16_t kRareParaphraseSpeed = 50;
constexpr unsigned short kRareSemanticCode = 293;
// The time limit is asked once per this many views.
constexpr std::int32_t kViewsPerTimeCheck = 10000;

// Returns the stored semantics without copying when there are some; otherwise fills the caller's
// buffer and returns that. The buffer must therefore live as long as the returned reference is
// used.
const Dict_Semantics_E_Source& SemanticsOf(const Paraphrase_EX& paraphrase, Dict_Semantics_E_Source* copy) {
    if (const Dict_Semantics_E_Source* stored = paraphrase.PeekSemantics()) return *stored;
    *copy = paraphrase.GetSemantics();
    return *copy;
}

bool IsRareParaphrase(const Paraphrase_EX& paraphrase) {
    Dict_Semantics_E_Source copy;
    const Dict_Semantics_E_Source& semantics = SemanticsOf(paraphrase, &copy);
    for (const SemanticSlot& slot : semantics.slots)
        if (slot.Names(kRareSemanticCode)) return true;
    return false;
}

// A slot word: at most twelve characters, not always ended by a zero.
std::string SlotWord(const char* word) { return std::string(word, strnlen(word, SemanticSlot::kWordSize)); }

// EVHashFunc skips the same data that is skipped here: atoms after the first zero, and the second
// word when the first is empty. Keep the two in step, or equal views may land in different bins
// and no longer merge.
bool SameSemantics(const Semantics_E_Source& a, const Semantics_E_Source& b) {
    for (int s = 0; s < 4; ++s) {
        const SemanticSlot& x = a.slots[s];
        const SemanticSlot& y = b.slots[s];
        // Bits outside kFlagBits may differ without making two views distinct.
        if ((x.flags & SemanticSlot::kFlagBits) != (y.flags & SemanticSlot::kFlagBits)) return false;
        for (int k = 0; k < SemanticSlot::kAtoms; ++k) {
            if (x.atoms[k] != y.atoms[k]) return false;
            // Both atoms are zero here, which ends both lists; whatever lies behind is not
            // compared.
            if (!x.atoms[k]) break;
        }
        if (std::strncmp(x.words[0], y.words[0], SemanticSlot::kWordSize) != 0) return false;
        if (x.words[0][0] && std::strncmp(x.words[1], y.words[1], SemanticSlot::kWordSize) != 0) return false;
    }
    return true;
}

// Decides whether two derivations share a node. Category, span and feature offset take no part, so
// within one hash a view that differs only in those joins the node made first and that node's
// values remain.
bool SameView(const EXPERT_VIEW& a, const EXPERT_VIEW& b) {
    if (a.paraphrase.IsNull() != b.paraphrase.IsNull()) return false;
    if (!a.paraphrase.IsNull() &&
        !(a.paraphrase->finePOS == b.paraphrase->finePOS && a.paraphrase->paraphrase == b.paraphrase->paraphrase))
        return false;
    return a.flags == b.flags && a.pendingLength == b.pendingLength && a.carriedWeight == b.carriedWeight &&
           a.wordCount == b.wordCount && SameSemantics(a.semantics, b.semantics);
}

bool IsDispreferred(const ALLP_TOP* node) { return node && (node->view.flags & kViewDispreferred); }

// Zero stands for "no comma list"; TreeSatisfiesCommaPenalty has already ruled out other
// categories before it asks.
std::uint16_t CommaListOf(std::uint16_t category) {
    switch (category) {
    case kCatN2: return kCatN2_CommaList;
    case kCatN1: return kCatN1_CommaList;
    case kCatNP: return kCatNP_CommaList;
    default: return 0;
    }
}

}  // namespace

// The position is an index into the cell's entries, or kGlomPosition for the nodes of a partial
// graph. New records go in front, so the latest one with a given position is found first.
const WalkedEntry* FindWalkedEntry(const PCHART_CELL& cell, std::uint16_t position) {
    for (auto* w = static_cast<const WalkedEntry*>(cell.walkedEntries); w; w = w->next)
        if (w->position == position) return w;
    return nullptr;
}

ChartToGraph::ChartToGraph(Sentence& sentence) : fSentence(sentence) {}

// In this mode a node holds at most one source, whose score includes those of its children.
// Otherwise a node keeps a source for each derivation, with only the score of that step.
bool ChartToGraph::BestOnly() const { return fSentence.fParseFlags & Sentence::kBestOnly; }

// Works in two passes over the whole-sentence cell: the first walks each root entry, the second
// chains the resulting node lists. fGraphRoots stays null until both are done, so a
// HitLimitException from the walk leaves no roots, though the records made so far still hang on
// the cells.
void ChartToGraph::MakeAllPGraph(ExpertContext* experts) {
    const std::uint16_t n = fSentence.fNumWords;
    fSentence.fGraphRoots = nullptr;
    fSentence.fPartialGraph = 0;
    fSentence.fDerivations = 0;
    if (!n || !fSentence.fChart) return;
    PCHART_CELL& top = fSentence.Cell(n - 1, n - 1);
    // An entry that already carries the reached mark was walked as the child of another entry, so
    // it is not taken as a root of its own. Skipping entries that are not first gives one root per
    // group.
    auto isRoot = [&](const ParseChartEntry& entry) {
        return !(entry.flags & (kEntryNotFirst | kEntryPrimed | kEntrySetPOSMatch)) && entry.category == kCatS;
    };

    for (std::uint16_t i = 0; i < top.count; ++i) {
        if (!isRoot(top.entries[i])) continue;
        // Each root gets the full view budget; the count does not run on from the previous root.
        fViewCount = 0;
        WalkNode(n - 1, n - 1, i, experts);
        // WalkNode has just set this mark. It is taken off so that the second pass accepts the
        // same entry, while entries reached as children keep theirs and stay out.
        top.entries[i].flags &= static_cast<std::uint8_t>(~kEntrySetPOSMatch);
    }

    // Later roots' lists are appended to the first one's, so their records go: releasing the
    // graph then visits every node once.
    ALLP_TOP* roots = nullptr;
    ALLP_TOP* tail = nullptr;
    for (std::uint16_t i = 0; i < top.count; ++i) {
        if (!isRoot(top.entries[i])) continue;
        WalkedEntry* record = nullptr;
        // Holding the address of the link rather than the record lets the first record of the cell
        // be unlinked just like a later one.
        WalkedEntry** link = reinterpret_cast<WalkedEntry**>(&top.walkedEntries);
        for (; *link; link = &(*link)->next)
            if ((*link)->position == i) {
                record = *link;
                break;
            }
        if (!record) continue;
        const bool alreadyRooted = roots != nullptr;
        if (record->nodes) {
            if (tail) tail->next = record->nodes;
            else roots = record->nodes;
            // Leaves tail on the last node of the joined list, ready for the next root's nodes.
            for (tail = record->nodes; tail->next; tail = tail->next) {}
        }
        if (alreadyRooted) {
            *link = record->next;
            delete record;
        }
    }
    fSentence.fGraphRoots = roots;

    // The partial graph is a last resort, built only when no root gave a node and the sentence
    // asks for it.
    if (!roots && fSentence.fMakePartialGraph) {
        fViewCount = 0;
        MakeGlomGraph(experts);
        fSentence.fPartialGraph = 1;
    }

    // Brings the best root to the front and leaves the others in their order. Looking at the first
    // source is enough, as there is at most one in this mode; on equal scores the earlier root
    // stays ahead.
    if (BestOnly() && fSentence.fGraphRoots) {
        ALLP_TOP** bestLink = &fSentence.fGraphRoots;
        for (ALLP_TOP** link = &fSentence.fGraphRoots; *link; link = &(*link)->next) {
            const ALLP_SOURCE* mine = (*link)->firstSource;
            const ALLP_SOURCE* best = (*bestLink)->firstSource;
            if (mine && (!best || mine->score > best->score)) bestLink = link;
        }
        if (bestLink != &fSentence.fGraphRoots) {
            ALLP_TOP* best = *bestLink;
            *bestLink = best->next;
            best->next = fSentence.fGraphRoots;
            fSentence.fGraphRoots = best;
        }
    }

    float total = 0;
    for (const ALLP_TOP* root = fSentence.fGraphRoots; root; root = root->next) total += root->derivations;
    fSentence.fDerivations = total;
}

// The cell owns the record. It is deleted when the graph is freed, or earlier when MakeAllPGraph
// merges the roots.
WalkedEntry* ChartToGraph::NewWalkedEntry(PCHART_CELL& cell, std::uint16_t position) {
    auto* record = new WalkedEntry;
    record->position = position;
    record->next = static_cast<WalkedEntry*>(cell.walkedEntries);
    cell.walkedEntries = record;
    return record;
}

// Called for each combination of children, before the experts run; dictionary views are not
// counted. The clock is first asked at view 9999, then at 19999, and so on. With the default
// cutoff, view 4000001 throws.
void ChartToGraph::CountView() {
    ++fViewCount;
    if ((fViewCount + 1) % kViewsPerTimeCheck == 0 && fSentence.TimeLimitExceeded()) throw HitLimitException();
    if (glGraphNodeCutoff > 0 && fViewCount > glGraphNodeCutoff) throw HitLimitException();
}

// Returns the list of distinct views for the group of entries that begins at position, building it
// on the first visit. The cell covers words e - L to e, so L is the word count minus one. The
// field finePOSIndex changes meaning with the kind of entry: for a unary entry it is the child's
// index in the same cell, for a dictionary entry an index into the fine POS table, and for a
// two-part entry the index of the left child.
ALLP_TOP* ChartToGraph::WalkNode(std::uint16_t L, std::uint16_t e, std::uint16_t position, ExpertContext* experts) {
    PCHART_CELL& cell = fSentence.Cell(L, e);
    ParseChartEntry* entries = cell.entries;
    // Read before the mark is set on the next line, because afterwards a first visit could not be
    // told from a repeated one.
    const bool reached = entries[position].flags & kEntrySetPOSMatch;
    entries[position].flags |= kEntrySetPOSMatch;
    if (entries[position].flags & kEntryGraphBuilt) {
        const WalkedEntry* record = FindWalkedEntry(cell, position);
        return record ? record->nodes : nullptr;
    }
    // An entry reached again while its own walk is still running (a unary cycle) adds nothing.
    if (reached)
        if (const WalkedEntry* record = FindWalkedEntry(cell, position)) return record->nodes;

    // The record has to exist before any recursion: it is what a unary cycle finds when it comes
    // back to this entry.
    WalkedEntry* record = NewWalkedEntry(cell, position);
    ALLP_HASH hash;
    hash.store = &record->nodes;
    HashFinisher finisher(this, &hash);

    EXPERT_VIEW view;
    const std::uint16_t cellFlags = cell.flags;
    // One node list serves the whole group, so equal views from different entries of the group
    // merge as well.
    for (std::uint16_t q = position; q < cell.count; ++q) {
        ParseChartEntry& entry = entries[q];
        if (entry.kind == kUnaryEntry) {
            for (ALLP_TOP* child = WalkNode(L, e, entry.finePOSIndex, experts); child; child = child->next) {
                CountView();
                StartView(&view, &entry, L, e, cellFlags);
                // The mark passes from child to parent. It has to follow StartView, which resets
                // the view, and it keeps such views apart from otherwise equal ones, since
                // SameView compares the flags.
                if (IsDispreferred(child)) view.flags |= kViewDispreferred;
                const float score = experts->RunExperts(&view, child, nullptr, entry.rule);
                AddSource(IncorporateView(&hash, &view), score, child, nullptr, entry.rule);
            }
        } else if (entry.kind == kDictionaryEntry) {
            WalkDictionaryEntry(hash, entry, L, e, cellFlags, experts);
        } else {
            // For a two-part entry, kind is the right part's word count minus one. With L = 4, e =
            // 6 and s = 1 the span is words 2 to 6: the right part is cell (1, 6), words 5 and 6,
            // and the left part is cell (2, 4), words 2 to 4.
            const std::uint16_t s = entry.kind;
            // Stored on the entry before any view is started, because StartView copies it from
            // there into each view's flags.
            if (GiveCommaPenalty(&entry, L, e)) entry.flags |= kEntryCommaPenalty;
            ALLP_TOP* lefts = WalkNode(static_cast<std::uint16_t>(L - 1 - s), static_cast<std::uint16_t>(e - 1 - s),
                                       entry.finePOSIndex, experts);
            ALLP_TOP* rights = WalkNode(s, e, entry.rightChild, experts);
            bool added = false;
            for (ALLP_TOP* l = lefts; l; l = l->next)
                for (ALLP_TOP* r = rights; r; r = r->next) {
                    CountView();
                    StartView(&view, &entry, L, e, cellFlags);
                    const bool dispreferred = IsDispreferred(l) || IsDispreferred(r);
                    if (dispreferred) view.flags |= kViewDispreferred;
                    const float score = experts->RunExperts(&view, l, r, entry.rule);
                    // Once this entry has added a pair, further dispreferred ones are dropped. An
                    // entry whose pairs are all dispreferred still keeps its first, so it does not
                    // vanish from the graph.
                    if (added && dispreferred) continue;
                    added = true;
                    AddSource(IncorporateView(&hash, &view), score, l, r, entry.rule);
                }
        }
        if (!(entry.flags & kEntryGroupContinues)) break;
    }

    // The nodes must be in record->nodes before PruneNode goes through that list.
    finisher.Finish();
    PruneNode(&record->nodes, L);
    // Set last, so that only a finished and pruned list is handed out as built.
    entries[position].flags |= kEntryGraphBuilt;
    return record->nodes;
}

// Makes one view per usable paraphrase. If the first pass admits none, a second pass with looser
// conditions follows. Both may come up empty; then this entry adds no node, and parents that rest
// on it alone get none either.
void ChartToGraph::WalkDictionaryEntry(ALLP_HASH& hash, const ParseChartEntry& entry, std::uint16_t L, std::uint16_t e,
                                       std::uint16_t cellFlags, ExpertContext* experts) {
    const FinePOS_EX finePOS = fSentence.fFinePOSTable.at(entry.finePOSIndex);
    // In this mode the first paraphrase is taken without asking whether it is disabled, and the
    // loop ends there.
    const bool quick = fSentence.fParseFlags & Sentence::kQuickTranslationDone;
    const bool dropRare = !gbKeepRareParas && fSentence.fNumWords >= kRareParaphraseWords &&
                          fSentence.fSpeedLevel >= kRareParaphraseSpeed;
    EXPERT_VIEW view;
    bool added = false;
    for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it) {
        const Paraphrase_EX paraphrase = *it;
        if (!quick && ParaDisabledForAnyReason(finePOS, paraphrase, fSentence)) continue;
        const bool dispreferred = (dropRare && IsRareParaphrase(paraphrase)) ||
                                  BangIdiomMissingFromSentence(fSentence, paraphrase);
        // The order of the paraphrases matters. With a normal one first, a later rare one is
        // dropped; with the rare one first, both stay and the rare one carries the dispreferred
        // mark.
        if (added && dispreferred) continue;
        const float score = DictToExpert(&view, &entry, finePOS, paraphrase, L, e, cellFlags, experts);
        // Set after DictToExpert, which resets the view, so the experts have scored the paraphrase
        // without this mark. It must come before IncorporateView, which compares flags.
        if (dispreferred) view.flags |= kViewDispreferred;
        AddSource(IncorporateView(&hash, &view), score, nullptr, nullptr, 0);
        added = true;
        if (quick) break;
    }
    if (added) return;
    // Nothing usable: readmit what the user's learning or the they-option turned off, but
    // never a reading meant only for alternates.
    for (auto it = finePOS.GetParaphraseIterator(); !it.IsAtEnd(); ++it) {
        const Paraphrase_EX paraphrase = *it;
        if (IsParaAltOnly(fSentence.fActiveDomains, finePOS, paraphrase)) continue;
        bool admitted = false;
        // Each they-type needs its own permission from the sentence, except eTheyAny. A paraphrase
        // of any other type falls to the default and stays out.
        switch (paraphrase.GetTheyTransType()) {
        case eTheyAny: admitted = true; break;
        case eTheyHuman: admitted = fSentence.fTheyTrans.HumanAllowed(); break;
        case eTheyNonHuman: admitted = fSentence.fTheyTrans.NonHumanAllowed(); break;
        case eTheyCombined: admitted = fSentence.fTheyTrans.CombinedAllowed(); break;
        default: break;
        }
        if (!admitted) continue;
        const float score = DictToExpert(&view, &entry, finePOS, paraphrase, L, e, cellFlags, experts);
        AddSource(IncorporateView(&hash, &view), score, nullptr, nullptr, 0);
    }
}

float ChartToGraph::DictToExpert(EXPERT_VIEW* view, const ParseChartEntry* entry, const FinePOS_EX& finePOS,
                                 const Paraphrase_EX& paraphrase, std::uint16_t L, std::uint16_t e,
                                 std::uint16_t cellFlags, ExpertContext* experts) {
    // Goes first because it clears the whole view; anything set earlier would be lost.
    StartView(view, entry, L, e, cellFlags);
    view->flags |= kViewDictionary;
    view->paraphrase.Set(POSAndParaphrase{finePOS, paraphrase});
    view->wordCount = static_cast<std::uint8_t>(L + 1);
    return experts->RunExperts(view, nullptr, nullptr, entry->rule);
}

// Rebuilds the view from nothing. Callers reuse one view object across many combinations, so
// without the full reset the paraphrase, semantics or flags of the previous one would carry over.
void ChartToGraph::StartView(EXPERT_VIEW* view, const ParseChartEntry* entry, std::uint16_t L, std::uint16_t e,
                             std::uint16_t cellFlags) const {
    *view = EXPERT_VIEW();
    view->category = entry->category;
    // A view is marked as intermediate or as a constituent, but not as both; excluded categories
    // get neither mark.
    if (entry->category >= kFirstIntermediateCategory_Grammar) view->flags |= kViewIntermediate;
    else if (!IsExcludedCategory(entry->category)) view->flags |= kViewConstituent;
    if (cellFlags & kCellCapitalSequence) view->flags |= kViewCapitalSequence;
    if ((cellFlags & kCellCrossesForcedUnit) && entry->category < kFirstIntermediateCategory_Grammar)
        view->flags |= kViewCrossesForcedUnit;
    if (entry->flags & kEntryPrimed) view->flags |= kViewPrimed;
    if (entry->flags & kEntryCommaPenalty) view->flags |= kViewCommaPenalty;
    view->featureOffset = entry->featureOffset;
    // Despite its name this holds the word count minus one: a view of words 2 to 6 has spanLength
    // 4 and spanLast 6.
    view->spanLength = L;
    view->spanLast = e;
}

// Uses only data that SameView also compares, so equal views get equal bins. What it leaves out,
// such as the paraphrase and the slot flags, merely puts different views in the same bin, where
// SameView separates them.
std::uint32_t ChartToGraph::EVHashFunc(const EXPERT_VIEW* view) {
    std::int32_t h = static_cast<std::int32_t>(static_cast<float>(3 * view->pendingLength + 2 * view->flags) +
                                               5 * view->carriedWeight);
    h += 7 * view->wordCount;
    // The multiplier runs from 1 to 9 and starts again, which makes the order count: atoms 5 and 7
    // add 5 + 14 = 19, while 7 and 5 add 7 + 10 = 17.
    std::int32_t m = 1;
    auto add = [&](std::int32_t value) {
        h += value * m;
        m = m == 9 ? 1 : m + 1;
    };
    for (const SemanticSlot& slot : view->semantics.slots) {
        for (int k = 0; k < SemanticSlot::kAtoms && slot.atoms[k]; ++k) add(slot.atoms[k]);
        if (!slot.words[0][0]) continue;
        // Characters are added as signed values, so the result does not depend on whether plain
        // char is signed on the platform.
        for (int w = 0; w < 2; ++w)
            for (int k = 0; k < SemanticSlot::kWordSize && slot.words[w][k]; ++k)
                add(static_cast<signed char>(slot.words[w][k]));
    }
    // The cast to unsigned comes before the remainder, since a negative sum would otherwise give a
    // negative bin.
    return static_cast<std::uint32_t>(h) % kHashBins;
}

// Returns the node whose view equals the given one, or adds a new node. The caller then attaches a
// source to it, which is how several derivations come to share a node. Small sets are searched as
// one list; from kUnhashedViews nodes on they are spread over bins.
ALLP_TOP* ChartToGraph::IncorporateView(ALLP_HASH* hash, const EXPERT_VIEW* view) {
    if (!hash->hashed && hash->viewCount >= kUnhashedViews) {
        hash->bins.assign(kHashBins, nullptr);
        std::vector<ALLP_TOP*> tails(kHashBins, nullptr);
        for (ALLP_TOP* node = hash->unhashed; node;) {
            ALLP_TOP* next = node->next;
            // Cut off before the node joins its bin, or the chain would still run on into nodes
            // that belong to other bins. Appending at the tail keeps their relative order.
            node->next = nullptr;
            const std::uint32_t bin = EVHashFunc(&node->view);
            if (tails[bin]) tails[bin]->next = node;
            else hash->bins[bin] = node;
            tails[bin] = node;
            node = next;
        }
        hash->unhashed = nullptr;
        hash->hashed = true;
    }
    ALLP_TOP** chain = hash->hashed ? &hash->bins[EVHashFunc(view)] : &hash->unhashed;
    for (ALLP_TOP* node = *chain; node; node = node->next)
        if (SameView(node->view, *view)) return node;

    // Nodes are placed in the graph heap and not deleted one by one, so their destructors do not
    // run by themselves. That is why the code that drops nodes clears their paraphrases by hand.
    auto* node = new (fSentence.fGraphHeap.Alloc(sizeof(ALLP_TOP))) ALLP_TOP;
    node->view = *view;
    // Nodes and, outside best-only mode, sources draw their serials from the same counter.
    node->serial = fSentence.fGraphSerial++;
    node->next = *chain;
    *chain = node;
    ++hash->viewCount;
    return node;
}

// Publishes the nodes as one list, in bin order if they were hashed. Parents combine children in
// this order and the later of equal scores wins, so a change to EVHashFunc or kHashBins can change
// which derivation is chosen.
void ChartToGraph::FinishHash(ALLP_HASH& hash) {
    if (hash.hashed) {
        ALLP_TOP* head = nullptr;
        ALLP_TOP* tail = nullptr;
        for (ALLP_TOP* chain : hash.bins) {
            if (!chain) continue;
            if (tail) tail->next = chain;
            else head = chain;
            for (tail = chain; tail->next; tail = tail->next) {}
        }
        *hash.store = head;
        hash.bins.clear();
        hash.bins.shrink_to_fit();
    } else {
        *hash.store = hash.unhashed;
    }
}

// Looks first among the sources given back by PruneNode, then in the rest of the current block,
// and only then allocates a new block. In each case the caller gets a source in its default state.
ALLP_SOURCE* ChartToGraph::GetNewAPSR() {
    if (fFreeSources) {
        ALLP_SOURCE* source = fFreeSources;
        // The link to the next free source must be read before the source is reset, which wipes
        // it.
        fFreeSources = source->next;
        *source = ALLP_SOURCE();
        return source;
    }
    if (!fSentence.fSourceBlocks.empty() && fBlockCursor && fBlockCursor < fBlockEnd) return new (fBlockCursor++) ALLP_SOURCE();
    // A block's room becomes sources only as they are handed out: most sentences use a few dozen
    // of its sources, and making all of them cost more than the graph's other allocations together.
    static_assert(std::is_trivially_destructible_v<ALLP_SOURCE>);
    // Room in the list is made before the block is allocated, so push_back cannot throw and leave
    // the block without an owner.
    fSentence.fSourceBlocks.reserve(fSentence.fSourceBlocks.size() + 1);
    auto* block = static_cast<ALLP_SOURCE*>(::operator new[](kSourcesPerBlock * sizeof(ALLP_SOURCE)));
    fSentence.fSourceBlocks.push_back(block);
    // The first place of the block is handed out right below, so the cursor starts at the second.
    fBlockCursor = block + 1;
    fBlockEnd = block + kSourcesPerBlock;
    return new (block) ALLP_SOURCE();
}

// The free list and the cursor point into the blocks, so they have to be reset together with them.
// The memory came raw from operator new[] and goes back the same way.
void ChartToGraph::FreeAPSRs() {
    for (ALLP_SOURCE* block : fSentence.fSourceBlocks) ::operator delete[](block);
    fSentence.fSourceBlocks.clear();
    fFreeSources = nullptr;
    fBlockCursor = fBlockEnd = nullptr;
}

ALLP_SOURCE* ChartToGraph::AddSource(ALLP_TOP* node, float x, ALLP_TOP* first, ALLP_TOP* second, std::uint16_t rule) {
    ALLP_SOURCE* source = node->firstSource;
    if (BestOnly()) {
        float s = x;
        // The first source stands for the whole child, as a node has at most one in this mode.
        if (first && first->firstSource) s += first->firstSource->score;
        if (first && second && second->firstSource) s += second->firstSource->score;
        if (!source) {
            source = GetNewAPSR();
            node->firstSource = source;
            source->first = first;
            source->second = second;
            source->rule = rule;
            source->score = s;
        } else if (s >= source->score) {
            // The later of equal alternatives wins.
            source->first = first;
            source->second = second;
            source->rule = rule;
            source->score = s;
        }
    } else {
        source = GetNewAPSR();
        source->next = node->firstSource;
        node->firstSource = source;
        source->first = first;
        source->second = second;
        source->rule = rule;
        source->score = x;
        source->serial = fSentence.fGraphSerial++;
    }
    // Alternatives add up and the two sides multiply: 3 derivations on the left and 2 on the right
    // add 6. A dictionary reading adds 1. The count grows even when best-only mode discards the
    // alternative.
    if (first) node->derivations += first->derivations * (second ? second->derivations : 1.0f);
    else node->derivations += 1;
    return source;
}

// Gives the score below which sources of this span are dropped: the best score in the list minus a
// margin that grows with the words outside the span.
float ChartToGraph::cutoffScore(ALLP_TOP** list, std::uint16_t L) const {
    float best = -1e30f;
    for (const ALLP_TOP* node = *list; node; node = node->next)
        for (const ALLP_SOURCE* source = node->firstSource; source; source = source->next)
            if (source->score > best) best = source->score;
    // L is the word count minus one, so the whole sentence gives 1 and a threshold nothing falls
    // below.
    const int d = fSentence.fNumWords - L;
    if (d <= 1) return -1e30f;
    float margin = fSentence.semanticPruneScoreDiff;
    // Scales the margin by a fifth of the square root of d, which would reach the full margin at d
    // = 25. With a margin of 10, d = 4 allows 2 * 2 = 4 and d = 16 allows 4 * 2 = 8.
    if (d <= 24) margin = static_cast<float>(static_cast<double>(sSqrt[static_cast<std::size_t>(d)]) * (margin * 0.2));
    return best - margin;
}

// Does something only in best-only mode, where scores are totals and so can be compared within a
// span. It has to run before any parent reads the list, since a dropped source is reused and must
// not be referred to.
void ChartToGraph::PruneNode(ALLP_TOP** list, std::uint16_t L) {
    if (!BestOnly()) return;
    if (fSentence.fNumWords - L <= 1) return;  // the whole sentence is never pruned
    const float threshold = cutoffScore(list, L);
    for (ALLP_TOP** link = list; *link;) {
        ALLP_TOP* node = *link;
        // Dictionary nodes keep their sources however low they score.
        if (!(node->view.flags & kViewDictionary)) {
            for (ALLP_SOURCE** s = &node->firstSource; *s;) {
                if ((*s)->score < threshold) {
                    ALLP_SOURCE* gone = *s;
                    *s = gone->next;
                    gone->next = fFreeSources;
                    fFreeSources = gone;
                } else {
                    s = &(*s)->next;
                }
            }
        }
        // An unlinked node can no longer be found through its record when the graph is freed, so
        // its paraphrase is cleared here. Its memory stays in the graph heap.
        if (!node->firstSource) {
            *link = node->next;
            node->view.paraphrase.Clear();
        } else {
            link = &node->next;
        }
    }
}

// Looks for a comma at the seam between the two parts of an entry, when its rule is one that can
// be penalized and no phrase end follows the span. The comma may be the first word of the right
// part or the last word of the left one.
bool ChartToGraph::GiveCommaPenalty(const ParseChartEntry* entry, std::uint16_t L, std::uint16_t e) const {
    if (entry->kind >= kDictionaryEntry || entry->rule >= kNumRules || !kCommaPenaltyRules[entry->rule]) return false;
    const std::size_t after = std::size_t{e} + 1;
    // The boundary bits may stop short of the word after the span. In that case the end of the
    // sentence counts as a phrase end, while a position inside it does not.
    const bool phraseEndFollows = after < fSentence.fBoundaryBits.size() ? fSentence.fBoundaryBits[after] != 0
                                                                          : after >= fSentence.fNumWords;
    if (phraseEndFollows) return false;
    auto isComma = [&](std::size_t word) {
        return word < fSentence.fCommaBits.size() && fSentence.fCommaBits[word] != 0;
    };
    const std::uint16_t s = entry->kind;
    const PCHART_CELL& leftCell = fSentence.Cell(L - 1 - s, e - 1 - s);
    const PCHART_CELL& rightCell = fSentence.Cell(s, e);
    const ParseChartEntry& left = leftCell.entries[entry->finePOSIndex];
    const ParseChartEntry& right = rightCell.entries[entry->rightChild];
    // The comma opens the right part.
    if (s >= 1 && right.kind < kDictionaryEntry && right.kind == s - 1 && isComma(e - s)) {
        // The right part is then a comma plus s words. With s = 3 and e = 9 it covers words 6 to
        // 9, the comma is word 6, and the rest is cell (2, 9), words 7 to 9.
        const ParseChartEntry& y = fSentence.Cell(s - 1, e).entries[right.rightChild];
        if (TreeSatisfiesCommaPenalty(entry, &left, &y, static_cast<std::uint16_t>(s - 1), e)) return true;
    }
    // The comma closes the left part.
    if (left.kind == 0 && L >= s + 2 && isComma(std::size_t{e} - 1 - s)) {
        // The left part ends at word e - 1 - s, which is the comma; without it the part is one
        // word shorter and ends one word earlier. The test L >= s + 2 ensures that at least one
        // word is left.
        const ParseChartEntry& x = fSentence.Cell(L - 2 - s, e - 2 - s).entries[left.finePOSIndex];
        if (TreeSatisfiesCommaPenalty(entry, &x, &right, s, e)) return true;
    }
    return false;
}

// Tests the shape "x, y" under the parent, with the comma already taken away: y must be nominal,
// and the parent either a primed entry of y's category or the comma list of that category.
bool ChartToGraph::TreeSatisfiesCommaPenalty(const ParseChartEntry* parent, const ParseChartEntry* x,
                                             const ParseChartEntry* y, std::uint16_t L_Y, std::uint16_t e_Y) const {
    if (x->category >= kFirstIntermediateCategory_Grammar) return false;
    if (y->category != kCatN2 && y->category != kCatN1 && y->category != kCatNP) return false;
    const bool sameAndPrimed = parent->category == y->category && (parent->flags & kEntryPrimed);
    if (!sameAndPrimed && parent->category != CommaListOf(y->category)) return false;
    // A feature offset counts from the heap of its own cell, so L_Y and e_Y must name the cell
    // that y lies in.
    const PCHART_CELL& cell = fSentence.Cell(L_Y, e_Y);
    return FeatureMatch_Exact(kCommaPenaltyFeatures, FeatureBlockAt(cell.featureHeap.buffer, y->featureOffset));
}

// True if some selection slot with a word marked "!" has none of its words in the sentence. A slot
// with "!cat" and "!dog" is satisfied by either word, but a single unsatisfied slot is enough to
// make the paraphrase dispreferred.
bool ChartToGraph::BangIdiomMissingFromSentence(const Sentence& sentence, const Paraphrase_EX& paraphrase) {
    Dict_Semantics_E_Source copy;
    const Dict_Semantics_E_Source& semantics = SemanticsOf(paraphrase, &copy);
    for (const SemanticSlot& slot : semantics.slots) {
        if (!(slot.flags & SemanticSlot::kSelRes) || !slot.words[0][0]) continue;
        if (slot.words[0][0] != '!' && slot.words[1][0] != '!') continue;
        const std::string first = SlotWord(slot.words[0] + 1);
        const std::string second = slot.words[1][0] ? SlotWord(slot.words[1] + 1) : std::string();
        const bool found = (!first.empty() && sentence.fSWords.SWordFound(first.c_str())) ||
                           (!second.empty() && sentence.fSWords.SWordFound(second.c_str()));
        if (!found) return true;
    }
    return false;
}

// Tells which entries make good pieces of a partial graph. The two sentence categories count as
// they are, the phrase categories only when primed.
bool ChartToGraph::IsGlomCategory(const ParseChartEntry* entry) {
    switch (entry->category) {
    case kCatS:
    case kCatS01: return true;
    case 4:   // ADJP
    case 7:   // ADVP
    case kCatNP:
    case 27:  // NPPOS1
    case 30:  // PP
    case 34:  // Q0
    case 35:  // Q1
    case 39:  // RC1
    case 40:  // RC2
    case 43:  // S0
    case 45:  // S1
    case 52:  // VP
        return entry->flags & kEntryPrimed;
    default: return false;
    }
}

// Three steps build on each other: the cheapest partition is computed into the cells, read out
// into fPieces from left to right, and then turned into nodes.
void ChartToGraph::MakeGlomGraph(ExpertContext* experts) {
    const std::uint16_t n = fSentence.fNumWords;
    if (n < 2) {
        ComputeBestPartition(0, n);
    } else {
        bool setPOS = false;
        // Looks through all cells of two or more words that end at the last word. If one has
        // setPOS, the last word may belong to a longer piece, and the whole sentence is
        // partitioned freely.
        for (std::uint16_t k = 1; k < n && !setPOS; ++k) setPOS = fSentence.Cell(k, n - 1).setPOS != 0;
        if (!setPOS) {
            // The last word (usually the closing punctuation) becomes a piece of its own.
            fSentence.Cell(0, n - 1).partitionLength = 1;
            ComputeBestPartition(0, static_cast<std::uint16_t>(n - 1));
            // Written by hand, as the whole-sentence cell is not computed in this branch. For 6
            // words it says 5, so ExtractBestPartition splits off words 0 to 4 and then finds the
            // last word alone.
            fSentence.Cell(n - 1, n - 1).partitionLength = static_cast<std::uint16_t>(n - 1);
        } else {
            ComputeBestPartition(0, n);
        }
    }
    fPieces.clear();
    ExtractBestPartition(0, n);
    fSentence.fGraphRoots = MakeGlomParent(static_cast<std::uint16_t>(n - 1), static_cast<std::uint16_t>(n - 1), 0,
                                           experts);
}

// Finds the lowest cost of covering words a to b - 1 and stores it in their cell, where zero means
// not yet known. The length stored beside it is that of the first part, or of the whole span if it
// is best left in one piece.
std::uint16_t ChartToGraph::ComputeBestPartition(std::uint16_t a, std::uint16_t b) {
    PCHART_CELL& cell = fSentence.Cell(b - a - 1, b - 1);
    if (cell.partitionCost) return cell.partitionCost;
    const std::uint16_t len = static_cast<std::uint16_t>(b - a);
    std::uint16_t best = 21;
    // Whether the entry is an "S"; otherwise lowers best to the entry's rank.
    auto sentenceLike = [&best](const ParseChartEntry& entry) {
        for (std::size_t k = 0; k < kNumGoodGlom; ++k) {
            if (static_cast<std::uint16_t>(fGoodGlom[k].category) != entry.category) continue;
            // The entries at 0 and 11 of fGoodGlom count without the primed mark, and a match at 0
            // settles the matter at once, so the order of that table matters here.
            if (!((entry.flags & kEntryPrimed) || k == 0 || k == 11) || fGoodGlom[k].rank >= best) continue;
            if (k == 0) return true;
            best = fGoodGlom[k].rank;
        }
        if (best > 11 && entry.category < 14999) best = 11;
        return false;
    };
    // The entries of one key group share category and primed mark, all the rank depends on, and a
    // second look at an equal entry changes nothing: one entry per group will do. Long sentences'
    // cells hold hundreds of entries in a few dozen groups.
    bool sentence = false;
    if (const auto* group = CellIndexOf(cell)) {
        // Groups with a count of zero are passed over, because position p would then belong to the
        // next group.
        for (std::uint16_t p = 0; group->key != kCellIndexEnd && !sentence; p += group->count, ++group)
            sentence = group->count && sentenceLike(cell.entries[p]);
    } else {
        for (std::uint16_t p = 0; p < cell.count && !sentence; ++p) sentence = sentenceLike(cell.entries[p]);
    }
    if (sentence) {
        cell.partitionCost = 1;
        cell.partitionLength = len;
        return 1;
    }
    if (best <= 10) {
        cell.partitionCost = best;
        cell.partitionLength = len;
        return best;
    }
    // A span with no good category costs 10 a word if some ordinary category covers it, otherwise
    // 20. Each split adds 10. Three words at 30 thus lose to a two-word sentence plus one ordinary
    // word, 1 + 10 + 10 = 21.
    std::uint16_t cost = static_cast<std::uint16_t>((best == 11 ? 10 : 20) * len);
    std::uint16_t length = len;
    if (cost > 10) {
        // Cubic in the sentence's length: the costs already known are read in place, without a
        // call, walking the two rows of cells, (a, i) and (i, b), as i goes down.
        const PCHART_CELL* chart = &fSentence.Cell(0, 0);
        // The steps in the loop rely on how ChartCellIndex lays out the cells: one word more with
        // the same last word is the next cell, and one word fewer at the end, with the same start,
        // is i cells back. Another layout would need other steps.
        std::size_t leftAt = ChartCellIndex(b - 2 - a, b - 2);
        std::size_t rightAt = ChartCellIndex(0, b - 1);
        for (std::uint16_t i = static_cast<std::uint16_t>(b - 1); i > a; leftAt -= i, --i, ++rightAt) {
            const std::uint16_t known = chart[leftAt].partitionCost;
            const std::uint16_t f = known ? known : ComputeBestPartition(a, i);
            // The right part can only add to this, so its cost need not be computed when the left
            // part alone is too dear.
            if (f + 10 < cost) {
                const std::uint16_t right = chart[rightAt].partitionCost;
                const int g = f + (right ? right : ComputeBestPartition(i, b)) + 10;
                // The strict comparison, with i going down, prefers an unsplit span to an equal
                // split, and among equal splits the one with the longest first part.
                if (g < cost) {
                    cost = static_cast<std::uint16_t>(g);
                    length = static_cast<std::uint16_t>(i - a);
                }
            }
        }
    }
    cell.partitionCost = cost;
    cell.partitionLength = length;
    return cost;
}

// Follows the stored lengths, recursing into the first part, which may be split itself, and
// looping over the rest. If the lengths say 5 for words 0 to 5 and 2 for words 0 to 4, and the
// rest stay whole, the pieces are 2, 3, 1.
void ChartToGraph::ExtractBestPartition(std::uint16_t a, std::uint16_t b) {
    for (;;) {
        const std::uint16_t k = fSentence.Cell(b - a - 1, b - 1).partitionLength;
        if (k == 0 || k >= b - a) break;
        ExtractBestPartition(a, static_cast<std::uint16_t>(a + k));
        a = static_cast<std::uint16_t>(a + k);
    }
    if (fPieces.size() >= kMaxGlomPieces) throw HitLimitException();
    fPieces.push_back(static_cast<std::uint16_t>(b - a));
}

// Links the pieces into a chain that leans to the right: pieces 2, 3, 1 become 2 + (3 + 1). The
// span given must cover exactly the pieces from depth on. A single piece gives a top node without
// a second child.
ALLP_TOP* ChartToGraph::MakeGlomParent(std::uint16_t L, std::uint16_t e, std::uint16_t depth, ExpertContext* experts) {
    const std::uint16_t k = fPieces[depth];
    const std::uint16_t start = static_cast<std::uint16_t>(e - L);
    ALLP_TOP* first = MakeGlomNode(static_cast<std::uint16_t>(k - 1), static_cast<std::uint16_t>(start + k - 1), experts);
    ALLP_TOP* second = nullptr;
    const std::size_t last = fPieces.size() - 1;
    if (depth + 1u == last) second = MakeGlomNode(static_cast<std::uint16_t>(fPieces[depth + 1] - 1), e, experts);
    else if (depth + 1u < last) second = MakeGlomParent(static_cast<std::uint16_t>(L - k), e, depth + 1, experts);

    // The record is what lets FreeAllPViaParseChart reach this node.
    WalkedEntry* record = NewWalkedEntry(fSentence.Cell(L, e), kGlomPosition);
    ALLP_HASH hash;
    hash.store = &record->nodes;
    EXPERT_VIEW view;
    view.category = depth == 0 ? kCatGLOMTOP : kCatPartialInner;
    view.spanLength = L;
    view.spanLast = e;
    // No expert scores these links, so in best-only mode the total is just the sum of the pieces'
    // scores.
    AddSource(IncorporateView(&hash, &view), 0, first, second, kPartialGraphLinkRule);
    FinishHash(hash);
    return record->nodes;
}

// Builds one node for a piece, with the views of all accepted entries as its alternatives. The
// same view is passed each time, so IncorporateView keeps returning the same node and only sources
// are added.
ALLP_TOP* ChartToGraph::MakeGlomNode(std::uint16_t L, std::uint16_t e, ExpertContext* experts) {
    PCHART_CELL& cell = fSentence.Cell(L, e);
    WalkedEntry* record = NewWalkedEntry(cell, kGlomPosition);
    ALLP_HASH hash;
    hash.store = &record->nodes;
    HashFinisher finisher(this, &hash);

    EXPERT_VIEW view;
    view.category = kCatGLOM;
    view.spanLength = L;
    view.spanLast = e;
    bool anyGlom = false;
    // Decided for the whole cell before anything is walked: if one good entry exists, only good
    // ones are taken; otherwise any ordinary category will do, except those whose names begin with
    // "K-".
    for (std::uint16_t p = 0; p < cell.count && !anyGlom; ++p)
        anyGlom = !(cell.entries[p].flags & kEntryNotFirst) && IsGlomCategory(&cell.entries[p]);
    bool added = false;
    for (std::uint16_t p = 0; p < cell.count; ++p) {
        const ParseChartEntry& entry = cell.entries[p];
        if (entry.flags & kEntryNotFirst) continue;
        const char* name = POS_E_SourceName(entry.category);
        const bool take = anyGlom ? IsGlomCategory(&entry)
                                  : entry.category <= kLastRealCategory && !(name && std::strncmp(name, "K-", 2) == 0);
        if (!take) continue;
        for (ALLP_TOP* child = WalkNode(L, e, p, experts); child; child = child->next) {
            AddSource(IncorporateView(&hash, &view), 0, child, nullptr, kPartialGraphLinkRule);
            // Set per child and not per entry, because an accepted entry may still come back from
            // WalkNode without a view.
            added = true;
        }
    }
    // A piece nothing covers keeps its words raw, so that no word is lost.
    if (!added) {
        view.category = kCatRAWWORDS;
        view.flags = kViewRawWords;
        AddSource(IncorporateView(&hash, &view), 0, nullptr, nullptr, kPartialGraphLinkRule);
    }
    finisher.Finish();
    return record->nodes;
}

// The paraphrases must be cleared before the heap that holds their nodes is emptied. The marks on
// the chart entries are left alone, and WalkNode returns nothing for an entry marked as built that
// has no record.
void ChartToGraph::FreeAllPViaParseChart() {
    if (fSentence.fChart) {
        for (std::size_t c = 0, count = ChartCellCount(fSentence.fNumWords); c < count; ++c) {
            PCHART_CELL& cell = fSentence.fChart[c];
            for (auto* record = static_cast<WalkedEntry*>(cell.walkedEntries); record;) {
                for (ALLP_TOP* node = record->nodes; node; node = node->next) node->view.paraphrase.Clear();
                WalkedEntry* next = record->next;
                delete record;
                record = next;
            }
            cell.walkedEntries = nullptr;
        }
    }
    FreeAPSRs();
    fSentence.fGraphRoots = nullptr;
    fSentence.fPartialGraph = 0;
    fSentence.fDerivations = 0;
    fSentence.fGraphHeap.FreeAllData(false);
}

// A temporary object is enough, since the records, source blocks and graph heap all hang on the
// sentence.
void FreeSentenceGraph(Sentence& sentence) { ChartToGraph(sentence).FreeAllPViaParseChart(); }
