/*
 * Tests the rule sets that turn one look-up key into a series of candidate keys. Each candidate
 * carries an acceptor, which judges an entry found under that key and may replace the caller's
 * handle with a copy made in a separate rewritten dictionary. The tests pin the order of the
 * candidates, the length limit, the arithmetic of lowered PValues and the dictionary IDs that
 * change an acceptor's verdict. They also cover what happens during ApplyRule itself, namely
 * callbacks and trace output, and how handles share an acceptor until one is used.
 */
#include "engine/linguistics/HyphenZXJRewriters.h"
#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/linguistics/Morphology_EX.h"
#include "engine/linguistics/RewriteRules.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using Strings = std::vector<std::string>;

// Walks the iterator to its end and copies each key into a string, so the list does not depend on
// the results staying alive. Order is kept, since the tests compare it.
Strings keys(ForwardIterator<RuleApplicationResult<Entry_EX>> it) {
    Strings found;
    for (; !it.IsAtEnd(); ++it) found.emplace_back((*it).GetKey());
    return found;
}

template <class Rep>
bool acceptorIs(const RuleApplicationResult<Entry_EX>& result) {
    // The pointer form of dynamic_cast gives null for another type, so a mismatch reads as false
    // and does not throw.
    return dynamic_cast<const Rep*>(result.GetAcceptor().GetRep()) != nullptr;
}

TEST(MorphologyRuleSet, TheKeyFirstThenOneWordRewrittenAtATime) {
    sMemoizer.Forget();
    Morphology_E_Source_RewriterRuleSet rules;
    std::vector<RuleApplicationResult<Entry_EX>> results = collect(rules.ApplyRule("colour centre", nullptr));
    // One for the key and one for each of the two words that can change. Both changes are never
    // combined, so "color center" is not offered.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_STREQ(results[0].GetKey(), "colour centre");
    // The unchanged key gets the plain acceptor, while a rewritten one gets the acceptor that
    // lowers PValues.
    EXPECT_TRUE(acceptorIs<TrivialEntryAcceptor<Entry_EX>>(results[0]));
    EXPECT_STREQ(results[1].GetKey(), "color centre");
    EXPECT_STREQ(results[2].GetKey(), "colour center");
    EXPECT_TRUE(acceptorIs<PValueLoweringEntryAcceptor>(results[1]));

    // A key without words still comes back once, with its blanks untouched.
    EXPECT_EQ(keys(rules.ApplyRule("   ", nullptr)), Strings{"   "});
}

TEST(MorphologyRuleSet, CandidatesLongerThan255BytesAreDropped) {
    sMemoizer.Forget();
    Morphology_E_Source_RewriterRuleSet rules;
    // "colour" -> "color" is one byte shorter; "travelling" <-> "traveling" one byte either way.
    std::string fits = std::string(245, 'x') + " traveling";  // 255 bytes; the rewrite is 256
    // 245 + 1 + 9 makes 255 bytes, so the key stays; "travelling" would make 256, and that
    // candidate is left out whole, not cut.
    EXPECT_EQ(keys(rules.ApplyRule(fits.c_str(), nullptr)), Strings{fits});
    std::string shorter = std::string(244, 'x') + " traveling";  // the rewrite is exactly 255
    // 244 + 1 + 9 makes 254, and the extra letter brings the rewrite to 255, which is still
    // allowed: the limit is inclusive.
    EXPECT_EQ(keys(rules.ApplyRule(shorter.c_str(), nullptr)).size(), 2u);
}

TEST(CaseMatchingRuleSet, OneCandidateJudgedByTheLookupMatcher) {
    CaseMatchingAcceptor_EX_RewriterRuleSet rules;
    std::vector<RuleApplicationResult<Entry_EX>> results = collect(rules.ApplyRule("Apple", nullptr));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_STREQ(results[0].GetKey(), "Apple");

    Dictionary_EX_Temporary dictionary, rewritten;
    Entry_EX lower = addWord(dictionary, "apple"), upper = addWord(dictionary, "APPLE");
    // For the key "Apple" a lower-case headword passes and one all in capitals does not.
    EXPECT_TRUE(results[0].GetAcceptor().Accept(&lower, rewritten));
    EXPECT_FALSE(results[0].GetAcceptor().Accept(&upper, rewritten));
    // This acceptor only judges: the handle still names the entry it was given.
    EXPECT_EQ(lower.GetSrcText(), "apple");
}

