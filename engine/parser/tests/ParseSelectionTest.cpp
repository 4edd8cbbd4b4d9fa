// From words to parse trees on the sample dictionaries and grammar: chart, parse, graph,
// choice platform and extraction, as the translator runs them.
#include "engine/parser/ParseTreeCreator.h"
#include "engine/parser/ScoreGraph.h"
#include "engine/parser/tests/ChartTestSupport.h"
#include "engine/parser/tests/ExtractedTrees.h"
#include "engine/parser/tests/SampleDictionaries.h"
#include "engine/tokens/dbcsval.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The sentence parsed as the translator parses it, with its choice platform made.
std::unique_ptr<Sentence> parse(const std::string& text, std::uint16_t keptParses, int* code) {
    SentenceUserOptions options = sharedSamples().options;
    options.fMaxSavedParses = keptParses;
    auto sentence = std::make_unique<Sentence>(options);
    *code = parseWords(*sentence, makeWords(text), sharedSamples().lookup);
    sentence->fChoicePlatform.CMakeChoicePlatform();
    return sentence;
}

bool contains(const char* japanese, const std::wstring& text) {
    return japanese && std::string(japanese).find(WideToSJIS(text)) != std::string::npos;
}

}  // namespace

TEST(ParseSelection, TheDoctorExaminedTheChild) {
    for (std::uint16_t kept : {1, 3}) {
        SCOPED_TRACE(kept);
        int code = -1;
        auto sentence = parse("The doctor examined the child .", kept, &code);
        ASSERT_EQ(code, Parser::kParsed);
        EXPECT_EQ(sentence->fChoicePlatform.IsMade(), kept > 1);
        Tree root(ParseTreeCreator(sentence.get()).ExtractForTrans());
        ASSERT_TRUE(root);
        EXPECT_EQ(root->category, kCatS);
        std::vector<PARSED_NODE*> words;
        wordNodes(root.get(), words);
        ASSERT_EQ(words.size(), 6u) << shape(root.get());
        for (std::uint16_t w = 0; w < words.size(); ++w) {
            EXPECT_EQ(words[w]->lastWord, w);
            EXPECT_EQ(words[w]->spanMinusOne, 0);
            EXPECT_NE(words[w]->japanese, nullptr);
        }
        EXPECT_TRUE(contains(words[1]->japanese, L"医師")) << words[1]->japanese;
        EXPECT_TRUE(contains(words[2]->japanese, L"診察")) << words[2]->japanese;
        EXPECT_TRUE(contains(words[4]->japanese, L"子供")) << words[4]->japanese;
        EXPECT_TRUE(contains(words[5]->japanese, L"。")) << words[5]->japanese;
        EXPECT_EQ(words[1]->jpos, FindPOS_J_Target("N"));
    }
}

TEST(ParseSelection, TheTwoReadingsOfTheTelescopeSentence) {
    int code = -1;
    auto sentence = parse("I saw the man with the telescope .", 5, &code);
    ASSERT_EQ(code, Parser::kParsed);
    CHOICE_PLATFORM& platform = sentence->fChoicePlatform;
    ASSERT_TRUE(platform.IsMade());
    ASSERT_LE(platform.fBestScore[1], kNoAnalysisAbove) << "fewer than two parses kept";
    EXPECT_GE(platform.fBestScore[0], platform.fBestScore[1]);

    Tree first(ParseTreeCreator(sentence.get()).ExtractForTrans());
    ASSERT_TRUE(first);
    // "saw" the man may also be met (会った): such a parse of the same shape can come before the
    // other attachment, which must still be among the kept parses.
    const std::string firstShape = shape(first.get());
    Tree second;
    for (std::size_t c = 1; c < CHOICE_PLATFORM::kHeadListSize && !second; ++c) {
        if (platform.fBestScore[c] > kNoAnalysisAbove) break;
        platform.fCurrentChoice = static_cast<std::uint16_t>(c);
        Tree candidate(ParseTreeCreator(sentence.get()).ExtractForTrans());
        if (candidate && shape(candidate.get()) != firstShape) second = std::move(candidate);
    }
    ASSERT_TRUE(second) << "the other attachment is not among the kept parses";
    for (PARSED_NODE* root : {first.get(), second.get()}) {
        std::vector<PARSED_NODE*> words;
        wordNodes(root, words);
        ASSERT_EQ(words.size(), 8u) << shape(root);
        EXPECT_TRUE(contains(words[6]->japanese, L"望遠鏡")) << words[6]->japanese;
    }
}

TEST(ParseSelection, OneKeptParseIsTheGraphsBest) {
    // The best-only graph keeps the best root first and one alternative per node; the
    // platform's first choice of a full forest is the same tree.
    int code = -1;
    auto single = parse("I saw the man with the telescope .", 1, &code);
    ASSERT_EQ(code, Parser::kParsed);
    auto forest = parse("I saw the man with the telescope .", 4, &code);
    Tree best(ParseTreeCreator(single.get()).ExtractForTrans());
    Tree chosen(ParseTreeCreator(forest.get()).ExtractForTrans());
    ASSERT_TRUE(best && chosen);
    EXPECT_EQ(shape(best.get()), shape(chosen.get()));
}
