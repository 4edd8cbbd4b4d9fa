// The engine bridge of a document: English text through the text server module (the real one
// over textengine, or a fake peer for the shapes of its replies), Japanese text through the
// stand-in service, back-translations and alternatives through a fake textengine.
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"

#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/FileBytes.h"
#include "platform/testing/support/SpinUntil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <thread>

using namespace editortest;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

constexpr const char* kTwoSentences = "The patient complained of fever. His blood pressure remained stable.";

class EditorBridgeTest : public EngineTest {
protected:
    QString scratch(const QString& name) const { return home() + u'/' + name; }

    // A bridge over the fake textengine, with the preference to use memories as given.
    std::unique_ptr<ZEEngineBridge> fakeEngineBridge(bool useTMA) {
        return std::make_unique<ZEEngineBridge>(ZEEngineBridge::Settings{
            home() + "/cache", 4, testpeers::fakeEngineProgram(), [this] { return scratch("Style.plist"); },
            [useTMA] { return useTMA; },
            "AB12-CD34-EF56"});
    }
    void script(const testpeers::FakeEngineScript& s) {
        testpeers::writeFakeEngineScript(scratch("script.plist"), s);
        engineScript_.reset();
        engineScript_ = std::make_unique<testsupport::ScopedEnv>("FAKEENGINE_SCRIPT", scratch("script.plist").toStdString());
    }
    PlistArray recordedRuns() { return platform::readPlistFile(scratch("args.plist").toStdString()).array(); }

    // A fake module under the module's name and code, answering from `replies`; it becomes the
    // module the editor launches.
    void fakeModule(const QString& folder, PlistValue replies) {
        QDir().mkpath(folder);
        const QString app = testpeers::makeFakePeerApplication(
            folder, {.name = "TextServer", .creator = "ZXsv", .replies = std::move(replies), .record = {}, .lifetimeMs = 60000});
        ZETextServer::shared().setPath(app);
    }
    std::unique_ptr<testsupport::ScopedEnv> engineScript_;
};

std::string plistText(const PlistValue& value) { return platform::toXmlPlist(value); }

TEST_F(EditorBridgeTest, TheLanguageOfATextDecidesTheEngine) {
    const struct {
        const char* text;
        int direction;
    } cases[] = {
        {"Fever and chills.", 1},
        {"患者は発熱を訴えた。", 2},
        {"", 1},
        {"「」", 2},                                                  // double-byte only
        {"The dose of アスピ was reduced to 81 mg daily.", 1},  // 3 x 100 / 31: a tenth or less
        {"The ア dose", 2},                                     // 1 x 100 / 7: more than a tenth
    };
    for (const auto& c : cases) EXPECT_EQ(ZEEngineBridge::judge(QString::fromUtf8(c.text)), c.direction) << c.text;
}

