#include "TextEngineRun.h"
#include "engine/driver/DictionaryServices.h"
#include "engine/driver/SentenceScanChain.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include "engine/tokens/dbcsval.h"

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <utility>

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
    const SourceText source(text);
    SentenceSpans found;
    ZEJudgeTranslator chain(source, &found, options);
    chain.TranslateAll();
    Judged out;
    for (const SentenceSpans::Span& s : found) {
        out.spans.emplace_back(new ScanIF);
        out.spans.back()->start = s.start;
        out.spans.back()->end = s.end;
        out.texts.push_back(text.substr(s.start, s.end - s.start));
    }
    return out;
}

using SpanList = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

SpanList Scan(const std::string& text, const BasicTranslationOptions& options, std::uint32_t bytesPerChain) {
    std::vector<ScanIF*> raw;
    ScanSentences(text, &raw, options, bytesPerChain);
    SpanList out;
    for (ScanIF* s : raw) {
        out.emplace_back(s->start, s->end);
        delete s;
    }
    return out;
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The English of the sample corpus, or of the development set, one sentence a line.
std::string CorpusEnglish(const char* name, const char* separator) {
    std::ifstream in(std::filesystem::path(ORVANTIDE_CORPUS).parent_path() / name);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        text += line.substr(0, line.find('\t')) + separator;
    }
    return text;
}

// Every character the producer hands out, in order.
std::wstring Produced(const std::string& text) {
    TokenCreator creator;
    TokenStringDatabase strings;
    const SourceText source(text);
    ZEBufferProducer producer(&creator, source);
    producer.SetTokenStringDatabase(&strings);
    std::wstring out;
    for (Token t = producer.Produce(); TokenType(t) == kWord; t = producer.Produce()) out += strings.Text(t);
    return out;
}

// The text read line by line in one piece each, the line ends kept.
std::wstring ConvertedWhole(const std::string& text) {
    std::wstring out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = std::min(text.find_first_of("\r\n", from), text.size());
        out += ReadSourceCharacters(text.data() + from, to - from).text;
        if (to < text.size()) out += static_cast<wchar_t>(text[to]);
        from = to + 1;
    }
    return out;
}

}  // namespace

// A long line is converted in pieces; a piece never ends inside a two-byte character, so the
// characters are those of the whole line converted at once.
TEST(SentenceScanChain, ALongLineConvertsInPiecesAsIfWhole) {
    const std::size_t piece = ZEBufferProducer::kPieceBytes;
    std::mt19937 random(3);
    std::string randomBytes;
    for (int i = 0; i < 40000; ++i) randomBytes += static_cast<char>(random() % 255 + 1);
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        // The kanji pair straddles the piece's end.
        {"kanji at an odd offset", "a" + [] { std::string k; for (int i = 0; i < 9000; ++i) k += "\x88\xA0"; return k; }() + "."},
        {"an invalid pair across the cut", std::string(piece - 1, 'x') + "\x81\x20rest"},
        {"typographic quote across the cut", std::string(piece - 1, 'x') + "\x81\x67quoted\x81\x68"},
        {"a lead byte ending a line", std::string(piece + 5, 'y') + "\x88\nnext \x88"},
        {"random bytes", randomBytes},
    };
    for (const Case& c : cases) EXPECT_EQ(Produced(c.text), ConvertedWhole(c.text)) << c.name;
}

