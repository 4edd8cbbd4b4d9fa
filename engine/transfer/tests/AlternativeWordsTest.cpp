/*
 * Builds small English-Japanese lexicons in memory and checks which alternative translations are
 * offered for a word in a translated sentence, and in what order. A typical test adds words,
 * paraphrases and particles to its own Lexicon, then passes the dictionaries, the English word,
 * the Japanese text and a DICT_SOURCE to Build. It then checks the ordered reports and the set
 * behind them. The lexicon has to be complete before Build runs, since the look-up works on what
 * it holds then. Other tests call the helpers directly: sorting, particle matching, part-of-speech
 * mapping, matching further occurrences, and the peek and poke functions.
 */
#include "engine/transfer/AltWordInflection.h"
#include "engine/transfer/AlternativeWords.h"
#include "engine/transfer/tests/AltWordTestLexicon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace altword_test;

namespace {

// run with three readings and its forms.
struct RunLexicon {
    // Must stay the first member: members are initialised in declaration order, run is made from
    // lexicon, and the paraphrases and forms below are made from run.
    Lexicon lexicon{1};
    FinePOS_EX run = lexicon.Word("run", "VT01", "B0M");
    Paraphrase_EX hashiru = Lexicon::Tr(run, "{走}r-", "VCr");
    Paraphrase_EX keiei = Lexicon::Tr(run, "{経営}s-", "Vsus");
    Paraphrase_EX unei = Lexicon::Tr(run, "{運営}s-", "Vsus");
    FinePOS_EX runs = lexicon.Form("runs", run, "R3S");
    FinePOS_EX ran = lexicon.Form("ran", run, "P0M");
    FinePOS_EX running = lexicon.Form("running", run, "G0M");

    std::vector<Dictionary_EX> Dictionaries() const { return {lexicon.Dictionary()}; }
    static DICT_SOURCE RanSource() { return SourceOf("VCr", 3, "VT01"); }  // 走 and r: 3 bytes
};

}  // namespace

TEST(AlternativeWordSet, ReportsTheCurrentTranslationFirstThenTheOthersByTheirJapanese) {
    RunLexicon words;
    Built built = Build(words.Dictionaries(), "ran", "走った", RunLexicon::RanSource());
    // 運 (0x895E) sorts before 経 (0x8C6F) in Shift-JIS.
    EXPECT_EQ(built.Translations(), (std::vector<std::string>{"走る", "運営する", "経営する"}));
    // Compares the paraphrase handle as well as the text, because two dictionary records can yield
    // the same Japanese.
    EXPECT_TRUE(built.reports[0].choice.paraphrase == words.hashiru);
    EXPECT_EQ(built.reports[0].id, 1);
    EXPECT_FALSE(built.reports[0].user);
    EXPECT_EQ(built.reports[0].udpos, (UDPOS{4, 1, 1, 0, 0}));  // a transitive verb's past form
    EXPECT_EQ(built.set->inflectPattern, 1);                   // Past
    // The set keeps its Japanese in Shift-JIS, so it is converted before being compared with the
    // UTF-8 literals here.
    EXPECT_EQ(Utf8(built.set->baseForm), "走る");
    EXPECT_TRUE(built.set->tail.empty());
    // The English forms the set stands for, the sentence's first.
    EXPECT_EQ(built.set->surfaceForms.front(), "ran");
    // Just the front position is fixed; the other forms may stand anywhere in the list, so each is
    // searched for.
    for (const char* form : {"run", "runs", "running"})
        EXPECT_NE(std::find(built.set->surfaceForms.begin(), built.set->surfaceForms.end(), form),
                  built.set->surfaceForms.end()) << form;
}

TEST(AlternativeWordSet, IsBuiltTheSameWayEveryTime) {
    // Post-edit records and learning requests name an alternative by its place in the order.
    RunLexicon words;
    Built first = Build(words.Dictionaries(), "ran", "走った", RunLexicon::RanSource());
    Built second = Build(words.Dictionaries(), "ran", "走った", RunLexicon::RanSource());
    // Must stop the test on a mismatch, because the loop indexes the second list with the first
    // list's length.
    ASSERT_EQ(first.reports.size(), second.reports.size());
    for (std::size_t k = 0; k < first.reports.size(); ++k)
        EXPECT_TRUE(first.reports[k].choice.paraphrase == second.reports[k].choice.paraphrase) << k;
}

