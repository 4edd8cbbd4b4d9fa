/*
 * Tests how English words are reduced to stems by affix patterns and how dictionary entries for
 * the stems become entries for the whole word. The tests climb from the pattern tables and single
 * patterns, through the candidate keys of the rule sets, to the acceptor and the rewriting view
 * that derive entries. The last two check the fast matcher against a plain reimplementation of the
 * letter test, and the Japanese text the actions add. Many expectations name table rows by index,
 * so inserting a row in the pattern or action tables means renumbering here.
 */
#include "engine/linguistics/AffixRules.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/RewritingDictionary_EX.h"
#include "engine/tokens/dbcsval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reports a fixed core speed to ApplyRule, so a test can choose how freely candidates are
// generated; FoundOne has no effect.
class SpeedCallback : public MaybeAnyLongerCallback {
public:
    explicit SpeedCallback(int speed) : fSpeed(speed) {}
    MaybeAnyLongerCallback& FoundOne() override { return *this; }
    int GetCoreSpeed() const override { return fSpeed; }

private:
    int fSpeed;
};

// Lists the candidate keys in the order the rule set offers them, duplicates included, which lets
// the tests check both order and repetition.
std::vector<std::string> Keys(RuleSet<Entry_EX> set, const char* key, MaybeAnyLongerCallback* callback = nullptr) {
    std::vector<std::string> keys;
    for (auto it = set.ApplyRule(key, callback); !it.IsAtEnd(); ++it) keys.push_back((*it).GetKey());
    return keys;
}

// A system dictionary with one verb "start" (VT01, cooked {始め}-, PValue 0) and one noun "king"
// (cooked {王}), in the engine's internal form as the compiled dictionaries give them.
Dictionary_EX_Temporary SmallDictionary(std::uint16_t id = 1) {
    Dictionary_EX_Temporary dictionary;
    // The identifier tells kinds of dictionary apart: the acceptor test passes 10000 for a user
    // dictionary, while the default 1 is a system one.
    dictionary.SetID(id);
    FinePOS_EX verb = dictionary.CreateNewEntry("start").CreateNewFinePOS();
    verb.SetFinePOS(FindPOS_E_Source("VT01"));
    // With 0 here and 100 for the noun, the derived values show that the rule's adjustment is
    // added to the old value rather than replacing it.
    verb.SetPValue(0);
    Paraphrase_EX p = verb.CreateNewParaphrase();
    p.SetCookedTranslation(WideToSJIS(L"{始め}-"));
    FinePOS_EX noun = dictionary.CreateNewEntry("king").CreateNewFinePOS();
    noun.SetFinePOS(FindPOS_E_Source("N"));
    noun.SetPValue(100);
    noun.CreateNewParaphrase().SetCookedTranslation(WideToSJIS(L"{王}"));
    return dictionary;
}

}  // namespace

TEST(AffixRules, TablesHaveTheirCountsAndGroups) {
    EXPECT_EQ(std::string(PrefixPatterns()[1].pattern), "mc");
    // "mc" continues the group begun before it, whereas each prefix pattern from 4 on opens a
    // group of its own.
    EXPECT_FALSE(PrefixPatterns()[1].groupStart);
    for (int i = 4; i < kPrefixPatternCount; ++i) {
        ASSERT_NE(PrefixPatterns()[i].pattern, nullptr) << i;
        EXPECT_TRUE(PrefixPatterns()[i].groupStart) << i;
        EXPECT_NE(PrefixPatterns()[i].action->GetStemCategory(), POS_E_Source{}) << i;
    }
    // "re" is listed twice because it has separate actions: row 117 is used before verbs and row
    // 235 before nouns.
    EXPECT_EQ(std::string(PrefixPatterns()[117].pattern), "re");
    EXPECT_EQ(std::string(PrefixPatterns()[235].pattern), "re");
    EXPECT_EQ(std::string(SuffixPatterns()[55].pattern), "dom");
    EXPECT_EQ(SuffixPatterns()[55].action, &AffixActions()[242]);
}

TEST(AffixRules, PatternsStripAffixes) {
    char stem[AffixPattern::kStemSize];
    ASSERT_TRUE(PrefixPatterns()[4].Apply(stem, "Autopilot"));
    // The capital of the word passes to the stem: "Autopilot" loses "auto" and "pilot" becomes
    // "Pilot".
    EXPECT_STREQ(stem, "Pilot");
    EXPECT_FALSE(PrefixPatterns()[4].Apply(stem, "auto"));
    // A word that is nothing but the affix leaves no stem, so Apply fails and also empties the
    // buffer, wiping the "Pilot" of the previous call.
    EXPECT_STREQ(stem, "");
    ASSERT_TRUE(SuffixPatterns()[5].Apply(stem, "glasses"));
    EXPECT_STREQ(stem, "glass");
    ASSERT_TRUE(SuffixPatterns()[8].Apply(stem, "glass"));
    // A stem can be longer than its word: here "gla" is followed by "xxjxxj" in place of "ss", 9
    // letters from 5.
    EXPECT_STREQ(stem, "glaxxjxxj");
}

