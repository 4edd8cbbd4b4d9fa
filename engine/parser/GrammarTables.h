// The compiled English grammar: rule records, the rule index by category, right-child lists,
// feature operations, the feature-bit heap, source rules and the side tables of the graph
// builder and the experts.
//
// The tables are generated at build time from data/grammar/ by gen_grammar_tables.py and
// linked in as constant arrays. Every record is packed and little-endian exactly as stored, so
// the engine reads them in place; the feature sets, feature positions and category feature sets
// that come with the grammar live in engine/linguistics/CategoryTables.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the grammar tables are stored little-endian");

// Rule flags.
inline constexpr std::uint8_t kRulePrimedResult = 0x01;
inline constexpr std::uint8_t kRulePrimedChild1 = 0x02;
inline constexpr std::uint8_t kRulePrimedChild2 = 0x04;
inline constexpr std::uint8_t kRuleNotAtFastSpeed = 0x08;  // skipped from speed level 80 on
inline constexpr std::uint8_t kRuleCapitalSequence = 0x20;  // only in cells of a capital sequence
inline constexpr std::uint8_t kRuleMarked = 0x40;           // carried for the grammar writers only
inline constexpr std::uint8_t kRuleAltProbs = 0x80;         // has records in kAltProbs

// Categories from here on are the grammar's unnamed intermediate categories; their keys never
// receive unary rules.
inline constexpr std::uint16_t kFirstIntermediateCategory_Grammar = 15000;
inline constexpr std::uint16_t kMaxUnaryKey = 29999;
inline constexpr std::size_t kNumRuleIndexRecords = 31134;  // categories 0 to 31,133
inline constexpr std::uint16_t kRightListEnd = 0xFFFF;

inline constexpr std::uint16_t CategoryKey(std::uint16_t category, bool primed) {
    return static_cast<std::uint16_t>(category * 2 + (primed ? 1 : 0));
}

#pragma pack(push, 1)

struct RULE {
    std::uint8_t flags;
    std::uint8_t minStart;  // a binary rule needs a span starting at this word or later
    std::uint32_t parent;   // categories are 16-bit; readers take the low half
    std::uint32_t child1;
    std::uint32_t child2;   // 0 for a unary rule
    std::uint16_t resultFeatures[3];  // feature-bit heap items in 8-byte units, 0 = none
    std::uint16_t child1Test[3];
    std::uint16_t child2Test[3];
    std::uint16_t pureRule;  // index into kPureRules
    std::uint16_t opCount;   // feature operations, records of kRuleHeap
    std::uint16_t firstOp;
    float weight;            // structural weight for the balance expert

    std::uint16_t Parent() const { return static_cast<std::uint16_t>(parent); }
    std::uint16_t Child1() const { return static_cast<std::uint16_t>(child1); }
    std::uint16_t Child2() const { return static_cast<std::uint16_t>(child2); }
    bool IsUnary() const { return Child2() == 0; }
    std::uint16_t ResultKey() const { return CategoryKey(Parent(), flags & kRulePrimedResult); }
    std::uint16_t Child1Key() const { return CategoryKey(Child1(), flags & kRulePrimedChild1); }
    std::uint16_t Child2Key() const { return CategoryKey(Child2(), flags & kRulePrimedChild2); }
};

// Where the rules whose first child has one category lie in kRuleList: four consecutive runs,
// unary plain, binary plain, unary primed, binary primed.
struct RuleIndexRecord {
    std::uint16_t firstRule;
    std::uint16_t unaryPlain;
    std::uint16_t binaryPlain;
    std::uint16_t unaryPrimed;
    std::uint16_t binaryPrimed;
    std::uint16_t rightListPlain;   // in kRuleRHeap, in 4-byte units
    std::uint16_t rightListPrimed;
};

// One pair of a right-child list: a second-child key and how many rules of the binary run
// it has. A list is sorted by key and ended by a pair whose key is kRightListEnd.
struct RightChildPair {
    std::uint16_t key;
    std::uint16_t count;
};

// The packed operation word: bit 15 flag, 14-12 operand style, 11-7 op code, 6-5 target part
// (left daughter when comparing), 4-0 source part (right daughter when comparing); bits 2 and
// 3 are always set.
class FeatureOperation {
public:
    enum OpCode : std::uint16_t {
        kNone = 0,
        kNumberAgreement = 1,
        kIntersection = 2,
        kEquality = 3,
        kFirstSemanticOp = 4,
        // The semantic operations, run by the selectional-restriction expert.
        kSelRes = 4,
        kSelResWord = 5,
        kSelResRegister = 6,
        kSemanticAnd = 7,
        kSemanticAndRegister = 8,
        kSemanticTest = 9,
        kSemanticEqual = 10,
        kPlace = 11,
        kSetSemantics = 12,  // operand 0: offset of a text in kRuleSemanticTexts
        kNonAgent = 13,
    };
    enum OperandStyle : std::uint16_t {
        kNoOperands = 0,
        kCompare = 1,
        kCopyLeft = 2,
        kCopyRight = 3,
        kAssign = 4,
        kEvaluate = 5,  // semantic operations on the result alone
    };

