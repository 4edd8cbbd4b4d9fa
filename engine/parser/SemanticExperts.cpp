// The selectional-restriction and distance experts, and the expert context's entries into the
// semantic experts.
#include "engine/parser/GrammarRules.h"
#include "engine/parser/ParseForest.h"
#include "engine/parser/ScoringExperts.h"
#include "engine/parser/SemanticExpert.h"
#include "engine/parser/SemanticHierarchy.h"
#include "engine/parser/sentence.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// Scores how well two sets of semantic atoms and words fit together, and builds the sets that a
// graph view passes up to its parents. For a view built by a rule, SelResExpert runs the rule's
// operations in order. They compare the daughters' sets, copy sets into the view, and share one
// register set and the running total. The set scorers reduce to pairs of atoms, each scored by the
// best ancestor in both parent lists, with SemCache between the two levels. The pair scorers read
// currentAtom, currentSpecificity and restrictionMode from the object, so a caller sets these
// before it asks for a pair.
const SemanticSlot kNullSemantics{};

namespace {

// A score of -1e30 means "no score"; anything not above -1e29 counts as none.
constexpr float kNoExpertScore = -1e30f;
constexpr float kNoExpertScoreLimit = -1e29f;
// A first word with this text is a placeholder: the comparison then rests on the second words,
// which must be equal and not empty. The register operation in SemMatch writes it when the filler
// brings no first word.
constexpr const char* kXDummy = "xdummy";

bool HasAncestors(std::uint16_t atom) {
    return atom < kNumSemanticAtoms && kSemanticsIndex[atom].parentCount != 0;
}

float TreeSpecificity(std::uint16_t atom) {
    // An atom outside the table gets specificity 0, so the index is not read for it.
    if (atom >= kNumSemanticAtoms) return 0;
    return kSemanticsTree[kSemanticsIndex[atom].treeNode].specificity;
}

bool IsPersonAtom(std::uint16_t atom) { return atom < kNumSemanticAtoms && kSemanticsIndex[atom].isPerson != 0; }

// Whether a is x itself or one of x's ancestors that may be matched through inheritance.
bool IsSelfOrAncestor(std::uint16_t x, std::uint16_t a) {
    // Equality is tested before the range check, so an atom outside the table still matches
    // itself.
    if (x == a) return true;
    if (x >= kNumSemanticAtoms) return false;
    const SemanticIndexRecord& index = kSemanticsIndex[x];
    for (std::uint16_t k = 0; k < index.parentCount; ++k) {
        const ParentListRecord& parent = kParentList[index.firstParent + k];
        // An ancestor marked notInherited is passed over here, though SHighestSpec can still use
        // it when asked for all ancestors.
        if (parent.atom == a && parent.notInherited == 0) return true;
    }
    return false;
}

// The first 0 ends the list, so atoms {5, 0, 7} count as one. Atom 0 can therefore never be held
// by a set.
int AtomCount(const SemanticSlot& set) {
    int n = 0;
    while (n < SemanticSlot::kAtoms && set.atoms[n] != 0) ++n;
    return n;
}

// The set names the atom itself.
bool Holds(const SemanticSlot& set, std::uint16_t atom) {
    for (int i = 0; i < AtomCount(set); ++i)
        if (set.atoms[i] == atom) return true;
    return false;
}

// The set names the atom or one of its descendants.
bool Carries(const SemanticSlot& set, std::uint16_t atom) { return SFeatureMatch(set, atom, false); }

// Every atom inherits "all", so a set stands for "anything" only when it names "all" itself.
bool IsUniversal(const SemanticSlot& set) { return Holds(set, kAtomAll); }

// The returned view points into the set and is valid only while that word is left unchanged. The
// length is bounded by kWordSize, so a word that fills its whole field needs no terminator.
std::string_view Word(const SemanticSlot& set, int i) {
    // A second word counts only behind a first one.
    if (i == 1 && set.words[0][0] == '\0') return {};
    return {set.words[i], strnlen(set.words[i], SemanticSlot::kWordSize)};
}

void SetWord(SemanticSlot& set, int i, std::string_view word) {
    // The field is cleared first, which removes the tail of a longer old word. For the same reason
    // the new word must not point into this field. At most kWordSize - 1 characters are kept, so a
    // terminator remains.
    std::memset(set.words[i], 0, SemanticSlot::kWordSize);
    if (!word.empty())
        std::memcpy(set.words[i], word.data(), std::min<std::size_t>(word.size(), SemanticSlot::kWordSize - 1));
}

bool IsNounLike(const SemanticSlot& set) { return set.flags & SemanticSlot::kNounLike; }
bool IsRestriction(const SemanticSlot& set) { return set.flags & SemanticSlot::kSelRes; }
bool IsPureRestriction(const SemanticSlot& set) { return IsRestriction(set) && !IsNounLike(set); }
bool IsEmpty(const SemanticSlot& set) { return set.IsBlank(); }

// A copy as semantic sets copy: both flag bytes, the atoms up to the first 0, the words up to the
// first empty one.
void CopySet(SemanticSlot& to, const SemanticSlot& from) {
    // Building the copy in a local lets source and target be the same set. Atoms behind a 0 and a
    // second word behind an empty first one are left out.
    SemanticSlot copy;
    copy.flags = from.flags;
    copy.reserved = from.reserved;
    std::copy(from.atoms, from.atoms + AtomCount(from), copy.atoms);
    for (int i = 0; i < 2; ++i) {
        std::string_view word = Word(from, i);
        if (word.empty()) break;
        SetWord(copy, i, word);
    }
    to = copy;
}

// Order counts: atoms {5, 7} and {7, 5} are different sets here, and so are the same two words
// swapped. Of the flags, only those in kFlagBits are compared.
bool SameSet(const SemanticSlot& a, const SemanticSlot& b) {
    if ((a.flags & SemanticSlot::kFlagBits) != (b.flags & SemanticSlot::kFlagBits)) return false;
    const int n = AtomCount(a);
    if (n != AtomCount(b) || !std::equal(a.atoms, a.atoms + n, b.atoms)) return false;
    return Word(a, 0) == Word(b, 0) && Word(a, 1) == Word(b, 1);
}

// One side matches only through its second word, and the second words do not agree.
bool XDummyMismatch(const SemanticSlot& a, const SemanticSlot& b) {
    if (Word(a, 0) != kXDummy && Word(b, 0) != kXDummy) return false;
    return Word(a, 1) != Word(b, 1) || Word(a, 1).empty();
}

void AppendAtom(SemanticSlot& set, std::uint16_t atom) {
    const int n = AtomCount(set);
    // A full set or a repeated atom leaves the set as it is, without any sign to the caller.
    if (n >= SemanticSlot::kAtoms || Holds(set, atom)) return;
    set.atoms[n] = atom;
}

// The words an AND keeps: a side that stands for anything takes the other side's words,
// otherwise the words both sides have, in A's order.
void AndWords(SemanticSlot& out, const SemanticSlot& a, const SemanticSlot& b) {
    const SemanticSlot* source = nullptr;
    if (IsUniversal(a)) source = &b;
    else if (IsUniversal(b)) source = &a;
    std::memset(out.words, 0, sizeof out.words);
    if (source) {
        for (int i = 0; i < 2 && !Word(*source, i).empty(); ++i) SetWord(out, i, Word(*source, i));
        return;
    }
    // Kept words are packed to the front, because a second word counts only behind a first. If A
    // has x and y and B has only y, then y becomes the first word.
    int kept = 0;
    for (int i = 0; i < 2; ++i) {
        std::string_view word = Word(a, i);
        if (word.empty()) break;
        if (word == Word(b, 0) || word == Word(b, 1)) SetWord(out, kept++, word);
    }
}

// The more specific atoms that satisfy both sets.
SemanticSlot SelresIntersection(const SemanticSlot& a, const SemanticSlot& b) {
    SemanticSlot result;
    // An empty set sets no limit, so the other one passes through whole, subject to the test on
    // "all" at the end.
    if (IsEmpty(a)) {
        CopySet(result, b);
    } else if (IsEmpty(b)) {
        CopySet(result, a);
    } else {
        result.flags = a.flags & b.flags;
        AndWords(result, a, b);
        // An atom stays if it is, or inherits, an atom of the other set. With a specific atom in A
        // and its ancestor in B, the first call keeps the specific one and the second drops the
        // ancestor. An atom in both sets is found twice but added once.
        auto addSatisfying = [&result](const SemanticSlot& from, const SemanticSlot& other) {
            for (int i = 0; i < AtomCount(from); ++i)
                for (int j = 0; j < AtomCount(other); ++j)
                    if (IsSelfOrAncestor(from.atoms[i], other.atoms[j])) {
                        AppendAtom(result, from.atoms[i]);
                        break;
                    }
        };
        addSatisfying(a, b);
        addSatisfying(b, a);
    }
    // The result stands only if at least one of its atoms is "all" or inherits it. Otherwise the
    // caller gets the empty set, which it reads as "no intersection".
    for (int i = 0; i < AtomCount(result); ++i)
        if (IsSelfOrAncestor(result.atoms[i], kAtomAll)) return result;
    return kNullSemantics;
}

// The first of a set's two words that is a required one ("!word").
std::string_view RequiredWord(const SemanticSlot& set) {
    for (int i = 0; i < 2; ++i) {
        std::string_view word = Word(set, i);
        if (!word.empty() && word[0] == '!') return word;
    }
    return {};
}

std::uint16_t IdiomAtomOf(const SemanticSlot& set) {
    // When a set holds several idiom atoms, the order of kIdiomAtomList decides which one is
    // returned; 0 means none.
    for (std::uint16_t atom : kIdiomAtomList)
        if (Holds(set, atom)) return atom;
    return 0;
}

// The text of a rule's set-semantics operation, or null when its offset lies outside the table.
const char* SemanticTextAt(std::uint16_t offset) {
    return offset < kRuleSemanticTextsSize ? kRuleSemanticTexts + offset : nullptr;
}

// The free-feature text of part 0 of a node's feature block, or empty.
std::string FreeFeatureOfPart0(const ALLP_TOP* node, const Sentence& sentence) {
    if (!node || !sentence.fChart) return {};
    const EXPERT_VIEW& view = node->view;
    // A span of spanLength + 1 words ending at spanLast must start at word 0 or later, hence the
    // second test. Every failed check gives an empty text, which later makes a placeholder
    // comparison fail instead of match.
    if (view.spanLast >= sentence.fNumWords || view.spanLength > view.spanLast) return {};
    const PCHART_CELL& cell = sentence.Cell(view.spanLength, view.spanLast);
    if (view.featureOffset == 0 || view.featureOffset >= cell.featureHeap.used) return {};
    const std::uint16_t* block = FeatureBlockAt(cell.featureHeap.buffer, view.featureOffset);
    if (!block || FeaturePartSet(block, 0) != kFreeFeatureSet) return {};
    char text[256];
    FeatureBitsToChars(text, block, 0);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The pair-score cache

// Every table is made on its first use (At): a job that scores no pair pays nothing for them.
SemCache::SemCache() : fAtomCount(kNumSemanticAtoms) {}

SemCache::~SemCache() {
    std::lock_guard lock(fMutex);
    for (auto& table : fTables) table.reset();
}

// Only the first use of a table allocates its row heads, and only the first use of a row allocates
// its entries. The reference stays valid until Clear drops the tables, so it should not be kept
// beyond the lock.
SemCache::Entry& SemCache::At(int slot, std::uint16_t x, std::uint16_t y) {
    std::unique_ptr<Row[]>& table = fTables[slot];
    if (!table) table = std::make_unique<Row[]>(fAtomCount);
    Row& row = table[x];
    if (!row) row = std::make_unique<Entry[]>(fAtomCount);  // zeroed: nothing computed
    return row[y];
}

void SemCache::Clear() {
    std::lock_guard lock(fMutex);
    for (auto& table : fTables) table.reset();
}

SemCache& TheSemCache() {
    // On the heap, whose first pages the allocator has already made (in static storage the
    // cache's table heads would cost page faults of their own at every start); kept for the
    // program's life.
    static SemCache& cache = *new SemCache;
    return cache;
}

namespace {
// Built with the module, so that the cache and its lock exist before any parse.
struct SemCacheInit {
    SemCacheInit() { TheSemCache(); }
} sSemCacheInit;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Pair scores

float SemanticExpert::SelresScorer(float a, std::uint16_t ancestor, float c) const {
    // The lower of the two specificities is used, so a pair is never rated by the more generous
    // side.
    const float w = std::min(a, c);
    // This ancestor is rated by its distance from the restriction: 0.45 at equal specificity, and
    // 0.0425 less for each point below it.
    if (ancestor == kAtomDoSpeak) return (w - currentSpecificity) * 0.0425f + 0.45f;
    // The restriction's own atom is the common ancestor, so the filler satisfies it. Specificity
    // 100 gives 0.5, while 10 would give 0.05 and is raised to 0.1. The callers here pass
    // currentAtom as x, so its own parent list has to name it for this case to arise.
    if (ancestor == currentAtom) return std::max(w * 0.005f, 0.1f);
    // The two meet only at some other ancestor, which is a mismatch of at least -1. With a
    // restriction at 100, an ancestor at 40 gives -0.035 * 60 = -2.1, and one at 90 gives -0.35,
    // which is lowered to -1.
    return std::min(-0.035f * (currentSpecificity - w), -1.0f);
}

float SemanticExpert::SHighestSpec(std::uint16_t x, std::uint16_t y, std::uint16_t* bestAncestor, bool allAncestors,
                                   Scorer scorer, bool* setNonPerson) {
    *bestAncestor = 0;
    if (setNonPerson) *setNonPerson = false;
    // Only x is examined, which in SelResApply is the restriction's atom. The mark is set before
    // the early return below, so it also counts for a pair that ends without a score.
    if (x != kAtomDoSpeak && HasAncestors(x) && !IsPersonAtom(x)) {
        nonPersonSeen = 1;
        if (setNonPerson) *setNonPerson = true;
    }
    // Without a parent list on both sides there is nothing to meet at, even when x and y are the
    // same atom.
    if (!HasAncestors(x) || !HasAncestors(y)) return kNoExpertScore;

    // Both parent lists are sorted by atom id: walk them in step.
    const SemanticIndexRecord& ix = kSemanticsIndex[x];
    const SemanticIndexRecord& iy = kSemanticsIndex[y];
    const ParentListRecord* px = kParentList + ix.firstParent;
    const ParentListRecord* py = kParentList + iy.firstParent;
    const ParentListRecord* ex = px + ix.parentCount;
    const ParentListRecord* ey = py + iy.parentCount;
    float best = kNoExpertScore;
    while (px != ex && py != ey) {
        if (px->atom < py->atom) {
            ++px;
        } else if (py->atom < px->atom) {
            ++py;
        } else {
            // Unless all ancestors are wanted, the shared one must be inheritable from both sides.
            if (allAncestors || (px->notInherited == 0 && py->notInherited == 0)) {
                float score;
                if (scorer == kSelectionalScorer) {
                    score = SelresScorer(px->specificity, px->atom, py->specificity);
                } else {
                    const float w = std::min(px->specificity, py->specificity);
                    // The same ancestor weighs a tenth as much between restrictions: a specificity
                    // of 40 gives 0.2 in restriction mode and 2 outside it.
                    score = w * (restrictionMode ? 0.005f : 0.05f);
                }
                // The strict comparison keeps the first of equal scores, which is the ancestor
                // with the lowest atom id.
                if (score > best) {
                    best = score;
                    *bestAncestor = px->atom;
                }
            }
            ++px;
            ++py;
        }
    }
    return best;
}

float SemanticExpert::SHighestSpecCache(std::uint16_t x, std::uint16_t y, std::uint16_t* bestAncestor,
                                        bool allAncestors, Scorer scorer) {
    SemCache& cache = TheSemCache();
    // The lock is held until the return, because the entry is filled and read through a reference
    // into the shared tables.
    std::lock_guard lock(cache.Mutex());
    auto direct = [&] { return SHighestSpec(x, y, bestAncestor, allAncestors, scorer, nullptr); };
    // An atom paired with the current atom itself is computed afresh and neither read from nor
    // written to the tables. Atoms outside the tables take the same way.
    if (y == currentAtom || x >= cache.AtomCount() || y >= cache.AtomCount()) return direct();
    int slot;
    if (scorer == kIntersectionScorer) {
        // The two modes weigh ancestors differently and so need separate tables. allAncestors is
        // not part of the key here; SemanticsAnd, which asks for this scorer, passes false, and a
        // caller passing true would share the same entries.
        slot = restrictionMode ? SemCache::kRestrictionModeSlot : SemCache::kPlainModeSlot;
    } else {
        // The selectional tables hold pairs scored over all common ancestors; a pair scored
        // without the ancestors that are never inherited is not kept, so that a score never
        // depends on which way a pair happened to be scored first.
        if (!allAncestors) return direct();
        // The small addition lets a value just below a whole number reach it: 12.97 goes to slot
        // 13, while 12.5 stays in slot 12.
        slot = static_cast<int>(currentSpecificity + 0.05f);
        if (slot < 0 || slot > SemCache::kMaxSpecificitySlot) return direct();
    }
    SemCache::Entry& entry = cache.At(slot, x, y);
    if (!(entry.flags & SemCache::kComputed)) {
        bool setNonPerson = false;
        std::uint16_t ancestor = 0;
        entry.score = SHighestSpec(x, y, &ancestor, allAncestors, scorer, &setNonPerson);
        entry.bestAncestor = ancestor;
        entry.flags = SemCache::kComputed | (setNonPerson ? SemCache::kSetNonPerson : 0);
    }
    // A pair taken from the table skips SHighestSpec, so its side effect on nonPersonSeen has to
    // be repeated from the stored flag. Without this the score of a set would depend on what had
    // been cached before.
    if (entry.flags & SemCache::kSetNonPerson) nonPersonSeen = 1;
    *bestAncestor = entry.bestAncestor;
    return entry.score;
}

// ---------------------------------------------------------------------------------------------
// Set scores

float SemanticExpert::SelResApply(const SemanticSlot& a, const SemanticSlot& b, bool onlyFirstWord) {
    // One side must act as the restriction r and the other as the filler n. A noun-like set is
    // never the restriction, and two sets without a restriction between them score 0. A filler
    // that is neither noun-like nor a restriction is "bare" and is judged by words and reflexivity
    // alone.
    const SemanticSlot* r;
    const SemanticSlot* n;
    bool bare = false;
    if (IsNounLike(a)) {
        if (!IsPureRestriction(b)) return 0;
        r = &b;
        n = &a;
    } else if (IsRestriction(a)) {
        r = &a;
        n = &b;
        bare = !IsNounLike(b) && !IsRestriction(b);
    } else {
        if (!IsPureRestriction(b)) return 0;
        r = &b;
        n = &a;
        bare = true;
    }

    const int words = onlyFirstWord ? 1 : 2;
    auto fillerHas = [n, words](std::string_view word) {
        for (int i = 0; i < words; ++i)
            if (!Word(*n, i).empty() && Word(*n, i) == word) return true;
        return false;
    };
    float wordBonus = 0;
    bool required = false, requiredFound = false;
    // A plain word found in the filler earns 1.5. A word marked "!" is compared without the mark
    // and must be there: if one of the required words is found the base gains 7, otherwise it
    // loses 4000. At the expert's weight of 0.16 that loss is -640, enough to sink the candidate
    // against ordinary scores.
    for (int i = 0; i < words; ++i) {
        std::string_view word = Word(*r, i);
        if (word.empty()) break;
        if (word[0] == '!') {
            required = true;
            if (fillerHas(word.substr(1))) requiredFound = true;
        } else if (fillerHas(word)) {
            wordBonus += 1.5f;
        }
    }
    float base = 0;
    // A reflexive restriction accepts only a reflexive filler that is not bare; anything else
    // costs 40.
    if (Carries(*r, kAtomReflex)) base = !bare && Carries(*n, kAtomReflex) ? 1.0f : -40.0f;
    base += wordBonus;
    if (required) base += requiredFound ? 7.0f : -4000.0f;
    if (bare) return base;

    // Cleared here so that it reflects only the restriction atoms scored below, not an earlier
    // comparison.
    nonPersonSeen = 0;
    const bool xdummy = Word(*r, 0) == kXDummy || Word(*n, 0) == kXDummy;
    const bool scoreAtoms = !xdummy || (Word(*r, 1) == Word(*n, 1) && !Word(*r, 1).empty());
    float f = 0;
    if (scoreAtoms) {
        f = kNoExpertScore;
        // The best pair decides, so one fitting atom is enough however badly the others match.
        for (int i = 0; i < AtomCount(*r); ++i) {
            currentAtom = r->atoms[i];
            currentSpecificity = TreeSpecificity(currentAtom);
            for (int j = 0; j < AtomCount(*n); ++j) {
                std::uint16_t ancestor;
                f = std::max(f, SHighestSpecCache(currentAtom, n->atoms[j], &ancestor, true, kSelectionalScorer));
            }
        }
        // If no pair had a score, the result is 0 and the word bonuses in base are not applied.
        if (!(f > kNoExpertScoreLimit)) return 0;
    }
    if (xdummy && (Word(*r, 1) != Word(*n, 1) || Word(*r, 1).empty())) return 0;
    if (f >= 0) return f + base;
    // A negative atom score is forgiven when the filler can be anything, or is non-human and the
    // restriction was seen to allow non-persons. The base still counts: -2.1 with one matching
    // word gives -0.6 normally and 1.5 when forgiven.
    if (Carries(*n, kAtomAny) || (Carries(*n, kAtomNonHuman) && nonPersonSeen)) f = 0;
    return f + base;
}

float SemanticExpert::SemAnd(SemanticSlot* out, const SemanticSlot& a, const SemanticSlot& b, bool allAncestors,
                             Scorer scorer) {
    if (XDummyMismatch(a, b)) {
        if (out) *out = kNullSemantics;
        return 0;
    }
    // The return value stays at the "no score" mark when no pair meets, so callers compare it with
    // kNoExpertScoreLimit before adding it to anything.
    float best = kNoExpertScore;
    std::uint16_t bestAncestor = 0;
    for (int i = 0; i < AtomCount(a); ++i) {
        currentAtom = a.atoms[i];
        currentSpecificity = TreeSpecificity(currentAtom);
        for (int j = 0; j < AtomCount(b); ++j) {
            std::uint16_t ancestor;
            const float score = SHighestSpecCache(currentAtom, b.atoms[j], &ancestor, allAncestors, scorer);
            if (score > best) {
                best = score;
                bestAncestor = ancestor;
            }
        }
    }
    if (!out) return best;

    SemanticSlot result;
    // The best common ancestor comes first and the atoms named by both sets are appended after it.
    if (best > kNoExpertScoreLimit) result.atoms[0] = bestAncestor;
    // A set that coordinates with anything adds no limit, so the other set is handed on whole
    // instead of being reduced to an ancestor.
    if (Carries(a, kAtomCoordAny)) {
        CopySet(*out, b);
        return best;
    }
    if (Carries(b, kAtomCoordAny)) {
        CopySet(*out, a);
        return best;
    }
    for (int i = 0; i < AtomCount(a); ++i)
        if (Holds(b, a.atoms[i])) AppendAtom(result, a.atoms[i]);
    // Flags survive only on a result that has atoms, and then only those present on both sides.
    if (AtomCount(result) != 0) result.flags = a.flags & b.flags;
    AndWords(result, a, b);
    *out = result;
    return best;
}

void SemanticExpert::IdiomSelResCoordPropagate(bool* ok, float* bonus, SemanticSlot& out, const SemanticSlot& a,
                                               const SemanticSlot& b) {
    *ok = false;
    *bonus = 0;
    if (XDummyMismatch(a, b)) return;
    // These views point into a and b, so out must be a different object from both.
    const std::string_view requiredA = RequiredWord(a), requiredB = RequiredWord(b);
    const std::uint16_t idiomA = requiredA.empty() ? 0 : IdiomAtomOf(a);
    const std::uint16_t idiomB = requiredB.empty() ? 0 : IdiomAtomOf(b);
    // The joined restriction: the idiom atom as its only atom, the required word as its only word.
    auto take = [&out](std::uint16_t idiom, std::string_view word, std::uint8_t flags) {
        SemanticSlot result;
        result.flags = flags;
        if (idiom) result.atoms[0] = idiom;
        SetWord(result, 0, word);
        out = result;
    };
    // With a required word on one side only, that side's word and idiom atom carry over to the
    // joined restriction.
    if (!requiredA.empty() && requiredB.empty()) {
        take(idiomA, requiredA, a.flags);
        *ok = true;
    } else if (requiredA.empty() && !requiredB.empty()) {
        take(idiomB, requiredB, b.flags);
        *ok = true;
    } else if (!requiredA.empty()) {
        // Two different required words, or two different idiom atoms, cannot both be met by one
        // filler, hence the heavy penalty. Agreement earns the same 7 as a required word that is
        // found in SelResApply.
        if ((idiomA && idiomB && idiomA != idiomB) || requiredA != requiredB) {
            *bonus = -4000;
        } else {
            take(idiomA ? idiomA : idiomB, requiredA, a.flags | b.flags);
            *ok = true;
            *bonus = 7;
        }
    }

    // Atoms already in out, from the caller's SemAnd or from the idiom above, are kept. Otherwise
    // only the atoms are filled in below; words and flags stay as they were.
    if (AtomCount(out) != 0) return;
    // No atom yet: the atoms both sets allow, or failing that their best common ancestor.
    SemanticSlot found = SelresIntersection(a, b);
    if (IsEmpty(found)) {
        SemAnd(&found, a, b, false, kSelectionalScorer);
        if (IsEmpty(found)) {
            std::fill(std::begin(out.atoms), std::end(out.atoms), 0);
            // The joined restriction must not end up without atoms, since an empty set is read as
            // "no limit".
            out.atoms[0] = kAtomFallback;
            return;
        }
    }
    std::fill(std::begin(out.atoms), std::end(out.atoms), 0);
    std::copy(found.atoms, found.atoms + AtomCount(found), out.atoms);
}

float SemanticExpert::SemanticsAnd(SemanticSlot* out, const SemanticSlot& a, const SemanticSlot& b) {
    *out = kNullSemantics;
    // This must be settled before SemAnd runs, because it selects both the weight and the cache
    // table. Out is cleared before the inputs are read, so it must not be one of them.
    restrictionMode = (IsRestriction(a) && (IsRestriction(b) || IsEmpty(b))) || (IsEmpty(a) && IsRestriction(b));
    float score = SemAnd(out, a, b, false, kIntersectionScorer);
    if (!(score > kNoExpertScoreLimit)) score = 0;

    // Two sets that are not restrictions gain 10 for each word they share, in either position. An
    // empty word is not compared, so two missing words never count as a match.
    if (!IsRestriction(a) && !IsRestriction(b) && !Word(a, 0).empty()) {
        for (int i = 0; i < 2; ++i) {
            std::string_view word = Word(a, i);
            if (word.empty()) break;
            if (!Word(b, 0).empty() && word == Word(b, 0)) score += 10;
            if (!Word(b, 1).empty() && word == Word(b, 1)) score += 10;
        }
    }
    if (!restrictionMode) return score;
    if (XDummyMismatch(a, b)) return score;
    if (IsEmpty(a)) {
        CopySet(*out, b);
        return score;
    }
    if (IsEmpty(b)) {
        CopySet(*out, a);
        return score;
    }

    int features = 0;
    for (int i = 0; i < AtomCount(a); ++i) {
        const char* name = SemanticAtomName(a.atoms[i]);
        // Only atoms that both sets name and whose names start with "asf_" or "vsf_" are counted.
        // Each adds 25 * 0.05 = 1.25, so two of them add 2.5.
        if (name && (std::strncmp(name, "asf_", 4) == 0 || std::strncmp(name, "vsf_", 4) == 0) && Holds(b, a.atoms[i]))
            ++features;
    }
    bool ok = false;
    float bonus = 0;
    IdiomSelResCoordPropagate(&ok, &bonus, *out, a, b);
    score += bonus + static_cast<float>(features) * 25 * 0.05f;

    // Without a required word to carry over, the intersection replaces what SemAnd left. If it
    // exists, the sets are compatible and the mismatch test below is skipped.
    if (!ok) {
        SemanticSlot intersection = SelresIntersection(a, b);
        if (!IsEmpty(intersection)) {
            *out = intersection;
            return score;
        }
    }
    // Each set in turn as the restriction on the other.
    auto direction = [this](const SemanticSlot& restriction, const SemanticSlot& filler) {
        float f = kNoExpertScore;
        for (int i = 0; i < AtomCount(restriction); ++i) {
            currentAtom = restriction.atoms[i];
            currentSpecificity = TreeSpecificity(currentAtom);
            for (int j = 0; j < AtomCount(filler); ++j) {
                std::uint16_t ancestor;
                f = std::max(f, SHighestSpecCache(currentAtom, filler.atoms[j], &ancestor, true, kSelectionalScorer));
            }
        }
        return f > kNoExpertScoreLimit ? f : 0.0f;
    };
    const float g1 = direction(a, b), g2 = direction(b, a);
    // A penalty applies only when neither set satisfies the other. The milder mismatch is tripled:
    // -1 and -2.1 give -3.
    if (g1 < 0 && g2 < 0) score += 3 * std::max(g1, g2);
    return score;
}

// ---------------------------------------------------------------------------------------------
// Rule operations

void SemanticExpert::SemMatch(const SemanticSlot& left, const SemanticSlot& right, const FeatureOperationRecord& operation,
                              const ALLP_TOP* leftNode, SemanticSlot& reg, const Sentence& sentence,
                              bool* leftConsumed) {
    switch (operation.op.Op()) {
    case FeatureOperation::kSelRes:
        total += SelResApply(left, right, false);
        break;
    case FeatureOperation::kSelResWord:
        // The second words act as the gate here, so only the first words take part in the score,
        // at 0.7 of its value. Marking the left set consumed keeps a later copy operation of the
        // same rule from passing it up again.
        if (IsNounLike(right) && !Word(left, 1).empty() && Word(left, 1) == Word(right, 1)) {
            if (leftConsumed) *leftConsumed = true;
            total += 0.7f * SelResApply(left, right, true);
        }
        break;
    case FeatureOperation::kSelResRegister: {
        total += SelResApply(left, right, false);
        CopySet(reg, right);
        // The second word is taken from the left node's free-feature text, cut to 11 characters,
        // so that a later comparison can ask for that text. The placeholder is needed because a
        // second word counts only behind a first.
        if (Word(reg, 0).empty()) SetWord(reg, 0, kXDummy);
        std::string second = FreeFeatureOfPart0(leftNode, sentence);
        if (second.size() > 10) second.resize(11);
        SetWord(reg, 1, second);
        break;
    }
    case FeatureOperation::kSemanticAnd:
    case FeatureOperation::kSemanticAndRegister: {
        // Only the resulting set is used: it waits in the register for an assign operation, and
        // the total does not change.
        SemanticSlot out;
        SemanticsAnd(&out, left, right);
        reg = out;
        break;
    }
    case FeatureOperation::kSemanticTest: {
        SemanticSlot scratch;
        SemanticsAnd(&scratch, left, right);
        break;
    }
    case FeatureOperation::kSemanticEqual:
        // Unequal sets are ruled out by the size of the penalty; equal ones earn nothing.
        if (!SameSet(left, right)) total -= 4000;
        break;
    default:
        break;
    }
}

void SemanticExpert::SemEval(EXPERT_VIEW* view, const FeatureOperationRecord& operation) {
    Semantics_E_Source& semantics = view->semantics;
    switch (operation.op.Op()) {
    case FeatureOperation::kPlace:
        // The amounts are tiny, so this settles near ties and hardly weighs against a real match
        // or mismatch.
        total += SFeatureMatch(semantics.slots[0], kAtomPlace, true) ? 0.001f : -0.01f;
        break;
    case FeatureOperation::kSetSemantics:
        // The text replaces the sets of every slot of the view, including those filled by earlier
        // operations. An offset outside the table changes nothing.
        if (const char* text = SemanticTextAt(operation.operands[0])) semantics = Semantics_E_Source(text);
        break;
    case FeatureOperation::kNonAgent:
        for (const SemanticSlot& set : semantics.slots)
            if (Carries(set, kAtomVsfNonAgent) || Carries(set, kAtomAsfStative)) {
                total -= 1.5f;
                // This leaves the loop over the slots, so the penalty is taken once however many
                // slots match.
                break;
            }
        break;
    default:
        break;
    }
}

void SemanticExpert::DoSemantFOPs(EXPERT_VIEW* view, const ALLP_TOP* left, const ALLP_TOP* right, std::uint16_t rule,
                                  const Sentence& sentence) {
    if (rule == kPartialGraphLinkRule || rule >= kNumRules) return;
    // The register and the consumed flags live for one rule application. An assign that comes
    // before any comparison has filled the register therefore copies an empty set.
    SemanticSlot reg;
    bool consumed[4] = {};
    const RULE& r = kRuleList[rule];
    const FeatureOperationRecord* ops = RuleOperations(r);
    // A missing daughter has empty sets.
    const Semantics_E_Source empty;
    const Semantics_E_Source& leftSets = left ? left->view.semantics : empty;
    const Semantics_E_Source& rightSets = right ? right->view.semantics : empty;
    // The order of the operations matters: a comparison must come before the assign that reads its
    // register and before the copy that its consumed flag suppresses.
    for (unsigned k = 0; k < r.opCount; ++k) {
        const FeatureOperationRecord& record = ops[k];
        const FeatureOperation op = record.op;
        // The rule's list also holds operations below this bound, which are not semantic and are
        // passed over here.
        if (op.Op() < FeatureOperation::kFirstSemanticOp) continue;
        const unsigned t = op.Target(), s = op.Source();
        switch (op.Style()) {
        case FeatureOperation::kCompare:
            SemMatch(leftSets.slots[t], rightSets.slots[s], record, left, reg, sentence, &consumed[t]);
            break;
        case FeatureOperation::kCopyLeft:
            // The flag was set under the left slot's index as Target() of a comparison and is
            // looked up here as Source() of the copy; both name the same left slot.
            if (!consumed[s]) CopySet(view->semantics.slots[t], leftSets.slots[s]);
            break;
        case FeatureOperation::kCopyRight:
            CopySet(view->semantics.slots[t], rightSets.slots[s]);
            break;
        case FeatureOperation::kAssign:
            CopySet(view->semantics.slots[t], reg);
            break;
        case FeatureOperation::kEvaluate:
            SemEval(view, record);
            break;
        default:
            break;
        }
    }
}

float SemanticExpert::SelResExpert(EXPERT_VIEW* view, const ALLP_TOP* left, const ALLP_TOP* right, std::uint16_t rule,
                                   const Sentence& sentence) {
    // The total belongs to one view; without the reset it would carry over from the view scored
    // before.
    total = 0;
    if (view->flags & kViewDictionary) {
        // A word only brings its semantics for the views above it to score.
        if (!view->paraphrase.IsNull()) {
            const Paraphrase_EX& paraphrase = view->paraphrase->paraphrase;
            // Stored semantics are used when the paraphrase has them, and GetSemantics is called
            // only otherwise.
            if (const Dict_Semantics_E_Source* stored = paraphrase.PeekSemantics()) view->semantics = *stored;
            else view->semantics = paraphrase.GetSemantics();
            SemanticSlot& set = view->semantics.slots[0];
            if (IsNounLike(set)) {
                // The last word of the source headword stands for the noun, so that restrictions
                // can ask for it by word: "ice cream" gives "cream".
                const std::string headword = paraphrase.GetFinePOS().GetBaseForm().GetOwningEntry().GetSrcText();
                const std::size_t blank = headword.find_last_of(' ');
                std::string word = blank == std::string::npos ? headword : headword.substr(blank + 1);
                // Ten characters are kept, plus one for a leading "!" so that the mark does not
                // cost a letter.
                word.resize(std::min<std::size_t>(word.size(), !word.empty() && word[0] == '!' ? 11 : 10));
                const bool wasEmpty = Word(set, 0).empty();
                SetWord(set, 0, word);
                // A second word behind an empty first one was ignored until now. Filling the first
                // would bring it to life, so it is cleared.
                if (wasEmpty) SetWord(set, 1, {});
            }
        }
    } else if (!(view->flags & kViewRawWords)) {
        DoSemantFOPs(view, left, right, rule, sentence);
    }
    float result = total;
    // The range test has to come first, because the rule number indexes kRuleList. Penalties are
    // doubled along with rewards.
    if (rule < guNumRules && rule != kPartialGraphLinkRule &&
        (kPureRules[kRuleList[rule].pureRule].ruleFlags & kPureRuleDoubleSelRes))
        result *= 2;
    return result;
}

// ---------------------------------------------------------------------------------------------
// The expert context's entries

float ExpertContext::SelResExpert(EXPERT_VIEW* view, const ALLP_TOP* first, const ALLP_TOP* second,
                                  std::uint16_t rule) {
    // Nothing in the engine computes a distance for a view; the distance expert stays neutral.
    fSemantic.distance = 0;
    return fSemantic.SelResExpert(view, first, second, rule, fSentence);
}

float ExpertContext::DistanceExpert(EXPERT_VIEW*, const ALLP_TOP*, const ALLP_TOP*, std::uint16_t) {
    // The value is the one set by the last SelResExpert call, so that expert has to run before
    // this one for the same view, as the expert order does.
    return fSemantic.distance;
}

float ExpertContext::WSANExpert(EXPERT_VIEW* view, const ALLP_TOP*, const ALLP_TOP*, std::uint16_t) {
    // Without a view the expert stays neutral.
    return view ? fSemantic.WSANExpert(*view, fSentence) : 0;
}