TEST(AlternativeWordSet, SameReadingTwiceIsReportedOnceWithTheOtherBehindIt) {
    RunLexicon words;
    // Has the same Japanese and verb class as words.keiei, so the two merge into one entry. It is
    // added before Build so that the look-up finds both.
    Paraphrase_EX again = Lexicon::Tr(words.run, "{経営}s-", "Vsus", -100);
    Built built = Build(words.Dictionaries(), "run", "走る", SourceOf("VCr", 3, "VT01"));
    EXPECT_EQ(built.Translations(), (std::vector<std::string>{"走る", "運営する", "経営する"}));
    // Searches set->entries, not the reports, because the merged reading hangs on the entry's
    // piggybacked list. Matching by handle also proves that keiei is the one in front and the
    // later record the one behind it.
    auto reported = std::find_if(built.set->entries.begin(), built.set->entries.end(),
                                 [&](const ALTWORD_ENTRY& e) { return e.choice.paraphrase == words.keiei; });
    ASSERT_NE(reported, built.set->entries.end());
    ASSERT_EQ(reported->piggybacked.size(), 1u);
    EXPECT_TRUE(reported->piggybacked[0].paraphrase == again);
}

TEST(AlternativeWordSet, TheCurrentEntryIsTheLongestSharedStart) {
    Lexicon lexicon;
    FinePOS_EX bank = lexicon.Word("bank", "N", "S3");
    Lexicon::Tr(bank, "{銀行員}", "N");
    Lexicon::Tr(bank, "{銀行}", "N");
    Lexicon::Tr(bank, "{土手}", "N");
    std::vector<Dictionary_EX> dictionaries{lexicon.Dictionary()};
    // When the sentence shares nothing with any reading, look-up order decides. That order is read
    // from the iterator here, so the test does not depend on it matching the order of insertion.
    const std::string firstLookedUp = Utf8((*bank.GetParaphraseIterator()).GetRawTranslation());
    std::vector<std::string> others{"銀行", "銀行員", "土手"};  // in Shift-JIS order
    // Moves the first looked-up reading to the front and leaves the other two in Shift-JIS order.
    // If 土手 came first, the list would become 土手, 銀行, 銀行員.
    others.erase(std::find(others.begin(), others.end(), firstLookedUp));
    others.insert(others.begin(), firstLookedUp);
    struct Case {
        const char* sentence;
        std::vector<std::string> expected;
    } cases[] = {
        // Identical beats a longer text that begins the same way.
        {"銀行", {"銀行", "銀行員", "土手"}},
        // Nothing shares a byte: the first in look-up order.
        {"岸", others},
    };
    for (const Case& c : cases) {
        // The source stays the same for both cases, so the sentence text alone changes which entry
        // becomes the current one.
        Built built = Build(dictionaries, "bank", c.sentence, SourceOf("N", 4, "N"));
        EXPECT_EQ(built.Translations(), c.expected) << c.sentence;
    }
}

TEST(AlternativeWordSet, ParticlesOfTheCurrentEntryDecideWhichOthersStay) {
    Lexicon lexicon;
    FinePOS_EX lookAfter = lexicon.Word("look", "VT01", "B0M", "after");
    Lexicon::Tr(lookAfter, "{世話}s-", "Vsus");
    Lexicon::Tr(lookAfter, "{面倒}wo{見}-", "VV");
    FinePOS_EX lookUpTo = lexicon.Word("look", "VT01", "B0M", "up_to");
    Lexicon::Tr(lookUpTo, "{尊敬}s-", "Vsus");
    FinePOS_EX look = lexicon.Word("look", "VT01", "B0M");
    Lexicon::Tr(look, "{見}-", "VV");
    std::vector<Dictionary_EX> dictionaries{lexicon.Dictionary()};

    // With particles: alternatives whose particles follow the current ones stay, before the
    // plain readings; "look up to" does not fit "look after".
    Built withParticles = Build(dictionaries, "look", "世話する", SourceOf("Vsus", 5, "VT01"));
    // Particles rank ahead of the Japanese text: by Shift-JIS alone 見る (0x8CA9) would come before
    // 面倒を見る (0x96CA), but it has no particles and goes last. The source length 5 is two kanji of 2
    // bytes each plus the stem letter s.
    EXPECT_EQ(withParticles.Translations(), (std::vector<std::string>{"世話する", "面倒を見る", "見る"}));
    EXPECT_EQ(withParticles.reports[0].withParticles, "look after");

    // Without particles every reading with particles goes.
    Built plain = Build(dictionaries, "look", "見る", SourceOf("VV", 2, "VT01"));
    // One reading is left of the four in the dictionary, even though 世話する and 面倒を見る belong to the
    // same English word.
    EXPECT_EQ(plain.Translations(), (std::vector<std::string>{"見る"}));
}

