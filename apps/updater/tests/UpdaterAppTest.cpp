// The staged OrvantideUpdater and its companion, started offscreen as the desktop starts them,
// from a copy of the bundle with a "hosts" file beside it naming a local web server.
#include "UpdaterTestSupport.h"

#include "apps/updater/core/CompanionControl.h"
#include "apps/updater/core/UpdaterCompanion.h"

#include "platform/Paths.h"
#include "platform/appkit/AppBundle.h"
#include "platform/testing/support/ScopedEnv.h"

#include <QDateTime>
#include <QProcess>

#include <filesystem>

using namespace updatertest;
using messaging::fourCC;
using updater::CompanionControl;

namespace {

// The name the companion registers under. The tests look for it in the process registry, because
// the updater starts the companion detached and no QProcess of theirs stands for it.
constexpr const char* kCompanion = "OrvantideUpdaterDaemon";

// Runs the built programs as separate processes, so a test sees only what they leave outside
// themselves: their registration, the settings file, the server's request count, their output and
// exit codes.
class StagedUpdater : public UpdaterEnvironment {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ::unsetenv("XDG_CONFIG_HOME");
        messaging::setLaunchPolling({std::chrono::milliseconds(50), 200});
        bundle_ = dir_.filePath("OrvantideUpdater.app");
        // The bundle is a folder tree; without the recursive option only the files lying directly
        // in its top folder would be copied.
        std::filesystem::copy(UPDATER_BUNDLE, bundle_.toStdString(), std::filesystem::copy_options::recursive);
        // Lies beside the copied bundle and must exist before a test starts the updater, or that
        // process would not ask the local server.
        writeFile(dir_.filePath("hosts"), server_.url(QString()).toUtf8() + "\n");
    }
    // A companion started by the updater is no child of the test and would outlive it, so it is
    // ended through the registry. The polling set in SetUp belongs to the whole test program and
    // is put back for the tests that follow.
    void TearDown() override {
        endRegisteredProcesses();
        messaging::setLaunchPolling({});
    }

    QString program() const { return bundle_ + "/Contents/MacOS/OrvantideUpdater"; }
    QString companionProgram() const {
        return bundle_ + "/Contents/Resources/OrvantideUpdaterDaemon.app/Contents/MacOS/OrvantideUpdaterDaemon";
    }
    // The updater's "Daemon" settings as stored.
    static platform::PlistValue storedSettings() {
        // A new object reads the file at each call, because the writer is another process and a
        // kept object would go on showing its first reading.
        appkit::AppDefaults d(QStringLiteral("jp.orvantide.OrvantideUpdater"));
        d.load();
        return d.entry(updater::kDaemonKey);
    }
    static void storeSettings(const platform::PlistValue& daemon) {
        appkit::AppDefaults d(QStringLiteral("jp.orvantide.OrvantideUpdater"));
        d.load();
        d.set(updater::kDaemonKey, daemon);
        // A failed ASSERT leaves only this helper: the test calling it runs on with the failure
        // recorded.
        ASSERT_TRUE(d.save());
    }
    // Gives 0 while nothing is registered under the name, which is what the waits below compare
    // with.
    static pid_t registered(const char* name) { return CompanionControl::pidLaunchedApplication(name); }

    QString bundle_;
};

}  // namespace

