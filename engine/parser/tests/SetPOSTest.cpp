/*
 * Tests user settings that fix the part of speech of a stretch of text. The fixture holds six
 * words with known positions, and its helper sends one request through CSetPOS, leaving the
 * adjusted or conflicting setting in a shared result. Accepted requests pile up in the sentence's
 * fSetPOS, so within a test each step depends on those before it. The remaining tests query fixed
 * lists, match settings against categories, and copy or snap spans.
 */
#include "engine/linguistics/linguistics_e_source.h"
#include "engine/parser/SetPOS.h"

#include "ChartTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Words at positions [0,4) [5,9) [10,14) ... : word k spans 5k to 5k + 4.
class SetPOSSettings : public ::testing::Test {
protected:
    // The last word ends at 29, which is the bound the clipping tests expect.
    void SetUp() override {
        std::vector<PreparsedWord> words;
        for (int k = 0; k < 6; ++k) {
            PreparsedWord word;
            word.text = "w" + std::to_string(k);
            word.start = static_cast<std::uint16_t>(5 * k);
            word.end = static_cast<std::uint16_t>(5 * k + 4);
            words.push_back(word);
        }
        loadWords(sentence, words);
    }

    // The result member serves as request and answer at once, so after the call it no longer
    // necessarily holds the span that was asked for.
    std::uint16_t set(std::uint16_t code, std::uint16_t start, std::uint16_t end) {
        result = POS_SETTING{code, start, end};
        return CSetPOS(&sentence, &result, result);
    }

    Sentence sentence;
    POS_SETTING result;
};

}  // namespace

TEST_F(SetPOSSettings, SpansGrowToWholeWordsAndAreClippedToTheSentence) {
    // Position 7 lies in the word at 5 to 9 and 11 in the word at 10 to 14, so the span widens to
    // 5 to 14.
    EXPECT_EQ(set(kSetPOSNoun, 7, 11), kSetPOSApplied);
    EXPECT_EQ(result.start, 5);
    EXPECT_EQ(result.end, 14);
    EXPECT_EQ(set(kSetPOSGroup, 21, 400), kSetPOSApplied);
    EXPECT_EQ(result.start, 20);
    EXPECT_EQ(result.end, 29);
    ASSERT_EQ(sentence.fSetPOS.size(), 2u);
}

TEST_F(SetPOSSettings, ConflictsAreRefusedAndChangeNothing) {
    ASSERT_EQ(set(kSetPOSVerbPhrase, 5, 14), kSetPOSApplied);
    // Partly overlapping a stored verb phrase.
    EXPECT_EQ(set(kSetPOSNoun, 10, 19), kSetPOSPartialOverlap);
    // On refusal the result is the stored setting that stood in the way, not the request.
    EXPECT_EQ(result.code, kSetPOSVerbPhrase);
    EXPECT_EQ(sentence.fSetPOS.size(), 1u);

    // A word kind around a stored phrase is refused; a phrase kind is accepted.
    EXPECT_EQ(set(kSetPOSNoun, 0, 19), kSetPOSConflict);
    EXPECT_EQ(result.start, 5);
    EXPECT_EQ(set(kSetPOSNounPhrase, 0, 19), kSetPOSApplied);
    EXPECT_EQ(sentence.fSetPOS.size(), 2u);

    // Inside a stored word kind nothing is accepted; inside a phrase a phrase is.
    ASSERT_EQ(set(kSetPOSNoun, 20, 29), kSetPOSApplied);
    EXPECT_EQ(set(kSetPOSNounPhrase, 25, 29), kSetPOSConflict);
    // The span 5 to 9 lies inside the stored verb phrase at 5 to 14, and nesting one phrase in
    // another is allowed.
    EXPECT_EQ(set(kSetPOSAdjPhrase, 5, 9), kSetPOSApplied);
    EXPECT_EQ(sentence.fSetPOS.size(), 4u);
}

TEST_F(SetPOSSettings, LiteralTogglesAndRemovalMovesTheLastSettingIntoTheGap) {
    ASSERT_EQ(set(kSetPOSNoun, 0, 4), kSetPOSApplied);
    ASSERT_EQ(set(kSetPOSVerb, 10, 14), kSetPOSApplied);
    ASSERT_EQ(set(kSetPOSAdverb, 20, 24), kSetPOSApplied);

    // Literal over a stored span flips the 0x8000 bit and leaves the kind alone: 0x0001 becomes
    // 0x8001, and a second request turns it back.
    EXPECT_EQ(set(kSetPOSLiteral, 0, 4), kSetPOSApplied);
    EXPECT_EQ(result.code, 0x8001);
    EXPECT_EQ(set(kSetPOSLiteral, 0, 4), kSetPOSApplied);
    EXPECT_EQ(result.code, 0x0001);
    // No setting covers this word yet, so a new one is stored with the bit already on.
    EXPECT_EQ(set(kSetPOSLiteral, 25, 29), kSetPOSApplied);
    EXPECT_EQ(result.code, 0x8081);

    // Another kind over an identical span keeps the literal bit.
    ASSERT_EQ(set(kSetPOSLiteral, 10, 14), kSetPOSApplied);
    EXPECT_EQ(set(kSetPOSNoun, 10, 14), kSetPOSApplied);
    EXPECT_EQ(result.code, 0x8001);

    // Removing where nothing is stored still reports success and leaves all four settings.
    EXPECT_EQ(set(kSetPOSRemove, 15, 19), kSetPOSApplied);
    EXPECT_EQ(sentence.fSetPOS.size(), 4u);
    EXPECT_EQ(set(kSetPOSRemove, 0, 4), kSetPOSApplied);
    ASSERT_EQ(sentence.fSetPOS.size(), 3u);
    // The setting at 25 was last and now fills index 0, so the list is not kept in order of
    // position.
    EXPECT_EQ(sentence.fSetPOS[0].start, 25);
}

