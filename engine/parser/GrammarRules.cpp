// The grammar module sets up the modules it rests on in this order: block allocation, shared
// counters, the grammar, features, then tokens with the English token registry.
#include "engine/tokens/ModuleInit.h"
#include "engine/parser/GrammarRules.h"
#include "engine/parser/Features.h"
#include "engine/tokens/Token.h"

#include "engine/linguistics/CategoryTables.h"

#include <algorithm>

namespace {

const RuleIndexRecord* IndexOf(std::uint16_t key) {
    unsigned category = key / 2u;
    return category < kNumRuleIndexRecords ? gpRuleIndex + category : nullptr;
}

}  // namespace

RuleRun UnaryRules(std::uint16_t key) {
    const RuleIndexRecord* record = IndexOf(key);
    if (!record || key > kMaxUnaryKey) return {};
    if (key % 2 == 0) return {record->firstRule, record->unaryPlain};
    return {static_cast<std::uint16_t>(record->firstRule + record->unaryPlain + record->binaryPlain),
            record->unaryPrimed};
}

RuleRun BinaryRulesFor(std::uint16_t leftKey, std::uint16_t rightKey) {
    BinaryRun run = BinaryRules(leftKey);
    if (run.rules.empty() || rightKey == kRightListEnd) return {};
    std::uint16_t passed = 0;
    for (const RightChildPair* pair = run.rightList; pair->key != kRightListEnd && pair->key <= rightKey; ++pair) {
        if (pair->key == rightKey) return {static_cast<std::uint16_t>(run.rules.first + passed), pair->count};
        passed = static_cast<std::uint16_t>(passed + pair->count);
    }
    return {};
}

FeatureBitItem::FeatureBitItem(std::uint16_t reference)
    : fBytes(kFeatureBitHeap + std::size_t{reference} * kFeatureBitUnit),
      fWords(fBytes[0] < kNumFeatureSets ? static_cast<unsigned>(kFeatSets[fBytes[0]].wordCount) : 0) {}

bool IsExcludedCategory(std::uint16_t category) {
    // The compiled list never changes: its end is found once, not at every constituent.
    static const std::uint16_t* const end = [] {
        const std::uint16_t* at = kExcludedCats;
        while (*at) ++at;
        return at;
    }();
    return category != 0 && std::binary_search(kExcludedCats, end, category);
}

void DumpParseChart(Sentence*) {}
void DumpDictEntries(Sentence*) {}
