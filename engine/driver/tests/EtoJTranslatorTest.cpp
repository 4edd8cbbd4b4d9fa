/*
 * Drives the translator stage of the token chain by itself: tokens queued in a test source are
 * pulled through Produce, or handed to one step of it, and the tests look at what comes out and at
 * what was filed. A sentence's results go under the serial of its end token, so the last token
 * pulled is the key to its sources, failure and match type. The databases are attached by pointer
 * before anything is pulled and have to outlive the translator's use of them. A fixture with a
 * sample archive covers stored translations, and the last test works on the sentence record
 * without a translator.
 */
#include "engine/driver/EtoJTranslator.h"
#include "engine/driver/AnalysisServices.h"

#include "ChainFront.h"
#include "engine/lookup/TBEDictionary.h"
#include "engine/lookup/TBE_Matcher.h"
#include "engine/parser/HitLimitException.h"
#include "engine/tokens/dbcsval.h"
#include "engine/tokens/tests/TokenTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

// A translator over hand-made tokens, with the databases a chain gives it.
template <class Translator = EtoJTranslator>
struct Rig {
    // The translator gets plain addresses of the rig's own members, so a rig has to be used where
    // it was built.
    Rig() {
        translator.SetUpstreamProducer(&upstream);
        translator.SetTokenCreator(&creator);
        translator.SetTokenStringDatabase(&strings);
        translator.SetSentenceTokensDatabase(&sentences);
        translator.SetDictSourceDatabase(&sources);
        translator.SetMissingWordSet(&missing);
        translator.SetFailedSentenceSet(&failed);
        translator.SetMatchTypeMap(&matchTypes);
    }
    // Pulls up to and including the next sentence end.
    TokenList PullSentence() {
        // The end token is the last element, so callers read the sentence's serial from
        // out.back(). kEOF ends the loop too, or input that stops without a sentence end would
        // keep it pulling.
        TokenList out;
        for (;;) {
            out.push_back(translator.Produce());
            TokenTypeID type = TokenType(out.back());
            if (type == kEndOfSentence || type == kEOF) return out;
        }
    }
    std::wstring Text(Token t) const { return strings.Text(t); }

    // Members are built in this order: upstream takes the addresses of creator and strings, so
    // these come first. The translator comes last and is therefore destroyed first, while the
    // databases it points to still exist.
    TokenCreator creator;
    TokenStringDatabase strings;
    SentenceTokensDatabase sentences;
    DictSourceDatabase sources;
    // missing collects serials of source words, failed those of end-of-sentence tokens.
    std::set<std::uint32_t> missing, failed;
    std::map<std::uint32_t, int> matchTypes;
    TestTokenSource upstream{&creator, &strings};
    Translator translator;
};

// A parser that always runs out of time, remembering the levels it was tried at.
class LimitedTranslator : public EtoJTranslator {
public:
    // Notes the level before throwing, so the current try is already counted: the size is 1 on the
    // first try and above 1 on a retry. Both ways out are exceptions. Clearing levels makes the
    // next try count as a first one.
    bool ParseSentence(Sentence& sentence) override {
        levels.push_back(sentence.fSpeedLevel);
        if (levels.size() > 1 && otherErrorOnRetry) throw std::runtime_error("out of luck");
        throw HitLimitException();
    }
    std::vector<std::uint16_t> levels;
    // When set, only the first try ends in the limit exception; later ones throw an error of
    // another kind.
    bool otherErrorOnRetry = false;
};

// Queues one sentence of five tokens. The tests rely on that number and on the character offsets:
// Rest starts at 0, the blank at 4, now at 5 and the period at 8.
void AddSentence(TestTokenSource& source) {
    source.Add(kWord, L"Rest");
    source.Add(kSpace, L" ");
    source.Add(kWord, L"now");
    source.Add(kPeriod, L".");
    source.Add(kEndOfSentence);
}

