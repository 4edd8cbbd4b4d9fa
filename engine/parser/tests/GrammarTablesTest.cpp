#include "engine/parser/GrammarRules.h"

#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/linguistics_e_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint16_t CategoryOf(const char* name) {
    POS_E_Source code = FindPOS_E_Source(name);
    EXPECT_NE(code, 0) << name;
    return code;
}

std::uint16_t Key(const char* name, bool primed = false) { return CategoryKey(CategoryOf(name), primed); }

// Every rule of the list with these categories (child2 0 for a unary rule).
std::vector<std::uint16_t> FindRules(std::uint16_t parent, std::uint16_t child1, std::uint16_t child2) {
    std::vector<std::uint16_t> found;
    for (std::uint32_t i = 1; i < kNumRules; ++i) {
        const RULE& r = kRuleList[i];
        if (r.Parent() == parent && r.Child1() == child1 && r.Child2() == child2) found.push_back(i);
    }
    return found;
}

std::uint16_t ReadU16(const void* base, std::size_t offset) {
    const auto* b = static_cast<const std::uint8_t*>(base) + offset;
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t ReadU32(const void* base, std::size_t offset) {
    return ReadU16(base, offset) | static_cast<std::uint32_t>(ReadU16(base, offset + 2)) << 16;
}

}  // namespace

// The promises the parser's look-up makes of the index, checked on the linked tables.
TEST(GrammarTables, IndexHoldsFourRunsPerCategory) {
    ASSERT_GT(kNumRules, 100u);
    EXPECT_EQ(guNumRules, kNumRules);
    const auto* zero = reinterpret_cast<const std::uint8_t*>(&kRuleList[0]);
    for (std::size_t b = 0; b < sizeof(RULE); ++b) EXPECT_EQ(zero[b], 0) << "rule 0 byte " << b;

    std::vector<int> reached(kNumRules, 0);
    for (std::uint32_t c = 0; c < kNumRuleIndexRecords; ++c) {
        const RuleIndexRecord& rec = gpRuleIndex[c];
        unsigned total = rec.unaryPlain + rec.binaryPlain + rec.unaryPrimed + rec.binaryPrimed;
        if (total == 0) {
            EXPECT_EQ(rec.firstRule, 0) << c;
            continue;
        }
        EXPECT_FALSE(c >= 4078 && c < 15000) << c;
        if (c >= 15000) {
            EXPECT_EQ(rec.unaryPlain + rec.unaryPrimed, 0) << c;
        }
        EXPECT_GE(rec.firstRule, 1u);
        ASSERT_LE(rec.firstRule + total, kNumRules) << c;
        for (bool primed : {false, true}) {
            std::uint16_t key = static_cast<std::uint16_t>(c * 2 + primed);
            for (const RULE& r : UnaryRules(key)) {
                EXPECT_EQ(r.Child1(), c);
                EXPECT_TRUE(r.IsUnary());
                EXPECT_EQ(bool(r.flags & kRulePrimedChild1), primed);
                ++reached[&r - kRuleList];
            }
            BinaryRun run = BinaryRules(key);
            if (run.rules.empty()) continue;
            // The right-child list is sorted, ends with 0xFFFF and assigns every rule of the run.
            unsigned walked = 0;
            int previous = -1;
            const RightChildPair* pair = run.rightList;
            for (; pair->key != kRightListEnd; ++pair) {
                EXPECT_GT(int(pair->key), previous);
                previous = pair->key;
                for (unsigned i = 0; i < pair->count; ++i) {
                    const RULE& r = kRuleList[run.rules.first + walked + i];
                    EXPECT_EQ(r.Child1Key(), key);
                    EXPECT_EQ(r.Child2Key(), pair->key);
                    EXPECT_FALSE(r.IsUnary());
                    ++reached[run.rules.first + walked + i];
                }
                walked += pair->count;
            }
            EXPECT_EQ(walked, run.rules.count) << "category " << c;
            EXPECT_LT(std::size_t(pair - kRuleRHeap), std::size_t{kNumRightChildPairs});
        }
    }
    EXPECT_EQ(reached[0], 0);
    for (std::uint32_t i = 1; i < kNumRules; ++i) EXPECT_EQ(reached[i], 1) << "rule " << i;
}

