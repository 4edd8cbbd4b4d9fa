/*
 * Tests the engine's work on Japanese text: splitting sentences, reading translation replies,
 * checking style and repairing the charset of web pages. Replies are queued in FakeService as
 * envelopes whose payload is an escaped property list, and the engine call that follows consumes
 * them. Style checks run through a FakeChecker put in place by a CheckerScope, except in the one
 * test that uses the Mecab checker. The factory and the FakeChecker counters are shared by the
 * whole process, so a scope must be set up before createCheckStyle and the overlap flag cleared
 * before it is judged.
 */
#include "TestSupport.h"

#include "translate/client/QKTEngine.h"
#include "translate/client/StyleChecker.h"
#include "translate/stylecheck/QKMecabEngine.h"

#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace translate;
using namespace translate::testing;
using platform::PlistArray;
using platform::PlistValue;

namespace {

// Collects the array under "Sentence" as plain strings. The array is dereferenced unchecked, so
// the result must hold it, even for empty text, where it is expected to be empty.
std::vector<std::string> sentences(const PlistValue& result) {
    std::vector<std::string> out;
    for (const PlistValue& s : *result.arrayAt("Sentence")) out.push_back(s.string());
    return out;
}

// A checker that reports one finding per "だが" and proposes the text with "だが" removed;
// it notices when two passes overlap.
class FakeChecker : public StyleChecker {
public:
    // Static, because the factory makes a new checker each time: a counter kept in each object
    // could not see a pass running in another one. Atomic, because several threads enter at once.
    static inline std::atomic<int> active{0};
    static inline std::atomic<bool> overlapped{false};
    static inline std::string folder;

    void iniMecab(const std::string& f) override { folder = f; }
    // Appends one finding for each hit and returns how many there were. For "軽度だが発熱だが続く。" the hits
    // are at offsets 2 and 6, so the count is 2; text without a hit adds nothing and gives 0.
    int AnalyzeStart(int, const std::wstring& text, QKCheckedList& findings) override {
        Guard g;
        int n = 0;
        for (std::size_t p = text.find(L"だが"); p != std::wstring::npos; p = text.find(L"だが", p + 1), ++n)
            findings.push_back({static_cast<int>(p), 2, 7, L"「ですが」を避けてください。", L""});
        return n;
    }
    // The search restarts from the beginning after each removal, so a pair that forms when its
    // neighbours close up is removed too. The proposal is appended to corrected rather than
    // assigned, so the caller has to pass an empty string to get the proposal alone. Findings stay
    // untouched and the return value is 0 whatever was removed.
    int AnalyzeStart(int, const std::wstring& text, QKCheckedList&, std::wstring& corrected) override {
        Guard g;
        std::wstring t = text;
        for (std::size_t p; (p = t.find(L"だが")) != std::wstring::npos;) t.erase(p, 2);
        corrected += t;
        return 0;
    }

private:
    // Counts a pass in for as long as the object lives, so each AnalyzeStart overload declares one
    // before doing its work.
    struct Guard {
        Guard() {
            // The postfix increment yields the count before this pass entered; anything above 0
            // means another pass is still inside.
            if (active++ > 0) overlapped = true;
            // Keeps the pass open for a while. Without the pause two passes could miss each other
            // by luck and a lack of locking would go unnoticed.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ~Guard() { --active; }
    };
};

// Installs the fake factory for the length of a test and puts an empty one back at the end, even
// when an ASSERT leaves the test early. Declare it before the engine, so that the engine is
// destroyed first.
class CheckerScope {
public:
    CheckerScope() { setStyleCheckerFactory([] { return std::make_unique<FakeChecker>(); }); }
    ~CheckerScope() { setStyleCheckerFactory({}); }
};

std::string plistReply(const std::string& operation, const std::string& code, const std::string& plistText) {
    // The service escapes the property list once as element text.
    std::string escaped;
    // Each character is looked at once, so the ampersand of a new entity is not escaped again. An
    // entity already in the list does gain a level: &lt; becomes &amp;lt;.
    for (char c : plistText) {
        if (c == '&') escaped += "&amp;";
        else if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else escaped += c;
    }
    // The result element is named after the operation, for example QKOTransResult for QKOTrans.
    return FakeService::envelope(operation, {{operation + "Result", code}, {"strResult", escaped}});
}

// The values hold a less-than sign and an ampersand on purpose. Once the reply is decoded the
// former stands bare inside a string element, which a property list parser would reject unless it
// is escaped again first.
const std::string kResultPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Sentence</key><array><dict>"
    "<key>Src</key><string>血圧&lt;140だが正常。</string><key>Rst</key><string>BP &lt;140 &amp; normal.</string>"
    "</dict></array></dict></plist>";

}  // namespace

TEST(SentenceSplit, JapaneseTextSplitsAfterItsTerminators) {
    QKTEngine engine(kAccount);
    // Spaces, wide spaces and newlines after a terminator are dropped, but a tab is not and
    // becomes a sentence of its own. Leading whitespace stays, a terminator inside brackets does
    // not split, and text left without one forms the last sentence.
    const struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"患者は発熱を訴えた。血圧は正常である。", {"患者は発熱を訴えた。", "血圧は正常である。"}},
        {"熱がある。 　\n咳もある？", {"熱がある。", "咳もある？"}},
        {"検査（陽性。）を行った！次へ", {"検査（陽性。）を行った！", "次へ"}},
        {"終わり。\n  ", {"終わり。"}},
        {"終わり。\t", {"終わり。", "\t"}},
        {"句点なし", {"句点なし"}},
        {"", {}},
        {"。。", {"。", "。"}},
        {"ａ．ｂ！ｃ？", {"ａ．", "ｂ！", "ｃ？"}},
        {"\r熱。", {"\r熱。"}},
    };
    for (const auto& c : cases) EXPECT_EQ(sentences(engine.separatingSentencesJ(c.text)), c.expected) << c.text;
}

