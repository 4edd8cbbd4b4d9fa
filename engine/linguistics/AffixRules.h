// Affix rule sets of the rewriting look-up: a word that no dictionary holds may be a known word
// with a prefix ("autoconfigure") or an inflectional or derivational suffix ("kingdom"). The rule
// sets offer the stripped stem as a further key; when the stem is found, the acceptor derives an
// entry for the whole word from it. The missing-word entries use the same patterns directly.
#pragma once

#include "engine/linguistics/RewriteRules.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What an affix does to a stem's fine POS and paraphrases.
struct AffixActionRule {
    static constexpr std::size_t kFeatureSize = 101;
    static constexpr const char* kNoAtoms[10] = {};

    bool missingWord = false;          // only the missing-word entries use it
    const char* stemCategory = "";     // fine POS name; a trailing apostrophe marks it primed
    const char* derivedCategory = "";
    const char* filters[3] = {"", "", ""};
    const char* derivedFeatures[3] = {"", "", ""};
    // Lists of up to ten semantic atom names, ended early by a null: constant lists of the rule
    // tables, shared rather than copied into each of the 247 actions.
    const char* const* derivedSemantics = kNoAtoms;
    const char* const* addedSemantics = kNoAtoms;
    const char* const* baseSemantics = kNoAtoms;
    const char* jTransplant = "";
    const char* jPattern = "@";
    std::uint16_t jPOS = 0;            // 0 keeps the paraphrase's
    bool adjustPValue = false;
    bool additive = false;
    std::int16_t pValueDelta = 0;

    bool IsMissingWordAction() const { return missingWord; }
    POS_E_Source GetStemCategory() const;
    POS_E_Source GetDerivedCategory() const;
    bool GetDerivedPrimed() const;
    bool FeaturesMatch(const char* text, int slot) const;
    // Writes at most size - 1 bytes and a terminator.
    void GetDerivedFeatures(char* out, std::size_t size, const char* text, int slot) const;
    Dict_Semantics_E_Source GetDerivedSemantics(const Dict_Semantics_E_Source& semantics) const;
    std::string GetDerivedJTransplant(const std::string& transplant) const;
    std::string GetDerivedJ(const std::string& cooked, const char* word, const char* headword) const;
    POS_J_Target GetDerivedJPOS(POS_J_Target pos) const;
    std::int16_t GetDerivedPOSProb(std::int16_t pValue) const;
};

struct AffixPattern {
    static constexpr std::size_t kStemSize = 160;

    const AffixActionRule* action;
    bool groupStart;
    bool prefix;
    const char* replacement;
    const char* pattern;

    // Writes the stem into `stem` (kStemSize bytes); an empty stem when it does not apply.
    bool Apply(char* stem, const char* text) const;
};

inline constexpr int kPrefixPatternCount = 236;
inline constexpr int kSuffixPatternCount = 60;
inline constexpr int kFirstWordSuffixPatternCount = 10;
inline constexpr int kAffixActionCount = 247;

// A set of a table's pattern numbers, walked in the table's order.
class AffixMatches {
public:
    static constexpr int kCapacity = 256;
    void Set(int n) { fBits[n / 64] |= std::uint64_t{1} << (n % 64); }
    void Add(const AffixMatches& other) {
        for (int i = 0; i < kWords; ++i) fBits[i] |= other.fBits[i];
    }
    // The smallest member at or after `from`, or -1.
    int Next(int from) const;
    bool operator==(const AffixMatches&) const = default;

private:
    static constexpr int kWords = kCapacity / 64;
    std::uint64_t fBits[kWords] = {};
};

// The patterns of one table whose letters fit a word, found in one walk over it: prefix patterns
// form a trie walked from the word's first letter, suffix patterns a trie of their reversed
// letters walked from its last, where a letter class (C, D, V, W) is an edge that every letter of
// the class takes. Letters compare without case. What a class cannot say (a repeated C or V
// standing for one letter twice) and the stem's limits are left to Apply.
class AffixMatcher {
public:
    AffixMatcher() = default;
    AffixMatcher(const AffixPattern* patterns, int count);
    // The patterns that fit the first `length` bytes of `text`.
    AffixMatches Match(const char* text, std::size_t length) const;

private:
    static constexpr int kClasses = 4;  // C, D, V, W
    struct Node {
        std::array<std::int16_t, 26 + kClasses> next;  // letters a-z, then the classes; 0: none
        AffixMatches ends;                              // the patterns whose last tested letter is here
        Node() { next.fill(0); }
    };
    bool fPrefix = false;
    std::vector<Node> fNodes;  // the root first
};

