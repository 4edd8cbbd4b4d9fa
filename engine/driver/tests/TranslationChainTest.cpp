/*
 * Runs the translation chain from source text to sink, then feeds some of its stages by hand. A
 * chain pulls: a producer turns characters into tokens, later stages ask the one upstream for the
 * next token, and a terminal consumer writes finished sentences to the sink and word records to
 * the post-edit object. Stages share a TokenCreator, which numbers the tokens, and a
 * TokenStringDatabase, which holds their text, so both must be in place before the first pull.
 * Expected serials hold only for a creator whose count is known, which is why tests build fresh
 * ones or set the count.
 */
#include "engine/driver/AlternateTranslation.h"
#include "engine/driver/SentenceScanChain.h"
#include "engine/driver/Translation.h"
#include "engine/tokens/tests/TokenTestSupport.h"

#include <gtest/gtest.h>

namespace {

DictionaryHandle DictWithID(std::uint16_t id) {
    Dictionary_EX_Temporary dictionary;
    dictionary.SetID(id);
    return dictionary;
}

// A sink that records each sentence it is handed, or refuses them.
class RecordingSink : public MemoryTranslationSink {
public:
    bool WriteCharacters(std::string text) override {
        // A false return is how the sink reports failure; the chain turns it into
        // SentenceNotReported, as a later test checks.
        if (refuse) return false;
        sentences.push_back(text);
        return true;
    }
    std::vector<std::string> sentences;
    bool refuse = false;
};

// Holds what a chain points to, so that source, sink, progress and post-edit object outlive the
// chain built inside Translate. The sink is never emptied, so a second Translate on the same
// object would return the earlier sentences too.
struct ChainRun {
    MemoryTranslationSource source;
    RecordingSink sink;
    SimpleTranslationProgress progress;
    CPostEdit postEdit{gOptions};

    std::vector<std::string> Translate(const std::string& text, const BasicTranslationOptions& options = {}) {
        source.SpecifySourceText(static_cast<std::int32_t>(text.size()), text.data());
        QKEJBTranslator chain(&source, &sink, &progress, options, &postEdit);
        chain.TranslateAll();
        return sink.sentences;
    }
};

}  // namespace

TEST(ChainBase, OptionsBecomeSentenceOptions) {
    BasicTranslationOptions options;
    struct Case {
        std::int32_t speed;
        std::uint16_t level;
    } speeds[] = {{0, 10}, {25, 30}, {50, 50}, {60, 10}, {75, 80}, {100, 100}};
    // The speeds 0, 25, 50, 75 and 100 have levels of their own. 60 is none of these and gets 10,
    // the level of speed 0, not that of its nearest neighbour.
    for (auto c : speeds) {
        options.speed = c.speed;
        MemoryTranslationSource source;
        MemoryTranslationSink sink;
        CPostEdit postEdit(options);
        QKEJBTranslator chain(&source, &sink, nullptr, options, &postEdit);
        EXPECT_EQ(chain.GetSentenceOptions().fSpeedLevel, c.level) << c.speed;
    }

    // Start again from defaults, since the loop leaves speed at 100.
    options = {};
    options.strength = 0;
    options.they = 1;
    options.style = 0;
    options.proper = 2;
    options.numeric = 0;
    options.optionBlock[5] = 9;
    options.optionBytes4[0] = 7;
    MemoryTranslationSource source;
    MemoryTranslationSink sink;
    CPostEdit postEdit(options);
    QKEJBTranslator chain(&source, &sink, nullptr, options, &postEdit);
    const SentenceUserOptions& so = chain.GetSentenceOptions();
    EXPECT_EQ(so.fLearningStrength.Strength(), 8u);
    EXPECT_EQ(so.fTheyTrans.GetCPVAL_THEY_TRANS(), 42);
    EXPECT_EQ(so.fPoliteness.GetPolitenessLevel(), PolitenessLevelUserOption::kInformal);
    EXPECT_EQ(so.fStyleCode, 13);
    EXPECT_EQ(so.fDigitMode, 2);
    EXPECT_EQ(so.fOptionBlock[5], 9);
    EXPECT_EQ(so.fOptionBlock[112], 7);
    EXPECT_EQ(so.fOptionBlock[122], 1);  // the seventh of the last sixteen bytes
}