// A source entry with fine POSes of the given PValues, each with one paraphrase.
Entry_EX sourceEntry(const Dictionary_EX& dictionary, const std::string& text, std::vector<std::int16_t> pValues) {
    Entry_EX entry = dictionary.CreateNewEntry(text);
    for (std::int16_t value : pValues) {
        FinePOS_EX finePOS = entry.CreateNewFinePOS();
        finePOS.SetPValue(value);
        // Set to something other than eIdiomNormal so that a test can see the copy being reset.
        finePOS.SetIdiomType(eIdiomAlmighty);
        // The text carries the PValue, for example "t100", so a paraphrase can be traced to its
        // fine POS after copying, even when the copy's PValue differs.
        finePOS.CreateNewParaphrase().SetCookedTranslation("t" + std::to_string(value));
    }
    return entry;
}

// Gives the values in the dictionary's own order; a caller that compares them as a list sorts them
// first.
std::vector<std::int16_t> pValuesOf(const Entry_EX& entry) {
    std::vector<std::int16_t> values;
    for (auto it = entry.GetFinePOSIterator(); !it.IsAtEnd(); ++it) values.push_back((*it).GetPValue());
    return values;
}

TEST(PValueLoweringAcceptor, CopiesTheEntryWithLoweredSaturatedPValues) {
    Dictionary_EX_Temporary system, rewritten;
    system.SetID(1);
    // Each value drops by 4096 and stops at -32768. So 32767 becomes 28671, 0 becomes -4096,
    // -28672 lands exactly on the floor, and -30000 would pass it and is held there.
    Entry_EX entry = sourceEntry(system, "cat", {-30000, 32767, 0, -28672});
    // Accept overwrites the handle it is given, so a second one is passed and entry goes on naming
    // the source for the later repeat.
    Entry_EX found = entry;
    EntryAcceptor<Entry_EX> acceptor(new PValueLoweringEntryAcceptor);
    ASSERT_TRUE(acceptor.Accept(&found, rewritten));
    EXPECT_EQ(found.GetDictionary().GetRep(), rewritten.GetRep());
    EXPECT_EQ(found.GetSrcText(), "cat");
    // The copy lists its fine POSes in its own dictionary's order; the values are what matter.
    std::vector<std::int16_t> lowered = pValuesOf(found);
    std::sort(lowered.begin(), lowered.end());
    EXPECT_EQ(lowered, (std::vector<std::int16_t>{-32768, -32768, -4096, 28671}));
    for (auto it = found.GetFinePOSIterator(); !it.IsAtEnd(); ++it) {
        EXPECT_EQ((*it).GetIdiomType(), eIdiomNormal);
        EXPECT_EQ(collect((*it).GetParaphraseIterator()).size(), 1u);
    }

    // Entries already rewritten are not taken again; a second rewrite reaching the same entry
    // adds its fine POSes to the same copy.
    EXPECT_FALSE(acceptor.Accept(&found, rewritten));
    Entry_EX again = entry;
    ASSERT_TRUE(acceptor.Accept(&again, rewritten));
    EXPECT_TRUE(again == found);
    // Four fine POSes from the first pass and four from the second, gathered in one copy.
    EXPECT_EQ(pValuesOf(again).size(), 8u);
}