TEST(Translator, PullingASentenceCollectsPartOfSpeechSettings) {
    Rig rig;
    // Literal and auxiliary brackets over "can", an adverb and an auxiliary over "well",
    // and an end bracket that closes nothing.
    rig.upstream.Add(kEndPOSNoun);
    // The literal bracket yields no setting of its own. It marks the auxiliary one inside it,
    // whose code comes out as 0x8005 instead of the plain 5 found over "well".
    rig.upstream.Add(kPOSLiteral);
    rig.upstream.Add(kPOSAuxiliary);
    rig.upstream.Add(kWord, L"can");
    rig.upstream.Add(kEndPOSAuxiliary);
    rig.upstream.Add(kEndPOSLiteral);
    rig.upstream.Add(kSpace, L" ");
    rig.upstream.Add(kPOSAdverb);
    rig.upstream.Add(kPOSAuxiliary);
    rig.upstream.Add(kWord, L"well");
    rig.upstream.Add(kEndPOSAuxiliary);
    rig.upstream.Add(kEndPOSAdverb);
    rig.upstream.Add(kContinueSentence);
    rig.upstream.Add(kPeriod, L".");
    rig.upstream.Add(kEndOfSentence);
    TokenList tokens;
    // Both flags start as the opposite of what is expected, so the checks hold only if the call
    // writes them.
    bool translatable = false, quick = true;
    rig.translator.ConsumeSentenceTokens(&tokens, &translatable, &quick);
    EXPECT_TRUE(translatable);
    EXPECT_FALSE(quick);
    ASSERT_EQ(tokens.size(), 5u);  // can, blank, well, period, end: brackets and the continuation dropped
    const auto& settings = rig.translator.GetPOSSettings();
    // Settings are listed in the order their brackets close: over "well" the inner auxiliary (5)
    // comes before the outer adverb (4). The stray noun end adds nothing.
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0].code, 0x8005);
    // Offsets count characters of the kept tokens, with the end exclusive: can is 0 to 3, the
    // blank takes 3, well is 4 to 8. Brackets take up no room.
    EXPECT_EQ(settings[0].start, 0);
    EXPECT_EQ(settings[0].end, 3);
    EXPECT_EQ(settings[1].code, 5);
    EXPECT_EQ(settings[2].code, 4);
    EXPECT_EQ(settings[2].start, 4);
    EXPECT_EQ(settings[2].end, 8);
}

TEST(Translator, SentencesItMayNotAnalysePassThrough) {
    // A row lists the tokens before the sentence end, which the loop adds itself; hence the empty
    // list for "only the end token". The first two rows sit on either side of the word length
    // limit: 80 characters are still analysed, 81 are not.
    struct Case {
        const char* name;
        std::vector<std::pair<TokenTypeID, std::wstring>> tokens;
        bool translatable;
    } cases[] = {
        {"a word of 81 characters", {{kWord, std::wstring(81, L'a')}, {kPeriod, L"."}}, false},
        {"a word of 80 characters", {{kWord, std::wstring(80, L'a')}, {kPeriod, L"."}}, true},
        {"a separator", {{kWord, L"a"}, {kSeparator, L"----"}}, false},
        {"only the end token", {}, false},
        {"a hundred line ends", {{kNewline, L"\n"}}, true},
    };
    for (const Case& c : cases) {
        // A new rig for each row keeps queued tokens and serials from carrying over.
        Rig rig;
        for (const auto& [type, text] : c.tokens) rig.upstream.Add(type, text);
        if (std::string(c.name) == "a hundred line ends") {
            // The row itself holds one line end, and 99 more make the hundred. The word behind
            // them has to stay reachable, so that many line ends alone must not rule the sentence
            // out.
            for (int i = 0; i < 99; ++i) rig.upstream.Add(kNewline, L"\n");
            rig.upstream.Add(kWord, L"Rest");
        }
        rig.upstream.Add(kEndOfSentence);
        TokenList tokens;
        bool translatable = false, quick = false;
        rig.translator.ConsumeSentenceTokens(&tokens, &translatable, &quick);
        EXPECT_EQ(translatable, c.translatable) << c.name;
    }

    // What comes out is the sentence as it went in, with an empty list of sources filed.
    Rig rig;
    rig.upstream.Add(kWord, std::wstring(81, L'a'));
    rig.upstream.Add(kPeriod, L".");
    rig.upstream.Add(kEndOfSentence);
    TokenList out = rig.PullSentence();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(rig.Text(out[0]), std::wstring(81, L'a'));
    TokenDictSourceList filed;
    // Find has to succeed although the list is empty: a sentence passed through still gets an
    // entry under its end token, which is not the same as having no entry.
    EXPECT_TRUE(rig.sources.Find(TokenSerial(out.back()), &filed));
    EXPECT_TRUE(filed.empty());
    EXPECT_TRUE(rig.failed.empty());  // nothing failed: it was never to be analysed
}