TEST(SetPOS, ASentenceWithoutWordsRefusesASetting) {
    Sentence sentence;
    POS_SETTING setting{kSetPOSNoun, 0, 10};
    EXPECT_EQ(CSetPOS(&sentence, &setting, setting), kSetPOSNoWords);
    EXPECT_TRUE(sentence.fSetPOS.empty());
}

TEST(SetPOS, MatchByKind) {
    EXPECT_TRUE(SetPOSMatch(kSetPOSGroup, 14998));
    EXPECT_FALSE(SetPOSMatch(kSetPOSGroup, 14999));
    // The literal bit does not take part in the match; only the kind below it counts.
    EXPECT_TRUE(SetPOSMatch(0x8000 | kSetPOSGroup, 3));
    EXPECT_FALSE(SetPOSMatch(kSetPOSRemove, 3));
    EXPECT_FALSE(SetPOSMatch(0, 3));
    const std::uint16_t noun = FindPOS_E_Source("N");
    EXPECT_EQ(SetPOSMatch(kSetPOSNoun, noun), CatMatch(18, noun, false, false));
}

TEST(SetPOS, QueriesFindTheInnermostContainerOrTheNextSetting) {
    // The spans nest on purpose: 5 to 9 lies in 5 to 20, which lies in 0 to 30. A query for 6 to 8
    // fits all three and must give the smallest, code 2, while 10 to 12 fits only the outer two
    // and gives 65.
    const POS_SETTING list[] = {{1, 0, 30}, {65, 5, 20}, {2, 5, 9}, {3, 25, 29}};
    POS_SETTING found{};
    EXPECT_EQ(CGetPOS(&found, {0, 6, 8}, 4, list), 0);
    EXPECT_EQ(found.code, 2);
    EXPECT_EQ(GetUPS(&found, {0, 10, 12}, 4, list), 0);
    EXPECT_EQ(found.code, 65);
    // A setting with exactly the queried span counts as containing it.
    EXPECT_EQ(GetUPS(&found, {0, 0, 30}, 4, list), 0);
    EXPECT_EQ(found.code, 1);
    EXPECT_EQ(GetUPS(&found, {0, 0, 40}, 4, list), kSetPOSNotFound);
    EXPECT_EQ(GetUPS(&found, {0, 0, 1}, 0, nullptr), kSetPOSNotFound);

    // The span itself is not found; the next one in order of start is.
    EXPECT_EQ(CFindPOS(&found, {0, 5, 9}, 4, list), 0);
    EXPECT_EQ(found.code, 65);
    EXPECT_EQ(CFindPOS(&found, {0, 21, 23}, 4, list), 0);
    EXPECT_EQ(found.code, 1);
    EXPECT_EQ(CFindPOS(&found, {0, 25, 29}, 4, list), kSetPOSNotFound);
}

TEST_F(SetPOSSettings, ListCopyAndSnapping) {
    std::uint16_t count = 1;
    // Both outputs start with junk values to show that an empty list overwrites them; the pointer
    // is never followed.
    POS_SETTING* copy = reinterpret_cast<POS_SETTING*>(1);
    CGetPOSList(&sentence, &count, &copy);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(copy, nullptr);
    ASSERT_EQ(set(kSetPOSNoun, 0, 4), kSetPOSApplied);
    CGetPOSList(&sentence, &count, &copy);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(copy[0].code, kSetPOSNoun);
    // The copy is an array owned by the caller.
    delete[] copy;

    SetPOSManager manager(sentence);
    POS_SETTING grow{1, 6, 12};
    EXPECT_TRUE(manager.GrowSelection(&grow));
    EXPECT_EQ(grow.start, 5);
    EXPECT_EQ(grow.end, 14);
    // The return value reports a change, so a span already on word edges gives false.
    EXPECT_FALSE(manager.GrowSelection(&grow));
    POS_SETTING clip{1, 0, 500};
    manager.ClipEdges(&clip);
    EXPECT_EQ(clip.end, 29);
}