TEST(ChangeEncode, EscapesAngleBracketsInsideStringValuesOnly) {
    // Only text between a string element's tags changes. Keys keep their signs, entities already
    // there are not escaped twice, and a string without its closing tag is left as it is.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<key>a<b</key><string>x<y>z</string><string>p</string>",
         "<key>a<b</key><string>x&lt;y&gt;z</string><string>p</string>"},
        {"<string>a<b</string><integer>1</integer><string>c>d</string>",
         "<string>a&lt;b</string><integer>1</integer><string>c&gt;d</string>"},
        {"<string>&amp; stays</string>", "<string>&amp; stays</string>"},
        {"<string>no end", "<string>no end"},
        {"<string></string>", "<string></string>"},
    };
    for (const auto& c : cases) {
        // changeEncode edits its argument in place, so each row works on a copy.
        std::string text = c.in;
        QKTEngine::changeEncode(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(Translation, ASuccessfulReplyGivesTheServiceDictionaryAndTheCheckerFlag) {
    FakeService service;
    CheckerScope scope;
    QKTEngine engine(kAccount);
    // Has to follow the CheckerScope, or the engine would not get the fake checker.
    engine.createCheckStyle("/checker/dic");
    EXPECT_EQ(FakeChecker::folder, "/checker/dic");

    service.reply(plistReply("QKOTrans", "0", kResultPlist));
    auto result = engine.translatingSentencesJ("血圧<140だが正常。", 1);
    ASSERT_TRUE(result);
    const PlistValue& record = result->arrayAt("Sentence")->at(0);
    EXPECT_EQ(record.stringAt("Src"), "血圧<140だが正常。");
    EXPECT_EQ(record.stringAt("Rst"), "BP <140 & normal.");
    // The flag is true because the text passed in contains "だが". The next call gets the same reply
    // for "正常。" and expects false, so the flag depends on the caller's text and not on the one in
    // the reply.
    EXPECT_EQ(*result->arrayAt("Checker"), PlistArray{PlistValue(true)});

    service.reply(plistReply("QKOTrans", "0", kResultPlist));
    result = engine.translatingSentencesJ("正常。", 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result->arrayAt("Checker"), PlistArray{PlistValue(false)});
}

TEST(Translation, AnErrorCodeGivesOneFailureSentence) {
    FakeService service;
    QKTEngine engine(kAccount);
    const std::string source = "翻訳できない文。次の文。";
    service.reply(FakeService::envelope("QKOTrans", {{"QKOTransResult", "3"}, {"strResult", "Translation failed"}}));
    auto result = engine.translatingSentencesJ(source, 0);
    ASSERT_TRUE(result);
    const PlistArray& list = *result->arrayAt("Sentence");
    // The source holds two sentences, yet a refusal gives a single record that carries the whole
    // source in Src and the message with its code in Rst.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].stringAt("Rst"), "Translation failed(3)");
    EXPECT_EQ(list[0].stringAt("Src"), source);
    EXPECT_EQ(list[0].stringAt("Hd"), "");
    EXPECT_EQ(list[0].booleanAt("Dir"), false);
    EXPECT_EQ(list[0].booleanAt("Jge"), true);
    EXPECT_EQ(list[0].booleanAt("Sts"), true);
    EXPECT_EQ(result->integerAt("Error"), 3);
    EXPECT_TRUE(result->arrayAt("Checker"));

    // Without a message, only the code in parentheses remains.
    service.reply(FakeService::envelope("QKOTrans", {{"QKOTransResult", "3"}}));
    result = engine.translatingSentencesJ(source, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->arrayAt("Sentence")->at(0).stringAt("Rst"), "(3)");

    // Alternatives fail the same way, without the checker flag.
    service.reply(FakeService::envelope("QKOTransAlt", {{"QKOTransAltResult", "5"}, {"strResult", "busy"}}));
    result = engine.translatingAltSentencesJ(source, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->arrayAt("Sentence")->at(0).stringAt("Rst"), "busy(5)");
    EXPECT_FALSE(result->find("Checker"));
}

TEST(Translation, UnusableRepliesGiveNothing) {
    FakeService service;
    QKTEngine engine(kAccount);
    service.noReply();
    EXPECT_FALSE(engine.translatingSentencesJ("熱。", 0));
    service.reply("<html>gateway timeout</html>");
    EXPECT_FALSE(engine.translatingSentencesJ("熱。", 0));
    // From here on the service reports success but the payload cannot be used: it is absent, then
    // not a property list, then a list whose root is an array instead of a dictionary. In each
    // case the caller gets an empty result and not a failure sentence.
    service.reply(FakeService::envelope("QKOTrans", {{"QKOTransResult", "0"}}));
    EXPECT_FALSE(engine.translatingSentencesJ("熱。", 0));
    service.reply(FakeService::envelope("QKOTrans", {{"QKOTransResult", "0"}, {"strResult", "not a plist"}}));
    EXPECT_FALSE(engine.translatingSentencesJ("熱。", 0));
    service.reply(plistReply("QKOTrans", "0", "<plist version=\"1.0\"><array/></plist>"));
    EXPECT_FALSE(engine.translatingSentencesJ("熱。", 0));
    // Alternatives are escaped like translations: a sign inside a value leaves them readable.
    service.reply(plistReply("QKOTransAlt", "0", kResultPlist));
    auto signs = engine.translatingAltSentencesJ("熱。", 0);
    ASSERT_TRUE(signs);
    EXPECT_EQ(signs->arrayAt("Sentence")->at(0).stringAt("Rst"), "BP <140 & normal.");
    EXPECT_FALSE(signs->find("Checker"));
    // The keys of an alternatives reply are handed on as they came, here Alternate in place of
    // Sentence.
    service.reply(plistReply("QKOTransAlt", "0",
                             "<plist version=\"1.0\"><dict><key>Alternate</key><array><dict><key>Rst</key>"
                             "<string>Fever.</string></dict></array></dict></plist>"));
    auto alt = engine.translatingAltSentencesJ("熱。", 0);
    ASSERT_TRUE(alt);
    EXPECT_EQ(alt->arrayAt("Alternate")->at(0).stringAt("Rst"), "Fever.");
}

TEST(Learning, OutcomesAndLogLines) {
    FakeService service;
    QKTEngine engine(kAccount);
    LogCapture log;
    service.noReply();
    // No reply counts as success here; only a code other than 0 from the service makes it false.
    EXPECT_TRUE(engine.clearLearningDic(0));
    service.reply(FakeService::envelope("QKOClearLearningDic", {{"QKOClearLearningDicResult", "0"}}));
    EXPECT_TRUE(engine.clearLearningDic(0));
    service.reply(FakeService::envelope("QKOClearLearningDic", {{"QKOClearLearningDicResult", "2"}, {"rtnMsg", "no"}}));
    EXPECT_FALSE(engine.clearLearningDic(0));
    service.reply(FakeService::envelope("QKOLearningChoice", {{"QKOLearningChoiceResult", "9"}, {"rtnMsg", "full"}}));
    // The call's result is not looked at; the refusal is checked through the log line it leaves.
    engine.learningChoice("熱がある。", 0, "fever", 0, 1, 100, 1, 12, 0);
    // Two lines for four calls: neither the missing reply nor the success logs anything.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ClearLearningDic:no(2)", "LearningChoice:full(9)"}));
    for (const std::string& line : log.lines) EXPECT_EQ(line.find(kAccountUpper), std::string::npos);
}

TEST(StyleCheck, DetailedMessagesAndProposal) {
    CheckerScope scope;
    QKTEngine engine(kAccount);
    engine.createCheckStyle("/dic");
    PlistValue result = engine.checkStyleSentencesJ("軽度だが発熱だが続く。");
    EXPECT_EQ(result.arrayAt("Detailed")->size(), 2u);
    EXPECT_EQ(result.arrayAt("Detailed")->at(0).string(), "「ですが」を避けてください。");
    // Both hits are cut from the proposal, while the findings above list them one by one.
    EXPECT_EQ(result.stringAt("Proposal"), "軽度発熱続く。");
    result = engine.checkStyleSentencesJ("問題なし。");
    EXPECT_TRUE(result.arrayAt("Detailed")->empty());
    EXPECT_EQ(result.stringAt("Proposal"), "問題なし。");
}

TEST(StyleCheck, TheMecabCheckerJudgesTranslationsAndProposes) {
    FakeService service;
    QKTEngine engine(kAccount);
    // No CheckerScope here, so the engine builds its regular checker and needs the Mecab
    // dictionary at this path.
    engine.createCheckStyle(kDefaultMecabDictionary);
    service.reply(plistReply("QKOTrans", "0", kResultPlist));
    auto result = engine.translatingSentencesJ("雨ですが、行きます。", 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result->arrayAt("Checker"), PlistArray{PlistValue(true)});
    service.reply(plistReply("QKOTrans", "0", kResultPlist));
    result = engine.translatingSentencesJ("今日は晴れ。", 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result->arrayAt("Checker"), PlistArray{PlistValue(false)});

    PlistValue check = engine.checkStyleSentencesJ("雨ですが、行きます。");
    ASSERT_EQ(check.arrayAt("Detailed")->size(), 1u);
    EXPECT_EQ(check.arrayAt("Detailed")->at(0).string(),
              "「ですが」を使って文をつなげるのは、「しかし」の意味を持つ場合だけにしてください。");
    // Only "です" is dropped from "雨ですが"; the "が" stays.
    EXPECT_EQ(check.stringAt("Proposal"), "雨が、行きます。");
}

TEST(StyleCheck, TranslationsOnSeveralThreadsNeverShareTheCheckerAtOnce) {
    FakeService service;
    CheckerScope scope;
    QKTEngine first(kAccount);
    first.createCheckStyle("/dic");
    // The flag is static and nothing else resets it, so an overlap seen earlier would fail this
    // test.
    FakeChecker::overlapped = false;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t] {
            QKTEngine engine(kAccount);
            for (int i = 0; i < 10; ++i) {
                // Worker 0 creates the checker again at i = 0, 3, 6 and 9 while the other workers
                // are checking, so replacing it has to be kept apart from a running pass as well.
                if (t == 0 && i % 3 == 0) engine.createCheckStyle("/dic");  // another document opens
                engine.checkStyleSentencesJ("軽度だが続く。");
            }
        });
    // The flag is read only after all workers have ended, so no pass can still set it.
    for (auto& w : workers) w.join();
    EXPECT_FALSE(FakeChecker::overlapped);
}

