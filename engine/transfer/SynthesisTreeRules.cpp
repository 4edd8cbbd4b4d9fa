/*
 * Rewrites a parsed tree in place so that Japanese can be spelled from it. PerformJSynTreeCodes
 * clears the shared flag fbAnyChange, runs the passes in a fixed order and returns the flag. Most
 * passes walk the tree with preorder or postorder and test each node; the "-wo" and topic rules
 * instead hand an actor to Analyzer, which matches runs of nodes. The order carries data: tense
 * nodes added early are what the later negation and "only" passes look for, and the three particle
 * passes fill only Nom nodes that have no text yet, so an earlier one wins.
 */
#include "engine/transfer/SynthesisTreeRules.h"

#include "engine/linguistics/linguistics_e_source.h"
#include "engine/parser/SemanticHierarchy.h"
#include "engine/tokens/StringUtils.h"
#include "engine/transfer/Analyzer.h"
#include "engine/transfer/SynthesisTables.h"
#include "engine/transfer/TransferTreeEdits.h"

#include <cstring>

// No rule lowers this flag, so a rule called on its own leaves an earlier true in place.
bool fbAnyChange = false;

namespace {

// Categories.
constexpr std::uint32_t kAcc = 2, kADVONLY = 6, kBE = 10, kBUT = 11, kCLOSEQ = 13, kNCOMP = 23, kNEG = 24, kNom = 25,
                        kNP = 26, kPast = 29, kPREP = 31, kPresent = 32, kQ1 = 35, kS = 42, kTns = 46, kVPI = 53;
// Japanese parts of speech.
constexpr std::int32_t kJposADJ = 2, kJposN = 134, kJposPostP = 151, kJposVCr = 186, kJposVV = 192;
// Category lists.
constexpr int kSubordinateClauses = 0, kMainClauseKinds = 1, kTenseCategories = 3, kClauses = 4, kVerbPhrases = 5,
              kNegativeWords = 7, kDeterminers = 9, kPronounLike = 10;

// Category 0 and the intermediate categories belong to no list; they are turned away before the
// category is narrowed to 16 bits for CatMatch.
bool inList(int list, const PARSED_NODE* node) {
    return node->category != 0 && node->category < kFirstIntermediateCategory &&
           CatMatch(list, static_cast<std::uint16_t>(node->category), false, false);
}

// Gives an empty string, not null, for a nameless category, so callers can compare the result or
// read its first character without a test.
const char* nameOf(const PARSED_NODE* node) {
    if (node->category >= kFirstIntermediateCategory) return "";
    const char* name = POS_E_SourceName(node->category);
    return name ? name : "";
}

bool nameBegins(const PARSED_NODE* node, const char* prefix) {
    return std::strncmp(nameOf(node), prefix, std::strlen(prefix)) == 0;
}

// The node comes back unlinked; the caller must hook it into the tree.
PARSED_NODE* newNode(std::uint32_t category, const char* japanese = nullptr) {
    PARSED_NODE* n = MakeEmptyNode();
    n->category = category;
    if (japanese) FillOutString(&n->japanese, japanese);
    return n;
}

using transfer_tree::AppendChild;
using transfer_tree::InsertAfter;
using transfer_tree::InsertBefore;

// A Tns node over Present or Past.
PARSED_NODE* tenseNode(char letter) {
    PARSED_NODE* tns = newNode(kTns);
    // Every letter but '1' gives Past, so callers must rule out 0 first.
    AppendChild(tns, newNode(letter == '1' ? kPresent : kPast));
    return tns;
}

PARSED_NODE* lastOfList(PARSED_NODE* first) {
    while (first && first->next) first = first->next;
    return first;
}

bool hasJapanese(const PARSED_NODE* node) { return node->japanese != nullptr; }

// Raises the change flag itself; rules that only add or remove nodes have to raise it on their
// own.
void setJapanese(PARSED_NODE* node, const char* text) {
    FillOutString(&node->japanese, text);
    fbAnyChange = true;
}

// Preorder over the whole tree, reading the links again after each visit (rules change the tree
// as they go: they add siblings after the node, never remove the node itself).
template <class Visit>
void preorder(PARSED_NODE* root, Visit visit) {
    for (PARSED_NODE* n = root; n; n = n->next) {
        visit(n);
        // The child link is read only after the visit, so a visitor may free or replace the
        // children of its node. Siblings it inserts after the node are visited in turn.
        preorder(n->child, visit);
    }
}

// Postorder: the children and the following siblings first, then the node.
template <class Visit>
void postorder(PARSED_NODE* n, Visit visit) {
    // Inner clauses are finished before the clause that holds them, and a child the visitor
    // appends to its node is not visited.
    if (!n) return;
    postorder(n->child, visit);
    postorder(n->next, visit);
    visit(n);
}

// A node of the list among the node's children and their descendants, not looking inside
// clauses (nor, with stopAtVerbPhrases, inside verb phrases).
bool foundBelow(const PARSED_NODE* node, bool (*wanted)(const PARSED_NODE*), bool stopAtVerbPhrases) {
    for (const PARSED_NODE* c = node->child; c; c = c->next) {
        // The test comes before the stop below, so a clause or verb phrase can itself be the
        // wanted node though its inside is skipped. The starting node is not tested and does not
        // block the search.
        if (wanted(c)) return true;
        if (inList(kClauses, c) || (stopAtVerbPhrases && inList(kVerbPhrases, c))) continue;
        if (foundBelow(c, wanted, stopAtVerbPhrases)) return true;
    }
    return false;
}

bool isNegativeWord(const PARSED_NODE* n) { return inList(kNegativeWords, n); }
bool isADVONLY(const PARSED_NODE* n) { return n->category == kADVONLY; }

// Called on a verb phrase, this looks inside it but not inside nested ones. FoundNegOut, called on
// a clause, therefore misses negative words within the clause's verb phrases, which
// NegationIncorporationInVP handles.
bool FoundNeg(const PARSED_NODE* node) { return foundBelow(node, isNegativeWord, true); }
bool FoundNegOut(const PARSED_NODE* node) { return foundBelow(node, isNegativeWord, true); }
bool FoundADVONLY(const PARSED_NODE* node) { return foundBelow(node, isADVONLY, false); }

// The deepest NP on the last-child path of the node, else the node itself.
PARSED_NODE* FindRightmostNP(PARSED_NODE* np) {
    // The walk goes on through nodes that are not NPs, so an NP beneath one of them still counts.
    PARSED_NODE* found = np;
    for (PARSED_NODE* n = LastChild(np); n; n = LastChild(n))
        if (n->category == kNP) found = n;
    return found;
}

bool topicNoun(const PARSED_NODE* leaf) {
    const char* features = leaf->featureLetters[0];
    for (std::uint16_t k = 0; k < kNumNomSpellFeats; ++k) {
        const char* pattern = SynthesisString(kNomSpellFeats[k]);
        // Lengths are compared first, so a pattern can't match just part of the feature letters.
        if (std::strlen(features) == std::strlen(pattern) && FeatureCharsMatch(pattern, features)) return true;
    }
    return false;
}

// "ga" or "ha" for the subject NP.
const char* subjectParticle(PARSED_NODE* np) {
    PARSED_NODE* rightmost = FindRightmostNP(np);
    // Follows first children from the rightmost NP, looking for an article or determiner. A
    // prepositional phrase or clause ends the walk, so a determiner inside a modifier does not
    // decide the particle.
    for (PARSED_NODE* n = rightmost; n; n = n->child) {
        if (nameBegins(n, "PP") || inList(kSubordinateClauses, n) || inList(kMainClauseKinds, n)) break;
        // Tested before the determiner list, so an indefinite article gives "ga" even if that list
        // holds it too.
        if (nameBegins(n, "ART") && IndefiniteArticle(n)) return "ga";
        if (inList(kDeterminers, n)) return "ha";
    }
    PARSED_NODE* leaf = rightmost;
    while (leaf->child) leaf = LastChild(leaf);
    if (inList(kPronounLike, leaf)) return "ha";
    if (nameOf(leaf)[0] == 'N' && topicNoun(leaf)) return "ha";
    return "ga";
}

}  // namespace

