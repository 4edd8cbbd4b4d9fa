// Read-out of the Japanese text for sentences parsed on the sample installation's compiled
// dictionaries, whose entries keep their headwords in the file.
#include "engine/transfer/tests/SamplePipeline.h"
#include "engine/transfer/tests/SynthesisTestTrees.h"

#include <gtest/gtest.h>

using namespace sample_pipeline;
using test_trees::Utf8;

TEST(ExtractTranslationSample, CapitalisedNounsOfCompiledDictionariesFollowTheOption) {
    // "April" is a capitalised noun of the compiled system dictionary: the option that keeps the
    // English must see its headword although the entry holds no copy of it.
    struct Case {
        std::int32_t option;
        const char* holds;
        bool english;
        bool japanese;
    } cases[] = {
        {CapSequenceUserOption::kJapaneseThenEnglish, "(April)", true, true},
        {CapSequenceUserOption::kEnglishOnly, "April", true, false},
        {CapSequenceUserOption::kJapaneseOnly, "月", false, true},
    };
    SampleDictionaries& samples = sharedSamples();
    for (const Case& c : cases) {
        Parsed parsed(samples, "The clinic opens in April .", 1);
        parsed.SetCapSequence(c.option);
        parsed.ExtractAndTranslate();
        const std::string japanese = Utf8(parsed.Japanese());
        EXPECT_NE(japanese.find(c.holds), std::string::npos) << c.option << ": " << japanese;
        EXPECT_EQ(japanese.find("April") != std::string::npos, c.english) << c.option << ": " << japanese;
        EXPECT_EQ(japanese.find("月") != std::string::npos, c.japanese) << c.option << ": " << japanese;
    }
}
