// The compiled analysis rules of Japanese generation: rules, their constituents and terms, the
// string tries that map the strings of a tree to bits of the tree bitmap, and the option bits the
// rules' masks stand for. data/transfer/gen_analysis_rules.py writes these tables from
// data/transfer/analysis_rules.txt when the engine is built. Records hold indexes into the other
// tables and offsets into the text pool, never pointers; all are read in place.
#pragma once

#include <cstdint>

// One rule, in the order the rules are tried.
struct AnalysisRule {
    std::uint32_t firstConstit;  // index into kAnalConstits
    std::uint16_t number;        // the rule's number in the source (not used by the engine)
    std::uint8_t constitCount;   // 1 to 19
    std::uint8_t selection;      // kSelect... bits
    std::uint16_t optionMasks[10];
    std::uint32_t flagMask;        // bit 4k+j: byte j of field A(28+k) must be non-zero
    std::uint16_t bitmapIds[10];  // every listed bit must be set in the tree bitmap; 0 ends
};
static_assert(sizeof(AnalysisRule) == 52);

// Selection flags of a rule. Several level bits admit any of those levels; so do the two "you"
// bits.
inline constexpr std::uint8_t kSelectPolite = 0x01;
inline constexpr std::uint8_t kSelectInformal = 0x02;
inline constexpr std::uint8_t kSelectFormal = 0x04;
inline constexpr std::uint8_t kSelectYou0 = 0x08;
inline constexpr std::uint8_t kSelectYou1 = 0x10;
inline constexpr std::uint8_t kSelectPostorder = 0x40;

// One constituent of a rule.
struct AnalConstit {
    std::uint16_t firstTermLow;  // index into kAnalTerms, low and high halves
    std::uint16_t firstTermHigh;
    std::uint8_t termCount;
    std::uint8_t mode;  // bits 0-1 match mode, bits 2-3 advance mode

    std::uint32_t FirstTerm() const { return std::uint32_t(firstTermLow) | std::uint32_t(firstTermHigh) << 16; }
    int MatchMode() const { return mode & 3; }
    int AdvanceMode() const { return (mode >> 2) & 3; }
};
static_assert(sizeof(AnalConstit) == 6);

// One test or action of a constituent.
struct AnalTerm {
    std::uint32_t text;     // offset into kAnalysisText
    std::uint32_t operand;  // kind 2: the feature-letter string (0-2); kinds 12, 19, 27: offset of
                            // the second text; else 0
    std::uint8_t flags;     // kTerm... bits
    std::uint8_t kind;
    std::uint8_t selection;  // actions: bits 0-2 selection mode, bits 3-7 a signed count
    std::uint8_t zero;
};
static_assert(sizeof(AnalTerm) == 12);

inline constexpr std::uint8_t kTermAction = 0x01;
inline constexpr std::uint8_t kTermInsertAfter = 0x02;
inline constexpr std::uint8_t kTermInsertBefore = 0x04;

// Node selection of an action term.
inline constexpr int kSelectByClimbing = 0;  // count > 0: that many ancestors up
inline constexpr int kSelectBySiblings = 1;  // count next siblings (previous ones when negative)
inline constexpr int kSelectFoundNode = 4;   // the node a kind-26 term found

// One entry of a string trie. Children are stored together, sorted by descending character.
struct AnalTrieEntry {
    std::uint8_t character;
    std::uint8_t zero;
    std::uint16_t wholeBit;  // set when the whole text ends here; 0 none
    std::uint16_t partBit;   // prefix bit (forward trie) or suffix bit (backward trie); 0 none
    std::uint16_t childCount;
    std::uint16_t firstChild;  // index of the first child, relative to the trie's entries
};
static_assert(sizeof(AnalTrieEntry) == 10);

// A pair of tries, forward over the characters of a text and backward from its end. Their bits
// are relative to their first bitmap word.
struct ANALOPT {
    std::uint32_t forwardEntries;  // index into kAnalTrieEntries
    AnalTrieEntry forwardRoot;
    std::uint16_t forwardFirstWord;
    std::uint32_t forwardReserved;
    std::uint32_t backwardEntries;
    AnalTrieEntry backwardRoot;
    std::uint16_t backwardFirstWord;
    std::uint32_t backwardReserved;
};
static_assert(sizeof(ANALOPT) == 40);

