// Alternate translations of a selection in sentences parsed on the sample data.
#include "engine/transfer/AlternateTranslate.h"
#include "engine/transfer/tests/SamplePipeline.h"
#include "engine/transfer/tests/SynthesisTestTrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace sample_pipeline;
using test_trees::Utf8;

namespace {

// The translations of every choice of the system extent around the selection, in choice order,
// each once; the one normal translation when the selection is not ambiguous.
std::vector<std::string> Alternates(Parsed& parsed, AlternateTranslate& pinning, std::uint16_t start,
                                    std::uint16_t end) {
    std::uint16_t count = 1;
    if (pinning.CUserToSysExtent(start, end, 0) == kPinOK) pinning.CConsiderPin(&count);
    std::vector<std::string> texts;
    std::set<std::string> seen;
    for (std::uint16_t c = 0; c < count; ++c) {
        if (count >= 2) pinning.CSetCurrChoice(c);
        parsed.ExtractAndTranslate();
        if (seen.insert(parsed.Japanese()).second) texts.push_back(Utf8(parsed.Japanese()));
    }
    return texts;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += t + "\n";
    return all;
}

}  // namespace

TEST(AlternateTranslateSample, TheTelescopeGoesWithTheSeeingOrWithTheMan) {
    SampleDictionaries samples;
    Parsed parsed(samples, "I saw the man with the telescope .", 20);
    AlternateTranslate pinning(&parsed.GetSentence());
    // The system extent encloses the selection; no tree yet, so no Japanese bounds.
    ASSERT_EQ(pinning.CUserToSysExtent(14, 32, 0), kPinOK);
    std::uint16_t start = 0, end = 0;
    pinning.CGetExtentBounds(&start, &end, 0);
    EXPECT_LE(start, 14);
    EXPECT_GE(end, 32);
    EXPECT_EQ(pinning.CGetExtentBounds(&start, &end, kPinJapanesePositions), kPinNoJapaneseBounds);

    const std::vector<std::string> texts = Alternates(parsed, pinning, 14, 32);  // "with the telescope"
    EXPECT_GE(texts.size(), 2u) << Joined(texts);
    // With the man (the telescope's man), or with the seeing.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "私は望遠鏡の男を見た。"), texts.end()) << Joined(texts);

    // With a tree, the same selection also has its Japanese bounds.
    ASSERT_EQ(pinning.CUserToSysExtent(14, 32, 0), kPinOK);
    EXPECT_EQ(pinning.CGetExtentBounds(&start, &end, kPinJapanesePositions), kPinOK);
    EXPECT_LT(start, end);

    // A selection in the Japanese: the Japanese of "telescope" lies in the ambiguous span too.
    const DICT_SOURCE* telescope = parsed.SourceAt(23);
    ASSERT_NE(telescope, nullptr);
    ASSERT_EQ(pinning.CUserToSysExtent(telescope->targetStart,
                                       static_cast<std::uint16_t>(telescope->targetStart + telescope->targetLength),
                                       kPinJapanesePositions),
              kPinOK);
    pinning.CGetExtentBounds(&start, &end, 0);
    EXPECT_LE(start, 23);
    EXPECT_GE(end, 32);
}

TEST(AlternateTranslateSample, AnUnambiguousSelectionHasTheOneTranslation) {
    SampleDictionaries samples;
    Parsed parsed(samples, "The nurse washed the child .", 20);
    AlternateTranslate pinning(&parsed.GetSentence());
    const std::vector<std::string> texts = Alternates(parsed, pinning, 4, 9);  // "nurse"
    ASSERT_EQ(texts.size(), 1u) << Joined(texts);
    EXPECT_EQ(texts[0], "看護師は子供を洗った。");
}

TEST(AlternateTranslateSample, APinnedChoiceStaysForTheNextTranslation) {
    SampleDictionaries samples;
    Parsed parsed(samples, "I saw the man with the telescope .", 20);
    AlternateTranslate pinning(&parsed.GetSentence());
    ASSERT_EQ(pinning.CUserToSysExtent(14, 32, 0), kPinOK);
    std::uint16_t count = 0;
    pinning.CConsiderPin(&count);
    ASSERT_GE(count, 2);
    pinning.CSetCurrChoice(1);
    parsed.ExtractAndTranslate();
    const std::string second = parsed.Japanese();
    pinning.CPin(1);
    parsed.ExtractAndTranslate();
    EXPECT_EQ(Utf8(parsed.Japanese()), Utf8(second));
    // The pinned span is no longer ambiguous; unpinned, it is again.
    EXPECT_EQ(pinning.CUserToSysExtent(14, 32, 0), kPinNotAmbiguous);
    EXPECT_EQ(pinning.CUnpin(14, 32, 0), kPinOK);
    EXPECT_EQ(pinning.CUserToSysExtent(14, 32, 0), kPinOK);
}