TEST(AlternativeWordSet, EntriesWithParticlesFollowTheCurrentParticlesInOrder) {
    Lexicon lexicon;
    FinePOS_EX putUpWith = lexicon.Word("put", "VT01", "B0M", "up", "with");
    Lexicon::Tr(putUpWith, "{我慢}s-", "Vsus");
    Lexicon::Tr(putUpWith, "{辛抱}s-", "Vsus");
    FinePOS_EX putWith = lexicon.Word("put", "VT01", "B0M", "with");
    Lexicon::Tr(putWith, "{合}w-", "VCw");
    FinePOS_EX putUp = lexicon.Word("put", "VT01", "B0M", "up");
    Lexicon::Tr(putUp, "{泊}me-", "VV");
    std::vector<Dictionary_EX> dictionaries{lexicon.Dictionary()};
    // Sorted by Japanese alone, the three alternatives would come out exactly reversed: 合う
    // (0x8D87), 辛抱する (0x9068), 泊める (0x9491). The expected order can therefore come from the
    // particles alone.
    Built built = Build(dictionaries, "put", "我慢する", SourceOf("Vsus", 5, "VT01"));
    // "up" ends where "up with" goes on; "with" alone skips "up".
    EXPECT_EQ(built.Translations(), (std::vector<std::string>{"我慢する", "泊める", "辛抱する", "合う"}));
}

TEST(AlternativeWordSet, AnAltOnlyReadingLosesToTheSameReadingOfTheSameDictionary) {
    Lexicon lexicon;
    FinePOS_EX bank = lexicon.Word("bank", "N", "S3");
    Lexicon::Tr(bank, "{銀行}", "N");
    Paraphrase_EX altOnly = Lexicon::Tr(bank, "{土手}", "N");
    altOnly.SetAltOnly(true);
    // A second entry for the same word and category, so that 土手 is found twice in one dictionary,
    // first as alt-only and then as a plain reading.
    FinePOS_EX bank2 = lexicon.Word("bank", "N", "S3");
    Paraphrase_EX plain = Lexicon::Tr(bank2, "{土手}", "N");
    std::vector<Dictionary_EX> dictionaries{lexicon.Dictionary()};
    Built built = Build(dictionaries, "bank", "銀行", SourceOf("N", 4, "N"));
    ASSERT_EQ(built.Translations(), (std::vector<std::string>{"銀行", "土手"}));
    // Both records read 土手, so the text check above cannot tell which one won; the handle can.
    EXPECT_TRUE(built.reports[1].choice.paraphrase == plain);
}

TEST(AlternativeWordSet, ReportsEnabledStateAndLearningValue) {
    RunLexicon words;
    // Learning values belong to a pair of word and paraphrase and are set before Build. With -1
    // the reading is still reported, but as disabled; with 0.25 it stays enabled and the value is
    // passed through.
    words.lexicon.Learning().SetLearningValue(words.run, words.keiei, -1.0f);
    words.lexicon.Learning().SetLearningValue(words.run, words.unei, 0.25f);
    Built built = Build(words.Dictionaries(), "run", "走る", SourceOf("VCr", 3, "VT01"));
    ASSERT_EQ(built.reports.size(), 3u);
    EXPECT_EQ(built.reports[1].translation, "運営する");
    EXPECT_EQ(built.reports[1].enabled, kParaphraseEnabled);
    EXPECT_FLOAT_EQ(built.reports[1].learningValue, 0.25f);
    EXPECT_EQ(built.reports[2].translation, "経営する");
    EXPECT_EQ(built.reports[2].enabled, kParaphraseDisabled);
}

TEST(AlternativeWordSet, SetsWithoutEntries) {
    RunLexicon words;
    // Each row gives a different reason for finding nothing. In the third, for instance, the
    // source says noun while run was entered as a verb.
    struct Case {
        const char* name;
        const char* word;
        DICT_SOURCE source;
    } cases[] = {
        {"suppressed Japanese", "ran", DICT_SOURCE{0, 0, 0, 0, 0, 2, 0, RunLexicon::RanSource().englishPos, 0}},
        {"unknown word", "florbs", SourceOf("VCr", 3, "VT01")},
        {"another gross class", "ran", SourceOf("N", 3, "N")},
        {"no English POS", "ran", DICT_SOURCE{}},
    };
    for (const Case& c : cases) {
        Built built = Build(words.Dictionaries(), c.word, "走った", c.source);
        // A set object comes back even when there is nothing to offer, so an empty result shows in
        // the reports and not as a null set.
        ASSERT_NE(built.set, nullptr) << c.name;
        EXPECT_TRUE(built.reports.empty()) << c.name;
    }
    // Freeing a null pointer has to be harmless; the test passes this line simply by returning
    // from it.
    FreeTranslations(nullptr);
}

