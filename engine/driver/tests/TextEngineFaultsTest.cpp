// Real text as users paste it: typographic characters, and characters Shift-JIS lacks folded
// on the way in, translate as their plain forms do, and every sentence after them stays
// aligned with its own translation.
#include "TextEngineRun.h"

#include "engine/driver/Requests.h"

#include "platform/MacJapanese.h"
#include "platform/MacJapaneseFolding.h"
#include "platform/PropertyList.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using platform::PlistValue;
namespace mj = platform::macjapanese;

namespace {

struct TranslatedSentence {
    std::string src, rst;
    std::vector<std::u32string> words;  // the source words the post-edit records point at
};

std::vector<TranslatedSentence> Translate(const ScratchDir& dir, const std::string& name, const std::string& sjis) {
    const std::string result = dir / (name + ".plist");
    EngineRun run = runTextEngine({"-m", "-i", sampleStylePlist(), "-e", dir.file(name + ".txt", sjis), "-r", result});
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<TranslatedSentence> out;
    const PlistValue plist = platform::readPlistFile(result);
    for (const PlistValue& s : *plist.arrayAt("Sentence")) {
        TranslatedSentence sentence{s.stringAt("Src").value_or(""), s.stringAt("Rst").value_or(""), {}};
        const std::u16string src = platform::utf8ToUtf16(sentence.src);
        for (const PlistValue& w : *s.arrayAt("PosInf")) {
            const auto at = static_cast<std::size_t>(w.integerAt("sPtr").value_or(0));
            const auto length = static_cast<std::size_t>(w.integerAt("sLen").value_or(0));
            sentence.words.push_back(platform::utf16ToUtf32(src.substr(std::min(at, src.size()), length)));
        }
        out.push_back(std::move(sentence));
    }
    return out;
}

// What a reader takes typographic characters for: the text the plain form would have.
std::u32string Plain(std::u32string text) {
    std::u32string out;
    for (char32_t c : text) {
        if (c == U'\u2018' || c == U'\u2019') c = U'\'';
        else if (c == U'\u201C' || c == U'\u201D') c = U'"';
        else if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;
        if (c == U'\u2026') out += U"...";
        else if (c == U'\r' || c == U'\n' || c == U'\t' || c == U' ') {
            if (!out.empty() && out.back() != U' ') out += U' ';
        } else out += c;
    }
    while (!out.empty() && out.back() == U' ') out.pop_back();
    return out;
}
std::u32string Plain(const std::string& utf8) { return Plain(platform::utf8ToUtf32(utf8)); }

}  // namespace

