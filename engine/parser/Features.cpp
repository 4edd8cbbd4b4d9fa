#include "engine/parser/Features.h"

#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/FeatureSets_E_Source.h"
#include "engine/parser/GrammarRules.h"
#include "engine/parser/HitLimitException.h"
#include "platform/ThreadTable.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// The widest feature set the read-out items below keep.
constexpr unsigned kMaxReadWords = 16;

// A daughter without features reads as a block whose parts are all absent.
const std::uint16_t kEmptyBlock[1] = {0};

unsigned WordCount(unsigned set) {
    return set < kNumFeatureSets ? static_cast<unsigned>(kFeatSets[set].wordCount) : 0;
}

// The words of a part of the given set that a slot holds (a set's count is read once, not at
// every word: the words written may alias it).
unsigned PartWords(unsigned set) {
    const unsigned n = WordCount(set);
    return n < kMaxFeaturePartWords ? n : unsigned{kMaxFeaturePartWords};
}

// Word i of a part of the given set; parts shorter than the set that is compared read as 0.
std::uint16_t PartWord(const std::uint16_t* part, unsigned partSet, unsigned i) {
    return i < WordCount(partSet) ? part[i] : 0;
}

const FeaturePositionDescription* Position(unsigned set, unsigned relative) {
    if (set >= kNumFeatureSets || relative >= static_cast<unsigned>(kFeatSets[set].positionCount)) return nullptr;
    return &kFeatPos[kFeatSets[set].firstPosition + relative];
}

bool Bit(const std::uint16_t* part, unsigned bit) { return part[bit / 16] & kFPUBits[bit % 16]; }

void SetBit(std::uint16_t* part, unsigned bit, bool on) {
    if (on)
        part[bit / 16] |= kFPUBits[bit % 16];
    else
        part[bit / 16] &= static_cast<std::uint16_t>(~kFPUBits[bit % 16]);
}

// The two-bit value of a feature: the first bit is worth 2, the second 1.
unsigned TwoBitValue(const std::uint16_t* part, unsigned set, unsigned relative) {
    const FeaturePositionDescription* p = Position(set, relative);
    if (!p || static_cast<unsigned>(p->firstBit) + 2 > WordCount(set) * 16) return 0;
    return (Bit(part, p->firstBit) ? 2 : 0) | (Bit(part, p->firstBit + 1) ? 1 : 0);
}

// A position's letter for the value of its bits: its last legal value with that code, else '_'.
char SlowLetter(const FeaturePositionDescription& p, const std::uint16_t* words) {
    unsigned value = 0;
    for (int b = 0; b < p.bitCount; ++b) value = value << 1 | (Bit(words, p.firstBit + b) ? 1 : 0);
    char c = '_';
    for (int v = 0; v < p.legalValueCount; ++v)
        if (p.legalValues[v].code == value) c = p.legalValues[v].value;
    return c;
}

// Every position's letter for each value of its bits, read off the legal values once, with where
// its bits lie in a set's words taken as one 64-bit number: parse trees turn every node's
// features into letters. A set whose positions do not all fit (more than three bits, or bits past
// the set's words) keeps to the position-by-position reading.
class PositionLetters {
public:
    static const PositionLetters& Table() {
        static const PositionLetters table;
        return table;
    }

    bool Decodes(unsigned set) const { return set < kNumFeatureSets && fDecodes[set]; }

    // The letters of a set that decodes; `out` has room for the position count and a nul. The
    // nodes of a sentence's trees carry the same few blocks again and again, so the letters of
    // the last blocks written are kept by set and bits.
    void Write(char* out, unsigned set, const std::uint16_t* words) const {
        const FeatureSetDescription& description = kFeatSets[set];
        std::uint64_t bits = 0;
        for (int w = 0; w < description.wordCount; ++w) bits = bits << 16 | words[w];
        bits <<= 16 * (4 - description.wordCount);
        const int count = description.positionCount;
        thread_local Written* const written = platform::threadTable<Written, kWrittenSlots>();
        Written& slot = written[((bits ^ (bits >> 29) ^ set) * 0x9e3779b97f4a7c15ULL) >> (64 - kWrittenBits)];
        if (slot.set != set + 1 || slot.bits != bits) {
            const Position* positions = fPositions.data() + description.firstPosition;
            for (int j = 0; j < count; ++j)
                slot.letters[j] = positions[j].letters[(bits >> positions[j].shift) & positions[j].mask];
            slot.letters[count] = '\0';
            slot.set = set + 1;
            slot.bits = bits;
        }
        std::memcpy(out, slot.letters, static_cast<std::size_t>(count) + 1);
    }

private:
    static constexpr int kMaxBits = 3;
    static constexpr int kMaxPositions = 64;

