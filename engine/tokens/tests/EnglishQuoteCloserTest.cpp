/*
 * Checks how EnglishQuoteCloser settles quotes, apostrophes, dashes, plus signs, bullets and
 * periods from the tokens around them. CloserChain sends text through the lexer first, while
 * PreparedChain feeds tokens straight to the closer, so a result there does not depend on the
 * lexer. In both, all stages share one TokenCreator and one TokenStringDatabase, because a token's
 * text is stored apart from the token. Later tests run text up to a finished sentence, or call the
 * pairing pass and the queries directly.
 */
#include "engine/tokens/EnglishQuoteCloser.h"
#include "engine/tokens/LexTokenizer.h"
#include "engine/tokens/MarkupTags.h"
#include "SentenceTestSupport.h"
#include "TokenTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Text -> lexer -> closer.
struct CloserChain {
    // The creator and the database are declared first, so they are built before the stages that
    // are given their addresses and destroyed after them.
    TokenCreator creator;
    TokenStringDatabase strings;
    TestCharSource source;
    LexTokenizer lexer;
    // Built empty and wired by setters, while PreparedChain uses the constructor with arguments,
    // so both ways of setting up a closer are exercised.
    EnglishQuoteCloser closer;

    // The stages are handed the addresses of sibling members, so a chain has to stay where it was
    // built.
    explicit CloserChain(std::wstring text) : source(std::move(text)) {
        source.SetTokenCreator(&creator);
        source.SetTokenStringDatabase(&strings);
        lexer.SetUpstreamProducer(&source);
        lexer.SetTokenCreator(&creator);
        lexer.SetTokenStringDatabase(&strings);
        closer.SetUpstreamProducer(&lexer);
        closer.SetTokenCreator(&creator);
        closer.SetTokenStringDatabase(&strings);
    }
};

// Prepared tokens -> closer.
struct PreparedChain {
    TokenCreator creator;
    TokenStringDatabase strings;
    TestTokenSource source;
    // Declared after the three members it points to, so they exist when its constructor runs.
    EnglishQuoteCloser closer{&strings, &creator, &source, nullptr};

    PreparedChain() {
        source.SetTokenCreator(&creator);
        source.SetTokenStringDatabase(&strings);
    }
};

// Builds a new chain for each text, so an open quote left over from one case cannot influence the
// next.
std::vector<TestToken> Close(const std::wstring& text) {
    CloserChain chain(text);
    return PullAll(chain.closer, chain.strings);
}

}  // namespace