TEST(TextEngineFaults, TypographicTextTranslatesAsItsPlainFormSentenceBySentence) {
    struct Case {
        const char* typographic;
        const char* plain;
    } cases[] = {
        {"Don\u2019t take two doses at once. Take the tablet with water.",
         "Don't take two doses at once. Take the tablet with water."},
        {"Keep the patient\u2019s chart. He said \u2018no\u2019 to the test.",
         "Keep the patient's chart. He said 'no' to the test."},
        {"The nurse said \u201Cwait here\u201D. Then she left.", "The nurse said \"wait here\". Then she left."},
        {"\u201CRest,\u201D he said. \u201CDrink water.\u201D", "\"Rest,\" he said. \"Drink water.\""},
        {"Take \uFF12 tablets daily. An \uFF2D\uFF32\uFF29 scan was done.", "Take 2 tablets daily. An MRI scan was done."},
        {"The pain came back\u2026 It was worse.", "The pain came back... It was worse."},
        {"The dose is 5\u201310 mg. Open from 8 a.m.\u20135 p.m.", "The dose is 5-10 mg. Open from 8 a.m.-5 p.m."},
        {"Her blood pressure was 120/80 mmHg \u2013 normal. Call us.",
         "Her blood pressure was 120/80 mmHg - normal. Call us."},
        {"Give it if the count is \u2265 5. Give 5 \u00B5g daily.", "Give it if the count is \u2267 5. Give 5 \u03BCg daily."},
        {"Rest\u00A0now. Drink\u202Fwater.", "Rest now. Drink water."},
        {"Take the \uFB01rst dose. The caf\u00E9 was closed. She felt na\u00EFve.",
         "Take the first dose. The cafe was closed. She felt naive."},
        {"The area is 2 m\u00B2. The count was 4 x 10\u2079/L.", "The area is 2 m2. The count was 4 x 10^9/L."},
        {"\uFEFFRest in bed. Use co\u00ADoperation and zero\u200Bwidth care.",
         "Rest in bed. Use cooperation and zerowidth care."},
        {"Take\tthe tablet. Rest well \U0001F600 today.", "Take the tablet. Rest well today."},
    };
    std::string typographic, plain;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        typographic += mj::engineBytesFromUtf8(cases[i].typographic) + "\n\n";
        plain += mj::engineBytesFromUtf8(cases[i].plain) + "\n\n";
    }
    ScratchDir dir;
    const std::vector<TranslatedSentence> got = Translate(dir, "typographic", typographic);
    const std::vector<TranslatedSentence> want = Translate(dir, "plain", plain);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(Plain(got[i].src), Plain(want[i].src)) << "sentence " << i << ": " << want[i].src;
        EXPECT_EQ(got[i].rst, want[i].rst) << "sentence " << i << ": " << want[i].src;
        ASSERT_EQ(got[i].words.size(), want[i].words.size()) << want[i].src;
        for (std::size_t w = 0; w < got[i].words.size(); ++w)
            EXPECT_EQ(Plain(got[i].words[w]), Plain(want[i].words[w])) << want[i].src;
    }

    // Windows line ends and a byte-order mark at the start of the file change nothing.
    std::string crlf = "\xEF\xBB\xBF";
    crlf = mj::engineBytesFromUtf8(crlf);
    for (char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::vector<TranslatedSentence> windows = Translate(dir, "crlf", crlf);
    ASSERT_EQ(windows.size(), want.size());
    for (std::size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(windows[i].rst, want[i].rst) << want[i].src;
}

// The alternate and learning requests carry what the user wrote: their texts are folded as the
// engine reads them, and the positions counted in the user's text follow the folding.
TEST(TextEngineFaults, RequestsWithCharactersShiftJisLacksAreFoldedAndTheirPositionsFollow) {
    ScratchDir dir;
    PlistValue alternate(platform::PlistDict{});
    alternate["Source"] = PlistValue("The \uFB01rst dose \u2013 5\u00A0mg.");  // the ligature is one unit
    alternate["Start"] = PlistValue(std::int64_t(16));  // "5\u00A0mg" in the user's text
    alternate["End"] = PlistValue(std::int64_t(20));
    platform::writePlistFile(dir / "alt.plist", alternate);
    const std::optional<AlternateRequest> alt = readAlternateRequest(dir / "alt.plist");
    ASSERT_TRUE(alt);
    EXPECT_EQ(alt->source, "The first dose - 5 mg.");
    EXPECT_EQ(alt->source.substr(std::size_t(alt->start), std::size_t(alt->end - alt->start)), "5 mg");

    PlistValue learning(platform::PlistDict{});
    learning["Src"] = PlistValue("Avoid \U0001F600 caf\u00E9 food \u2264 2 h.");
    learning["Rst"] = PlistValue("\u98DF\u3079\u7269");
    learning["AltIdx"] = PlistValue(std::int64_t(0));
    PlistValue word(platform::PlistDict{});
    const std::pair<const char*, std::int64_t> numbers[] = {{"sPtr", 14}, {"sLen", 4}, {"rPtr", 0}, {"rLen", 3}, {"sPOS", 1},
                                                            {"sGPOS", 1}, {"rPOS", 1}, {"dID", 1}, {"bLen", 4}};
    for (const auto& [key, value] : numbers) word[key] = PlistValue(value);
    learning["PosInf"] = word;
    platform::writePlistFile(dir / "learn.plist", learning);
    const auto read = readLearningRequest(dir / "learn.plist");
    ASSERT_TRUE(std::holds_alternative<LearningRequest>(read)) << std::get<std::string>(read);
    const LearningRequest& request = std::get<LearningRequest>(read);
    EXPECT_EQ(request.source, "Avoid  cafe food \x81\x85 2 h.");
    EXPECT_EQ(request.sourceWord, "food");
}

// Every alternative of a sentence with typographic characters has its words where the plain
// sentence's alternative has them.
TEST(TextEngineFaults, AlternativesOfTypographicTextPlaceTheirWordsAsThePlainFormsDo) {
    ScratchDir dir;
    const auto alternatives = [&](const std::string& name, const char* source) {
        PlistValue request(platform::PlistDict{});
        request["Source"] = PlistValue(source);
        request["Number"] = PlistValue(std::int64_t(5));
        platform::writePlistFile(dir / (name + ".plist"), request);
        const std::string result = dir / (name + "-result.plist");
        EngineRun run = runTextEngine({"-m", "-i", sampleStylePlist(), "-t", dir / (name + ".plist"), "-r", result});
        EXPECT_EQ(run.status, 0) << run.output;
        std::vector<TranslatedSentence> out;
        const PlistValue plist = platform::readPlistFile(result);
        if (!plist.arrayAt("Alternate")) return out;
        for (const PlistValue& a : *plist.arrayAt("Alternate")) {
            TranslatedSentence t{a.stringAt("Src").value_or(""), a.stringAt("Rst").value_or(""), {}};
            const std::u16string src = platform::utf8ToUtf16(t.src);
            for (const PlistValue& w : *a.arrayAt("PosInf"))
                t.words.push_back(Plain(platform::utf16ToUtf32(src.substr(
                    std::min(std::size_t(w.integerAt("sPtr").value_or(0)), src.size()), std::size_t(w.integerAt("sLen").value_or(0))))));
            out.push_back(std::move(t));
        }
        return out;
    };
    const auto got = alternatives("typographic", "Don\u2019t take the \uFB01rst dose with milk.");
    const auto want = alternatives("plain", "Don't take the first dose with milk.");
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].rst, want[i].rst) << i;
        std::vector<std::u32string> words = got[i].words;
        for (std::u32string& w : words)
            if (auto at = w.find(U'\uFB01'); at != std::u32string::npos) w.replace(at, 1, U"fi");
        EXPECT_EQ(words, want[i].words) << i;
    }
}

