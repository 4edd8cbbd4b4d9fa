/*
 * Checks the alternate-translation chain stage by stage, then the failed-sentence marking of the
 * normal chain, the post-edit records and the guards of learning. The producer and the two
 * consumers run alone on hand-made input, while one test runs a whole QKAltTranslator. Where
 * tokens are made by hand, serial numbers tie the parts together: the creator numbers tokens in
 * the order they are added, and the sentence, dictionary-source and failed-sentence tables are
 * filled with those same numbers. Changing the order or number of Add calls therefore means
 * changing the serials written beside them.
 */
#include "engine/driver/AlternateLearning.h"
#include "engine/driver/AlternateTranslation.h"

#include "engine/linguistics/linguistics_e_source.h"
#include "engine/tokens/dbcsval.h"
#include "engine/tokens/tests/TokenTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// What the producer hands out: "[" and "]" for the selection marks, "$" for the end.
std::string Marked(const std::string& text, const std::vector<AltTranslationProducer::SelectionRegion>& regions) {
    MemoryTranslationSource source;
    source.SpecifySourceText(static_cast<std::int32_t>(text.size()), text.data());
    TokenCreator creator;
    TokenStringDatabase strings;
    AltTranslationProducer producer(&source, &creator);
    producer.SetTokenStringDatabase(&strings);
    // The marks have to be set up before the first Produce call, since the loop below drains the
    // producer once.
    producer.GenerateSelectionRegionTokens(regions);
    std::string out;
    for (;;) {
        Token t = producer.Produce();
        switch (TokenType(t)) {
        case kStartSelectionRegion: out += '['; break;
        case kEndSelectionRegion: out += ']'; break;
        // The end token is the only way out of the loop, so "$" also shows that the producer did
        // finish.
        case kEOF: return out + '$';
        // Text tokens are looked up in the database given to the producer and turned back into
        // SJIS, so that results compare byte for byte with the input.
        default: out += WideToSJIS(strings.Text(t));
        }
    }
}

TEST(AlternateChain, SelectionMarksOpenOutermostFirstAndCloseInnermostFirst) {
    // A region's end is exclusive: {2, 5} encloses c, d and e. The inner region is listed first
    // here, yet the outer mark opens first, so nesting follows positions and not list order. In
    // the cases below, an empty region still gives both marks, and an end equal to the text length
    // closes before "$".
    EXPECT_EQ(Marked("abcdefghijk", {{2, 5}, {0, 10}}), "[ab[cde]fghij]k$");
    EXPECT_EQ(Marked("abcdefghijk", {{3, 3}}), "abc[]defghijk$");
    EXPECT_EQ(Marked("abcdefghijk", {{3, 11}}), "abc[defghijk]$");
    EXPECT_EQ(Marked("abc", {}), "abc$");
    // Positions count characters, not bytes.
    EXPECT_EQ(Marked(WideToSJIS(L"\u85AC\u3092now"), {{1, 3}}), WideToSJIS(L"\u85AC[\u3092n]ow") + "$");
}

