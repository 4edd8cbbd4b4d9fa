/*
 * Parses a sentence bottom-up over a triangular chart and hands the result to ChartToGraph. CParse
 * drives segmentation, then the full parse or the quick left-to-right cover, and turns the graph's
 * roots into a result code. In the full parse ProcessCell moves a cell's dictionary entries into a
 * sorted work array, adds binary combinations of finished shorter cells, closes the cell under
 * unary rules, then writes it back with an index by key. The work array, prune list and pending
 * list serve one cell at a time, and children must be finished before the cells that combine them.
 */
#include "engine/parser/ChartParser.h"

#include "engine/linguistics/FeatureSets_E_Source.h"
#include "engine/parser/ChartToGraph.h"
#include "engine/parser/CommaPenaltyInfo.h"
#include "engine/parser/HitLimitException.h"
#include "engine/parser/ScoringExperts.h"
#include "engine/parser/SentenceSegmenter.h"
#include "engine/parser/sentence.h"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Counted over the whole sentence, as Parse resets the counter once; every call of AddPEntry
// counts, including those that merge into an existing entry.
constexpr std::uint32_t kMaxCreatedEntries = 3000000;
// A running bound that ends the counting early in WritePENTRYs; the finished cell must also stay
// within kMaxCellEntries.
constexpr std::uint32_t kMaxWrittenCount = 65000;
constexpr std::uint32_t kMaxCellEntries = 16383;
constexpr std::uint32_t kMaxKeyGroups = 32765;
// Entries that differ in these bits are never merged, even with equal features, because the bits
// are the first part of the sort order in a key.
constexpr std::uint8_t kOrderFlags = kEntryPreferred | kEntryAlwaysUse;

// A block's first four words as one number (missing words as 0): where two blocks' numbers
// differ, they order as the blocks do word by word.
inline std::uint64_t BlockPrefix(const std::uint16_t* block, std::size_t words) {
    if (words >= 4)
        return std::uint64_t{block[0]} << 48 | std::uint64_t{block[1]} << 32 | std::uint64_t{block[2]} << 16 | block[3];
    std::uint64_t prefix = 0;
    // The words {5, 7} give the same number as {5, 7, 0}, so equal prefixes do not prove equal
    // blocks; AddPEntry compares the length and the words as well. With no words the block is not
    // read and may be null.
    for (std::size_t i = 0; i < 4; ++i) prefix = (prefix << 16) | (i < words ? block[i] : 0u);
    return prefix;
}

// Score and flags are left out on purpose of the comparison: the same rule over the same children
// is the same derivation even when its score has since risen.
bool SameDerivation(const ParseChartEntry& a, const ParseChartEntry& b) {
    return a.kind == b.kind && a.finePOSIndex == b.finePOSIndex && a.rightChild == b.rightChild && a.rule == b.rule;
}

}  // namespace

// One lock for all parsers in the process. It is recursive, so a thread that holds it may take it
// again.
std::recursive_mutex& ParserCellLock() {
    static std::recursive_mutex lock;
    return lock;
}

namespace {

// The bits of the feature texts a category's entries carry, by category and texts: a sentence's
// chart holds the same few hundred again and again. The words depend on nothing else (a free
// feature keeps the number it got when first met); the cache starts over when full.
class FeatureBitsCache {
public:
    // The reference is good until the next call, which may clear the map; TransferFeaturesFromDict
    // copies the words out at once.
    const std::array<std::uint16_t, kMaxFeatureWords>& Get(POS_E_Source pos, const FeatureSets_E_Source& sets) {
        fKey.assign(reinterpret_cast<const char*>(&pos), sizeof pos);
        for (int slot = 0; slot < FeatureSets_E_Source::kSlots; ++slot) {
            fKey += sets.Get(slot);
            // The zero after each text keeps the slots apart: "ab" with "c" and "a" with "bc"
            // would otherwise make the same key.
            fKey += '\0';
        }
        if (auto found = fWords.find(fKey); found != fWords.end()) return found->second;
        if (fWords.size() >= kMostKeys) fWords.clear();
        std::array<std::uint16_t, kMaxFeatureWords> words{};
        // The texts are read back from the key itself, behind the bytes of the category, where
        // they lie one after another with their terminators.
        FeatureSetsToBits(words.data(), pos, fKey.c_str() + sizeof pos);
        return fWords.emplace(fKey, words).first->second;
    }

private:
    static constexpr std::size_t kMostKeys = 16384;
    // A member, so that its storage is used again from one lookup to the next.
    std::string fKey;
    std::unordered_map<std::string, std::array<std::uint16_t, kMaxFeatureWords>> fWords;
};

}  // namespace

// Writes the feature words into the caller's buffer, which must hold kMaxFeatureWords, and returns
// it. Null means that the three texts are empty: the entry then has no feature block and the
// buffer is untouched.
std::uint16_t* TransferFeaturesFromDict(POS_E_Source pos, const FinePOS_EX& finePOS, std::uint16_t* out) {
    FeatureSets_E_Source copy;
    const FeatureSets_E_Source* sets = finePOS.PeekFeatureSets();
    if (!sets) {
        copy = finePOS.GetFeatureSets();
        sets = &copy;
    }
    if (!sets->Get(0)[0] && !sets->Get(1)[0] && !sets->Get(2)[0]) return nullptr;
    // One cache per thread, so lookups need no lock.
    thread_local FeatureBitsCache cache;
    const std::array<std::uint16_t, kMaxFeatureWords>& words = cache.Get(pos, *sets);
    std::copy(words.begin(), words.end(), out);
    return out;
}

// A positive setPOS admits that category alone, a negative one everything but that category, and 0
// everything: 22 matches just 22, and -22 matches all except 22.
bool SetPOSMatch(std::int16_t setPOS, std::uint16_t category) {
    if (setPOS > 0) return category == static_cast<std::uint16_t>(setPOS);
    if (setPOS < 0) return category != static_cast<std::uint16_t>(-setPOS);
    return true;
}

Parser::Parser(Sentence* sentence) : fSentence(sentence) {}

int Parser::CParse() {
    // Comes first, so that the time limit checked while entries are added counts from here.
    fSentence->ResetClock();
    PreloadCommaPenaltyInfo(fSentence);
    try {
        EndSentenceNowParse(fSentence->fSpecialDictionary, fSentence->fMissingWordDictionary);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported in the same way as reaching a limit, so callers have
        // one exception to handle.
        throw HitLimitException();
    }
    const ALLP_TOP* root = fSentence->fGraphRoots;
    // A count that is not a number is not below the bound.
    if (!root || root->derivations < 0.5f) return kNoParse;
    // A graph over the complete sentence still counts as partial when a quick translation was
    // asked for.
    if (fSentence->fPartialGraph) return kPartialParse;
    if (fSentence->fParseFlags & Sentence::kQuickTranslationWanted) return kPartialParse;
    return kParsed;
}