TEST_F(EditorBridgeTest, EnglishTextIsSplitAndTranslatedByTheModuleWhichStartsAgainWhenGone) {
    controller();
    MyDocument doc(controller());
    ZEEngineBridge& bridge = doc.bridge();
    EXPECT_TRUE(bridge.resultPath().endsWith(QStringLiteral("/ResultFile_%1.plist").arg(doc.documentNumber())));
    ASSERT_TRUE(bridge.setEnvironment(0));
    const ProcessSerialNumber first = ZETextServer::shared().psn();
    ASSERT_GT(first.pid(), 0);

    int direction = 0;
    ASSERT_TRUE(bridge.judgeEngine(QString::fromLatin1(kTwoSentences), direction, "0"));
    EXPECT_EQ(direction, 1);
    ASSERT_TRUE(bridge.serverArray());
    EXPECT_EQ(*bridge.serverArray(),
              PlistArray({"The patient complained of fever.", "His blood pressure remained stable."}));

    QString sentence = QStringLiteral("The patient complained of fever.");
    bridge.clearServerArray();
    ASSERT_TRUE(bridge.translateEngine(sentence, direction, 0));
    ASSERT_TRUE(bridge.serverArray());
    ASSERT_EQ(bridge.serverArray()->size(), 1u);
    const PlistValue& result = bridge.serverArray()->front();
    EXPECT_EQ(result.stringAt("Src"), "The patient complained of fever.");
    EXPECT_FALSE(result.stringAt("Rst").value_or("").empty());
    EXPECT_TRUE(result.arrayAt("PosInf"));
    EXPECT_TRUE(bridge.dictInfoEJ().isDict());
    EXPECT_FALSE(bridge.dictInfoEJ().dict().empty());

    // Learning goes to the module too (nothing comes back).
    PlistDict post{{"sPtr", 4}, {"sLen", 7}, {"rPtr", 0}, {"rLen", 2}, {"sPOS", 1}, {"sGPOS", 1}, {"rPOS", 1},
                   {"dID", 1}, {"bLen", 7}, {"AltInf", PlistArray{PlistDict{{"Wd", "患者"}, {"mID", 1}}}}};
    EXPECT_TRUE(bridge.doLearning(PlistDict{{"PosInf", post}, {"AltIdx", 0}, {"Src", "The patient."}, {"Rst", "患者。"}}));

    // The module went away between two runs: the next split starts it again.
    ::kill(first.pid(), SIGKILL);
    testsupport::spinUntil([&] { return !messaging::ProcessRegistry::lookup(first.pid()); }, 10000);
    direction = 0;
    bridge.clearServerArray();
    ASSERT_TRUE(bridge.judgeEngine(QStringLiteral("Rest. Fluids."), direction, "0"));
    EXPECT_NE(ZETextServer::shared().psn().pid(), first.pid());
    ASSERT_TRUE(bridge.serverArray());
    EXPECT_EQ(bridge.serverArray()->size(), 2u);
}

TEST_F(EditorBridgeTest, AModuleThatCannotStartFailsTheRequest) {
    controller();
    const QString path = ZETextServer::shared().path();
    ZETextServer::shared().setPath(home() + "/Modules/TextServer.app");
    MyDocument doc(controller());
    int direction = 0;
    EXPECT_FALSE(doc.bridge().judgeEngine(QStringLiteral("Fever."), direction, "0"));
    EXPECT_EQ(direction, 1);
    QString text = QStringLiteral("Fever.");
    EXPECT_FALSE(doc.bridge().translateEngine(text, direction, 0));
    EXPECT_FALSE(doc.bridge().serverArray());
    ZETextServer::shared().setPath(path);
}

TEST_F(EditorBridgeTest, AModuleThatStartsSlowlyIsLaunchedOnce) {
    controller();
    quitTextServer();
    const QString path = ZETextServer::shared().path();
    // A module that registers a second and a half after it starts, behind a launcher script that
    // notes every start.
    const QString app = testpeers::makeFakePeerApplication(
        scratch("slow"), {.name = "TextServer", .creator = "ZXsv", .replies = {}, .record = {}, .lifetimeMs = 60000,
                          .registerDelayMs = 1500});
    const QString macos = app + "/Contents/MacOS/";
    ASSERT_TRUE(QFile::rename(macos + "TextServer", macos + "TextServerProgram"));
    const QString starts = scratch("starts.txt");
    {
        QFile launcher(macos + "TextServer");
        ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
        launcher.write(QStringLiteral("#!/bin/sh\necho $$ >> '%1'\nexec \"$(dirname \"$0\")/TextServerProgram\" \"$@\"\n")
                           .arg(starts)
                           .toUtf8());
        launcher.setPermissions(launcher.permissions() | QFileDevice::ExeOwner);
    }
    ZETextServer::shared().setPath(app);

    // While the first launch waits, the module is asked for again on this thread (from the
    // wait's event loop) and on another.
    ProcessSerialNumber nested, other, first;
    bool nestedRan = false, otherRan = false;
    std::thread worker;
    QTimer::singleShot(200, [&] {
        worker = std::thread([&] { otherRan = ZETextServer::shared().ensureRunning(&other); });
        nestedRan = ZETextServer::shared().ensureRunning(&nested);
    });
    ASSERT_TRUE(ZETextServer::shared().ensureRunning(&first));
    ASSERT_TRUE(testsupport::spinUntil([&] { return nestedRan; }, 60000));
    worker.join();
    EXPECT_TRUE(otherRan);
    ASSERT_GT(first.pid(), 0);
    EXPECT_EQ(nested.pid(), first.pid());
    EXPECT_EQ(other.pid(), first.pid());
    // Every launch has noted itself by now: the one module started long before it registered.
    QFile noted(starts);
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
    EXPECT_EQ(noted.readAll().count('\n'), 1);
    quitTextServer();
    ZETextServer::shared().setPath(path);
}

