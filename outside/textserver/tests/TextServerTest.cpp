// The text server module: its engine runs against a fake textengine (arguments, failures), and
// the staged module answering the editor's events over the real textengine.
#include "framework/protocols/TextServerEvents.h"
#include "outside/textserver/TextServerModule.h"

#include "platform/Paths.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace messaging;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

// Qt allows one application object per process, so an existing one is reused. argc and argv are
// static because QCoreApplication keeps referring to them for as long as it lives.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "textserver_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

// Gives each test a temporary folder of its own and a way to tell the fake engine what to do. A
// test may call script() again to change the fake's behaviour halfway through.
class TextServerTest : public ::testing::Test {
protected:
    void SetUp() override { application(); }
    QString scratch(const QString& name) const { return QString::fromStdString((dir_.path() / name.toStdString()).string()); }
    void script(const testpeers::FakeEngineScript& s) {
        testpeers::writeFakeEngineScript(scratch("script.plist"), s);
        // The old guard must be gone before the new one is made. With the assignment alone, the
        // new guard would be constructed first and the old one's destructor would run after it, on
        // the same variable.
        env_.reset();
        env_ = std::make_unique<testsupport::ScopedEnv>("FAKEENGINE_SCRIPT", scratch("script.plist").toStdString());
    }
    testsupport::TempDir dir_{"textserver-test"};
    // Declared after dir_, so it is destroyed first, while the folder holding the script still
    // exists.
    std::unique_ptr<testsupport::ScopedEnv> env_;
};

TEST_F(TextServerTest, JobsRunTextengineWithTheStyleAndFailUnlessItEndsWithZero) {
    // The prepared result has no DictInfoEJ, which lets the translate check below show that the
    // module adds the key itself.
    platform::writePlistFile(scratch("judged.plist").toStdString(), PlistDict{{"Sentence", PlistArray{"One.", "Two."}}});
    testpeers::FakeEngineScript s;
    s.arguments = scratch("args.plist");
    s.result = scratch("judged.plist");
    script(s);
    textserver::TextServerModule module({testpeers::fakeEngineProgram(), true, 60000});
    ASSERT_TRUE(module.isReady());
    module.setStyle(QStringLiteral("/styles/Style.plist"), 3);

    auto split = module.split("One. Two.");
    ASSERT_TRUE(split);
    EXPECT_EQ(*split, PlistValue(PlistDict{{"Sentence", PlistArray{"One.", "Two."}}}));
    auto translated = module.translate("One.");
    ASSERT_TRUE(translated);
    EXPECT_TRUE(translated->find("DictInfoEJ"));
    EXPECT_TRUE(module.learn(QByteArray::fromStdString(platform::toXmlPlist(PlistDict{{"Src", "One."}}))));
    // Text that does not parse as a property list is turned down before the engine is started, so
    // it leaves no entry in the recorded runs.
    EXPECT_FALSE(module.learn("not a request"));

    const PlistArray runs = platform::readPlistFile(scratch("args.plist").toStdString()).array();
    // One run each for split, translate and the first learn; the rejected request is not among
    // them.
    ASSERT_EQ(runs.size(), 3u);
    const PlistArray& judge = runs[0].array();
    // Five style arguments, then "-e" with its file, "-j", and "-r" with its file: 5 + 2 + 1 + 2 =
    // 10.
    ASSERT_EQ(judge.size(), 10u);
    EXPECT_EQ(PlistArray(judge.begin(), judge.begin() + 5), PlistArray({"-m", "-i", "/styles/Style.plist", "-s", "3"}));
    EXPECT_EQ(judge[5], PlistValue("-e"));
    EXPECT_EQ(judge[7], PlistValue("-j"));
    EXPECT_EQ(judge[8], PlistValue("-r"));
    // The texts live in a private folder of the module.
    struct stat st {};
    // judge[6] is the source file's path, so its parent is the module's folder. The module must
    // still be alive here, as QTemporaryDir removes the folder when it is destroyed.
    ASSERT_EQ(::stat(QFileInfo(QString::fromStdString(judge[6].string())).path().toUtf8().constData(), &st), 0);
    // 077 covers the rights of group and others; a folder of mode 0700 leaves 0.
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(runs[1].array().size(), 9u);  // no "-j"
    // Learning gets the same five style arguments, so its own option stands at index 5 too.
    EXPECT_EQ(runs[2].array()[5], PlistValue("-p"));

    // Status 1 is a failure, whatever the engine wrote.
    s.exitStatus = 1;
    // The same module object is used on; only the script changes, and it still names a usable
    // result, so the exit status alone has to cause the failures.
    script(s);
    EXPECT_FALSE(module.split("One."));
    EXPECT_FALSE(module.translate("One."));
    EXPECT_FALSE(module.learn(QByteArray::fromStdString(platform::toXmlPlist(PlistDict{{"Src", "One."}}))));
    // A missing engine too.
    textserver::TextServerModule none({scratch("missing"), true, 60000});
    EXPECT_FALSE(none.split("One."));
}

