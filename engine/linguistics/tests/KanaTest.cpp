/*
 * Tests conversion between romaji and Shift-JIS kana in both directions, along with helpers that
 * walk through text of mixed one-byte and two-byte characters. Literals are UTF-8; sjis() and
 * utf8() convert them around each call. RomajiToKana handles a whole string at once, while a
 * KanaConverter collects output over several calls and so can react to what came before. Several
 * cases exist because the second byte of a Shift-JIS character can equal a brace or a backslash,
 * so scanning has to go by whole characters.
 */
#include "engine/linguistics/pkana.h"
#include "engine/linguistics/tests/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(RomajiToKana, Syllables) {
    // Q stands for the small っ and N for ん, while a lower-case n still waiting for its vowel at
    // the end is dropped: "kan" gives か. Hyphens and spaces between syllables vanish. Text in
    // braces is copied, apart from zxj placeholders, and a brace that is not closed counts as an
    // ordinary character.
    struct Case {
        const char* romaji;
        const char* kana;
    } cases[] = {
        {"kyou", "きょう"}, {"ryokaN", "りょかん"}, {"Qta", "った"},     {"kaQta", "かった"},
        {"si-ta", "した"},  {"kaw-ou", "かおう"},   {"wo", "を"},        {"{書}i-ta", "書いた"},
        {"ka na", "かな"},  {"nka", "nka"},         {"kan", "か"},       {"tiyotto", "ちよtto"},
        {"{zxjABC}ka", "か"}, {"{ABC}ka", "ABCか"}, {"{abc", "{あbc"},  {"{ a b }", " a b"},
        {"1-2", "12"},      {"kA", "kA"}, {"A", "ぁ"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(RomajiToKana(sjis(c.romaji), false)), c.kana) << c.romaji;
}

TEST(RomajiToKana, LeftoversOnlyWhenAsked) {
    // With true, the single n still waiting at the end is written out instead of dropped.
    EXPECT_EQ(utf8(RomajiToKana("kan", true)), "かn");
    EXPECT_EQ(utf8(RomajiToKana("kaky", true)), "か");  // two letters waiting are not leftovers
    std::unique_ptr<char[]> out;
    RomajiToKana(&out, "kaN", false);
    EXPECT_EQ(utf8(out.get()), "かん");
}

TEST(KanaConverter, ParenthesesAndDoubleBars) {
    KanaConverter open(false);
    open.AddKanaString(sjis("（").c_str());
    // The space arrives in a different call from the parenthesis, so dropping it takes a look
    // across calls; the closing case below has the same difficulty the other way round.
    open.AddKanaString(sjis(" 本").c_str());
    EXPECT_EQ(utf8(open.Output()), "（本");

    KanaConverter close(false);
    close.AddKanaString(sjis("本 ").c_str());
    close.AddKanaString(sjis("）").c_str());
    EXPECT_EQ(utf8(close.Output()), "本）");

    KanaConverter bars(false);
    bars.AddKanaString(sjis("∥").c_str());
    // A double bar directly after another one is swallowed, but the one after "a" is kept, so four
    // calls give three characters.
    bars.AddKanaString(sjis("∥").c_str());
    bars.AddKanaString("a");
    bars.AddKanaString(sjis("∥").c_str());
    EXPECT_EQ(utf8(bars.Output()), "∥a∥");

    KanaConverter trimming(true);
    EXPECT_EQ(trimming.AddKanaString("  x"), 1u);
    EXPECT_EQ(trimming.AddKanaString("zxjPERIOD"), 1u);
}

TEST(KanaConverter, SignsKeptAsPlaceholdersAreWrittenOtherPlaceholdersVanish) {
    const struct {
        const char* romaji;
        const char* kana;
    } cases[] = {
        {"{zxjMINUS}5", "-5"},       // a negative number stays negative
        {"{zxjPLUS}/{zxqHYPHEN}", "+/-"},
        {"{zxjPERIOD}{zxjCR}", ""},  // the marks of sentence ends are never written
    };
    for (const auto& c : cases) {
        // Output accumulates in a converter, so each case needs a new one.
        KanaConverter converter(false);
        converter.ConvertToKana(c.romaji);
        EXPECT_EQ(utf8(converter.Output()), c.kana) << c.romaji;
    }
}