TEST(GrammarTables, EveryReferenceLiesInsideItsTable) {
    for (std::uint32_t i = 1; i < kNumRules; ++i) {
        const RULE& r = kRuleList[i];
        EXPECT_LE(r.opCount, 15);
        if (r.opCount) {
            EXPECT_LE(std::size_t{r.firstOp} + r.opCount, std::size_t{kNumFeatureOperations});
        }
        EXPECT_GT(r.pureRule, 0);
        EXPECT_LT(r.pureRule, kNumPureRules);
        EXPECT_GT(float{r.weight}, 0.0f);  // a copy: the records are packed
        for (const std::uint16_t* refs : {r.resultFeatures, r.child1Test, r.child2Test})
            for (int k = 0; k < 3; ++k) {
                if (!refs[k]) continue;
                ASSERT_LT(std::size_t{refs[k]} * kFeatureBitUnit + 2, std::size_t{kFeatureBitHeapSize});
                FeatureBitItem item(refs[k]);
                EXPECT_LT(item.Set(), 16u);
                EXPECT_TRUE(item.HasSetMask() || item.HasClearMask());
            }
        // An intermediate category is only ever built by a binary rule.
        if (r.Parent() >= kFirstIntermediateCategory_Grammar) {
            EXPECT_FALSE(r.IsUnary());
        }
        EXPECT_EQ(kCommaPenaltyRules[i] <= 1, true);
    }
    for (std::uint32_t i = 0; i < kNumFeatureOperations; ++i) EXPECT_EQ(kRuleHeap[i].op.Word() & 0x000C, 0x000C);
    std::size_t n = 0;
    for (; kExcludedCats[n]; ++n) {
        if (n) {
            EXPECT_LE(kExcludedCats[n - 1], kExcludedCats[n]);
        }
    }
    EXPECT_GT(n, 0u);
    EXPECT_TRUE(IsExcludedCategory(CategoryOf("CMA")));
    EXPECT_FALSE(IsExcludedCategory(CategoryOf("NP")));
    EXPECT_FALSE(IsExcludedCategory(0));
}

TEST(GrammarTables, GoodGlomRecordsInTheirOrder) {
    const char* names[] = {"S", "S0", "Q0", "Q1", "NP", "PP", "VP", "ADJP", "ADVP", "RC1", "RC2", "S01", "S1", "NPPOS1"};
    const int ranks[] = {1, 3, 3, 3, 3, 5, 5, 5, 5, 7, 7, 7, 7, 7};
    for (std::size_t k = 0; k < kNumGoodGlom; ++k) {
        EXPECT_EQ(fGoodGlom[k].category, CategoryOf(names[k])) << k;
        EXPECT_EQ(fGoodGlom[k].rank, ranks[k]) << k;
        EXPECT_EQ(fGoodGlom[k].flag, (k == 0 || k == 11) ? 0 : 1) << k;
    }
}

TEST(GrammarLookup, UnaryRulesOfPlainAndPrimedKeys) {
    // NP from a determined noun phrase applies only to a primed N2; the bare one only to a plain.
    auto primed = FindRules(CategoryOf("NP"), CategoryOf("N2"), 0);
    ASSERT_EQ(primed.size(), 2u);
    bool sawPrimed = false, sawPlain = false;
    for (std::uint16_t i : primed) {
        RuleRun run = UnaryRules(kRuleList[i].Child1Key());
        EXPECT_TRUE(i >= run.first && i < run.first + run.count);
        if (kRuleList[i].flags & kRulePrimedChild1) {
            sawPrimed = true;
            EXPECT_EQ(kRuleList[i].flags, kRulePrimedChild1);
            EXPECT_EQ(kRuleList[i].Child1Key(), Key("N2", true));
        } else {
            sawPlain = true;
            EXPECT_EQ(kRuleList[i].Child1Key(), Key("N2"));
        }
    }
    EXPECT_TRUE(sawPrimed && sawPlain);
    // A primed N2 gets its rules from the primed run only.
    for (const RULE& r : UnaryRules(Key("N2", true))) EXPECT_TRUE(r.flags & kRulePrimedChild1);
    for (const RULE& r : UnaryRules(Key("N2"))) EXPECT_FALSE(r.flags & kRulePrimedChild1);
}