const AffixPattern* PrefixPatterns();
const AffixPattern* SuffixPatterns();
const AffixPattern* FirstWordSuffixPatterns();
const AffixActionRule* AffixActions();
// The matcher of one of the three tables above.
const AffixMatcher& MatcherOf(const AffixPattern* patterns);

// The next pattern at or after `cursor` (prefix patterns 0-235, then suffix patterns from 236)
// that gives `text` a stem; the cursor moves past it and the rest of its group. An empty stem
// means nothing more applies.
void ApplyNextMatchingPattern(int* cursor, const char* text, char* stem, const AffixActionRule** action);

class Affix_EX_RewriterRuleSetRep : public RuleSet<Entry_EX>::RuleSetRep_,
                                    public BlockAllocated<Affix_EX_RewriterRuleSetRep> {
public:
    Affix_EX_RewriterRuleSetRep(const AffixPattern* patterns, int count) : fPatterns(patterns), fCount(count) {}
    ForwardIterator<RuleApplicationResult<Entry_EX>> ApplyRule(const char* key, MaybeAnyLongerCallback* callback) override;
    RuleSetRep_* Clone() const override { return new Affix_EX_RewriterRuleSetRep(fPatterns, fCount); }
    // The pattern table: each table gives its own candidates.
    const void* SharedCandidatesTag() const override { return fPatterns; }
    void AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback, CandidateListBuilder& list) override;

private:
    const AffixPattern* fPatterns;
    int fCount;
};

class FirstWordAffix_EX_RewriterRuleSetRep : public RuleSet<Entry_EX>::RuleSetRep_,
                                             public BlockAllocated<FirstWordAffix_EX_RewriterRuleSetRep> {
public:
    FirstWordAffix_EX_RewriterRuleSetRep(const AffixPattern* patterns, int count) : fPatterns(patterns), fCount(count) {}
    ForwardIterator<RuleApplicationResult<Entry_EX>> ApplyRule(const char* key, MaybeAnyLongerCallback* callback) override;
    RuleSetRep_* Clone() const override { return new FirstWordAffix_EX_RewriterRuleSetRep(fPatterns, fCount); }
    // Shared over the engine's first-word table only.
    const void* SharedCandidatesTag() const override;
    void AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback, CandidateListBuilder& list) override;

private:
    const AffixPattern* fPatterns;
    int fCount;
};

class Prefix_EX_RewriterRuleSet : public RuleSet<Entry_EX> {
public:
    Prefix_EX_RewriterRuleSet()
        : RuleSet<Entry_EX>(new Affix_EX_RewriterRuleSetRep(PrefixPatterns(), kPrefixPatternCount)) {}
};

class Suffix_EX_RewriterRuleSet : public RuleSet<Entry_EX> {
public:
    Suffix_EX_RewriterRuleSet()
        : RuleSet<Entry_EX>(new Affix_EX_RewriterRuleSetRep(SuffixPatterns(), kSuffixPatternCount)) {}
};

class FirstWordSuffix_EX_RewriterRuleSet : public RuleSet<Entry_EX> {
public:
    FirstWordSuffix_EX_RewriterRuleSet()
        : RuleSet<Entry_EX>(new FirstWordAffix_EX_RewriterRuleSetRep(FirstWordSuffixPatterns(),
                                                                     kFirstWordSuffixPatternCount)) {}
};

// Derives the looked-up word's entry from a found stem entry, in the rewriting view's dictionary.
class AffixEntryAcceptorRep : public EntryAcceptor<Entry_EX>::EntryAcceptorRep_,
                              public BlockAllocated<AffixEntryAcceptorRep> {
public:
    AffixEntryAcceptorRep(const char* key, const AffixActionRule& action);
    bool Accept(Entry_EX* entry, const Dictionary_EX& rewritten) override;
    EntryAcceptorRep_* Clone() const override { return new AffixEntryAcceptorRep(fKey.c_str(), *fAction); }
    void NotifyAccepted() override {}

private:
    bool AcceptOneFinePOS(const FinePOS_EX& finePOS, const Entry_EX& derived, const std::string& headword);

    std::string fKey;  // at most 255 bytes
    const AffixActionRule* fAction;  // of the constant tables
};
