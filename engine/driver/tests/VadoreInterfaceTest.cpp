/*
 * Exercises the engine's outer interface without a real dictionary: option conversion, adding
 * dictionaries, translating, splitting into spans, and alternatives. The engine object keeps part
 * of its state in globals such as gOptions, dictsVector and gTBEList, and the tests read these
 * directly to see what a call did. Results are fetched after the call that makes them, from a
 * sink, a span list or numbered alternatives. The last test drives the translator chain itself,
 * with a source and sink in memory.
 */
#include "engine/driver/Translation.h"
#include "engine/driver/VadoreInterface.h"

#include "engine/linguistics/DictionaryInterfaces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

TEST(VadoreIF, OptionValuesTurnIntoInternalValuesAndBack) {
    VadoreIF engine;
    engine.SetDefault();
    EXPECT_EQ(gOptions.speed, 50);
    EXPECT_EQ(gOptions.style, 1);
    EXPECT_EQ(gOptions.numeric, 2);
    EXPECT_EQ(gOptions.strength, 2);
    EXPECT_EQ(gOptions.fuzziness, 60);
    EXPECT_TRUE(gOptions.useFuzzy);

    // One setter and getter pair with three numbers: what the caller gives, what gOptions then
    // holds, and what the getter reports. For "numeric other", 5 is stored as 0 and reported as 3,
    // so the getter need not return what was given.
    struct Case {
        const char* name;
        void (VadoreIF::*set)(int);
        int (VadoreIF::*get)() const;
        int given, internal, reported;
        const std::int32_t* field;
    } cases[] = {
        {"speed clamped high", &VadoreIF::SetTranslationSpeed, &VadoreIF::GetTranslationSpeed, 150, 100, 100, &gOptions.speed},
        {"speed clamped low", &VadoreIF::SetTranslationSpeed, &VadoreIF::GetTranslationSpeed, -5, 0, 0, &gOptions.speed},
        {"style 1", &VadoreIF::SetTranslationStyle, &VadoreIF::GetTranslationStyle, 1, 0, 1, &gOptions.style},
        {"style other", &VadoreIF::SetTranslationStyle, &VadoreIF::GetTranslationStyle, 7, 2, 3, &gOptions.style},
        {"they 3", &VadoreIF::SetTranslationThey, &VadoreIF::GetTranslationThey, 3, 2, 3, &gOptions.they},
        {"they other", &VadoreIF::SetTranslationThey, &VadoreIF::GetTranslationThey, 9, 0, 1, &gOptions.they},
        {"proper 3", &VadoreIF::SetTranslationProper, &VadoreIF::GetTranslationProper, 3, 2, 3, &gOptions.proper},
        {"numeric 1", &VadoreIF::SetTranslationNumeric, &VadoreIF::GetTranslationNumeric, 1, 2, 1, &gOptions.numeric},
        {"numeric other", &VadoreIF::SetTranslationNumeric, &VadoreIF::GetTranslationNumeric, 5, 0, 3, &gOptions.numeric},
        {"you 2", &VadoreIF::SetTranslationYou, &VadoreIF::GetTranslationYou, 2, 1, 2, &gOptions.you},
        {"document 2", &VadoreIF::SetTranslationDocument, &VadoreIF::GetTranslationDocument, 2, 0, 2, &gOptions.document},
        {"strength 1", &VadoreIF::SetTranslationStrength, &VadoreIF::GetTranslationStrength, 1, 0, 1, &gOptions.strength},
        {"strength 3", &VadoreIF::SetTranslationStrength, &VadoreIF::GetTranslationStrength, 3, 2, 3, &gOptions.strength},
    };
    // The cases share one engine and several write the same field, so both checks must follow
    // their own setter at once.
    for (const Case& c : cases) {
        (engine.*c.set)(c.given);
        EXPECT_EQ(*c.field, c.internal) << c.name;
        EXPECT_EQ((engine.*c.get)(), c.reported) << c.name;
    }
    engine.SetTranslationThe(2);
    EXPECT_EQ(engine.GetTranslationThe(), 2);
    engine.SetTranslationDialog(1);
    EXPECT_EQ(engine.GetTranslationDialog(), 1);
    engine.SetFuzziness(20);
    // Fuzziness is held between 50 and 100: 20 is raised to 50, and 200 further down is lowered to
    // 100.
    EXPECT_EQ(gOptions.fuzziness, 50);
    engine.SetFuzziness(65535);  // -1 as a signed value
    EXPECT_EQ(gOptions.fuzziness, 50);
    engine.SetFuzziness(200);
    EXPECT_EQ(gOptions.fuzziness, 100);

    // SetObject and GetObject must agree on the order of the twelve options as well as on each
    // conversion, since the numbers have to come back in the same places.
    const int values[12] = {30, 3, 2, 1, 2, 1, 2, 2, 1, 3, 1, 1};
    engine.SetObject(values);
    int back[12] = {};
    engine.GetObject(back);
    EXPECT_EQ(std::vector<int>(back, back + 12), std::vector<int>(values, values + 12));
}