// ---- "-wo" ------------------------------------------------------------------------------

int WoPostPRuleMatcherActor::Match(PARSED_NODE* node, unsigned index) {
    if (index == 0) {
        // Any node on the last-child path may carry the noun part of speech, not just the leaf.
        // The 2 is the number of nodes the rule spans, as pattern.count is in the topic actor; 0
        // refuses.
        for (PARSED_NODE* n = node; n; n = LastChild(n))
            if (n->jpos == kJposN) return 2;
        return 0;
    }
    return IsVerbishType(node) ? 1 : 0;
}

void WoPostPRuleMatcherActor::PerformActions(PARSED_NODE** slots) {
    PARSED_NODE* wo = newNode(kAcc, "-wo");
    wo->jpos = kJposPostP;
    ChomskyAdjoin(slots[0], wo, false);
    fbAnyChange = true;
}

void WoPostPRule(PARSED_NODE* root) {
    Analyzer<WoPostPRuleMatcherActor> analyzer{WoPostPRuleMatcherActor()};
    analyzer.MatchFirstConstit(root);
}

// ---- Tense ------------------------------------------------------------------------------

void TenseExtraction(PARSED_NODE* root) {
    postorder(root, [](PARSED_NODE* clause) {
        if (!inList(kClauses, clause)) return;
        // Goes down the right edge of the clause, one sibling list at a time, until a verbal node
        // yields a tense letter. If none does before the leaves, the clause gets no tense node.
        for (PARSED_NODE* level = clause->child; level;) {
            PARSED_NODE* candidate = lastOfList(level);
            // A closing quote or negation may stand last, after the verbal node, so one is stepped
            // over: in VP NEG the candidate is VP. If nothing precedes it, the search ends.
            if (candidate->category == kCLOSEQ || candidate->category == kNEG) candidate = PreviousSibling(candidate);
            if (!candidate) return;
            if (nameBegins(candidate, "K-VP") || IsVerbishType(candidate)) {
                char letter = TenseLetter(candidate);
                if (letter) {
                    // The tense node becomes the clause's last child, however deep the verb was
                    // found; OnlyRule relies on finding it at the end of a list.
                    AppendChild(clause, tenseNode(letter));
                    fbAnyChange = true;
                    return;
                }
            }
            level = candidate->child;
        }
    });
}