TEST_F(EditorBridgeTest, TheModulesRepliesAreReadStrictly) {
    controller();
    const QString path = ZETextServer::shared().path();
    const PlistDict sentences{{"Sentence", PlistArray{"One.", "Two."}}};
    fakeModule(scratch("first"),
               PlistDict{{"misc/svTS", PlistDict{}},
                         // A 'long' beside the TEXT item carries nothing.
                         {"misc/svEE", PlistDict{{"Reply", PlistArray{7, plistText(sentences)}}}},
                         // A TEXT item that is no property list is a failure, not an empty answer.
                         {"misc/svEJ", PlistDict{{"Reply", PlistArray{"not a plist"}}}}});
    MyDocument doc(controller());
    ZEEngineBridge& bridge = doc.bridge();
    int direction = 1;
    ASSERT_TRUE(bridge.judgeEngine(QStringLiteral("One. Two."), direction, "0"));
    EXPECT_EQ(bridge.serverArray(), PlistArray({"One.", "Two."}));
    QString text = QStringLiteral("One.");
    EXPECT_FALSE(bridge.translateEngine(text, direction, 0));
    quitTextServer();

    fakeModule(scratch("second"),
               PlistDict{{"misc/svTS", PlistDict{}},
                         {"misc/svEE", PlistDict{{"Reply", PlistArray{}}}},
                         // An engine failure: an error and no TEXT.
                         {"misc/svEJ", PlistDict{{"Parameters", PlistDict{{"errn", -10000}}}}}});
    bridge.clearServerArray();
    ASSERT_TRUE(bridge.judgeEngine(QStringLiteral("One. Two."), direction, "0"));
    EXPECT_FALSE(bridge.serverArray());  // an empty list changes nothing
    EXPECT_FALSE(bridge.translateEngine(text, direction, 0));
    quitTextServer();
    ZETextServer::shared().setPath(path);
}

TEST_F(EditorBridgeTest, BackTranslationAndAlternativesRunTextengineAndCountOnlyStatusZero) {
    QFile result(scratch("result.plist"));
    platform::writePlistFile(result.fileName().toStdString(),
                             PlistDict{{"Sentence", PlistArray{PlistDict{{"Rst", "The patient complained of fever."}}}}});
    testpeers::FakeEngineScript s;
    s.arguments = scratch("args.plist");
    s.result = result.fileName();
    s.exitStatus = 1;
    script(s);
    auto bridge = fakeEngineBridge(false);
    // Exit status 1: NO, although a result file was written.
    EXPECT_FALSE(bridge->confirmEngine(QStringLiteral("He said \"fine.\")"), 1, "2"));
    s.exitStatus = 0;
    script(s);
    EXPECT_TRUE(bridge->confirmEngine(QStringLiteral("He said \"fine.\")"), 1, "2"));
    EXPECT_EQ(platform::readPlistFile(bridge->confirmPath().toStdString()).arrayAt("Sentence")->at(0).stringAt("Rst"),
              "The patient complained of fever.");
    // The source reaches the engine in Shift-JIS with a blank before the parenthesis.
    EXPECT_EQ(testsupport::readAll(bridge->confSourcePath()), QByteArray("He said \"fine.\" )"));

    // Without memories "-a" comes last; with them the list ends with the confirm file.
    auto withMemories = fakeEngineBridge(true);
    EXPECT_TRUE(withMemories->confirmEngine(QStringLiteral("Fever."), 1, "2"));
    PlistArray runs = recordedRuns();
    ASSERT_EQ(runs.size(), 3u);
    const PlistArray expected{"-m", "-i", scratch("Style.plist").toStdString(), "-s", "2", "-e",
                              bridge->confSourcePath().toStdString(), "-y", "-r", bridge->confirmPath().toStdString(), "-a"};
    EXPECT_EQ(runs[1].array(), expected);
    PlistArray without = expected;
    without.pop_back();
    EXPECT_EQ(runs[2].array(), without);

    // Alternatives: the request file, then "-t" with it.
    EXPECT_TRUE(bridge->alternateEngine(QStringLiteral("Fever and chills."), true, 0, 5, 3, "1"));
    runs = recordedRuns();
    EXPECT_EQ(runs.back().array(),
              PlistArray({"-m", "-i", scratch("Style.plist").toStdString(), "-s", "1", "-t",
                          bridge->alternatePath().toStdString(), "-r", bridge->resultPath().toStdString(), "-a"}));
    const PlistValue request = platform::readPlistFile(bridge->alternatePath().toStdString());
    EXPECT_EQ(request, PlistValue(PlistDict{{"Source", "Fever and chills."}, {"Start", 0}, {"End", 5}, {"Number", 3}}));
    s.exitStatus = 1;
    script(s);
    EXPECT_FALSE(bridge->alternateEngine(QStringLiteral("Fever."), true, 0, 0, 3, "1"));
}

