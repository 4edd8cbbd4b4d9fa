// The staged editor started as the suite starts it, offscreen: its usage, its registration,
// a text handed over by another application, and its end on SIGTERM.
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"

#include "platform/appkit/AppBundle.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/support/SpinUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

using namespace editortest;

namespace {

constexpr const char* kProgram = EDITOR_APP "/Contents/MacOS/Ruvarodevuzi";

QProcessEnvironment environmentFor(const QString& home) {
    QDir().mkpath(home + "/run");
    ::chmod((home + "/run").toUtf8().constData(), 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("ORVANTIDE_ROOT", ORVANTIDE_TEST_ROOT);
    env.insert("ORVANTIDE_LAUNCH_POLL", "50:2");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return env;
}

// Sends one event with orvantide-send; its exit status.
int send(const QProcessEnvironment& env, const QStringList& arguments) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORVANTIDE_SEND), arguments);
    if (!p.waitForFinished(20000)) return -1;
    return p.exitCode();
}

// The text server module an editor launched at start-up goes with it, the last editor; one
// that registered only after the editor ended is told to quit here, so that none outlives the
// test.
void quitLateTextServer(const QProcessEnvironment& env) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && send(env, {"--timeout", "500", "ZXsv", "aevt", "quit"}) == 0) QThread::msleep(100);
}

// Reads the program's standard error until `text` shows or the wait ends.
bool waitFor(QProcess& p, QByteArray& err, const QByteArray& text, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!err.contains(text) && p.state() == QProcess::Running && t.elapsed() < ms) {
        p.waitForReadyRead(50);
        err += p.readAllStandardError();
    }
    return err.contains(text);
}

TEST(EditorAppTest, HelpDesktopEntryAndSignature) {
    QProcess p;
    p.start(QString::fromLatin1(kProgram), {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("sentence by sentence"));
    const appkit::AppBundle bundle(EDITOR_APP);
    EXPECT_EQ(bundle.signature(), messaging::fourCC("mTE8"));
    EXPECT_EQ(bundle.localizedString("HowToLock"), localized("HowToLock"));
    EXPECT_FALSE(bundle.resourcePath("transExJ", "svg").isEmpty());
    EXPECT_FALSE(bundle.resourcePath("caution", "png").isEmpty());
    EXPECT_TRUE(QFile::exists(EDITOR_APP "/Contents/Resources/Ruvarodevuzi.desktop"));
}

TEST(EditorAppTest, OpensADocumentForATextFromAnotherApplicationAndEndsOnSigterm) {
    QTemporaryDir home;
    const QProcessEnvironment env = environmentFor(home.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromLatin1(kProgram), {});
    ASSERT_TRUE(p.waitForStarted());

    // Registered under its creator code.
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return send(env, {"--no-reply", "mTE8", "misc", "zeTS", R"({"type": "TEXT", "hex": "41004200"})"}) == 0; },
        20000));
    const QString cache = home.path() + "/Library/Preferences/Orvantide/Cache";
    QByteArray err;
    EXPECT_TRUE(waitFor(p, err, (cache + "/AB").toUtf8())) << err.toStdString();
    // The name never leaves the cache folder.
    EXPECT_EQ(send(env, {"--no-reply", "mTE8", "misc", "zeTS", "../../etc/passwd"}), 0);
    EXPECT_TRUE(waitFor(p, err, (cache + "/passwd\n").toUtf8())) << err.toStdString();
    EXPECT_FALSE(err.contains("/etc/passwd\n"));
    // Each new document took its own text (neither file is there), also when the second came
    // while the first still waited for the text server module.
    for (const char* name : {"/AB", "/passwd"})
        EXPECT_TRUE(waitFor(p, err, ("read error 12:" + cache + name).toUtf8())) << err.toStdString();

    // A program that already ended has no id: kill(0) would end this whole process group.
    if (p.processId() > 0) ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    // Its registry entry went with it.
    EXPECT_NE(send(env, {"--timeout", "500", "mTE8", "misc", "zeTS", "x"}), 0);
    quitLateTextServer(env);
}

TEST(EditorAppTest, OpensTheFilesNamedOnTheCommandLine) {
    QTemporaryDir home;
    const QProcessEnvironment env = environmentFor(home.path());
    // An older document cut short after its header: its reader reports it by name.
    const QString older = home.path() + "/cut.te6";
    QFile out(older);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("\0\0\0\0\0\0\0\0\0\0\0\x05\x01", 13));
    out.close();
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromLatin1(kProgram), {older, home.path() + "/missing.zrd"});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray err;
    EXPECT_TRUE(waitFor(p, err, ("read error 14:" + older).toUtf8())) << err.toStdString();
    // A program that already ended has no id: kill(0) would end this whole process group.
    if (p.processId() > 0) ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    quitLateTextServer(env);
}

}  // namespace