void Parser::EndSentenceNowParse(Dictionary_EX, Dictionary_EX) {
    SentenceSegmenter(fSentence).SegmentSentence();
    // Read after segmentation, so a request raised during that step still leads to the quick path.
    if (fSentence->fParseFlags & Sentence::kQuickTranslationWanted) {
        fSentence->fParseFlags |= Sentence::kQuickTranslationDone;
        QuickTrans();
    } else {
        Parse();
    }
    ExpertContext experts(*fSentence);
    // The graph is built from the chart entries, so they may be freed only afterwards.
    ChartToGraph(*fSentence).MakeAllPGraph(&experts);
    FreeParseChartEntries(fSentence);
}

// The quick path by itself: no segmentation and no test of whether it was wanted, but the same
// graph building and clean-up at the end.
void Parser::DoQuickTrans() {
    fSentence->fParseFlags |= Sentence::kQuickTranslationDone;
    QuickTrans();
    ExpertContext experts(*fSentence);
    ChartToGraph(*fSentence).MakeAllPGraph(&experts);
    FreeParseChartEntries(fSentence);
}

void Parser::Parse() {
    // The limit on created entries and the rhythm of the clock checks both start from this
    // counter.
    fSentence->fEntriesCreated = 0;
    const std::uint16_t n = fSentence->fNumWords;
    if (!n) return;
    // Goes by rising length, so a segment inside a longer one is finished first. The row of the
    // whole sentence is left out, as the call after the loop parses it whether or not a segment is
    // marked.
    for (std::uint16_t i = 0; i + 1 < n; ++i)
        for (std::uint16_t j = i; j < n; ++j)
            if (fSentence->Cell(i, j).flags & kCellSegment) DoTriangle(i, j);
    DoTriangle(n - 1, n - 1);
}

// Parses the cells within words l - r to l, shorter spans first, so that children exist before
// their parents. For r = 2 and l = 5 that is words 3, 4 and 5, then 3-4 and 4-5, then 3-5.
void Parser::DoTriangle(std::uint16_t r, std::uint16_t l) {
    for (std::uint16_t i = 0; i <= r; ++i)
        for (std::uint16_t j = l - r + i; j <= l; ++j) {
            const PCHART_CELL& cell = fSentence->Cell(i, j);
            // Inside a segment that is finished already.
            if (cell.flags & kCellSealed) continue;
            // A shorter segment was the top cell of its own triangle and has been processed there;
            // doing it again would start from the written result instead of dictionary entries.
            if ((cell.flags & kCellSegment) && i != r) continue;
            ProcessCell(i, j);
        }
    // The segment's inner cells are neither parsed again nor used as children.
    for (std::uint16_t i = 0; i < r; ++i)
        for (std::uint16_t j = l - r + i; j <= l; ++j) {
            // The segment's top cell is not sealed here, so wider cells can still use the segment
            // as one child.
            fSentence->Cell(i, j).flags |= kCellSealed;
            // Clears the bits that ProcessCell picks its splits from. After the triangle of the
            // whole sentence no cell follows that would read them.
            if (fBitWords && r + 1u < fSentence->fNumWords) MarkChild(i, j, false);
        }
}

void Parser::ProcessCell(std::uint16_t i, std::uint16_t j) {
    std::lock_guard<std::recursive_mutex> guard(ParserCellLock());
    fRow = i;
    fLast = j;
    fCell = &fSentence->Cell(i, j);
    // Runs on every way out, a thrown HitLimitException included, so that the next cell never
    // starts with this cell's work array or pending entries.
    struct Cleanup {
        Parser* p;
        ~Cleanup() {
            p->DropConsp();
            p->fPending.clear();
            p->fPruneList.clear();
            p->fInUnaryPass = false;
            p->fPruneActive = false;
        }
    } cleanup{this};
    try {
        // Off while the dictionary entries go in: they get no place in the prune list and are not
        // disabled.
        fPruneActive = false;
        DictEntriesToConsp();
        // Pruning covers the binary combinations only, and not in cells with a set part of speech,
        // where FinishSetPOS decides what survives.
        fPruneActive = fSentence->pruneLength != 0 && fCell->setPOS == 0;
        fPruneList.clear();
        // Split k has the left child (first, j - k - 1) and the right child (j - k, j), by first and
        // last word. Most splits of a long sentence have an empty side, so only those whose two
        // children can be children are visited: a split where the right child starts at word m
        // needs bit m - 1 of the first word's row and bit m of the last word's row, read a word of
        // bits at a time. Splits go by ascending k, so m descends.
        if (!fBitWords) StartChildViews();
        // The first word of the span. For a single word first equals j, the range of m is empty
        // and no split is tried.
        const std::size_t first = j - i;
        const std::uint64_t* byFirst = fByFirst.data() + first * fBitWords;
        const std::uint64_t* byLast = fByLast.data() + std::size_t{j} * fBitWords;
        for (std::size_t w = j / 64 + 1; w-- > (first + 1) / 64;) {
            // The shift by one brings bit m - 1 of the left row over bit m of the right row; the
            // top bit of the word before is carried in, so that m = 64 sees bit 63 of word 0.
            std::uint64_t both = ((byFirst[w] << 1) | (w ? byFirst[w - 1] >> 63 : 0)) & byLast[w];
            // Cuts off right children that would start after j. With j = 70 the mask is 127, which
            // keeps bits 0 to 6, that is m from 64 to 70.
            if (w == j / 64 && j % 64 != 63) both &= (std::uint64_t{2} << (j % 64)) - 1;
            // Cuts off m up to and including first, since the left child needs at least one word.
            if (w == (first + 1) / 64) both &= ~std::uint64_t{0} << ((first + 1) % 64);
            while (both) {
                // The highest bit first, which makes m descend and the split k rise.
                const unsigned bit = 63 - static_cast<unsigned>(std::countl_zero(both));
                both &= ~(std::uint64_t{1} << bit);
                const std::size_t m = w * 64 + bit;
                // The right child's length less one. With first = 2, j = 6 and m = 5, k is 1: the
                // left child is words 2-4, in row 2, and the right child is words 5-6, in row 1.
                const std::uint16_t k = static_cast<std::uint16_t>(j - m);
                const std::size_t leftAt = ChartCellIndex(m - 1 - first, m - 1);
                const std::size_t rightAt = ChartCellIndex(k, j);
                fLeft = &fSentence->fChart[leftAt];
                fRight = &fSentence->fChart[rightAt];
                fSplit = k;
                BinaryCombo(fChildViews[rightAt]);
            }
        }
        // What the unary pass adds is not pruned; the prune list stays as the binary step left it.
        fPruneActive = false;
        if (fConsp.empty() && fCell->setPOS == 0) {
            // Nothing arrived, as in most cells of a long sentence: the cell is written empty.
            fCell->FreeEntries();
        } else {
            // Every pruned candidate was disabled on arrival, so without this call none of the
            // binary results would be written.
            if (fCell->setPOS == 0) EnableSurvivingBinary();
            UnaryForCell();
            // True means that the default readings have replaced the work array, and they have not
            // been through the unary rules yet.
            if (fCell->setPOS != 0 && FinishSetPOS()) UnaryForCell();
            WritePENTRYs();
            // After the writing, because it works with positions in the written array.
            if (fSentence->fParseFlags & Sentence::kBestOnly) DoPreferentialIdioms();
        }
        // Done for empty cells too, which get just the end record. The child view is read from
        // this index and the bits are set from the view, so the three steps must keep this order.
        CreateCellIndex();
        MakeChildView(ChartCellIndex(i, j));
        MarkChild(i, j, fChildViews[ChartCellIndex(i, j)].keys != 0);
    } catch (const std::bad_alloc&) {
        throw HitLimitException();
    }
}