    constexpr FeatureOperation(OpCode op, OperandStyle style, std::uint16_t target, std::uint16_t source, bool flag)
        : fWord(static_cast<std::uint16_t>((source & 0x1F) | 0x000C | (target & 3) << 5 | (op & 0x1F) << 7 |
                                           (style & 7) << 12 | (flag ? 0x8000 : 0))) {}

    constexpr std::uint16_t Word() const { return fWord; }
    constexpr unsigned Op() const { return fWord >> 7 & 0x1F; }
    constexpr unsigned Style() const { return fWord >> 12 & 7; }
    constexpr unsigned Target() const { return fWord >> 5 & 3; }
    constexpr unsigned Source() const { return fWord & 3; }
    constexpr bool Flag() const { return fWord & 0x8000; }

private:
    std::uint16_t fWord;
};

struct FeatureOperationRecord {
    FeatureOperation op;
    std::uint16_t operands[3];
};

// Source-rule flags.
inline constexpr std::uint16_t kPureRuleDoubleSelRes = 0x0002;  // its selectional score counts twice

// A rule as the grammar writer wrote it, before it was split into binary steps. Its terms and
// conversion codes lie in the transfer tables (engine/transfer/PureRuleTables.h).
struct PureRule {
    std::uint16_t ruleFlags;
    std::uint16_t grammarLine;  // also the key of kAltProbs
    std::int16_t ruleWeight;    // log probability in units of 1/2048
    std::uint16_t mother;
    std::uint16_t daughterCount;
    std::uint16_t reserved;
    std::uint16_t termCount;    // one per daughter and gap, and the terminator
    std::uint32_t firstTerm;
    std::uint16_t codeCount;
    std::uint16_t firstCode;
};

struct GoodGlomRecord {
    std::uint32_t category;
    std::uint16_t rank;  // lower is better
    std::uint16_t flag;
};

struct AltProbRecord {
    std::int16_t pureRuleId;   // the source rule's grammarLine
    std::int16_t probability;  // units of 1/2048
    char condition[20];        // the sentence option that selects it
};

#pragma pack(pop)

static_assert(sizeof(RULE) == 42);
static_assert(offsetof(RULE, parent) == 2 && offsetof(RULE, child2) == 10 && offsetof(RULE, resultFeatures) == 14);
static_assert(offsetof(RULE, child2Test) == 26 && offsetof(RULE, pureRule) == 32 && offsetof(RULE, weight) == 38);
static_assert(sizeof(RuleIndexRecord) == 14);
static_assert(sizeof(RightChildPair) == 4);
static_assert(sizeof(FeatureOperationRecord) == 8);
static_assert(sizeof(PureRule) == 22);
static_assert(offsetof(PureRule, grammarLine) == 2 && offsetof(PureRule, ruleWeight) == 4 && offsetof(PureRule, mother) == 6);
static_assert(offsetof(PureRule, termCount) == 12 && offsetof(PureRule, firstTerm) == 14 && offsetof(PureRule, firstCode) == 20);
static_assert(sizeof(GoodGlomRecord) == 8);
static_assert(sizeof(AltProbRecord) == 24);

inline constexpr std::size_t kNumGoodGlom = 14;
inline constexpr std::size_t kFeatureBitUnit = 8;  // bytes per feature-bit heap reference

extern const RULE kRuleList[];
extern const std::uint32_t kNumRules;
extern const std::uint32_t guNumRules;
extern const RuleIndexRecord kRuleIndex[kNumRuleIndexRecords];
extern const RuleIndexRecord* const gpRuleIndex;
extern const RightChildPair kRuleRHeap[];
extern const std::uint32_t kNumRightChildPairs;
extern const FeatureOperationRecord kRuleHeap[];
extern const std::uint32_t kNumFeatureOperations;
extern const std::uint8_t kFeatureBitHeap[];
extern const std::uint32_t kFeatureBitHeapSize;  // bytes
extern const PureRule kPureRules[];
extern const std::uint32_t kNumPureRules;
extern const std::uint8_t kCommaPenaltyRules[];  // one byte per rule of kRuleList
extern const std::uint16_t kCommaPenaltyFeatures[3];
extern const std::uint16_t kExcludedCats[];  // ascending, ended by 0
extern const GoodGlomRecord fGoodGlom[kNumGoodGlom];
extern const AltProbRecord kAltProbs[];
extern const std::uint32_t kNumAltProbs;
// The semantic-set texts that kSetSemantics operations load, NUL-terminated.
extern const char kRuleSemanticTexts[];
extern const std::uint32_t kRuleSemanticTextsSize;

// Every source file that uses the grammar holds one; it only counts constructions.
class Grammar_ModuleInit {
public:
    Grammar_ModuleInit() { ++sCount; }
    ~Grammar_ModuleInit() {}
    Grammar_ModuleInit(const Grammar_ModuleInit&) = delete;
    Grammar_ModuleInit& operator=(const Grammar_ModuleInit&) = delete;
    static inline int sCount = 0;
};

static Grammar_ModuleInit sGrammar_ModuleInit;

class Sentence;
// Debugging hooks kept for the grammar writers' builds; they print nothing here.
void DumpParseChart(Sentence* sentence);
void DumpDictEntries(Sentence* sentence);
