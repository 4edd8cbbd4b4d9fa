/*
 * Checks the helpers that work on the written form of a Japanese word: width conversion of digits
 * and Latin letters, the length of a dictionary stem, and the place where a word's ending begins.
 * Most tests are tables of cases run through one loop. Texts are written in UTF-8 and turned into
 * Shift-JIS for the calls, so a kanji counts as two bytes in the expected offsets. The ending
 * tests also read the global error buffers that WherePinTail fills.
 */
#include "engine/linguistics/LinguisticsDiagnostics.h"
#include "engine/transfer/JapaneseWordForms.h"
#include "engine/transfer/tests/SynthesisTestTrees.h"

#include <gtest/gtest.h>

using namespace synthesis_test;
using namespace test_trees;

// Settings 0 and 1 choose full and half width; 2 and the out-of-range 7 both give no conversion.
TEST(RomajiConversionUserOption, ModesFromTheRomajiSetting) {
    EXPECT_EQ(RomajiConversionUserOption::FromRomajiSetting(0).GetMode(), RomajiConversionUserOption::kFullWidth);
    EXPECT_EQ(RomajiConversionUserOption::FromRomajiSetting(1).GetMode(), RomajiConversionUserOption::kHalfWidth);
    EXPECT_EQ(RomajiConversionUserOption::FromRomajiSetting(2).GetMode(), RomajiConversionUserOption::kNone);
    EXPECT_EQ(RomajiConversionUserOption::FromRomajiSetting(7).GetMode(), RomajiConversionUserOption::kNone);
}

// These numbers are modes and not romaji settings: mode 0 leaves text alone, whereas setting 0
// means full width. The result is true only if the text changed, so １５ in mode 2 gives false
// because it is already wide.
TEST(RomajiConversionUserOption, ConvertsWidthOnlyInItsTwoModes) {
    struct Case {
        int mode;
        const char* in;
        const char* out;
        bool changed;
    } cases[] = {
        {1, "１５ｍｇの錠剤", "15mgの錠剤", true},
        {2, "15mgの錠剤", "１５ｍｇの錠剤", true},
        {1, "錠剤", "錠剤", false},
        {2, "１５", "１５", false},
        {0, "１５ｍｇ", "１５ｍｇ", false},
        {3, "15mg", "15mg", false},
        {-1, "１５ｍｇ", "１５ｍｇ", false},
    };
    for (const Case& c : cases) {
        std::string text = Sjis(c.in);
        EXPECT_EQ(RomajiConversionUserOption(c.mode).ConvertStringIfNecessary(&text), c.changed) << c.in;
        EXPECT_EQ(Utf8(text), c.out) << c.in << " mode " << c.mode;
    }
}

TEST(FindJDictLen, MeasuresTheRomanisedDictionaryStem) {
    TestLexicon lexicon;
    Sentence sentence;
    // The sentence's only word supplies the text for the USE_SURFACE_FORM cases: 21nd is 4 long,
    // and the suffix "ban" makes it 7. The space between them is not counted.
    sentence.fWords = wordsOf({"21nd"});
    struct Case {
        const char* cooked;
        std::uint16_t length;
    } cases[] = {
        {"{読}m-", 3},         // the kanji and the class consonant: where -imasu begins
        {"{子供}", 4},
        {"yom-", 3},           // kana stems romanise syllable by syllable
        {"{きょう}", 4},        // kyou: contracted syllables read whole
        {"zxqUSE_SURFACE_FORM", 4},          // {21nd}
        {"zxqUSE_SURFACE_FORM-ban", 7},      // {21nd }ban: the word, then the suffix
    };
    for (const Case& c : cases) {
        POSAndParaphrase sense = lexicon.Sense("w", "N", c.cooked, "N");
        PARSED_NODE* n = TestLexicon::WordFor(sense, "N", 0, EXTENT{0, 4});
        Tree owner(n);
        EXPECT_EQ(FindJDictLen(n, sense.paraphrase, sentence), c.length) << c.cooked;
    }
}