TEST_F(StagedUpdater, BundleHoldsItsDesktopEntryAndCompanionAndAnswersHelp) {
    QProcess help;
    help.start(program(), {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString usage = QString::fromUtf8(help.readAllStandardOutput());
    EXPECT_TRUE(usage.contains("'mZU8'")) << usage.toStdString();
    EXPECT_TRUE(usage.contains("\"daemon\""));

    const appkit::AppBundle bundle(bundle_.toStdString());
    EXPECT_EQ(bundle.signature(), fourCC("mZU8"));
    EXPECT_EQ(bundle.info().stringAt("Daemon"), "OrvantideUpdaterDaemon.app");
    EXPECT_FALSE(bundle.resourcePath("OrvantideUpdater", "desktop").isNull());
    // Here the companion is found through the bundle's "Daemon" entry, and the resulting path must
    // agree with the one companionProgram() builds by hand.
    const CompanionControl companion = CompanionControl::forUpdater(bundle);
    EXPECT_EQ(companion.path(), bundle_ + "/Contents/Resources/OrvantideUpdaterDaemon.app");
    EXPECT_EQ(companion.processName(), kCompanion);
    EXPECT_TRUE(QFileInfo(companionProgram()).isExecutable());
    // The general edition's updater carries its companion too.
    const QString general = QString::fromStdString(
        (platform::installationRoot() / "Applications/ZelkoEiwa.localized/OrvantideUpdater.app").string());
    EXPECT_EQ(appkit::AppBundle(general.toStdString()).signature(), fourCC("zZU8"));
    EXPECT_TRUE(QFileInfo(general + "/Contents/Resources/OrvantideUpdaterDaemon.app/Contents/MacOS/"
                                    "OrvantideUpdaterDaemon").isExecutable());
}

// Starts from a home without updater settings, so the values read below are those the updater
// chooses itself: checks on, with interval tag 2, which is a week.
TEST_F(StagedUpdater, FirstStartStoresTheSettingsStartsTheCompanionAndEndsOnSigterm) {
    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(program(), {"daemon"});  // the argument changes nothing
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_TRUE(messaging::waitForRegistration(fourCC("mZU8"), messaging::typeApplication));
    ASSERT_TRUE(spinUntil([] { return registered(kCompanion) != 0; }, 15000));

    // Read once and not polled, so this relies on the settings being stored before the companion
    // registers. The login item below may come later and is waited for.
    const platform::PlistValue daemon = storedSettings();
    EXPECT_EQ(daemon.booleanAt("AutoCheck"), true);
    EXPECT_EQ(daemon.integerAt("Interval"), 2);
    EXPECT_NE(daemon.find("LastUpdate"), nullptr);
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(home_.path() + "/.config/autostart/OrvantideUpdaterDaemon.desktop"); }));
    EXPECT_EQ(server_.requests(), 0) << "no check without \"Launch\"";

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(spinUntil([&] { return app.state() == QProcess::NotRunning; }, 10000));
    // An unhandled SIGTERM would be reported as CrashExit, so NormalExit with code 0 shows that
    // the updater left through its own quit path.
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_NE(registered(kCompanion), 0) << "quitting the updater leaves the companion running";
}

TEST_F(StagedUpdater, CompanionSetsLaunchAndStartsTheUpdaterWhichChecksAtOnce) {
    platform::PlistValue daemon;
    daemon["AutoCheck"] = true;
    // Tag 4 is one hour and the last update is now, so by the stored settings nothing is due
    // during the test; only the one-second --period brings the check about.
    daemon["Interval"] = 4;
    daemon["LastUpdate"] = platform::PlistDate{double(QDateTime::currentSecsSinceEpoch())};
    storeSettings(daemon);
    server_.serve(QString::fromLatin1(updater::kPathZelkoEiwa2011Updater),
                  xml(serverPlist(server_, {"2.1.3", "50"}, {"2.1.3", "50"})), "text/xml");

    QProcess companion;
    // Forwards standard output alone. Standard error stays readable here, and the wait for the
    // companion's message below depends on it.
    companion.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    companion.start(companionProgram(), {"--period", "1"});
    ASSERT_TRUE(companion.waitForStarted(10000));
    ASSERT_TRUE(spinUntil([] { return registered(kCompanion) != 0; }, 10000));

    // The updater starts, checks at once, and leaves "Launch" NO.
    ASSERT_TRUE(spinUntil([&] { return server_.requests() >= 1; }, 20000));
    EXPECT_NE(registered("OrvantideUpdater"), 0);
    ASSERT_TRUE(spinUntil([] { return storedSettings().booleanAt("Launch") == false; }));
    // The companion noted its request.
    appkit::AppDefaults own(QStringLiteral("jp.orvantide.OrvantideUpdaterDaemon"));
    own.load();
    EXPECT_NE(own.value("LastCheck"), nullptr);

    // While that updater runs, the companion asks for nothing more: its next look, a second
    // later, finds the updater running and says so.
    QByteArray said;
    // The text is gathered over the rounds, since one read may end in the middle of the message.
    EXPECT_TRUE(spinUntil([&] {
        said += companion.readAllStandardError();
        return said.contains("is running: the check waits for its end");
    }, 20000)) << said.toStdString();
    // The message proves that the companion has looked again, so a count still at 1 means that it
    // held back, not that its turn had yet to come.
    EXPECT_EQ(server_.requests(), 1);
    EXPECT_NE(registered("OrvantideUpdater"), 0);
    companion.terminate();
    ASSERT_TRUE(companion.waitForFinished(5000));
    EXPECT_EQ(companion.exitCode(), 0);
}

