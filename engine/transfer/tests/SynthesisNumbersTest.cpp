#include "engine/linguistics/JapaneseCooking.h"
#include "engine/tokens/StringUtils.h"
#include "engine/transfer/SynthesisNumbers.h"
#include "engine/transfer/tests/SynthesisTestTrees.h"

#include <gtest/gtest.h>

using namespace synthesis_test;
using namespace test_trees;

namespace {

struct Adjusted {
    std::string number;
    std::string scale;
};

// "<english> <scale word> people" with the number as chart building makes it (full-width
// digits, commas kept), after the number adjustment.
Adjusted adjust(const char* english, const char* scaleCategory, const char* scaleJapanese,
                const char* numberCategory = "DECINUMBER") {
    TestLexicon lexicon;
    PARSED_NODE* number = lexicon.Word(english, "N", "", "N", 0, EXTENT{0, 1});
    number->category = Cat(numberCategory);
    std::string digits = MakeJNum(english);
    FillOutString(&number->japanese, digits.c_str());
    PARSED_NODE* scale = lexicon.Word("scale", scaleCategory, scaleJapanese, "N", 1, EXTENT{2, 3});
    PARSED_NODE* people = lexicon.Word("people", "N", "{人}", "N", 2, EXTENT{4, 5});
    Tree tree(under(node("NP"), {under(node("NUMBER"), {number, scale}), people}));
    AdjustNumberUnits(tree.root);
    return {Utf8(number->japanese), Utf8(scale->japanese)};
}

}  // namespace

TEST(NumberUnits, ScaleWordsBecomeJapaneseUnits) {
    struct Case {
        const char* english;
        const char* scale;
        const char* number;
    } cases[] = {
        {"15", "NUMBER1000", "１万５千"},
        {"10", "NUMBER1000", "１万"},
        {"2", "NUMBER1000", "２千"},
        {"1,200", "NUMBER1000", "１２０万"},
        {"15,000", "NUMBER1000", "１５００万"},
        {"123,456", "NUMBER1000", "１億２３４５万６千"},
        {"100,005", "NUMBER1000", "１億５千"},
        {"1.5", "NUMBER1000", "１.５千"},
        {"1.5", "NUMBER_MILLION", "１５０万"},
        {"0.5", "NUMBER_MILLION", "５０万"},
        {"1,500", "NUMBER_MILLION", "１５億"},
        {"2.500", "NUMBER_MILLION", "２５０万"},
        {"2.25", "NUMBER_MILLION", "２２５万"},
        {"2.5", "NUMBER_BILLION", "２５億"},
        {"3", "NUMBER_BILLION", "３０億"},
        {"12,000", "NUMBER_BILLION", "１２兆"},
    };
    for (const Case& c : cases) {
        Adjusted a = adjust(c.english, c.scale, "{千}");
        EXPECT_EQ(a.number, c.number) << c.english << " " << c.scale;
        EXPECT_EQ(a.scale, "") << c.english << " " << c.scale;
    }
}

