// The transfer side of the grammar's source rules: each rule's terms (its daughters and the gaps
// to create, each with the virtual categories that go just before it, and a final terminator)
// and its conversion codes. gen_pure_rule_tables.py compiles them at build time from
// data/transfer/pure_rules.txt; the rule records of kPureRules (GrammarTables.h) say where a
// rule's terms and codes start.
//
// The passes never index the arrays themselves: they go through PureRuleTables, which hands out
// only what lies inside the tables, so a damaged record is skipped instead of read past.
#pragma once

#include "engine/parser/GrammarTables.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Term kinds.
inline constexpr std::uint8_t kTermEnd = 0;  // the terminator, last term of every rule
inline constexpr std::uint8_t kTermDaughter = 21;
inline constexpr std::uint8_t kTermPrimedDaughter = 22;
inline constexpr std::uint8_t kTermFirstGap = 24;  // 24..29: "<e>", "<t>", "<t2>", "<t3>", "<t4>", "<de>"
inline constexpr std::uint8_t kTermLastGap = 29;

// A virtual category of this kind also gets the primed mark (node flag 0x0001).
inline constexpr std::uint8_t kVCatPrimed = 22;
inline constexpr std::uint8_t kMaxVCatArity = 11;

// Categories the structure passes make or look for.
inline constexpr std::uint16_t kCatDe = 16;     // "<de>"
inline constexpr std::uint16_t kCatE = 18;      // "<e>"
inline constexpr std::uint16_t kCatGone = 21;   // "GONE": a daughter the tree lacks
inline constexpr std::uint16_t kCatT = 47;      // "<t>"
inline constexpr std::uint16_t kCatT2 = 48;     // "<t2>"
inline constexpr std::uint16_t kCatT3 = 49;     // "<t3>"
inline constexpr std::uint16_t kCatT4 = 50;     // "<t4>"
inline constexpr std::uint16_t kCatAux = 9;     // "AUX"
inline constexpr std::uint16_t kCatQComp = 36;  // "QCOMP"
inline constexpr std::uint16_t kCatRComp = 41;  // "RCOMP"
inline constexpr std::uint16_t kCatS1 = 45;     // "S1"

// The category of the gap a term of this kind creates; 0 for a term that is no gap.
inline constexpr std::uint16_t GapCategory(std::uint8_t kind) {
    constexpr std::uint16_t gaps[] = {kCatE, kCatT, kCatT2, kCatT3, kCatT4, kCatDe};
    return kind >= kTermFirstGap && kind <= kTermLastGap ? gaps[kind - kTermFirstGap] : 0;
}

#pragma pack(push, 1)

struct PureTerm {
    std::uint16_t category;  // the daughter's category as the grammar writes it, or the gap's
    std::uint8_t kind;
    std::uint8_t vcatCount;
    std::uint16_t firstVcat;  // in kPureVCats
};

struct PureVCat {
    std::uint16_t category;
    std::uint16_t unused;
    std::uint8_t kind;   // kVCatPrimed or 21
    std::uint8_t arity;  // how many of the following elements become its children
};

struct PureCCode {
    char codeText[42];   // digits, "CCspecial" and a number, or "TargetLangStart"
    std::uint16_t vcat;  // 0: the code applies to the node; else to a virtual node of this category
};

#pragma pack(pop)

static_assert(sizeof(PureTerm) == 6);
static_assert(sizeof(PureVCat) == 6 && offsetof(PureVCat, kind) == 4);
static_assert(sizeof(PureCCode) == 44 && offsetof(PureCCode, vcat) == 42);

extern const PureTerm kPureTerms[];
extern const std::uint32_t kPureTerms_SIZE;
extern const PureVCat kPureVCats[];
extern const std::uint32_t kPureVCats_SIZE;
extern const PureCCode kPureCCodes[];
extern const std::uint32_t kPureCCodes_SIZE;

// A view of the source-rule tables. The compiled tables are the engine's; tests hand the passes
// small tables of their own.
struct PureRuleTables {
    std::span<const PureRule> rules;
    std::span<const PureTerm> terms;
    std::span<const PureVCat> vcats;
    std::span<const PureCCode> codes;

    // The rule a node's pureRule names; null for 0, 0xFFFF and numbers outside the table.
    const PureRule* Rule(std::uint16_t pureRule) const {
        if (pureRule == 0 || pureRule == 0xFFFF || pureRule >= rules.size()) return nullptr;
        return &rules[pureRule];
    }
    // A rule's terms, its virtual categories of one term and its codes; empty when a record
    // points outside its table.
    std::span<const PureTerm> Terms(const PureRule& rule) const { return Slice(terms, rule.firstTerm, rule.termCount); }
    std::span<const PureVCat> VCats(const PureTerm& term) const { return Slice(vcats, term.firstVcat, term.vcatCount); }
    std::span<const PureCCode> Codes(const PureRule& rule) const { return Slice(codes, rule.firstCode, rule.codeCount); }
    // The rule's line in the grammar source, for diagnostics; 0 when there is no rule.
    unsigned GrammarLine(std::uint16_t pureRule) const {
        const PureRule* rule = Rule(pureRule);
        return rule ? rule->grammarLine : 0;
    }

private:
    template <typename T>
    static std::span<const T> Slice(std::span<const T> table, std::size_t first, std::size_t count) {
        if (first > table.size() || count > table.size() - first) return {};
        return table.subspan(first, count);
    }
};

// The tables compiled into the engine.
const PureRuleTables& CompiledPureRuleTables();
