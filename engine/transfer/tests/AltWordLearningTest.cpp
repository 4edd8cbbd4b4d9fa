/*
 * Checks how a user's pick of an alternative word changes the learning values kept with a
 * dictionary. Each test builds a set of alternatives for one word, passes a choice from it to the
 * learning functions, and then reads the effect back. In-memory lexicons are read through their
 * learning interface, while the sample dictionary is checked through the text file it flushes.
 * Between them the tests cover the step size, disabling, duplicate readings, derived words and
 * absent choices.
 */
#include "engine/parser/tests/SampleDictionaries.h"
#include "engine/transfer/AltWordLearning.h"
#include "engine/transfer/tests/AltWordTestLexicon.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace altword_test;

namespace {

// Members initialize in declaration order, so the lexicon must stay first, and the base form must
// precede its paraphrases and its past form.
struct Learned {
    Lexicon lexicon{1};
    FinePOS_EX run = lexicon.Word("run", "VT01", "B0M");
    Paraphrase_EX hashiru = Lexicon::Tr(run, "{走}r-", "VCr");
    Paraphrase_EX keiei = Lexicon::Tr(run, "{経営}s-", "Vsus");
    FinePOS_EX ran = lexicon.Form("ran", run, "P0M");

    CanBeNull<POSAndParaphrase> Choice(const Paraphrase_EX& p) const {
        return CanBeNull<POSAndParaphrase>(POSAndParaphrase{run, p});
    }
    // False means nothing is recorded for the pair, which differs from a recorded 0; the value is
    // zeroed first so that a miss leaves no stale number.
    bool Recorded(const Paraphrase_EX& p, float* value) const {
        *value = 0;
        return lexicon.Learning().GetLearningValue(run, p, value);
    }
    Built Set(const char* word = "run", const char* japanese = "走る") const {
        return Build({lexicon.Dictionary()}, word, japanese, SourceOf("VCr", 3, "VT01"));
    }
};

}  // namespace

TEST(AltWordLearning, IncStatisticsTakesOneStepTowardsOne) {
    // Each step covers 1/400 of the distance left to 1: from -1 the distance is 2, so 0.005 is
    // added and -0.995 results; from 0.5 it is 0.00125. At 1 nothing is left to add.
    struct Case {
        const char* name;
        bool recorded;
        float before;
        float after;
    } cases[] = {
        {"nothing recorded", false, 0, 0.0025f},
        {"disabled", true, -1.0f, -0.995f},
        {"already 1", true, 1.0f, 1.0f},
        {"halfway", true, 0.5f, 0.50125f},
    };
    for (const Case& c : cases) {
        // A fresh lexicon for each case keeps one case's recorded value out of the next.
        Learned l;
        if (c.recorded) l.lexicon.Learning().SetLearningValue(l.run, l.keiei, c.before);
        Built built = l.Set();
        IncStatistics(*built.set, l.Choice(l.keiei));
        float value = 0;
        ASSERT_TRUE(l.Recorded(l.keiei, &value)) << c.name;
        EXPECT_FLOAT_EQ(value, c.after) << c.name;
        // Matters most for the case starting at -1: a single step up to -0.995 already ends the
        // disabled state.
        EXPECT_FALSE(l.lexicon.Learning().IsDisabled(l.run, l.keiei)) << c.name;
    }
}

TEST(AltWordLearning, DisablingReachesTheReadingsHiddenBehindTheChoice) {
    Learned l;
    // Same translation and part of speech as the existing paraphrase but a lower P value, so the
    // set folds the two into one reported entry.
    Paraphrase_EX again = Lexicon::Tr(l.run, "{経営}s-", "Vsus", -10);
    l.lexicon.Learning().SetLearningValue(l.run, l.keiei, 0.3f);
    Built built = l.Set();
    SetAltWordEntryEnabledState(*built.set, l.Choice(l.keiei), kParaphraseDisabled);
    EXPECT_TRUE(l.lexicon.Learning().IsDisabled(l.run, l.keiei));
    EXPECT_TRUE(l.lexicon.Learning().IsDisabled(l.run, again));
    // Reported as disabled the next time.
    Built again1 = l.Set();
    // Three paraphrases give two reports, because the duplicates share one; the current word comes
    // first, so the disabled one is at index 1.
    ASSERT_EQ(again1.reports.size(), 2u);
    EXPECT_EQ(again1.reports[1].enabled, kParaphraseDisabled);

    // Enabling drops any weight: nothing recorded afterwards.
    SetAltWordEntryEnabledState(*built.set, l.Choice(l.keiei), kParaphraseEnabled);
    float value = 0;
    EXPECT_FALSE(l.Recorded(l.keiei, &value));
    EXPECT_FALSE(l.Recorded(again, &value));
}