TEST(GrammarLookup, BinaryRulesForAPairOfKeys) {
    // A noun phrase with its phrase after it, and the first steps of a time "after" an event that
    // opens a clause or a command and of two amounts each with its group ("32% in men and 28% in
    // women", "5% in group A versus 9% in group B", and so two lengths of time and two counts of
    // people), chains through intermediate categories.
    RuleRun npPP = BinaryRulesFor(Key("NP"), Key("PP"));
    ASSERT_EQ(npPP.count, 9);
    int nouns = 0, steps = 0;
    for (const RULE& r : npPP) {
        EXPECT_EQ(r.Child2(), CategoryOf("PP"));
        if (r.Parent() == CategoryOf("NP")) ++nouns;
        else if (r.Parent() >= 15000) ++steps;
    }
    EXPECT_EQ(nouns, 1);
    EXPECT_EQ(steps, 8);

    // Several rules for one pair stay together: the auxiliary before a verb phrase.
    RuleRun auxVP = BinaryRulesFor(Key("AUX"), Key("VP"));
    // Do-support by tense and number, "have to" in its base form, the commands "Do not ..."
    // (with a period, an exclamation mark, a comma and a clause of reason, a comma and "please"
    // or a comma and whom it speaks to, with a period or an exclamation mark after them) and the
    // pressed commands "Do come in" (with a period or an exclamation mark).
    EXPECT_EQ(auxVP.count, 13);
    for (const RULE& r : auxVP) EXPECT_EQ(r.Child2Key(), Key("VP"));

    // Keys the list does not hold, past its end or before its start, give nothing.
    EXPECT_TRUE(BinaryRulesFor(Key("NP"), Key("ART")).empty());
    EXPECT_TRUE(BinaryRulesFor(Key("NP"), 29998).empty());
    EXPECT_TRUE(BinaryRulesFor(Key("NP"), 0).empty());
    EXPECT_TRUE(BinaryRulesFor(Key("NP"), kRightListEnd).empty());
}

TEST(GrammarLookup, MergeWithACellKeyIndexFindsTheSameRules) {
    // A right cell holding these keys, sorted as a cell's key index is.
    std::vector<std::uint16_t> cell = {Key("N"), Key("NP"), Key("PP"), Key("RC1"), Key("VP"), Key("CMA")};
    std::sort(cell.begin(), cell.end());
    BinaryRun run = BinaryRules(Key("NP"));
    ASSERT_FALSE(run.rules.empty());
    std::vector<std::pair<std::uint16_t, RuleRun>> merged;
    const RightChildPair* pair = run.rightList;
    std::uint16_t passed = 0;
    auto it = cell.begin();
    while (pair->key != kRightListEnd && it != cell.end()) {
        if (pair->key < *it) {
            passed = static_cast<std::uint16_t>(passed + pair->count);
            ++pair;
        } else if (*it < pair->key) {
            ++it;
        } else {
            merged.push_back({*it, {static_cast<std::uint16_t>(run.rules.first + passed), pair->count}});
            passed = static_cast<std::uint16_t>(passed + pair->count);
            ++pair;
            ++it;
        }
    }
    ASSERT_GE(merged.size(), 3u);  // NP NP (and/or via the list), PP, RC1, CMA
    for (const auto& [key, rules] : merged) {
        RuleRun direct = BinaryRulesFor(Key("NP"), key);
        EXPECT_EQ(direct.first, rules.first);
        EXPECT_EQ(direct.count, rules.count);
    }
}

