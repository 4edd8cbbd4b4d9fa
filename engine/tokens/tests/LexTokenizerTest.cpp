/*
 * Checks which tokens the lexer makes from characters, from markers between them and from the
 * texts of upstream tokens. Chain wires a character source to a lexer and a shared creator and
 * string database; pulling from the lexer then drives the whole path, and the tests compare type
 * and text of what comes out. The remaining tests cover long input, compound tokens, values
 * outside Unicode and the shortcut that picks rules by first character.
 */
#include "engine/tokens/LexTokenizer.h"
#include "TokenTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Chain {
    TokenCreator creator;
    TokenStringDatabase strings;
    TestCharSource source;
    LexTokenizer lexer;

    // The lexer is built without arguments, so its producer, creator and database must all be set
    // before the first pull.
    explicit Chain(std::wstring text) : source(std::move(text)) {
        source.SetTokenCreator(&creator);
        source.SetTokenStringDatabase(&strings);
        lexer.SetUpstreamProducer(&source);
        lexer.SetTokenCreator(&creator);
        lexer.SetTokenStringDatabase(&strings);
    }
    std::vector<TestToken> Pull() { return PullAll(lexer, strings); }
};

std::vector<TestToken> Lex(const std::wstring& text) {
    Chain chain(text);
    return PullAll(chain.lexer, chain.strings, 1u << 30);
}

TestToken N(const wchar_t* t) { return {kNumber, t}; }

}  // namespace