TEST(KanaToRomaji, PlainAndSyllableAware) {
    std::vector<int> offsets;
    EXPECT_EQ(SyllableAwareKanaToRomaji(sjis("きょう"), &offsets), "kyou");
    // There is one offset per romaji letter, counted in source bytes. The syllable-aware version
    // treats きょ as a unit starting at 0, and う follows at byte 4; the plain version below gives ょ
    // its own offset 2.
    EXPECT_EQ(offsets, (std::vector<int>{0, 0, 0, 4}));
    offsets.clear();
    EXPECT_EQ(KanaToRomaji(sjis("きょう"), &offsets), "kiou");
    EXPECT_EQ(offsets, (std::vector<int>{0, 0, 2, 4}));
    offsets.clear();
    EXPECT_EQ(KanaToRomaji(sjis("かった"), &offsets), "kaQta");
    // Only the first letter of a kana carries its offset: た starts at byte 4, so t gets 4 and the
    // a after it stays 0.
    EXPECT_EQ(offsets, (std::vector<int>{0, 0, 2, 4, 0}));

    EXPECT_EQ(KanaToRomaji(sjis("フゥー")), "huU:");
    // A kana without a romaji spelling in the table passes through unchanged, as kanji and Latin
    // letters do.
    EXPECT_EQ(KanaToRomaji(sjis("ヲ")), sjis("ヲ"));
    EXPECT_EQ(KanaToRomaji(sjis("a書")), "a" + sjis("書"));
    EXPECT_EQ(HiraganaToRomaji(sjis("かカ")), "ka" + sjis("カ"));

    std::unique_ptr<char[]> romaji;
    std::unique_ptr<int[]> at;
    SyllableAwareKanaToRomaji(sjis("しゃしん").c_str(), &romaji, &at);
    EXPECT_STREQ(romaji.get(), "syasiN");
    // しゃ takes four bytes, so し starts at 4 and ん at 6.
    EXPECT_EQ(at[3], 4);
    EXPECT_EQ(at[5], 6);
}

TEST(BraceTests, SingleByteRomajiAtEitherEnd) {
    EXPECT_TRUE(StartsWithSingleByteRomaji("{abc}def"));
    // A leading space inside the braces does not disqualify the group, but a placeholder, an empty
    // group or a missing closing brace does.
    EXPECT_TRUE(StartsWithSingleByteRomaji("{ 1}"));
    EXPECT_FALSE(StartsWithSingleByteRomaji("{zxjA}"));
    EXPECT_FALSE(StartsWithSingleByteRomaji("{}"));
    EXPECT_FALSE(StartsWithSingleByteRomaji("{abc"));
    EXPECT_FALSE(StartsWithSingleByteRomaji(sjis("{書}").c_str()));
    EXPECT_TRUE(EndsWithSingleByteRomaji("ka{abc}"));
    EXPECT_FALSE(EndsWithSingleByteRomaji("ka{zxjabc}"));
    EXPECT_FALSE(EndsWithSingleByteRomaji(sjis("ka{書}").c_str()));
    EXPECT_FALSE(EndsWithSingleByteRomaji("a}"));
    EXPECT_FALSE(EndsWithSingleByteRomaji(sjis("ka{ソ}").c_str()));  // ソ ends in the byte of a backslash
}

TEST(PrevCharStart, StepsBackOverWholeCharacters) {
    std::string text = "a" + sjis("書") + "b" + sjis("ソ");  // ソ ends in 0x5C
    const char* p = text.c_str();
    // The second argument is the offset just behind the wanted character. The bytes are a at 0, 書
    // at 1 and 2, b at 3, ソ at 4 and 5, so 3 leads back to 1 and 6 to 4.
    EXPECT_EQ(PrevCharStart(p, 1), p);
    EXPECT_EQ(PrevCharStart(p, 3), p + 1);
    EXPECT_EQ(PrevCharStart(p, 4), p + 3);
    EXPECT_EQ(PrevCharStart(p, 6), p + 4);
}

TEST(RomajiSyllableLen, CountsLeadingConsonants) {
    EXPECT_EQ(RomajiSyllableLen("a"), 1);
    EXPECT_EQ(RomajiSyllableLen("ka"), 2);
    EXPECT_EQ(RomajiSyllableLen("kya"), 3);
    EXPECT_EQ(RomajiSyllableLen("ttya"), 4);
    // The result is the number of leading consonants plus one for the vowel, hence 1 even for
    // empty text.
    EXPECT_EQ(RomajiSyllableLen(""), 1);
}

TEST(RomajiToKana, ABracedGroupEndsAtItsBraceNotInsideAKanji) {
    // The second byte of 図 is the byte of '}'.
    EXPECT_EQ(utf8(RomajiToKana(sjis("{図表}"), false)), "図表");
    EXPECT_EQ(utf8(RomajiToKana(sjis("{図}ni"), false)), "図に");
}

// The tables hold their kana in Shift-JIS made when the program is compiled: the kana at the
// ends of each run of codes, and on either side of the katakana's gap at 0x837F, read back as the
// encoding's own conversion writes them.
TEST(KanaToRomaji, TableKanaMatchTheEncoding) {
    struct Case {
        const char* kana;
        const char* romaji;
    } cases[] = {
        {"ぁ", "A"},  {"ゃ", "a"},  {"ん", "N"},  {"を", "wo"}, {"ァ", "A"},  {"ミ", "mi"},
        {"ム", "mu"}, {"ヵ", "KA"}, {"ヶ", "KE"}, {"ヴ", "vu"}, {"ヮ", "WA"}, {"ー", ":"},
    };
    for (const Case& c : cases) {
        // In Shift-JIS these hiragana have the lead byte 0x82; the katakana and the long-vowel
        // mark have others and go through KanaToRomaji.
        const bool hiragana = sjis(c.kana)[0] == '\x82';
        EXPECT_EQ(hiragana ? HiraganaToRomaji(sjis(c.kana)) : KanaToRomaji(sjis(c.kana)), c.romaji) << c.kana;
    }
    EXPECT_EQ(utf8(RomajiToKana("pyamyoN", false)), "ぴゃみょん");
}