TEST(GrammarLookup, KeysWithoutRules) {
    for (std::uint16_t category : {std::uint16_t{0}, std::uint16_t{4078}, std::uint16_t{9000}, std::uint16_t{14999},
                                   CategoryOf("TIMESPAN"), std::uint16_t{31133}}) {
        for (bool primed : {false, true}) {
            std::uint16_t key = CategoryKey(category, primed);
            EXPECT_TRUE(UnaryRules(key).empty()) << category;
            EXPECT_TRUE(BinaryRules(key).rules.empty()) << category;
            EXPECT_EQ(BinaryRules(key).rightList, nullptr);
        }
    }
    // Keys beyond the index and intermediate keys never have unary rules.
    EXPECT_TRUE(UnaryRules(0xFFFE).empty());
    EXPECT_TRUE(BinaryRules(0xFFFE).rules.empty());
    for (std::uint16_t key = 30000; key < 31134 * 2; ++key) EXPECT_TRUE(UnaryRules(key).empty());
}

TEST(GrammarRecords, DeterminerRuleReadsBackFieldByField) {
    auto found = FindRules(CategoryOf("N2"), CategoryOf("ART"), CategoryOf("N1"));
    ASSERT_EQ(found.size(), 1u);
    const RULE& r = kRuleList[found[0]];
    // The packed little-endian bytes, read the way an outside reader of the layout would.
    EXPECT_EQ(ReadU16(&r, 0) & 0xFF, kRulePrimedResult);
    EXPECT_EQ(ReadU32(&r, 2), CategoryOf("N2"));
    EXPECT_EQ(ReadU32(&r, 6), CategoryOf("ART"));
    EXPECT_EQ(ReadU32(&r, 10), CategoryOf("N1"));
    // The result's first feature part has a heap item (the rule unmarks a list); the other two none.
    EXPECT_NE(ReadU16(&r, 14), 0);
    for (std::size_t off = 16; off < 32; off += 2) EXPECT_EQ(ReadU16(&r, off), 0) << off;
    EXPECT_EQ(ReadU16(&r, 32), r.pureRule);
    // Agree, three part copies, the stored number; then the noun's four semantic sets.
    EXPECT_EQ(ReadU16(&r, 34), 9);
    float weight;
    std::memcpy(&weight, reinterpret_cast<const std::uint8_t*>(&r) + 38, 4);
    EXPECT_EQ(weight, 1.0f);
    EXPECT_EQ(r.ResultKey(), Key("N2", true));

    const FeatureOperationRecord* ops = RuleOperations(r);
    EXPECT_EQ(ops[0].op.Op(), FeatureOperation::kNumberAgreement);
    EXPECT_EQ(ops[0].op.Style(), FeatureOperation::kCompare);
    EXPECT_EQ(ops[0].op.Target(), 0u);  // the article's first part
    EXPECT_EQ(ops[0].op.Source(), 0u);  // the noun's first part
    EXPECT_EQ(ops[0].operands[0], 1);   // XART: definite, number
    EXPECT_EQ(ops[0].operands[1], 0);   // XNP1: number
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_EQ(ops[1 + k].op.Style(), FeatureOperation::kCopyRight);
        EXPECT_EQ(ops[1 + k].op.Target(), k);
        EXPECT_EQ(ops[1 + k].op.Source(), k);
    }
    EXPECT_EQ(ops[4].op.Style(), FeatureOperation::kAssign);
    EXPECT_EQ(ops[4].operands[1], CategoryOf("N2"));
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_EQ(ops[5 + k].op.Op(), FeatureOperation::kSelRes);
        EXPECT_EQ(ops[5 + k].op.Style(), FeatureOperation::kCopyRight);
        EXPECT_EQ(ops[5 + k].op.Target(), k);
    }
    // The word packs as the constructor says, bits 2 and 3 always set.
    EXPECT_EQ(ops[0].op.Word(), 0x000C | 1 << 7 | 1 << 12);

    const PureRule& pure = PureRuleOf(r);
    EXPECT_EQ(pure.mother, CategoryOf("N2"));
    EXPECT_EQ(pure.daughterCount, 2);
    EXPECT_EQ(pure.ruleWeight, 0);  // probability 1
}

