// Handkit as a user meets it: the program started, quit and started again with the same home,
// a second copy started while the first runs, and the clock texts read on screen.
#include "apps/handkit/core/WCLControll.h"

#include "platform/PropertyList.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/SpinUntil.h"

#include "QStringPrinter.h"
#include "ViewSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace handkit {
namespace {

using messaging::fourCC;

const QString kProgram = QStringLiteral(HANDKIT_BUNDLE "/Contents/MacOS/Handkit");

// One home and one runtime folder, as one user's session has; each start is a real program.
class HandkitSession {
public:
    HandkitSession() {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("HOME", home_.path());
        env_.insert("XDG_RUNTIME_DIR", runtime_.path());
        env_.insert("QT_QPA_PLATFORM", "offscreen");
    }
    std::unique_ptr<QProcess> start() {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->start(kProgram, {});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    // The process registered under Handkit's code in this session, if any.
    std::optional<messaging::RegisteredProcess> registered() {
        testsupport::ScopedEnv here("XDG_RUNTIME_DIR", runtime_.path().toStdString());
        return messaging::ProcessRegistry::find(fourCC("zTL7"));
    }
    // Quits it as the desktop does and answers its exit code (-1: it did not end normally).
    int quit(QProcess& p) {
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        if (!testsupport::spinUntil([&] { return p.state() == QProcess::NotRunning; }, 20000)) return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    std::optional<platform::PlistValue> settings() const {
        return platform::tryReadPlistFile(home_.path().toStdString() +
                                          "/Library/Preferences/jp.orvantide.ZelkoEiwaChart2007.plist");
    }

private:
    QTemporaryDir home_, runtime_;
    QProcessEnvironment env_;
};

// (area, city) of the six default clocks: Tokyo, London, Cairo, New York, Los Angeles, Honolulu.
const std::vector<std::pair<int, int>> kDefaultClocks = {{5, 35}, {0, 26}, {1, 10}, {4, 34}, {4, 30}, {7, 3}};

std::vector<std::pair<int, int>> storedClocks(const platform::PlistValue& settings) {
    std::vector<std::pair<int, int>> clocks;
    if (const platform::PlistArray* rows = settings.arrayAt("WCData"))
        for (const platform::PlistValue& row : *rows)
            clocks.emplace_back(int(row.integerAt("areaIndex").value_or(-1)), int(row.integerAt("cityIndex").value_or(-1)));
    return clocks;
}

TEST(HandkitUserRoads, SecondStartWithTheSameHomeKeepsEveryCity) {
    viewtest::app();
    HandkitSession session;
    for (int run = 1; run <= 2; ++run) {
        auto handkit = session.start();
        ASSERT_TRUE(testsupport::spinUntil([&] { return session.registered().has_value(); }, 20000))
            << "start " << run << " did not come up: " << handkit->readAllStandardError().toStdString();
        ASSERT_EQ(session.quit(*handkit), 0) << "start " << run << ": " << handkit->readAllStandardError().toStdString();
        const auto settings = session.settings();
        ASSERT_TRUE(settings) << "start " << run;
        EXPECT_EQ(storedClocks(*settings), kDefaultClocks) << "start " << run;
    }
}

TEST(HandkitUserRoads, SecondCopyBringsTheFirstForwardAndEnds) {
    viewtest::app();
    HandkitSession session;
    auto first = session.start();
    ASSERT_TRUE(testsupport::spinUntil([&] { return session.registered().has_value(); }, 20000));
    const pid_t firstPid = session.registered()->pid;

    auto second = session.start();
    ASSERT_TRUE(testsupport::spinUntil([&] { return second->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    ASSERT_TRUE(session.registered());
    EXPECT_EQ(session.registered()->pid, firstPid);
    EXPECT_EQ(session.quit(*first), 0);

    // Once the first has ended, Handkit starts again as usual.
    auto third = session.start();
    ASSERT_TRUE(testsupport::spinUntil([&] { return session.registered().has_value(); }, 20000));
    EXPECT_EQ(session.registered()->pid, static_cast<pid_t>(third->processId()));
    EXPECT_EQ(session.quit(*third), 0);
}

// The clocks read "07:01 PM", not "19:01 PM": the marker goes with a 12-hour hour.
TEST(HandkitUserRoads, ClockTextsReadTheHourOnceWithItsMarker) {
    MemoryDefaults defaults;
    WCLControll clock(defaults, unlocalized, std::filesystem::path(HANDKIT_DATA_DIR) / "WCLData.plist",
                      [] { return QDateTime(QDate(2015, 7, 14), QTime(10, 1, 9), QTimeZone::utc()); },
                      QTimeZone("Asia/Tokyo"));
    clock.awake();
    ASSERT_EQ(clock.appointments().size(), 6u);
    EXPECT_TRUE(clock.appointments()[0].info.startsWith("07:01 PM\n07/14 (Tue)\n")) << clock.appointments()[0].info.toStdString();
    EXPECT_TRUE(clock.baseCityDate().endsWith("  07:01:09 PM")) << clock.baseCityDate().toStdString();
    EXPECT_TRUE(clock.appointments()[3].info.startsWith("06:01 AM\n")) << clock.appointments()[3].info.toStdString();  // New York
}

}  // namespace
}  // namespace handkit
