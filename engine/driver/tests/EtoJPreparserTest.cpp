/*
 * Checks what EtoJPreparser makes of one sentence's tokens: the word list with its pseudo-words,
 * spans and flags, the capital sequences and the extra chart words. Most tests go through
 * Preparse, which makes the tokens by hand, stores their texts and runs the preparser while it is
 * being constructed, so a test usually just reads the result vectors. A test that changes the
 * tokens or the chapter set afterwards has to call Run again. The last test takes its tokens from
 * ChainFront instead, so that the preparser also meets tokens split by the stages before it. No
 * dictionary is set in any of these tests.
 */
#include "engine/driver/EtoJPreparser.h"

#include "ChainFront.h"

#include <gtest/gtest.h>

namespace {

// One token to be made. An empty text means that nothing is stored for the token in the string
// database, as for the kNewline in the pseudo-word table.
struct Tok {
    TokenTypeID type;
    std::wstring text;
};

// The preparser over hand-made tokens; the sentence's end token is added.
struct Preparse {
    // Runs the preparser before returning, so the results are ready as soon as the object exists.
    // An empty list is allowed and gives a sentence holding nothing but its end token.
    explicit Preparse(std::initializer_list<Tok> items, bool endToken = true) {
        for (const Tok& item : items) {
            Token t = creator.NewToken(item.type);
            if (!item.text.empty()) strings.Insert(t, item.text.data(), item.text.size());
            tokens.push_back(t);
        }
        // This token takes a serial from the same creator as the others, which matters to tests
        // that count serials.
        if (endToken) tokens.push_back(creator.NewToken(kEndOfSentence));
        Run();
    }
    // Works on the tokens and chapter set as they stand now, with a new preparser each time. The
    // result vectors are emptied first, so that after a second call they hold nothing left from
    // the run in the constructor.
    void Run() {
        words.clear();
        senses.clear();
        extras.clear();
        EtoJPreparser preparser(&creator);
        preparser.SetTokenStringDatabase(&strings);
        preparser.SetChapterHeadingSet(&chapters);
        preparser.CreatePreparsedWords(&words, &senses, &extras, tokens);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& w : words) texts.push_back(w.text);
        return texts;
    }

    // The preparser gets this creator as well, so tokens it makes itself continue the serials of
    // the sentence's own tokens.
    TokenCreator creator;
    TokenStringDatabase strings;
    // Serials of tokens taken for chapter headings. It is empty during the constructor's run, so a
    // test fills it and then calls Run again.
    std::set<std::uint32_t> chapters;
    // Kept after the run so that tests can compare a word's token with the one it came from, or
    // replace the tokens and run again.
    TokenList tokens;
    std::vector<PreparsedWord> words;
    std::vector<PreparseSense> senses;
    std::vector<ExtraChartWord> extras;
};

using Texts = std::vector<std::string>;
constexpr std::uint16_t kWhite = PreparsedWord::kFollowedByWhite;