    struct Position {
        std::array<char, 1u << kMaxBits> letters;
        std::uint8_t shift;
        std::uint8_t mask;
    };
    // The letters of one block written before (set + 1; 0 = none yet).
    struct Written {
        std::uint64_t bits = 0;
        unsigned set = 0;
        char letters[kMaxPositions + 1] = {};
    };
    static constexpr unsigned kWrittenBits = 8;
    static constexpr std::size_t kWrittenSlots = std::size_t{1} << kWrittenBits;

    PositionLetters() {
        for (int i = 0; i < kNumFeaturePositions; ++i) {
            const FeaturePositionDescription& p = kFeatPos[i];
            Position& position = fPositions[i];
            position.letters.fill('_');
            for (int v = 0; v < p.legalValueCount; ++v)
                if (p.legalValues[v].code < position.letters.size())
                    position.letters[p.legalValues[v].code] = p.legalValues[v].value;
            const bool fits = p.bitCount > 0 && p.bitCount <= kMaxBits && p.firstBit >= 0 && p.firstBit + p.bitCount <= 64;
            position.shift = fits ? static_cast<std::uint8_t>(64 - p.firstBit - p.bitCount) : 0;
            position.mask = fits ? static_cast<std::uint8_t>((1u << p.bitCount) - 1) : 0;
        }
        for (unsigned set = 0; set < kNumFeatureSets; ++set) {
            const FeatureSetDescription& description = kFeatSets[set];
            bool decodes = description.wordCount >= 0 && description.wordCount <= 4 && description.positionCount >= 0 &&
                           description.positionCount <= kMaxPositions && description.firstPosition >= 0 &&
                           description.firstPosition + description.positionCount <= kNumFeaturePositions;
            for (int j = 0; decodes && j < description.positionCount; ++j) {
                const FeaturePositionDescription& p = kFeatPos[description.firstPosition + j];
                // A position of no bits reads as value 0.
                decodes = p.bitCount == 0 ||
                          (p.bitCount <= kMaxBits && p.firstBit >= 0 && p.firstBit + p.bitCount <= 16 * description.wordCount);
            }
            fDecodes[set] = decodes;
        }
    }

    std::array<Position, kNumFeaturePositions> fPositions{};
    std::array<bool, kNumFeatureSets> fDecodes{};
};

// The feature-bit items read out once: every rule application tests two or three of them, and
// reading an item's masks word by word from the heap cost more than the test itself.
struct ReadItem {
    std::uint16_t set;
    std::uint16_t firstWord;
    std::uint16_t on[kMaxReadWords];
    std::uint16_t clear[kMaxReadWords];
};

class ReadItems {
public:
    // Asked for at every test: the check that the table is made is kept inline in the tests, and
    // the making out of them.
    [[gnu::always_inline]] static const ReadItems& Table() {
        static const ReadItems table;
        return table;
    }
    // The item of a reference, or null when it lies outside the heap or a set is wider than the
    // table keeps (such items are read from the heap as they stand).
    const ReadItem* At(std::uint16_t reference) const {
        return reference < fItems.size() && fUsable ? &fItems[reference] : nullptr;
    }

private:
    [[gnu::noinline]] ReadItems() {
        fUsable = true;
        for (unsigned set = 0; set < kNumFeatureSets; ++set)
            if (kFeatSets[set].wordCount < 0 || kFeatSets[set].wordCount > static_cast<int>(kMaxReadWords)) fUsable = false;
        // The last reference whose bytes lie wholly inside the heap.
        const std::size_t count = kFeatureBitHeapSize >= 4 ? (kFeatureBitHeapSize - 4) / kFeatureBitUnit + 1 : 0;
        fItems.resize(count);
        for (std::size_t r = 0; r < count; ++r) {
            const FeatureBitItem item(static_cast<std::uint16_t>(r));
            ReadItem& read = fItems[r];
            read = ReadItem{};
            read.set = static_cast<std::uint16_t>(item.Set());
            read.firstWord = item.FirstWord();
            const std::size_t bytesLeft = kFeatureBitHeapSize - r * kFeatureBitUnit;
            const std::size_t wordsLeft = bytesLeft >= 2 ? (bytesLeft - 2) / 2 : 0;
            const unsigned masks = (item.HasSetMask() ? 1u : 0u) + (item.HasClearMask() ? 1u : 0u);
            if (masks * item.WordCount() > wordsLeft) {
                // An item running past the heap's end cannot be read ahead of time.
                fItems.resize(r);
                break;
            }
            for (unsigned i = 0; i < kMaxReadWords; ++i) {
                read.on[i] = item.SetMask(i);
                read.clear[i] = item.ClearMask(i);
            }
        }
    }