TEST(Translator, WordsNoDictionaryKnowsComeBackInEnglishAndAreFiledAsMissing) {
    Rig rig;
    AddSentence(rig.upstream);  // source serials: Rest 1, blank 2, now 3, period 4, end 5
    TokenList out = rig.PullSentence();
    // The loop below joins everything except the end token. How the partial parse divides its text
    // into tokens is left open, so the joined text is compared, not the single tokens.
    ASSERT_GE(out.size(), 2u);
    std::wstring text;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) text += rig.Text(out[i]);
    // Eight characters are Rest, the blank and now (4 + 1 + 3); what follows them is not compared.
    EXPECT_EQ(text.substr(0, 8), L"Rest now") << "the partial parse keeps the English words";
    // The source's own end token comes out, not a new one, so its serial still leads to the
    // sentence's entries.
    EXPECT_EQ(TokenSerial(out.back()), 5u);
    EXPECT_TRUE(rig.failed.empty());
    // Chart building reported the unknown words, filed by their source tokens.
    EXPECT_EQ(rig.missing, (std::set<std::uint32_t>{1, 3, 4}));

    // The same five tokens rebuilt by hand, with the serials under which rig.strings already holds
    // their texts.
    const TokenList source = {MakeToken(1, kWord), MakeToken(2, kSpace), MakeToken(3, kWord), MakeToken(4, kPeriod),
                              MakeToken(5, kEndOfSentence)};
    // A missing word no token starts at is filed under the unlocated serial.
    std::set<std::uint32_t> set;
    // The number is a character offset into the sentence: 5 is where now starts, which gives
    // serial 3. Offset 6 falls inside that word, so no token starts there.
    rig.translator.SetMissingWordTokens(source, {"now", 5}, &set);
    rig.translator.SetMissingWordTokens(source, {"ow", 6}, &set);
    EXPECT_EQ(set, (std::set<std::uint32_t>{3, EtoJTranslator::kUnlocatedSerial}));
}

TEST(Translator, LimitsAreRetriedAtFasterLevelsAndTheSentenceStillComesBack) {
    // In these rows a retry goes to twice the level, but not below 50 or above 100: 20 gives 50,
    // 40 gives 80, and 80 gives 100. A limit hit at 100 ends the tries, and level 5 gets no retry.
    struct Case {
        std::uint16_t level;
        std::vector<std::uint16_t> tried;
    } cases[] = {{20, {20, 50, 100}}, {0, {0, 50, 100}}, {40, {40, 80, 100}}, {70, {70, 100}}, {100, {100}}, {5, {5}}};
    for (const Case& c : cases) {
        Rig<LimitedTranslator> rig;
        rig.translator.GetSentenceOptions().fSpeedLevel = c.level;
        // Two sentences are queued, the second to show that a failed one leaves the translator
        // usable.
        AddSentence(rig.upstream);
        AddSentence(rig.upstream);
        TokenList out = rig.PullSentence();
        EXPECT_EQ(rig.translator.levels, c.tried) << c.level;
        // Retries change the level of the sentence in hand, not of the options. Otherwise the next
        // sentence would begin at the level where this one gave up, and the second comparison with
        // c.tried would fail.
        EXPECT_EQ(rig.translator.GetSentenceOptions().fSpeedLevel, c.level);
        ASSERT_EQ(out.size(), 5u) << c.level;
        EXPECT_EQ(rig.Text(out[0]), L"Rest");
        EXPECT_EQ(rig.failed, std::set<std::uint32_t>{TokenSerial(out.back())}) << c.level;
        // The run goes on with the next sentence.
        rig.translator.levels.clear();
        EXPECT_EQ(rig.PullSentence().size(), 5u);
        EXPECT_EQ(rig.translator.levels, c.tried) << c.level;
        EXPECT_EQ(rig.failed.size(), 2u);
    }

    // An error other than the limit stops the retries: 20 runs out of time, the try at 50 throws
    // runtime_error, and 100 is not attempted. The sentence still comes back whole and counts as
    // failed.
    Rig<LimitedTranslator> other;
    other.translator.otherErrorOnRetry = true;
    other.translator.GetSentenceOptions().fSpeedLevel = 20;
    AddSentence(other.upstream);
    EXPECT_EQ(other.PullSentence().size(), 5u);
    EXPECT_EQ(other.translator.levels, (std::vector<std::uint16_t>{20, 50}));
    EXPECT_EQ(other.failed.size(), 1u);
}

