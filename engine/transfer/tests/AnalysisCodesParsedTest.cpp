// Sentences of the sample corpus parsed on the sample dictionaries and grammar, transferred and
// synthesised as the translator does it: the analysis rules on real trees, in each register.
#include "engine/parser/tests/ChartTestSupport.h"
#include "engine/transfer/tests/SamplePipeline.h"
#include "engine/transfer/tests/TestTrees.h"
#include "platform/MacJapanese.h"

#include <gtest/gtest.h>

#include <string>

using namespace sample_pipeline;

namespace {

// The sentence parsed, transferred, synthesised at the level and read out (UTF-8).
std::string Translate(const std::string& text, int level, std::string* shown = nullptr) {
    Sentence sentence(sharedSamples().options);
    parseForTranslation(sentence, text, makeWords(text), sharedSamples().lookup);
    test_trees::Tree tree(ParseTreeCreator(&sentence).ExtractForTrans());
    PARSED_NODE* root = tree.root;
    Transfer(root, &sentence);
    Generation g;
    g.politeness = test_trees::Level(level);
    Synthesise(root, g);
    if (shown) *shown = test_trees::Show(root);
    return platform::macjapanese::toUtf8(ReadOut(root, sentence, g));
}

}  // namespace

TEST(AnalysisCodesParsed, SampleSentencesInTheThreeRegisters) {
    struct Case {
        const char* english;
        const char* informal;
        const char* polite;
        const char* formal;
    } cases[] = {
        {"The child reads a book .", "子供は本を読む。", "子供は本を読みます。", "子供は本を読む。"},
        {"The nurse gives the patient a tablet .", "看護師は患者に錠剤を与える。", "看護師は患者に錠剤を与えます。",
         "看護師は患者に錠剤を与える。"},
        {"The doctor examined the child .", "医師は子供を診察した。", "医師は子供を診察しました。", "医師は子供を診察した。"},
        {"The child reads the book ?", "子供は本を読む？", "子供は本を読みますか。", "子供は本を読むか。"},
    };
    for (const Case& c : cases) {
        std::string shown;
        EXPECT_EQ(Translate(c.english, 21, &shown), c.informal) << shown;
        EXPECT_EQ(Translate(c.english, 22, &shown), c.polite) << shown;
        EXPECT_EQ(Translate(c.english, 23, &shown), c.formal) << shown;
    }
}
