/*
 * These tests drive AppController on in-memory defaults, first alone with its signals caught in
 * lambdas, then wired to a CLDControll and a HandkitWindow. A tool goes by a numeric tag in
 * signals and by an identifier string in the defaults. Slots are connected before awake(), because
 * awake() itself announces the restored tool. The window test then follows one request through
 * title, size, drawer and stored frame.
 */
#include "apps/handkit/core/AppController.h"
#include "apps/handkit/core/CLDControll.h"
#include "apps/handkit/views/CLDView.h"
#include "apps/handkit/views/HandkitWindow.h"

#include "QStringPrinter.h"
#include "ViewSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>

namespace handkit {
namespace {

TEST(AppController, RestoresTheLastToolOrTheCalendar) {
    // An unknown identifier and a missing one both fall back to tag 0.
    const struct { const char* stored; int tag; } cases[] = {{"WCK", 2}, {"CVT", 1}, {"CLD", 0}, {"XYZ", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        MemoryDefaults defaults;
        if (c.stored)
            defaults.setValue("ToolbarTag", c.stored);
        AppController shell(defaults);
        std::vector<int> selected;
        QObject::connect(&shell, &AppController::toolSelected, [&](int tag) { selected.push_back(tag); });
        shell.awake();
        // Comparing the whole list also proves that awake() announces the tool exactly once.
        EXPECT_EQ(selected, std::vector<int>{c.tag}) << (c.stored ? c.stored : "nothing");
        // The fallback is written back too: after awake(), "XYZ" has been replaced by the
        // identifier of tool 0.
        EXPECT_EQ(*defaults.value("ToolbarTag"), platform::PlistValue(kHandkitTools[static_cast<std::size_t>(c.tag)].identifier));
    }
}

TEST(AppController, RoutesRequestsToTheirToolWithTrimmedText) {
    MemoryDefaults defaults;
    AppController shell(defaults);
    shell.awake();
    QStringList events;
    QObject::connect(&shell, &AppController::toolSelected, [&](int tag) { events << QStringLiteral("tool %1").arg(tag); });
    QObject::connect(&shell, &AppController::doConvertRequested, [&](const QString& text) { events << "convert " + text; });
    QObject::connect(&shell, &AppController::searchCityRequested, [&](const QString& text) { events << "city " + text; });

    // Requests name the world clock "WCL", while the stored value that restores tag 2 is "WCK".
    shell.routeRequest(QStringLiteral("WCL"), QStringLiteral(" Tokyo\n"));
    shell.routeRequest(QStringLiteral("CVT"), QStringLiteral("\t12.5 \r\n"));
    shell.routeRequest(QStringLiteral("ZXzm"), QStringLiteral("ignored"));
    // The tool is selected before its text is delivered. The unknown code adds no event, so the
    // title and the stored tool below are still the converter's.
    EXPECT_EQ(events, (QStringList{"tool 2", "city Tokyo", "tool 1", "convert 12.5"}));
    EXPECT_EQ(shell.windowTitleKey(), "ConverterPROTab");
    EXPECT_EQ(*defaults.value("ToolbarTag"), platform::PlistValue("CVT"));
}

TEST(AppController, WindowFrameIsStoredAndReadBack) {
    MemoryDefaults defaults;
    AppController shell(defaults);
    EXPECT_FALSE(shell.storedFrame());
    shell.windowDidMove(QRect(40, 60, 820, 500));
    EXPECT_EQ(shell.storedFrame(), QRect(40, 60, 820, 500));
    defaults.setValue("MyWindowFrame", "40 60 wide");
    EXPECT_FALSE(shell.storedFrame());
    // The corner (40, 60) is kept and the old size dropped: the width is the tool's 500, the
    // height its 300 plus the extra 50.
    EXPECT_EQ(AppController::frameForTool(QRect(40, 60, 820, 500), QSize(500, 300), 50), QRect(40, 60, 500, 350));
}

TEST(HandkitWindow, ToolbarSwitchesToolTitleAndSize) {
    viewtest::app();
    QTemporaryDir home;
    const std::filesystem::path dir = home.path().toStdString();
    MemoryDefaults defaults;
    AppController shell(defaults);
    CLDControll calendar(defaults, viewtest::stringTable(), [] { return QDate(2019, 5, 7); }, dir / "prefs.plist",
                         dir / "none.txt");
    calendar.awake();
    // The emitted tag becomes doCloseDrawer's argument, which is how leaving the calendar closes
    // its drawer.
    QObject::connect(&shell, &AppController::toolSelected, &calendar, &CLDControll::doCloseDrawer);
    auto* converter = new QLabel(QStringLiteral("converter"));
    converter->setFixedSize(400, 300);
    auto* worldClock = new QLabel(QStringLiteral("world clock"));
    worldClock->setFixedSize(500, 350);
    // The widgets stand in tag order, so tag 2 must find worldClock in third place.
    HandkitWindow window(shell, viewtest::stringTable(), {new CLDView(calendar, viewtest::stringTable(), HANDKIT_FACES_DIR), converter, worldClock},
                         HANDKIT_FACES_DIR);
    shell.awake();
    window.show();
    EXPECT_EQ(window.windowTitle(), "祝日カレンダー");

    calendar.openUserHolidayWindow();
    EXPECT_TRUE(viewtest::savePicture(window, "handkit-window.png"));

    const QPoint topLeft = window.geometry().topLeft();
    shell.routeRequest(QStringLiteral("WCL"), QStringLiteral("Tokyo"));
    EXPECT_EQ(window.currentTool(), worldClock);
    EXPECT_EQ(window.windowTitle(), "世界時計");
    EXPECT_EQ(window.geometry().topLeft(), topLeft);
    // The central widget is measured, not the window, whose height may include more than the tool.
    EXPECT_EQ(window.centralWidget()->height(), 350);
    EXPECT_FALSE(calendar.drawer().open);

    // A moved window's frame is stored at once and the next window starts there.
    window.move(topLeft + QPoint(30, 20));
    ASSERT_TRUE(shell.storedFrame());
    EXPECT_EQ(shell.storedFrame(), window.geometry());
    HandkitWindow next(shell, viewtest::stringTable(), {new QLabel, new QLabel, new QLabel});
    EXPECT_EQ(next.geometry().topLeft(), window.geometry().topLeft());
}

}  // namespace
}  // namespace handkit