TEST_F(TextServerTest, TheModuleAnswersTheEditorsEvents) {
    const QString run = scratch("run");
    QDir().mkpath(run);
    ::chmod(run.toUtf8().constData(), 0700);
    // Set before the module is started, because the child inherits this environment; both
    // processes then see the same runtime folder, inside the test's own scratch folder.
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", run.toStdString());
    QProcess module;
    // The request log goes to standard error; merging the channels lets the readAll() at the end
    // find it.
    module.setProcessChannelMode(QProcess::MergedChannels);
    module.start(QStringLiteral(TEXTSERVER_APP "/Contents/MacOS/TextServer"), {});
    ASSERT_TRUE(module.waitForStarted());
    // A started process may not be ready to take events yet. Waiting for the registration settles
    // that and also supplies the pid that the events are sent to.
    const auto registered = waitForRegistration(textserver::kCreator, typeApplication, {std::chrono::milliseconds(100), 100});
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->name, "TextServer");
    const pid_t pid = registered->pid;

    const QString style = QString::fromStdString(platform::resolveInstallPath(
        "/Library/Application Support/Orvantide/Hesperon/TranslationStyle.plist").string());
    AppleEvent setStyle{textserver::kClass, textserver::kSetStyle, {}, 0};
    setStyle.setParam(textserver::kKeyPath, Descriptor::raw(typeText, style.toUtf8()));
    setStyle.setParam(textserver::kKeyStyle, Descriptor::integer(1));
    // The style is sent ahead of the texts because the module remembers it for later requests; the
    // log line checked at the end shows that it was in force.
    EXPECT_EQ(sendAppleEvent(pid, setStyle, SendMode::WaitReply), kNoErr);

    auto ask = [pid](FourCC id, const QByteArray& text, AppleEvent& reply) {
        AppleEvent event{textserver::kClass, id, {}, 0};
        event.setParam(keyDirectObject, Descriptor::text(text));
        return sendAppleEvent(pid, event, SendMode::WaitReply, kDefaultTimeoutMs, &reply);
    };
    // Unpacks a reply, which is a list with exactly one item holding the XML property list. Any
    // other shape gives an empty value.
    auto answer = [](const AppleEvent& reply) {
        const Descriptor* list = reply.param(keyDirectObject);
        if (!list || list->type() != typeList || list->items().size() != 1) return PlistValue();
        const QByteArray& xml = list->items().front().bytes();
        return platform::parsePlist(std::string_view(xml.constData(), std::size_t(xml.size())));
    };
    AppleEvent reply;
    ASSERT_EQ(ask(textserver::kSplit, "The patient complained of fever. His blood pressure remained stable.", reply), kNoErr);
    EXPECT_EQ(*answer(reply).arrayAt("Sentence"),
              PlistArray({"The patient complained of fever.", "His blood pressure remained stable."}));

    ASSERT_EQ(ask(textserver::kTranslate, "His blood pressure remained stable.", reply), kNoErr);
    const PlistValue translated = answer(reply);
    ASSERT_TRUE(translated.arrayAt("Sentence"));
    EXPECT_EQ(translated.arrayAt("Sentence")->front().stringAt("Src"), "His blood pressure remained stable.");
    // What textengine itself writes for the sentence under that style.
    QFile source(scratch("source.txt"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("His blood pressure remained stable.");
    source.close();
    QProcess engine;
    // These are the options the module should pass for a translation under style 1. Comparing with
    // a direct run means the test need not spell out the engine's translation.
    engine.start(QStringLiteral(TEXTENGINE_PATH), {"-m", "-i", style, "-s", "1", "-e", source.fileName(), "-r", scratch("own.plist")});
    ASSERT_TRUE(engine.waitForFinished(120000));
    const PlistValue own = platform::readPlistFile(scratch("own.plist").toStdString());
    EXPECT_EQ(translated.arrayAt("Sentence")->front().stringAt("Rst"), own.arrayAt("Sentence")->front().stringAt("Rst"));
    EXPECT_TRUE(translated.dictAt("DictInfoEJ"));

    // A request without text fails with an error and no TEXT.
    AppleEvent empty{textserver::kClass, textserver::kTranslate, {}, 0};
    AppleEvent failed;
    // The handler finds no direct object and sets the error number instead, which the sender gets
    // back as its status.
    EXPECT_NE(sendAppleEvent(pid, empty, SendMode::WaitReply, kDefaultTimeoutMs, &failed), kNoErr);
    EXPECT_FALSE(failed.param(keyDirectObject));

    ::kill(pid, SIGTERM);
    // Reading the output only after the process has ended makes sure that the whole log has
    // arrived.
    ASSERT_TRUE(module.waitForFinished(10000));
    EXPECT_TRUE(module.readAll().contains("svEJ style 1: His blood pressure remained stable."));
}

// The helpers the editors start (this module, and the dictionary editor's entry module) end
// once their last user has gone: after it quits and after it is killed, not while it lives.
TEST_F(TextServerTest, HelpersEndWithTheirLastUser) {
    const QString run = scratch("run");
    QDir().mkpath(run);
    ::chmod(run.toUtf8().constData(), 0700);
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", run.toStdString());
    // The copy has to be taken after `runtime` is set, or the helper and the user process would
    // start with the old runtime folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVANTIDE_HELPER_LINGER_MS", "300");
    struct Helper {
        const char* program;
        FourCC creator;
    };
    // Two helpers and two ways for the user to go make four rounds, each with new processes.
    for (const Helper& helper : {Helper{TEXTSERVER_APP "/Contents/MacOS/TextServer", textserver::kCreator},
                                 Helper{UDMODULE_APP "/Contents/MacOS/UserDictionaryEJ", fourCC("ZXue")}}) {
        for (const bool killed : {false, true}) {
            SCOPED_TRACE(std::string(helper.program) + (killed ? ", user killed" : ", user quits"));
            QProcess module;
            module.setProcessEnvironment(env);
            module.setProcessChannelMode(QProcess::ForwardedChannels);
            module.start(QString::fromUtf8(helper.program), {});
            ASSERT_TRUE(module.waitForStarted());
            const auto registered = waitForRegistration(helper.creator, typeApplication, {std::chrono::milliseconds(50), 200});
            ASSERT_TRUE(registered);

            // A user of its own process (this test sends nothing, or it would be one).
            QProcess user;
            user.setProcessEnvironment(env);
            // With "60000" the user outlasts the checks until it is killed; with "0" it leaves by
            // itself after its ping.
            user.start(testpeers::sendProgram(), {"--stay", killed ? "60000" : "0", QString::number(registered->pid),
                                                  "aevt", "ping"});
            ASSERT_TRUE(user.waitForStarted());
            if (killed) {
                ASSERT_FALSE(module.waitForFinished(1500));  // well past the linger: it stays
                // On Unix this sends SIGKILL, so the user cannot announce that it is leaving and
                // the helper has to notice on its own.
                user.kill();
            }
            ASSERT_TRUE(user.waitForFinished(10000));
            EXPECT_TRUE(module.waitForFinished(15000));
            EXPECT_EQ(module.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(module.exitCode(), 0);
            // The EXPECTs above let the test go on, so a helper that failed to end is removed
            // here; otherwise the next round could find its registration.
            if (module.state() != QProcess::NotRunning) {
                module.kill();
                module.waitForFinished();
            }
        }
    }
}

}  // namespace