TEST(AltWordLearning, ValuesAreSetAndClearedWithTheHiddenReadingsButReadAlone) {
    Learned l;
    Paraphrase_EX again = Lexicon::Tr(l.run, "{経営}s-", "Vsus", -10);
    Built built = l.Set();
    SetAltWordEntryLearningValue(*built.set, l.Choice(l.keiei), 0.75f);
    float value = 0;
    ASSERT_TRUE(l.Recorded(again, &value));
    EXPECT_FLOAT_EQ(value, 0.75f);
    // Makes the two duplicates differ, so the next check can tell that the getter reads the chosen
    // paraphrase alone.
    l.lexicon.Learning().SetLearningValue(l.run, again, 0.5f);
    EXPECT_FLOAT_EQ(GetAltWordEntryLearningValue(*built.set, l.Choice(l.keiei)), 0.75f);
    EXPECT_FLOAT_EQ(GetAltWordEntryLearningValue(*built.set, l.Choice(l.hashiru)), 0.0f);

    ResetAltWordEntryLearningValue(*built.set, l.Choice(l.keiei));
    EXPECT_FALSE(l.Recorded(l.keiei, &value));
    EXPECT_FALSE(l.Recorded(again, &value));
    // Availability depends on the choice, not on a recorded value, so it survives the reset.
    EXPECT_TRUE(IsLearningIntarfaceAvailable(*built.set, l.Choice(l.keiei)));
    // An absent choice changes nothing.
    IncStatistics(*built.set, CanBeNull<POSAndParaphrase>());
    SetAltWordEntryEnabledState(*built.set, CanBeNull<POSAndParaphrase>(), kParaphraseDisabled);
    EXPECT_FALSE(IsLearningIntarfaceAvailable(*built.set, CanBeNull<POSAndParaphrase>()));
}

TEST(AltWordLearning, ARewrittenWordTeachesTheDictionaryEntryBehindIt) {
    // "restart" is not in the dictionary: the look-up derives it from "start", and the set
    // lists the derived entry's paraphrases.
    Lexicon lexicon{1};
    FinePOS_EX start = lexicon.Word("start", "VT01", "B0M");
    Lexicon::Tr(start, "{始}me-", "VV");
    Paraphrase_EX kaishi = Lexicon::Tr(start, "{開始}s-", "Vsus");
    Built built = Build({lexicon.Dictionary()}, "restart", "再び始める", SourceOf("VV", 8, "VT01"));
    ASSERT_EQ(built.reports.size(), 2u);
    const std::string& shown = built.reports[1].translation;
    // Only the ending is compared, since the derivation may put text before the base translation.
    ASSERT_EQ(shown.substr(shown.size() - std::string("開始する").size()), "開始する") << shown;
    const POSAndParaphrase& choice = built.reports[1].choice;
    EXPECT_FALSE(choice.finePOS.GetOwningEntry() == start.GetOwningEntry()) << "not derived";
    IncStatistics(*built.set, CanBeNull<POSAndParaphrase>(choice));
    float value = 0;
    // The choice named the derived entry, yet the value must be found under the original fine POS
    // and paraphrase.
    ASSERT_TRUE(lexicon.Learning().GetLearningValue(start, kaishi, &value));
    EXPECT_FLOAT_EQ(value, 0.0025f);
    EXPECT_FLOAT_EQ(GetAltWordEntryLearningValue(*built.set, CanBeNull<POSAndParaphrase>(choice)), 0.0025f);
}

TEST(AltWordLearning, ThePickOfASampleDictionaryWordGoesToItsLearningFile) {
    Dictionary_EX system = openSample("SystemEJ.dic");
    char folder[] = "/tmp/altword-learning-XXXXXX";
    // mkdtemp writes the generated name into its argument, hence the writable array.
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/SystemEJ.learn";
    auto* learning = system.GetDictionaryLearningInterface(false);
    ASSERT_NE(learning, nullptr);
    learning->SetUseLearning(file.c_str());

    // The learning request of the driver: the word's alternatives rebuilt, number 1 bumped.
    Built built = Build({system}, "ran", "走った", SourceOf("VCr", 3, "VT01"));
    ASSERT_GE(built.reports.size(), 2u);
    EXPECT_EQ(built.reports[0].translation, "走る");
    EXPECT_FALSE(IsLearningIntarfaceAvailable(*built.set, CanBeNull<POSAndParaphrase>()));
    EXPECT_TRUE(IsLearningIntarfaceAvailable(*built.set, CanBeNull<POSAndParaphrase>(built.reports[1].choice)));
    IncStatistics(*built.set, CanBeNull<POSAndParaphrase>(built.reports[1].choice));
    // The values must be flushed before the file is read below.
    learning->FlushAllStats();

    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("0.002500"), std::string::npos) << text.str();
    // Keyed by the fine POS the sentence's word has, the past form.
    EXPECT_EQ(text.str().rfind("ran\tVT01/P0M\t", 0), 0u) << text.str();
    // Learning is detached from the file before the file is deleted, and the folder must be empty
    // before rmdir can remove it.
    learning->SetUseLearning(nullptr);
    std::remove(file.c_str());
    ::rmdir(folder);
}
