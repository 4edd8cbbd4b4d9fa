// Archives, the process-wide matcher, and the memory look-up the translator makes for each
// sentence before it parses it.
#include "TmaTestSupport.h"

#include "engine/lookup/TBEDictionary.h"
#include "engine/lookup/TBE_Matcher.h"
#include "engine/lookup/TBE_SentenceLookup.h"

#include <gtest/gtest.h>

using namespace tmatest;

namespace {

using Matcher = MatcherTest;

// Copies the matcher's list in index order, so a test can compare membership and order in a single
// expectation.
std::vector<TBEDictionary*> Archives() {
    std::vector<TBEDictionary*> out;
    for (unsigned long i = 0; i < gTBE_Matcher.CountArchives(); ++i) out.push_back(gTBE_Matcher.GetArchive(i));
    return out;
}

}  // namespace

// The archives here are bare objects with no file behind them: registration and ordering work on
// the pointers alone.
TEST_F(Matcher, RegistrationKeepsOrderAndPriorityMovesArchives) {
    TBEDictionary a, b, c, stranger;
    gTBE_Matcher.Register(&a);
    gTBE_Matcher.Register(&b);
    // Registering an archive a second time neither adds a duplicate nor moves it: the list stays
    // a, b, c.
    gTBE_Matcher.Register(&a);
    gTBE_Matcher.Register(&c);
    EXPECT_EQ(Archives(), (std::vector<TBEDictionary*>{&a, &b, &c}));
    // The second argument is the wanted index. Index 0 moves c to the front and the others keep
    // their relative order; 7, past the end of a list of three, and -1 both put the archive last.
    gTBE_Matcher.SetPriority(&c, 0);
    EXPECT_EQ(Archives(), (std::vector<TBEDictionary*>{&c, &a, &b}));
    gTBE_Matcher.SetPriority(&c, 7);
    EXPECT_EQ(Archives(), (std::vector<TBEDictionary*>{&a, &b, &c}));
    gTBE_Matcher.SetPriority(&a, -1);
    EXPECT_EQ(Archives(), (std::vector<TBEDictionary*>{&b, &c, &a}));
    // An archive that was never registered is ignored by both calls; in particular, setting its
    // priority does not register it.
    gTBE_Matcher.SetPriority(&stranger, 0);
    gTBE_Matcher.Unregister(&stranger);
    EXPECT_EQ(Archives(), (std::vector<TBEDictionary*>{&b, &c, &a}));
    for (auto* d : {&b, &c, &a}) gTBE_Matcher.Unregister(d);
    EXPECT_EQ(gTBE_Matcher.CountArchives(), 0u);
    // Removing the last archive also gives back the list's storage, not just its elements.
    EXPECT_EQ(gTBE_Matcher.archives.Capacity(), 0u);
}

TEST_F(Matcher, RecordedMatchesKeepTheFirstBestInFront) {
    gTBE_Matcher.RegisterExt({{0, 1}}, 80);
    // A score equal to the best does not displace it: {0, 1} stays at index 0 and newBest reads 0
    // after this call.
    gTBE_Matcher.RegisterExt({{0, 2}}, 80);
    EXPECT_EQ(gTBE_Matcher.GetMatches(0), (std::vector<EXTENT>{{0, 1}}));
    EXPECT_EQ(gTBE_Matcher.newBest, 0);
    // 90 beats 80, so this match goes in front and the earlier two move back: index 0 scores 90
    // and index 2 scores 80.
    gTBE_Matcher.RegisterExt({{0, 3}}, 90);
    EXPECT_EQ(gTBE_Matcher.newBest, 1);
    EXPECT_EQ(gTBE_Matcher.maxScore, 90u);
    EXPECT_EQ(gTBE_Matcher.GetScores(0), 90u);
    EXPECT_EQ(gTBE_Matcher.GetScores(2), 80u);
    gTBE_Matcher.ClearMatches();
    // A match scoring 0 is recorded even with no extents, but does not count as a new best,
    // although the list was just cleared.
    gTBE_Matcher.RegisterExt({}, 0);
    EXPECT_EQ(gTBE_Matcher.newBest, 0);
    EXPECT_EQ(gTBE_Matcher.CountMatches(), 1u);
}