TEST(FindJDictLen, MeasuresAfterTheSentencesWidthConversion) {
    TestLexicon lexicon;
    POSAndParaphrase sense = lexicon.Sense("15", "N", "{１５}", "N");
    PARSED_NODE* n = TestLexicon::WordFor(sense, "N", 0, EXTENT{0, 2});
    Tree owner(n);
    SentenceUserOptions options;
    // The sentence is built from these options, so the mode has to be set beforehand. Unconverted,
    // the two wide digits take 2 bytes each, 4 in all; in half width they take 2.
    options.fDigitMode = RomajiConversionUserOption::kNone;
    Sentence keep(options);
    EXPECT_EQ(FindJDictLen(n, sense.paraphrase, keep), 4);
    options.fDigitMode = RomajiConversionUserOption::kHalfWidth;
    Sentence half(options);
    EXPECT_EQ(FindJDictLen(n, sense.paraphrase, half), 2);
}

// On a match the result points at the ending's first byte and the count is 0: 病院感染 is 8 bytes, its
// ending 4, so the answer is 4. Otherwise it points at the terminator and the count is the
// ending's length in these rows. A word shorter than its ending fails without a complaint.
TEST(WherePinTail, FindsTheStemEndingOrAnswersTheEndOnACharacterBoundary) {
    struct Case {
        const char* word;
        const char* ending;
        std::size_t at;  // bytes into the word
        unsigned short count;
        bool complaint;
    } cases[] = {
        {"読m", "m", 2, 0, false},
        {"tekudasai", "tekudasai", 0, 0, false},
        {"感染", "感染", 0, 0, false},
        {"病院感染", "感染", 4, 0, false},
        {"読ma", "mu", 4, 2, true},         // does not end with it: the end, count i
        {"a", "mu", 1, 2, false},           // shorter than the ending
        {"a読", "mu", 3, 2, true},          // the last kanji among the last two characters
        {"ab読c", "xyz", 5, 3, true},
        {"読a", "ka", 3, 2, true},          // two characters back is the kanji, not byte 1
        {"x", "", 1, 0, false},
    };
    for (const Case& c : cases) {
        std::string word = Sjis(c.word);
        std::string ending = Sjis(c.ending);
        std::vector<char> buffer(word.begin(), word.end());
        buffer.push_back('\0');
        // The complaint is detected by a non-empty buffer, so text left from an earlier case would
        // count as a new one.
        gErrBuf[0] = gErrDataBuf[0] = '\0';
        // The odd starting value shows that the call sets the count even when the answer is 0.
        unsigned short count = 99;
        char* at = WherePinTail(buffer.data(), ending.c_str(), &count, nullptr);
        EXPECT_EQ(static_cast<std::size_t>(at - buffer.data()), c.at) << c.word << " / " << c.ending;
        EXPECT_EQ(count, c.count) << c.word << " / " << c.ending;
        EXPECT_EQ(gErrBuf[0] != '\0', c.complaint) << c.word << " / " << c.ending;
    }
}

TEST(WherePinTail, ComplaintNamesTheWordTheEndingAndWhatItEndsWith) {
    char word[] = "yomu";
    unsigned short count = 0;
    char* at = WherePinTail(word, "ku", &count, nullptr);
    EXPECT_EQ(at, word + 4);
    EXPECT_EQ(count, 2);
    // The message quotes as much of the word's tail as the ending is long, here the two letters
    // "mu". The data buffer holds the same three pieces, separated by commas.
    EXPECT_STREQ(gErrBuf, "In synthesis, word yomu should end with ku but ends with mu");
    EXPECT_STREQ(gErrDataBuf, "yomu, ku, mu");
}

// 0x88 opens a two-byte Shift-JIS character, but here the terminator follows it. It must still
// match as a one-byte ending at offset 2, without stepping past the end.
TEST(WherePinTail, ALeadByteBeforeTheEndCountsAsOneCharacter) {
    char word[] = "ab\x88";
    unsigned short count = 9;
    char* at = WherePinTail(word, "\x88", &count, nullptr);
    EXPECT_EQ(at, word + 2);
    EXPECT_EQ(count, 0);
}
