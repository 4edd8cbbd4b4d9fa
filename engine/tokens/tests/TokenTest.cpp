/*
 * Checks tokens, the databases that hold data about them, and the stages that split, file or
 * filter them. A token is a single integer with its type in the low 8 bits and its serial above
 * them. A TokenCreator numbers tokens from 1 in the order of creation, so the tests can rebuild an
 * expected token with MakeToken. The stage tests feed a TestTokenSource into the stage and pull
 * from its far end; the retrievers' results are then read from the databases they fill and not
 * from the tokens they pass on.
 */
#include "engine/tokens/SentenceRetrievers.h"
#include "engine/tokens/MeasureUnitSplitter.h"
#include "engine/tokens/Token.h"
#include "TokenTestSupport.h"

#include <gtest/gtest.h>

TEST(Tokens, SerialsAndTypes) {
    TokenCreator creator;
    Token first = creator.NewToken(kWord);
    // Serial 1 and type 23 give 256 + 23 = 279.
    EXPECT_EQ(first, (1u << 8) | 23u);
    EXPECT_EQ(TokenSerial(first), 1u);
    EXPECT_EQ(TokenType(first), kWord);
    EXPECT_EQ(TokenSerial(kNoToken), 0xFFFFFFu);

    // fCount is the last serial handed out. Starting one below the limit, the next token still
    // gets kMaxSerial, and the one after throws instead of reusing a serial.
    creator.fCount = TokenCreator::kMaxSerial - 1;
    EXPECT_EQ(TokenSerial(creator.NewToken(kWord)), TokenCreator::kMaxSerial);
    EXPECT_THROW(creator.NewToken(kWord), TokenSerialOverflow);
}

TEST(Tokens, Registry) {
    // Registering a known name again with its own number just returns that number. An unknown name
    // is answered with 0.
    EXPECT_EQ(TokenTypeRegistry::Register("Number", 19), 19);
    EXPECT_EQ(TokenTypeRegistry::NameToTokenTypeID("Number"), 19);
    EXPECT_EQ(TokenTypeRegistry::NameToTokenTypeID("NoSuchType"), 0);
    std::string name;
    ASSERT_TRUE(TokenTypeRegistry::GetName(68, &name));
    EXPECT_EQ(name, "EndPOSAdverbPhrase");
    ASSERT_TRUE(TokenTypeRegistry::GetName(1, &name));
    EXPECT_EQ(name, "EOF");
    EXPECT_FALSE(TokenTypeRegistry::GetName(200, &name));
    EXPECT_FALSE(TokenTypeRegistry::GetName(32, &name));
    // 32 has no name in the registry, as the line above checks, and is the number offered for a
    // new type.
    EXPECT_EQ(TokenTypeRegistry::UniqueID(), 32);
    // Created once, gone only when the last user is.
    int users = Token_ModuleInit::sCount;
    {
        Token_ModuleInit another;
        EXPECT_EQ(Token_ModuleInit::sCount, users + 1);
    }
    // The earlier users still count, so the end of another must not take the registry away.
    EXPECT_NE(TokenTypeRegistry::Get(), nullptr);
}

TEST(Tokens, Classification) {
    for (TokenTypeID t : {2, 26, 31, 35, 0, 1}) EXPECT_FALSE(EnglishTokens::IsTextToken(t)) << int(t);
    // Raw numbers are used here, so that a type without a registered name, such as 32, can be
    // included.
    for (TokenTypeID t : {3, 23, 25, 27, 30, 32, 34}) EXPECT_TRUE(EnglishTokens::IsTextToken(t)) << int(t);

    TokenCreator creator;
    TokenStringDatabase db;
    auto word = [&](const wchar_t* text) {
        Token t = creator.NewToken(kWord);
        db.Insert(t, text, std::wcslen(text));
        return t;
    };
    // A word is judged by its stored text, which must be exactly one punctuation character: ",,"
    // fails, and so does "," when there is no database to read it from. A type such as kColon is
    // punctuation in itself and needs no text.
    EXPECT_TRUE(EnglishTokens::IsPunctuation(word(L","), &db));
    EXPECT_FALSE(EnglishTokens::IsPunctuation(word(L",,"), &db));
    EXPECT_FALSE(EnglishTokens::IsPunctuation(word(L"a"), &db));
    EXPECT_FALSE(EnglishTokens::IsPunctuation(word(L","), nullptr));
    EXPECT_TRUE(EnglishTokens::IsPunctuation(creator.NewToken(kColon), nullptr));
    EXPECT_FALSE(EnglishTokens::IsPunctuation(creator.NewToken(kNumber), &db));

    EXPECT_FALSE(EnglishTokens::IsUCDateWord("may"));
    EXPECT_TRUE(EnglishTokens::IsUCDateWord("May"));
    // An empty string passes both AllUpper and IsAlnum, since no character in it can fail. A digit
    // fails AllUpper, and a double-byte character fails IsAlnum.
    EXPECT_TRUE(EnglishTokens::AllUpper(""));
    EXPECT_FALSE(EnglishTokens::AllUpper("AB1"));
    EXPECT_TRUE(EnglishTokens::IsAlnum(""));
    EXPECT_FALSE(EnglishTokens::IsAlnum("ab\x93\xFA"));

    // A start type matches only its own end type. 44 and 45 are neighbours too, but they do not
    // form a pair, and 43 does not match the end of another pair.
    EXPECT_TRUE(POSTokens::MatchingPOSTypes(43, 44));
    EXPECT_FALSE(POSTokens::MatchingPOSTypes(44, 45));
    EXPECT_FALSE(POSTokens::MatchingPOSTypes(43, 46));
    // 64 gives the value that literal brackets are recorded with further below, and 57 the one for
    // noun phrases. 23 is kWord, which is no bracket type and still gets a value.
    EXPECT_EQ(POSTokens::POSTokenTypeToPOSValue(64), 0x8000);
    EXPECT_EQ(POSTokens::POSTokenTypeToPOSValue(57), 0x41);
    EXPECT_EQ(POSTokens::POSTokenTypeToPOSValue(23), 0x82);
}