TEST(ChainBase, DictionaryTypesAndPriorities) {
    EXPECT_EQ(GetDictType(1), kSystemDict);
    EXPECT_EQ(GetDictType(10001), kUserDict);
    EXPECT_EQ(GetDictType(101), kTechnicalDict);
    EXPECT_EQ(GetDictType(kSGMLDictionaryID), kSystemDict);
    EXPECT_EQ(GetDictType(1000), kSystemDict);
    EXPECT_EQ(GetDictType(kMissingWordDictionaryID), kMissingWordDict);
    EXPECT_EQ(GetDictType(kSpecialDictionaryID), kSpecialDict);

    // List order matters within a type: the second user dictionary, 10002, ranks 0.01 behind
    // 10001, and 102 the same behind 101. Normalising subtracts the lowest value, so 102 goes from
    // 3.01 to 2.01, which is also the range.
    auto map = MakeDictionaryPriorityMap({DictWithID(1), DictWithID(10001), DictWithID(101), DictWithID(10002), DictWithID(102)});
    // Before normalising: 2.0, 1.00, 3.00, 1.01, 3.01; the best (1.00) becomes 0.
    EXPECT_DOUBLE_EQ(map.Get(1), 1.0);
    EXPECT_DOUBLE_EQ(map.Get(10001), 0.0);
    EXPECT_DOUBLE_EQ(map.Get(101), 2.0);
    EXPECT_NEAR(map.Get(10002), 0.01, 1e-12);
    EXPECT_NEAR(map.Get(102), 2.01, 1e-12);
    EXPECT_NEAR(map.Range(), 2.01, 1e-12);
    // 30002 was not in the list, yet it gets a priority: 3.01, one more than the range of 2.01, so
    // it sorts behind every listed dictionary.
    EXPECT_NEAR(map.Get(30002), 3.01, 1e-12);  // dynamic dictionaries rank last

    // An empty map has no best entry to move to 0. Its range is negative, so code that reads Range
    // must not expect zero or more here.
    DictionaryPriorityMap empty;
    empty.Normalize();
    EXPECT_DOUBLE_EQ(empty.Range(), -65535.0);
}

TEST(ChainBase, DigitConverterModes) {
    TokenCreator creator;
    TokenStringDatabase strings;
    TestTokenSource source(&creator, &strings);
    source.Add(kWord, L"Dose");
    source.Add(kNumber, L"12");
    source.Add(kSeparator, L"---");
    // Mode 2 widens letters and digits by adding 0xFEE0 to the code: D, 0x44, becomes 0xFF24 and
    // 1, 0x31, becomes 0xFF11. The hyphens of a separator stay as they are, and token types do not
    // change.
    DigitConverter converter(2);
    converter.SetUpstreamProducer(&source);
    converter.SetTokenStringDatabase(&strings);
    auto got = PullAll(converter, strings);
    EXPECT_EQ(got, (std::vector<TestToken>{{kWord, L"\uFF24\uFF4F\uFF53\uFF45"}, {kNumber, L"\uFF11\uFF12"},
                                          {kSeparator, L"---"}}));

    // Mode 0 passes text through. It needs a source of its own because the first one has already
    // been pulled to its end.
    TestTokenSource again(&creator, &strings);
    again.Add(kWord, L"Dose");
    DigitConverter off(0);
    off.SetUpstreamProducer(&again);
    off.SetTokenStringDatabase(&strings);
    EXPECT_EQ(PullAll(off, strings), (std::vector<TestToken>{{kWord, L"Dose"}}));
}