TEST(PValueLoweringAcceptor, UserDictionariesAreRefusedTechnicalOnesCut) {
    // Shared by all the cases, so each uses its own headword; otherwise one copy could gather fine
    // POSes from several cases and spoil the counts.
    Dictionary_EX_Temporary rewritten;
    // The IDs sit on both sides of each boundary. 10000 and 30000 are refused while 9999 and 30001
    // pass; 100 and 997 keep 16 of 20 fine POSes while 99 and 998 keep all 20.
    struct Case {
        std::uint16_t id;
        bool accepted;
        std::size_t finePOSes;
    } cases[] = {{10000, false, 0}, {30000, false, 0}, {9999, true, 20}, {30001, true, 20},
                 {100, true, 16},   {997, true, 16},   {998, true, 20}, {99, true, 20}};
    for (const Case& c : cases) {
        Dictionary_EX_Temporary dictionary;
        dictionary.SetID(c.id);
        Entry_EX entry = sourceEntry(dictionary, "w" + std::to_string(c.id), std::vector<std::int16_t>(20, 0));
        EntryAcceptor<Entry_EX> acceptor(new PValueLoweringEntryAcceptor);
        EXPECT_EQ(acceptor.Accept(&entry, rewritten), c.accepted) << c.id;
        if (c.accepted) {
            EXPECT_EQ(pValuesOf(entry).size(), c.finePOSes) << c.id;
        }
    }
}

TEST(PValueLoweringAcceptor, AnInflectedFormTakesItsBaseFormIntoTheRewrittenDictionary) {
    Dictionary_EX_Temporary system, rewritten;
    Entry_EX base = sourceEntry(system, "go", {100});
    Entry_EX went = system.CreateNewEntry("went");
    // Has no paraphrase of its own, so a translation can only be reached through its base form.
    FinePOS_EX inflected = went.CreateNewFinePOS();
    inflected.SetBaseForm(*base.GetFinePOSIterator());

    Entry_EX found = went;
    EntryAcceptor<Entry_EX> acceptor(new PValueLoweringEntryAcceptor);
    ASSERT_TRUE(acceptor.Accept(&found, rewritten));
    FinePOS_EX copy = *found.GetFinePOSIterator();
    FinePOS_EX copiedBase = copy.GetBaseForm();
    EXPECT_EQ(copiedBase.GetOwningEntry().GetSrcText(), "go");
    // The base form is copied along with the entry; the link does not lead back into the system
    // dictionary.
    EXPECT_EQ(copiedBase.GetOwningEntry().GetDictionary().GetRep(), rewritten.GetRep());
    ASSERT_FALSE(copiedBase.GetParaphraseIterator().IsAtEnd());
    EXPECT_EQ((*copiedBase.GetParaphraseIterator()).GetCookedTranslation(), "t100");
}

TEST(HyphenRuleSet, JoinedAndSpacedFormsOfACompound) {
    HyphenRewriter_EX_RewriterRuleSet rules;
    // The key comes first, then the form with all its hyphens removed, then the one with blanks in
    // their place. A digit after the hyphen, or a hyphen at either end, leaves the key alone. A
    // zxqHYPHEN placeholder turns into a hyphen that is kept, so in the mixed key only the typed
    // one is joined or spaced.
    struct Case {
        const char* key;
        Strings expected;
    } cases[] = {
        {"well-known", {"well-known", "wellknown", "well known"}},
        {"x-ray-based", {"x-ray-based", "xraybased", "x ray based"}},
        {"covid-19", {"covid-19"}},
        {"well - known", {"well - known", "wellknown", "well known"}},
        {"pre-", {"pre-"}},
        {"well-known-", {"well-known-"}},
        {"-known", {"-known"}},
        {"tzxqHYPHENcell", {"t-cell"}},
        {"t-cellzxqHYPHENmediated", {"t-cell-mediated", "tcell-mediated", "t cell-mediated"}},
        {"plain", {"plain"}},
        {"\x83\x2D" "a", {"\x83\x2D" "a"}},  // the second byte of a double-byte character
    };
    for (const Case& c : cases) EXPECT_EQ(keys(rules.ApplyRule(c.key, nullptr)), c.expected) << c.key;
}

TEST(HyphenRuleSet, ATrailingHyphenMayJoinTheNextWord) {
    HyphenRewriter_EX_RewriterRuleSet rules;
    struct Case {
        const char* key;
        // Only a key whose sole hyphen is at its end reports a possible longer match; another
        // hyphen inside, as in "well-known-", prevents it.
        int calls;
    } cases[] = {{"pre-", 1}, {"well-known-", 0}, {"well-known", 0}, {"plain", 0}};
    for (const Case& c : cases) {
        CountingCallback callback;
        // The returned iterator is dropped unread, so the callback has to be told within
        // ApplyRule, not while candidates are walked.
        rules.ApplyRule(c.key, &callback);
        EXPECT_EQ(callback.fCalls, c.calls) << c.key;
    }
}