void VPTenseExtraction(PARSED_NODE* root) {
    preorder(root, [](PARSED_NODE* vp) {
        if (!(vp->flags & kNodeTopMarked) || !inList(kVerbPhrases, vp)) return;
        PARSED_NODE* first = vp->child;
        // Looks for two verb phrases joined by "but" under a marked one of the same category. VP,
        // X over BUT, VP becomes VP, Tns, X, VP, so the first half carries its own tense.
        if (!first || first->category != vp->category || (first->flags & kNodeTopMarked)) return;
        char letter = TenseLetter(first);
        PARSED_NODE* following = first->next;
        if (!letter || !following) return;
        bool but = false;
        // BUT may be the following node itself or lie anywhere on its first-child path.
        for (PARSED_NODE* n = following; n && !but; n = n->child) but = n->category == kBUT;
        if (!but || !following->next || following->next->category != vp->category) return;
        InsertAfter(first, tenseNode(letter));
        fbAnyChange = true;
    });
}

// ---- The existential verb ---------------------------------------------------------------

void BERules(PARSED_NODE* root) {
    preorder(root, [](PARSED_NODE* clause) {
        if (!inList(kClauses, clause)) return;
        PARSED_NODE* np = clause->child;
        while (np && np->category != kNP) np = np->next;
        if (!np) return;
        PARSED_NODE* vpi = np->next;
        while (vpi && vpi->category != kVPI) vpi = vpi->next;
        if (!vpi) return;
        // Only first children are followed, so BE must lie on the left edge of the VPI, which
        // itself must come after the first NP.
        PARSED_NODE* be = vpi->child;
        while (be && be->category != kBE) be = be->child;
        if (!be || !be->japanese) return;
        const bool animate = SemExactMatch(np, "animate");
        // Only the placeholders "BE" and "BE-Neg" are replaced. With an animate NP, "BE" becomes
        // "i-" as VV, otherwise "ar-" as VCr; the negative stems take the adjective part of speech
        // instead.
        if (std::strcmp(be->japanese, "BE") == 0) {
            setJapanese(be, animate ? "i-" : "ar-");
            be->jpos = animate ? kJposVV : kJposVCr;
        } else if (std::strcmp(be->japanese, "BE-Neg") == 0) {
            setJapanese(be, animate ? "ina-" : "na-");
            be->jpos = kJposADJ;
        }
    });
}

// ---- "for" ------------------------------------------------------------------------------

void ForCompDeletion(PARSED_NODE* root) {
    preorder(root, [](PARSED_NODE* ncomp) {
        PARSED_NODE* prep = ncomp->child;
        // The preposition must be the only child; an NCOMP with anything after "for" is kept
        // whole.
        if (ncomp->category != kNCOMP || !prep || prep->next || prep->category != kPREP ||
            std::strcmp(prep->featureLetters[0], "for") != 0)
            return;
        // Both links are cut before the subtree is freed, so the walk finds an empty NCOMP, not a
        // freed child.
        ncomp->child = nullptr;
        prep->back = nullptr;
        FreeSubtree(prep);
        fbAnyChange = true;
    });
}

// ---- Negation ---------------------------------------------------------------------------

void NegationIncorporationInVP(PARSED_NODE* root) {
    preorder(root, [](PARSED_NODE* vp) {
        if (!inList(kVerbPhrases, vp) || !FoundNeg(vp)) return;
        // Each round jumps to the last sibling and then goes down, so only the right edge is
        // searched for a verbal node.
        for (PARSED_NODE* n = vp->child; n; n = n->child) {
            n = lastOfList(n);
            if (IsVerbishType(n)) {
                // NEG goes after the whole verb phrase as its sibling, not beside the verb inside
                // it.
                InsertAfter(vp, newNode(kNEG));
                fbAnyChange = true;
                return;
            }
        }
    });
}

