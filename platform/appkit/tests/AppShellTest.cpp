#include "AppkitTestSupport.h"

#include "platform/PropertyList.h"
#include "platform/appkit/AppLifecycle.h"
#include "platform/messaging/EventPort.h"

#include <QTimer>

#include <csignal>
#include <filesystem>

using namespace messaging;

namespace {

class AppShellTest : public ChildTest {};

// Sends a 'test' event to the probe and waits for the reply.
AppleEvent ask(pid_t probe, const char (&id)[5], const QString& text = {}) {
    AppleEvent event{fourCC("test"), fourCC(id), {}};
    if (!text.isNull()) event.setParam(keyDirectObject, Descriptor::utf8(text));
    AppleEvent reply;
    EXPECT_EQ(sendAppleEvent(probe, event, SendMode::WaitReply, 10000, &reply), kNoErr);
    return reply;
}

}  // namespace

TEST_F(AppShellTest, HelpPrintsUsageWithoutTouchingTheWindowSystem) {
    // A window system that cannot be reached would end the program if it were touched.
    const Run r = run(kProbeProgram, {"--help"}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":99999"}});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Usage: AppkitProbe [options]\nStands in for an application")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("'zPRB'"));
    EXPECT_TRUE(r.out.contains(appkit::kLaunchPollVariable));
    EXPECT_FALSE(ProcessRegistry::find(fourCC("zPRB")));
}

TEST_F(AppShellTest, QuitsCleanlyOnTheQuitEventAndOnSigterm) {
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "quit event");
        QProcess& probe = start(kProbeProgram);
        const auto entry = awaitRegistration("zPRB");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->pid, probe.processId());
        EXPECT_EQ(entry->name, "AppkitProbe");
        EXPECT_EQ(ask(entry->pid, "ping").param(keyDirectObject)->toString(), "pong");

        if (bySignal) {
            ::kill(entry->pid, SIGTERM);
        } else {
            const AppleEvent quit{appkit::kCoreEventClass, appkit::kQuitEvent, {}};
            EXPECT_EQ(sendAppleEvent(entry->pid, quit, SendMode::WaitReply, 10000), kNoErr);
        }
        ASSERT_TRUE(spinUntil([&] { return probe.state() == QProcess::NotRunning; }));
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();

        // Its registry entry and socket are gone, and what it stored as it quit was saved.
        EXPECT_FALSE(ProcessRegistry::find(fourCC("zPRB")));
        EXPECT_FALSE(std::filesystem::exists(ProcessRegistry::directory() / (std::to_string(entry->pid) + ".plist")));
        EXPECT_FALSE(std::filesystem::exists(entry->socket));
        const auto defaults = platform::tryReadPlistFile(
            home_.path().toStdString() + "/Library/Preferences/jp.orvantide.AppkitProbe.plist");
        ASSERT_TRUE(defaults);
        EXPECT_EQ(defaults->stringAt("Quit"), "clean");
        std::filesystem::remove(home_.path().toStdString() + "/Library/Preferences/jp.orvantide.AppkitProbe.plist");
    }
}

TEST_F(AppShellTest, LaunchWaitGivesUpAfterTheConfiguredLooksWhileEventsAreServed) {
    // Six looks 300 ms apart: 1.5 s from the first look to the last; the suite's own default
    // would wait a minute.
    start(kProbeProgram, {}, {{appkit::kLaunchPollVariable, "300:6"}});
    const auto probe = awaitRegistration("zPRB");
    ASSERT_TRUE(probe);

    // The probe looks for an application that never comes, asked from another process...
    QProcess& waiting = start(testpeers::sendProgram(), {"zPRB", "test", "wait", "{\"utf8\": \"zNON\"}"});
    // ...and answers events meanwhile: a ping is answered while the look is under way.
    ASSERT_TRUE(spinUntil([&] {
        const AppleEvent reply = ask(probe->pid, "ping");
        const Descriptor* pong = reply.param(keyDirectObject);
        const Descriptor* looks = reply.param(fourCC("wait"));
        return pong && pong->toString() == "pong" && looks && looks->toInteger() == 1;
    }));
    EXPECT_EQ(waiting.state(), QProcess::Running);

    ASSERT_TRUE(spinUntil([&] { return waiting.state() == QProcess::NotRunning; }));
    EXPECT_EQ(waiting.exitCode(), 0) << waiting.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(waiting.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "0");  // not found
    ASSERT_TRUE(lines[1].startsWith("time="));
    const int ms = lines[1].mid(5).toInt();
    EXPECT_GE(ms, 1350);  // the event loop's timers may fire up to 5% early
    EXPECT_LT(ms, 20000);
}

TEST(AppLifecycle, LaunchPollingText) {
    const auto polling = appkit::parseLaunchPolling(" 50:4 ");
    ASSERT_TRUE(polling);
    EXPECT_EQ(polling->interval, std::chrono::milliseconds(50));
    EXPECT_EQ(polling->looks, 4);
    for (const char* bad : {"", "50", "50:", ":4", "a:4", "50:b", "0:4", "50:0", "-5:4", "50:4:1", "50,4"})
        EXPECT_FALSE(appkit::parseLaunchPolling(bad)) << bad;
}

// A SIGTERM handled while events are served before the application's own loop has started (a
// launch that waits, say) still ends that loop as soon as it starts, instead of being lost.
TEST(AppLifecycle, ATerminationBeforeTheLoopEndsItWhenItStarts) {
    testsupport::testApplication<QCoreApplication>();
    appkit::quitOnTerminationSignals();
    ::raise(SIGTERM);
    // The signal's byte is read here, outside the application's loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Were the request lost, only this would end the loop.
    QTimer::singleShot(10000, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
    EXPECT_EQ(appkit::execUntilQuit(), 0);
}
