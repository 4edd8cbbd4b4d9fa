// The library front: look-ups through the exported functions, keywords from labels, the
// choice of records, and the formatted result file with its style sidecar.
#include "framework/ejdict/TarselDictionaryManager.h"

#include "LibraryFixture.h"

#include <cstring>

using namespace ejdict;
using namespace ejdict::test;

namespace {

// cats has its own entry, so it must not be led back to cat. run names its forms in a katu line,
// whereas study has none and its forms must be found without one.
const char* kSource = R"(
[english]
@ cat
pos -[名] [Ｃ]
tr ネコ
@ cats
pos -[名]
tr cat の複数形
@ study
pos -[動][他]
tr 勉強する
@ run
pos -[動][自]
tr {s:a} 走る, 運営する
pos -[名] [Ｃ]
tr 走ること
katu run:現,runs:三,ran:過,run:分,running:進
[japanese]
@ かき | 柿
tr persimmon
)";

std::string u(const std::string& s) { return u8(s); }

struct Front {
    TarselDictionaryManager m;
    std::string file;
    // The checks in this constructor are EXPECT because the ASSERT macros return from the
    // function, which a constructor does not allow. A failed set-up is thus recorded and the test
    // runs on.
    explicit Front(const std::string& name) {
        std::string folder = buildLibrary(name, kSource);
        file = scratch(name + "-cache").string() + "/result.txt";
        FSSpec spec{};
        std::snprintf(spec.path, sizeof spec.path, "%s", file.c_str());
        EXPECT_TRUE(m.InitializeDictionaries(folder, "", "", &spec));
    }
};

}  // namespace

TEST(TarselFront, HeadwordsKeywordsAndInflections) {
    Front f("front-lookups");
    auto& m = f.m;
    EXPECT_EQ(m.GetMidashiData(0), "");
    ASSERT_TRUE(m.GetMidashiE("cat"));
    // Two hits, because cats begins with cat as well. The strings handed out include their closing
    // NUL, and an index past the last hit gives an empty string.
    ASSERT_EQ(m.CountMidashiData(), 2u);
    EXPECT_EQ(u(m.GetMidashiData(0)), std::string("cat [ネコ]") + '\0');
    EXPECT_EQ(m.GetMidashiData(5), "");
    EXPECT_EQ(m.ExtractKeywordFromMidashiData(m.GetMidashiData(0)), "cat");
    EXPECT_FALSE(m.GetMidashiE(std::string(256, 'a')));
    ASSERT_TRUE(m.GetMidashiJ(sj("かき")));

    struct Case {
        const char* label;
        const char* keyword;
    } cases[] = {
        {"set, setting [置く]", "set"},
        {"cat [ネコ]", "cat"},
        {"かき×ごおり [かき氷]", "かきごおり"},
        {"(a) *big  one", "a big one"},
    };
    // A comma or an opening "[" ends the keyword; "×", "*" and round brackets vanish, and a run of
    // blanks shrinks to one.
    for (const auto& c : cases) EXPECT_EQ(u(m.ExtractKeywordFromMidashiData(sj(c.label))), c.keyword) << c.label;

    // Inflections with their labels; the base form is labelled as such.
    ASSERT_TRUE(m.GetInflection("studied"));
    ASSERT_EQ(m.CountInflectionData(), 5u);
    std::uint32_t type = 0;
    // The pure form is the bare word. GetInflectionData adds the grammatical label and a closing
    // "\r" to the same item, and gives an empty string for an index past the end.
    EXPECT_EQ(m.GetPureInflectionData(0, &type), "study");
    EXPECT_EQ(type, 6u);
    EXPECT_EQ(u(m.GetInflectionData(0, &type)), "study [動　詞：原　形]\r");
    EXPECT_EQ(u(m.GetInflectionData(4, &type)), "studying [動　詞：現在分詞]\r");
    EXPECT_EQ(m.GetInflectionData(9, &type), "");

    EXPECT_EQ(m.GetOrigin("cats"), "cats");  // an entry of its own
    EXPECT_EQ(m.GetOrigin("ran"), "run");
    EXPECT_EQ(m.GetOrigin("studies"), "study");
    EXPECT_EQ(m.GetOrigin("zzz"), "zzz");

    std::string out;
    ASSERT_TRUE(m.GetImiE2("ran", 0, out));  // no entry: the forms that have one
    EXPECT_NE(u(out).find("走る"), std::string::npos);
    EXPECT_FALSE(m.GetImiE2("zzz", 0, out));
    EXPECT_TRUE(m.GetImiJ2(sj("かき"), 0, out));
    EXPECT_NE(out.find("persimmon"), std::string::npos);

    // A component of 65535 is refused and the colour stays black; 65534 is the highest value tried
    // here that is accepted.
    EXPECT_FALSE(m.SetContentsColor(0, 65535, 0));
    EXPECT_EQ(m.contentsColor(), (RGBColor{0, 0, 0}));
    EXPECT_TRUE(m.SetContentsColor(0, 65534, 0));
}