// With checks off there is nothing to wait for: the companion ends by itself, and with code 0, as
// this is a setting and not an error.
TEST_F(StagedUpdater, CompanionEndsWhenChecksAreOff) {
    platform::PlistValue daemon;
    daemon["AutoCheck"] = false;
    daemon["Interval"] = 0;
    storeSettings(daemon);
    QProcess companion;
    companion.start(companionProgram(), {});
    ASSERT_TRUE(companion.waitForFinished(10000));
    EXPECT_EQ(companion.exitCode(), 0);
    EXPECT_EQ(server_.requests(), 0);
}

// The tags are not in order of length: 4 is the shortest period. A month counts as 30 days, and
// tags outside 1 to 4 give an empty optional, as 0 and 5 show.
TEST(UpdaterCompanion, IntervalTagsHaveTheirPeriods) {
    using namespace std::chrono_literals;
    EXPECT_EQ(updater::checkPeriod(1), 24h);
    EXPECT_EQ(updater::checkPeriod(2), 7 * 24h);
    EXPECT_EQ(updater::checkPeriod(3), 30 * 24h);
    EXPECT_EQ(updater::checkPeriod(4), 1h);
    EXPECT_FALSE(updater::checkPeriod(0));
    EXPECT_FALSE(updater::checkPeriod(5));
}

// The companion serves the user's desktop session: when the session ends (the system removes
// the user's runtime folder at logout) it ends too, instead of staying behind for ever.
TEST(UpdaterUserRoads, CompanionEndsWithTheSessionItServes) {
    // No fixture makes the application object for this test, so it is asked for before anything
    // that needs one.
    testsupport::testApplication<QApplication>();
    QTemporaryDir home, session;
    // A folder inside the temporary one, so that the test can remove it as a logout does while the
    // outer folder stays.
    const QString runtime = session.filePath("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        // HOME points to the private home only while the settings are saved; the companion gets
        // the same path through its own environment below.
        testsupport::ScopedEnv homeHere("HOME", home.path().toStdString());
        appkit::AppDefaults settings(QStringLiteral("jp.orvantide.OrvantideUpdater"));
        platform::PlistValue daemon;
        daemon["AutoCheck"] = true;
        // A week from now on: no check falls due, so the companion has nothing to do but wait and
        // its end can be put down to the session.
        daemon["Interval"] = 2;
        daemon["LastUpdate"] = platform::PlistDate{double(QDateTime::currentSecsSinceEpoch())};
        settings.set(updater::kDaemonKey, daemon);
        ASSERT_TRUE(settings.save());
    }
    QProcess companion;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime);
    // Without a display to go by, the runtime folder is the part of the session that this test
    // controls.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    companion.setProcessEnvironment(env);
    companion.setProcessChannelMode(QProcess::ForwardedChannels);
    companion.start(QStringLiteral(UPDATER_BUNDLE "/Contents/Resources/OrvantideUpdaterDaemon.app/Contents/MacOS/"
                                   "OrvantideUpdaterDaemon"),
                    {});
    ASSERT_TRUE(companion.waitForStarted(10000));
    {
        // The lookup runs in the test's process, which must use the companion's runtime folder to
        // find its registration.
        testsupport::ScopedEnv runtimeHere("XDG_RUNTIME_DIR", runtime.toStdString());
        // The daemon's main() sets up its SessionWatch before it opens the event port, so once it
        // is registered the removal below cannot come too early to be noticed.
        ASSERT_TRUE(spinUntil([] { return CompanionControl::pidLaunchedApplication(kCompanion) != 0; }, 10000));
    }
    ASSERT_EQ(companion.state(), QProcess::Running);

    ASSERT_TRUE(QDir(runtime).removeRecursively());
    EXPECT_TRUE(spinUntil([&] { return companion.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(companion.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(companion.exitCode(), 0);
    // Reached even when the wait above fails, because that is an EXPECT; a companion that stayed
    // behind is then killed.
    if (companion.state() != QProcess::NotRunning) companion.kill();
}