// The scan goes on in fresh chains after a number of bytes: the spans are those of a single
// chain, however often it starts again.
TEST(SentenceScanChain, FreshChainsFindTheSameSpansAsOne) {
    const BasicTranslationOptions options = SampleOptions();
    ASSERT_FALSE(options.dictionaries.empty()) << "the sample installation's system dictionary";
    // Pieces of the corpus among marks whose reading depends on what came before them, and
    // stray bytes (any but NUL, which the source readers turn into a blank).
    const std::string corpus = CorpusEnglish("corpus.tsv", " ");
    const char* marks[] = {"\"", "'", "(", ")", ";", ":", "\n", "\n\n", "\r", " ", ". ", "? ", "! ",
                           "Dr. ", "e.g. ", "1. ", "<b>", "\x81\x67", "\x81\x68", "--", "-\n", "CHAPTER 3. ",
                           "Fig. ", "A. B. ", "\t", "...", "U.S. "};
    std::vector<std::string> mixed;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        std::string text;
        while (text.size() < 3000) {
            const unsigned r = random() % 10;
            if (r < 5)
                text += corpus.substr(random() % (corpus.size() - 80), random() % 80);
            else if (r < 9)
                text += marks[random() % std::size(marks)];
            else
                text += static_cast<char>(random() % 255 + 1);
        }
        mixed.push_back(text);
    }
    std::string longSentence;
    for (int i = 0; i < 700; ++i) longSentence += i % 7 ? "word " : "and ";
    const std::string cases[] = {
        kPage,
        FileText(std::filesystem::path(ORVANTIDE_CORPUS).parent_path().parent_path() / "samples" / "medical.txt"),
        CorpusEnglish("corpus.tsv", " "),
        CorpusEnglish("development.txt", "\n"),
        CorpusEnglish("corpus.tsv", "\r\n\r\n"),
        "He said \"Stop. Now.\" and left. (See fig. 2.) She asked: \"Why?\" No answer.\n\n\n\nEnd",
        "Take " + std::string(400, '(') + "aspirin" + std::string(400, ')') + " daily.",
        // A quote opened in one sentence and closed after a single line end in the next.
        "She said \x81\x67It hurts. Tom agreed.\n\nPatients treated\r\x81\x68\t My aunt is well. Good.",
        longSentence,
    };
    std::vector<std::string> texts(std::begin(cases), std::end(cases));
    texts.insert(texts.end(), mixed.begin(), mixed.end());
    for (const std::string& text : texts) {
        const SpanList one = Scan(text, options, UINT32_MAX);
        ASSERT_GT(one.size(), 1u) << text.substr(0, 60);
        for (std::uint32_t bytes : {1u, 100u, 4096u})
            EXPECT_EQ(Scan(text, options, bytes), one) << bytes << " bytes a chain: " << text.substr(0, 60);
    }
}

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

// A typographic quotation mark is read as two characters, a mark and a blank: a sentence that
// ends on the mark ends after both of its bytes, never between them.
TEST(SentenceScanChain, ASentenceEndingOnATypographicQuoteKeepsItWhole) {
    const std::string text = "He said \x81\x67Yes.\x81\x68 She left. \x81\x67Go.\x81\x68\nDone.";
    Judged judged = Judge(text, SampleOptions());
    std::vector<std::string> trimmed;
    for (const std::string& t : judged.texts) trimmed.push_back(t.substr(t.find_first_not_of(" \n")));
    EXPECT_EQ(trimmed, (std::vector<std::string>{"He said \x81\x67Yes.\x81\x68", "She left.",
                                                 "\x81\x67Go.\x81\x68", "Done."}));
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
    SentenceSpans spans;
    ZETerminalConsumer consumer(&upstream, &strings, &sentences, &spans);
    EXPECT_FALSE(consumer.ConsumeSome());
    EXPECT_TRUE(consumer.Failed());
    EXPECT_TRUE(spans.empty());
}

