// Finding rules in the compiled grammar: the unary rules of a category key, the binary run of a
// first-child key with its right-child list, and the rules for one pair of keys. Also the few
// readers the feature operations and the experts share: feature-bit items, operation lists,
// source rules and the excluded categories.
#pragma once

#include "engine/parser/GrammarTables.h"

#include <cstdint>
#include <cstring>

// Consecutive rules of kRuleList.
struct RuleRun {
    std::uint16_t first = 0;
    std::uint16_t count = 0;

    bool empty() const { return count == 0; }
    const RULE* begin() const { return kRuleList + first; }
    const RULE* end() const { return kRuleList + first + count; }
};

// The binary rules of a first-child key and the list of second-child keys they take, in the
// same order; the list ends with a pair whose key is kRightListEnd.
struct BinaryRun {
    RuleRun rules;
    const RightChildPair* rightList = nullptr;
};

// The unary rules whose child has this key; none for keys above kMaxUnaryKey.
RuleRun UnaryRules(std::uint16_t key);
// The binary rules whose first child has this key. Inline: the parser asks for every key group
// of every finished cell.
inline BinaryRun BinaryRules(std::uint16_t leftKey) {
    const unsigned category = leftKey / 2u;
    if (category >= kNumRuleIndexRecords) return {};
    const RuleIndexRecord& record = gpRuleIndex[category];
    BinaryRun run;
    if (leftKey % 2 == 0) {
        run.rules = {static_cast<std::uint16_t>(record.firstRule + record.unaryPlain), record.binaryPlain};
        if (run.rules.count) run.rightList = kRuleRHeap + record.rightListPlain;
    } else {
        run.rules = {static_cast<std::uint16_t>(record.firstRule + record.unaryPlain + record.binaryPlain +
                                                record.unaryPrimed),
                     record.binaryPrimed};
        if (run.rules.count) run.rightList = kRuleRHeap + record.rightListPrimed;
    }
    return run;
}
// The binary rules for a first-child key and a second-child key: the sub-run of the key's
// binary run that the right-child list assigns to rightKey. The parser merges the list with
// a cell's key index instead of calling this per pair.
RuleRun BinaryRulesFor(std::uint16_t leftKey, std::uint16_t rightKey);

// A rule's feature operations: opCount records from firstOp.
inline const FeatureOperationRecord* RuleOperations(const RULE& rule) { return kRuleHeap + rule.firstOp; }

inline const PureRule& PureRuleOf(const RULE& rule) { return kPureRules[rule.pureRule]; }

// One item of the feature-bit heap: set id, flags, then the set-mask and the clear-mask, each
// as many words as the item's set has.
class FeatureBitItem {
public:
    explicit FeatureBitItem(std::uint16_t reference);

    unsigned Set() const { return fBytes[0]; }
    bool HasSetMask() const { return fBytes[1] & 1; }
    bool HasClearMask() const { return fBytes[1] & 2; }
    unsigned WordCount() const { return fWords; }
    // Word i of a mask; 0 beyond the item's words or when the item has no such mask.
    std::uint16_t SetMask(unsigned i) const { return HasSetMask() && i < fWords ? Word(i) : 0; }
    std::uint16_t ClearMask(unsigned i) const {
        return HasClearMask() && i < fWords ? Word((HasSetMask() ? fWords : 0) + i) : 0;
    }
    // The first word after the flags: a free feature's id for set 15.
    std::uint16_t FirstWord() const { return Word(0); }

private:
    std::uint16_t Word(unsigned i) const {
        std::uint16_t w;
        std::memcpy(&w, fBytes + 2 + 2 * i, 2);
        return w;
    }
    const std::uint8_t* fBytes;
    unsigned fWords;
};

// Whether the balance expert leaves a category out of its constituents (kExcludedCats).
bool IsExcludedCategory(std::uint16_t category);