    std::vector<ReadItem> fItems;
    bool fUsable = false;
};

template <bool kExact>
bool SlowMatch(const std::uint16_t* test, const std::uint16_t* block) {
    for (unsigned k = 0; k < 3; ++k) {
        if (!test[k]) continue;
        FeatureBitItem item(test[k]);
        unsigned set = FeaturePartSet(block, k);
        const std::uint16_t* part = FeaturePart(block, k);
        // A word is tested only where the entry has one: a preposition with features but no word
        // is not "to".
        if (item.Set() == kFreeFeatureSet && set != kFreeFeatureSet) return false;
        if (set == kFreeFeatureSet) {
            std::uint16_t want = item.FirstWord();
            std::uint16_t have = part[0];
            if (kExact ? have != want : (have & want) != want) return false;
            continue;
        }
        unsigned n = WordCount(set);
        for (unsigned i = 0; i < n; ++i) {
            std::uint16_t on = item.SetMask(i);
            if ((part[i] & on) != on) return false;
            if (kExact && (part[i] & item.ClearMask(i))) return false;
        }
    }
    return true;
}

template <bool kExact>
bool Match(const std::uint16_t* test, const std::uint16_t* block) {
    if (!block) return test[0] == 0 && test[1] == 0 && test[2] == 0;
    if (!test[0] && !test[1] && !test[2]) return true;
    const ReadItems& items = ReadItems::Table();
    const std::uint16_t* part = block + 1;
    for (unsigned k = 0; k < 3; ++k) {
        const unsigned set = FeaturePartSet(block, k);
        const unsigned n = WordCount(set);
        if (test[k]) {
            const ReadItem* item = items.At(test[k]);
            if (!item) return SlowMatch<kExact>(test, block);
            // A word is tested only where the entry has one: a preposition with features but no
            // word is not "to".
            if (item->set == kFreeFeatureSet && set != kFreeFeatureSet) return false;
            if (set == kFreeFeatureSet) {
                const std::uint16_t want = item->firstWord;
                const std::uint16_t have = part[0];
                if (kExact ? have != want : (have & want) != want) return false;
            } else {
                for (unsigned i = 0; i < n; ++i) {
                    const std::uint16_t on = item->on[i];
                    if ((part[i] & on) != on) return false;
                    if (kExact && (part[i] & item->clear[i])) return false;
                }
            }
        }
        part += n;
    }
    return true;
}

}  // namespace

const std::uint16_t* FeaturePart(const std::uint16_t* block, unsigned part) {
    const std::uint16_t* p = block + 1;
    for (unsigned k = 0; k < part; ++k) p += WordCount(FeaturePartSet(block, k));
    return p;
}

bool FeatureMatch_ExactTested(const std::uint16_t* test, const std::uint16_t* block) { return Match<true>(test, block); }

bool FeatureMatch_FuzzyTested(const std::uint16_t* test, const std::uint16_t* block) { return Match<false>(test, block); }