TEST(GrammarRecords, LongRuleChainsThroughOneIntermediateCategory) {
    // VP -> VT02 NP NP: an intermediate step, then the verb phrase.
    std::vector<std::uint16_t> steps;
    for (std::uint32_t i = 1; i < kNumRules; ++i)
        if (kRuleList[i].Child1() == CategoryOf("VT02") && kRuleList[i].Child2() == CategoryOf("NP") &&
            kRuleList[i].Parent() >= kFirstIntermediateCategory_Grammar)
            steps.push_back(static_cast<std::uint16_t>(i));
    ASSERT_FALSE(steps.empty());
    bool completed = false;
    for (std::uint16_t i : steps) {
        const RULE& first = kRuleList[i];
        RuleRun next = BinaryRulesFor(CategoryKey(first.Parent(), false), Key("NP"));
        for (const RULE& second : next) {
            if (second.Parent() != CategoryOf("VP")) continue;
            completed = true;
            EXPECT_EQ(second.pureRule, first.pureRule);
            EXPECT_EQ(PureRuleOf(second).daughterCount, 3);
            EXPECT_EQ(second.opCount, 7);  // the carried parts and semantic sets
        }
    }
    EXPECT_TRUE(completed);
}

TEST(GrammarRecords, ProbabilitiesWeightsAndAlternatives) {
    // VP -> VP PP: probability 0.6 in 1/2048 units of its logarithm, weight 0.75.
    // The other VP -> VP PP rules test the phrase's features (a phrase of place, "according to").
    auto found = FindRules(CategoryOf("VP"), CategoryOf("VP"), CategoryOf("PP"));
    ASSERT_GE(found.size(), 2u);
    auto untested = [](const RULE& r) { return !r.child2Test[0] && !r.child2Test[1] && !r.child2Test[2]; };
    auto plain = std::find_if(found.begin(), found.end(), [&](std::uint16_t i) { return untested(kRuleList[i]); });
    ASSERT_NE(plain, found.end());
    ASSERT_EQ(std::count_if(found.begin(), found.end(), [&](std::uint16_t i) { return untested(kRuleList[i]); }), 1);
    const RULE& vpPP = kRuleList[*plain];
    EXPECT_FLOAT_EQ(vpPP.weight, 0.75f);
    EXPECT_NEAR(PureRuleOf(vpPP).ruleWeight / 2048.0, std::log(0.6), 1e-3);
    EXPECT_FALSE(vpPP.flags & kRuleAltProbs);

    // S -> S0 EXMRK has a dialog probability.
    auto exclaim = FindRules(CategoryOf("S"), CategoryOf("S0"), CategoryOf("EXMRK"));
    ASSERT_EQ(exclaim.size(), 1u);
    const RULE& r = kRuleList[exclaim[0]];
    EXPECT_TRUE(r.flags & kRuleAltProbs);
    bool found0 = false;
    for (std::uint32_t i = 0; i < kNumAltProbs; ++i)
        if (kAltProbs[i].pureRuleId == PureRuleOf(r).grammarLine) {
            EXPECT_STREQ(kAltProbs[i].condition, "dialog");
            EXPECT_NEAR(kAltProbs[i].probability / 2048.0, std::log(0.8), 1e-3);
            found0 = true;
        }
    EXPECT_TRUE(found0);

    // Comma-list rules carry the comma penalty mark; plain noun-phrase rules do not.
    int listSteps = 0;
    for (std::uint32_t i = 1; i < kNumRules; ++i)
        if (PureRuleOf(kRuleList[i]).mother == CategoryOf("NP_CommaList")) {
            EXPECT_EQ(kCommaPenaltyRules[i], 1);
            ++listSteps;
        }
    EXPECT_EQ(listSteps, 4);  // two rules of three children, two steps each
    EXPECT_EQ(kCommaPenaltyRules[found[0]], 0);
    EXPECT_EQ(kCommaPenaltyFeatures[0], 0);
    EXPECT_EQ(kCommaPenaltyFeatures[1], 0);
    EXPECT_NE(kCommaPenaltyFeatures[2], 0);
}