TEST(TokenDatabases, StringPoolCutsAndAllocatesBlocks) {
    TSDBBlockList pool;
    pool.GetPointer(6);
    ASSERT_EQ(pool.FreeRuns().size(), 1u);
    // A block has 16384 characters, so taking 6 leaves a run of 16378.
    EXPECT_EQ(pool.FreeRuns()[0].fCount, 16378u);

    TSDBBlockList big;
    // A remainder of 2 is too short to be kept as a free run, while a remainder of 3 is kept. The
    // second request finds no free run and therefore opens a new block.
    big.GetPointer(16382);
    EXPECT_TRUE(big.FreeRuns().empty());
    big.GetPointer(16381);
    ASSERT_EQ(big.FreeRuns().size(), 1u);
    EXPECT_EQ(big.FreeRuns()[0].fCount, 3u);

    TSDBBlockList runs;
    runs.GetPointer(16374);  // leaves a run of 10
    runs.GetPointer(8);      // takes it whole: 2 spare characters vanish
    EXPECT_TRUE(runs.FreeRuns().empty());
    runs.GetPointer(16374);
    runs.GetPointer(7);      // cuts it: 3 remain
    ASSERT_EQ(runs.FreeRuns().size(), 1u);
    EXPECT_EQ(runs.FreeRuns()[0].fCount, 3u);
}

TEST(TokenDatabases, TextsStayValid) {
    TokenStringDatabase db;
    Token t = MakeToken(5, kWord);
    db.Insert(t, L"first", 5);
    const wchar_t* old = nullptr;
    ASSERT_TRUE(db.Find(t, &old));
    db.Insert(t, L"second", 6);
    const wchar_t* now = nullptr;
    ASSERT_TRUE(db.Find(t, &now));
    EXPECT_STREQ(now, L"second");
    // Inserting again under the same token must not overwrite or release the old characters,
    // because callers may still hold pointers to them.
    EXPECT_STREQ(old, L"first");
    // The length pointer may be null when only the presence of the text matters.
    EXPECT_TRUE(db.FindLength(t, nullptr));
    unsigned long length = 0;
    EXPECT_TRUE(db.FindLength(t, &length));
    EXPECT_EQ(length, 6u);
    bool same = false;
    // The result says whether the token has a text at all; whether that text is equal comes back
    // through same.
    EXPECT_TRUE(db.FindMatching(t, L"second", &same));
    EXPECT_TRUE(same);
    // Erase takes the bare serial, not the whole token. A failed Find then sets the pointer to
    // null, so no stale text is left in it.
    db.Erase(5);
    EXPECT_FALSE(db.Find(t, &now));
    EXPECT_EQ(now, nullptr);
    db.Erase(12345);  // absent: nothing happens
    // An empty text still counts as present, which is different from having no entry.
    db.Insert(MakeToken(7, kWord), L"", 0);
    EXPECT_TRUE(db.Find(MakeToken(7, kSpace), &now));  // the type bits take no part
    EXPECT_STREQ(now, L"");
}