namespace {

// The count printed first and the translations printed after it, of a run with -y alone.
std::pair<int, std::vector<std::string>> CountAndTranslations(const EngineRun& run) {
    std::vector<std::string> lines = run.lines();
    std::pair<int, std::vector<std::string>> out{-1, {}};
    if (lines.empty()) return out;
    out.first = std::atoi(lines[0].c_str());
    for (std::size_t k = 1; k < lines.size() && lines[k].rfind("1[", 0) != 0; ++k) out.second.push_back(lines[k]);
    return out;
}

}  // namespace

// A quotation with its sentence mark inside the quotes and blanks inside them is one sentence
// to the scan, which sees the line end after the closing quote. Translated alone, its text ends
// at that quote, which then read as an opening one: the sentence came out as two, one
// translation more than the count printed first, and every caller that reads the counted
// translations dropped the last one and shifted the rows after the quote.
TEST(TextEngineFaults, QuotedSentencesComeOutOneTranslationPerCountedSentence) {
    const struct {
        const char* line;
        std::vector<const char*> sentences;
    } cases[] = {
        {"She said, \" Close the window. \"", {"She said, \" Close the window. \""}},
        {"He asked, \" Is it raining? \"", {"He asked, \" Is it raining? \""}},
        {"The boy shouted, ' Help me! '", {"The boy shouted, ' Help me! '"}},
        {"\" Sit down. \"", {"\" Sit down. \""}},
        {"They said, \" We are ready. \" Then they left.", {"They said, \" We are ready. \"", "Then they left."}},
        {"He said, \u201C I am tired. \u201D", {"He said, \u201C I am tired. \u201D"}},
        {"\"Stop!\" he said.", {"\"Stop!\" he said."}},
        {"He asked, \"Why?\" and left.", {"He asked, \"Why?\" and left."}},
        {"I like the word 'happy' very much.", {"I like the word 'happy' very much."}},
        {"\"Come here.\" The dog did not move.", {"\"Come here.\"", "The dog did not move."}},
    };
    ScratchDir dir;
    std::string text;
    std::vector<std::string> want;
    for (const auto& c : cases) {
        text += mj::engineBytesFromUtf8(c.line) + "\n\n";
        for (const char* s : c.sentences) want.push_back(s);
    }
    const std::string file = dir.file("quotes.txt", text);

    // The count, the result's sentences and the sentences of the scan agree, each the text of
    // its own sentence.
    const std::string result = dir / "quotes.plist";
    EngineRun run = runTextEngine({"-m", "-i", sampleStylePlist(), "-e", file, "-r", result});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> printed = run.lines();
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed[0], std::to_string(want.size()));
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "C"), static_cast<long>(want.size())) << run.output;
    std::vector<std::string> got;
    const PlistValue plist = platform::readPlistFile(result);
    ASSERT_TRUE(plist.arrayAt("Sentence"));
    for (const PlistValue& s : *plist.arrayAt("Sentence")) got.push_back(s.stringAt("Src").value_or(""));
    EXPECT_EQ(got, std::vector<std::string>(want.begin(), want.end()));
    EngineRun judged = runTextEngine({"-m", "-i", sampleStylePlist(), "-e", file, "-j"});
    std::vector<std::string> spans;
    for (const std::string& line : judged.lines())
        if (!line.empty() && line.front() == '<') spans.push_back(line);
    EXPECT_EQ(spans.size(), want.size()) << judged.output;

    // Printed with -y, the whole file's translations are those of its lines translated one by
    // one, in order, as many as each count says.
    const auto whole = CountAndTranslations(runTextEngine({"-m", "-i", sampleStylePlist(), "-e", file, "-y"}));
    EXPECT_EQ(whole.first, static_cast<int>(whole.second.size()));
    std::vector<std::string> oneByOne;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "line" + std::to_string(i) + ".txt";
        const auto alone = CountAndTranslations(runTextEngine(
            {"-m", "-i", sampleStylePlist(), "-e", dir.file(name, mj::engineBytesFromUtf8(cases[i].line) + "\n"), "-y"}));
        EXPECT_EQ(alone.first, static_cast<int>(cases[i].sentences.size())) << cases[i].line;
        EXPECT_EQ(alone.second.size(), cases[i].sentences.size()) << cases[i].line;
        oneByOne.insert(oneByOne.end(), alone.second.begin(), alone.second.end());
    }
    EXPECT_EQ(whole.second, oneByOne);
}

