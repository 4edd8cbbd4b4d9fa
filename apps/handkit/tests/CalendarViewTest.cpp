/*
 * Tests the calendar at two levels. The first test sends mouse events to a shown view and checks
 * that the controller, the table cell and the drawer follow; the second needs no window and asks
 * the holiday rules about day after day, looking up each name they give in the string table.
 */
#include "apps/handkit/core/CLDControll.h"
#include "apps/handkit/core/HolidayRules.h"
#include "apps/handkit/views/CLDView.h"
#include "apps/handkit/views/cTableView.h"

#include "ViewSupport.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace handkit {
namespace {

TEST(CalendarView, ClicksSelectAndEditAUserHolidayInTheDrawer) {
    viewtest::app();
    QTemporaryDir home;
    const std::filesystem::path dir = home.path().toStdString();
    MemoryDefaults defaults;
    // The fixed date puts the calendar in May 2015. The 1st is a Friday, so with Sunday as column
    // 0 the first row ends on the 2nd, and the 5th lands in row 1, column 2.
    CLDControll controller(defaults, viewtest::stringTable(), [] { return QDate(2015, 5, 12); }, dir / "prefs.plist",
                           dir / "none.txt");
    controller.awake();
    CLDView view(controller, viewtest::stringTable(), HANDKIT_FACES_DIR);
    view.resize(820, 460);
    view.show();
    EXPECT_FALSE(view.infoDrawer()->isVisible());

    // Tuesday 5 May 2015, Childlen's Day: row 1, column "tue".
    cTableView* table = view.calendarTable();
    const QRect cell = table->visualRect(table->model()->index(1, 2));
    // visualRect answers in viewport coordinates, so the click has to go to the viewport and not
    // to the table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(controller.selectedRow(), 1);
    EXPECT_EQ(controller.selectedColumn(), 2);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(view.infoDrawer()->isVisible());
    EXPECT_FALSE(view.userField()->isReadOnly());

    view.userField()->setPlainText(QStringLiteral("Family day"));
    controller.ipAdd();
    EXPECT_EQ(controller.dayAt(1, 2)->textColor, "green");
    EXPECT_EQ(table->item(1, 2)->text(), "5\n\n★ 祝");
    // QColor compares 16-bit channels: 0.5 is stored as 32768, while the named colour "green" (128
    // of 255) gives 32896 and would not be equal.
    EXPECT_EQ(table->item(1, 2)->foreground().color(), QColor::fromRgbF(0.0f, 0.5f, 0.0f));
    EXPECT_TRUE(view.userField()->isReadOnly());
    EXPECT_TRUE(viewtest::savePicture(view, "handkit-calendar.png"));
}

// Every holiday name the rules give for Japan and the countries named by key has a text.
TEST(CalendarStrings, EveryHolidayKeyHasAText) {
    const Localizer table = viewtest::stringTable();
    const auto check = [&](int country, const QDate& from, const QDate& to) {
        for (QDate day = from; day <= to; day = day.addDays(1)) {
            QString name;
            // The rules write a string table key into the name, not a text to show.
            if (isPublicHoliday(country, day, name)) {
                EXPECT_FALSE(table(name).isEmpty()) << name.toStdString() << " " << day.toString(Qt::ISODate).toStdString();
            }
        }
    };
    // The long span for Japan also meets holidays that exist in some years only; the other
    // countries are checked for one year.
    check(kJapan, QDate(1950, 1, 1), QDate(2030, 12, 31));
    // Relies on the country constants being consecutive from kKorea to kRussia; one placed outside
    // that range would not be checked.
    for (int country = kKorea; country <= kRussia; ++country)
        check(country, QDate(2015, 1, 1), QDate(2015, 12, 31));
}

}  // namespace
}  // namespace handkit
