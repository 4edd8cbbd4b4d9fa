/*
 * Feeds text or hand-made tokens through an English sentence ender and compares the sentences it
 * cuts with spelled-out expectations. Text cases run through a SentenceChain, token cases through
 * PreparedEnder; in both, the ender pulls from its upstream producer and hands tokens out one by
 * one from Produce, while the test ender collects the released sentences. Those lists fill only as
 * tokens are pulled, so a test pulls before it compares them. RecordingEnder cuts at markers and
 * by length alone, whereas PunctuationEnder also cuts at sentence punctuation, so the same text
 * can give different sentences.
 */
#include "engine/tokens/EnglishSentenceEnder.h"
#include "engine/tokens/MarkupTags.h"
#include "engine/tokens/dbcsval.h"
#include "SentenceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "w<from> w<from+1> ... w<to>", single spaces between.
std::wstring Words(int from, int to) {
    std::wstring s;
    for (int i = from; i <= to; ++i) {
        if (i > from) s += L' ';
        s += L"w" + std::to_wstring(i);
    }
    return s;
}

// Gives one string per released sentence. The spelling happens before the local chain is
// destroyed, because the token texts live in its string database.
std::vector<std::wstring> EnderSentences(const std::wstring& text) {
    SentenceChain<RecordingEnder> chain(text);
    chain.PullToEOF();
    return SpellSentences(chain.ender.sentences, chain.strings);
}

// Prepared tokens -> ender.
template <class Ender = RecordingEnder>
struct PreparedEnder {
    // Creator, strings and headings are declared ahead of the source and the ender, which are
    // given their addresses, so they are built first and destroyed last.
    TokenCreator creator;
    TokenStringDatabase strings;
    ChapterHeadingSet headings;
    TestTokenSource source;
    Ender ender;

    // Source and ender share one creator and one database, so the tokens the ender adds itself,
    // such as the closing line end, are numbered and looked up together with the prepared ones.
    PreparedEnder() {
        source.SetTokenCreator(&creator);
        source.SetTokenStringDatabase(&strings);
        ender.SetUpstreamProducer(&source);
        ender.SetTokenCreator(&creator);
        ender.SetTokenStringDatabase(&strings);
        ender.SetChapterHeadingSet(&headings);
    }
    // The check comes after the push, so EOF is part of the result and the vector is never empty.
    // EOF is also the only way out of the loop.
    std::vector<Token> PullToEOF() {
        std::vector<Token> out;
        do out.push_back(ender.Produce());
        while (TokenType(out.back()) != kEOF);
        return out;
    }
};

// Counts the tokens that count as words for the length rules.
std::size_t WordCount(const std::vector<Token>& tokens) {
    std::size_t n = 0;
    for (Token t : tokens) {
        TokenTypeID type = TokenType(t);
        // Newline, space and tab are left out by name, whatever IsTextToken answers for them.
        // Punctuation that the lexer delivers as kWord, such as a comma, still counts.
        if (EnglishTokens::IsTextToken(type) && type != kNewline && type != kSpace && type != kTab) ++n;
    }
    return n;
}

}  // namespace

