// Text handed to an engine: characters Mac Japanese lacks are folded, never made "?".
#include "platform/FoldedAnswers.h"
#include "platform/MacJapanese.h"
#include "platform/MacJapaneseFolding.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

using namespace platform;
namespace mj = platform::macjapanese;

namespace {

// The folded text as UTF-8, for readable expectations.
std::string folded(const std::string& utf8) { return utf32ToUtf8(mj::foldForEngine(std::u32string_view(utf8ToUtf32(utf8))).text); }

// Whether the bytes are what an engine reads: single bytes of ASCII and half-width katakana, and
// pairs whose lead byte the engine keeps.
bool engineReads(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
        if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) || i + 1 >= bytes.size()) return false;
        if (!mj::decodePair(b, static_cast<unsigned char>(bytes[++i]))) return false;
    }
    return true;
}

}  // namespace

TEST(MacJapaneseFaults, CharactersWithoutAFormFoldToTheirNearestEquivalent) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"120/80 mmHg \u2013 normal.", "120/80 mmHg - normal."},  // en dash
        {"5\u201310 mg, 8 a.m.\u20135 p.m.", "5-10 mg, 8 a.m.-5 p.m."},
        {"so\u2010called long\u2011term", "so-called long-term"},  // the hyphens of typeset text
        {"rest \u2014 then walk", "rest \u2015 then walk"},  // em dash
        {"\u2265 5 and \u2264 9, \u2248 7", "\u2267 5 and \u2266 9, \u2252 7"},
        {"5 \u00B5g", "5 \u03BCg"},
        {"a\u00A0b\u202Fc\u2009d", "a b c d"},  // no-break, narrow no-break and thin spaces
        {"\uFB01rst \uFB02u", "first flu"},   // ligatures
        {"caf\u00E9 na\u00EFve \u00C5ngstr\u00F6m", "cafe naive Angstrom"},
        {"\u00E6sthetic Stra\u00DFe \u0153dema", "aesthetic Strasse oedema"},
        {"2 m\u00B2, 10\u2079/L, 10\u207B\u00B3 M, CO\u2082", "2 m2, 10^9/L, 10^-3 M, CO2"},
        {"1\u00BD tablets, \u00BC dose", "1 1/2 tablets, 1/4 dose"},
        {"\uFEFFHello", "Hello"},  // byte-order mark
        {"co\u00ADoperate zero\u200Bwidth jo\u200Dined", "cooperate zerowidth joined"},
        {"5\u2032 11\u2033", "5\u2032 11\u2033"},  // primes have forms and stay
        {"\u02B9x\u02BA", "'x\""},
        {"\u2022 Take it. \u25E6 Rest.", " Take it.  Rest."},  // bullets vanish
        {"Great \U0001F600! a\U0001F600b \u2764\uFE0F", "Great ! a b "},  // emoji vanish, words stay apart
        {"Tylenol\u00AE and Advil\u2122", "Tylenol and Advil"},
        {"line\u2028next", "line\nnext"},
        {"Don\u2019t \u201Cstop\u201D", "Don\u2019t \u201Cstop\u201D"},  // Shift-JIS has these
        {"\uE000x", "x"},  // private use
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folded(c.in), c.out) << c.in;
        const std::string bytes = mj::engineBytesFromUtf8(c.in);
        EXPECT_EQ(bytes.find('?'), std::string::npos) << c.in;
        EXPECT_TRUE(engineReads(bytes)) << c.in;
    }
}

// No character of Unicode reaches an engine as "?" (unless it is a question mark of some form)
// or as bytes it does not read.
TEST(MacJapaneseFaults, NoCharacterBecomesAQuestionMark) {
    for (char32_t c = 1; c < 0x110000; ++c) {
        if (c == U'?' || (c >= 0xD800 && c <= 0xDFFF)) continue;
        if ((c >= 0x2047 && c <= 0x2049) || c == 0xFE16 || c == 0xFE56 || c == 0xFF1F) continue;
        const char32_t text[] = {U'a', c, U'b'};
        const std::string bytes = mj::foldForEngine(std::u32string_view(text, 3)).bytes();
        ASSERT_EQ(bytes.find('?'), std::string::npos) << std::hex << static_cast<unsigned>(c);
        ASSERT_TRUE(engineReads(bytes)) << std::hex << static_cast<unsigned>(c);
    }
}