TEST_F(EditorBridgeTest, JapaneseTextGoesToTheServiceAndItsRefusalIsAFailure) {
    StandInService service(home() + "/service");
    ASSERT_GT(service.port(), 0);
    translate::setServiceSettings(service.settings());
    auto bridge = fakeEngineBridge(true);

    int direction = 0;
    ASSERT_TRUE(bridge->judgeEngine(QStringLiteral("患者は発熱を訴えた。血圧は正常である。"), direction, "0"));
    EXPECT_EQ(direction, 2);
    EXPECT_EQ(*platform::readPlistFile(bridge->resultPath().toStdString()).arrayAt("Sentence"),
              PlistArray({"患者は発熱を訴えた。", "血圧は正常である。"}));

    QString text = QStringLiteral("患者は発熱を訴えた。");
    ASSERT_TRUE(bridge->translateEngine(text, direction, 0));
    const PlistValue answer = platform::readPlistFile(bridge->resultPath().toStdString());
    EXPECT_EQ(answer.arrayAt("Sentence")->at(0).stringAt("Rst"), "The patient complained of fever.");
    EXPECT_EQ(*answer.arrayAt("Checker"), PlistArray{false});

    // The service refuses: its message is no translation.
    text = QStringLiteral("翻訳できない文。");
    EXPECT_FALSE(bridge->translateEngine(text, direction, 0));
    EXPECT_FALSE(bridge->confirmEngine(text, 2, "0"));

    // A Japanese back-translation lands in the confirm file.
    EXPECT_TRUE(bridge->confirmEngine(QStringLiteral("患者は発熱を訴えた。"), 2, "0"));
    EXPECT_EQ(platform::readPlistFile(bridge->confirmPath().toStdString()).arrayAt("Sentence")->at(0).stringAt("Rst"),
              "The patient complained of fever.");

    // Learning without a learning file does nothing.
    bridge->learningEngine(false, "0", false);
}

}  // namespace

// Rows pasted from web pages hold characters Shift-JIS lacks: the engine reads them folded
// (never as "?"), and the rows keep what the user wrote, with the words placed in it.
class EditorBridgeFaults : public EditorBridgeTest {};

