#include "TextEngineRun.h"
#include "engine/driver/DictionaryServices.h"
#include "engine/driver/SentenceScanChain.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <memory>

namespace {

// A page of ordinary English: titles, abbreviations, quotes, a numbered list, an address.
const char kPage[] =
    "Care After Surgery\n"
    "\n"
    "Dr. Jones met Mr. Smith at 9 a.m. on Monday. They talked about the results in fig. 3 of the report.\n"
    "\"Is this right?\" she asked. He said \"Yes.\"\n"
    "Write to info@example.com for a copy. We reply within a day!\n"
    "\n"
    "1. Rest in bed.\n"
    "2. Drink water.\n"
    "\n"
    "See p. 4 (approx.) for details. The U.S. team won.\n";

BasicTranslationOptions SampleOptions() {
    BasicTranslationOptions options = BasicTranslator::kDefaultOptions;
    const std::string path =
        platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/Dictionaries/SystemEJ.dic");
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) options.dictionaries.push_back(OpenCompiledDictionaryInAppropriateFormat(fd, path));
    return options;
}

struct Judged {
    std::vector<std::unique_ptr<ScanIF>> spans;
    std::vector<std::string> texts;
};

Judged Judge(const std::string& text, const BasicTranslationOptions& options) {
    std::vector<ScanIF*> raw;
    ZEJudgeTranslator chain(text, &raw, options);
    chain.TranslateAll();
    Judged out;
    for (ScanIF* s : raw) {
        out.spans.emplace_back(s);
        out.texts.push_back(text.substr(s->start, s->end - s->start));
    }
    return out;
}

}  // namespace

TEST(SentenceScanChain, SpansTileTheSourceSentenceBySentence) {
    const BasicTranslationOptions options = SampleOptions();
    ASSERT_FALSE(options.dictionaries.empty()) << "the sample installation's system dictionary";
    const std::string page = kPage;
    Judged judged = Judge(page, options);
    ASSERT_FALSE(judged.spans.empty());
    EXPECT_EQ(judged.spans.front()->start, 0u);
    for (std::size_t k = 1; k < judged.spans.size(); ++k)
        EXPECT_EQ(judged.spans[k]->start, judged.spans[k - 1]->end) << k;
    // White space after the last sentence is a piece without a sentence, so it has no span.
    ASSERT_LE(judged.spans.back()->end, page.size());
    EXPECT_EQ(page.substr(judged.spans.back()->end).find_first_not_of(" \n"), std::string::npos);
    std::vector<std::string> trimmed;
    for (const std::string& t : judged.texts) {
        const auto a = t.find_first_not_of(" \n");
        trimmed.push_back(t.substr(a, t.find_last_not_of(" \n") - a + 1));
    }
    EXPECT_EQ(trimmed, (std::vector<std::string>{
                           "Care After Surgery",
                           "Dr. Jones met Mr. Smith at 9 a.m. on Monday.",
                           "They talked about the results in fig. 3 of the report.",
                           "\"Is this right?\" she asked.",
                           "He said \"Yes.\"",
                           "Write to info@example.com for a copy.",
                           "We reply within a day!",
                           "1. Rest in bed.",
                           "2. Drink water.",
                           "See p. 4 (approx.) for details.",
                           "The U.S. team won.",
                       }));
}

TEST(SentenceScanChain, KanjiAndEmptyTexts) {
    const BasicTranslationOptions options = BasicTranslator::kDefaultOptions;
    EXPECT_TRUE(Judge("", options).spans.empty());
    EXPECT_TRUE(Judge("   \n\n ", options).spans.empty());
    // Two-byte characters count two bytes.
    Judged kanji = Judge("\x88\xA0\x8C\xCA. Done.", options);
    ASSERT_EQ(kanji.spans.size(), 2u);
    EXPECT_EQ(kanji.spans[0]->end, 5u);
    EXPECT_EQ(kanji.spans[1]->end, 11u);
}

TEST(SentenceScanChain, TextEngineJudgesAPagePrintingOneLinePerSentence) {
    ScratchDir dir;
    EngineRun run = runTextEngine({"-j", "-e", dir.file("page.txt", kPage)});
    EXPECT_EQ(run.status, 0) << run.output;
    int sentences = 0;
    for (const std::string& line : run.lines()) sentences += !line.empty() && line.front() == '<';
    EXPECT_EQ(sentences, 11) << run.output;
}

TEST(SentenceScanChain, AScanThatFailsIsNotTakenForTheWholeText) {
    struct Throwing : Producer {
        Token Produce() override { throw std::runtime_error("read error"); }
    } upstream;
    TokenStringDatabase strings;
    SentenceTokensDatabase sentences;
    std::vector<ScanIF*> spans;
    ZETerminalConsumer consumer(&upstream, &strings, &sentences, &spans);
    EXPECT_FALSE(consumer.ConsumeSome());
    EXPECT_TRUE(consumer.Failed());
    EXPECT_TRUE(spans.empty());
}