// At the end of the text the ender closes an open sentence with an end mark, and first adds a line
// end if the text has none after its last word: "Hello world" gains both, "Hello world\n" only the
// end mark. Blanks after the line end do not bring a second one, as "Hello world \n " shows. An
// ignored %END% stays in the stream and is spelled as an ignored token, so no position is lost.
TEST(EnglishSentenceEnder, EndsAtMarkersAndAtTheEndOfTheText) {
    struct Case {
        std::wstring text;
        std::vector<std::wstring> sentences;
    } cases[] = {
        {L"", {L"<EOF>"}},
        {L"Hello world", {L"Hello world<NL><EOS><EOF>"}},
        {L"Hello world\n", {L"Hello world\n<EOS><EOF>"}},
        {L"Hello world \n ", {L"Hello world \n <EOS><EOF>"}},
        {L"Hello world  ", {L"Hello world  <NL><EOS><EOF>"}},
        // A last piece of white space only gets no end marker.
        {L"\n\n", {L"\n\n<EOF>"}},
        {L"Hi.%END% There.", {L"Hi.<EOS>", L" There.<NL><EOS><EOF>"}},
        // End markers with nothing before them, or after a continuation marker, are ignored.
        {L"%END%Hello", {L"<IGN>Hello<NL><EOS><EOF>"}},
        {L" \n%END%Hello", {L" \n<IGN>Hello<NL><EOS><EOF>"}},
        {L"Hello %CONT% %END%there", {L"Hello %CONT% <IGN>there<NL><EOS><EOF>"}},
        // Periods alone do not end sentences here; that is the finder's decision.
        {L"He left. She stayed.", {L"He left. She stayed.<NL><EOS><EOF>"}},
        {L"Wait... what? Mr. Smith left!", {L"Wait... what? Mr. Smith left!<NL><EOS><EOF>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(EnderSentences(c.text), c.sentences) << "text: " << std::string(c.text.begin(), c.text.end());
}

// Compares types instead of spelling: three tokens come from the text, then the added line end,
// the added end mark and EOF.
TEST(EnglishSentenceEnder, HelloWorldTokens) {
    SentenceChain<RecordingEnder> chain(L"Hello world");
    std::vector<TokenTypeID> types;
    for (Token t : chain.PullToEOF()) types.push_back(TokenType(t));
    EXPECT_EQ(types, (std::vector<TokenTypeID>{kWord, kSpace, kWord, kNewline, kEndOfSentence, kEOF}));
}

TEST(EnglishSentenceEnder, SkippedSentenceEndsTheSentence) {
    PreparedEnder<> p;
    p.source.Add(kWord, L"a");
    // This token is itself the last one of the first sentence; no end mark is added behind it,
    // unlike at the end of the text.
    p.source.Add(kSkippedSent);
    p.source.Add(kWord, L"b");
    p.PullToEOF();
    EXPECT_EQ(SpellSentences(p.ender.sentences, p.strings),
              (std::vector<std::wstring>{L"a<39>", L"b<NL><EOS><EOF>"}));
}

// Three word counts matter. Once word 51 is read, the ender goes back to an earlier semicolon or
// colon that stands before a space, as after w10; if there was none, the next one cuts at once, as
// after w60. From word 131 other punctuation before a space is enough, so the comma after w100 is
// passed over and the one after w135 cuts. Word 151 forces a cut even without punctuation, and the
// space read behind it still belongs to the first sentence.
TEST(EnglishSentenceEnder, LengthRules) {
    struct Case {
        const char* what;
        std::wstring text;
        // Joined together, the expected sentences give back the text plus the closing tokens. With
        // RecordingEnder a cut made for length adds no end mark, and the blank after the
        // punctuation opens the next sentence.
        std::vector<std::wstring> sentences;
    } cases[] = {
        {"a semicolon after 10 words ends the sentence once the 51st word is read",
         Words(1, 10) + L"; " + Words(11, 60),
         {Words(1, 10) + L";", L" " + Words(11, 60) + L"<NL><EOS><EOF>"}},
        {"a colon does the same", Words(1, 10) + L": " + Words(11, 60),
         {Words(1, 10) + L":", L" " + Words(11, 60) + L"<NL><EOS><EOF>"}},
        {"a short sentence keeps its semicolon", L"a; b", {L"a; b<NL><EOS><EOF>"}},
        {"a semicolon touching the next word is no break", Words(1, 10) + L";" + Words(11, 60),
         {Words(1, 10) + L";" + Words(11, 60) + L"<NL><EOS><EOF>"}},
        {"a semicolon after 51 words ends the sentence at once", Words(1, 60) + L"; " + Words(61, 62),
         {Words(1, 60) + L";", L" " + Words(61, 62) + L"<NL><EOS><EOF>"}},
        {"a semicolon inside parentheses never ends a sentence", L"(" + Words(1, 10) + L"; " + Words(11, 60) + L")",
         {L"(" + Words(1, 10) + L"; " + Words(11, 60) + L")<NL><EOS><EOF>"}},
        {"a stray closing parenthesis does not make the depth negative",
         L") " + Words(1, 10) + L"; " + Words(11, 60),
         {L") " + Words(1, 10) + L";", L" " + Words(11, 60) + L"<NL><EOS><EOF>"}},
        {"from the 131st word any punctuation before a space ends the sentence",
         Words(1, 100) + L", " + Words(101, 135) + L", " + Words(136, 140),
         {Words(1, 100) + L", " + Words(101, 135) + L",", L" " + Words(136, 140) + L"<NL><EOS><EOF>"}},
        {"200 words are cut after the token read when the 151st word was counted", Words(1, 200),
         {Words(1, 151) + L" ", Words(152, 200) + L"<NL><EOS><EOF>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(EnderSentences(c.text), c.sentences) << c.what;
}

// Line ends are no words, so the word limits stay out of play and only the token limit can cut.
// The remainder is white space alone and gets no end mark: 6000 - 5001 = 999 line ends, and EOF
// makes 1000.
TEST(EnglishSentenceEnder, CutsAfter5001Tokens) {
    SentenceChain<RecordingEnder> chain(std::wstring(6000, L'\n'));
    chain.PullToEOF();
    // Stops the test on a wrong count, because the next lines index both sentences.
    ASSERT_EQ(chain.ender.sentences.size(), 2u);
    EXPECT_EQ(chain.ender.sentences[0].size(), 5001u);
    EXPECT_EQ(chain.ender.sentences[1].size(), 1000u);  // 999 line ends and EOF
}

// The detector gives three answers: 0 for a line end, 1 for a token that ends the line start, and
// 2 for a neutral one such as a tab or a word made of blanks, which leaves the state as it was.
TEST(EnglishSentenceEnder, LineStartFollowsTheLastNonNeutralToken) {
    TokenCreator creator;
    TokenStringDatabase strings;
    // A null text stores nothing in the database, whereas an empty text is stored with length 0;
    // the two are separate cases below.
    auto word = [&](const wchar_t* text) {
        Token t = creator.NewToken(kWord);
        if (text) strings.Insert(t, text, std::wcslen(text));
        return t;
    };
    EnglishSentenceEnder::NewlineLikeTokenDetector detector;
    EXPECT_EQ(detector.IsTokenNewlineLike(word(L"   "), &strings), 2);
    EXPECT_EQ(detector.IsTokenNewlineLike(word(L"a"), &strings), 1);
    // An empty word is not taken for a blank one: neutral needs at least one character that is
    // white.
    EXPECT_EQ(detector.IsTokenNewlineLike(word(L""), &strings), 1);
    EXPECT_EQ(detector.IsTokenNewlineLike(word(nullptr), &strings), 1);
    // With no database the text cannot be read, so even a blank word gets the answer for ordinary
    // text.
    EXPECT_EQ(detector.IsTokenNewlineLike(word(L" "), nullptr), 1);
    EXPECT_EQ(detector.IsTokenNewlineLike(creator.NewToken(kNewline), &strings), 0);
    EXPECT_EQ(detector.IsTokenNewlineLike(creator.NewToken(kTab), &strings), 2);
    EXPECT_EQ(detector.IsTokenNewlineLike(creator.NewToken(kEndOfSentence), &strings), 1);

    PreparedEnder<> p;
    // Before any token has been released the ender already counts as standing at the start of a
    // line.
    EXPECT_TRUE(p.ender.AtLineStart());
    // Exactly as many line ends as the token limit releases at once, so the first sentence holds
    // line ends only and the word stays behind for the second.
    for (int i = 0; i < 5001; ++i) p.source.Add(kNewline, L"\n");
    p.source.Add(kWord, L"a");
    p.ender.Produce();
    EXPECT_TRUE(p.ender.AtLineStart());
    p.PullToEOF();
    // The second sentence is the word, an added line end, an end mark and EOF. The line end does
    // not decide here: an end mark follows it, and the detector answers 1 for that.
    EXPECT_FALSE(p.ender.AtLineStart());
}

// The headings set collects the serials of periods and hyphens that belong to a heading's number
// or chapter word, as both periods in "Sec. 4. Results". The heading must open the sentence, so
// "See section 4. Results" records nothing, and its title must stand on the same line, so
// "1.\nIntroduction" records nothing either.
TEST(EnglishSentenceEnder, ChapterHeadings) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> recorded;  // texts of the recorded tokens, in stream order
    } cases[] = {
        {L"1. Introduction", {L"."}},
        {L"1.\nIntroduction", {}},
        {L"IV2. Results", {L"."}},
        {L"Chapter 3. Results", {L"."}},
        {L"CHAP. Results", {L"."}},
        {L"Sec. 4. Results", {L".", L"."}},
        {L"A-1. Methods", {L"-", L"."}},
        {L"See section 4. Results", {}},
        {L"The end. Chapter 4", {}},
    };
    for (const auto& c : cases) {
        SentenceChain<RecordingEnder> chain(c.text);
        std::vector<std::wstring> recorded;
        for (Token t : chain.PullToEOF())
            if (chain.headings.count(TokenSerial(t))) recorded.push_back(chain.strings.Text(t));
        // Compares the counts as well, so that a recorded serial belonging to no released token
        // would show up.
        EXPECT_EQ(recorded.size(), chain.headings.size());
        EXPECT_EQ(recorded, c.recorded) << std::string(c.text, c.text + std::wcslen(c.text));
        // A heading is one sentence with its title.
        EXPECT_EQ(chain.ender.sentences.size(), 1u);
    }

    // Number, hyphen, number: both the hyphen and the period are recorded.
    PreparedEnder<> p;
    // Built by hand to be sure that number, hyphen and number arrive as separate tokens; the lexer
    // can join such a run into a single kNumberSequence.
    p.source.Add(kNumber, L"2");
    p.source.Add(kWord, L"-");
    p.source.Add(kNumber, L"1");
    p.source.Add(kPeriod, L".");
    p.source.Add(kSpace, L" ");
    p.source.Add(kWord, L"Methods");
    auto tokens = p.PullToEOF();
    // The ender adds tokens only at the end here, so positions in the result match the order of
    // the Add calls: 1 is the hyphen, 3 the period.
    EXPECT_EQ(p.headings, (ChapterHeadingSet{TokenSerial(tokens[1]), TokenSerial(tokens[3])}));

    // Without a set the ender records nothing and still works.
    SentenceChain<RecordingEnder> none(L"1. Introduction");
    // Has to come before the first pull, since headings are recorded while tokens are read.
    none.ender.SetChapterHeadingSet(nullptr);
    EXPECT_EQ(Spell(none.PullToEOF(), none.strings), L"1. Introduction<NL><EOS><EOF>");
}

// The predicates take positions in the ender's window, numbered as in the comments beside the Add
// calls, and are called without any Produce. They pull from the source themselves when a position
// is not there yet.
TEST(EnglishSentenceEnder, WindowPredicates) {
    PreparedEnder<> p;
    p.source.Add(kWord, L"Hi");        // 0
    p.source.Add(kSpace, L" ");        // 1
    p.source.Add(kNewline, L"\n");     // 2
    p.source.Add(kTab, L"\t");         // 3
    p.source.Add(kContinueSentence);   // 4
    p.source.Add(kPeriod, L".");       // 5
    p.source.Add(kEndOfSentence);      // 6
    p.source.Add(kWord, L"x");         // 7
    auto& e = p.ender;
    unsigned long k = 0;
    // Looking backwards, the continuation marker at 4 counts as the word before 5. Looking
    // forwards from 0 the same marker is skipped, so the two directions are not mirror images.
    EXPECT_TRUE(e.PreceedingWord(5, &k));
    EXPECT_EQ(k, 4u);
    EXPECT_TRUE(e.PreceededBy(5, kContinueSentence));
    // Passes over the tab at 3 and finds the line end at 2. From 2 itself the search meets the
    // space and then "Hi", and from 0 there is nothing to look at, so both of those fail.
    EXPECT_TRUE(e.PreceededByNewline(4));
    EXPECT_FALSE(e.PreceededByNewline(2));
    EXPECT_FALSE(e.PreceededByNewline(0));
    EXPECT_TRUE(e.FollowedByNewline(0));
    // The token's own line end does not count; after it come only a tab and the continuation
    // marker.
    EXPECT_FALSE(e.FollowedByNewline(2));
    EXPECT_TRUE(e.FollowingWord(0, &k));  // skips white space and the continuation marker
    EXPECT_EQ(k, 5u);
    EXPECT_FALSE(e.FollowingWord(5, &k));  // stops at the end marker
    EXPECT_TRUE(e.HaveSentence(0));
    EXPECT_FALSE(e.IsWhite(0));
    EXPECT_TRUE(e.IsWhite(3));
    EXPECT_TRUE(e.IsWhite(100));  // past the end of the stream
    // Asking for position 100 drains the source: the eight prepared tokens and EOF fill positions
    // 0 to 8, and the answer is false because 100 was not reached.
    EXPECT_FALSE(e.EnsureSentenceTokens(100));
    EXPECT_EQ(e.Window().size(), 9u);  // the stream and one EOF
    EXPECT_TRUE(e.Is(8, kEOF));
    EXPECT_TRUE(e.FirstNonWhiteInSentence(&k));
    EXPECT_EQ(k, 0u);
    const wchar_t* text = nullptr;
    EXPECT_TRUE(e.SentenceTokenToString(0, &text));
    EXPECT_STREQ(text, L"Hi");
    // Markers were added without a text, so there is no string to return, and the digit-or-short
    // test below fails for the same position.
    EXPECT_FALSE(e.SentenceTokenToString(4, &text));
    // "Hi" passes for its length of two characters, not for a digit.
    EXPECT_TRUE(e.DigitOrLessThan3(0));
    EXPECT_FALSE(e.DigitOrLessThan3(4));
    // Case is ignored but the whole word must match, so "vols" fails. U+0141 has the low byte
    // 0x41, the letter A; a comparison that narrowed characters to bytes would read the last text
    // as "Act".
    EXPECT_TRUE(EnglishSentenceEnder::IsChapterWordText(L"VoLuMe"));
    EXPECT_FALSE(EnglishSentenceEnder::IsChapterWordText(L"vols"));
    EXPECT_FALSE(EnglishSentenceEnder::IsChapterWordText(L"\u0141ct"));
}

namespace {

// Notes the markup switch of line ends.
class SwitchRecordingEnder : public RecordingEnder {
public:
    std::vector<bool> switches;
    // The base version is not called, so the test sees the order of the calls and nothing else.
    void SetNewlineCanEndSentence(bool canEnd) override { switches.push_back(canEnd); }
};

}  // namespace

// Tag names are matched without regard to case or attributes. The four switches come from the pre
// start (false), the pre end (true), the script start (false) and the style end (true); the b tag
// causes none. An end tag need not name the section that was opened, since a style end closes the
// script here.
TEST(EnglishSentenceEnder, PreformattedSectionsSwitchLineEnds) {
    SGMLMarkupTags tags;
    PreparedEnder<SwitchRecordingEnder> p;
    // The model has to read the texts of the tag tokens, so it needs the same database that the
    // source fills.
    tags.SetTokenStringDatabase(&p.strings);
    p.ender.SetMarkupTags(&tags);
    p.source.Add(kWord, L"a");
    p.source.Add(kMarkupStartTag, L"<pre class=x>");
    p.source.Add(kWord, L"b");
    p.source.Add(kMarkupEndTag, L"</PRE>");
    p.source.Add(kMarkupStartTag, L"<b>");
    p.source.Add(kMarkupStartTag, L"<Script>");
    p.source.Add(kMarkupEndTag, L"</style>");
    auto tokens = p.PullToEOF();
    EXPECT_EQ(p.ender.switches, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(Spell(tokens, p.strings), L"a<pre class=x>b</PRE><b><Script></style><NL><EOS><EOF>");
    // Setting the model on the ender also passes it on to the quote closer the ender owns or uses.
    EXPECT_EQ(p.ender.GetQuoteCloser()->GetMarkupTags(), &tags);

    // The end of a preformatted section counts as a line end.
    EnglishSentenceEnder::NewlineLikeTokenDetector detector(&tags);
    EXPECT_EQ(detector.IsTokenNewlineLike(tokens[3], &p.strings), 0);
    // The start tag of the same section counts as ordinary text, not as a line end.
    EXPECT_EQ(detector.IsTokenNewlineLike(tokens[1], &p.strings), 1);

    // Without a model the same tokens switch nothing.
    PreparedEnder<SwitchRecordingEnder> plain;
    plain.source.Add(kMarkupStartTag, L"<pre>");
    plain.source.Add(kMarkupEndTag, L"</pre>");
    plain.PullToEOF();
    EXPECT_TRUE(plain.ender.switches.empty());
}

// Direction is settled inside one sentence. The mark after "me." closes although its own sentence
// has no opening one, and the mark in said"fragile" opens although it touches the word before it
// and the previous sentence left a quotation open.
TEST(EnglishSentenceEnder, QuotesPairWithinEachSentenceOnly) {
    SentenceChain<PunctuationEnder> chain(
        L"He said \"Stop. Wait for me.\" Then he left. She wrote \"go. The label said\"fragile\" in red.");
    chain.PullToEOF();
    EXPECT_EQ(SpellSentences(chain.ender.sentences, chain.strings),
              (std::vector<std::wstring>{L"He said \"Stop.<EOS>", L" Wait for me.\"<EOS>", L" Then he left.<EOS>",
                                         L" She wrote \"go.<EOS>", L" The label said\"fragile\" in red.<EOS>",
                                         L"<EOF>"}));
    std::vector<std::vector<TokenTypeID>> quotes;
    for (const auto& sentence : chain.ender.sentences) {
        // Added for each sentence, even one without quotes, so that the empty lists keep the
        // positions in line with the sentences.
        quotes.emplace_back();
        for (Token t : sentence)
            if (TokenType(t) == kOpenQuote || TokenType(t) == kCloseQuote) quotes.back().push_back(TokenType(t));
    }
    // The quotation left open in one sentence does not make the next mark a closing one.
    EXPECT_EQ(quotes, (std::vector<std::vector<TokenTypeID>>{
                          {kOpenQuote}, {kCloseQuote}, {}, {kOpenQuote}, {kOpenQuote, kCloseQuote}, {}}));
}

TEST(EnglishSentenceEnder, PullsAPackageDocumentationParagraph) {
    const std::wstring paragraph =
        L"Since version 2.4 the daemon reads its settings from /etc/orvan/daemon.conf when it starts; older "
        L"releases looked in the home directory of the user who started it, which caused trouble on shared "
        L"machines, and the \"legacy\" path is still read when the new file is missing, although a warning is "
        L"written to the system log each time so that administrators notice the old file and move it before the "
        L"next major release. You don't need to restart the service after editing the file: send it a hangup "
        L"signal and it re-reads its well-known locations. Files ending in .dpkg-old are ignored.";

    // The base cuts only by its length rules: at the early semicolon once 51 words are read, and at
    // the colon that follows 51 more; the rest ends with the text.
    SentenceChain<RecordingEnder> plain(paragraph);
    auto tokens = plain.PullToEOF();
    auto sentences = SpellSentences(plain.ender.sentences, plain.strings);
    ASSERT_EQ(sentences.size(), 3u);
    EXPECT_EQ(sentences[0], L"Since version 2.4 the daemon reads its settings from /etc/orvan/daemon.conf when it starts;");
    EXPECT_TRUE(sentences[1].starts_with(L" older releases")) << std::string(sentences[1].begin(), sentences[1].end());
    EXPECT_TRUE(sentences[1].ends_with(L"editing the file:"));
    EXPECT_EQ(sentences[2], L" send it a hangup signal and it re-reads its well-known locations. Files ending in "
                            L".dpkg-old are ignored.<NL><EOS><EOF>");
    // Joining the pieces shows that the cuts neither drop nor repeat a character.
    EXPECT_EQ(sentences[0] + sentences[1] + sentences[2], paragraph + L"<NL><EOS><EOF>");

    // What the quote closer decided on the way.
    std::vector<std::wstring> decided;
    // Picks out the tokens whose type or text shows a decision. The apostrophe of "don't" has been
    // joined to the t, ".dpkg" has kept its period, and the hyphens of "re-reads", "well-known"
    // and ".dpkg-old" come out as kWord.
    for (Token t : tokens) {
        switch (TokenType(t)) {
        case kOpenQuote: decided.push_back(L"open " + plain.strings.Text(t)); break;
        case kCloseQuote: decided.push_back(L"close " + plain.strings.Text(t)); break;
        case kWord: {
            std::wstring text = plain.strings.Text(t);
            if (text == L"'t" || text == L".dpkg" || text == L"-") decided.push_back(text);
            break;
        }
        case kNumber: decided.push_back(L"number " + plain.strings.Text(t)); break;
        default: break;
        }
    }
    EXPECT_EQ(decided, (std::vector<std::wstring>{L"number 2.4", L"open \"", L"close \"", L"'t", L"-", L"-",
                                                  L".dpkg", L"-"}));

    // With sentence ends at punctuation plugged in, the same paragraph makes byPunctuation sentences.
    SentenceChain<PunctuationEnder> punctuated(paragraph);
    punctuated.PullToEOF();
    auto byPunctuation = SpellSentences(punctuated.ender.sentences, punctuated.strings);
    ASSERT_EQ(byPunctuation.size(), 5u);
    // The length rule still applies with this ender, so the first cut falls at the same semicolon;
    // the difference is the end mark that is added there.
    EXPECT_EQ(byPunctuation[0], sentences[0] + L"<EOS>");
    EXPECT_TRUE(byPunctuation[1].ends_with(L"before the next major release.<EOS>"));
    EXPECT_EQ(byPunctuation[2], L" You don't need to restart the service after editing the file: send it a hangup signal and "
                       L"it re-reads its well-known locations.<EOS>");
    EXPECT_EQ(byPunctuation[3], L" Files ending in .dpkg-old are ignored.<EOS>");
    // The last period has already closed the text, so EOF stands alone, without an added line end
    // or end mark.
    EXPECT_EQ(byPunctuation[4], L"<EOF>");
}

// Odd input may be cut anywhere, but the limits must hold, each token must be released once and
// the stream must finish with EOF.
TEST(EnglishSentenceEnder, BadInputEndsInSentences) {
    std::wstring controls;
    for (wchar_t c = 1; c < 0x20; ++c) controls += std::wstring(L"x") + c;
    for (wchar_t c = 0x7F; c < 0xA0; ++c) controls += std::wstring(L"y") + c;
    // The explicit length keeps the zero character and the b behind it; without it the literal
    // would end after the a.
    controls += std::wstring(L"a\0b", 3);

    // Two surrogates, which stand for no character in 32-bit wide text, then the value just past
    // the last code point 0x10FFFF, then all bits set.
    std::wstring badWide = L"abc ";
    badWide += static_cast<wchar_t>(0xD800);
    badWide += static_cast<wchar_t>(0xDFFF);
    badWide += static_cast<wchar_t>(0x110000);
    badWide += static_cast<wchar_t>(-1);
    badWide += L" def.";

    std::wstring longWords;
    while (longWords.size() < 100000) longWords += L"word ";

    struct Case {
        const char* what;
        // The Shift-JIS literal is split before "abc" because a, b and c are hex digits and would
        // otherwise be read into the escape.
        std::wstring text;
    } cases[] = {
        {"unbalanced quotes", L"\"a 'b \"c. 'd\" e' f ''g `h \u201D i \u2019 \" ' ' \"\""},
        {"only quotes", L"\"\"\"'''```\u2018\u2019\u201C\u201D"},
        {"a 100,000-character word", std::wstring(100000, L'a')},
        {"a 100,000-character line of words", longWords},
        {"control characters", controls},
        {"invalid Shift-JIS", SJISToWide("\x81\x20" "abc\xFF\xFD\x85\x7F. \x82\x9F\x82")},
        {"invalid wide characters", badWide},
        {"marker soup", L"%END%%END%%CONT%%END%;;;:::)))(((...---+++***"},
    };
    for (const auto& c : cases) {
        SentenceChain<PunctuationEnder> chain(c.text);
        auto tokens = chain.PullToEOF();
        ASSERT_FALSE(tokens.empty()) << c.what;
        EXPECT_EQ(TokenType(tokens.back()), kEOF) << c.what;
        std::size_t released = 0;
        for (const auto& sentence : chain.ender.sentences) {
            released += sentence.size();
            // The 5001 tokens of the length limit plus the end mark that PunctuationEnder adds to
            // such a cut.
            EXPECT_LE(sentence.size(), 5002u) << c.what;
            EXPECT_LE(WordCount(sentence), EnglishSentenceEnder::kMaxWords + 1) << c.what;
            // Every sentence but the lone EOF at the end is closed by an end marker.
            if (TokenType(sentence.back()) != kEOF) {
                EXPECT_EQ(TokenType(sentence.back()), kEndOfSentence) << c.what;
            }
        }
        // Each token handed out was recorded in one sentence, so the sizes must add up to the
        // length of the stream.
        EXPECT_EQ(released, tokens.size()) << c.what;
        // Pulling on after the end keeps answering EOF.
        EXPECT_EQ(TokenType(chain.ender.Produce()), kEOF) << c.what;
    }
}