TEST(AlternativeWordSet, SortingIsAStrictWeakOrderWhateverTheInputOrder) {
    // Particle lists that do not fit the current entry's words cannot be told apart by where
    // their words fall; they still come out in one order, by their Japanese, whatever order the
    // look-up found them in.
    Lexicon lexicon;
    FinePOS_EX finePOS = lexicon.Word("put", "VT01", "B0M");
    // Makes an entry by hand, without a look-up. The particle offset is 4 because "put " takes
    // four characters, so the particles start at index 4; an entry without particles keeps the
    // default fields.
    auto entry = [&](const char* particles, const char* japanese) {
        ALTWORD_ENTRY e(POSAndParaphrase{finePOS, Lexicon::Tr(finePOS, japanese, "VV")});
        e.translation = Sjis(japanese);
        if (*particles) {
            e.wordWithParticles = std::string("put ") + particles;
            e.particleOffset = 4;
        }
        return e;
    };
    std::vector<BestMatch_t> list{{0, {"up", "with"}}};
    // The kana show the rule at work. あ, い and う have particles that do not fit "up with", so they
    // come first in text order. え, か and き fit it and follow by where their words fall. お sorts
    // before か as text, yet comes last because it has no particles.
    const std::vector<ALTWORD_ENTRY> input{entry("off", "あ"), entry("out", "い"), entry("off", "う"),
                                           entry("up", "え"),  entry("", "お"),    entry("up with", "か"),
                                           entry("with", "き")};
    // Entries that fit no best match compare below those that do, as their index -1 does.
    const std::vector<std::string> expected{"あ", "い", "う", "え", "か", "き", "お"};
    std::vector<std::size_t> order(input.size());
    // Starts from ascending order because next_permutation stops after the last arrangement; from
    // here the loop covers all 7! = 5040 input orders, including the first, thanks to the
    // do-while.
    std::iota(order.begin(), order.end(), 0);
    do {
        // Filled afresh for each order, since the sort rearranges the vector in place.
        std::vector<ALTWORD_ENTRY> entries;
        for (std::size_t k : order) entries.push_back(input[k]);
        SortAltWordEntries(&entries, list);
        std::vector<std::string> texts;
        for (const ALTWORD_ENTRY& e : entries) texts.push_back(Utf8(e.translation));
        ASSERT_EQ(texts, expected);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(AlternativeWordSet, TokensAndParticleSubsets) {
    // Runs of spaces and tabs count as one separator, and blanks at either end yield no empty
    // tokens.
    EXPECT_EQ(GetTokens("  up  with\tit "), (std::vector<std::string>{"up", "with", "it"}));
    EXPECT_TRUE(GetTokens("   ").empty());
    // Particles fit a match when they occur in its list in the same order, with gaps allowed:
    // "with" fits {up, with} by skipping "up". Empty particles fit both matches and the first is
    // returned; -1 means that none fits.
    std::vector<BestMatch_t> list{{0, {"out", "of"}}, {1, {"up", "with"}}};
    EXPECT_EQ(FindBestMatchWhichParticlesAreASubsetOf("up with", list), 1);
    EXPECT_EQ(FindBestMatchWhichParticlesAreASubsetOf("with", list), 1);
    EXPECT_EQ(FindBestMatchWhichParticlesAreASubsetOf("with up", list), -1);  // order matters
    EXPECT_EQ(FindBestMatchWhichParticlesAreASubsetOf("", list), 0);
    EXPECT_EQ(FindBestMatchWhichParticlesAreASubsetOf("out", {}), -1);
}

TEST(AlternativeWordSet, UserDictionaryPOSOfFinePOSes) {
    Lexicon lexicon;
    // The second number of the result follows the first letter of fs0: S and P give 0 and 1 for
    // nouns, and B, P, E, R and G give 0 to 4 for verbs. For PREP the place of the 1 in fs1
    // decides the fourth number: "0001" gives 1 and "00001" gives 2. Without such a mark a
    // preposition maps to all zeros.
    struct Case {
        const char* category;
        const char* fs0;
        const char* fs1;
        UDPOS expected;
    } cases[] = {
        {"N", "S3", "", {3, 0, 0, 0, 0}},
        {"N", "P3", "", {3, 1, 0, 0, 0}},
        {"VT01", "B0M", "", {4, 0, 1, 0, 0}},  // filed as a transitive verb
        {"VT01", "P0M", "", {4, 1, 1, 0, 0}},
        {"VT01", "E0M", "", {4, 2, 1, 0, 0}},
        {"VT01", "R3S", "", {4, 3, 1, 0, 0}},
        {"VT01", "G0M", "", {4, 4, 1, 0, 0}},
        {"ADJ", "", "", {1, 0, 0, 0, 1}},
        {"ADV", "", "", {2, 0, 0, 0, 0}},
        {"PREP", "", "0001", {6, 0, 0, 1, 0}},
        {"PREP", "", "00001", {6, 0, 0, 2, 0}},
        {"PREP", "", "", {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(POSToEType(lexicon.Word("w", c.category, c.fs0, c.fs1)), c.expected) << c.category << " " << c.fs0;
}

TEST(AlternativeWordSet, AnotherOccurrenceOfTheWord) {
    RunLexicon words;
    Built built = Build(words.Dictionaries(), "running", "走っている", SourceOf("VCr", 3, "VT01"));
    const DICT_SOURCE source = RunLexicon::RanSource();
    // Case: a capitalised occurrence passes only without exactCase.
    EXPECT_TRUE(CAltWordReplaceMatch("Running", Sjis("走って"), source, false, false, nullptr, built.set));
    EXPECT_FALSE(CAltWordReplaceMatch("Running", Sjis("走った"), source, false, true, nullptr, built.set));
    // Another form of the word, with the same dictionary form, is recorded once.
    const std::size_t known = built.set->inflections.size();
    // The call changes the set as well as answering: the first match of this form appends an
    // inflection with pattern 1, the past. The count is therefore taken before it, and the
    // repeated call below must leave it alone.
    EXPECT_TRUE(CAltWordReplaceMatch("ran", Sjis("走った"), source, false, false, nullptr, built.set));
    EXPECT_EQ(built.set->inflections.size(), known + 1);
    EXPECT_EQ(built.set->inflections.back().pattern, 1);
    EXPECT_TRUE(CAltWordReplaceMatch("ran", Sjis("走った"), source, false, false, nullptr, built.set));
    EXPECT_EQ(built.set->inflections.size(), known + 1);
    // Another dictionary form only when asked to ignore it; a word the set does not stand for never.
    EXPECT_FALSE(CAltWordReplaceMatch("ran", Sjis("歩いた"), SourceOf("VCk", 3, "VT01"), false, false, nullptr, built.set));
    EXPECT_TRUE(CAltWordReplaceMatch("ran", Sjis("歩いた"), SourceOf("VCk", 3, "VT01"), true, false, nullptr, built.set));
    EXPECT_FALSE(CAltWordReplaceMatch("walked", Sjis("走った"), source, false, false, nullptr, built.set));

    // The quick match sees no text, just the source. VCk passes here although the full match above
    // refuses it, so a true result still needs the full match. The flag lets even a noun source
    // through.
    EXPECT_TRUE(CAltWordReplaceQuickMatch(SourceOf("VCk", 3, "VT01"), false, built.set));
    EXPECT_FALSE(CAltWordReplaceQuickMatch(SourceOf("N", 3, "N"), false, built.set));
    EXPECT_TRUE(CAltWordReplaceQuickMatch(SourceOf("N", 3, "N"), true, built.set));
}

TEST(AlternativeWordSet, PeekWritesNothingOnStandardOutput) {
    RunLexicon words;
    Built built = Build(words.Dictionaries(), "ran", "走った", RunLexicon::RanSource());
    // Overwrites the pattern and tail that Build worked out, giving the peek below known values to
    // print.
    PokeAWSet(built.set, 3, "te");
    EXPECT_EQ(built.set->inflectPattern, 3);
    EXPECT_EQ(built.set->tail, "te");
    // Both captures have to start before PeekAWSet writes; reading a captured stream also ends its
    // capture.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PeekAWSet(built.set);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Inflect pattern 3\nTail is |te|\n");
    // A null tail clears the "te" stored above.
    PokeAWSet(built.set, -1, nullptr);
    EXPECT_TRUE(built.set->tail.empty());
}