TEST(ZXJRuleSet, PlaceholdersBecomeTheirPunctuation) {
    ZXJRewriter_EX_RewriterRuleSet rules;
    // Placeholders are replaced wherever they occur, even inside a word or back to back, and
    // surrounding blanks stay. An unknown name such as zxjCR, or the zxq prefix, is left as it is.
    // The result takes the place of the key, so there is one candidate in each case.
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"azxjDASHb", "a--b"},
        {"zxjOPENQ hi zxjCLOSEQ", "\" hi \""},
        {"zxjBULLET zxjMINUS zxjPLUS", "* - +"},
        {"zxjDASHzxjDASH", "----"},
        {"azxjCR", "azxjCR"},
        {"zxqHYPHEN", "zxqHYPHEN"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(keys(rules.ApplyRule(c.key, nullptr)), Strings{c.expected}) << c.key;
}

TEST(RewriterTraces, WrittenOnlyWhenTheTraceIsSet) {
    std::ostringstream trace;
    // A global pointer to a local stream: it must be set back to null before the stream is
    // destroyed, or later look-ups would write through a dangling pointer.
    dictlookdump = &trace;
    HyphenRewriter_EX_RewriterRuleSet().ApplyRule("well-known", nullptr);
    ZXJRewriter_EX_RewriterRuleSet().ApplyRule("azxjDASH", nullptr);
    dictlookdump = nullptr;
    // There is one line per rewrite and none for the unchanged key, and the text is matched
    // exactly, down to the leading blank that only the hyphen lines have.
    EXPECT_EQ(trace.str(),
              " Hyphen rewriter from |well-known| to |wellknown|\n"
              " Hyphen rewriter from |well-known| to |well known|\n"
              "ZXJ rewriter from string |azxjDASH| to |a--|\n");
}

TEST(NotifyingAcceptor, TellsItsIteratorOnlyWhenNotified) {
    struct Iterator : AcceptanceNotified {
        void SetAccepted() override { accepted = true; }
        bool accepted = false;
    } iterator;
    // The acceptor gets only the address of the iterator, which is declared first and so outlives
    // it.
    EntryAcceptor<Entry_EX> acceptor(new NotifyingEntryAcceptorRep(&iterator));
    EntryAcceptor<Entry_EX> copy = acceptor;
    Dictionary_EX_Temporary dictionary;
    Entry_EX entry = addWord(dictionary, "k");
    EXPECT_TRUE(copy.Accept(&entry, dictionary));
    // Accepting an entry is not yet a notification; the flag changes only on the explicit call
    // below, which reaches the same iterator through a copy of the acceptor.
    EXPECT_FALSE(iterator.accepted);
    copy.NotifyAccepted();
    EXPECT_TRUE(iterator.accepted);
}

TEST(RuleHandles, CopiesShareUntilUsed) {
    RuleApplicationResult<Entry_EX> result("k", EntryAcceptor<Entry_EX>(new CaseMatchingAcceptor_EXRep("k")));
    RuleApplicationResult<Entry_EX> copy = result;
    EXPECT_EQ(copy.GetAcceptor().GetRep(), result.GetAcceptor().GetRep());
    Dictionary_EX_Temporary dictionary;
    Entry_EX entry = addWord(dictionary, "k");
    EXPECT_TRUE(copy.GetAcceptor().Accept(&entry, dictionary));
    // Using the copy gave it a rep of its own, so whatever Accept changes there cannot affect the
    // result it was copied from.
    EXPECT_NE(copy.GetAcceptor().GetRep(), result.GetAcceptor().GetRep());

    std::string longKey(300, 'k');
    // A longer key is cut to 255 bytes when the result is built, so 300 letters come back as 255.
    EXPECT_EQ(std::string(RuleApplicationResult<Entry_EX>(longKey.c_str()).GetKey()).size(), 255u);
}

}  // namespace