// Uses the row and last word of the cell in progress, so it is valid only within ProcessCell.
float Parser::DictScore(const ParseChartEntry& entry) const {
    return ExpertContext(*fSentence).RunDictExperts(fSentence->fFinePOSTable.at(entry.finePOSIndex), fRow, fLast);
}

// The expert is given the entry and the sentence, so kind, children and rule must be filled in
// before the call.
float Parser::RuleScore(const ParseChartEntry& entry) const { return ExpertContext(*fSentence).RunRuleExpert(&entry); }

// The offset counts from the start of the cell's own feature heap, so an entry can be read only
// together with the cell it belongs to.
const std::uint16_t* Parser::EntryVector(const PCHART_CELL& cell, const ParseChartEntry& entry) const {
    return FeatureBlockAt(cell.featureHeap.buffer, entry.featureOffset);
}

void Parser::DictEntriesToConsp() {
    // Serials are numbered anew in each cell, starting with 1; FineRefs of one cell mean nothing
    // in another.
    fFineSerial = 0;
    fInUnaryPass = false;
    // A copy, because the cell's own array is released at the end while the entries live on in the
    // work array.
    std::vector<ParseChartEntry> dict(fCell->entries, fCell->entries + fCell->count);
    for (auto& entry : dict) {
        entry.category = fSentence->fFinePOSTable.at(entry.finePOSIndex).GetFinePOS();
        if (fSentence->pruneLength) entry.score = DictScore(entry);
    }
    for (auto& entry : dict) {
        std::uint16_t words[kMaxFeatureWords];
        const FinePOS_EX& finePOS = fSentence->fFinePOSTable.at(entry.finePOSIndex);
        const std::uint16_t* vector = TransferFeaturesFromDict(static_cast<POS_E_Source>(entry.category), finePOS, words);
        AddPEntry(CategoryKey(entry.category, entry.flags & kEntryPrimed), entry, vector, false);
    }
    fCell->FreeEntries();
}

void Parser::DropConsp() {
    for (ConspEntry& consp : fConsp) {
        consp.fines.clear();
        // Keeps the emptied vector's storage for AddPEntry to hand to a later key.
        fSpareFines.push_back(std::move(consp.fines));
    }
    fConsp.clear();
    // The lists stay allocated; each is cleared when it is taken again.
    fAlternativeListsUsed = 0;
}

// The work array is sorted by key, so a binary search will do. The pointer is good until the next
// insertion.
Parser::ConspEntry* Parser::FindConsp(std::uint16_t key) {
    auto it = std::lower_bound(fConsp.begin(), fConsp.end(), key,
                               [](const ConspEntry& c, std::uint16_t k) { return c.key < k; });
    return it != fConsp.end() && it->key == key ? &*it : nullptr;
}

// Ids run on from cell to cell, unlike serials; the prune list uses them to name a fine entry that
// insertions may have moved.
Parser::FineEntry* Parser::FineById(std::uint16_t key, std::uint32_t id) {
    ConspEntry* consp = FindConsp(key);
    if (!consp) return nullptr;
    for (auto& fine : consp->fines)
        if (fine.id == id) return &fine;
    return nullptr;
}

// Finds a fine entry by key and serial, the form in which pending work and unary children are
// kept, since positions shift with every insertion.
Parser::FineEntry* Parser::FineBySerial(std::uint16_t key, std::uint16_t serial) {
    ConspEntry* consp = FindConsp(key);
    if (!consp) return nullptr;
    for (auto& fine : consp->fines)
        if (fine.serial == serial) return &fine;
    return nullptr;
}