TEST_F(EditorBridgeFaults, TextShiftJisLacksIsFoldedForTheEngineAndKeptInTheRows) {
    controller();
    MyDocument doc(controller());
    ZEEngineBridge& bridge = doc.bridge();
    ASSERT_TRUE(bridge.setEnvironment(0));

    const QString row = QString::fromUtf8("Her blood pressure was 120/80 mmHg \u2013 normal. Take the \uFB01rst dose \U0001F600 now.");
    int direction = 0;
    ASSERT_TRUE(bridge.judgeEngine(row, direction, "0"));
    ASSERT_TRUE(bridge.serverArray());
    EXPECT_EQ(*bridge.serverArray(), PlistArray({"Her blood pressure was 120/80 mmHg \u2013 normal.",
                                                 "Take the \uFB01rst dose \U0001F600 now."}));

    struct Translated {
        std::string src, rst;
        std::vector<QString> words;  // the source words the records point at, in the row
    };
    const auto translate = [&](const QString& text) {
        QString sentence = text;
        bridge.clearServerArray();
        EXPECT_TRUE(bridge.translateEngine(sentence, direction, 0));
        Translated t;
        if (!bridge.serverArray() || bridge.serverArray()->empty()) return t;
        const PlistValue& result = bridge.serverArray()->front();
        t.src = result.stringAt("Src").value_or("");
        t.rst = result.stringAt("Rst").value_or("");
        if (const PlistArray* words = result.arrayAt("PosInf"))
            for (const PlistValue& w : *words)
                t.words.push_back(text.mid(w.integerAt("sPtr").value_or(0), w.integerAt("sLen").value_or(0)));
        return t;
    };
    const char* sentences[][2] = {{"Her blood pressure was 120/80 mmHg \u2013 normal.", "Her blood pressure was 120/80 mmHg - normal."},
                                  {"Take the \uFB01rst dose \U0001F600 now.", "Take the first dose now."}};
    for (const auto& [typed, folded] : sentences) {
        const Translated got = translate(QString::fromUtf8(typed)), want = translate(QString::fromUtf8(folded));
        EXPECT_EQ(got.src, typed);
        EXPECT_EQ(got.rst, want.rst) << typed;
        EXPECT_EQ(got.rst.find('?'), std::string::npos) << typed;
        ASSERT_FALSE(want.words.empty()) << typed;
        ASSERT_EQ(got.words.size(), want.words.size()) << typed;
        for (std::size_t i = 0; i < got.words.size(); ++i) {
            QString word = got.words[i];
            word.replace(QChar(0x2013), u'-').replace(QString::fromUtf8("\uFB01"), QStringLiteral("fi"));
            EXPECT_EQ(word.trimmed(), want.words[i].trimmed()) << typed;
        }
    }
}

// A quotation with its sentence mark inside the quotes and blanks inside them is one sentence
// to the split; translated on its own, it came back as two, and the row showed the first half
// (the second was a lone quotation mark) while the rows after it took translations meant for
// the ones before them.
TEST_F(EditorBridgeFaults, EachSentenceOfARowWithQuotesTranslatesAsOne) {
    controller();
    MyDocument doc(controller());
    ZEEngineBridge& bridge = doc.bridge();
    ASSERT_TRUE(bridge.setEnvironment(0));
    const struct {
        const char* row;
        PlistArray sentences;
    } cases[] = {
        {"She said, \" Close the window. \"", {"She said, \" Close the window. \""}},
        {"They said, \" We are ready. \" Then they left.", {"They said, \" We are ready. \"", "Then they left."}},
        {"The boy shouted, ' Help me! '", {"The boy shouted, ' Help me! '"}},
        {"He said, \u201C I am tired. \u201D She nodded.", {"He said, \u201C I am tired. \u201D", "She nodded."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        int direction = 0;
        bridge.clearServerArray();
        ASSERT_TRUE(bridge.judgeEngine(QString::fromUtf8(c.row), direction, "0"));
        ASSERT_TRUE(bridge.serverArray());
        EXPECT_EQ(*bridge.serverArray(), c.sentences);
        for (const PlistValue& s : c.sentences) {
            QString sentence = QString::fromStdString(s.string());
            bridge.clearServerArray();
            ASSERT_TRUE(bridge.translateEngine(sentence, direction, 0));
            ASSERT_TRUE(bridge.serverArray());
            ASSERT_EQ(bridge.serverArray()->size(), 1u) << s.string();
            // The bridge hands the engine the sentence with plain quotation marks.
            EXPECT_EQ(bridge.serverArray()->front().stringAt("Src"), sentence.toStdString());
        }
    }
}