TEST(VadoreIF, DictionariesThatCannotBeOpenedAreNotAdded) {
    VadoreIF engine;
    // The process id in the name keeps test runs that go on side by side from sharing a file.
    std::string notADictionary = testing::TempDir() + "not-a-dictionary-" + std::to_string(::getpid());
    std::ofstream(notADictionary) << "plain words";
    EXPECT_EQ(engine.AddSysDict("/no/such/dictionary.dic"), 0);
    EXPECT_EQ(engine.AddSysDict(notADictionary, "/no/such/learning"), 0);
    EXPECT_EQ(engine.AddTechDict(notADictionary), 0);
    // A user dictionary tells two failures apart: a path that does not exist gives -1, and a file
    // that is not a dictionary gives 0.
    EXPECT_EQ(engine.AddUserDict("/no/such/user.dic", true), -1);
    EXPECT_EQ(engine.AddUserDict(notADictionary, true), 0);
    EXPECT_EQ(engine.AddUserTMA(notADictionary), 0);
    // Failed additions must leave no trace, neither in the engine's own list nor in the global
    // lists and options.
    EXPECT_TRUE(engine.GetDictVector().empty());
    EXPECT_FALSE(engine.IsSystemDict());
    EXPECT_TRUE(gTBEList.empty());
    EXPECT_TRUE(gOptions.dictionaries.empty());
    std::remove(notADictionary.c_str());
}

TEST(VadoreIF, UserDictionariesAreAddedWritableOrReadOnly) {
    VadoreIF engine;
    std::string path = testing::TempDir() + "user-" + std::to_string(::getpid()) + ".ud";
    std::ofstream(path).close();  // an empty file becomes a new dictionary
    // The return value is the same for both additions below, although the same path is opened
    // twice, so it does not tell the two apart.
    EXPECT_EQ(engine.AddUserDict(path, true), 10000);
    ASSERT_EQ(engine.GetDictVector().size(), 1u);
    // Whether a dictionary can be written shows in its learning interface: present for the first,
    // opened writable, and null for the second, opened read-only.
    EXPECT_NE(dictsVector[0].GetDictionaryLearningInterface(false), nullptr);
    EXPECT_EQ(engine.AddUserDict(path, false), 10000);
    EXPECT_EQ(dictsVector[1].GetDictionaryLearningInterface(false), nullptr);
    // The dictionaries are dropped before their file is deleted, and the shared list is left empty
    // for later tests.
    engine.RemoveAllDict();
    std::remove(path.c_str());
}

TEST(VadoreIF, TranslationHandsEachSentenceToTheSinkOnce) {
    VadoreIF engine;
    std::string text = "Rest in bed. Drink water.";
    ASSERT_EQ(engine.Translation(&text), 1);
    EXPECT_TRUE(engine.IsSink());
    // The ratio stays at 100 after a finished translation until ClearRatio sets it back to 0.
    EXPECT_EQ(engine.GetRatio(), 100);
    std::string sink;
    engine.GetSink(sink);
    // No dictionary is open, so every word is a missing word and stays English.
    EXPECT_EQ(sink.substr(0, 11), "Rest in bed");
    EXPECT_NE(sink.find("Drink water"), std::string::npos);
    // The second fetch must overwrite the caller's string with an empty one, not leave the earlier
    // text in it.
    engine.GetSink(sink);
    EXPECT_EQ(sink, "");  // fetched once
    engine.ClearRatio();
    EXPECT_EQ(engine.GetRatio(), 0);
}

TEST(VadoreIF, JudgeTranslateAppendsSpans) {
    VadoreIF engine;
    std::string text = "One. Two.";
    std::vector<ScanIF*> spans;
    ASSERT_EQ(engine.JudgeTranslate(&text, &spans), 1);
    // The second call adds to the list without clearing it: two sentences twice make four spans,
    // and positions start again from 0 with spans[2].
    ASSERT_EQ(engine.JudgeTranslate(&text, &spans), 1);
    ASSERT_EQ(spans.size(), 4u);
    // Offsets are into "One. Two.": the full stop is at 3, so the second span starts at 4, on the
    // blank, and ends at 9, the length of the text.
    EXPECT_EQ(spans[1]->start, 4u);
    EXPECT_EQ(spans[1]->end, 9u);
    EXPECT_EQ(spans[2]->start, 0u);
    // The spans belong to the caller, who must delete them.
    for (ScanIF* s : spans) delete s;
}

TEST(VadoreIF, AlternativesOutOfRangeAreEmpty) {
    VadoreIF engine;
    std::string text = "Rest in bed. Drink water.";
    // The text has 25 characters, so -3 and 500 both lie outside it. The call still succeeds and
    // works on the first sentence.
    ASSERT_EQ(engine.AlternateTranslate(&text, -3, 500, 5), 1);
    const unsigned count = engine.GetNumberAlternate();
    ASSERT_GE(count, 1u);
    std::string alternative;
    engine.GetSinkAlternate(alternative, 0);
    EXPECT_NE(alternative, "");
    EXPECT_EQ(alternative.find("Drink"), std::string::npos);  // only the first sentence
    // Valid indexes run from 0 to count - 1, so count itself is the first one out of range.
    engine.GetSinkAlternate(alternative, count);
    EXPECT_EQ(alternative, "");
    std::vector<PostIF> records(2);
    // The vector starts with two records, so finding it empty shows that the call clears it for an
    // index out of range.
    engine.GetAlternatePostInfo(records, 7);
    EXPECT_TRUE(records.empty());

    std::string empty;
    // Empty text is not an error: the call returns 1, and the alternatives of the call before are
    // gone.
    ASSERT_EQ(engine.AlternateTranslate(&empty, 0, -1, 5), 1);
    EXPECT_EQ(engine.GetNumberAlternate(), 0u);
}

TEST(VadoreIF, ATerminatedChainStopsWithUserCancel) {
    MemoryTranslationSource source;
    MemoryTranslationSink sink;
    source.SpecifySourceText(5, "Rest.");
    QKEJBTranslator chain(&source, &sink, nullptr, gOptions, nullptr);
    // The request comes before the work starts and must be remembered, so that TranslateAll ends
    // with the exception.
    chain.Terminate();
    EXPECT_THROW(chain.TranslateAll(), UserCanceledException);
}

}  // namespace
