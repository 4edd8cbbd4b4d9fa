/*
 * Fixed times make the texts and pixels of the world clock's widgets predictable. The first test
 * goes both ways between WCKView and its controller: a row selected in the table reaches the
 * controller, and a search made on the controller opens the view's drawer. The second works a
 * ClockControl alone, reading its face from grabbed images and its time from its cell.
 */
#include "apps/handkit/core/WCLControll.h"
#include "apps/handkit/views/ClockControl.h"
#include "apps/handkit/views/WCKView.h"

#include "QStringPrinter.h"
#include "ViewSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace handkit {
namespace {

const std::filesystem::path kViewCityData = std::filesystem::path(HANDKIT_DATA_DIR) / "WCLData.plist";

TEST(WorldClockView, ShowsTheRowsAndTheSearchDrawer) {
    viewtest::app();
    MemoryDefaults defaults;
    WCLControll controller(defaults, viewtest::stringTable(), kViewCityData,
                           [] { return QDateTime(QDate(2015, 7, 14), QTime(0, 5, 3), QTimeZone::utc()); },
                           QTimeZone("Asia/Tokyo"));
    controller.awake();
    const ClockFaces faces = ClockFaces::load(HANDKIT_FACES_DIR);
    ASSERT_FALSE(faces.day.isNull());
    ASSERT_FALSE(faces.night.isNull());
    WCKView view(controller, viewtest::stringTable(), faces);
    view.resize(view.sizeHint());
    view.show();
    ASSERT_EQ(view.table()->rowCount(), 6);
    EXPECT_EQ(view.table()->item(0, 2)->text(), "東京");
    // 00:05 UTC on 14 July is 20:05 on the 13th in New York (UTC-4). The last line is the distance
    // from Tokyo (UTC+9), hence -13.
    EXPECT_EQ(view.table()->item(3, 1)->text(), "08:05 PM\n07/13 (Mon)\n-13.0 時間");
    EXPECT_FALSE(view.searchDrawer()->isVisible());

    view.table()->selectRow(1);
    EXPECT_EQ(controller.selectedRow(), 1);
    EXPECT_EQ(controller.mapSearchText(), "ロンドン");

    // Latin letters find the city although the box shows its translated name.
    controller.otherAppSearch(QStringLiteral("tok"));
    EXPECT_TRUE(view.searchDrawer()->isVisible());
    EXPECT_EQ(view.searchBox()->currentText(), "東京");
    EXPECT_TRUE(viewtest::savePicture(view, "handkit-worldclock.png"));
}

TEST(ClockControl, DrawsTheDayAndNightFacesAndTakesKeys) {
    viewtest::app();
    ClockControl clock(ClockFaces::load(HANDKIT_FACES_DIR), viewtest::stringTable());
    clock.resize(96, 96);
    clock.show();
    // One minute lies between the two pictures, so the switch must fall exactly at 06:00.
    clock.cell().setTime(QDateTime(QDate(2015, 7, 14), QTime(5, 59)));
    const QImage night = clock.grab().toImage();
    clock.cell().setTime(QDateTime(QDate(2015, 7, 14), QTime(6, 0)));
    const QImage day = clock.grab().toImage();
    // The face's middle, left of the centre: dark at night, light by day.
    EXPECT_LT(qGray(night.pixel(30, 48)), 100);
    EXPECT_GT(qGray(day.pixel(30, 48)), 180);

    clock.setFocus();
    QTest::keyClick(&clock, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&clock, Qt::Key_Left);
    QTest::keyClick(&clock, Qt::Key_Space);
    // Only the sum of the three keys is checked: from 06:00 they lead 12 hours and 14 minutes on.
    EXPECT_EQ(clock.cell().time().time(), QTime(18, 14));
    // The click moves the time by twelve hours and keeps the minutes; it does not set the time
    // from the point clicked.
    QTest::mouseClick(&clock, Qt::LeftButton, {}, QPoint(48, 2));  // near the rim
    EXPECT_EQ(clock.cell().time().time(), QTime(6, 14));
    EXPECT_TRUE(viewtest::savePicture(clock, "handkit-clock.png"));
}

}  // namespace
}  // namespace handkit
