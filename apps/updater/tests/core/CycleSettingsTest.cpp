/*
 * Checks that the stored daemon dictionary, the settings object and the companion process stay in
 * step. A test prepares defaults, resources and server replies before it calls
 * applicationDidFinishLaunching(), because the launch itself reads the settings and may start the
 * companion or a check. Results are then read from the settings object, from the saved defaults,
 * and from the process list with the autostart file. Resetting controller_ and calling
 * controller() again stands for another launch on the same defaults.
 */
#include "apps/updater/tests/UpdaterTestSupport.h"

#include "apps/updater/core/CycleSettings.h"

#include <QDateTime>

using namespace updatertest;
using updater::CompanionControl;

namespace {

// A value that was set but not saved does not show up here, so an expectation on the result covers
// the save as well.
platform::PlistValue daemonSettings(const appkit::AppDefaults&) {
    // What another process reads: the file, not the working copy.
    appkit::AppDefaults fresh(QStringLiteral("jp.orvantide.test.OrvantideUpdater"));
    fresh.load();
    return fresh.entry(updater::kDaemonKey);
}

}  // namespace

TEST_F(UpdaterTest, FirstRunStoresTheDefaultsAndStartsTheCompanionForLogin) {
    installCompanion();
    // Taken before the launch and cut to whole seconds, so a date stored within the same second
    // still counts as not earlier.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    controller().applicationDidFinishLaunching();
    const platform::PlistValue daemon = daemonSettings(*defaults_);
    EXPECT_EQ(daemon.booleanAt("AutoCheck"), true);
    EXPECT_EQ(daemon.integerAt("Interval"), 2);
    ASSERT_NE(daemon.find("LastUpdate"), nullptr);
    EXPECT_GE(daemon.find("LastUpdate")->date().unixSeconds, double(before));
    // A first run leaves "Launch" out altogether; it is written as NO only when a dictionary was
    // already stored, as the next test shows.
    EXPECT_EQ(daemon.find("Launch"), nullptr);
    EXPECT_FALSE(controller().calledDaemon());

    const updater::CycleSettings& s = controller().settings();
    EXPECT_EQ(s.modeTag(), 1);
    EXPECT_TRUE(s.timeEnabled());
    // The index is the interval less one: the default interval 2 selects item 1.
    EXPECT_EQ(s.timeIndex(), 1);

    // The companion may not be in the process list yet when the launch returns. A pid of 0 means
    // that no such process was found.
    ASSERT_TRUE(spinUntil([] { return CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon") != 0; }));
    const pid_t companion = CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon");
    // The desktop starts it at login too, from its bundle.
    QFile entry(s.companion().autostartFile());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    EXPECT_TRUE(entry.fileName().startsWith(home_.path() + "/.config/autostart/"));
    const QString text = QString::fromUtf8(entry.readAll());
    // The path is quoted in the Exec line, so a space in the resources directory does not split it
    // into two arguments.
    EXPECT_TRUE(text.contains("Exec=\"" + resources() + "/OrvantideUpdaterDaemon.app/Contents/MacOS/OrvantideUpdaterDaemon\""))
        << text.toStdString();

    // A second start finds the settings and leaves the running companion alone.
    controller_.reset();
    controller().applicationDidFinishLaunching();
    // An equal pid shows that the process was neither stopped and replaced nor started twice.
    EXPECT_EQ(CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon"), companion);
    EXPECT_EQ(daemonSettings(*defaults_).integerAt("Interval"), 2);
    ::kill(companion, SIGTERM);
}

TEST_F(UpdaterTest, StoredLaunchMakesTheUpdaterCheckAtOnceAndIsResetToNo) {
    platform::PlistValue daemon;
    daemon["AutoCheck"] = true;
    daemon["Interval"] = 2;
    daemon["Launch"] = true;
    defaults_->set(updater::kDaemonKey, daemon);
    ASSERT_TRUE(defaults_->save());
    // The reply has to be in place before the launch, since a stored "Launch" begins the check
    // inside applicationDidFinishLaunching().
    serveVersions(serverPlist(server_, {"2.1.3", "50"}, {"2.1.3", "50"}));

    controller().applicationDidFinishLaunching();
    EXPECT_TRUE(controller().calledDaemon());
    EXPECT_EQ(daemonSettings(*defaults_).booleanAt("Launch"), false);
    ASSERT_TRUE(spinUntil([&] { return !alerts_.empty(); }));
    EXPECT_EQ(server_.requests(), 1);
    EXPECT_EQ(alerts_[0].title, tr("NormalTitle1"));

    // Without "Launch" nothing is asked, and "Launch" is stored NO all the same.
    controller_.reset();
    alerts_.clear();
    defaults_->remove(updater::kDaemonKey);
    // The local dictionary still holds the YES set at the top of the test, so it is taken out
    // before the dictionary is stored again.
    daemon.dict().erase("Launch");
    defaults_->set(updater::kDaemonKey, daemon);
    controller().applicationDidFinishLaunching();
    EXPECT_FALSE(controller().calledDaemon());
    EXPECT_EQ(daemonSettings(*defaults_).booleanAt("Launch"), false);
    // No request was begun, so none can arrive later.
    EXPECT_EQ(controller().communicationMode(), updater::AppController::Idle);
    // The count runs on from the first launch, so 1 means that this launch added nothing.
    EXPECT_EQ(server_.requests(), 1);
}

TEST_F(UpdaterTest, StoredSettingsSelectTheWindowsCellAndItem) {
    // An empty optional leaves its key out of the stored dictionary. The index follows from the
    // interval: 3 gives 2, and 0 gives -1, no item. Interval 4 gives 3 in test mode; outside it
    // there is no fourth item, so the default's index 1 is shown while 4 stays stored. With both
    // keys absent the launch stores YES and 2.
    const struct {
        const char* name;
        std::optional<bool> autoCheck;
        std::optional<int> interval;
        bool testMode;
        int modeTag, timeIndex;
        bool timeEnabled;
        std::int64_t storedInterval;
    } cases[] = {
        {"monthly", true, 3, false, 1, 2, true, 3},
        {"test interval outside test mode", true, 4, false, 1, 1, true, 4},  // shown as the second, kept
        {"test interval in test mode", true, 4, true, 1, 3, true, 4},
        {"checks off", false, 0, false, 0, -1, false, 0},
        {"nothing stored but the date", std::nullopt, std::nullopt, false, 1, 1, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller_.reset();
        // The hosts file decides on test mode at launch. The cases share one directory, so a case
        // without test mode has to remove what an earlier one wrote.
        if (c.testMode)
            writeHosts(server_.url(QString()));
        else
            QFile::remove(dir_.filePath("hosts"));
        platform::PlistValue daemon;
        // The date keeps the dictionary from being empty in the last case, which would otherwise
        // pass for a first run. Its fixed value also shows below that a launch does not replace a
        // stored date with the current time.
        daemon["LastUpdate"] = platform::PlistDate{1.6e9};
        if (c.autoCheck) daemon["AutoCheck"] = *c.autoCheck;
        if (c.interval) daemon["Interval"] = *c.interval;
        defaults_->set(updater::kDaemonKey, daemon);
        controller().applicationDidFinishLaunching();
        const updater::CycleSettings& s = controller().settings();
        EXPECT_EQ(s.modeTag(), c.modeTag);
        EXPECT_EQ(s.timeIndex(), c.timeIndex);
        EXPECT_EQ(s.timeEnabled(), c.timeEnabled);
        const platform::PlistValue stored = daemonSettings(*defaults_);
        EXPECT_EQ(stored.integerAt("Interval"), c.storedInterval);
        EXPECT_EQ(stored.booleanAt("AutoCheck"), c.autoCheck.value_or(true));
        EXPECT_EQ(stored.find("LastUpdate")->date().unixSeconds, 1.6e9);
    }
}

TEST_F(UpdaterTest, TurningChecksOffStopsExactlyTheCompanionAndOnStartsItAgain) {
    installCompanion();
    // A process whose name holds the companion's, registered first: a search of the process
    // list by substring would find it before the companion.
    const pid_t decoy = startPeer("OrvantideUpdaterDaemonHelper", "zDCY");
    controller().applicationDidFinishLaunching();  // the first run starts the companion
    ASSERT_TRUE(spinUntil([] { return CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon") != 0; }));
    const pid_t companion = CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon");
    ASSERT_NE(companion, decoy);
    updater::CycleSettings& s = controller().settings();
    ASSERT_TRUE(QFile::exists(s.companion().autostartFile()));

    // Turning checks off stores 0 but leaves the selected item alone, which is what turning them
    // on again below takes the interval from.
    s.actionCycleMode(0);
    EXPECT_EQ(daemonSettings(*defaults_).integerAt("Interval"), 0);
    EXPECT_EQ(daemonSettings(*defaults_).booleanAt("AutoCheck"), false);
    EXPECT_FALSE(s.timeEnabled());
    // The companion may take a moment to end after it is told to, so its exit is waited for.
    EXPECT_TRUE(spinUntil([&] { return !alive(companion); }, 5000));
    EXPECT_TRUE(alive(decoy));
    EXPECT_FALSE(QFile::exists(s.companion().autostartFile()));

    // On again: the interval still selected is stored, and the companion runs again.
    s.actionCycleMode(1);
    EXPECT_EQ(daemonSettings(*defaults_).integerAt("Interval"), 2);
    EXPECT_EQ(daemonSettings(*defaults_).booleanAt("AutoCheck"), true);
    EXPECT_TRUE(s.timeEnabled());
    ASSERT_TRUE(spinUntil([] { return CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon") != 0; }));
    EXPECT_TRUE(QFile::exists(s.companion().autostartFile()));

    // A new interval restarts it.
    const pid_t second = CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon");
    // The argument is the item's index, not the interval: item 0 stores interval 1.
    s.actionCycleTime(0);
    EXPECT_EQ(daemonSettings(*defaults_).integerAt("Interval"), 1);
    // There is no wait here: the old companion must be gone by the time actionCycleTime() returns,
    // so that two never run side by side.
    EXPECT_FALSE(alive(second));
    ASSERT_TRUE(spinUntil([&] {
        const pid_t now = CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon");
        return now != 0 && now != second;
    }));
    EXPECT_TRUE(alive(decoy));
    ::kill(CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon"), SIGTERM);
}

// A launch with a stored 0 selects no item, unlike turning checks off in a running updater. With
// index -1 there is no interval to take over, so the default 2 is stored and item 1 selected.
TEST_F(UpdaterTest, TurningChecksOnWithNoIntervalChosenTakesTheDefault) {
    platform::PlistValue daemon;
    daemon["AutoCheck"] = false;
    daemon["Interval"] = 0;
    defaults_->set(updater::kDaemonKey, daemon);
    controller().applicationDidFinishLaunching();
    ASSERT_EQ(controller().settings().timeIndex(), -1);
    controller().settings().actionCycleMode(1);
    EXPECT_EQ(daemonSettings(*defaults_).integerAt("Interval"), 2);
    EXPECT_EQ(controller().settings().timeIndex(), 1);
}

TEST_F(UpdaterTest, CompanionThatCannotStartIsLoggedAndTheSettingStays) {
    // No companion in the resources.
    controller().applicationDidFinishLaunching();
    const updater::CycleSettings& s = controller().settings();
    // A failed start must not leave an autostart file behind, or the desktop would try to run a
    // missing program at each login.
    EXPECT_FALSE(s.companion().start());
    EXPECT_FALSE(QFile::exists(s.companion().autostartFile()));
    EXPECT_EQ(daemonSettings(*defaults_).integerAt("Interval"), 2);
    // Stopping one that does not run does nothing.
    s.companion().stop();
}

TEST_F(UpdaterTest, KillTargetPidRefusesAProcessUnderAnotherName) {
    const pid_t other = startPeer("OrvantideUpdaterDaemonX", "zDCY");
    // The pid belongs to a live process whose name is one letter longer, so only a comparison of
    // the whole name refuses it. A pid alone is not enough to go by, as the system can give it to
    // another process later.
    EXPECT_FALSE(CompanionControl::killTargetPID(other, "OrvantideUpdaterDaemon"));
    EXPECT_EQ(CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon"), 0);
    EXPECT_TRUE(alive(other));
    // 0 is what the lookup returns when nothing runs. Passed on to kill(), it would signal the
    // caller's whole process group, here the test itself.
    EXPECT_FALSE(CompanionControl::killTargetPID(0, "OrvantideUpdaterDaemon"));
}
