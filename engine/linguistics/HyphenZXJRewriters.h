// Rule sets for punctuation inside look-up keys. The preparser writes some punctuation as
// placeholder words so that it survives as one word of a key: the hyphen rule set lets a
// hyphenated key also find the joined and the blank-separated compound, and the ZXJ rule set
// turns placeholders back into the punctuation that user dictionaries store.
#pragma once

#include "engine/linguistics/RewriteRules.h"

class HyphenRewriter_EX_RewriterRuleSetRep : public RuleSet<Entry_EX>::RuleSetRep_,
                                             public BlockAllocated<HyphenRewriter_EX_RewriterRuleSetRep> {
public:
    // The key (its non-rewriting placeholders made hyphens), then, when every hyphen joins two
    // letters, the joined and the blank-separated forms.
    ForwardIterator<RuleApplicationResult<Entry_EX>> ApplyRule(const char* key, MaybeAnyLongerCallback* callback) override;
    RuleSetRep_* Clone() const override { return new HyphenRewriter_EX_RewriterRuleSetRep; }
    const void* SharedCandidatesTag() const override;
    void AppendSharedCandidates(const char* key, MaybeAnyLongerCallback* callback, CandidateListBuilder& list) override;
};

class HyphenRewriter_EX_RewriterRuleSet : public RuleSet<Entry_EX> {
public:
    // A hyphen that must stay a hyphen: never joined or spaced.
    static constexpr char kNonRewritingHyphenString[] = "zxqHYPHEN";

    HyphenRewriter_EX_RewriterRuleSet() : RuleSet<Entry_EX>(new HyphenRewriter_EX_RewriterRuleSetRep) {}
};

struct ZXJString {
    const char* placeholder;
    const char* replacement;
};
// Applied in this order; other placeholder words stay as they are.
inline constexpr ZXJString ZXJStrings[] = {{"zxjDASH", "--"},  {"zxjOPENQ", "\""}, {"zxjCLOSEQ", "\""},
                                           {"zxjBULLET", "*"}, {"zxjMINUS", "-"},  {"zxjPLUS", "+"}};

class ZXJRewriter_EX_RewriterRuleSetRep : public RuleSet<Entry_EX>::RuleSetRep_,
                                          public BlockAllocated<ZXJRewriter_EX_RewriterRuleSetRep> {
public:
    // One candidate: the key with its placeholders replaced (the key itself when it has none).
    ForwardIterator<RuleApplicationResult<Entry_EX>> ApplyRule(const char* key, MaybeAnyLongerCallback* callback) override;
    RuleSetRep_* Clone() const override { return new ZXJRewriter_EX_RewriterRuleSetRep; }
    const void* SharedCandidatesTag() const override;
};

class ZXJRewriter_EX_RewriterRuleSet : public RuleSet<Entry_EX> {
public:
    ZXJRewriter_EX_RewriterRuleSet() : RuleSet<Entry_EX>(new ZXJRewriter_EX_RewriterRuleSetRep) {}
};