TEST(WebTranslation, ThePageIsDeclaredUtf8) {
    // A charset is replaced up to the next quote. In the first page a quote stands between
    // charset= and utf-8, so the page does not count as declared and still gets the meta tag; the
    // second has no such quote and gets none. The tag goes only before a body tag without
    // attributes, in either case of letters. In the last page the charset stays, but the bare body
    // tag still draws the meta tag.
    const struct {
        const char* name;
        const char* page;
        const char* expected;
    } cases[] = {
        {"quoted charset replaced; the quote keeps the meta tag coming",
         "<html><HEAD><meta charset=\"Shift_JIS\"></HEAD><body>x</body></html>",
         "<html><HEAD><meta charset=\"utf-8\"></HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=utf-8\"><body>x</body></html>"},
        {"unquoted charset replaced up to the quote",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\"></head><body>x</body>",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body>x</body>"},
        {"upper-case UTF-8 without quotes gets no meta",
         "<html><head><meta content=\"text/html; CHARSET=UTF-8\"></head><body>x</body>",
         "<html><head><meta content=\"text/html; CHARSET=UTF-8\"></head><body>x</body>"},
        {"no declaration: meta before the bare body tag",
         "<html><head><title>t</title></head><BODY>x</BODY>",
         "<html><head><title>t</title></head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=utf-8\"><BODY>x</BODY>"},
        {"body with attributes: nothing inserted", "<html><body class=\"a\">x</body>",
         "<html><body class=\"a\">x</body>"},
        {"closing head before opening head: left alone", "</head><head charset=\"sjis\"><body>",
         "</head><head charset=\"sjis\"><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=utf-8\"><body>"},
    };
    for (const auto& c : cases) {
        std::string reply = c.page;
        QKTEngine::repairPageCharset(reply);
        EXPECT_EQ(reply, c.expected) << c.name;
    }
}

TEST(WebTranslation, ReturnsTheTranslatedPageOrLogs) {
    FakeService service;
    QKTEngine engine(kAccount);
    LogCapture log;
    service.reply(FakeService::envelope(
        "QKOWebTranslate",
        {{"QKOWebTranslateResult", "0"}, {"strReturn", "&lt;html&gt;&lt;body&gt;心拍数&lt;/body&gt;&lt;/html&gt;"}}));
    auto page = engine.webTranslate("ignored", "http://example.test/", "<html><body>Heart rate</body></html>", 2);
    ASSERT_TRUE(page);
    // The page arrives without a charset, so the repair tested above puts the meta tag before its
    // bare body tag.
    EXPECT_EQ(*page,
              "<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><body>心拍数</body></html>");
    EXPECT_NE(service.lastBody().find("<type>WebTranslationPage</type>"), std::string::npos);
    service.reply(FakeService::envelope("QKOWebTranslate", {{"QKOWebTranslateResult", "8"}, {"strReturn", "bad"}}));
    // On a failure code strReturn holds the message, which goes to the log with the code; the
    // caller gets nothing.
    EXPECT_FALSE(engine.webTranslate("", "u", "<p/>", 1));
    EXPECT_EQ(log.lines, std::vector<std::string>{"WebTranslate:bad(8)"});
}