TEST(NormalChain, EachSentenceReachesTheSinkOnce) {
    ChainRun run;
    // No dictionary is open, so the words stay English (the grammar may still join them); line
    // ends reach the chain as blanks (the conversion cleans control characters) and lead the
    // sentence after them.
    const std::vector<std::string> sentences = run.Translate("Take one tablet daily. Do not drive!\r\nCall us (555-1212).");
    ASSERT_EQ(sentences.size(), 3u);
    // Only the openings are compared, as the later words depend on what the grammar joins. The
    // blank after the first period opens sentence two; the blanks made from \r and \n open
    // sentence three.
    EXPECT_EQ(sentences[0].substr(0, 14), "Take one table");
    EXPECT_EQ(sentences[1].substr(0, 7), " Do not");
    EXPECT_EQ(sentences[2].substr(0, 6), "  Call");
    EXPECT_EQ(run.progress.GetRatio(), 0);  // no total was set

    ChainRun empty;
    EXPECT_TRUE(empty.Translate("").empty());
    ChainRun japanese;
    // Shift-JIS input, two bytes a character, so the six bytes compared below are three
    // characters. The Japanese full stop 81 42 does not end a sentence here: " Ok." stays in the
    // same one, hence a size of 1.
    const std::vector<std::string> mixed = japanese.Translate("\x93\xFA\x96\x7B\x81\x42 Ok.");
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].substr(0, 6), "\x93\xFA\x96\x7B\x81\x42");
}

TEST(NormalChain, TwoRunsLinkOnce) {
    MemoryTranslationSource source;
    RecordingSink sink;
    CPostEdit postEdit(gOptions);
    source.SpecifySourceText(3, "Hi.");
    QKEJBTranslator chain(&source, &sink, nullptr, gOptions, &postEdit);
    // Linking the stages is left to the first TranslateAll; the constructor does not do it. The
    // second call must reuse those links and find the source at its end, so the count stays at 3
    // characters, not 6.
    EXPECT_FALSE(chain.IsLinked());
    chain.TranslateAll();
    EXPECT_TRUE(chain.IsLinked());
    chain.TranslateAll();  // the source is used up: nothing more
    EXPECT_EQ(sink.sentences.size(), 1u);
    EXPECT_EQ(chain.GetInputCharactersTranslated(), 3u);
}

TEST(NormalChain, ProducerNumbersCharactersThenEOF) {
    MemoryTranslationSource text;
    text.SpecifySourceText(3, "abc");
    TokenCreator creator;
    TokenStringDatabase strings;
    MyProducer producer(&text, &creator);
    producer.SetTokenStringDatabase(&strings);
    // Each character becomes a kWord token with its own serial; grouping them into words is left
    // to the lexer. The end of the text uses up a serial as well, the 4 checked next.
    for (std::uint32_t serial = 1; serial <= 3; ++serial) EXPECT_EQ(producer.Produce(), MakeToken(serial, kWord));
    EXPECT_EQ(producer.Produce(), MakeToken(4, kEOF));
    EXPECT_EQ(producer.GetReadOffset(), 3u);

    MemoryTranslationSource none;
    none.SpecifySourceText(0, "");
    MyProducer empty(&none, &creator);
    empty.SetTokenStringDatabase(&strings);
    // This producer shares the creator with the one above, so its serial goes on from there and
    // only the type is compared.
    EXPECT_EQ(TokenType(empty.Produce()), kEOF);
}

TEST(NormalChain, CancellingAndUnreportedSentencesFailTheRun) {
    ChainRun refused;
    refused.sink.refuse = true;
    EXPECT_THROW(refused.Translate("One. Two."), SentenceNotReported);

    ChainRun cancelled;
    // gStop is global and must be put back, or later translations in this process would be
    // cancelled too. EXPECT_THROW goes on after a failure, so the reset is reached either way.
    gStop = true;
    EXPECT_THROW(cancelled.Translate("One. Two."), UserCanceledException);
    gStop = false;
}