// The single way into the work array. An entry with the same key, order flags and feature block as
// an existing fine entry joins it through AddEqual; otherwise it starts a fine entry of its own at
// its sorted place. "matched" says that a unary child was enabled, which matters in cells with a
// set part of speech.
void Parser::AddPEntry(std::uint16_t key, ParseChartEntry entry, const std::uint16_t* vectorBlock, bool matched) {
    std::uint32_t before = fSentence->fEntriesCreated++;
    // The clock is read once in 20000 entries, first when "before" is 19998, to keep the check
    // cheap.
    if ((before + 2) % 20000 == 0 && fSentence->TimeLimitExceeded()) throw HitLimitException();
    if (fSentence->fEntriesCreated > kMaxCreatedEntries) throw HitLimitException();

    auto cit = std::lower_bound(fConsp.begin(), fConsp.end(), key,
                                [](const ConspEntry& c, std::uint16_t k) { return c.key < k; });
    if (cit == fConsp.end() || cit->key != key) {
        ConspEntry fresh;
        fresh.key = key;
        if (!fSpareFines.empty()) {
            fresh.fines = std::move(fSpareFines.back());
            fSpareFines.pop_back();
        }
        cit = fConsp.insert(cit, std::move(fresh));
        // Tells UnaryOneFine that its pointer to a fine entry may be stale.
        ++fInsertions;
    }
    ConspEntry& consp = *cit;
    // Most entries join a fine entry that exists: the block is compared where it lies, first by
    // its leading words taken as one number, and copied only for a new fine entry.
    const std::size_t words = vectorBlock ? FeatureBlockWords(vectorBlock) : 0;
    if (words > kMaxFeatureBlockWords) throw std::length_error("a feature block longer than its sets allow");
    const std::uint64_t prefix = BlockPrefix(vectorBlock, words);
    const std::uint8_t order = entry.flags & kOrderFlags;
    // Order flags first, then the prefix, then the full block word by word. The cheap comparisons
    // settle most cases, and the test below relies on the same order.
    auto fit = std::lower_bound(consp.fines.begin(), consp.fines.end(), 0, [&](const FineEntry& f, int) {
        const std::uint8_t fineOrder = f.rep.flags & kOrderFlags;
        if (fineOrder != order) return fineOrder < order;
        if (f.prefix != prefix) return f.prefix < prefix;
        const std::uint16_t* block = FineBlock(f);
        return std::lexicographical_compare(block, block + f.words, vectorBlock, vectorBlock + words);
    });
    if (fit != consp.fines.end() && (fit->rep.flags & kOrderFlags) == order && fit->prefix == prefix &&
        fit->words == words && std::equal(vectorBlock, vectorBlock + words, FineBlock(*fit))) {
        // Equal entries share one stored block, so nothing is added to the heap for this one.
        entry.featureOffset = fit->rep.featureOffset;
        AddEqual(consp, *fit, entry, matched);
        return;
    }
    // FillFine: the entry is made whole before it goes in, so the insertion copies it once.
    FineEntry made;
    made.rep = entry;
    made.words = static_cast<std::uint8_t>(words);
    made.prefix = prefix;
    // Offset 0 stands for an entry without features; the test of unionOffset further down relies
    // on the same meaning.
    made.rep.featureOffset = words ? AllocInCellHeap(vectorBlock, fCell) : 0;
    made.serial = ++fFineSerial;
    made.id = ++fFinesMade;
    // In a cell with a set part of speech the others are kept but disabled, because they may be
    // unary children of a matching reading. FinishSetPOS enables those that turn out to be needed.
    if (fCell->setPOS != 0) {
        if (matched || SetPOSMatch(fCell->setPOS, key / 2)) made.rep.flags |= kEntrySetPOSMatch;
        else {
            made.disabled = true;
            made.rep.flags |= kEntryNotFirst;
        }
    }
    fit = consp.fines.insert(fit, made);
    ++fInsertions;
    FineEntry& fine = *fit;
    if (key <= kMaxUnaryKey && fPruneActive) AddToPruneList(fine, key, false);
    // An entry made during the unary pass has not been through the unary rules itself, so it is
    // queued.
    if (fInUnaryPass) fPending.push_back({key, fine.serial});
    // The key's union: the first vector whole, the later ones OR'ed in past word 0. An entry
    // without features may come first; the union then starts at the first one that has them, or a
    // rule that tests the key's features would never see the key's later entries.
    if (words) {
        if (!consp.unionOffset) {
            consp.unionOffset = AllocInCellHeap(vectorBlock, fCell);
            consp.unionWords = static_cast<std::uint16_t>(words);
        } else {
            // The address is worked out afresh from the offset, since the block allocated above
            // may have moved the heap.
            auto* unionWords = reinterpret_cast<std::uint16_t*>(fCell->featureHeap.buffer + consp.unionOffset);
            for (std::size_t w = 1; w < words && w < consp.unionWords; ++w) unionWords[w] |= vectorBlock[w];
        }
    }
}

// Adds one more derivation to a fine entry. The group has one feature block and one score, the
// best of its members, so parents combine with the group and not with each derivation.
void Parser::AddEqual(ConspEntry& consp, FineEntry& fine, ParseChartEntry entry, bool matched) {
    // A candidate that pruning dropped comes back when a unary rule derives it, and then needs the
    // unary rules applied to it as well.
    if (fCell->setPOS == 0 && fInUnaryPass && fine.disabled) {
        fine.disabled = false;
        fPending.push_back({consp.key, fine.serial});
    }
    bool replaced = false;
    // A fine entry whose score has risen is worked again and produces the same derivations; these
    // replace the earlier ones instead of standing in the list twice.
    if (fInUnaryPass) {
        if (fine.single && SameDerivation(fine.rep, entry)) {
            fine.rep = entry;
            replaced = true;
        } else if (!fine.single) {
            for (auto& alt : Alternatives(fine))
                if (SameDerivation(alt, entry)) {
                    alt = entry;
                    replaced = true;
                    break;
                }
        }
    }
    if (fCell->setPOS != 0) {
        if (matched) {
            fine.disabled = false;
            entry.flags |= kEntrySetPOSMatch;
        } else {
            entry.flags |= kEntryNotFirst;
        }
    }
    if (!replaced) {
        if (fine.single) {
            if (fAlternativeListsUsed == fAlternativeLists.size()) fAlternativeLists.emplace_back();
            fAlternativeLists[fAlternativeListsUsed].clear();
            // The number stored is one more than the list's index, so the first list used in a
            // cell is number 1.
            fine.alternatives = static_cast<std::uint32_t>(++fAlternativeListsUsed);
            // The representative moves into the list as its first member, before the new entry.
            Alternatives(fine).push_back(fine.rep);
            fine.single = false;
        }
        Alternatives(fine).push_back(entry);
    }
    // Only a strictly better score counts. It can earn a better place in the prune list, and in
    // the unary pass the parents have to be scored again, hence the new pending entry. As equal
    // scores queue nothing, repeated work dies out.
    if (entry.score > fine.rep.score) {
        fine.rep.score = entry.score;
        AddToPruneList(fine, consp.key, true);
        if (fInUnaryPass) fPending.push_back({consp.key, fine.serial});
    }
}

// Keeps the best candidates in descending order of score. Everything offered is disabled first,
// and EnableSurvivingBinary later enables what is still in the list.
void Parser::AddToPruneList(const FineEntry& fine, std::uint16_t key, bool reentry) {
    if (key > kMaxUnaryKey || !fPruneActive) return;
    const_cast<FineEntry&>(fine).disabled = true;
    const int length = fSentence->pruneLength < kPruneSlots ? fSentence->pruneLength : kPruneSlots;
    float score = fine.rep.score;
    // The place is behind equal scores, so the earlier candidate wins a tie. With length 3 and
    // scores 9, 7, 7 a new 7 gets place 3 and is turned away.
    std::size_t place = 0;
    while (place < fPruneList.size() && fPruneList[place].score >= score) ++place;
    if (static_cast<int>(place) >= length) return;
    bool removed = false;
    // An improved entry may hold a slot with its old score. That score was lower, so the slot is
    // at or after the new place, and it must go or the entry would take up two.
    if (reentry) {
        for (std::size_t k = fPruneList.size(); k-- > place;) {
            const PruneSlot& slot = fPruneList[k];
            if (slot.key == key && slot.id == fine.id) {
                fPruneList.erase(fPruneList.begin() + static_cast<std::ptrdiff_t>(k));
                removed = true;
                break;
            }
        }
    }
    // A full list gives up its last slot: length 3 with 9, 7, 5 and a new 8 becomes 9, 8, 7.
    if (!removed && static_cast<int>(fPruneList.size()) >= length) fPruneList.pop_back();
    fPruneList.insert(fPruneList.begin() + static_cast<std::ptrdiff_t>(place), PruneSlot{score, key, fine.id});
}

