// Whether a learned pair is switched off, and the learning step, over a dictionary's learning
// interface.
#include "engine/linguistics/DictionaryInterfaces.h"
#include "engine/linguistics/Dictionary_EX_Temporary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One entry with a single fine part of speech and paraphrase, plus the learning interface of the
// same dictionary. Members are initialised in the order of declaration, and each builds on earlier
// ones, so dictionary has to stay first and finePOS ahead of paraphrase.
struct LearnedPair {
    Dictionary_EX_Temporary dictionary;
    FinePOS_EX finePOS = dictionary.CreateNewEntry("bank").CreateNewFinePOS();
    Paraphrase_EX paraphrase = finePOS.CreateNewParaphrase();
    DictionaryLearningInterface_<FinePOS_EX, Paraphrase_EX>& learning = *dictionary.GetDictionaryLearningInterface(true);

    // A pair without a recorded value fails the check here, so the default 0 cannot pass for a
    // stored one.
    float Stored() const {
        float value = 0;
        EXPECT_TRUE(learning.GetLearningValue(finePOS, paraphrase, &value));
        return value;
    }
};

}  // namespace

TEST(LearningValues, DisabledMeansARecordedMinusOne) {
    // When recorded is false, value is not used. Not-a-number counts as disabled, while -0.995,
    // one learning step above -1, does not.
    struct Case {
        const char* name;
        bool recorded;
        float value;
        bool disabled;
    } cases[] = {
        {"nothing recorded", false, 0, false},
        {"-1", true, -1.0f, true},
        {"not a number", true, std::numeric_limits<float>::quiet_NaN(), true},
        {"0", true, 0.0f, false},
        {"learned weight", true, 0.5f, false},
        {"1", true, 1.0f, false},
        {"just above -1", true, -0.995f, false},
    };
    for (const Case& c : cases) {
        LearnedPair pair;
        if (c.recorded) pair.learning.SetLearningValue(pair.finePOS, pair.paraphrase, c.value);
        EXPECT_EQ(pair.learning.IsDisabled(pair.finePOS, pair.paraphrase), c.disabled) << c.name;
    }
}

TEST(LearningValues, BumpingRecordsOneStepTowardsOne) {
    // Each step covers 0.0025 of the distance to 1, and an unrecorded pair starts from 0. From -1
    // the distance is 2, giving -1 + 0.005 = -0.995; from 0.5 it is 0.5, giving 0.50125.
    struct Case {
        const char* name;
        bool recorded;
        float value, expected;
    } cases[] = {
        {"nothing recorded", false, 0, 0.0025f},
        {"disabled", true, -1.0f, -0.995f},
        {"half", true, 0.5f, 0.50125f},
        {"one", true, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        LearnedPair pair;
        if (c.recorded) pair.learning.SetLearningValue(pair.finePOS, pair.paraphrase, c.value);
        pair.learning.BumpUpLearning(pair.finePOS, pair.paraphrase);
        EXPECT_FLOAT_EQ(pair.Stored(), c.expected) << c.name;
        // A single step is enough to switch a disabled pair on again.
        EXPECT_FALSE(pair.learning.IsDisabled(pair.finePOS, pair.paraphrase)) << c.name;
    }
    // Bumping never passes 1.
    LearnedPair pair;
    pair.learning.SetLearningValue(pair.finePOS, pair.paraphrase, 0.999f);
    // The gap to 1 shrinks with every step, so after thousands of them rounding in float is what
    // could carry the value over 1.
    for (int i = 0; i < 5000; ++i) pair.learning.BumpUpLearning(pair.finePOS, pair.paraphrase);
    EXPECT_LE(pair.Stored(), 1.0f);
}
