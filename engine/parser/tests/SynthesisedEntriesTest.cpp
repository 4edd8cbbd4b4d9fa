/*
 * Checks the readings that chart building adds for words the look-up dictionary does not cover:
 * numbers, ordinals, initials, capital words, hyphen sequences and a generic fallback. Most tests
 * set up a list of words, run it through CBeforeParse and read rows or translations back from the
 * chart cells. Dictionary entries and word flags have to be in place before the chart is built.
 * The last test skips CBeforeParse and calls ParseChartCreator directly with a row service of its
 * own.
 */
#include "engine/parser/tests/ChartTestSupport.h"

namespace {

struct Synthesised : RecordingRows {
    // Builds the chart of the words over an empty look-up dictionary.
    void build(std::vector<PreparsedWord> words) {
        loadWords(sentence, words);
        // The fixture's own address travels through the callback's int pointer and missing casts
        // it back to Synthesised, so the two casts must stay in step.
        CBeforeParse(&sentence, &Synthesised::missing, reinterpret_cast<int*>(this), false, lookup);
    }
    static void missing(const char* word, std::uint16_t, int* self) {
        reinterpret_cast<Synthesised*>(self)->reported.push_back(word);
    }
    Sentence sentence;
    Dictionary_EX_Temporary lookup = makeDictionary(1);
    std::vector<std::string> reported;
};

// Sets only the text, the token and the second set of flags; positions, white space and hyphen
// marks keep the defaults of PreparsedWord.
PreparsedWord word(const std::string& text, Token token = MakeToken(1, kNumber), std::uint16_t flags2 = 0) {
    PreparsedWord w;
    w.text = text;
    w.token = token;
    w.flags2 = flags2;
    return w;
}

}  // namespace

TEST_F(Synthesised, NumbersYearsOrdinalsAndClockTimes) {
    const std::string ten = "\x82\x50\x82\x4f";  // full-width 1 0
    struct Case {
        PreparsedWord word;
        // Expected cell contents in order, each a row name, a bar and the translation. "1998"
        // gives a year and a plain number, whereas "2201" and "1000" give a number only. The
        // suffix "th" is accepted after 21 but "nd" is not, so "21nd" falls to the identifier row.
        std::vector<std::string> translations;
    } cases[] = {
        {word("1998"), {"N_YEAR|\x82\x50\x82\x58\x82\x58\x82\x57", "N_DECINUM|\x82\x50\x82\x58\x82\x58\x82\x57"}},
        {word("2201"), {"N_DECINUM|\x82\x51\x82\x51\x82\x4f\x82\x50"}},
        {word("1000"), {"N_DECINUM|\x82\x50\x82\x4f\x82\x4f\x82\x4f"}},
        {word("3.14"), {"N_DECINUM|\x82\x52.\x82\x50\x82\x53"}},
        {word("1,000"), {"N_DECINUM|\x82\x50,\x82\x4f\x82\x4f\x82\x4f"}},
        {word("1/2"), {"N_DECINUM|\x82\x50\x81\x5E\x82\x51"}},
        {word("10-20", MakeToken(1, kNumberSequence)), {"DECIHYPHENDECI|" + ten + "{-}\x82\x51\x82\x4f"}},
        {word("10-20-30", MakeToken(1, kNumberSequence)),
         {"N_DECINUM|" + ten + "{-}\x82\x51\x82\x4f{-}\x82\x52\x82\x4f"}},
        {word("21st"), {"N_ORDNUM|\x82\x51\x82\x50"}},
        {word("22nd"), {"N_ORDNUM|\x82\x51\x82\x51"}},
        {word("23rd"), {"N_ORDNUM|\x82\x51\x82\x52"}},
        {word("4TH"), {"N_ORDNUM|\x82\x53"}},
        {word("21th"), {"N_ORDNUM|\x82\x51\x82\x50"}},
        {word("1,000th"), {"N_ORDNUM|\x82\x50,\x82\x4f\x82\x4f\x82\x4f"}},
        {word("21nd"), {"N_IDENTIFIER|zxqUSE_SURFACE_FORM"}},
        {word("12:30"), {"N_IDENTIFIER|zxqUSE_SURFACE_FORM"}},
        {word("-5"), {"N_IDENTIFIER|zxqUSE_SURFACE_FORM"}},
        // Without a digit nothing is a number or an ordinal.
        {word(".", MakeToken(1, kPeriod)), {"N_GENERIC|zxqUSE_SURFACE_FORM"}},
        {word(",th", MakeToken(1, kWord)), {"N_GENERIC|zxqUSE_SURFACE_FORM"}},
        {word("7", MakeToken(1, kNumber), PreparsedWord::kClockHour | PreparsedWord::kClockMinutes),
         {"N_HOURNUM|\x82\x56", "N_MINNUM|\x82\x56"}},
        // Numbers come first: only a telephone number that is no plain number reaches its row.
        {word("03-1234", MakeToken(1, kPhoneNumber)), {"N_DECINUM|\x82\x4f\x82\x52{-}\x82\x50\x82\x51\x82\x52\x82\x53"}},
        {word("(03)1234", MakeToken(1, kPhoneNumber)), {"N_PHONENUM|(\x82\x4f\x82\x52)\x82\x50\x82\x51\x82\x52\x82\x53"}},
        {word("www.example.org", MakeToken(1, kInternetName)), {"N_INTERNET_ADDRESS|zxqUSE_SURFACE_FORM"}},
    };
    for (const auto& c : cases) {
        // Each case gets its own sentence and chart, so cell (0, 0) holds the rows of that one
        // word.
        Sentence fresh;
        loadWords(fresh, {c.word});
        CBeforeParse(&fresh, nullptr, nullptr, false, lookup);
        EXPECT_EQ(cellTranslations(fresh, 0, 0), c.translations) << c.word.text;
    }
}