TEST(TokenDatabases, CompoundsDictSourcesAndPOS) {
    CompoundTokenDatabase compounds;
    compounds.Add(MakeToken(1, kWord), {10, 11});
    // A second Add for the same token is ignored, so the first list stays.
    compounds.Add(MakeToken(1, kWord), {12});
    TokenList list;
    ASSERT_TRUE(compounds.Find(MakeToken(1, kWord), &list));
    EXPECT_EQ(list, (TokenList{10, 11}));

    DictSourceDatabase sources;
    TokenDictSource a;
    a.fDictID = 3;
    TokenDictSource b;
    b.fDictID = 4;
    sources.Append(9, {a});
    sources.Append(9, {b});
    TokenDictSourceList got;
    ASSERT_TRUE(sources.Find(9, &got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].fDictID, 4);
    // Append adds to the list under a token, while Insert replaces it: two entries become one.
    sources.Insert(9, {b});
    sources.Find(9, &got);
    EXPECT_EQ(got.size(), 1u);

    TokenStringDatabase strings;
    Token x = MakeToken(20, kWord), y = MakeToken(21, kWord), z = MakeToken(22, kNumber);
    strings.Insert(x, L"dose", 4);
    strings.Insert(y, L"dose", 4);
    TokenDictSource r1, r2;
    r1.fSourceTokens = {x};
    r2.fSourceTokens = {y};
    // The sources match by the texts of their tokens: x and y have different serials but both read
    // "dose". z has no stored text and so does not match, and two empty lists are equal.
    EXPECT_TRUE(DictSourceDatabase::TokenDictSourceVectorsMatch(&strings, {r1}, {r2}));
    r2.fSourceTokens = {z};
    EXPECT_FALSE(DictSourceDatabase::TokenDictSourceVectorsMatch(&strings, {r1}, {r2}));
    EXPECT_TRUE(DictSourceDatabase::TokenDictSourceVectorsMatch(&strings, {}, {}));
}

TEST(MeasureUnitSplitter, SplitsAmountsAndUnits) {
    // A word is split only if all that follows the number is a known unit in its exact case, so
    // "10kgs" and "10Kg" stay whole. EUR and Eur are split off in front of a number, but eUR and
    // USD are not. Some units come out under another text, as "in" does in "1in". A bare "100"
    // remains a word and does not turn into a number.
    struct Case {
        std::wstring word;
        std::vector<TestToken> out;
    } cases[] = {
        {L"10kg", {{kNumber, L"10"}, {kWord, L"kg"}}},
        {L"1.5kg", {{kNumber, L"1.5"}, {kWord, L"kg"}}},
        {L"10am", {{kNumber, L"10"}, {kWord, L"q@"}}},
        {L"1in", {{kNumber, L"1"}, {kWord, L"m@"}}},
        {L"3ins", {{kNumber, L"3"}, {kWord, L"mz@"}}},
        {L"10Kg", {{kWord, L"10Kg"}}},
        {L".kg", {{kWord, L".kg"}}},
        {L"10kgs", {{kWord, L"10kgs"}}},
        {L"EUR100", {{kWord, L"EUR"}, {kNumber, L"100"}}},
        {L"Eur1.5", {{kWord, L"Eur"}, {kNumber, L"1.5"}}},
        {L"USD100", {{kWord, L"USD100"}}},
        {L"eUR100", {{kWord, L"eUR100"}}},
        {L"100", {{kWord, L"100"}}},
        {L"kg", {{kWord, L"kg"}}},
        // Doses and readings as clinicians write them; units stay case-sensitive ("ML" is no unit).
        {L"2.5mg", {{kNumber, L"2.5"}, {kWord, L"mg"}}},
        {L"95mmHg", {{kNumber, L"95"}, {kWord, L"mmHg"}}},
        {L"110bpm", {{kNumber, L"110"}, {kWord, L"bpm"}}},
        {L"500mL", {{kNumber, L"500"}, {kWord, L"mL"}}},
        {L"1g", {{kNumber, L"1"}, {kWord, L"g"}}},
        {L"10ML", {{kWord, L"10ML"}}},
        {L"5mgs", {{kWord, L"5mgs"}}},
    };
    for (const auto& c : cases) {
        TokenCreator creator;
        TokenStringDatabase strings;
        TestTokenSource source(&creator, &strings);
        source.Add(kWord, c.word);
        // The period gives the splitter a token after the word, and it must come through unchanged
        // behind the parts.
        source.Add(kPeriod, L".");
        MeasureUnitSplitter splitter(&source, &strings, &creator);
        auto got = PullAll(splitter, strings);
        auto want = c.out;
        want.push_back({kPeriod, L"."});
        EXPECT_EQ(got, want) << Describe(got);
    }
}