TEST(NormalChain, DictionarySourcesBecomeWordRecords) {
    TokenCreator creator;
    TokenStringDatabase strings;
    SentenceTokensDatabase sentences;
    DictSourceDatabase sources;
    // Source tokens 1 "Rest" 2 " " 3 "now" and the sentence end 4; output 5 "休む" 6 "今".
    TestTokenSource upstream(&creator, &strings);
    Token rest = MakeToken(1, kWord), space = MakeToken(2, kSpace), now = MakeToken(3, kWord);
    Token end = MakeToken(4, kEndOfSentence);
    strings.Insert(rest, L"Rest", 4);
    strings.Insert(space, L" ", 1);
    strings.Insert(now, L"now", 3);
    sentences.Add(end, {rest, space, now, end});
    // Serials 1 to 4 were made by hand above. Moving the count on makes the upstream number from
    // 5, so its strings cannot land on those of the source tokens.
    creator.fCount = 4;
    upstream.Add(kWord, L"今");
    upstream.Add(kWord, L"休む");
    upstream.Add(kEndOfSentence);
    // Serials 5 今, 6 休む, 7 the end the consumer sees: file the records under 7.
    TokenDictSource restSource;
    restSource.fDictID = 1;
    restSource.fDictWordLength = 4;
    restSource.fEPOSN = 100;
    restSource.fJPOSID = 7;
    restSource.fSourceTokens = {rest};
    restSource.fOutputTokens = {MakeToken(6, kWord)};
    TokenDictSource nowSource = restSource;
    nowSource.fSourceTokens = {now};
    // No upstream token has serial 99, so "now" should yield a source word but no target word.
    nowSource.fOutputTokens = {MakeToken(99, kWord)};  // produced nothing in the output
    sources.Insert(7, {restSource, nowSource});
    // The consumer finds a sentence's source tokens by the end token it pulls, which is 7, so they
    // are filed under that as well as under 4.
    sentences.Add(MakeToken(7, kEndOfSentence), {rest, space, now, MakeToken(7, kEndOfSentence)});

    MemoryTranslationSource text;
    RecordingSink sink;
    CPostEdit postEdit(gOptions);
    MyProducer producer(&text, &creator);
    MyTerminalConsumer consumer(&sink, &upstream, &strings, &producer, nullptr, &postEdit);
    consumer.SpecifyDictSourceDatabase(&sources);
    consumer.SpecifySentenceDatabase(&sentences);
    // False is no sign of failure here: the checks below show that the sentence was written.
    EXPECT_FALSE(consumer.ConsumeSome());

    ASSERT_EQ(sink.sentences.size(), 1u);
    EXPECT_EQ(sink.sentences[0], "\x8D\xA1\x8B\x78\x82\xDE");  // 今休む
    ASSERT_EQ(postEdit.fSourceWords.size(), 2u);
    // Source offsets add up the token texts, blanks included: "Rest" fills 0 to 3, the blank is 4,
    // so "now" starts at 5.
    EXPECT_EQ(postEdit.fSourceWords[0].offset, 0u);
    EXPECT_EQ(postEdit.fSourceWords[0].length, 4u);
    EXPECT_EQ(postEdit.fSourceWords[1].offset, 5u);
    EXPECT_EQ(postEdit.fSourceWords[1].index, 1u);
    ASSERT_EQ(postEdit.fTargetWords.size(), 1u);
    // Target offsets count Shift-JIS bytes, not characters: 今 takes two, so 休む starts at 2 and its
    // two characters make a length of 4.
    EXPECT_EQ(postEdit.fTargetWords[0].offset, 2u);
    EXPECT_EQ(postEdit.fTargetWords[0].length, 4u);
    ASSERT_EQ(postEdit.fShared.size(), 1u);

    std::vector<PostIF> records;
    postEdit.GetPostInfo(records, "Rest now", sink.sentences[0]);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].rPtr, 2);
    EXPECT_EQ(records[0].dID, 1);
    EXPECT_EQ(records[1].rLen, 0);  // no target word
    EXPECT_EQ(records[1].dID, 0);   // and no shared entry at its index
}