TEST(AffixRules, CandidatesFollowGroupsSpeedAndWords) {
    const std::vector<std::string> glass = Keys(Suffix_EX_RewriterRuleSet(), "glass");
    // The "ss" rule of the first group applies, so its "s" rule is skipped; later groups still try.
    ASSERT_GE(glass.size(), 2u);
    // The unchanged word comes first, ahead of every stripped form.
    EXPECT_EQ(glass[0], "glass");
    EXPECT_EQ(glass[1], "glaxxjxxj");
    // The same stem is offered once for each group that produces it, without removing duplicates,
    // so a new group that strips "s" would change this count.
    EXPECT_EQ(std::count(glass.begin(), glass.end(), "glas"), 5) << "groups 2, 3, 4, 5 and 9, not group 1";

    SpeedCallback fast(85);
    // At speed 85 no prefix is tried and just the word itself remains.
    EXPECT_EQ(Keys(Prefix_EX_RewriterRuleSet(), "restart", &fast), std::vector<std::string>{"restart"});
    SpeedCallback medium(40);
    // At the same speed of 40 the text of several words gets no prefix candidates, while the
    // single word "restart" does.
    EXPECT_EQ(Keys(Prefix_EX_RewriterRuleSet(), "re start it now", &medium).size(), 1u);
    EXPECT_GT(Keys(Prefix_EX_RewriterRuleSet(), "restart", &medium).size(), 1u);

    // These rules work on the first word of a phrase, so a lone word stays as it is; in "runs
    // away" just "runs" is stripped and the rest is kept.
    EXPECT_EQ(Keys(FirstWordSuffix_EX_RewriterRuleSet(), "runs"), std::vector<std::string>{"runs"});
    const std::vector<std::string> phrase = Keys(FirstWordSuffix_EX_RewriterRuleSet(), "runs away");
    EXPECT_EQ(phrase, (std::vector<std::string>{"runs away", "run away"}));
}

TEST(AffixRules, NextMatchingPatternWalksPrefixesThenSuffixes) {
    // The cursor carries the position in the tables from call to call, so it must start at 0 and
    // be left alone between calls.
    int cursor = 0;
    char stem[AffixPattern::kStemSize];
    const AffixActionRule* action = nullptr;
    std::vector<std::string> stems;
    // An empty stem marks the end of the walk, which is why the call stands both in the loop's
    // start and in its step.
    for (ApplyNextMatchingPattern(&cursor, "Macdonalds", stem, &action); stem[0];
         ApplyNextMatchingPattern(&cursor, "Macdonalds", stem, &action))
        stems.push_back(stem);
    ASSERT_GE(stems.size(), 3u);
    // One prefix match can be reported more than once, with the same stem but a different action.
    EXPECT_EQ(stems[0], "Donalds");  // action 6
    EXPECT_EQ(stems[1], "Donalds");  // action 7, the missing-word one
    EXPECT_EQ(stems[2], "Macdonald");
    EXPECT_TRUE(AffixActions()[7].IsMissingWordAction());
}

TEST(AffixRules, ViewDerivesEntriesFromStems) {
    Dictionary_EX_Temporary wrapped = SmallDictionary();
    RewritingDictionary_EX view(wrapped);

    std::vector<Entry_EX> found;
    for (auto it = view.Lookup("restart"); !it.IsAtEnd(); ++it) found.push_back(*it);
    bool sawRe = false;
    for (const Entry_EX& entry : found) {
        // Derived entries carry the word that was looked up, not the stem "start" they were built
        // from.
        EXPECT_EQ(entry.GetSrcText(), "restart");
        for (auto f = entry.GetFinePOSIterator(); !f.IsAtEnd(); ++f) {
            for (auto p = (*f).GetParaphraseIterator(); !p.IsAtEnd(); ++p) {
                // Other rules may also derive entries for this word, so they are passed over;
                // sawRe then proves that the wanted one was really met.
                if ((*p).GetCookedTranslation() != WideToSJIS(L"{再び}{始め}-")) continue;
                sawRe = true;
                // The verb's own value is 0, so this is the rule's adjustment alone.
                EXPECT_EQ((*f).GetPValue(), -6144);
                EXPECT_EQ((*f).GetFinePOS(), FindPOS_E_Source("VT01"));
            }
        }
    }
    EXPECT_TRUE(sawRe);

    // The suffix case: "king" is found as the stem of "kingdom", and the suffix's Japanese follows
    // the noun's. The value is 100 - 6144 = -6044.
    bool sawKingdom = false;
    for (auto it = view.Lookup("kingdom"); !it.IsAtEnd(); ++it)
        for (auto f = (*it).GetFinePOSIterator(); !f.IsAtEnd(); ++f)
            for (auto p = (*f).GetParaphraseIterator(); !p.IsAtEnd(); ++p)
                if ((*p).GetCookedTranslation() == WideToSJIS(L"{王}{王国}")) {
                    sawKingdom = true;
                    EXPECT_EQ((*f).GetPValue(), 100 - 6144);
                }
    EXPECT_TRUE(sawKingdom);
}