// Enables candidates from the best down, under a threshold that rises with each one taken. With w
// = 6, length 3 and scores 10, 8, 7 the threshold goes 4, 6, 8, so 10 and 8 pass and 7 does not.
void Parser::EnableSurvivingBinary() {
    const float w = fSentence->pruneScoreDiff;
    const bool window = fSentence->pruneLength > 0 && !fPruneList.empty() && w > 0;
    // Without a window the bound lies so low that everything in the list is enabled.
    float threshold = window ? fPruneList.front().score - w : -1e30f;
    for (const PruneSlot& slot : fPruneList) {
        // Scores fall and the threshold does not, so nothing further down could pass.
        if (slot.score < threshold) break;
        if (FineEntry* fine = FineById(slot.key, slot.id)) fine->disabled = false;
        if (window) threshold += w / fSentence->pruneLength;
    }
}

namespace {

// The second-child keys of each right-child list, one bit per key modulo 64, by the list's start.
const std::vector<std::uint64_t>& RightListKeys() {
    static const std::vector<std::uint64_t> keys = [] {
        std::vector<std::uint64_t> bits(kNumRightChildPairs, 0);
        std::size_t start = 0;
        for (std::size_t k = 0; k < kNumRightChildPairs; ++k) {
            // Lists lie one behind another, each closed by the end key, so the next one starts
            // just after it. Other keys set their bit in the word of the list's first position:
            // key 70 sets bit 6.
            if (kRuleRHeap[k].key == kRightListEnd) start = k + 1;
            else bits[start] |= std::uint64_t{1} << (kRuleRHeap[k].key % 64);
        }
        return bits;
    }();
    return keys;
}

}  // namespace

void Parser::StartChildViews() {
    const std::uint16_t n = fSentence->fNumWords;
    // Rounded up to whole 64-bit words: 64 words of text need one, 65 need two. It is nonzero from
    // here on, which marks the views as started.
    fBitWords = (n + 63) / 64;
    fByFirst.assign(n * fBitWords, 0);
    fByLast.assign(n * fBitWords, 0);
    fChildViews.assign(ChartCellCount(n), ChildView{});
    fListKeys = RightListKeys().data();
    // Cells a parser before this one finished.
    for (std::uint16_t j = 0; j < n; ++j)
        for (std::uint16_t i = 0; i <= j; ++i)
            if (CellIndexOf(fSentence->Cell(i, j))) {
                MakeChildView(ChartCellIndex(i, j));
                MarkChild(i, j, fChildViews[ChartCellIndex(i, j)].keys != 0);
            }
}

// Sums up a finished cell for use as a right child. A cell without an index, without entries or
// sealed keeps an empty view, and ProcessCell then marks it as no child.
void Parser::MakeChildView(std::size_t cellIndex) {
    ChildView view;
    const PCHART_CELL& cell = fSentence->fChart[cellIndex];
    const CellIndexRecord* index = CellIndexOf(cell);
    if (index && cell.count && !(cell.flags & kCellSealed))
        for (const CellIndexRecord* g = index; g->key != kCellIndexEnd; ++g) {
            // The same reduction modulo 64 as in RightListKeys; the two masks can be compared only
            // while both use it.
            view.keys |= std::uint64_t{1} << (g->key % 64);
            // Groups stand in ascending key order, so the last one seen has the greatest key.
            view.lastKey = g->key;
        }
    fChildViews[cellIndex] = view;
}

void Parser::BinaryCombo(const ChildView& right) {
    // Most first-child keys take none of the right cell's keys: the bits of the keys (modulo 64)
    // turn them away before any walk, and the pairs of a list that cannot be in the cell likewise.
    const CellIndexRecord* leftIndex = CellIndexOf(*fLeft);
    const CellIndexRecord* rightIndex = CellIndexOf(*fRight);
    std::uint16_t leftStart = 0;
    // The start of the next group advances in the loop header, so groups skipped by "continue" are
    // counted too.
    for (const CellIndexRecord* lg = leftIndex; lg->key != kCellIndexEnd; leftStart += lg->count, ++lg) {
        if (!(lg->flags & kCellIndexActive)) continue;
        const BinaryRun run = BinaryRules(lg->key);
        // Keys 64 apart share a bit, so this can let a pair through that does not fit, but it
        // cannot turn away one that does; the exact keys are compared below.
        if (run.rules.empty() || !(fListKeys[run.rightList - kRuleRHeap] & right.keys)) continue;
        const std::uint16_t* leftUnion = FeatureBlockAt(fLeft->featureHeap.buffer, lg->unionOffset);
        // Each pair owns the next pair->count rules of the run, which is why this index also moves
        // past pairs that are skipped.
        std::uint16_t ruleAt = run.rules.first;
        const CellIndexRecord* rg = rightIndex;
        std::uint16_t rightStart = 0;
        for (const RightChildPair* pair = run.rightList; pair->key != kRightListEnd; ruleAt += pair->count, ++pair) {
            // Relies on the pairs being in ascending key order. It also bounds the walk below: a
            // group with a key of at least pair->key exists, so the end record is not passed.
            if (pair->key > right.lastKey) break;
            if (!((right.keys >> (pair->key % 64)) & 1)) continue;
            // Both sides are sorted, so the right index is walked once for all pairs of this left
            // key.
            while (rg->key < pair->key) {
                rightStart += rg->count;
                ++rg;
            }
            if (rg->key != pair->key) continue;
            if (rg->flags & kCellIndexActive)
                DoConspMatches(RuleRun{ruleAt, pair->count}, leftStart, lg->count, leftUnion, rightStart, rg->count,
                               FeatureBlockAt(fRight->featureHeap.buffer, rg->unionOffset));
            rightStart += rg->count;
            ++rg;
        }
    }
}