// Each row gives a sentence and the word texts expected from it. A mark inside a final closing
// quote yields two words: why?" becomes why, zxjQMARKor0, zxjCLOSEQ, zxjQMARKorPRD, one for the
// mark in its place and one after the quote to end the sentence. A period does the same, but the
// second word is a plain ".". A period after a word in mid-sentence joins that word, as in "a.",
// unless a closing parenthesis follows. Where no end mark is found, zxjCR closes the list.
TEST(Preparser, PseudoWordsTable) {
    struct Case {
        const char* name;
        // The preparser has already run by the time the table is built; the loop below only
        // compares.
        Preparse run;
        Texts texts;
    } cases[] = {
        {"three periods make one dot-dot word",
         Preparse{{kWord, L"Wait"}, {kPeriod, L"."}, {kPeriod, L"."}, {kPeriod, L"."}, {kSpace, L" "}, {kWord, L"go"}, {kPeriod, L"."}},
         {"Wait", "zxjDOTDOT", "go", "."}},
        {"a question mark inside a final closing quote",
         Preparse{{kWord, L"He"}, {kSpace, L" "}, {kWord, L"asked"}, {kSpace, L" "}, {kOpenQuote, L"\""}, {kWord, L"why"}, {kQuestionMark, L"?"}, {kCloseQuote, L"\""}},
         {"He", "asked", "zxjOPENQ", "why", "zxjQMARKor0", "zxjCLOSEQ", "zxjQMARKorPRD"}},
        {"an exclamation mark inside a final closing quote",
         Preparse{{kOpenQuote, L"\""}, {kWord, L"Stop"}, {kExclamationMark, L"!"}, {kCloseQuote, L"\""}},
         {"zxjOPENQ", "Stop", "zxjEXMRKor0", "zxjCLOSEQ", "zxjEXMRKorPRD"}},
        {"a period inside a final closing quote",
         Preparse{{kOpenQuote, L"\""}, {kWord, L"Stop"}, {kPeriod, L"."}, {kCloseQuote, L"\""}},
         {"zxjOPENQ", "Stop", "zxjPRDor0", "zxjCLOSEQ", "."}},
        {"a tab between two words",
         Preparse{{kWord, L"a"}, {kTab, L"\t"}, {kWord, L"b"}, {kPeriod, L"."}}, {"a", "zxjTAB", "b", "."}},
        {"a tab after a comma is none", Preparse{{kWord, L"a"}, {kWord, L","}, {kTab, L"\t"}, {kWord, L"b"}, {kPeriod, L"."}},
         {"a", ",", "b", "."}},
        {"a tab after a period is none", Preparse{{kWord, L"a"}, {kPeriod, L"."}, {kTab, L"\t"}, {kWord, L"b"}, {kPeriod, L"."}},
         {"a.", "b", "."}},
        {"a tab at the end is none", Preparse{{kWord, L"a"}, {kTab, L"\t"}}, {"a", "zxjCR"}},
        {"tabs before a final line break go",
         Preparse{{kWord, L"a"}, {kTab, L"\t"}, {kTab, L"\t"}, {kNewline, L""}}, {"a", "zxjCR"}},
        {"an unfinished sentence gets a line break", Preparse{{kWord, L"Rest"}}, {"Rest", "zxjCR"}},
        {"dash, hyphen, bullet, minus and plus",
         Preparse{{kBullet, L"*"}, {kWord, L"a"}, {kDash, L"--"}, {kWord, L"b"}, {kNonClosingHyphen, L"-"}, {kMinus, L"-"}, {kPlus, L"+"}, {kPeriod, L"."}},
         {"zxjBULLET", "a", "zxjDASH", "b", "zxqHYPHEN", "zxjMINUS", "zxjPLUS", "."}},
        {"full-width punctuation reads as the plain character",
         Preparse{{kWord, L"Why"}, {kQuestionMark, L"\uFF1F"}}, {"Why", "?"}},
        {"an abbreviation takes its period",
         Preparse{{kWord, L"approx"}, {kPeriod, L"."}, {kSpace, L" "}, {kWord, L"Smith"}, {kPeriod, L"."}},
         {"approx.", "Smith", "."}},
        {"a period before a closing parenthesis stays",
         Preparse{{kOpenParen, L"("}, {kWord, L"etc"}, {kPeriod, L"."}, {kCloseParen, L")"}, {kPeriod, L"."}},
         {"(", "etc", ".", ")", "."}},
        {"the am/pm split", Preparse{{kWord, L"at"}, {kSpace, L" "}, {kWord, L"10pm"}, {kPeriod, L"."}}, {"at", "10", "pm", "."}},
        {"pm alone is not split", Preparse{{kWord, L"pm"}, {kPeriod, L"."}}, {"pm", "."}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run.Texts(), c.texts) << c.name;
}

// Spans are half-open offsets from the start of the sentence. They must go on matching the source
// text even where the preparser splits, joins, swaps or adds words, and that is what most of these
// checks are about.
TEST(Preparser, PositionsAndFlags) {
    // "at 10pm." : the number keeps the span of the whole word, the suffix sits at its end.
    Preparse ten{{kWord, L"at"}, {kSpace, L" "}, {kWord, L"10pm"}, {kPeriod, L"."}};
    // Stops the test here if the split failed, since the lines below index up to the fourth word.
    ASSERT_EQ(ten.words.size(), 4u);
    EXPECT_EQ(ten.words[1].start, 3);
    EXPECT_EQ(ten.words[1].end, 7);
    // 10 can be an hour or minutes, so it carries both flags; the 30 of "30PM" below gets the
    // minutes flag alone.
    EXPECT_EQ(ten.words[1].flags2, PreparsedWord::kClockMinutes | PreparsedWord::kClockHour);
    // The suffix has an empty span at 7, where "10pm" ends, and shares the number's token, so the
    // source characters are not counted twice.
    EXPECT_EQ(ten.words[2].start, 7);
    EXPECT_EQ(ten.words[2].end, 7);
    EXPECT_EQ(ten.words[2].token, ten.words[1].token);
    EXPECT_TRUE(ten.words[0].flags2 & kWhite);
    EXPECT_TRUE(ten.words[0].whiteSpaceFollows);

    Preparse thirty{{kWord, L"30PM"}, {kPeriod, L"."}};
    EXPECT_EQ(thirty.Texts(), (Texts{"30", "PM", "."}));
    EXPECT_EQ(thirty.words[0].flags2, PreparsedWord::kClockMinutes);

    Preparse dots{{kWord, L"Wait"}, {kPeriod, L"."}, {kPeriod, L"."}, {kPeriod, L"."}, {kSpace, L" "}, {kWord, L"go"}, {kPeriod, L"."}};
    EXPECT_EQ(TokenType(dots.words[1].token), 32);
    // The joined word keeps the serial of the first of the three periods, though its type is a
    // different one. Its span covers all three, from 4 to 7, and the blank at 7 puts "go" at 8.
    EXPECT_EQ(TokenSerial(dots.words[1].token), TokenSerial(dots.tokens[1]));
    EXPECT_EQ(dots.words[1].start, 4);
    EXPECT_EQ(dots.words[1].end, 7);
    EXPECT_EQ(dots.words[2].start, 8);

    Preparse quote{{kWord, L"why"}, {kQuestionMark, L"?"}, {kCloseQuote, L"\""}};
    EXPECT_EQ(quote.words[1].flags2, PreparsedWord::kQuotePunctuation);
    EXPECT_EQ(quote.words[3].flags2, PreparsedWord::kQuotePunctuation);
    // The mark added after the quote stands for no source text: its span is empty at 5, behind why
    // (0 to 3), the question mark (3 to 4) and the quote (4 to 5), and it has no token.
    EXPECT_EQ(quote.words[3].start, 5);
    EXPECT_EQ(quote.words[3].end, 5);
    EXPECT_EQ(quote.words[3].token, kNoToken);

    // "Yes," he said: the comma moves behind the quote, the places keep their spans.
    Preparse comma{{kOpenQuote, L"\""}, {kWord, L"Yes"}, {kWord, L","}, {kCloseQuote, L"\""}, {kSpace, L" "}, {kWord, L"he"}, {kSpace, L" "}, {kWord, L"said"}, {kPeriod, L"."}};
    EXPECT_EQ(comma.Texts(), (Texts{"zxjOPENQ", "Yes", "zxjCLOSEQ", ",", "he", "said", "."}));
    // Only the words change places. The quote now has the comma's old start, 4, and the comma the
    // quote's, 5. The blank after the pair must therefore be flagged on the comma, which now comes
    // last.
    EXPECT_EQ(comma.words[2].start, 4);
    EXPECT_EQ(comma.words[3].start, 5);
    EXPECT_FALSE(comma.words[2].flags2 & kWhite);
    EXPECT_TRUE(comma.words[3].flags2 & kWhite);

    Preparse abbreviation{{kWord, L"approx"}, {kPeriod, L"."}, {kSpace, L" "}, {kWord, L"Smith"}, {kPeriod, L"."}};
    // "approx" covers 0 to 6 and the period it absorbs brings the end to 7. The blank behind that
    // period now counts as following the word.
    EXPECT_EQ(abbreviation.words[0].end, 7);
    EXPECT_TRUE(abbreviation.words[0].whiteSpaceFollows);

    Preparse cr{{kWord, L"Rest"}};
    const unsigned serialsBefore = 2;  // the word and the end token
    EXPECT_EQ(TokenType(cr.words[1].token), kNewline);
    // Unlike the mark added after a closing quote, the added line break has a token of its own,
    // newly made with serial 3.
    EXPECT_EQ(TokenSerial(cr.words[1].token), serialsBefore + 1);
    EXPECT_EQ(cr.words[1].start, 4);
    EXPECT_EQ(cr.words[1].end, 4);

    // Positions count Shift-JIS bytes: a kanji word is two bytes a character.
    Preparse mixed{{kWord, L"\u85AC"}, {kSpace, L" "}, {kWord, L"now"}, {kPeriod, L"."}};
    EXPECT_EQ(mixed.words[0].end, 2);
    EXPECT_EQ(mixed.words[1].start, 3);
}

// A capital sequence is reported as the indexes of its first and last word, both included. "John
// Paul Monday Ringo" gives 0 to 1: the date word ends the sequence, and Ringo, left alone, is too
// short to start another.
TEST(Preparser, Capitals) {
    // Puts a space token before each text except the first and a period, so the cases can be
    // written as bare words. The ampersand goes in as an ordinary word.
    auto words = [](std::initializer_list<const wchar_t*> texts) {
        std::vector<Tok> toks;
        bool first = true;
        for (const wchar_t* text : texts) {
            if (!first && std::wstring(text) != L".") toks.push_back({kSpace, L" "});
            TokenTypeID type = std::wstring(text) == L"." ? kPeriod : kWord;
            toks.push_back({type, text});
            first = false;
        }
        return toks;
    };
    struct Case {
        const char* name;
        std::vector<Tok> tokens;
        std::vector<std::pair<int, int>> senses;
    } cases[] = {
        {"four capitalised words", words({L"John", L"Paul", L"George", L"Ringo", L"."}), {{0, 3}}},
        {"capital, of, lower case", words({L"Bank", L"of", L"england", L"."}), {}},
        {"capital, of, capital", words({L"Bank", L"of", L"England", L"."}), {{0, 2}}},
        {"a date word ends a sequence", words({L"John", L"Paul", L"Monday", L"Ringo", L"."}), {{0, 1}}},
        {"an ampersand carries it on", words({L"Smith", L"&", L"Jones", L"."}), {{0, 2}}},
        {"one capital alone", words({L"Rest", L"now", L"."}), {}},
    };
    for (const Case& c : cases) {
        // The constructor takes only a literal list, so the tokens of a case are added by hand.
        // The end token that the empty list produced has to go first, or it would stand in front
        // of the sentence.
        Preparse run{};
        run.tokens.clear();
        for (const Tok& t : c.tokens) {
            Token token = run.creator.NewToken(t.type);
            run.strings.Insert(token, t.text.data(), t.text.size());
            run.tokens.push_back(token);
        }
        run.tokens.push_back(run.creator.NewToken(kEndOfSentence));
        run.Run();
        std::vector<std::pair<int, int>> got;
        for (const auto& s : run.senses) {
            EXPECT_EQ(s.kind, PreparseSense::kCapitalSequence);
            got.emplace_back(s.first, s.last);
        }
        EXPECT_EQ(got, c.senses) << c.name;
    }

    // True capitals: where lower-case words occur, a capital inside the phrase is one.
    Preparse caps{{kWord, L"The"}, {kSpace, L" "}, {kWord, L"drug"}, {kSpace, L" "}, {kWord, L"Aspirin"}, {kSpace, L" "}, {kWord, L"FDA"}, {kPeriod, L"."}};
    EXPECT_FALSE(caps.words[0].flags & PreparsedWord::kTrueCapital);  // starts the sentence
    EXPECT_TRUE(caps.words[2].flags & PreparsedWord::kTrueCapital);
    EXPECT_TRUE(caps.words[3].flags & PreparsedWord::kAllCapitals);
    EXPECT_FALSE(caps.words[2].flags & PreparsedWord::kAllCapitals);
    // Inside quotes a new phrase starts, and only lower-case words at that level count.
    Preparse quoted{{kWord, L"he"}, {kSpace, L" "}, {kOpenQuote, L"\""}, {kWord, L"Stop"}, {kSpace, L" "}, {kWord, L"Now"}, {kCloseQuote, L"\""}, {kPeriod, L"."}};
    EXPECT_FALSE(quoted.words[2].flags & PreparsedWord::kTrueCapital);
    // "Now" does not start the phrase, yet it is no true capital: the only lower-case word, "he",
    // stands outside the quotes and does not count for the level inside them.
    EXPECT_FALSE(quoted.words[3].flags & PreparsedWord::kTrueCapital);
}

// A title gets its period even though the sentence has none there: "Mr brown" becomes "Mr." and
// "Brown". Before "and" the title is left as it is, so in "Mr and Mrs Smith" only the second one
// changes.
TEST(Preparser, TitlesBeforeNames) {
    struct Case {
        const char* name;
        std::vector<const wchar_t*> words;  // a space between them; "." a period of its own
        Texts texts;
        // First and last word index of each capital sequence. For "Dr Hirayama Taro" it is 1 to 2,
        // as the title at 0 is not counted in.
        std::vector<std::pair<int, int>> sequences;
    } cases[] = {
        {"a British title takes its period, a lower-case name its capital", {L"Mr", L"brown", L"came", L"."},
         {"Mr.", "Brown", "came", "."}, {}},
        {"the title stays out of the name's capital sequence", {L"Dr", L"Hirayama", L"Taro", L"came", L"."},
         {"Dr.", "Hirayama", "Taro", "came", "."}, {{1, 2}}},
        {"\"Miss\" is a verb as often", {L"Miss", L"one", L"dose", L"."}, {"Miss", "one", "dose", "."}, {}},
        {"a title before \"and\"", {L"Mr", L"and", L"Mrs", L"Smith", L"."}, {"Mr", "and", "Mrs.", "Smith", "."}, {}},
    };
    for (const Case& c : cases) {
        Preparse run{};
        run.tokens.clear();
        for (const wchar_t* text : c.words) {
            const bool period = std::wstring(text) == L".";
            if (!run.tokens.empty() && !period) {
                Token space = run.creator.NewToken(kSpace);
                run.strings.Insert(space, L" ", 1);
                run.tokens.push_back(space);
            }
            Token t = run.creator.NewToken(period ? kPeriod : kWord);
            run.strings.Insert(t, text, std::wcslen(text));
            run.tokens.push_back(t);
        }
        run.tokens.push_back(run.creator.NewToken(kEndOfSentence));
        run.Run();
        EXPECT_EQ(run.Texts(), c.texts) << c.name;
        std::vector<std::pair<int, int>> sequences;
        // Senses of other kinds are passed over here, whereas the Capitals test fails on them.
        for (const auto& s : run.senses)
            if (s.kind == PreparseSense::kCapitalSequence) sequences.emplace_back(s.first, s.last);
        EXPECT_EQ(sequences, c.sequences) << c.name;
    }
}

TEST(Preparser, HyphenSequencesAndColons) {
    Preparse joined{{kWord, L"x"}, {kWord, L"-"}, {kWord, L"ray"}, {kPeriod, L"."}};
    // The sequence is marked on the words at either side of the hyphen, the start on "x" and the
    // end on "ray". With blanks around the hyphen no word is marked.
    EXPECT_EQ(joined.words[0].hyphenSeqStart, 1);
    EXPECT_EQ(joined.words[2].hyphenSeqEnd, 1);
    Preparse spaced{{kWord, L"x"}, {kSpace, L" "}, {kWord, L"-"}, {kSpace, L" "}, {kWord, L"ray"}, {kPeriod, L"."}};
    for (const auto& w : spaced.words) EXPECT_EQ(w.hyphenSeqStart + w.hyphenSeqEnd, 0) << w.text;
    // A hyphen the sentence ender took for a chapter heading starts nothing.
    Preparse chapter{{kWord, L"x"}, {kWord, L"-"}, {kWord, L"ray"}, {kPeriod, L"."}};
    // The set is keyed by token serial, here the hyphen's. The constructor has already run without
    // it, so the sentence must be run again for it to take effect.
    chapter.chapters.insert(TokenSerial(chapter.tokens[1]));
    chapter.Run();
    EXPECT_EQ(chapter.words[0].hyphenSeqStart, 0);

    Preparse colon{{kWord, L"Time"}, {kColon, L":"}, {kWord, L"now"}, {kPeriod, L"."}};
    // A colon with no blank after it adds one extra chart word, lying over the colon's own place
    // in the word list, index 1. A blank after the colon is enough to prevent it.
    ASSERT_EQ(colon.extras.size(), 1u);
    EXPECT_EQ(colon.extras[0].text, "zxjCOLON_NOSPACE");
    EXPECT_EQ(colon.extras[0].first, 1);
    EXPECT_EQ(colon.extras[0].last, 1);
    Preparse spacedColon{{kWord, L"Time"}, {kColon, L":"}, {kSpace, L" "}, {kWord, L"now"}, {kPeriod, L"."}};
    EXPECT_TRUE(spacedColon.extras.empty());
}

// The preparser behind the real chain front: the measure-unit splitter has already parted
// "10pm" into a number and "pm".
TEST(Preparser, BehindTheChainFront) {
    ChainFront front("See you at 10pm today. Wait... then go.");
    TokenList first = front.NextSentence();
    EtoJPreparser preparser(&front.creator);
    preparser.SetTokenStringDatabase(&front.strings);
    std::vector<PreparsedWord> words;
    std::vector<PreparseSense> senses;
    std::vector<ExtraChartWord> extras;
    preparser.CreatePreparsedWords(&words, &senses, &extras, first);
    std::vector<std::string> texts;
    for (const auto& w : words) texts.push_back(w.text);
    EXPECT_EQ(texts, (Texts{"See", "you", "at", "10", "pm", "today", "."}));
    // The type shows that the number was split off before the preparser saw it; in the hand-made
    // cases "10pm" arrives as a single kWord.
    EXPECT_EQ(TokenType(words[3].token), kNumber);

    // The same preparser takes the next sentence. Only the words are emptied, because the senses
    // and extras are not looked at in this test.
    words.clear();
    preparser.CreatePreparsedWords(&words, &senses, &extras, front.NextSentence());
    texts.clear();
    for (const auto& w : words) texts.push_back(w.text);
    EXPECT_EQ(texts, (Texts{"Wait", "zxjDOTDOT", "then", "go", "."}));  // the leading blank makes no word
    // Offsets start again with each sentence: the blank after "today." belongs to the second one
    // and fills 0 to 1, so "Wait" starts at 1. Counted from the start of the whole text it would
    // be 23.
    EXPECT_EQ(words[0].start, 1);
}

}  // namespace