TEST(SentenceRetrievers, FileSentencesAndBrackets) {
    TokenCreator creator;
    TokenStringDatabase strings;
    TestTokenSource source(&creator, &strings);
    // Serials: 1 POSLiteral, 2 a, 3 EndPOSLiteral, 4 POSNoun, 5 b, 6 EndPOSNoun, 7 EndPOSVerb (no start), 8 EOS,
    //          9 Word, 10 SkippedSent, 11 Word, 12 EOS
    source.Add(kPOSLiteral);
    source.Add(kWord, L"a");
    source.Add(kEndPOSLiteral);
    source.Add(kPOSNoun);
    source.Add(kWord, L"b");
    source.Add(kEndPOSNoun);
    source.Add(kEndPOSVerb);
    source.Add(kEndOfSentence);
    source.Add(kWord, L"lost");
    source.Add(kSkippedSent);
    source.Add(kWord, L"c");
    source.Add(kEndOfSentence);
    SentenceTokensDatabase sentences;
    POSDatabase pos;
    SentenceRetriever retriever(&source, &creator, &sentences);
    // The retrievers are chained, so pulling from posRetriever drives both: the first files each
    // sentence under its end token, and the second files the bracket records for it.
    POSRetriever posRetriever(&retriever, &creator, &sentences, &pos);
    // The pulled tokens are not needed; the call is there to run the stream through both
    // databases.
    PullAll(posRetriever, strings);

    TokenList first, second;
    ASSERT_TRUE(sentences.Find(MakeToken(8, kEndOfSentence), &first));
    // The list includes the end token itself and the bracket tokens, hence all eight serials.
    EXPECT_EQ(first.size(), 8u);
    EXPECT_EQ(first.back(), MakeToken(8, kEndOfSentence));
    ASSERT_TRUE(sentences.Find(MakeToken(12, kEndOfSentence), &second));
    // The skip marker discards what was gathered since the last sentence end, so neither "lost"
    // nor the marker appears in the second sentence.
    EXPECT_EQ(second, (TokenList{MakeToken(11, kWord), MakeToken(12, kEndOfSentence)}));

    TokenPOSList records;
    ASSERT_TRUE(pos.Find(8, &records));
    // The literal over "a" and the noun over "b" make two records. The verb's end has no start and
    // adds none, and the second sentence has no brackets, so nothing is filed for it.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fPOS, 0x8000);
    EXPECT_EQ(records[1].fPOS, 1);
    EXPECT_FALSE(pos.Find(12, &records));
}

TEST(SentenceRetrievers, BracketRecords) {
    auto tok = [](uint32_t serial, TokenTypeID type) { return MakeToken(serial, type); };
    Token a = tok(2, kWord), b = tok(5, kWord);
    TokenPOSList r;
    // Both brackets enclose the same token, so the literal value joins the noun's: 0x8000 | 1 =
    // 0x8001 in one record.
    EXPECT_TRUE(POSRetriever::TokensToPOSs(&r, {tok(1, kPOSLiteral), a, tok(3, kEndPOSLiteral), tok(4, kPOSNoun), a,
                                                tok(6, kEndPOSNoun)}));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].fPOS, 0x8001);

    r.clear();
    // Two ordinary parts of speech over the same token are not joined but stay two records.
    POSRetriever::TokensToPOSs(&r, {tok(1, kPOSNoun), a, tok(3, kEndPOSNoun), tok(4, kPOSVerb), a, tok(6, kEndPOSVerb)});
    EXPECT_EQ(r.size(), 2u);

    r.clear();
    // Records come in the order in which the brackets close, so the inner noun precedes the
    // phrase. The phrase holds both words but none of the bracket tokens between them.
    POSRetriever::TokensToPOSs(&r, {tok(1, kPOSNounPhrase), tok(3, kPOSNoun), a, tok(4, kEndPOSNoun), b,
                                    tok(6, kEndPOSNounPhrase)});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].fTokens, (TokenList{a}));
    EXPECT_EQ(r[1].fPOS, 0x41);
    EXPECT_EQ(r[1].fTokens, (TokenList{a, b}));

    r.clear();
    // The result tells whether the list had bracket tokens at all, not whether records were made:
    // a stray end gives true with r still empty.
    EXPECT_FALSE(POSRetriever::TokensToPOSs(&r, {a, b}));
    EXPECT_TRUE(POSRetriever::TokensToPOSs(&r, {tok(7, kEndPOSNoun), a}));  // no start: passed over
    EXPECT_TRUE(r.empty());
}

TEST(SentenceRetrievers, SentenceEndScannerPassesOnlyEnds) {
    TokenCreator creator;
    TokenStringDatabase strings;
    TestTokenSource source(&creator, &strings);
    source.Add(kWord, L"a");
    source.Add(kSpace, L" ");
    source.Add(kWord, L"b");
    source.Add(kEndOfSentence);
    source.Add(kWord, L"c");
    SentenceEndScanner scanner(&source, &creator);
    // One call reads past both words and the space until it meets a sentence end.
    EXPECT_EQ(TokenType(scanner.Produce()), kEndOfSentence);
    // The last word has no sentence end behind it, so it is swallowed too and the EOF comes next.
    EXPECT_EQ(TokenType(scanner.Produce()), kEOF);
}