void NegationIncorporationOutVP(PARSED_NODE* root) {
    preorder(root, [](PARSED_NODE* clause) {
        if (!inList(kClauses, clause) || !FoundNegOut(clause)) return;
        for (PARSED_NODE* level = clause->child; level;) {
            for (PARSED_NODE* n = level; n; n = n->next) {
                // The tense node must be last or next to last among its siblings. NP VP Tns
                // becomes NP VP NEG Tns, while a tense node with two siblings after it is passed
                // over.
                if (inList(kTenseCategories, n) && (!n->next || !n->next->next)) {
                    InsertBefore(n, newNode(kNEG));
                    fbAnyChange = true;
                    return;
                }
            }
            level = lastOfList(level)->child;
        }
    });
}

// ---- "only" -----------------------------------------------------------------------------

void OnlyRule(PARSED_NODE* root) {
    preorder(root, [](PARSED_NODE* clause) {
        if (!inList(kClauses, clause) || !FoundADVONLY(clause)) return;
        for (PARSED_NODE* n = clause->child; n; n = n->child) {
            n = lastOfList(n);
            if (n->category == kTns) {
                // Category 0 keeps this text-only node out of every category list, so list tests
                // in later passes ignore it. NP VP Tns becomes NP VP Tns "dakede-aru".
                InsertAfter(n, newNode(0, "dakede-aru"));
                fbAnyChange = true;
                return;
            }
        }
    });
}

// ---- Subject particles ------------------------------------------------------------------

void NomSpellClause(PARSED_NODE* root, bool inSubordinate) {
    for (PARSED_NODE* n = root; n; n = n->next) {
        if (inSubordinate && n->category == kNP && (n->flags & kNodeTopMarked)) {
            PARSED_NODE* last = LastChild(n);
            if (last && last->category == kNom && !hasJapanese(last)) setJapanese(last, "ga");
        }
        // The state is handed down to children only, and once true it stays true for everything
        // below. Q1 and S do not start it, even when the list holds them.
        bool subordinate = inList(kSubordinateClauses, n) && n->category != kQ1 && n->category != kS;
        NomSpellClause(n->child, inSubordinate || subordinate);
    }
}

int NomSingleNodeMatcherActor::Match(PARSED_NODE* node, unsigned index) {
    const SynthesisPatternRecord& pattern = kTopicPatterns[fPattern];
    if (index >= pattern.count) return 0;
    // A pattern is a slice of the constituent table: with firstConstituent 4 and count 2, indexes
    // 0 and 1 read entries 4 and 5.
    const SynthesisConstituentRecord& c = kTopicConstituents[pattern.firstConstituent + index];
    // The mark must agree both ways: an unprimed constituent refuses a top-marked node just as a
    // primed one refuses an unmarked node.
    if (node->category != c.category || ((node->flags & kNodeTopMarked) != 0) != (c.primed != 0)) return 0;
    return index == 0 ? pattern.count : 1;
}

void NomSingleNodeMatcherActor::PerformActions(PARSED_NODE** slots) {
    PARSED_NODE* last = LastChild(slots[0]);
    // A Nom that NomSpellClause already spelled "ga" keeps it.
    if (last && last->category == kNom && !hasJapanese(last)) setJapanese(last, "ha");
}

void NomSingleNodeRule(PARSED_NODE* root) {
    for (std::uint16_t p = 0; p < kNumTopicPatterns; ++p) {
        Analyzer<NomSingleNodeMatcherActor> analyzer{NomSingleNodeMatcherActor(p)};
        analyzer.MatchFirstConstit(root);
    }
}

void NomSpellNP(PARSED_NODE* root) {
    preorder(root, [](PARSED_NODE* np) {
        // Here Nom is the NP's next sibling, while the two earlier passes look for it as the last
        // child of a matched node. This pass picks a particle for those still without text.
        PARSED_NODE* nom = np->next;
        if (np->category != kNP || !nom || nom->category != kNom || hasJapanese(nom)) return;
        setJapanese(nom, subjectParticle(np));
    });
}

bool PerformJSynTreeCodes(PARSED_NODE* root) {
    // Cleared before the null test, so an empty tree also leaves the flag false.
    fbAnyChange = false;
    if (!root) return false;
    WoPostPRule(root);
    TenseExtraction(root);
    VPTenseExtraction(root);
    BERules(root);
    ForCompDeletion(root);
    NegationIncorporationInVP(root);
    NegationIncorporationOutVP(root);
    OnlyRule(root);
    NomSpellClause(root, false);
    NomSingleNodeRule(root);
    NomSpellNP(root);
    return fbAnyChange;
}