bool FeatureCreator::FeatureCopyAndMatch(const RULE* rule, std::uint16_t leftOffset, const char* leftHeap,
                                         std::uint16_t rightOffset, const char* rightHeap, bool* freeMatched) {
    for (Slot& slot : fSlots) slot = Slot{};
    fRegister = Slot{};
    if (freeMatched) *freeMatched = false;
    const std::uint16_t* left = FeatureBlockAt(leftHeap, leftOffset);
    const std::uint16_t* right = FeatureBlockAt(rightHeap, rightOffset);
    if (!left) left = kEmptyBlock;
    if (!right) right = kEmptyBlock;

    const FeatureOperationRecord* ops = RuleOperations(*rule);
    // Each record holds its operation and operands; the semantic operations that follow the
    // first code of 4 or more belong to the experts.
    for (unsigned n = 0; n < rule->opCount; ++n) {
        const FeatureOperationRecord& record = ops[n];
        const FeatureOperation op = record.op;
        if (op.Op() >= FeatureOperation::kFirstSemanticOp) break;
        switch (op.Style()) {
        case FeatureOperation::kCopyLeft:
        case FeatureOperation::kCopyRight: {
            const std::uint16_t* daughter = op.Style() == FeatureOperation::kCopyLeft ? left : right;
            unsigned set = FeaturePartSet(daughter, op.Source());
            const std::uint16_t* part = FeaturePart(daughter, op.Source());
            Slot& slot = fSlots[op.Target()];
            slot = Slot{};
            slot.set = static_cast<std::uint16_t>(set);
            for (unsigned i = 0, n = PartWords(set); i < n; ++i) slot.words[i] = part[i];
            break;
        }
        case FeatureOperation::kCompare: {
            unsigned setL = FeaturePartSet(left, op.Target());
            unsigned setR = FeaturePartSet(right, op.Source());
            const std::uint16_t* l = FeaturePart(left, op.Target());
            const std::uint16_t* r = FeaturePart(right, op.Source());
            switch (op.Op()) {
            case FeatureOperation::kEquality:
                if (setL == kFreeFeatureSet) {
                    if (l[0] != PartWord(r, setR, 0)) return false;
                    fRegister = Slot{};
                    fRegister.set = kFreeFeatureSet;
                    fRegister.words[0] = l[0];
                    if (freeMatched) *freeMatched = true;
                } else {
                    fRegister = Slot{};
                    fRegister.set = static_cast<std::uint16_t>(setL);
                    for (unsigned i = 0, n = PartWords(setL), nr = WordCount(setR); i < n; ++i) {
                        if (l[i] != (i < nr ? r[i] : 0)) return false;
                        fRegister.words[i] = l[i];
                    }
                }
                break;
            case FeatureOperation::kIntersection:
                fRegister = Slot{};
                if (setL == kFreeFeatureSet) {
                    fRegister.set = kFreeFeatureSet;
                    fRegister.words[0] = l[0] == PartWord(r, setR, 0) ? l[0] : 0;
                } else {
                    fRegister.set = static_cast<std::uint16_t>(setL);
                    for (unsigned i = 0, n = PartWords(setL), nr = WordCount(setR); i < n; ++i)
                        fRegister.words[i] = l[i] & (i < nr ? r[i] : 0);
                }
                break;
            case FeatureOperation::kNumberAgreement: {
                unsigned agreed = TwoBitValue(l, setL, record.operands[0]) & TwoBitValue(r, setR, record.operands[1]);
                fRegister = Slot{};
                fRegister.words[0] = static_cast<std::uint16_t>(agreed);
                if (!agreed) return false;
                break;
            }
            default:
                fRegister.set = 0;
                break;
            }
            break;
        }
        case FeatureOperation::kAssign:
            if (op.Op() == FeatureOperation::kNumberAgreement)
                CopyNumberFromRegister(record, fRegister.words[0], op.Target());
            else
                fSlots[op.Target()] = fRegister;
            break;
        default:
            break;
        }
    }
    return true;
}

void FeatureCreator::CopyNumberFromRegister(const FeatureOperationRecord& operation, std::uint16_t registerWord,
                                            unsigned part) {
    unsigned category = operation.operands[1];
    unsigned set = category < static_cast<unsigned>(kNumSourcePOS) ? kCatFeatI[category * 3 + part] : 0;
    Slot& slot = fSlots[part];
    slot.set = static_cast<std::uint16_t>(set);
    const FeaturePositionDescription* p = Position(set, operation.operands[0]);
    if (!p || static_cast<unsigned>(p->firstBit) + 2 > WordCount(set) * 16) return;
    SetBit(slot.words, p->firstBit, registerWord & 2);
    SetBit(slot.words, p->firstBit + 1, registerWord & 1);
}

