// Handkit as a user meets it: the program started, quit and started again with the same home,
// a second copy started while the first runs, its window placed and quit, and what its three
// tools show.
#include "apps/handkit/HandkitApplication.h"
#include "apps/handkit/core/AppController.h"
#include "apps/handkit/core/CLDControll.h"
#include "apps/handkit/core/CVTControll.h"
#include "apps/handkit/core/WCLControll.h"
#include "apps/handkit/views/HandkitWindow.h"
#include "apps/handkit/views/cTableView.h"

#include "framework/services/tests/MessagingTestSupport.h"
#include "platform/appkit/WindowPlacement.h"

#include "platform/PropertyList.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/SpinUntil.h"

#include "QStringPrinter.h"
#include "ViewSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

// Handkit hosted in this test program as the application hosts it, on defaults the test keeps;
// the tests that start the real program need none of it.
class HandkitUserRoads : public MessagingTest {
protected:
    void SetUp() override { viewtest::app(); }
    void TearDown() override {
        app_.reset();
        if (hosting_) MessagingTest::TearDown();
    }
    HandkitApplication& start() {
        app_.reset();
        if (!hosting_) {
            MessagingTest::SetUp();
            loadPaths();
            port_ = std::make_unique<messaging::EventPort>(fourCC("zTL7"), messaging::typeApplication,
                                                           QStringLiteral("Handkit"));
            hosting_ = true;
        }
        const std::filesystem::path home = home_.path().toStdString();
        app_ = std::make_unique<HandkitApplication>(
            HandkitApplication::Setup{defaults_, viewtest::stringTable(), std::string(HANDKIT_BUNDLE) + "/Contents/Resources",
                                      home / "Library/Preferences/jp.orvantide.ZelkoEiwaChart2007.plist"},
            *port_);
        app_->start();
        QCoreApplication::processEvents();
        return *app_;
    }
    QString text(const char* key) { return viewtest::stringTable()(QString::fromLatin1(key)); }

    bool hosting_ = false;
    MemoryDefaults defaults_;
    std::unique_ptr<HandkitApplication> app_;
};

TEST_F(HandkitUserRoads, SecondStartWithTheSameHomeKeepsEveryCity) {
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

TEST_F(HandkitUserRoads, SecondCopyBringsTheFirstForwardAndEnds) {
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
TEST_F(HandkitUserRoads, ClockTextsReadTheHourOnceWithItsMarker) {
    MemoryDefaults defaults;  // the fixture's are for the hosted application
    WCLControll clock(defaults, unlocalized, std::filesystem::path(HANDKIT_DATA_DIR) / "WCLData.plist",
                      [] { return QDateTime(QDate(2015, 7, 14), QTime(10, 1, 9), QTimeZone::utc()); },
                      QTimeZone("Asia/Tokyo"));
    clock.awake();
    ASSERT_EQ(clock.appointments().size(), 6u);
    EXPECT_TRUE(clock.appointments()[0].info.startsWith("07:01 PM\n07/14 (Tue)\n")) << clock.appointments()[0].info.toStdString();
    EXPECT_TRUE(clock.baseCityDate().endsWith("  07:01:09 PM")) << clock.baseCityDate().toStdString();
    EXPECT_TRUE(clock.appointments()[3].info.startsWith("06:01 AM\n")) << clock.appointments()[3].info.toStdString();  // New York
}

// The window opened at (0, 0) with its title bar above the screen, and a frame remembered
// there came back there: no title bar to grab, no close button. A first start leaves the
// place to the window manager; a remembered frame comes back inside the screen, and one on a
// screen that is gone is forgotten.
TEST_F(HandkitUserRoads, WindowOpensWhereItsTitleBarCanBeReached) {
    const struct {
        const char* name;
        const char* stored;  // "MyWindowFrame"; nullptr: none
        bool placedByUs;
    } cases[] = {{"first start", nullptr, false},
                 {"remembered at the top edge", "0 0 820 535", true},
                 {"remembered in the screen", "60 80 820 535", true},
                 {"remembered on a screen that is gone", "-5000 -4000 820 535", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults_ = MemoryDefaults();
        if (c.stored) defaults_.setValue("MyWindowFrame", std::string(c.stored));
        HandkitWindow& window = start().window();
        EXPECT_TRUE(appkit::titleBarReachable(window))
            << window.geometry().x() << "," << window.geometry().y();
        EXPECT_EQ(window.testAttribute(Qt::WA_Moved), c.placedByUs);
        if (c.placedByUs) {
            EXPECT_GE(window.geometry().y(), appkit::kAssumedTitleBarHeight);
        }
        // Switching tools keeps the window where it is.
        const QPoint before = window.geometry().topLeft();
        app_->shell().changeToolbar(kConverterTool);
        EXPECT_EQ(window.geometry().topLeft(), before);
        EXPECT_TRUE(appkit::titleBarReachable(window));
    }
    EXPECT_TRUE(viewtest::savePicture(app_->window(), "handkit-user-roads-window.png"));
}

// Only Alt+F4 ended Handkit: no menu item, no Ctrl+Q.
TEST_F(HandkitUserRoads, QuitsFromItsMenuAndWithCtrlQ) {
    HandkitWindow& window = start().window();
    QAction* quit = nullptr;
    for (QAction* menu : window.menuBar()->actions())
        if (menu->menu())
            for (QAction* item : menu->menu()->actions())
                if (item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Q)) quit = item;
    ASSERT_TRUE(quit) << "no menu item with Ctrl+Q";
    EXPECT_EQ(quit->text(), text("QuitItem"));

    bool ended = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [&] { ended = true; });
    QTimer::singleShot(0, &window, [&window] {
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(2); });  // never reached when it works
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ended);
}