TEST_F(Synthesised, WordsThatAreNoNumbersAreReportedAndGetGenericEntries) {
    // Both words end in the ordinal suffix "th" but have no digit before it, so neither may become
    // N_ORDNUM.
    build({word("th", MakeToken(1, kWord)), word("with", MakeToken(2, kWord))});
    EXPECT_EQ(cellRows(sentence, 0, 0), std::vector<std::string>{"N_GENERIC"});
    EXPECT_EQ(cellRows(sentence, 0, 1), std::vector<std::string>{"N_GENERIC"});
    EXPECT_EQ(reported, (std::vector<std::string>{"th", "with"}));
}

TEST_F(Synthesised, InitialSequences) {
    // The words checked are 0 "U.S.", 2 "U.S" with its period split off as word 3, 4 "US" and 5
    // "U.S.A". The last two stay generic: "US" has no periods and "U.S.A" has none after its final
    // letter.
    auto words = makeWords("U.S. and U.S . US U.S.A");
    build(words);
    EXPECT_EQ(cellRows(sentence, 0, 0), std::vector<std::string>{"INITIALSEQUENCE"});
    EXPECT_EQ(cellRows(sentence, 0, 2), std::vector<std::string>{"INITIALSEQUENCE"});
    EXPECT_EQ(cellRows(sentence, 0, 4), std::vector<std::string>{"N_GENERIC"});
    EXPECT_EQ(cellRows(sentence, 0, 5), std::vector<std::string>{"N_GENERIC"});
    const FinePOS_EX& initials = sentence.fFinePOSTable.at(sentence.Cell(0, 0).entries[0].finePOSIndex);
    EXPECT_FALSE((*initials.GetParaphraseIterator()).GetSemantics().IsBlank());
}

TEST_F(Synthesised, CapitalWordsButNotHeadings) {
    auto words = makeWords("FDA and NIH CDC but ONE TWO THREE FOUR");
    // makeWords sets no capital flag, so the test marks the words itself. Runs of one (word 0) and
    // two (words 2 and 3) count as capital words, while the run of four (words 5 to 8) gets
    // generic rows.
    for (std::size_t i : {0, 2, 3, 5, 6, 7, 8}) words[i].flags |= PreparsedWord::kAllCapitals;
    build(words);
    EXPECT_EQ(cellTranslations(sentence, 0, 0), std::vector<std::string>{"N_ALLCAPWORD|{FDA}"});
    EXPECT_EQ(cellRows(sentence, 0, 2), std::vector<std::string>{"N_ALLCAPWORD"});
    EXPECT_EQ(cellRows(sentence, 0, 3), std::vector<std::string>{"N_ALLCAPWORD"});
    for (std::size_t w = 5; w <= 8; ++w) EXPECT_EQ(cellRows(sentence, 0, w), std::vector<std::string>{"N_GENERIC"});
    EXPECT_TRUE(sentence.fWords[0].flags & PreparsedWord::kHasCapitalWordEntries);
    // A capital word no dictionary knows is reported once, as a capital word.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), "FDA"), 1);
}