// The surroundings decide a hyphen: with blanks on both sides it is a kDash, after a blank and
// before a number a kMinus, after a word and before a blank a kNonClosingHyphen. Between words,
// before a newline, or after a blank and against a word it stays a plain word.
TEST(EnglishQuoteCloser, DecidesMarksFromTheirNeighbours) {
    // A leading blank in a text is part of the case: " +5" gives a kPlus, while the plus signs of
    // " +x" and "A+ grade" stay words.
    struct Case {
        const wchar_t* text;
        std::vector<TestToken> tokens;
    } cases[] = {
        // Both marks come from the tokenizer as OpenQuote.
        {L"said \"yes\" to",
         {W(L"said"), Sp, T(kOpenQuote, L"\""), W(L"yes"), T(kCloseQuote, L"\""), Sp, W(L"to")}},
        {L"\"Stop.\" ", {T(kOpenQuote, L"\""), W(L"Stop"), T(kPeriod, L"."), T(kCloseQuote, L"\""), Sp}},
        {L"go,\" he", {W(L"go"), W(L","), T(kCloseQuote, L"\""), Sp, W(L"he")}},
        {L"\u201Cfine\u201D", {T(kOpenQuote, L"\u201C"), W(L"fine"), T(kCloseQuote, L"\u201D")}},
        // Apostrophes join the word after them; the Word "t" is gone from the stream.
        {L"don't", {W(L"don"), W(L"'t")}},
        {L"the 1990's", {W(L"the"), Sp, T(kNumber, L"1990"), W(L"'s")}},
        {L"U.S.'s", {W(L"U.S"), T(kPeriod, L"."), W(L"'s")}},
        {L"rock 'n' roll", {W(L"rock"), Sp, T(kOpenQuote, L"'"), W(L"n"), T(kCloseQuote, L"'"), Sp, W(L"roll")}},
        {L"'Yes,' she", {T(kOpenQuote, L"'"), W(L"Yes"), W(L","), T(kCloseQuote, L"'"), Sp, W(L"she")}},
        // A typographic apostrophe stays a word of its own.
        {L"it\u2019s", {W(L"it"), W(L"'"), W(L"s")}},
        {L"\u2018so\u2019 ", {T(kOpenQuote, L"\u2018"), W(L"so"), T(kCloseQuote, L"\u2019"), Sp}},
        // Dashes.
        {L"well-known", {W(L"well"), W(L"-"), W(L"known")}},
        {L"pre- and post-war",
         {W(L"pre"), T(kNonClosingHyphen, L"-"), Sp, W(L"and"), Sp, W(L"post"), W(L"-"), W(L"war")}},
        {L"a -5 value", {W(L"a"), Sp, T(kMinus, L"-"), T(kNumber, L"5"), Sp, W(L"value")}},
        {L"a - b", {W(L"a"), Sp, T(kDash, L"-"), Sp, W(L"b")}},
        {L"a -b", {W(L"a"), Sp, W(L"-"), W(L"b")}},
        {L"line-\nend", {W(L"line"), W(L"-"), T(kNewline, L"\n"), W(L"end")}},
        {L"a -- b", {W(L"a"), Sp, T(kDash, L"--"), Sp, W(L"b")}},
        // Plus signs and bullets.
        {L" +5", {Sp, T(kPlus, L"+"), T(kNumber, L"5")}},
        {L"A+ grade", {W(L"A"), W(L"+"), Sp, W(L"grade")}},
        {L" +x", {Sp, W(L"+"), W(L"x")}},
        {L"* item", {T(kBullet, L"*"), Sp, W(L"item")}},
        {L"a*b", {W(L"a"), W(L"*"), W(L"b")}},
        // Periods.
        {L"the .txt file", {W(L"the"), Sp, W(L".txt"), Sp, W(L"file")}},
        {L"end. The", {W(L"end"), T(kPeriod, L"."), Sp, W(L"The")}},
        {L"..NET", {T(kPeriod, L"."), T(kPeriod, L"."), W(L"NET")}},
        {L"Wait... what", {W(L"Wait"), T(kPeriod, L"."), T(kPeriod, L"."), T(kPeriod, L"."), Sp, W(L"what")}},
    };
    for (const auto& c : cases) {
        auto got = Close(c.text);
        // A mismatch does not end the loop, so one run reports all failing cases.
        EXPECT_EQ(got, c.tokens) << "text: " << Describe(c.tokens) << "\n got: " << Describe(got);
    }
}

// The period leaves the stream as a token and goes to the word after it, not the one before: three
// tokens in, "file" and ".txt" out.
TEST(EnglishQuoteCloser, MergesAPeriodWithTheWordTouchingIt) {
    PreparedChain chain;
    chain.source.Add(kWord, L"file");
    chain.source.Add(kPeriod, L".");
    chain.source.Add(kWord, L"txt");
    auto got = PullAll(chain.closer, chain.strings);
    EXPECT_EQ(got, (std::vector<TestToken>{W(L"file"), W(L".txt")}));
}

// The tokens are numbered 1, 2 and 3 in stream order, and settling the type of the quote must not
// give it a new number.
TEST(EnglishQuoteCloser, KeepsTheSerialOfDecidedTokens) {
    PreparedChain chain;
    chain.source.Add(kSpace, L" ");
    chain.source.Add(kOpenQuote, L"\"");
    chain.source.Add(kWord, L"a");
    Token space = chain.closer.Produce();
    Token quote = chain.closer.Produce();
    EXPECT_EQ(TokenSerial(space), 1u);
    // Compares serial and type in one value, so a replacement token of the right type would still
    // fail.
    EXPECT_EQ(quote, MakeToken(2, kOpenQuote));
    EXPECT_EQ(chain.closer.Produce(), MakeToken(3, kWord));
    EXPECT_EQ(TokenType(chain.closer.Produce()), kEOF);
    // Pulled again after the end, it ends again.
    EXPECT_EQ(TokenType(chain.closer.Produce()), kEOF);
}