// The pairs of near-equal inputs show where one rule yields to another. "555-1212" is one
// sequence, but in "1-2x" the x touches the last digit and the parts come out singly. Three
// hyphens are a separator, two a dash. Up to two blanks are a kSpace, three a kTab. A star before
// a blank is a bullet, while "***" gives three words. Straight quotes come out as opening ones on
// both sides, since the lexer does not pair them; curly quotes keep their direction.
TEST(LexTokenizer, ScansTheRulesInPriorityOrder) {
    struct Case {
        const wchar_t* text;
        // The token texts in a row join back to the input, blanks and line ends included.
        std::vector<TestToken> tokens;
    } cases[] = {
        {L"Hello world.", {W(L"Hello"), Sp, W(L"world"), T(kPeriod, L".")}},
        {L"don't", {W(L"don"), T(kSingleOpenQuote, L"'"), W(L"t")}},
        {L"e-mail", {W(L"e"), T(kDash, L"-"), W(L"mail")}},
        {L"e.g.", {W(L"e.g"), T(kPeriod, L".")}},
        {L"U.S.A.", {W(L"U.S.A"), T(kPeriod, L".")}},
        {L"No.1", {W(L"No.1")}},
        {L"1.5", {N(L"1.5")}},
        {L"1,234.56", {N(L"1,234.56")}},
        {L".5", {N(L".5")}},
        {L"1.", {N(L"1"), T(kPeriod, L".")}},
        {L"3D", {W(L"3D")}},
        {L"1st", {W(L"1st")}},
        {L"1_2", {W(L"1_2")}},
        {L"3.14abc", {W(L"3.14abc")}},
        {L"21st", {W(L"21st")}},
        {L"1,000th", {W(L"1,000th")}},
        {L"1,011th", {N(L"1,011"), W(L"th")}},
        {L"555-1212 x", {T(kNumberSequence, L"555-1212"), Sp, W(L"x")}},
        {L"555-1212,", {T(kNumberSequence, L"555-1212"), W(L",")}},
        {L"1-2x", {N(L"1"), T(kDash, L"-"), W(L"2x")}},
        {L"1-2-3-4-5", {T(kNumberSequence, L"1-2-3-4-5")}},
        {L"12/25/2020 ", {T(kNumberSequence, L"12/25/2020"), Sp}},
        {L"3 / 4 ", {T(kNumberSequence, L"3 / 4"), Sp}},
        {L"555-1212", {T(kNumberSequence, L"555-1212")}},
        {L"(800) 555-1212 ", {T(kPhoneNumber, L"(800) 555-1212"), Sp}},
        {L"(800) 555-1212", {T(kPhoneNumber, L"(800) 555-1212")}},
        {L"(80) 555-1212 ",
         {T(kOpenParen, L"("), N(L"80"), T(kCloseParen, L")"), Sp, T(kNumberSequence, L"555-1212"), Sp}},
        {L"abc@def", {T(kInternetName, L"abc@def")}},
        {L"abc@def.", {T(kInternetName, L"abc@def"), T(kPeriod, L".")}},
        {L"ab://cd.ef/gh.", {T(kInternetName, L"ab://cd.ef/gh"), T(kPeriod, L".")}},
        {L"ab.cd/ef", {T(kInternetName, L"ab.cd/ef")}},
        {L"docs/readme.txt", {T(kInternetName, L"docs/readme.txt")}},
        {L"ab.cd.ef", {W(L"ab.cd.ef")}},
        {L"(see www.x.org/a)", {T(kOpenParen, L"("), W(L"see"), Sp, T(kInternetName, L"www.x.org/a"), T(kCloseParen, L")")}},
        {L"<a #x.y>", {T(kInternetName, L"<a #x.y>")}},
        {L"mg/kg", {W(L"mg"), W(L"/"), W(L"kg")}},
        {L"---", {T(kSeparator, L"---")}},
        {L"==", {T(kSeparator, L"==")}},
        {L"## ##", {T(kSeparator, L"## ##")}},
        {L"--", {T(kDash, L"--")}},
        {L"- - -", {T(kDash, L"-"), Sp, T(kDash, L"-"), Sp, T(kDash, L"-")}},
        {L"* item", {T(kBullet, L"*"), Sp, W(L"item")}},
        {L"***", {W(L"*"), W(L"*"), W(L"*")}},
        {L"$US100", {W(L"$US"), N(L"100")}},
        {L"$A5", {W(L"$A"), N(L"5")}},
        {L"$5", {W(L"$"), N(L"5")}},
        {L"a  b", {W(L"a"), T(kSpace, L"  "), W(L"b")}},
        {L"a   b", {W(L"a"), T(kTab, L"   "), W(L"b")}},
        {L"a\tb", {W(L"a"), T(kTab, L"\t"), W(L"b")}},
        {L"%end%", {T(kEndOfSentence, L"%end%")}},
        {L"%Cont%", {T(kContinueSentence, L"%Cont%")}},
        {L"a\r\nb\n", {W(L"a"), T(kNewline, L"\r\n"), W(L"b"), T(kNewline, L"\n")}},
        {L"C++ + x", {W(L"C"), W(L"++"), Sp, T(kPlus, L"+"), Sp, W(L"x")}},
        {L"\"Hi,\" she said", {T(kOpenQuote, L"\""), W(L"Hi"), W(L","), T(kOpenQuote, L"\""), Sp, W(L"she"), Sp, W(L"said")}},
        {L"\u201CA\u201D", {T(kOpenQuote, L"\u201C"), W(L"A"), T(kCloseQuote, L"\u201D")}},
        {L"\u2018A\u2019", {T(kSingleOpenQuote, L"\u2018"), W(L"A"), T(kSingleCloseQuote, L"\u2019")}},
        {L"''x``", {T(kOpenQuote, L"''"), W(L"x"), T(kOpenQuote, L"``")}},
        {L"日本語です。", {W(L"日本語です"), W(L"。")}},
        {L"\uFF11\uFF12\uFF0E", {W(L"\uFF11\uFF12"), T(kPeriod, L"\uFF0E")}},
        {L"\u03B1\u03B2\u0430", {W(L"\u03B1\u03B2"), W(L"\u0430")}},
        {L"café", {W(L"café")}},
        {L"a\u3000b", {W(L"a"), T(kSpace, L"\u3000"), W(L"b")}},
        {L"x\u2022y", {W(L"x"), T(kDash, L"\u2022"), W(L"y")}},
        {L"100%", {N(L"100"), W(L"%")}},
    };
    for (const auto& c : cases) {
        auto got = Lex(c.text);
        EXPECT_EQ(got, c.tokens) << "input: " << Describe({{kWord, c.text}}) << "\n got: " << Describe(got)
                                 << "\nwant: " << Describe(c.tokens);
    }
}

// A marker takes up no character, so it cannot split the word it falls into; it waits until "ab"
// is complete. Its text is empty, unlike that of a typed %end%, which keeps its characters.
TEST(LexTokenizer, MarkersComeOutWhereTheyArrived) {
    Chain chain(L"ab cd");
    chain.source.AddMarker(1, kEndOfSentence);  // between "a" and "b": after the word that spans it
    chain.source.AddMarker(3, kStartSelectionRegion);  // before "cd"
    auto got = chain.Pull();
    std::vector<TestToken> want = {W(L"ab"), T(kEndOfSentence, L""), Sp, T(kStartSelectionRegion, L""), W(L"cd")};
    EXPECT_EQ(got, want) << Describe(got);
}