TEST(AffixRules, AcceptorRefusesShortHeadwordsUserEntriesAndFailingFilters) {
    AffixEntryAcceptorRep acceptor("restart", AffixActions()[117 + 6 + 1]);  // "re" over VT01
    Dictionary_EX_Temporary rewritten;
    Dictionary_EX_Temporary user = SmallDictionary(10000);
    Entry_EX entry = *user.Lookup("start");
    // The entry has the headword and verb class that succeed in the view test, so its dictionary's
    // identifier is what gets it refused.
    EXPECT_FALSE(acceptor.Accept(&entry, rewritten));

    Dictionary_EX_Temporary system;
    system.SetID(1);
    FinePOS_EX shortOne = system.CreateNewEntry("go").CreateNewFinePOS();
    // The verb class fits the action, leaving the two-letter headword as the reason for refusal.
    shortOne.SetFinePOS(FindPOS_E_Source("VT01"));
    Entry_EX tiny = *system.Lookup("go");
    EXPECT_FALSE(acceptor.Accept(&tiny, rewritten));

    // Action 2 wants a noun whose first slot ends in 2 at position 12: the plain noun fails,
    // the marked one is derived.
    Entry_EX cat = system.CreateNewEntry("cat");
    FinePOS_EX plain = cat.CreateNewFinePOS();
    plain.SetFinePOS(FindPOS_E_Source("N"));
    FeatureSets_E_Source sets;
    // Position 12 counts from 1: it holds M here and 2 in the marked noun, and the two strings are
    // otherwise the same.
    sets.Set(0, "SSSC1101110M00_");
    plain.SetFeatureSets(sets);
    FinePOS_EX marked = cat.CreateNewFinePOS();
    marked.SetFinePOS(FindPOS_E_Source("N"));
    sets.Set(0, "SSSC1101110200_");
    marked.SetFeatureSets(sets);
    AffixEntryAcceptorRep plural("cats", AffixActions()[2]);
    // Accept rewrites the entry it is given when it succeeds, so it gets a separate variable.
    Entry_EX found = cat;
    ASSERT_TRUE(plural.Accept(&found, rewritten));
    EXPECT_EQ(found.GetSrcText(), "cats");
    int count = 0;
    for (auto f = found.GetFinePOSIterator(); !f.IsAtEnd(); ++f) {
        ++count;
        // The derived part of speech carries the feature set of the action, which differs from
        // that of either noun.
        EXPECT_STREQ((*f).GetFeatureSets().Get(0), "CCCC1100203200_");
    }
    // Exactly one shows that the plain noun was dropped, and that the loop above ran at all.
    EXPECT_EQ(count, 1);
}