// A number written as a word ("ten thousand") and a counter the counting rules put on the
// number or on the scale word keep their places around the units.
TEST(NumberUnits, NumberWordsAndCountersTakeTheUnits) {
    struct Case {
        const char* english;
        const char* category;
        const char* numberJapanese;
        const char* scale;
        const char* scaleJapanese;
        const char* number;
    } cases[] = {
        {"ten", "NUMBER", "{１０}", "NUMBER1000", "{千}", "{１万}"},
        {"twenty", "NUMBER", "{２０}", "NUMBER1000", "{千}人", "{２万}人"},
        {"fifteen", "NUMBER", "{１５}", "NUMBER1000", "{千}", "{１万５千}"},
        {"two", "NUMBER", "{２}", "NUMBER_MILLION", "{百万}", "{２００万}"},
        {"15", "DECINUMBER", "１５人", "NUMBER1000", "{千}", "１万５千人"},
        {"2", "DECINUMBER", "２", "NUMBER_MILLION", "{百万}人", "２００万人"},
        // "about" or "a total of" before the number stays in front of the whole of it.
        {"two", "NUMBER", "約{２}人", "NUMBER_MILLION", "{百万}", "約{２００万}人"},
        {"2", "DECINUMBER", "約２人", "NUMBER_MILLION", "{百万}", "約２００万人"},
        {"a hundred", "NUMBER", "合計{１００}", "NUMBER1000", "{千}", "合計{１０万}"},
    };
    for (const Case& c : cases) {
        TestLexicon lexicon;
        PARSED_NODE* number = lexicon.Word(c.english, "N", "", "N", 0, EXTENT{0, 1});
        number->category = Cat(c.category);
        FillOutString(&number->japanese, Sjis(c.numberJapanese).c_str());
        PARSED_NODE* scale = lexicon.Word("scale", c.scale, "", "N", 1, EXTENT{2, 3});
        FillOutString(&scale->japanese, Sjis(c.scaleJapanese).c_str());
        Tree tree(under(node("NP"), {under(node("NUMBER"), {number, scale})}));
        AdjustNumberUnits(tree.root);
        EXPECT_EQ(Utf8(number->japanese), c.number) << c.english << " " << c.scale;
        EXPECT_EQ(Utf8(scale->japanese), "") << c.english << " " << c.scale;
    }
    // A number word whose Japanese is no plain number is left alone.
    TestLexicon lexicon;
    PARSED_NODE* number = lexicon.Word("hundred", "N", "", "N", 0, EXTENT{0, 1});
    number->category = Cat("NUMBER");
    FillOutString(&number->japanese, Sjis("{百}").c_str());
    PARSED_NODE* scale = lexicon.Word("scale", "NUMBER1000", "{千}", "N", 1, EXTENT{2, 3});
    Tree tree(under(node("NP"), {under(node("NUMBER"), {number, scale})}));
    AdjustNumberUnits(tree.root);
    EXPECT_EQ(Utf8(number->japanese), "{百}");
    EXPECT_EQ(Utf8(scale->japanese), "{千}");
}

TEST(NumberUnits, TrillionsLongNumbersRangesAndFractionsKeepTheirDigits) {
    // A trillion keeps the number (commas go) and its own Japanese.
    Adjusted trillion = adjust("1,500", "NUMBER_TRILLION", "{兆}");
    EXPECT_EQ(trillion.number, "１５００");
    EXPECT_EQ(trillion.scale, "{兆}");
    // Longer than twenty characters: nothing at all happens.
    Adjusted longer = adjust("1,000,000,000,000,000", "NUMBER1000", "{千}");
    EXPECT_EQ(longer.number, Utf8(MakeJNum("1,000,000,000,000,000")));
    EXPECT_EQ(longer.scale, "{千}");
    // Ranges and fractions are never adjusted; neither is a number that is not a DECINUMBER.
    for (const char* english : {"10-20", "3/4"}) {
        Adjusted a = adjust(english, "NUMBER1000", "{千}");
        EXPECT_EQ(a.number, Utf8(MakeJNum(english))) << english;
        EXPECT_EQ(a.scale, "{千}") << english;
    }
    Adjusted noun = adjust("15", "NUMBER1000", "{千}", "N");
    EXPECT_EQ(noun.number, "１５");
    EXPECT_EQ(noun.scale, "{千}");
}

TEST(NumberUnits, TheRoutinesOnTheirOwn) {
    struct Zeros {
        const char* in;
        const char* out;
        bool nonZero;
    } zeros[] = {
        {"１万００５", "１万５", true},
        {"１万０００", "１万", false},
        {"０", "０", false},
        {"００７", "７", true},
        {"０.５", "０.５", true},
        {"万", "万", false},
    };
    for (const Zeros& z : zeros) {
        std::string text = Sjis(z.in);
        EXPECT_EQ(RemoveLeadingZeroesAtEnd(&text), z.nonZero) << z.in;
        EXPECT_EQ(Utf8(text), z.out) << z.in;
    }
    std::string number = Sjis("１２３４５");
    InsertJNumberUnit(5, &number, Sjis("億").c_str());  // not more digits than that: nothing
    EXPECT_EQ(Utf8(number), "１２３４５");
    InsertJNumberUnit(4, &number, Sjis("万").c_str());
    EXPECT_EQ(Utf8(number), "１万２３４５");
    std::string shifted;
    EXPECT_TRUE(ShiftNumber(&shifted, "0.0125", 3));
    EXPECT_EQ(Utf8(shifted), "１２.５");
}