TEST_F(Synthesised, KnownWordsGetNoMissingWordEntries) {
    // "Aspirin" is stored as the sentence spells it, "zeta3" only in lower case; that difference
    // gives word 1 its second reading.
    addFinePOS(lookup, "Aspirin", "N", "asupirin");
    addFinePOS(lookup, "zeta3", "N", "zeta");
    auto words = makeWords("Aspirin Zeta3");
    build(words);
    EXPECT_EQ(cellTranslations(sentence, 0, 0), std::vector<std::string>{"asupirin"});
    // Known, but capitalised without an upper-case match: the identifier reading is added.
    EXPECT_EQ(cellTranslations(sentence, 0, 1), (std::vector<std::string>{"zeta", "N_IDENTIFIER|zxqUSE_SURFACE_FORM"}));
    EXPECT_TRUE(reported.empty());
}

TEST_F(Synthesised, HyphenSequences) {
    auto words = makeWords("well - known drug 10 - 20");
    // The marks sit on the first and last word of a sequence: words 0 to 2 and words 4 to 6, with
    // "drug" outside both.
    words[0].hyphenSeqStart = words[2].hyphenSeqEnd = 1;
    words[4].hyphenSeqStart = words[6].hyphenSeqEnd = 1;
    build(words);
    ASSERT_EQ(sentence.fSenses.size(), 2u);
    EXPECT_EQ(sentence.fSenses[0].kind, PreparseSense::kHyphenSequence);
    EXPECT_EQ(sentence.fSenses[1].kind, PreparseSense::kNumericHyphenSequence);
    EXPECT_EQ(sentence.fSenses[0].text, "well - known");
    // The first cell index is the number of words less one, the second the last word, so (2, 2)
    // covers words 0 to 2. The worded sequence gets noun, verb, adjective and adverb rows, the
    // numeric one in (2, 6) the noun row alone.
    EXPECT_EQ(cellRows(sentence, 2, 2),
              (std::vector<std::string>{"N_HYPHEN", "VI01_HYPHEN", "VT01_HYPHEN", "ADJ_HYPHEN", "ADV_HYPHEN"}));
    EXPECT_EQ(cellRows(sentence, 2, 6), std::vector<std::string>{"N_HYPHEN"});
    // The English of the sequence is literal text in the Japanese.
    EXPECT_EQ(cellTranslations(sentence, 2, 2).front(), "N_HYPHEN|{well - known}");
    // p-values grow with the words and stop at the 16-bit floor.
    const FinePOS_EX& verb = sentence.fFinePOSTable.at(sentence.Cell(2, 2).entries[1].finePOSIndex);
    EXPECT_EQ(verb.GetPValue(), -1024 * 3);
}

TEST_F(Synthesised, HyphenPValuesStopAtTheFloor) {
    auto words = makeWords("a b c");
    loadWords(sentence, words);
    // CBeforeParse is not called here, so the chart is allocated by hand before the creator fills
    // a cell.
    sentence.AllocateChart();
    ParseChartCreator creator(&sentence);
    MissingWordServices services;
    services.setFromRow = [](const FinePOS_EX& f, const Paraphrase_EX& p, const char* w, const char* t, const char* r) {
        recordingSetFromRow(f, p, w, t, r);
        // Three words at -12000 each would come to -36000, which does not fit in 16 bits, so the
        // stored value has to stop at -32768.
        f.SetPValue(-12000);
        return true;
    };
    SetMissingWordServices(services);
    PreparseSense sense{PreparseSense::kNumericHyphenSequence, "a b c", 0, 2};
    creator.MakeNumericHyphenSequenceEntries(sense, sentence.fSpecialDictionary);
    EXPECT_EQ(sentence.fFinePOSTable.at(sentence.Cell(2, 2).entries[0].finePOSIndex).GetPValue(), -32768);
}
