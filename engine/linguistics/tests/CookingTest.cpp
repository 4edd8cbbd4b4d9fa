/*
 * Exercises the conversion of Japanese translations between raw text and a cooked form, in which
 * braces hold the stem and the rest encodes the ending. A word class and the raw text select a
 * table entry; where that leaves the inflection open, a menu of alternatives is built and the
 * chosen line settles the cooked text and the identifier. Further tests run the way back to the
 * dictionary form and check menu answers, stripping of internal codes and number formatting.
 */
#include "engine/linguistics/JapaneseCooking.h"
#include "engine/linguistics/tests/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

POS_J_Target jpos(const char* name) { return FindPOS_J_Target(name); }

std::vector<std::string> menuLines(CookTableGrossPOS cls, const char* raw, JPOSMenuQueryType* type) {
    JPOSMenu menu;
    EXPECT_EQ(GetJPOSMenu(type, &menu, cls, sjis(raw)), kCookOK) << raw;
    std::vector<std::string> lines;
    for (const auto& line : menu.lines) lines.push_back(utf8(line));
    return lines;
}

}  // namespace

TEST(CookTables, SizesAndClasses) {
    const std::size_t sizes[] = {56, 1, 1, 30, 1, 2, 1};
    // Indexes sizes by class, so a new class needs a new number above, or the loop reads past the
    // seven.
    for (int cls = 0; cls < kNumCookClasses; ++cls) EXPECT_EQ(CookTable(cls).size(), sizes[cls]) << cls;
    EXPECT_TRUE(CookTable(-1).empty());
    // Here -1 means no class. Digits may follow a known name, as in "ADJ07", but a longer word
    // such as "ADJUNCT" or "NUMBER" must not count as one, while "NP" is taken like "N".
    const std::pair<const char*, int> english[] = {{"ADJ", 0}, {"ADJ07", 0}, {"ADJUNCT", -1}, {"ADV", 1}, {"N", 2},
                                                   {"N1", 2},  {"NP", 2},    {"NUMBER", -1}, {"VT01", 3}, {"VI01", 3},
                                                   {"VP", -1}, {"PREP", 5},  {"PRN", -1}};
    for (auto [name, cls] : english) EXPECT_EQ(mkCookTableGrossPOS(FindPOS_E_Source(name)), cls) << name;
}

TEST(CookTranslation, AdjectivesAndAmbiguousVerbForms) {
    std::string cooked;
    JPOSID id = 0;
    EXPECT_EQ(CookTranslation(&cooked, &id, 0, sjis("赤い"), nullptr), kCookOK);
    EXPECT_EQ(utf8(cooked), "{赤}-");
    EXPECT_EQ(id, 1);

    JPOSMenuQueryType type = -1;
    auto lines = menuLines(0, "死んでいる", &type);
    EXPECT_EQ(type, 1);
    // The ending んでいる fits verbs in む, ぶ and ぬ alike, so the text alone cannot decide; the unused
    // line stays empty.
    EXPECT_EQ(lines, (std::vector<std::string>{"死む", "死ぶ", "死ぬ", ""}));
    EXPECT_EQ(CookTranslation(&cooked, &id, 0, sjis("死んでいる"), sjis("死ぬ").c_str()), kCookOK);
    EXPECT_EQ(utf8(cooked), "{死}N-");
    EXPECT_EQ(id, 10);

    lines = menuLines(0, "待っている", &type);
    EXPECT_EQ(lines, (std::vector<std::string>{"待る", "待つ", "待く", "待う"}));
    // An answer that is no line of the menu does not fail: the call still succeeds and gives an
    // outcome of its own, Q with identifier 11.
    EXPECT_EQ(CookTranslation(&cooked, &id, 0, sjis("待っている"), "no such line"), kCookOK);
    EXPECT_EQ(utf8(cooked), "{待}Q-");
    EXPECT_EQ(id, 11);

    lines = menuLines(3, "書く", &type);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"書いた", "書った", "", ""}));
    EXPECT_EQ(CookTranslation(&cooked, &id, 3, sjis("書く"), sjis("書いた").c_str()), kCookOK);
    EXPECT_EQ(utf8(cooked), "{書}k-");
    EXPECT_EQ(POS_J_TargetName(POS_J_TargetFromJPOSID(id)), std::string("VCk"));
}