// What one bit of a rule's option masks asks of the auxiliary-verb options: field A`field` must
// equal `value`.
struct AnalysisOptionBit {
    std::uint8_t maskWord;  // 0 to 9: the mask at rule offset 8 + 2 * maskWord
    std::uint8_t bit;
    std::uint8_t field;
    std::uint8_t value;
};

// What constituent 0 of a rule asks of its node that the engine can look up before it tries the
// rule on a tree (kind 0: nothing), from the term of the constituent that narrows the nodes
// most: kind 1 one of some categories and kind 11 one of some Japanese parts of speech (listed
// from `first` on in the filters' values, or, when wide, the codes of a bit set of `count` words
// from `first` on in the filters' sets); kinds 14 and 15 an English entry or base-form text equal
// to the `count` bytes at text offset `first`, or beginning with them when it is a prefix; kind 13
// Japanese that begins with the byte at text offset `first`.
struct AnalFirstFilter {
    std::uint64_t mask;  // listed kinds 1 and 11: bit v % 64 for each value v
    std::uint32_t first;
    std::uint16_t count;
    std::uint8_t kind;
    std::uint8_t flags;  // 0x01 the text is a prefix ("abc*"), 0x02 wide

    bool Prefix() const { return flags & 0x01; }
    bool Wide() const { return flags & 0x02; }
};
static_assert(sizeof(AnalFirstFilter) == 16);

// One complete set of compiled rules. The engine's own set is kAnalysisTables; the compiler can
// also write a set under another name (the tests compile small rule files of their own).
struct AnalysisTables {
    const char* text;
    const AnalysisRule* rules;
    std::uint32_t numRules;
    std::uint32_t firstNumberOnlyRule;  // rules from here on need a number in the tree
    const AnalConstit* constits;
    const AnalTerm* terms;
    const AnalTrieEntry* trieEntries;
    // The six string tries: category names, Japanese part-of-speech names, Japanese strings,
    // semantic atom names, English entry texts and English base-form texts.
    const ANALOPT* aoConstit;
    const ANALOPT* aoJPOS;
    const ANALOPT* aoJStr;
    const ANALOPT* aoSemant;
    const ANALOPT* aoESurface;
    const ANALOPT* aoEBase;
    const AnalysisOptionBit* optionBits;
    std::uint32_t numOptionBits;
    // One filter a rule, and the codes and bit sets of the name filters.
    const AnalFirstFilter* firstFilters;
    const std::uint16_t* firstValues;
    const std::uint64_t* firstSets;
    // The rules by one bitmap id each, for the passes before the engine has seen which bits trees
    // hold: rule indexStart[b] to indexStart[b + 1] - 1 of indexRules (in rule order) have id b as
    // their last id, the rarest text they ask for; indexStart has indexStarts entries, one more
    // than the highest such id. indexSecond has each rule's last id but that one (0: none), and
    // indexAlways, one bit a rule, the rules that ask for no bit. All null: the tables have no
    // index, and every pass tries every rule in turn.
    const std::uint32_t* indexStart;
    std::uint32_t indexStarts;
    const std::uint32_t* indexRules;
    const std::uint16_t* indexSecond;
    const std::uint64_t* indexAlways;
};

extern const char kAnalysisText[];
extern const AnalysisRule kAnalysisRules[];
extern const AnalConstit kAnalConstits[];
extern const AnalTerm kAnalTerms[];
extern const AnalTrieEntry kAnalTrieEntries[];
extern const std::uint32_t kNumAnalysisRules;
extern const std::uint32_t kFirstNumberOnlyRule;
extern const AnalysisOptionBit kAnalysisOptionBits[];
extern const std::uint32_t kNumAnalysisOptionBits;
extern const ANALOPT kAOConstit;
extern const ANALOPT kAOJPOS;
extern const ANALOPT kAOJStr;
extern const ANALOPT kAOSemant;
extern const ANALOPT kAOESurface;
extern const ANALOPT kAOEBase;
extern const AnalysisTables kAnalysisTables;