TEST(Translator, TranslationToTokensCoversTheWholeText) {
    Rig rig;
    // The source list is built directly, without the upstream, because the method under test takes
    // it as an argument.
    TokenList source;
    for (auto [type, text] : std::vector<std::pair<TokenTypeID, std::wstring>>{
             {kWord, L"Rest"}, {kSpace, L" "}, {kWord, L"now"}, {kPeriod, L"."}}) {
        Token t = rig.creator.NewToken(type);
        rig.strings.Insert(t, text.data(), text.size());
        source.push_back(t);
    }
    source.push_back(rig.creator.NewToken(kEndOfSentence));
    // Arguments run target first, then source. Source offsets count characters: Rest is 0 to 4 and
    // now is 5 to 8, with the end exclusive.
    auto record = [](std::uint16_t tStart, std::uint16_t tLength, std::uint16_t sStart, std::uint16_t sLength,
                     std::uint16_t dictionary) {
        DICT_SOURCE r;
        r.targetStart = tStart;
        r.targetLength = tLength;
        r.sourceStart = sStart;
        r.sourceLength = sLength;
        r.dictionaryId = dictionary;
        r.jposAndMarks = 7;
        r.japaneseDictLength = tLength;
        r.englishPos = 100;
        return r;
    };
    // Out of order, a gap before the first, a record without Japanese, a tail after the last.
    std::vector<DICT_SOURCE> records = {record(6, 0, 5, 3, 3), record(2, 2, 0, 4, 1), record(4, 1, 5, 3, 2)};
    TokenList out;
    TokenDictSourceList sources;
    // Records are taken by target start (2, 4, 6), whatever their order in the vector. AB before
    // the first one and FGH from 5 on belong to no record and become tokens of their own, so the
    // texts joined give the whole string again.
    rig.translator.TranslationToTokens(&out, &sources, L"ABCDEFGH", records, source);
    std::vector<std::wstring> texts;
    for (Token t : out) texts.push_back(rig.Text(t));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"AB", L"CD", L"E", L"FGH"}));
    // Four tokens but three entries: the gap and the tail get none, while the record without
    // Japanese does.
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0].fDictID, 1);
    EXPECT_EQ(sources[0].fOutputTokens, TokenList{out[1]});
    EXPECT_EQ(sources[0].fSourceTokens, TokenList{source[0]});
    EXPECT_EQ(sources[0].fJPOSID, 7);
    EXPECT_EQ(sources[0].fEPOSN, 100);
    EXPECT_EQ(sources[1].fOutputTokens, TokenList{out[2]});
    // Source start 5 lies past Rest and the blank, hence the third token.
    EXPECT_EQ(sources[1].fSourceTokens, TokenList{source[2]});
    EXPECT_EQ(sources[2].fDictID, 3);
    // The record of length 0 at 6 lies within FGH and does not split it. Its entry stays, with no
    // output tokens.
    EXPECT_TRUE(sources[2].fOutputTokens.empty());
}

