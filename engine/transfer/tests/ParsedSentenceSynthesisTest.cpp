// Sentences of the sample corpus parsed on the sample dictionaries and grammar, extracted and
// transferred as the translator does it, then synthesised and read out: the Japanese text and
// the dictionary sources that tie its words to the English.
#include "engine/transfer/tests/SamplePipeline.h"
#include "engine/transfer/tests/TestTrees.h"
#include "platform/MacJapanese.h"

#include <utility>

using namespace sample_pipeline;

namespace {

struct Translated {
    std::string japanese;  // UTF-8
    std::vector<std::pair<std::string, std::string>> sources;  // English word, its Japanese
};

// Runs the whole path for one sentence. The politeness goes into a copy of the options before the
// sentence is built from them, and Generation::Of later reads it back from the sentence. Transfer,
// synthesis and read-out then work in that order on the same tree.
Translated Translate(const std::string& text, PolitenessLevelUserOption::CPVAL_POLITE level) {
    SampleDictionaries samples;
    SentenceUserOptions options = samples.options;
    options.fPoliteness.SetPolitenessLevel(level);
    Sentence sentence(options);
    parseForTranslation(sentence, text, wordsAtPositions(text), samples.lookup);
    test_trees::Tree tree(ParseTreeCreator(&sentence).ExtractForTrans());
    PARSED_NODE* root = tree.root;
    Transfer(root, &sentence);
    const Generation g = Generation::Of(sentence);
    Synthesise(root, g);
    const std::string japanese = ReadOut(root, sentence, g);
    Translated t{platform::macjapanese::toUtf8(japanese), {}};
    // The two offset pairs belong to different strings: the source pair cuts the English input,
    // the target pair the Shift-JIS text. Cutting the UTF-8 copy with the latter would give wrong
    // pieces, so each piece is converted after it is cut.
    for (const DICT_SOURCE& r : CreateDictSourceList(root, &sentence))
        t.sources.emplace_back(text.substr(r.sourceStart, r.sourceLength),
                               platform::macjapanese::toUtf8(japanese.substr(r.targetStart, r.targetLength)));
    return t;
}

using Sources = std::vector<std::pair<std::string, std::string>>;

}  // namespace

// Pairs are compared in order, and they follow the Japanese: "reads" comes after "book". Articles
// and particles have no pair, though "The child" gives は and "A child" が.
TEST(ParsedSentenceSynthesis, SimpleSentencesComeOutInJapaneseWithTheirSources) {
    struct Case {
        const char* english;
        PolitenessLevelUserOption::CPVAL_POLITE level;
        const char* japanese;
        Sources sources;
    } cases[] = {
        {"The child reads a book .", PolitenessLevelUserOption::kPolite, "子供は本を読みます。",
         {{"child", "子供"}, {"book", "本"}, {"reads", "読みます"}, {".", "。"}}},
        {"A child reads the book .", PolitenessLevelUserOption::kInformal, "子供が本を読む。",
         {{"child", "子供"}, {"book", "本"}, {"reads", "読む"}, {".", "。"}}},
        {"The doctor examined the child .", PolitenessLevelUserOption::kPolite, "医師は子供を診察しました。",
         {{"doctor", "医師"}, {"child", "子供"}, {"examined", "診察しました"}, {".", "。"}}},
        {"The nurse gives the patient a tablet .", PolitenessLevelUserOption::kPolite, "看護師は患者に錠剤を与えます。",
         {{"nurse", "看護師"}, {"patient", "患者"}, {"tablet", "錠剤"}, {"gives", "与えます"}, {".", "。"}}},
    };
    for (const Case& c : cases) {
        Translated t = Translate(c.english, c.level);
        EXPECT_EQ(t.japanese, c.japanese) << c.english;
        EXPECT_EQ(t.sources, c.sources) << c.english;
    }
}