// The converter showed 40468564.223999999464 cm² for an acre and tsubo and gallons a little off:
// exact factors, and amounts rounded to what they are measured to.
TEST_F(HandkitUserRoads, ConverterShowsExactRoundedAmounts) {
    CVTControll& converter = start().converter();
    const struct {
        int category, unit;
        const char* input;
        int result;
        const char* expected;
    } cases[] = {
        {kArea, 7, "1", 0, "40468564.224"},   // acre → cm²
        {kArea, 8, "1", 1, "3.30578512397"},  // tsubo → m²: 400/121
        {kArea, 1, "1", 8, "0.3025"},         // m² → tsubo
        {kCapacity, 7, "1", 2, "3.785411784"},  // US gallon → litre
        {kCapacity, 2, "1", 7, "0.264172052358"},
        {kLength, 8, "1", 0, "30.303030303"},   // shaku → cm: 10/33 m
    };
    for (const auto& c : cases) {
        converter.changeCategory(c.category);
        converter.changeUnit(c.unit);
        converter.setInputText(QString::fromLatin1(c.input));
        converter.doConvert();
        EXPECT_EQ(converter.results()[std::size_t(c.result)], c.expected) << c.category << "/" << c.unit;
    }
}

// The world clock had no 24-hour form and its search box no label; a holiday's name showed
// only in the drawer a double-click opens.
TEST_F(HandkitUserRoads, ClockAndCalendarSayWhatTheyShow) {
    HandkitApplication& app = start();
    app.shell().changeToolbar(kWorldClockTool);
    QCheckBox* hours = nullptr;
    for (QCheckBox* box : app.window().findChildren<QCheckBox*>())
        if (box->text() == text("wcl24Hour")) hours = box;
    ASSERT_TRUE(hours) << "no 24-hour choice";
    hours->click();
    ASSERT_FALSE(app.worldClock().appointments().empty());
    const QString row = app.worldClock().appointments()[0].info;
    EXPECT_FALSE(row.contains("AM") || row.contains("PM")) << row.toStdString();
    EXPECT_TRUE(QRegularExpression("^[0-2][0-9]:[0-5][0-9]\n").match(row).hasMatch()) << row.toStdString();
    EXPECT_EQ(defaults_.value("WC24Hour")->boolean(), true);

    app.worldClock().openDrawer();
    QComboBox* search = nullptr;
    for (QComboBox* box : app.window().findChildren<QComboBox*>())
        if (box->isEditable() && box->isVisible()) search = box;
    ASSERT_TRUE(search);
    bool labelled = false;
    for (QLabel* label : app.window().findChildren<QLabel*>())
        labelled = labelled || (label->buddy() == search && !label->text().isEmpty() && label->isVisible());
    EXPECT_TRUE(labelled) << "the city search has no label";
    EXPECT_TRUE(viewtest::savePicture(app.window(), "handkit-user-roads-clock.png"));

    // July 2015 in Japan: one click on Marine Day (Monday 20th) names it.
    app.shell().selectToolbarAction(kCalendarTool);
    app.calendar().setCountryIndex(0);
    app.calendar().setYearIndex(2015 - 1950);
    app.calendar().setMonthIndex(6);
    cTableView* grid = app.window().findChild<cTableView*>();
    ASSERT_TRUE(grid);
    const QRect cell = grid->visualRect(grid->model()->index(3, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(app.calendar().drawer().open);
    QLabel* day = app.window().findChild<QLabel*>(QStringLiteral("selectedDay"));
    ASSERT_TRUE(day) << "nothing under the calendar names the selected day";
    EXPECT_TRUE(day->isVisible());
    EXPECT_TRUE(day->text().contains(text("Marine Day"))) << day->text().toStdString();
    EXPECT_EQ(grid->item(3, 1)->toolTip(), text("Marine Day"));
    EXPECT_TRUE(viewtest::savePicture(app.window(), "handkit-user-roads-holiday.png"));
}

}  // namespace
}  // namespace handkit