// A character written in the IBM rows keeps itself through the NEC-selected pair the engine reads.
TEST(MacJapaneseFaults, IbmRowCharactersTakeTheirNecPair) {
    for (char32_t c : {U'\uFF02', U'\u9AD9'}) {  // full-width quotation mark, a kanji of the IBM rows
        const std::string bytes = mj::foldForEngine(std::u32string_view(&c, 1)).bytes();
        ASSERT_EQ(bytes.size(), 2u);
        EXPECT_TRUE(static_cast<unsigned char>(bytes[0]) == 0xED || static_cast<unsigned char>(bytes[0]) == 0xEE);
        EXPECT_EQ(mj::decodePair(static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1])), c);
    }
}

// Positions an engine reports in the folded text go back to the user's text.
TEST(MacJapaneseFaults, PositionsGoBackToTheOriginal) {
    const std::u16string original = u"\U0001F600 \uFB01ne caf\u00E9\u00AD\u00E9 5\u20136";
    const mj::EngineText text = mj::foldForEngine(std::u16string_view(original));
    EXPECT_EQ(utf32ToUtf16(text.text), u" fine cafee 5-6");
    struct Case {
        std::size_t start, length;  // in the folded text
        std::u16string word;        // in the original
    } cases[] = {
        {1, 4, u"\uFB01ne"},                  // the ligature is one character of the original
        {1, 1, u"\uFB01"},                    // half a ligature is all of it
        {6, 5, u"caf\u00E9\u00AD\u00E9"},     // the soft hyphen stays inside the word
        {12, 3, u"5\u20136"},
        {0, 1, u" "},                         // the emoji at the start left nothing
    };
    for (const Case& c : cases) {
        const auto [start, length] = text.originalRange(c.start, c.length);
        EXPECT_EQ(original.substr(start, length), c.word) << c.start;
    }
}

// textengine answers in the folded text it read; the answers go back to the user's text.
TEST(MacJapaneseFaults, EngineAnswersGoBackToTheUsersText) {
    const std::u16string typed = u"\uFEFFRest \u2013 now.\t\U0001F600 Take \uFB01ve.";
    const mj::EngineText folded = mj::foldForEngine(std::u16string_view(typed));
    ASSERT_EQ(utf32ToUtf8(folded.text), "Rest - now.\t Take five.");
    const mj::FoldedAnswers answers(typed, folded);

    // A split: the engine's sentences, without the white space before them.
    PlistArray split{PlistValue("Rest - now."), PlistValue("Take five.")};
    answers.restoreSentences(split);
    EXPECT_EQ(split, (PlistArray{PlistValue("Rest \u2013 now."), PlistValue("Take \uFB01ve.")}));

    // A translation: the sources, the white space between them and the words' places.
    const auto word = [](std::int64_t at, std::int64_t length) {
        PlistValue w(PlistDict{});
        w["sPtr"] = PlistValue(at);
        w["sLen"] = PlistValue(length);
        return w;
    };
    PlistValue first(PlistDict{}), second(PlistDict{});
    first["Hd"] = PlistValue("");
    first["Src"] = PlistValue("Rest - now.");
    first["PosInf"] = PlistValue(PlistArray{word(0, 4), word(7, 3)});
    second["Hd"] = PlistValue("\t ");
    second["Src"] = PlistValue("Take five.");
    second["PosInf"] = PlistValue(PlistArray{word(5, 4)});
    PlistArray translated{first, second};
    answers.restoreTranslations(translated);
    EXPECT_EQ(translated[0].stringAt("Hd"), "\uFEFF");  // what the engine never read stays between sentences
    EXPECT_EQ(translated[0].stringAt("Src"), "Rest \u2013 now.");
    EXPECT_EQ(translated[1].stringAt("Hd"), "\t\U0001F600 ");
    EXPECT_EQ(translated[1].stringAt("Src"), "Take \uFB01ve.");
    const auto placed = [&](const PlistValue& sentence, std::size_t k) {
        const std::u16string src = utf8ToUtf16(*sentence.stringAt("Src"));
        const PlistValue& w = (*sentence.arrayAt("PosInf"))[k];
        return utf16ToUtf8(src.substr(std::size_t(*w.integerAt("sPtr")), std::size_t(*w.integerAt("sLen"))));
    };
    EXPECT_EQ(placed(translated[0], 0), "Rest");
    EXPECT_EQ(placed(translated[0], 1), "now");
    EXPECT_EQ(placed(translated[1], 0), "\uFB01ve");
}