TEST(LexTokenizer, TokenBreaksSplitAndBreakCharactersAreBlanks) {
    Chain chain(L"ab");
    // The break differs from the other markers: it does split the word, and it does not appear in
    // the output itself.
    chain.source.AddMarker(1, kTokenBreak);
    EXPECT_EQ(chain.Pull(), (std::vector<TestToken>{W(L"a"), W(L"b")}));

    TokenCreator creator;
    TokenStringDatabase strings;
    TestTokenSource source(&creator, &strings);
    // Here the break is a character inside a token's text. It comes out as an ordinary space, so
    // the lexer yields three tokens from one.
    source.Add(kWord, L"a\u0001b");
    LexTokenizer lexer(&source, &creator, &strings);
    EXPECT_EQ(PullAll(lexer, strings), (std::vector<TestToken>{W(L"a"), Sp, W(L"b")}));
}

TEST(LexTokenizer, LongInputsScanInLinearTime) {
    // Longer than any one read of the scanner, with tokens across the read boundaries.
    std::wstring text;
    // Each piece gives ten tokens: the word, a comma, a space, the number, a space, mg, the slash,
    // kg, the semicolon and a space. That puts the first number at index 3 and a space at the very
    // end.
    for (int i = 0; i < 20000; ++i) text += L"word, 12.5 mg/kg; ";
    Chain chain(text);
    auto got = PullAll(chain.lexer, chain.strings, 1u << 30);
    EXPECT_EQ(got.size(), 20000u * 10);
    EXPECT_EQ(got[3], N(L"12.5"));
    EXPECT_EQ(got.back(), Sp);

    std::wstring addressLike(100000, L'a');
    // Letters and commas alternate, so each character becomes a token of its own. Looking ahead
    // over the whole rest at every one of the 100,000 tokens would take billions of steps, which
    // would show as a run that hardly ends.
    for (std::size_t i = 1; i < addressLike.size(); i += 2) addressLike[i] = L',';
    auto many = Lex(addressLike);
    EXPECT_EQ(many.size(), addressLike.size());
}

// Three upstream texts without a blank between them scan as one word. Its parts follow the
// upstream tokens, except that "XY" is replaced by the components registered for it, which gives
// ab, c1, c2, cd.
TEST(LexTokenizer, SubstitutedTokensGetTheirComponents) {
    TokenCreator creator;
    TokenStringDatabase strings;
    CompoundTokenDatabase compounds;
    TestTokenSource source(&creator, &strings);
    // The creator numbers tokens in order: c1 and c2 take 1 and 2, "ab" takes 3 and "XY" takes 4.
    // Another token made before these would shift the serial used below.
    Token c1 = creator.NewToken(kWord), c2 = creator.NewToken(kWord);
    source.Add(kWord, L"ab");
    source.Add(kWord, L"XY");  // serial 4: a token with components, delivered as its text
    source.Add(kWord, L"cd");
    compounds.Add(MakeToken(4, kWord), {c1, c2});
    LexTokenizer lexer(&source, &creator, &strings, &compounds);
    Token whole = lexer.Produce();
    EXPECT_EQ(strings.Text(whole), L"abXYcd");
    TokenList parts;
    // The parts are registered under the new whole token, so this lookup works only after Produce
    // has built it.
    ASSERT_TRUE(compounds.Find(whole, &parts));
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(strings.Text(parts[0]), L"ab");
    EXPECT_EQ(parts[1], c1);
    EXPECT_EQ(parts[2], c2);
    EXPECT_EQ(strings.Text(parts[3]), L"cd");
}