TEST(AlternateChain, TheFacadeClampsTheSelectionInCharacters) {
    // Start and end are limited independently. "Rest in bed." has 12 characters, so -3 and 500
    // become 0 and 12. The kanji text has 5 characters in 6 bytes, so an end of 6 becomes 5, which
    // a byte count would have let through. In the row with start 9 and end 2 the result is 5 and
    // 2: a start beyond the end is not reordered.
    struct Case {
        const char* name;
        std::string text;
        std::int16_t start, end, wantStart, wantEnd;
    } cases[] = {
        {"before and past the text", "Rest in bed.", -3, 500, 0, 12},
        {"end 0 is the whole sentence", "Rest in bed.", 5, 0, 5, 12},
        {"a negative end is the whole sentence", "Rest in bed.", 5, -1, 5, 12},
        {"inside stays", "Rest in bed.", 5, 7, 5, 7},
        {"kanji count one each", WideToSJIS(L"\u85AC now"), 0, 6, 0, 5},
        {"a start past the text", WideToSJIS(L"\u85AC now"), 9, 2, 5, 2},
        {"empty text", "", 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        // The clamp writes through its pointers, so it works on copies of the constant case.
        std::int16_t start = c.start, end = c.end;
        ClampAlternateSelection(c.text, &start, &end);
        EXPECT_EQ(start, c.wantStart) << c.name;
        EXPECT_EQ(end, c.wantEnd) << c.name;
    }
}

TEST(AlternateChain, TheConsumerKeepsAtMostTheNumberAsked) {
    TokenCreator creator;
    TokenStringDatabase strings;
    SentenceTokensDatabase sentences;
    DictSourceDatabase sources;
    TestTokenSource upstream(&creator, &strings);
    // Eight sentences "s0" .. "s7": word serial 2k + 1, end serial 2k + 2.
    for (int k = 0; k < 8; ++k) {
        upstream.Add(kWord, L"s" + std::to_wstring(k));
        upstream.Add(kEndOfSentence);
        // These copies must carry the serials that upstream gives its own tokens, because the
        // consumer finds a sentence's words through its end token.
        Token word = MakeToken(2 * k + 1, kWord), end = MakeToken(2 * k + 2, kEndOfSentence);
        sentences.Add(end, {word, end});
    }
    // The first sentence's one dictionary source produced nothing in the translation.
    TokenDictSource source;
    source.fDictID = 1;
    source.fEPOSN = 100;
    source.fSourceTokens = {MakeToken(1, kWord)};
    // Serial 99 belongs to no token in the stream, so this source has a source word but no word in
    // the output.
    source.fOutputTokens = {MakeToken(99, kWord)};
    // The key 2 is the serial of the first sentence's end token.
    sources.Insert(2, {source});

    MemoryTranslationSource text;
    MyProducer producer(&text, &creator);
    AltTransInfo info;
    BasicTranslationOptions options;
    // Five sentences are asked for while upstream holds eight, so the limit ends the run and not
    // the end of input. There is no sink: results arrive in info.
    AltTranslationTerminalConsumer consumer(nullptr, &upstream, &strings, &producer, nullptr, &options, 5, &info);
    consumer.SpecifyDictSourceDatabase(&sources);
    consumer.SpecifySentenceDatabase(&sentences);
    EXPECT_FALSE(consumer.ConsumeSome());
    ASSERT_EQ(info.sentences.size(), 5u);
    // Index 4 holding "s4" shows that the first five are kept in their order.
    EXPECT_EQ(info.sentences[4]->translation, "s4");
    EXPECT_EQ(info.sentences[4]->source, "s4");
    const CPostEdit& first = *info.sentences[0]->postEdit;
    ASSERT_EQ(first.fSourceWords.size(), 1u);
    // The source word "s0" is still recorded with its two characters, although no target word or
    // shared entry goes with it.
    EXPECT_EQ(first.fSourceWords[0].length, 2u);
    EXPECT_TRUE(first.fTargetWords.empty());
    EXPECT_TRUE(first.fShared.empty());

    consumer.Terminate();
    EXPECT_THROW(consumer.ConsumeSome(), UserCanceledException);
}

TEST(AlternateChain, WithoutAlternativesTheFirstSentenceComesBackOnce) {
    // A word over 80 characters keeps the sentence from being analysed at all.
    MemoryTranslationSource source;
    MemoryTranslationSink sink;
    // With 81 letters the word is just one over the limit, and the sentence is expected back
    // unchanged as its own translation.
    const std::string first = "Rest in " + std::string(81, 'b') + ".";
    const std::string text = first + " Drink water.";
    source.SpecifySourceText(static_cast<std::int32_t>(text.size()), text.data());
    AltTransInfo info;
    QKAltTranslator chain(&source, &sink, nullptr, BasicTranslator::kDefaultOptions, 5, 7, 5, &info);
    chain.TranslateAll();
    // The text has two sentences and up to five results could come, but only the first sentence is
    // returned, a single time.
    ASSERT_EQ(info.sentences.size(), 1u);
    EXPECT_EQ(info.sentences[0]->translation, first);
    EXPECT_EQ(info.sentences[0]->source, first);
    ASSERT_TRUE(info.sentences[0]->postEdit);
    EXPECT_TRUE(info.sentences[0]->postEdit->fSourceWords.empty());
    EXPECT_EQ(sink.ReferTranslatedText(), "");  // nothing goes to the sink
}

// The normal chain's consumer tells the sink which sentences the translator let through
// after their analysis failed.
TEST(NormalChainStatus, FailedSentencesReachTheSinkMarked) {
    class StatusSink : public MemoryTranslationSink {
    public:
        bool WriteCharacters(std::string) override {
            // The state is read during the write, while it still describes the sentence being
            // written.
            statuses.push_back(IsSentenceTranslated());
            return true;
        }
        std::vector<bool> statuses;
    };
    TokenCreator creator;
    TokenStringDatabase strings;
    TestTokenSource upstream(&creator, &strings);
    for (int k = 0; k < 2; ++k) {
        upstream.Add(kWord, L"Rest");
        upstream.Add(kEndOfSentence);
    }
    // Serials run word 1, end 2, word 3, end 4, so 2 marks the first sentence alone.
    std::set<std::uint32_t> failed{2};  // the first sentence's end
    MemoryTranslationSource text;
    MyProducer producer(&text, &creator);
    StatusSink sink;
    MyTerminalConsumer consumer(&sink, &upstream, &strings, &producer, nullptr, nullptr);
    consumer.SpecifyFailedSentenceSet(&failed);
    EXPECT_FALSE(consumer.ConsumeSome());
    // Two entries also mean one write per sentence: the failed one is written too, only marked as
    // untranslated.
    EXPECT_EQ(sink.statuses, (std::vector<bool>{false, true}));
}

TEST(PostEdit, RecordsAreReadWithinTheTexts) {
    // The first noun, auxiliary, preposition and interjection codes of the category tables.
    std::map<int, EPOSN> byGross;
    // Walks the category codes upward and keeps the first code found for each gross class from 27
    // on, stopping at nine classes or at the first code without a name.
    for (unsigned code = 1; code < kFirstIntermediateCategory && byGross.size() < 9; ++code) {
        if (!POS_E_SourceName(code)) break;
        int gross = FindGrossEPOS(static_cast<POS_E_Source>(code));
        if (gross >= 27 && !byGross.count(gross)) byGross[gross] = POS_E_SourceToEPOSN(static_cast<POS_E_Source>(code));
    }
    // The reported table has exactly nine classes, so a shortfall has to stop the test before the
    // records are compared.
    ASSERT_EQ(byGross.size(), 9u);
    BasicTranslationOptions options;
    CPostEdit postEdit(&options);
    const std::map<int, int> reported = {{27, 1}, {28, 2}, {29, 3}, {30, 0}, {31, 6},
                                         {32, 4}, {33, 7}, {34, 5}, {35, 0}};
    // The last field joins a source word to its target word and shared entry. All nine words use
    // index 0, so each record gets the same target length 4 and dictionary 1.
    for (auto [gross, eposn] : byGross) postEdit.fSourceWords.push_back({0, 4, static_cast<std::uint32_t>(eposn), 0});
    postEdit.fSourceWords.push_back({5, 40, 1, 1});   // runs past the end of the source
    postEdit.fSourceWords.push_back({90, 3, 1, 2});   // starts past it, with no shared entry
    postEdit.fTargetWords.push_back({0, 4, 7, 0});
    postEdit.fTargetWords.push_back({2, 30, 8, 1});   // runs past the end of the translation
    postEdit.fShared.push_back({1, 4});
    postEdit.fShared.push_back({10001, 3});

    std::vector<PostIF> records;
    postEdit.GetPostInfo(records, "Rest in bed.", WideToSJIS(L"\u5BDD\u308B"));
    ASSERT_EQ(records.size(), byGross.size() + 2);
    std::size_t i = 0;
    // Records follow the order of fSourceWords, which was filled from this same ordered map, so
    // walking it again keeps i in step.
    for (auto [gross, eposn] : byGross) {
        EXPECT_EQ(records[i].sGPOS, reported.at(gross)) << "gross class " << gross;
        EXPECT_EQ(records[i].dID, 1);
        EXPECT_EQ(records[i].rLen, 4);
        EXPECT_EQ(records[i].count, 0u);  // no alternative search stands behind this build
        ++i;
    }
    // The source has 12 bytes, so a word at 5 with length 40 is cut to 7. The translation has 4
    // bytes, so a target at 2 with length 30 is cut to 2.
    EXPECT_EQ(records[i].sPtr, 5);
    EXPECT_EQ(records[i].sLen, 7);
    EXPECT_EQ(records[i].rPtr, 2);
    EXPECT_EQ(records[i].rLen, 2);
    EXPECT_EQ(records[i].dID, 10001);
    ++i;
    // A start of 90 is pulled back to the text's end at 12, leaving length 0. Index 2 has neither
    // target nor shared entry, so those fields stay 0.
    EXPECT_EQ(records[i].sPtr, 12);
    EXPECT_EQ(records[i].sLen, 0);
    EXPECT_EQ(records[i].rLen, 0);
    EXPECT_EQ(records[i].dID, 0);
    EXPECT_EQ(records[i].bLen, 0);

    records.clear();
    CPostEdit empty(&options);
    empty.GetPostInfo(records, "Rest.", "Rest.");
    EXPECT_TRUE(records.empty());
}

TEST(Learning, IncrementsAndIndexesThatNameNothing) {
    EXPECT_EQ(ZEAlternateLearning::Increments(0), 1);
    EXPECT_EQ(ZEAlternateLearning::Increments(1), 2);
    EXPECT_EQ(ZEAlternateLearning::Increments(2), 3);
    // A setting other than 0, 1 or 2 gives the same single step as 0.
    EXPECT_EQ(ZEAlternateLearning::Increments(7), 1);
    BasicTranslationOptions options;
    ZEAlternateLearning learning(&options);
    PostIF record;
    // The record has no alternatives, so even index 0 names nothing, as do a negative index and
    // one far past the end.
    for (std::int32_t index : {-1, 0, 300}) {
        learning.DoLearning(record, "bed", "\x90\x51\x91\xe4", index);
        // zeAltWords lives outside this test, so the check also depends on it being empty
        // beforehand.
        EXPECT_TRUE(zeAltWords.empty());
    }
}

}  // namespace