namespace {

// Hands out its source's tokens one at a time, the way every source once did.
class OneTokenAtATime : public Producer {
public:
    explicit OneTokenAtATime(Producer* inner) : fInner(inner) {}
    // Only Produce is forwarded. Whatever else Producer offers for taking several tokens at once
    // keeps its base version, so the lexer cannot reach the inner producer's runs.
    Token Produce() override { return fInner->Produce(); }

private:
    // Not owned; the inner producer must outlive this wrapper.
    Producer* fInner;
};

// The defaulted comparison covers token serials and types, their text and the creator's final
// count, so a serial spent on a token that never came out also counts as a difference.
struct Lexed {
    std::vector<std::pair<Token, std::wstring>> tokens;
    unsigned serialsUsed = 0;
    bool operator==(const Lexed&) const = default;
};

// Pulls until kEOF and keeps that token too. Serials are part of what is compared, so callers pass
// a creator that nothing else has used.
Lexed LexAll(Producer* source, TokenCreator* creator, TokenStringDatabase* strings) {
    LexTokenizer lexer(source, creator, strings);
    Lexed out;
    for (;;) {
        Token t = lexer.Produce();
        out.tokens.emplace_back(t, strings->Text(t));
        if (TokenType(t) == kEOF) break;
    }
    out.serialsUsed = creator->fCount;
    return out;
}

// Longer than the scanner's reads and the sentence scan's pieces, with tokens across their
// boundaries, blank lines, two-byte characters and an ellipsis that reads as three periods.
std::string LongText() {
    std::string text;
    for (int i = 0; text.size() < 20000; ++i) {
        text += "Take 1.5 mg at 9 a.m. (800) 555-1212, e.g. mail x@y.org\x81\x63 ";
        if (i % 7 == 0) text += "\r\n\n--- 12/25/2020\t\x82\xa0\x82\xa2 ";
        // Adds 0 to 4 letters before the period, so the repeated text shifts and boundaries fall
        // at different places within it.
        text += std::string(static_cast<std::size_t>(i % 5), 'w') + ".\n";
    }
    return text;
}

}  // namespace

TEST(ChainFronts, CharactersHandedOutInRunsMakeTheSameTokensAndSerials) {
    const std::string text = LongText();
    // Builds everything anew for each call, so both ways of reading start from the same serial.
    // The flag picks the producer itself or the same kind of producer behind the one-token
    // wrapper.
    auto viaNormal = [&](bool runs, std::vector<AltTranslationProducer::SelectionRegion> regions) {
        MemoryTranslationSource source;
        source.SpecifySourceText(static_cast<std::int32_t>(text.size()), text.data());
        TokenCreator creator;
        TokenStringDatabase strings;
        AltTranslationProducer producer(&source, &creator);
        producer.SetTokenStringDatabase(&strings);
        producer.GenerateSelectionRegionTokens(regions);
        OneTokenAtATime single(&producer);
        return LexAll(runs ? static_cast<Producer*>(&producer) : &single, &creator, &strings);
    };
    // No region, one at the very start, an empty one nested inside another beside a long one, and
    // one near the end. LongText is at least 20000 bytes, so all of them lie within it.
    const std::vector<std::vector<AltTranslationProducer::SelectionRegion>> regionSets = {
        {}, {{0, 3}}, {{1020, 1030}, {1024, 1024}, {5000, 9000}}, {{17000, 20000}}};
    for (const auto& regions : regionSets) {
        Lexed runs = viaNormal(true, regions), single = viaNormal(false, regions);
        EXPECT_EQ(runs.tokens.size(), single.tokens.size());
        EXPECT_TRUE(runs == single) << regions.size() << " regions";
    }

    const SourceText scanned(text);
    auto viaScan = [&](bool runs, std::size_t from) {
        TokenCreator creator;
        TokenStringDatabase strings;
        ZEBufferProducer producer(&creator, scanned, from);
        producer.SetTokenStringDatabase(&strings);
        OneTokenAtATime single(&producer);
        return LexAll(runs ? static_cast<Producer*>(&producer) : &single, &creator, &strings);
    };
    for (std::size_t from : {std::size_t{0}, std::size_t{9000}}) {
        Lexed runs = viaScan(true, from), single = viaScan(false, from);
        // Guards against two results that agree only because both stopped early.
        EXPECT_GT(runs.tokens.size(), 1000u);
        EXPECT_TRUE(runs == single) << "from " << from;
    }
}