TEST(LexTokenizer, CharactersOutsideUnicodeAreScannedNotStuckOn) {
    // 0xFFFFFFFF once read as the end of the scanner's window and the scan never advanced.
    std::wstring text = L"ab ";
    text += static_cast<wchar_t>(0xFFFFFFFF);
    // The high bit is set here too, so the value is negative where wchar_t is signed, while its
    // low 16 bits equal U+FF41, a full-width letter.
    text += static_cast<wchar_t>(0x8000FF41);
    text += L" cd";
    auto got = Lex(text);
    ASSERT_EQ(got.size(), 5u) << Describe(got);
    EXPECT_EQ(got[0], W(L"ab"));
    EXPECT_EQ(got[2].type, kWord);
    // The two odd characters stay together as one word between the spaces, which makes five tokens
    // in all.
    EXPECT_EQ(got[2].text.size(), 2u);
    EXPECT_EQ(got[4], W(L"cd"));
}

TEST(LexTokenizer, RulesPickedByTheFirstCharacterMatchLikeAllRules) {
    // The scanner tries only the rules a first character admits; trying all of them must give
    // the same token, and must hold a match back for more input in the same places.
    std::vector<std::uint32_t> firsts;
    // Every value below 0x400 is tried; above that, a selection of single values stands in for the
    // larger ranges.
    for (std::uint32_t c = 0; c < 0x400; ++c) firsts.push_back(c);
    // 0x10025, 0x10031 and 0x10041 have the low 16 bits of the percent sign, the digit 1 and the
    // letter A. A choice of rules made on a shortened value would mistake them for those
    // characters.
    for (std::uint32_t c : {0x1E00u, 0x1EFFu, 0x2010u, 0x2015u, 0x2018u, 0x2019u, 0x201Au, 0x201Cu, 0x201Du, 0x201Eu,
                            0x2022u, 0x2023u, 0x2024u, 0x2FFFu, 0x3000u, 0x3001u, 0x303Fu, 0x3040u, 0x30FFu, 0x3100u,
                            0x3190u, 0x4E00u, 0xAC00u, 0xD7A3u, 0xD800u, 0xE000u, 0xF900u, 0xFB00u, 0xFB50u, 0xFE20u,
                            0xFE30u, 0xFE50u, 0xFE70u, 0xFF00u, 0xFF01u, 0xFF02u, 0xFF07u, 0xFF08u, 0xFF0Cu, 0xFF0Du,
                            0xFF0Eu, 0xFF1Fu, 0xFF40u, 0xFF41u, 0xFFFFu, 0x10025u, 0x10031u, 0x10041u, 0x7FFFFFFFu})
        firsts.push_back(c);
    // The empty tail tests the first character alone; the others continue it into numbers,
    // addresses, separators, markers and quotes, or stop short of completing one.
    const std::wstring tails[] = {L"",      L"a",    L"1",      L"1st",        L"2/3 ", L"-4-5-6", L"(800) 555-1212 ",
                                  L"@b.c",  L".b/c", L"/b.c",   L" #x>",       L"*",    L"**",     L"#",
                                  L"==",    L"--",   L"END%",   L"US1",        L"\r\n", L"  \t",   L"'",
                                  L"`",     L".",    L"2,",     L"00) 555-1212", L"//",    L"++",     L"__",
                                  L"a #x>", L"/2-3/4", L"CONT%"};
    int differences = 0;
    for (std::uint32_t first : firsts) {
        for (const std::wstring& tail : tails) {
            std::wstring text(1, static_cast<wchar_t>(first));
            text += tail;
            // Each prefix is a window that could end in the middle of a token. With atEnd false
            // the matcher may have to wait for more input, with atEnd true it must decide, and
            // both ways of choosing rules have to agree in either case.
            for (std::size_t count = 1; count <= text.size(); ++count) {
                for (bool atEnd : {false, true}) {
                    auto picked = QKEJFlexLexer::MatchRulesFrom(text.data(), count, atEnd, true);
                    auto all = QKEJFlexLexer::MatchRulesFrom(text.data(), count, atEnd, false);
                    // The rule is compared too, so two rules that happen to give the same type and
                    // length still count as a difference.
                    if (picked.type != all.type || picked.taken != all.taken || picked.rule != all.rule) {
                        // Only the first five differences are described, to keep a broken table
                        // from flooding the output; the counter goes on and is checked at the end.
                        if (++differences <= 5)
                            ADD_FAILURE() << "first U+" << std::hex << first << std::dec << " tail "
                                          << Describe({{kWord, tail}}) << " count " << count << " atEnd " << atEnd
                                          << ": rule " << picked.rule << " against " << all.rule;
                    }
                }
            }
        }
    }
    EXPECT_EQ(differences, 0);
}