TEST_F(Matcher, ArchiveHandlesShareOneFileAndTheLastClosesIt) {
    auto first = Memory("share.tma", {Entry("Yes.", "hai")});
    {
        // Copying the handle shares the dictionary and raises the use count to 2. When the copy
        // goes out of scope the file must stay open, because first still holds it.
        TBE_Archive copy = first;
        EXPECT_EQ(copy.Get(), first.Get());
        EXPECT_EQ(first.UseCount(), 2);
    }
    EXPECT_TRUE(first->Ready());
    EXPECT_EQ(gTBE_Matcher.CountArchives(), 1u);
    std::vector<SimpleFileLock_*> locks;
    gTBE_Matcher.GetLockingInterfaces(&locks);
    EXPECT_EQ(locks.size(), 1u);
    // The right-hand side opens the same file while the old handle is still open; the assignment
    // then drops the last reference to the old dictionary. Opening alone does not register the new
    // one, so the count falls from 1 to 0.
    first = TBE_Archive(FFSSpec((dir / "share.tma").string()), kMinTBEDictionaryID, false);
    EXPECT_EQ(gTBE_Matcher.CountArchives(), 0u);  // the replaced one unregistered on closing
    EXPECT_THROW(TBE_Archive((dir / "missing.tma").string(), kMinTBEDictionaryID, false), FileException);
    {
        TBEDictionary gone;
        gone.RegisterIntoCore();
    }
    EXPECT_EQ(gTBE_Matcher.CountArchives(), 0u);  // a destroyed archive leaves the matcher too
}

TEST_F(Matcher, ExactMatchingIsStrictUnlessRelaxed) {
    auto memory = Memory("exact.tma", {Entry("I have 3 pens.", SJ("ペンを３本持っています。"))});
    TBE_Entry entry;
    std::string key = "I have 5 pens.";
    EXPECT_FALSE(memory->ExactMatch(key, entry, kTBEFormal, false));
    EXPECT_EQ(gTBE_Matcher.matchType, TBE_Matcher::MatchNone);
    // The key is assigned afresh before each look-up, so no result depends on what an earlier call
    // left in the string.
    key = "I have 5 pens.";
    // The stored sentence has 3 where the key has 5. The relaxed pass accepts that difference and
    // writes the key's number into the Japanese, in full-width form: ３本 becomes ５本.
    ASSERT_TRUE(memory->ExactMatch(key, entry, kTBEFormal, true));
    EXPECT_EQ(gTBE_Matcher.matchType, TBE_Matcher::MatchNumbersSubstituted);
    EXPECT_EQ(entry.GetFormalJapanese(), SJ("ペンを５本持っています。"));
    EXPECT_EQ(entry.GetArchive(), memory.Get());
    key = "Nothing like it";
    // A miss must also reset matchType, which still held MatchNumbersSubstituted from the hit
    // before.
    EXPECT_FALSE(memory->ExactMatch(key, entry, kTBEFormal, true));
    EXPECT_EQ(gTBE_Matcher.matchType, TBE_Matcher::MatchNone);
}

TEST_F(Matcher, AHitWithoutJapaneseAtTheLevelIsPassedOver) {
    // Only the informal text is filled in. A number-substituted hit for "Room 4." therefore fails
    // at the formal level and succeeds at the informal one, whereas the literal "Room 3." is
    // accepted even when formal is asked for.
    auto numbers = Memory("numbers.tma", {Entry("Room 3.", "", "", SJ("３号室"))});
    TBE_Entry entry;
    std::string key = "Room 4.";
    EXPECT_FALSE(gTBE_Matcher.ExactMatch(key, entry, kTBEFormal, true));
    key = "Room 4.";
    EXPECT_TRUE(gTBE_Matcher.ExactMatch(key, entry, kTBEInformal, true));
    EXPECT_EQ(entry.GetInformalJapanese(), SJ("４号室"));
    key = "Room 3.";
    EXPECT_TRUE(gTBE_Matcher.ExactMatch(key, entry, kTBEFormal, true));  // stored text at another level
}