TEST(TarselFront, SearchKeysAndRecordChoice) {
    Front f("front-keys");
    auto& m = f.m;
    // The word before the bracket becomes the first key and also the head, and the bracketed
    // translations follow, split at the commas. A label that begins with its bracket is kept whole
    // as a single key.
    m.MakeSearchKey("run", sj("run [走る, 運営する]"));
    std::vector<std::string> keys;
    for (const auto& k : m.searchKeys()) keys.push_back(u(k));
    EXPECT_EQ(keys, (std::vector<std::string>{"run", "走る", "運営する"}));
    EXPECT_EQ(m.head(), "run");
    m.MakeSearchKey("x", "[abc] def");
    EXPECT_EQ(m.searchKeys(), std::vector<std::string>{"[abc] def"});

    // The record whose first line and text hold the keys wins; no match gives all.
    ASSERT_TRUE(m.GetImiE("run", 0, sj("run [走る, 運営する]")));
    ASSERT_EQ(m.meaningRecords().size(), 1u);
    // None of these keys occurs in the record, so nothing is filtered out. With one record held,
    // "all" equals that record, and the head ends up empty.
    m.MakeSearchKey("q", "nothing [xx, yy]");
    EXPECT_EQ(m.RebuildResultData(), m.meaningRecords()[0]);
    EXPECT_EQ(m.head(), "");
}

TEST(TarselFront, TextOperations) {
    // No dictionary is set up here: these operations work on the strings passed in.
    TarselDictionaryManager m;
    const std::string w = "word\xF4\xB5" "2\xF4\xD0";
    // The homograph marks turn into round brackets here, while RemoveMetaKey drops them along with
    // the number. With 1 as second argument a field code is written out as a label in 【】; with 0
    // it disappears.
    EXPECT_EQ(m.ConvertMetaKey(w, 0), "word(2)");
    EXPECT_EQ(m.RemoveMetaKey(w), "word");
    EXPECT_EQ(m.ConvertMetaKey("\xF5\xD1\xF5\xB1" "cat", 0), "cat");
    EXPECT_EQ(u(m.ConvertMetaKey("\xF5\xD1" "cat", 1)), "【見出し】cat");
    EXPECT_EQ(m.ConvertMetaKey("a\x1b" "b", 0), "a b");

    std::string t = sj("a≦x≧b≦y≧c");
    // Both marks go together with the text between them. A start mark without an end mark leaves
    // the string alone.
    m.RemoveWordByRange(t, sj("≦"), sj("≧"));
    EXPECT_EQ(t, "abc");
    t = sj("a≦x");
    m.RemoveWordByRange(t, sj("≦"), sj("≧"));
    EXPECT_EQ(t, sj("a≦x"));
    t = "a)b(c)d";
    // The end mark is looked for behind the start mark, so the first ")" survives and "(c)" is cut
    // out.
    m.RemoveWordByRange(t, "(", ")");
    EXPECT_EQ(t, "a)bd");
    EXPECT_EQ(m.GetHeadLine("one\rtwo"), "one");
    EXPECT_EQ(m.ReplaceString("aXbXc", "X", "YY"), "aYYbYYc");
}

TEST(TarselFront, LayoutStylesAndResultFile) {
    Front f("front-layout");
    auto& m = f.m;
    // Headword, part of speech, a sense letter.
    std::string rec = "\xF5\xD1" "cat\r\xF5\xD3" + sj("-[名]") + "\xF5\xD4\xF5\xB1" "a" "\xF5\xC1" "x";
    std::string text = m.OutputResult(rec);
    // The codes leave no text of their own, just line breaks, indentation and style runs: an empty
    // line follows the headword, and the sense letter is set in by eight blanks.
    EXPECT_EQ(u(text), "cat\r\r-[名]\r        ax");
    const auto& runs = m.styleRuns();
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0].scrpStartChar, 0);
    EXPECT_EQ(runs[1].scrpFace, 1);  // the headword, bold in the index colour
    EXPECT_EQ(runs[1].scrpColor, (RGBColor{65535, 0, 0}));
    EXPECT_EQ(runs[1].scrpSize, 12);

    // Sense numbers: 1 on the same line, 2 on a line of its own; both in the sub-index colour.
    for (char n : {'1', '2'}) {
        std::string sense = std::string("x\xF5\xD4\xF5\xBD") + n + "\xF5\xC1" "y";
        std::string out = m.OutputResult(sense);
        // For 1 the text is "x\r    1y", for 2 it is "x\r\r    2y": the second sense gets one more
        // line break.
        EXPECT_EQ(out, std::string("x\r") + (n == '2' ? "\r" : "") + "    " + n + "y") << n;
        bool sub = false;
        for (const auto& r : m.styleRuns()) sub = sub || r.scrpColor == RGBColor{0, 0, 65535};
        EXPECT_TRUE(sub) << n;
    }

    // A look-up writes the result file and its style sidecar.
    ASSERT_TRUE(m.NewGetImiE("cat", 0, ""));
    std::string written = readFile(f.file);
    EXPECT_EQ(written, m.result());
    EXPECT_NE(u(written).find("ネコ"), std::string::npos);
    std::string styl = readFile(styleSidecarPath(f.file));
    ASSERT_GE(styl.size(), 2u);
    std::uint16_t count;
    std::memcpy(&count, styl.data(), 2);
    // The sidecar is a 16-bit count followed by 20 bytes per run, so two runs would make 42 bytes.
    EXPECT_EQ(styl.size(), 2u + 20u * count);
    EXPECT_GE(count, 2);
    ScrpSTElement first;
    std::memcpy(&first, styl.data() + 2, 20);
    EXPECT_EQ(first.scrpStartChar, 0);

    // A file specification with an empty path is refused.
    FSSpec unset{};
    EXPECT_FALSE(m.OutputResultFile(&unset, "text"));
}