TEST(Translator, RecordOffsetsBecomeCharacters) {
    // "Take 薬 now." and "薬を今": bytes to characters on both sides.
    const std::string english = "Take " + WideToSJIS(L"\u85AC") + " now.";
    const std::string japanese = WideToSJIS(L"\u85AC\u3092\u4ECA");
    std::vector<DICT_SOURCE> records(3);
    records[0].sourceStart = 5;
    records[0].sourceLength = 2;
    records[0].targetStart = 0;
    records[0].targetLength = 2;
    records[1].sourceStart = 8;
    records[1].sourceLength = 3;
    records[1].targetStart = 4;
    records[1].targetLength = 2;
    // An offset inside a two-byte character counts the character whole; one past the end stops
    // at the end.
    records[2].sourceStart = 6;
    records[2].sourceLength = 100;
    records[2].targetStart = 1;
    records[2].targetLength = 0;
    // The records are rewritten in place. For the second one, source bytes 8 to 11 become
    // characters 7 to 10, since one two-byte character lies before them.
    DictSourcesToCharacters(&records, english, japanese);
    EXPECT_EQ(records[0].sourceStart, 5);
    EXPECT_EQ(records[0].sourceLength, 1);
    EXPECT_EQ(records[0].targetLength, 1);
    EXPECT_EQ(records[1].sourceStart, 7);
    EXPECT_EQ(records[1].sourceLength, 3);
    EXPECT_EQ(records[1].targetStart, 2);
    EXPECT_EQ(records[1].targetLength, 1);
    EXPECT_EQ(records[2].sourceStart, 6);
    // Byte 6 is the second half of the kanji and gives character 6; the end, byte 106, is held to
    // the 11 characters there are, which leaves 5.
    EXPECT_EQ(records[2].sourceLength, 5);
    EXPECT_EQ(records[2].targetStart, 1);
    // An empty range stays empty even when it starts inside a character: start and end both come
    // to 1.
    EXPECT_EQ(records[2].targetLength, 0);
}

class TranslationMemory : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so a missing archive is reported once,
    // with its path, and the test never runs without a memory.
    void SetUp() override {
        std::filesystem::path path = std::filesystem::path(ORVANTIDE_BINARY_DIR) /
                                     "test-home/Library/Application Support/Orvantide/Hesperon/UserTMA/Sample.tma";
        ASSERT_TRUE(std::filesystem::exists(path)) << path << " (built by the sample_tma target)";
        // The archive is opened under this dictionary id, the one a hit later reports as fDictID.
        memory = std::make_unique<TBE_Archive>(path.string(), kMinTBEDictionaryID, false);
        (*memory)->RegisterIntoCore();
        // The matcher is a global object, so its settings are written before each test, not taken
        // from whatever ran earlier.
        gTBE_Matcher.useFuzzy = 1;
        gTBE_Matcher.anyPoliteness = 1;
        gTBE_Matcher.fuzziness = 60;
    }
    // Runs even when SetUp stopped at its assertion; resetting an empty pointer does nothing.
    void TearDown() override { memory.reset(); }
    std::unique_ptr<TBE_Archive> memory;
};

TEST_F(TranslationMemory, AHitIsOneWordTiedToTheSentence) {
    // Two blanks in front and three inside tell the normalized key apart from the text as typed.
    ChainFront front("  Please   breathe deeply.");
    // ChainFront brings its own creator and databases, which its tokens belong to, so the
    // translator is wired to those and Rig is not used.
    EtoJTranslator translator;
    DictSourceDatabase sources;
    std::map<std::uint32_t, int> matchTypes;
    translator.SetUpstreamProducer(&front.retriever);
    translator.SetTokenCreator(&front.creator);
    translator.SetTokenStringDatabase(&front.strings);
    translator.SetSentenceTokensDatabase(&front.sentences);
    translator.SetDictSourceDatabase(&sources);
    translator.SetMatchTypeMap(&matchTypes);

    TokenList out;
    // Collects up to and including the sentence end. The type of token 0 has to differ from
    // kEndOfSentence, or the loop would not start.
    for (Token t = 0; TokenType(t) != kEndOfSentence;) out.push_back(t = translator.Produce());
    std::wstring key;
    std::uint32_t leading = 0;
    ASSERT_TRUE(translator.GetNormalizedSentenceText(out.back(), &key, &leading));
    // The key drops the leading blanks, whose number is returned separately, and shrinks the three
    // inner ones to one.
    EXPECT_EQ(key, L"Please breathe deeply.");
    EXPECT_EQ(leading, 2u);

    ASSERT_GE(out.size(), 3u);
    // Takes all but the last two tokens, which are the translation and the sentence end; the size
    // check above keeps the index of the translation valid.
    std::wstring blanks;
    for (std::size_t i = 0; i + 2 < out.size(); ++i) blanks += front.strings.Text(out[i]);
    EXPECT_EQ(blanks, L"  ");
    const Token japanese = out[out.size() - 2];
    EXPECT_EQ(front.strings.Text(japanese), L"\u6DF1\u304F\u606F\u3092\u5438\u3063\u3066\u304F\u3060\u3055\u3044\u3002");
    EXPECT_EQ(matchTypes[TokenSerial(out.back())], TBE_Matcher::MatchExact);

    TokenDictSourceList filed;
    ASSERT_TRUE(sources.Find(TokenSerial(out.back()), &filed));
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0].fDictID, kMinTBEDictionaryID);
    EXPECT_EQ(filed[0].fOutputTokens, TokenList{japanese});
    std::wstring covered;
    for (Token t : filed[0].fSourceTokens) covered += front.strings.Text(t);
    // The hit is tied to the source tokens as typed: the three inner blanks are kept, the leading
    // ones are left out.
    EXPECT_EQ(covered, L"Please   breathe deeply.");
}