// The same input, a double quote and a blank, is given to two closers that differ only in the
// window passed to Reset. The open quote in the first window turns the mark into a closing one;
// without it the mark opens.
TEST(EnglishQuoteCloser, ResetFollowsTheTokensStillInTheWindow) {
    TokenCreator creator;
    TokenStringDatabase strings;
    TestTokenSource source;
    source.SetTokenCreator(&creator);
    source.SetTokenStringDatabase(&strings);
    EnglishQuoteCloser closer(&strings, &creator, &source, nullptr);

    // These two are made by hand and not added to the source: they stand for tokens the closer has
    // already handed on.
    Token open = creator.NewToken(kOpenQuote);
    strings.Insert(open, L"\"", 1);
    Token space = creator.NewToken(kSpace);
    strings.Insert(space, L" ", 1);

    // With an open double quote left in the window, a free-standing mark closes it.
    source.Add(kOpenQuote, L"\"");
    source.Add(kSpace, L" ");
    closer.Reset({open, space});
    EXPECT_EQ(TokenType(closer.Produce()), kCloseQuote);

    // A quote opened in a released sentence is forgotten.
    TestTokenSource source2;
    // Shares the creator and database with the first source, so `space` can be used in the second
    // window as well.
    source2.SetTokenCreator(&creator);
    source2.SetTokenStringDatabase(&strings);
    EnglishQuoteCloser closer2(&strings, &creator, &source2, nullptr);
    source2.Add(kOpenQuote, L"\"");
    source2.Add(kSpace, L" ");
    // Only the blank is left in the window, so the earlier open quote no longer counts.
    closer2.Reset({space});
    EXPECT_EQ(TokenType(closer2.Produce()), kOpenQuote);
}

// Runs whole sentences, because some marks can only be settled once the sentence is complete. In
// "a 'b c 'd e" both marks were opened, and pairing makes the second a close; the marks of '98 and
// '99 both stay open because they are kept out of the pairing.
TEST(EnglishQuoteCloser, PairsTheQuotesOfAFinishedSentence) {
    struct Case {
        const wchar_t* text;
        const wchar_t* spelled;                      // the sentence as released
        std::vector<TokenTypeID> quoteTypes;         // types of the marks left, in order
    } cases[] = {
        // The unpaired mark after "boss" is a possessive apostrophe.
        {L"the boss' office", L"the boss' office<NL><EOS><EOF>", {}},
        {L"Jones' car", L"Jones' car<NL><EOS><EOF>", {}},
        // Inch marks after numbers stay out of the pairing.
        {L"between 5\" and 6\" wide", nullptr, {kCloseQuote, kCloseQuote}},
        // Year abbreviations too.
        {L"from '98 to '99 on", nullptr, {kOpenQuote, kOpenQuote}},
        // Two marks the closer both opened are paired.
        {L"a 'b c 'd e", nullptr, {kOpenQuote, kCloseQuote}},
        // A close without an open before it stays as decided.
        {L"x,\" he said", nullptr, {kCloseQuote}},
    };
    for (const auto& c : cases) {
        SentenceChain<RecordingEnder> chain(c.text);
        chain.PullToEOF();
        // Ends the test at once if it fails, since the next line reads the first sentence.
        ASSERT_EQ(chain.ender.sentences.size(), 1u) << c.text;
        const auto& sentence = chain.ender.sentences[0];
        // A null spelling means that only the quote types are checked.
        if (c.spelled) {
            EXPECT_EQ(Spell(sentence, chain.strings), c.spelled);
        }
        // A mark that turned out to be an apostrophe no longer has a quote type and is not
        // collected, hence the empty lists for "boss'" and "Jones'".
        std::vector<TokenTypeID> quotes;
        for (Token t : sentence)
            if (TokenType(t) == kOpenQuote || TokenType(t) == kCloseQuote) quotes.push_back(TokenType(t));
        EXPECT_EQ(quotes, c.quoteTypes) << c.text;
    }
}

// Calls the pairing directly on hand-made windows, so the closer needs no upstream producer.
TEST(EnglishQuoteCloser, MatchingMendsContradictedDecisions) {
    TokenCreator creator;
    TokenStringDatabase strings;
    EnglishQuoteCloser closer(&strings, &creator, nullptr, nullptr);
    auto make = [&](TokenTypeID type, const wchar_t* text) {
        Token t = creator.NewToken(type);
        strings.Insert(t, text, std::wcslen(text));
        return t;
    };
    // Nested double and single quotes, the inner single one typed the wrong way round.
    std::vector<Token> window = {
        make(kOpenQuote, L"\""), make(kWord, L"abc"),      make(kCloseQuote, L"'"), make(kWord, L"def"),
        make(kCloseQuote, L"'"), make(kCloseQuote, L"\""), make(kSpace, L" "),      make(kOpenQuote, L"\""),
    };
    // The 6 is the index of the blank that ends the sentence. The double quotes at 0 and 5 pair
    // up, and so do the single ones at 2 and 4, which turns the mark at 2 from close to open.
    closer.MatchQuotesWithinSentence(&window, 6);
    EXPECT_EQ(TokenType(window[0]), kOpenQuote);
    EXPECT_EQ(TokenType(window[2]), kOpenQuote);
    EXPECT_EQ(TokenType(window[4]), kCloseQuote);
    EXPECT_EQ(TokenType(window[5]), kCloseQuote);
    // Beyond the sentence end nothing is touched.
    EXPECT_EQ(TokenType(window[7]), kOpenQuote);

    // Whatever is left after the pairing by kind makes a pair in order.
    std::vector<Token> mixed = {make(kCloseQuote, L"\""), make(kWord, L"abc"), make(kOpenQuote, L"'")};
    // The end index is inclusive: the mark at 2 is changed too. One double and one single quote
    // have no partner of their own kind, so they pair with each other and both types flip.
    closer.MatchQuotesWithinSentence(&mixed, 2);
    EXPECT_EQ(TokenType(mixed[0]), kOpenQuote);
    EXPECT_EQ(TokenType(mixed[2]), kCloseQuote);
}