std::uint16_t* FeatureCreator::FinishFeatures(const RULE* rule, std::uint16_t* out) const {
    const std::uint16_t* assign = rule->resultFeatures;
    if (!fSlots[0].set && !fSlots[1].set && !fSlots[2].set && !assign[0] && !assign[1] && !assign[2]) return nullptr;
    std::memset(out, 0, kMaxFeatureBlockWords * sizeof *out);
    std::uint16_t header = 0;
    std::size_t k = 1;
    for (unsigned part = 0; part < 3; ++part) {
        const Slot& slot = fSlots[part];
        unsigned set = slot.set;
        if (assign[part]) {
            if (const ReadItem* read = ReadItems::Table().At(assign[part])) {
                set = read->set;
                const unsigned n = PartWords(set);
                for (unsigned i = 0; i < n; ++i)
                    out[k + i] = static_cast<std::uint16_t>((slot.words[i] | read->on[i]) & ~read->clear[i]);
            } else {
                FeatureBitItem item(assign[part]);
                set = item.Set();
                for (unsigned i = 0, n = PartWords(set); i < n; ++i)
                    out[k + i] = static_cast<std::uint16_t>((slot.words[i] | item.SetMask(i)) & ~item.ClearMask(i));
            }
        } else {
            for (unsigned i = 0, n = PartWords(set); i < n; ++i) out[k + i] = slot.words[i];
        }
        header |= static_cast<std::uint16_t>((set & 0xF) << (12 - 4 * part));
        k += WordCount(set);
    }
    out[0] = header;
    return out;
}

std::uint16_t AllocInCellHeap(const std::uint16_t* block, CellFeatureHeap& heap) {
    std::size_t n = 2 * FeatureBlockWords(block);
    if (heap.used > kMaxCellHeapUsed) throw HitLimitException();
    if (heap.used == 0) heap.used = 2;
    if (heap.capacity < heap.used + n) {
        // Doubling: a busy cell stores thousands of blocks, and a fixed step copied the heap
        // over and over. The offsets stay 16 bits, so the heap never passes 64 KB.
        std::size_t size = heap.buffer ? std::max<std::size_t>(2 * std::size_t{heap.capacity}, heap.used + n + 256) : n + 256;
        size = std::min<std::size_t>(size, 0xFFFF);
        if (size < heap.used + n) size = heap.used + n;
        auto* grown = static_cast<std::uint8_t*>(std::calloc(size, 1));
        if (!grown) throw std::bad_alloc();
        if (heap.buffer) {
            std::memcpy(grown, heap.buffer, heap.used);
            std::free(heap.buffer);
        }
        heap.buffer = grown;
        heap.capacity = static_cast<std::uint16_t>(size);
    }
    std::memcpy(heap.buffer + heap.used, block, n);
    std::uint16_t offset = heap.used;
    heap.used = static_cast<std::uint16_t>(heap.used + n);
    return offset;
}

void FreeCellFeatureHeap(CellFeatureHeap& heap) {
    std::free(heap.buffer);
    heap = CellFeatureHeap{};
}

void FeatureBitsToChars(char* out, const std::uint16_t* block, unsigned part) {
    out[0] = '\0';
    if (!block || part > 2) return;
    unsigned set = FeaturePartSet(block, part);
    const std::uint16_t* words = FeaturePart(block, part);
    if (set == kFreeFeatureSet) {
        FreeFeatures_E_SourceDBase& db = gFreeFeatures_E_SourceDBase();
        std::lock_guard lock(db.Mutex());
        const std::string* text = db.Name(words[0]);
        if (text) std::strcpy(out, text->c_str());
        return;
    }
    if (set == 0 || set >= kNumFeatureSets) return;
    const PositionLetters& letters = PositionLetters::Table();
    if (letters.Decodes(set)) {
        letters.Write(out, set, words);
        return;
    }
    const FeatureSetDescription& description = kFeatSets[set];
    int k = 0;
    for (int j = 0; j < description.positionCount; ++j) out[k++] = SlowLetter(kFeatPos[description.firstPosition + j], words);
    out[k] = '\0';
}