TEST(SentenceRecord, LimitsChartAndTexts) {
    SentenceUserOptions options;
    Sentence sentence(options);
    EXPECT_EQ(sentence.GetMaxSavedParses(), 1);
    EXPECT_EQ(sentence.SetMaxSavedParses(20), 1);
    EXPECT_EQ(sentence.fSpeedLevel, 10);
    EXPECT_EQ(sentence.fStyleCode, 13);
    // Higher levels get less time, 300 seconds at 10 against 20 at 70, while 25 stands apart with
    // 0.
    EXPECT_EQ(Sentence::TimeLimitSeconds(10), 300.0f);
    EXPECT_EQ(Sentence::TimeLimitSeconds(25), 0.0f);  // never runs out
    EXPECT_EQ(Sentence::TimeLimitSeconds(70), 20.0f);

    // The clock is the process's processor time: 11 seconds of it are past the limit of the
    // fastest levels and within that of the slowest.
    sentence.fClockStart = std::clock() - 11 * CLOCKS_PER_SEC;
    sentence.fSpeedLevel = 100;
    EXPECT_TRUE(sentence.TimeLimitExceeded());
    sentence.fSpeedLevel = 10;
    EXPECT_FALSE(sentence.TimeLimitExceeded());
    sentence.fSpeedLevel = 25;
    EXPECT_FALSE(sentence.TimeLimitExceeded());
    EXPECT_EQ(sentence.fTargetExtent, EXTENT{});
    EXPECT_EQ(sentence.fParseTree, nullptr);

    // 362 words need 65,703 cells: more than 16 bits count.
    std::vector<PreparsedWord> words(362);
    for (auto& w : words) w.text = "a";
    sentence.SetPreparsedWords(words, {}, {}, 0);
    sentence.AllocateChart();
    // A chart for n words has n * (n + 1) / 2 cells, here 362 * 363 / 2. With 361 words it is
    // 65,341, still within 65,535, so 362 is the first count that a 16-bit number cannot hold.
    EXPECT_EQ(ChartCellCount(PGetNumPWords(sentence)), 65703u);
    // This is the last word's own cell; writing and reading it back shows that the chart reaches
    // that far.
    sentence.Cell(361, 361).flags = 7;
    EXPECT_EQ(sentence.Cell(361, 361).flags, 7);
    // Words go together with the chart, which leaves the sentence ready to be filled again below.
    sentence.FreeDynamicData();
    EXPECT_EQ(sentence.fChart, nullptr);
    EXPECT_EQ(PGetNumPWords(sentence), 0);
    EXPECT_TRUE(sentence.fWords.empty());

    // A line end in the source reads as a blank.
    TokenStringDatabase strings;
    TokenCreator creator;
    Token take = creator.NewToken(kWord), line = creator.NewToken(kNewline), two = creator.NewToken(kWord);
    // The line token gets no text here, so the blank in the result cannot come from a stored
    // string.
    strings.Insert(take, L"Take", 4);
    strings.Insert(two, L"two", 3);
    sentence.fTokenStrings = &strings;
    sentence.fSourceTokens = {take, line, two};
    std::vector<PreparsedWord> pair(2);
    pair[0].token = take;
    pair[1].token = two;
    sentence.SetPreparsedWords(pair, {}, {}, 0);
    // Both word numbers are inclusive. The line token is no word of the pair, only a source token
    // between the two, so the text has to be gathered from fSourceTokens. The braces are part of
    // the result.
    EXPECT_EQ(sentence.MakeETrans(0, 1), L"{Take two}");
}

}  // namespace