// The matcher finds every pattern that gives a word a stem and, but for a suffix's repeated
// letter class and the stem's limits, no other: for every table and a spread of words (case,
// letter classes, short words, bytes above ASCII, a word that is all pattern).
TEST(AffixRules, MatcherFindsThePatternsThatFit) {
    // The escape \xa0 ends at the "s" because that is no hexadecimal digit; a letter from a to f
    // there would be read as part of it.
    const std::vector<std::string> words = {"Autoconfigure", "MacDonald", "mcgill", "reexamine", "REWRITE",
                                            "boys", "Boys", "wolves", "kingdom", "Picturesque", "clockwise",
                                            "worldwide", "KINGDOM", "kisses", "analyses", "s", "", "\x82\xa0s", "Days",
                                            "re", "dom", "pays", "BUZZES", "Theses"};
    struct Table {
        const AffixPattern* patterns;
        int count;
    };
    for (const Table& table : {Table{PrefixPatterns(), kPrefixPatternCount}, Table{SuffixPatterns(), kSuffixPatternCount},
                               Table{FirstWordSuffixPatterns(), kFirstWordSuffixPatternCount}}) {
        const AffixMatcher& matcher = MatcherOf(table.patterns);
        for (const std::string& word : words) {
            const AffixMatches matches = matcher.Match(word.c_str(), word.size());
            // Next gives the first match at or after its argument, or -1, so asking from the
            // table's end must find nothing.
            EXPECT_EQ(matches.Next(table.count), -1);
            for (int n = 0; n < table.count; ++n) {
                const AffixPattern& pattern = table.patterns[n];
                char stem[AffixPattern::kStemSize];
                const bool applies = pattern.Apply(stem, word.c_str());
                // A pattern fits when the word ends (or starts) with its letters, without case.
                const std::string letters = pattern.pattern;
                // This also guards the subtraction below: with a word shorter than the pattern,
                // word.size() - letters.size() would wrap round.
                bool fits = word.size() >= letters.size();
                for (std::size_t i = 0; fits && i < letters.size(); ++i) {
                    // A prefix is compared from the start and a suffix from the end: for "kingdom"
                    // and "dom" the first index is 7 - 3 = 4. The unsigned cast is needed because
                    // tolower is undefined for negative values, which bytes above ASCII can be.
                    const char w = static_cast<char>(
                        std::tolower(static_cast<unsigned char>(word[pattern.prefix ? i : word.size() - letters.size() + i])));
                    const char p = letters[i];
                    // strchr also finds the terminating null, hence the extra test for 0. The
                    // letter y counts as a vowel here.
                    const bool vowel = std::strchr("aeiouy", w) != nullptr && w != 0;
                    const bool letter = w >= 'a' && w <= 'z';
                    // Upper-case letters in a pattern stand for classes, V and W for a vowel, C
                    // and D for a consonant; other characters match themselves.
                    if (p == 'V' || p == 'W') fits = vowel;
                    else if (p == 'C' || p == 'D') fits = letter && !vowel;
                    else fits = w == p;
                }
                // Next(n) returns n itself exactly when pattern n matched, which turns the search
                // into a test of one pattern.
                EXPECT_EQ(matches.Next(n) == n, fits) << "pattern " << pattern.pattern << " on " << word;
                // The check goes one way: a pattern that applies must fit, but one that fits may
                // still not apply, as when "re" is the whole word and no stem is left.
                if (applies) {
                    EXPECT_TRUE(fits) << "pattern " << pattern.pattern << " on " << word;
                }
            }
        }
    }
}

// The Japanese that prefixes and suffixes add is Shift-JIS script in braces, like the cooked
// translations it joins: "reopen" read as "re" + "open" is 再び開く, never UTF-8 bytes read as
// Shift-JIS.
TEST(AffixRules, DerivedJapaneseIsInTheEnginesInternalForm) {
    // The script is in braces, "k" is the verb's stem consonant in romaji and the hyphen is the
    // inflection boundary. Prefix text goes before all of this and suffix text after it, even
    // after the hyphen.
    const std::string open = WideToSJIS(L"{開}k-");
    const struct {
        int action;
        std::wstring expected;
    } cases[] = {
        {117 + 6 + 1, L"{再び}{開}k-"},  // "re" before a verb
        {235 + 6, L"{再}{開}k-"},        // "re" before a noun
        {130 + 6 + 1, L"{前もって}{開}k-"},
        {242, L"{開}k-{王国}"},          // "-dom"
        {243, L"{開}k-{風}"},            // "-ish"
        {246, L"{開}k-{全体}"},
    };
    for (const auto& c : cases) {
        const std::string derived = AffixActions()[c.action].GetDerivedJ(open, "word", "word");
        EXPECT_EQ(SJISToWide(derived), c.expected) << c.action;
        // Comparing the bytes as well catches text that decodes to the right characters but is not
        // encoded the way the engine writes it.
        EXPECT_EQ(derived, WideToSJIS(c.expected)) << c.action;
    }
    for (int i = 0; i < kAffixActionCount; ++i) {
        const std::string derived = AffixActions()[i].GetDerivedJ(open, "word", "word");
        // Runs over every action, not just the sampled ones: bytes that are not proper Shift-JIS
        // would be unlikely to survive decoding and encoding unchanged.
        EXPECT_EQ(WideToSJIS(SJISToWide(derived)), derived) << i;
        const std::wstring wide = SJISToWide(derived);
        // Unequal counts would mean an action left a braced part open or closed one too many.
        EXPECT_EQ(std::count(wide.begin(), wide.end(), L'{'), std::count(wide.begin(), wide.end(), L'}')) << i;
    }
}