TEST(CookTranslation, BoundariesAndRefusals) {
    std::string cooked;
    JPOSID id = 0;
    // "iteiru" would begin inside the ki of 生きている; the boundary flag sends it on to "kiteiru".
    EXPECT_EQ(CookTranslation(&cooked, &id, 0, sjis("生きている"), nullptr), kCookOK);
    EXPECT_EQ(utf8(cooked), "{生}ki-");
    EXPECT_EQ(CookTranslation(&cooked, &id, 3, "abc\x81", nullptr), kCookNoEntry);  // cut double-byte character
    EXPECT_EQ(CookTranslation(&cooked, &id, 0, sjis("本"), nullptr), kCookOK);       // the catch-all entry
    EXPECT_EQ(id, 44);
    EXPECT_EQ(CookTranslation(&cooked, &id, 3, sjis("本"), nullptr), kCookNoEntry);
}

TEST(CookArrayEntryGetter, RemembersTheLastLookUp) {
    const CookEntry* first = sCookArrayEntryGetter.Get(0, sjis("書く"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sCookArrayEntryGetter.Get(0, sjis("書く")), first);
    // The same text under another class must not return the remembered entry, so the class belongs
    // to what is compared.
    const CookEntry* verb = sCookArrayEntryGetter.Get(3, sjis("書く"));
    ASSERT_NE(verb, nullptr);
    EXPECT_NE(verb, first);
    EXPECT_EQ(verb, &CookTable(3)[21]);
}

TEST(MenuServices, AnswersAndIdentifiers) {
    std::string raw = sjis("死んでいる");
    EXPECT_TRUE(IsValidJPOSAnswer(0, raw, sjis("死ぶ").c_str()));
    // An empty answer is refused where the text has a menu, and is accepted, like null, where it
    // has none.
    EXPECT_FALSE(IsValidJPOSAnswer(0, raw, ""));
    EXPECT_TRUE(IsValidJPOSAnswer(0, sjis("赤い"), ""));
    EXPECT_TRUE(IsValidJPOSAnswer(0, sjis("赤い"), nullptr));
    EXPECT_FALSE(IsValidJPOSAnswer(0, sjis("赤い"), "x"));

    std::string answer;
    EXPECT_EQ(GetQueryAnswerFromJPOS(&answer, 0, raw, 9), kCookOK);
    EXPECT_EQ(utf8(answer), "死ぶ");
    // Identifier 1 is what 赤い gets, and it is none of the alternatives for this text. With no menu
    // to choose from, as for 赤い itself, the answer is empty and still a success.
    EXPECT_EQ(GetQueryAnswerFromJPOS(&answer, 0, raw, 1), kCookNotAnAlternative);
    EXPECT_EQ(GetQueryAnswerFromJPOS(&answer, 0, sjis("赤い"), 1), kCookOK);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(GetQueryAnswerFromJPOS(&answer, 3, sjis("本"), 1), kCookNoEntry);

    DefaultJPOSAnswer(&answer, 0, raw);
    EXPECT_EQ(utf8(answer), "死む");
    std::string stored;
    EXPECT_EQ(SetDefaultValidJPOSAnswer(0, raw, "", &stored), 0);
    EXPECT_EQ(utf8(stored), "死む");
    // An empty answer is replaced by the first menu line, with 0 returned. The text "anything" is
    // no menu line, yet it counts as given and returns 1.
    EXPECT_EQ(SetDefaultValidJPOSAnswer(0, raw, "anything", &stored), 1);

    JPOSMenuQueryType type = -1;
    EXPECT_TRUE(GetQueryType(&type, 0, sjis("赤い")));
    EXPECT_EQ(type, 0);
    EXPECT_FALSE(GetQueryType(&type, 3, sjis("本")));
    EXPECT_TRUE(IsValidJTransForEPOS(sjis("書く"), 3));
    EXPECT_FALSE(IsValidJTransForEPOS(sjis("本"), 3));

    EXPECT_EQ(CanCreateUDEntry(std::string(1024, 'a'), 2, 47), kCookTextTooLong);
    EXPECT_EQ(CanCreateUDEntry(sjis("本"), 2, 47), kCookOK);
    EXPECT_EQ(CanCreateUDEntry(sjis("本"), 2, 1), kCookNotAnAlternative);
    EXPECT_EQ(CanCreateUDEntry(sjis("本"), 3, 47), kCookNoEntry);
}

TEST(MenuServices, LongTextsStayWithinTheMenuLines) {
    std::string raw = std::string(1100, 'a') + sjis("んでいる");
    JPOSMenu menu;
    JPOSMenuQueryType type = 0;
    EXPECT_EQ(GetJPOSMenu(&type, &menu, 0, raw), kCookOK);
    EXPECT_EQ(std::strlen(menu.lines[0]), kJPOSMenuLineSize - 1);
}

TEST(CreateJDictForm, BackToTheDictionaryForm) {
    std::string out;
    EXPECT_EQ(CreateJDictForm(sjis("{赤}-"), 0, jpos("ADJ"), &out), kCookOK);
    EXPECT_EQ(utf8(out), "赤い");
    EXPECT_EQ(CreateJDictForm(sjis("{死}N-"), 0, jpos("ADJDAdecn"), &out), kCookOK);
    EXPECT_EQ(utf8(out), "死んでいる");
    EXPECT_EQ(CreateJDictForm(sjis("{本}"), 2, jpos("N"), &out), kCookOK);
    EXPECT_EQ(utf8(out), "本");
    // The cooked text fits class 0 but not this part of speech. The failure also clears the
    // output, which still held 本.
    EXPECT_EQ(CreateJDictForm(sjis("{赤}-"), 0, jpos("VCk"), &out), kCookNoAlternative);
    EXPECT_EQ(out, "");
    EXPECT_EQ(CreateJDictForm(sjis("{赤}-"), -1, jpos("ADJ"), &out), kCookNoAlternative);
}

TEST(StripInternalStuff, TranslationsAndInternalCodes) {
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"xxabc", ""},          {"{ABC}", "{ABC}"},   {"kaQta", "kaQta"},     {"Kabc", ""},
        {"kau-MO2", "kau"},     {"a-MO2b-MO", "ab"},  {"ka-N", ""},           {"kaN", "kaN"},
        {"NP", ""},             {"abc{XYZ}", "abc{XYZ}"}, {"Qta", "Qta"},      {"zyuU", ""},
    };
    // The hyphen matters: "ka-N" is emptied as a whole, "kaN" is kept. Marks like -MO2 are cut out
    // in the middle as well as at the end, so "a-MO2b-MO" gives "ab", and capitals inside braces
    // are left alone.
    for (const Case& c : cases) EXPECT_EQ(StripInternalStuffFromJapanese(c.text), c.result) << c.text;
}

TEST(CreateRawJapaneseFromCooked, InflectsByTheEnglishPOS) {
    EXPECT_EQ(utf8(CreateRawJapaneseFromCooked(sjis("{書}k-"), jpos("VCk"), FindPOS_E_Source("VT01"))), "書く");
    EXPECT_EQ(utf8(CreateRawJapaneseFromCooked(sjis("{本}"), jpos("N"), FindPOS_E_Source("N"))), "本");
    EXPECT_EQ(CreateRawJapaneseFromCooked("xxNOTRANS", jpos("N"), FindPOS_E_Source("N")), "");
}

TEST(MakeJNum, FullWidthDigits) {
    EXPECT_EQ(utf8(MakeJNum("12-3")), "１２{-}３");
    EXPECT_EQ(MakeJNum("0"), "\x82\x4f");
    EXPECT_EQ(utf8(MakeJNum("1.5")), "１.５");
    EXPECT_EQ(utf8(MakeJNum("12/25/1990")), "１２／２５／１９９０");  // every slash, not the first alone
    std::string longNumber(120, '7');
    // A number this long is not converted: its first 100 bytes stay plain digits and the dots show
    // the cut.
    EXPECT_EQ(MakeJNum(longNumber), std::string(100, '7') + "...");
}