// Tries a run of rules on two groups of entries. Each rule is tested against the groups' unions
// first, and single entries are looked at only if some of them might fit.
void Parser::DoConspMatches(RuleRun rules, std::uint16_t leftStart, std::uint16_t leftCount,
                            const std::uint16_t* leftUnion, std::uint16_t rightStart, std::uint16_t rightCount,
                            const std::uint16_t* rightUnion) {
    const std::uint16_t firstWord = fLast - fRow;
    for (std::uint16_t r = 0; r < rules.count; ++r) {
        const std::uint16_t ruleIndex = rules.first + r;
        const RULE& rule = kRuleList[ruleIndex];
        if ((rule.flags & kRuleNotAtFastSpeed) && fSentence->fSpeedLevel >= 80) continue;
        if ((rule.flags & kRuleCapitalSequence) && !(fCell->flags & kCellCapitalSequence)) continue;
        // Holds a rule back from spans that begin before the word it requires: minStart 1 excludes
        // those starting with word 0.
        if (rule.minStart > firstWord) continue;
        // A union has the bits of several entries together, so passing here proves nothing about
        // one entry and the exact tests below are still needed.
        if (!FeatureMatch_Fuzzy(rule.child1Test, leftUnion) || !FeatureMatch_Fuzzy(rule.child2Test, rightUnion)) continue;
        for (std::uint16_t a = leftStart; a < leftStart + leftCount; ++a) {
            const ParseChartEntry& left = fLeft->entries[a];
            // Only the first of an equal group combines. The rest have the same features and
            // score, and would repeat the same parents.
            if (left.flags & kEntryNotFirst) continue;
            if (!FeatureMatch_Exact(rule.child1Test, EntryVector(*fLeft, left))) continue;
            for (std::uint16_t b = rightStart; b < rightStart + rightCount; ++b) {
                const ParseChartEntry& right = fRight->entries[b];
                if (right.flags & kEntryNotFirst) continue;
                if (!FeatureMatch_Exact(rule.child2Test, EntryVector(*fRight, right))) continue;
                FeatureCreator creator;
                bool freeMatched = false;
                if (!creator.FeatureCopyAndMatch(&rule, left.featureOffset,
                                                 reinterpret_cast<const char*>(fLeft->featureHeap.buffer),
                                                 right.featureOffset,
                                                 reinterpret_cast<const char*>(fRight->featureHeap.buffer), &freeMatched))
                    continue;
                // A local buffer is enough, because AddPEntry compares the block in place and
                // copies it to the cell's heap only for a new fine entry.
                std::uint16_t out[kMaxFeatureBlockWords];
                const std::uint16_t* vector = creator.FinishFeatures(&rule, out);
                BinaryCreate(rule, a, b, vector);
                (void)ruleIndex;
            }
        }
    }
}

// Makes the entry for one rule over two children. They are recorded by position in their cells, so
// those arrays must keep their order from now on.
void Parser::BinaryCreate(const RULE& rule, std::uint16_t leftPos, std::uint16_t rightPos, const std::uint16_t* vector) {
    const ParseChartEntry& left = fLeft->entries[leftPos];
    const ParseChartEntry& right = fRight->entries[rightPos];
    ParseChartEntry entry;
    entry.category = rule.Parent();
    entry.flags = (rule.flags & kRulePrimedResult) ? kEntryPrimed : 0;
    // Always-use passes up from either child; the preferred mark does not go through a binary
    // rule.
    entry.flags |= (left.flags | right.flags) & kEntryAlwaysUse;
    // For a binary entry the kind field holds the split, from which both child cells can be found.
    entry.kind = static_cast<std::uint8_t>(fSplit);
    entry.finePOSIndex = leftPos;
    entry.rightChild = rightPos;
    // Pointer arithmetic, so the rule must be an element of kRuleList and not a copy.
    entry.rule = static_cast<std::uint16_t>(&rule - kRuleList);
    // Last, because the expert reads the fields set above. Without pruning no scores are kept.
    if (fSentence->pruneLength) entry.score = left.score + RuleScore(entry) + right.score;
    AddPEntry(rule.ResultKey(), entry, vector, false);
}

void Parser::UnaryForCell() {
    fInUnaryPass = true;
    fPending.clear();
    // A list of keys and serials taken beforehand, since the unary rules insert into the very
    // arrays that would be walked.
    std::vector<FineRef>& all = fUnaryStart;
    all.clear();
    for (const auto& consp : fConsp)
        if (consp.key <= kMaxUnaryKey)
            for (const auto& fine : consp.fines) all.push_back({consp.key, fine.serial});
    for (const FineRef& ref : all) UnaryOneFine(ref);
    // Work the entries the pass made or improved until nothing new arrives.
    while (!fPending.empty()) {
        // The newest work comes first. The loop ends when no call adds a fine entry, enables one
        // or raises a score.
        FineRef ref = fPending.back();
        fPending.pop_back();
        if (ref.key <= kMaxUnaryKey) UnaryOneFine(ref);
    }
    fInUnaryPass = false;
}

// Applies the unary rules for one key to one fine entry and feeds the results back through
// AddPEntry, which may queue them in turn.
void Parser::UnaryOneFine(FineRef ref) {
    FineEntry* fine = FineBySerial(ref.key, ref.serial);
    if (!fine) return;
    // A pruned entry gets no unary parents. In a cell with a set part of speech it is worked all
    // the same, as it may lead to a matching reading.
    if (fine->disabled && fCell->setPOS == 0) return;
    // Taken before the loop, so every parent made here gets the same answer.
    const bool matched = !fine->disabled;
    RuleRun rules = UnaryRules(ref.key);
    std::uint32_t seenInsertions = fInsertions;
    for (std::uint16_t r = 0; r < rules.count; ++r) {
        const RULE& rule = kRuleList[rules.first + r];
        if (seenInsertions != fInsertions) {
            fine = FineBySerial(ref.key, ref.serial);  // insertions may have moved it
            seenInsertions = fInsertions;
        }
        if ((rule.flags & kRuleCapitalSequence) && !(fCell->flags & kCellCapitalSequence)) continue;
        // Fetched again for each rule, since adding a result can move the cell's feature heap.
        const std::uint16_t* childVector = FineBlock(*fine);
        if (!FeatureMatch_Exact(rule.child1Test, childVector)) continue;
        FeatureCreator creator;
        bool freeMatched = false;
        (void)creator.FeatureCopyAndMatch(&rule, fine->rep.featureOffset,
                                          reinterpret_cast<const char*>(fCell->featureHeap.buffer), 0, nullptr,
                                          &freeMatched);
        std::uint16_t out[kMaxFeatureBlockWords];
        const std::uint16_t* vector = creator.FinishFeatures(&rule, out);
        ParseChartEntry entry;
        entry.category = rule.Parent();
        entry.flags = (rule.flags & kRulePrimedResult) ? kEntryPrimed : 0;
        entry.flags |= fine->rep.flags & (kEntryPreferred | kEntryAlwaysUse);
        entry.kind = kUnaryEntry;
        // Key and serial stand in for the child for now, because its final position is unknown;
        // WritePENTRYs replaces them.
        entry.finePOSIndex = ref.key;
        entry.rightChild = ref.serial;
        entry.rule = static_cast<std::uint16_t>(rules.first + r);
        if (fSentence->pruneLength) entry.score = fine->rep.score + RuleScore(entry);
        AddPEntry(rule.ResultKey(), entry, vector, matched);
    }
}