// A line of marks alone is a divider: it comes out as written, each mark and blank kept, and the
// sentences around it stay aligned with their own translations. A quoted word said alone, the
// sentence's own mark inside the closing quote and a blank before that quote lose nothing.
TEST(TextEngineFaults, DividersComeOutAsWrittenAndQuotedWordsAreKept) {
    ScratchDir dir;
    const std::string text = "Rest in bed.\n\n* * *\n\n---\n\n~ ~ ~ .\n\nHe told me 'no' twice.\n\n"
                             "He said, '' let's take a short rest. ''\n\nThe nurse said, \"Get out!\"\n";
    const auto got = CountAndTranslations(
        runTextEngine({"-m", "-i", sampleStylePlist(), "-e", dir.file("dividers.txt", text), "-y"}));
    ASSERT_EQ(got.first, 7);
    ASSERT_EQ(got.second.size(), 7u);
    EXPECT_EQ(got.second[1], "* * *");
    EXPECT_EQ(got.second[2], "---");
    EXPECT_EQ(got.second[3], "~ ~ ~ .");
    const struct {
        std::size_t line;
        const char* want;  // what the translation holds
        const char* never;
    } cases[] = {
        {5, "「いいえ」と", "「」"},
        {6, "「短い休憩を", "はに"},
        {7, "！」と", "、「"},
    };
    for (const auto& c : cases) {
        const std::string ja = mj::toUtf8(got.second[c.line - 1]);
        EXPECT_NE(ja.find(c.want), std::string::npos) << ja;
        EXPECT_EQ(ja.find(c.never), std::string::npos) << ja;
        EXPECT_TRUE(ja.ends_with("。")) << ja;
    }
}