// The translator's question for one sentence, on a memory holding "I have 3 pens."
TEST_F(Matcher, TheTranslatorFindsExactNumberAndFuzzyHits) {
    auto memory = Memory("pens.tma", {Entry("I have 3 pens.", SJ("私はペンを３本持っています。")),
                                      Entry("Good morning.", SJ("おはようございます。"))});
    // The kind is checked for hits and misses alike; the Japanese and the score are compared only
    // for hits. An approximate hit returns the stored translation unchanged, so "really" leaves no
    // trace in it. The quoted sentence scores 100 and is still approximate: the score alone does
    // not tell an exact hit from a fuzzy one.
    struct Case {
        const char* sentence;
        bool hit;
        std::string japanese;
        int kind;
        unsigned long score;
    } cases[] = {
        {"I have 3 pens.", true, SJ("私はペンを３本持っています。"), TBE_Matcher::MatchExact, 100},
        {"I have 5 pens.", true, SJ("私はペンを５本持っています。"), TBE_Matcher::MatchNumbersSubstituted, 100},
        {"I really have 3 pens.", true, SJ("私はペンを３本持っています。"), TBE_Matcher::MatchApproximate, 80},
        {"\"Good morning.\"", true, SJ("おはようございます。"), TBE_Matcher::MatchApproximate, 100},
        {"The weather is fine today.", false, "", TBE_Matcher::MatchNone, 0},
    };
    for (auto& c : cases) {
        TBE_SentenceHit hit;
        EXPECT_EQ(TranslateByExample(c.sentence, kTBEFormal, hit), c.hit) << c.sentence;
        // Checked before misses are skipped, so that the last case proves a failed look-up leaves
        // MatchNone rather than the kind of the previous hit.
        EXPECT_EQ(gTBE_Matcher.matchType, c.kind) << c.sentence;
        if (!c.hit) continue;
        EXPECT_EQ(hit.japanese, c.japanese) << c.sentence;
        EXPECT_EQ(hit.dictionaryID, 1000) << c.sentence;
        EXPECT_EQ(hit.matchKind, c.kind) << c.sentence;
        EXPECT_EQ(hit.score, c.score) << c.sentence;
    }
    // Without the relaxed passes only the exact sentence is found.
    gTBE_Matcher.useFuzzy = 0;
    TBE_SentenceHit hit;
    EXPECT_FALSE(TranslateByExample("I have 5 pens.", kTBEFormal, hit));
    EXPECT_FALSE(TranslateByExample("I really have 3 pens.", kTBEFormal, hit));
    // Letter case and repeated spaces do not count as differences, so this sentence is found even
    // with the relaxed passes switched off.
    EXPECT_TRUE(TranslateByExample("i have 3  pens.", kTBEFormal, hit));
}

TEST_F(Matcher, AHitAtAnotherPolitenessLevelIsTakenWhenAnyLevelMay) {
    auto memory = Memory("levels.tma", {Entry("Thank you.", "", "", SJ("ありがとう"))});
    TBE_SentenceHit hit;
    ASSERT_TRUE(TranslateByExample("Thank you.", kTBEFormal, hit));
    EXPECT_EQ(hit.japanese, SJ("ありがとう"));
    EXPECT_EQ(hit.matchKind, TBE_Matcher::MatchExact);  // the exact hit came at the first level
    gTBE_Matcher.anyPoliteness = 0;
    // With other levels ruled out, the informal text cannot answer a formal request, neither for
    // the stored sentence itself nor for the one that differs only in its punctuation.
    EXPECT_FALSE(TranslateByExample("Thank you.", kTBEFormal, hit));
    EXPECT_FALSE(TranslateByExample("Thank you!", kTBEFormal, hit));
}

TEST_F(Matcher, WithoutArchivesNothingIsAsked) {
    TBE_SentenceHit hit;
    // A kind left over from an earlier look-up must not be taken for a hit when no archive is
    // registered.
    gTBE_Matcher.matchType = TBE_Matcher::MatchExact;
    EXPECT_FALSE(TranslateByExample("Anything.", kTBEFormal, hit));
}

// The sample memory compiled from data/tma at build time, where the sample path list puts it
// for the tests' home in the build tree.
TEST_F(Matcher, TheSampleMemoryServesTheDoneSentences) {
    std::filesystem::path path = std::filesystem::path(ORVANTIDE_BINARY_DIR) /
                                 "test-home/Library/Application Support/Orvantide/Hesperon/UserTMA/Sample.tma";
    // Stops here with the name of the target to build; otherwise opening a missing archive would
    // throw a FileException that says nothing about it.
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " (built by the sample_tma target)";
    TBE_Archive memory(path.string(), kMinTBEDictionaryID, false);
    // TranslateByExample asks only registered archives, and opening one does not register it.
    memory->RegisterIntoCore();
    TBE_SentenceHit hit;
    // Goes through number substitution on the compiled sample, so the translation must carry the
    // asked ５.
    ASSERT_TRUE(TranslateByExample("I have 5 pens.", kTBEFormal, hit));
    EXPECT_EQ(hit.japanese, SJ("私はペンを５本持っています。"));
    EXPECT_EQ(hit.dictionaryID, 1000);
    ASSERT_TRUE(TranslateByExample("The next appointment is on Friday.", kTBEFormal, hit));
    EXPECT_EQ(hit.japanese, SJ("次回の予約は金曜日です。"));
    ASSERT_TRUE(TranslateByExample("I really have 3 pens.", kTBEFormal, hit));
    EXPECT_EQ(hit.matchKind, TBE_Matcher::MatchApproximate);
}