// Frees a reading that is to be kept, and everything it was built from by unary rules in this
// cell. Children of binary entries lie in other cells and need nothing here.
void Parser::EnableDownward(FineEntry& fine) {
    fine.rep.flags &= static_cast<std::uint8_t>(~kEntryNotFirst);
    if (!fine.single)
        for (auto& alt : Alternatives(fine)) alt.flags &= static_cast<std::uint8_t>(~kEntryNotFirst);
    auto down = [&](const ParseChartEntry& e) {
        if (e.kind != kUnaryEntry) return;
        FineEntry* child = FineBySerial(e.finePOSIndex, e.rightChild);
        // Unary rules can lead back to an entry already met; the visited mark ends the descent
        // there.
        if (child && !child->visited) {
            child->visited = true;
            child->disabled = false;
            EnableDownward(*child);
        }
    };
    if (fine.single) down(fine.rep);
    else
        for (std::size_t k = 0; k < Alternatives(fine).size(); ++k) down(Alternatives(fine)[k]);
}

// Settles a cell with a set part of speech. If a reading matches, it and its unary children are
// enabled and the result is false. If none does, the default readings take the place of all
// others, and the true result asks for another unary pass.
bool Parser::FinishSetPOS() {
    if (fCell->setPOS < 0) fCell->flags |= kCellSetPOSDefaultUsed;
    bool any = false;
    for (auto& consp : fConsp) {
        // Half the key is the category, so plain and primed entries are treated alike.
        if (!SetPOSMatch(fCell->setPOS, consp.key / 2)) continue;
        any = true;
        for (auto& fine : consp.fines)
            if (!fine.visited) {
                fine.visited = true;
                fine.disabled = false;
                EnableDownward(fine);
            }
    }
    if (any) return false;
    fCell->flags |= kCellSetPOSDefaultUsed;
    // The rejected readings go completely; a default must not merge with one of them.
    DropConsp();
    for (const FinePOS_EX& finePOS : fCell->setPOSDefaults) {
        fSentence->fFinePOSTable.push_back(finePOS);
        ParseChartEntry entry;
        entry.kind = kDictionaryEntry;
        entry.finePOSIndex = static_cast<std::uint16_t>(fSentence->fFinePOSTable.size() - 1);
        entry.category = finePOS.GetFinePOS();
        if (fSentence->pruneLength) entry.score = DictScore(entry);
        std::uint16_t words[kMaxFeatureWords];
        AddPEntry(CategoryKey(entry.category, false), entry, TransferFeaturesFromDict(static_cast<POS_E_Source>(entry.category), finePOS, words),
                  false);
    }
    return true;
}

// Writes the work array to the cell in two passes. The first gives each fine entry its final
// position, so that the second can point unary entries to their children wherever these stand in
// the order.
void Parser::WritePENTRYs() {
    std::uint32_t count = 0;
    for (auto& consp : fConsp) {
        const std::uint32_t before = count;
        for (auto& fine : consp.fines) {
            if (fine.disabled) continue;
            fine.outPosition = static_cast<std::uint16_t>(count);
            if (fine.single) count += (fine.rep.flags & kEntryNotFirst) ? 0 : 1;
            else
                for (const auto& alt : Alternatives(fine)) count += (alt.flags & kEntryNotFirst) ? 0 : 1;
        }
        // CreateCellIndex builds its groups from these counts, so they must agree with what is
        // written below.
        consp.written = static_cast<std::uint16_t>(count - before);
        if ((count + 1) % 10000 == 0 && fSentence->TimeLimitExceeded()) throw HitLimitException();
        if (count >= kMaxWrittenCount) throw HitLimitException();
    }
    if (count > kMaxCellEntries) throw HitLimitException();
    fCell->FreeEntries();
    fCell->entries = count ? static_cast<ParseChartEntry*>(fSentence->fDataHeap.Alloc(count * sizeof(ParseChartEntry)))
                           : nullptr;
    fCell->count = static_cast<std::uint16_t>(count);
    std::uint32_t at = 0;
    // Takes the entry by value: key and serial in the work array have to stay, as other entries
    // may still be looked up by them.
    auto write = [&](ParseChartEntry e, std::uint16_t category) {
        e.category = category;
        if (e.kind == kUnaryEntry) {
            FineEntry* child = FineBySerial(e.finePOSIndex, e.rightChild);
            e.finePOSIndex = child ? child->outPosition : 0;
            // A unary entry has one child, named by finePOSIndex, and this marks the other field
            // as unused.
            e.rightChild = 0xFFFF;
        }
        fCell->entries[at++] = e;
    };
    for (auto& consp : fConsp) {
        const std::uint16_t category = consp.key / 2;
        for (auto& fine : consp.fines) {
            if (fine.disabled) continue;
            if (fine.single) {
                if (!(fine.rep.flags & kEntryNotFirst)) {
                    ParseChartEntry e = fine.rep;
                    e.flags &= static_cast<std::uint8_t>(~kEntryGroupContinues);
                    write(e, category);
                }
                continue;
            }
            // Three alternatives come out in a row: the first with "continues", the second with
            // "continues" and "not first", the third with "not first" only. Parents use the first,
            // and the others are reached through the chain.
            std::uint32_t first = at;
            for (auto alt : Alternatives(fine)) {
                if (alt.flags & kEntryNotFirst) continue;
                // Members may have come in with lower scores; they are written with the best score
                // of the group and its shared feature block.
                alt.score = fine.rep.score;
                alt.featureOffset = fine.rep.featureOffset;
                alt.flags |= kEntryGroupContinues;
                if (at != first) alt.flags |= kEntryNotFirst;
                write(alt, category);
            }
            if (at != first) fCell->entries[at - 1].flags &= static_cast<std::uint8_t>(~kEntryGroupContinues);
        }
    }
}