// A run of words without punctuation is cut into sentences after a number of words, but the
// scan's chain never stopped at such a cut: it held the whole run, some 200 bytes a word (a
// line of 1.6 million words took 320 MB). It stops there now as at any other sentence end, and
// where no plain break comes at all (words joined by hyphens) after a bounded stretch, the
// spans those of one chain.
TEST(SentenceScanFaults, AChainStopsInsideALongUnpunctuatedRun) {
    const BasicTranslationOptions options = SampleOptions();
    ASSERT_FALSE(options.dictionaries.empty()) << "the sample installation's system dictionary";
    const char* words[] = {"the", "patient", "takes", "two", "tablets", "with", "water", "every", "morning"};
    std::mt19937 random(5);
    std::string blanks, hyphens;
    while (blanks.size() < 300000) blanks += std::string(words[random() % std::size(words)]) + " ";
    while (hyphens.size() < 2 * ZETerminalConsumer::kLongestChainBytes)
        hyphens += std::string(words[random() % std::size(words)]) + "-";
    const struct {
        const char* what;
        const std::string& text;
        std::uint32_t stopsBefore;
    } cases[] = {
        {"words between blanks", blanks, 8192},
        {"words joined by hyphens", hyphens, ZETerminalConsumer::kLongestChainBytes + 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceText source(c.text);
        SentenceSpans found;
        ZEJudgeTranslator chain(source, &found, options, 0, 4096);
        const std::optional<std::uint32_t> stop = chain.TranslateAll();
        ASSERT_TRUE(stop.has_value()) << "the chain read the whole run";
        EXPECT_GE(*stop, 4096u);
        EXPECT_LT(*stop, c.stopsBefore);
        EXPECT_EQ(Scan(c.text, options, kScanBytesPerChain), Scan(c.text, options, UINT32_MAX));
    }
}

namespace {

class CountingSink : public MemoryTranslationSink {
public:
    bool WriteCharacters(std::string text) override {
        sentences.push_back(std::move(text));
        return true;
    }
    std::vector<std::string> sentences;
};

}  // namespace

// The translate job hands each sentence of the scan to a chain of its own, cut off from the
// text that followed it. A quote that closed before a line end in the scan opened at the end of
// the cut-off text, and the chain made two sentences of one: one translation more than the
// sentences counted. Every span of the scan now comes back as exactly one sentence, and a text
// handed to the chain as a whole still splits as before.
TEST(SentenceScanFaults, EverySpanOfTheScanTranslatesAsOneSentence) {
    const BasicTranslationOptions options = SampleOptions();
    ASSERT_FALSE(options.dictionaries.empty()) << "the sample installation's system dictionary";
    const struct {
        const char* what;
        std::string text;
        std::size_t sentences;
    } cases[] = {
        {"a page of ordinary English", kPage, 11},
        {"quotes closing after blanks, before a line end",
         "She said, \" Close the window. \"\n\nHe asked, \" Is it raining? \"\nThe boy shouted, ' Help me! '\n", 3},
        {"a quote closing after a blank, then more words", "They said, \" We are ready. \" Then they left.\n", 2},
        {"a quote closing at the very end of the text", "\" Sit down. \"", 1},
        {"typographic quotes with blanks inside", "He said, \x81\x67 I am tired. \x81\x68\n\nShe left.\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Judged judged = Judge(c.text, options);
        EXPECT_EQ(judged.texts.size(), c.sentences);
        std::uint32_t previousEnd = 0;
        for (const auto& span : judged.spans) {
            // As the driver cuts it: the gap before the sentence travels with it, leading
            // white space cut off.
            std::string sentence = c.text.substr(previousEnd, span->end - previousEnd);
            previousEnd = span->end;
            sentence.erase(0, sentence.find_first_not_of(" \r\n\t"));
            MemoryTranslationSource source;
            source.SpecifySourceText(static_cast<std::int32_t>(sentence.size()), sentence.data());
            CountingSink sink;
            QKEJBTranslator chain(&source, &sink, nullptr, options, nullptr);
            chain.TakeTextAsOneSentence();
            chain.TranslateAll();
            EXPECT_EQ(sink.sentences.size(), 1u) << sentence;
        }
    }

    MemoryTranslationSource source;
    const std::string two = "Rest in bed. Drink water.";
    source.SpecifySourceText(static_cast<std::int32_t>(two.size()), two.data());
    CountingSink sink;
    QKEJBTranslator chain(&source, &sink, nullptr, options, nullptr);
    chain.TranslateAll();
    EXPECT_EQ(sink.sentences.size(), 2u);
}