// With the tag model set, the apostrophe is judged by "don" in front of the tag and joins the "t",
// while the tag keeps its place in the stream.
TEST(EnglishQuoteCloser, MarkupPassesThroughWithoutChangingDecisions) {
    SGMLMarkupTags tags;
    auto run = [&](bool withModel) {
        PreparedChain chain;
        // `tags` outlives the chain of each run, so it is pointed at the new database every time.
        tags.SetTokenStringDatabase(&chain.strings);
        if (withModel) chain.closer.SetMarkupTags(&tags);
        chain.source.Add(kWord, L"don");
        chain.source.Add(kMarkupStartTag, L"<b>");
        chain.source.Add(kSingleOpenQuote, L"'");
        chain.source.Add(kWord, L"t");
        return PullAll(chain.closer, chain.strings);
    };
    EXPECT_EQ(run(true), (std::vector<TestToken>{W(L"don"), T(kMarkupStartTag, L"<b>"), W(L"'t")}));
    // Without a model the tag is the token before the mark.
    EXPECT_EQ(run(false), (std::vector<TestToken>{W(L"don"), T(kMarkupStartTag, L"<b>"), T(kOpenQuote, L"'"),
                                                  W(L"t")}));
}

TEST(EnglishQuoteCloser, Queries) {
    PreparedChain chain;
    chain.source.Add(kWord, L"a");
    chain.source.Add(kSpace, L" ");
    // Asking for the pending token before the first Produce does not fetch one.
    EXPECT_EQ(chain.closer.GetPendingToken(), kNoToken);
    EXPECT_EQ(chain.closer.GetPendingTokenType(), kBad);
    EXPECT_EQ(TokenType(chain.closer.Produce()), kWord);
    // Handing out "a" has already read the blank behind it.
    EXPECT_EQ(chain.closer.GetPendingTokenType(), kSpace);
    EXPECT_TRUE(chain.closer.FollowedByWhite());  // EOF next
    // The pending token is the blank, and the end of the text after it counts as white but not as
    // a period.
    EXPECT_FALSE(chain.closer.FollowedByPeriod());

    // All these tokens have type kOpenQuote, so the different answers can only come from their
    // texts.
    auto make = [&](const wchar_t* text) {
        Token t = chain.creator.NewToken(kOpenQuote);
        chain.strings.Insert(t, text, std::wcslen(text));
        return t;
    };
    EXPECT_TRUE(chain.closer.IsDoubleQuote(make(L"''")));
    EXPECT_TRUE(chain.closer.IsDoubleQuote(make(L"`'")));
    EXPECT_TRUE(chain.closer.IsDoubleQuote(make(L"\u201D")));
    EXPECT_FALSE(chain.closer.IsDoubleQuote(make(L"'")));
    // A token with no text stored for it is not a double quote.
    EXPECT_FALSE(chain.closer.IsDoubleQuote(chain.creator.NewToken(kOpenQuote)));
    EXPECT_TRUE(chain.closer.ForceSpaceBefore(make(L"\u2018")));
    EXPECT_TRUE(chain.closer.ForceSpaceAfter(make(L"x\u2019")));
    EXPECT_FALSE(chain.closer.ForceSpaceAfter(make(L"")));

    // Upper and lower case are both accepted. The "n" is refused, and in the first table "rock 'n'
    // roll" keeps its two marks as quotes.
    EXPECT_TRUE(EnglishQuoteCloser::IsAllowableContraction(L"LL"));
    EXPECT_TRUE(EnglishQuoteCloser::IsAllowableContraction(L"ve"));
    EXPECT_FALSE(EnglishQuoteCloser::IsAllowableContraction(L"n"));
}