// Where a category has a preferred reading, the other readings of that category are withdrawn from
// further combination. They stay in the array with the "not first" mark, so positions held by
// unary parents remain right.
void Parser::DoPreferentialIdioms() {
    for (std::uint16_t p = 0; p < fCell->count; ++p) {
        const ParseChartEntry P = fCell->entries[p];
        if (!(P.flags & kEntryPreferred) || P.category > 14998) continue;
        for (std::uint16_t q = 0; q < fCell->count; ++q) {
            ParseChartEntry& Q = fCell->entries[q];
            if (Q.category != P.category || (Q.flags & kEntryPreferred) || (Q.flags & kEntryNotFirst)) continue;
            // An always-use reading gives way only to a preferred reading that is always-use
            // itself.
            if ((Q.flags & kEntryAlwaysUse) && !(P.flags & kEntryAlwaysUse)) continue;
            Q.flags |= kEntryNotFirst;
            PreferentialParentZap(q, P.flags & kEntryAlwaysUse);
        }
    }
}

// Withdraws the unary parents of a withdrawn entry, and their parents in turn. Preferred parents
// are spared, and always-use ones too unless the caller allows them.
void Parser::PreferentialParentZap(std::uint16_t position, bool alwaysUse) {
    for (std::uint16_t k = 0; k < fCell->count; ++k) {
        ParseChartEntry& e = fCell->entries[k];
        // Only for unary entries is finePOSIndex a position in this same cell; in other kinds an
        // equal number would mean something else.
        if (e.kind != kUnaryEntry || e.finePOSIndex != position || (e.flags & kEntryPreferred)) continue;
        if ((e.flags & kEntryAlwaysUse) && !alwaysUse) continue;
        // The first entry of e's equal group.
        std::uint16_t first = k;
        while (first > 0 && (fCell->entries[first].flags & kEntryNotFirst) &&
               (fCell->entries[first - 1].flags & kEntryGroupContinues))
            --first;
        // An entry marked already is not followed again, which ends the recursion.
        if (!(fCell->entries[first].flags & kEntryNotFirst)) {
            fCell->entries[first].flags |= kEntryNotFirst;
            PreferentialParentZap(first, alwaysUse);
        }
        while (k + 1 < fCell->count && (fCell->entries[k].flags & kEntryGroupContinues)) ++k;
    }
}

// Builds the table by which BinaryCombo finds a cell's entries: a record per key with its count,
// its feature union and whether it may take part.
void Parser::CreateCellIndex() {
    // The entries were written key by key in the work array's order (its keys are those of the
    // entries written under them), so its keys that have entries are the groups, in order.
    const bool setPOS = fCell->setPOS != 0;
    std::size_t groups = 0;
    for (const ConspEntry& consp : fConsp)
        if (consp.written && ++groups > kMaxKeyGroups) throw HitLimitException();
    auto* index = static_cast<CellIndexRecord*>(fSentence->fDataHeap.Alloc((groups + 1) * sizeof(CellIndexRecord)));
    std::size_t g = 0;
    std::uint16_t k = 0;
    for (const ConspEntry& consp : fConsp) {
        if (!consp.written) continue;
        const std::uint16_t end = static_cast<std::uint16_t>(k + consp.written);
        // Normally every group may combine. With a set part of speech a group needs at least one
        // entry that carries the match flag.
        bool active = !setPOS;
        for (std::uint16_t e = k; setPOS && e < end; ++e)
            if (fCell->entries[e].flags & kEntrySetPOSMatch) active = true;
        index[g++] = CellIndexRecord{consp.key, consp.written, consp.unionOffset,
                                     static_cast<std::uint8_t>(active ? kCellIndexActive : 0)};
        k = end;
    }
    if (setPOS)
        for (std::uint16_t e = 0; e < fCell->count; ++e)
            fCell->entries[e].flags &= static_cast<std::uint8_t>(~kEntrySetPOSMatch);
    // The walks over an index stop at this key and not at a count, so even an empty cell needs it.
    index[g] = CellIndexRecord{kCellIndexEnd, 0, 0, 0};
    fCell->cellIndex = index;
}

// Covers the sentence from left to right without the grammar: at the first uncovered word the
// longest span with a dictionary entry is taken, reduced to its best reading, and all other cells
// are emptied. If words 0-1 are taken, no span starting at word 1 survives and the search goes on
// at word 2.
void Parser::QuickTrans() {
    const std::uint16_t n = fSentence->fNumWords;
    std::uint16_t cover = 0;
    for (std::uint16_t s = 0; s < n; ++s) {
        bool found = false;
        for (int e = n - 1; e >= s; --e) {
            PCHART_CELL& cell = fSentence->Cell(static_cast<std::size_t>(e - s), static_cast<std::size_t>(e));
            if (s == cover && !found) {
                // The best-ranked dictionary entry; the first of equal scores wins.
                int best = -1;
                float bestScore = 0;
                ExpertContext experts(*fSentence);
                for (std::uint16_t k = 0; k < cell.count; ++k)
                    if (cell.entries[k].kind == kDictionaryEntry) {
                        float score = experts.RunDictExperts(fSentence->fFinePOSTable.at(cell.entries[k].finePOSIndex),
                                                             static_cast<std::uint16_t>(e - s), static_cast<std::uint16_t>(e));
                        if (best < 0 || score > bestScore) {
                            best = k;
                            bestScore = score;
                        }
                    }
                if (best >= 0) {
                    // Copied out before the cell's entries are released.
                    ParseChartEntry entry = cell.entries[best];
                    entry.category = fSentence->fFinePOSTable.at(entry.finePOSIndex).GetFinePOS();
                    // No features were worked out on this path, and offset 0 says so.
                    entry.featureOffset = 0;
                    // Drops the marks of equal groups and the like, which would make no sense for
                    // a single entry.
                    entry.flags &= kEntryPrimed | kEntryCommaPenalty | kEntryPreferred | kEntryAlwaysUse;
                    cell.FreeEntries();
                    cell.entries = static_cast<ParseChartEntry*>(fSentence->fDataHeap.Alloc(sizeof(ParseChartEntry)));
                    cell.entries[0] = entry;
                    cell.count = 1;
                    auto* index = static_cast<CellIndexRecord*>(fSentence->fDataHeap.Alloc(2 * sizeof(CellIndexRecord)));
                    index[0] = CellIndexRecord{CategoryKey(entry.category, entry.flags & kEntryPrimed), 1, 0,
                                               kCellIndexActive};
                    index[1] = CellIndexRecord{kCellIndexEnd, 0, 0, 0};
                    cell.cellIndex = index;
                    found = true;
                    cover = static_cast<std::uint16_t>(e + 1);
                    // Passes over the release below, which would throw away the entry just
                    // written.
                    continue;
                }
            }
            cell.FreeEntries();
        }
        // A word without any dictionary entry is left uncovered, and the cover goes on with the
        // next.
        if (s == cover && !found) cover = static_cast<std::uint16_t>(s + 1);
    }
}
