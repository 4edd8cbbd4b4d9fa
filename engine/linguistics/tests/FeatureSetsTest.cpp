#include "engine/linguistics/CategoryTables.h"
#include "engine/linguistics/FeatureSets_E_Source.h"
#include "engine/linguistics/LinguisticsDiagnostics.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using Words = std::array<std::uint16_t, kMaxFeatureWords>;

Words bits(const char* posName, const std::string& packedTexts) {
    Words words{};
    FeatureSetsToBits(words.data(), FindPOS_E_Source(posName), packedTexts.c_str());
    return words;
}

int grammarIndexOf(const char* freeFeature) {
    for (int i = 1; i < kNumFreeFeatures; ++i)
        if (std::strcmp(kFreeHeap + kFreeIndex[i], freeFeature) == 0) return i;
    return -1;
}

}  // namespace

TEST(FeatureTables, SetsAndPositionsAddUp) {
    int positions = 0;
    for (int s = 0; s < kNumFeatureSets; ++s) positions += kFeatSets[s].positionCount;
    EXPECT_EQ(positions, kNumFeaturePositions);
    EXPECT_STREQ(kFeatSets[1].name, "XADJ");
    EXPECT_STREQ(kFeatSets[13].name, "XTBE");
    EXPECT_EQ(kFeatSets[15].wordCount, 1);
    // "N" and "NP" carry the three noun-phrase sets; "S" none.
    for (const char* name : {"N", "NP"}) {
        POS_E_Source code = FindPOS_E_Source(name);
        EXPECT_STREQ(kFeatSets[kCatFeatI[code * 3]].name, "XNP1");
        EXPECT_STREQ(kFeatSets[kCatFeatI[code * 3 + 2]].name, "XNP3");
    }
    EXPECT_EQ(kCatFeatI[42 * 3], 0);
}

TEST(FeatureSetsToBits, EncodesValuesAndDefaultsFromTheMostSignificantBit) {
    // number S (code 1) in bits 0-1, person by default 3 (code 3) in bits 2-3.
    Words words = bits("N", std::string("S", 2));
    EXPECT_EQ(words[0], 6 << 12);
    EXPECT_EQ(words[1] & 0xF000, 0x7000);
    // P (code 2) and an explicit person 1.
    words = bits("N", std::string("P1", 3));
    EXPECT_EQ(words[1] & 0xF000, 0x9000);
    // Three slots: the header names all three sets, the value words follow slot after slot.
    words = bits("N", std::string("S\0#\0#\0", 6));
    EXPECT_EQ(words[0], (6 << 12) | (7 << 8) | (8 << 4));
}

TEST(FeatureSetsToBits, EmptyFirstTextLeavesEverythingZero) {
    Words words = bits("N", std::string("\0S\0", 3));
    EXPECT_EQ(words, Words{});
}

TEST(FeatureSetsToBits, IllegalCharacterSetsNoBitAndComplains) {
    gErrBuf[0] = gErrDataBuf[0] = '\0';
    Words words = bits("N", std::string("X", 2));
    EXPECT_EQ(words[1] & 0xC000, 0);
    EXPECT_EQ(words[1] & 0x3000, 0x3000);  // the following positions are still encoded
    EXPECT_STREQ(gErrBuf, "string X, char 1 has illegal value X for set XNP1");
    EXPECT_STREQ(gErrDataBuf, "X, 1, X, XNP1");
}

TEST(FeatureSetsToBits, FreeFeaturesTakeTheirGrammarNumber) {
    Words words = bits("PREP", std::string("instead_of", 11));
    EXPECT_EQ(words[1], grammarIndexOf("instead_of"));
    EXPECT_EQ(words[0] >> 12, kCatFeatI[FindPOS_E_Source("PREP") * 3]);
    EXPECT_EQ(bits("PREP", std::string("for", 4))[1], 104);

    int before = gFreeFeatures_E_SourceDBase().Count();
    Words first = bits("PREP", std::string("zz_newly_seen", 14));
    EXPECT_EQ(first[1], before);
    EXPECT_EQ(bits("PREP", std::string("zz_newly_seen", 14))[1], before);
    EXPECT_EQ(*gFreeFeatures_E_SourceDBase().Name(0), "<<FreeFeaturesBadValue>>");
}

TEST(FillDefaultFeats, ReplacesOnlyQuestionMarks) {
    POS_E_Source n = FindPOS_E_Source("N");
    EXPECT_EQ(FillDefaultFeats("S?N", 0, n), "S3N");
    EXPECT_EQ(FillDefaultFeats("?", 0, n), "_");  // number has no default
    std::string longText(40, 'S');
    EXPECT_EQ(FillDefaultFeats(longText.c_str(), 0, n), longText);
    EXPECT_EQ(FillDefaultFeats((longText + "?").c_str(), 0, n).size(), static_cast<std::size_t>(kFeatSets[kCatFeatI[n * 3]].positionCount));
}

TEST(FeatureSets_E_Source, TextsAreCutToOneHundredCharacters) {
    FeatureSets_E_Source sets;
    std::string longText(150, 'a');
    sets.Set(0, longText.c_str());
    sets.Set(1, "#");
    EXPECT_EQ(std::strlen(sets.Get(0)), 100u);
    EXPECT_EQ(sets.Packed(), std::string(100, 'a') + std::string("\0#\0\0", 4));
}

// A text given by its length is stored as the same text given as a C string: the whole slot,
// padding included, so that a slot once holding a longer text keeps nothing of it.
TEST(FeatureSets_E_Source, ATextByLengthIsStoredAsTheCString) {
    const std::string cases[] = {"", "S3______", std::string(100, 'b'), std::string(150, 'c'), std::string("ab\0cd", 5)};
    for (const std::string& text : cases) {
        FeatureSets_E_Source byLength, byCString;
        byLength.Set(2, std::string(120, 'x').c_str());
        byCString.Set(2, std::string(120, 'x').c_str());
        byLength.Set(2, std::string_view(text));
        byCString.Set(2, text.c_str());
        EXPECT_EQ(std::memcmp(&byLength, &byCString, sizeof byLength), 0) << text.size() << " bytes";
    }
}
