/*
 * Checks the clock face cell: how clicks, drags and assigned values move its time, and where its
 * hands are drawn. The tests that move the time wrap a cell in Clock, start it at a fixed UTC time
 * and read the result back as HH:mm text. The calls in a test act on one cell, so an expectation
 * depends on the time the call before it left. The geometry test needs no cell, just a frame and a
 * time.
 */
#include "apps/handkit/core/ClockCell.h"

#include "apps/handkit/tests/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <stdexcept>

namespace handkit {
namespace {

QDateTime at(int hour, int minute, QDate date = QDate(2015, 7, 14)) {
    return QDateTime(date, QTime(hour, minute), QTimeZone::utc());
}

// A clock set to a time, counting the changes it announces.
struct Clock {
    explicit Clock(const QDateTime& time) {
        // The time is set before the signal is connected, so the starting time is not counted in
        // changes.
        cell.setTime(time);
        QObject::connect(&cell, &ClockCell::timeChanged, [this](const QDateTime&) { ++changes; });
    }
    QString hhmm() const { return cell.time().toString(QStringLiteral("HH:mm")); }
    ClockCell cell;
    int changes = 0;
};

TEST(ClockCell, DayRunsFromSixToSeventeen) {
    const struct { int hour, minute; bool day; } cases[] = {{5, 59, false}, {6, 0, true}, {17, 59, true}, {18, 0, false}, {0, 0, false}};
    for (const auto& c : cases) {
        Clock clock(at(c.hour, c.minute));
        EXPECT_EQ(clock.cell.isDayTime(), c.day) << c.hour << ":" << c.minute;
    }
}

TEST(ClockCell, TimeMovesByCalendarArithmetic) {
    Clock clock(at(23, 50));
    clock.cell.toggleAmPm();
    // Twelve hours are added rather than the halves of one day swapped: 23:50 on the 14th becomes
    // 11:50 on the 15th.
    EXPECT_EQ(clock.cell.time(), at(11, 50, QDate(2015, 7, 15)));

    // An hour of -1 keeps the current hour and sets the minute.
    clock.cell.setHour(-1, 30);
    EXPECT_EQ(clock.hhmm(), "11:30");
    clock.cell.takeHourValueFrom(7);
    EXPECT_EQ(clock.hhmm(), "07:30");
    clock.cell.moveLeft(false);
    EXPECT_EQ(clock.hhmm(), "07:29");
    // With true the step is a quarter of an hour instead of a minute: 07:29 becomes 07:44.
    clock.cell.moveRight(true);
    EXPECT_EQ(clock.hhmm(), "07:44");
    clock.cell.performClick();
    EXPECT_EQ(clock.hhmm(), "19:44");
    EXPECT_EQ(clock.changes, 6);

    clock.cell.setTime(clock.cell.time());  // the same time: no action
    // An invalid time is ignored as well, so the count stays at the six moves made above.
    clock.cell.setTime(QDateTime());
    EXPECT_EQ(clock.changes, 6);
}

// The hour hand covers 720 minutes in 360 degrees, so 95 degrees is 190 minutes, or 3:10, and a
// start at 14:20 makes that 15:10. 359.9 degrees is 719.8 minutes; the fraction is dropped, which
// keeps 23:59 from rolling over to twelve.
TEST(ClockCell, HourHandAngleKeepsTheHalfOfTheDay) {
    const struct { int hour, minute; double angle; const char* expected; } cases[] = {
        {14, 20, 95, "15:10"}, {9, 0, 95, "03:10"}, {12, 0, 0, "12:00"}, {23, 59, 359.9, "23:59"}};
    for (const auto& c : cases) {
        Clock clock(at(c.hour, c.minute));
        clock.cell.setHourHandByAngleFromNorth(c.angle);
        EXPECT_EQ(clock.hhmm(), c.expected) << c.angle;
    }
}

TEST(ClockCell, ObjectValueTakesDatesAndTwelveHourText) {
    Clock clock(at(9, 0));
    clock.cell.setObjectValue(QStringLiteral("08:15 PM"));
    EXPECT_EQ(clock.hhmm(), "20:15");
    EXPECT_EQ(clock.cell.stringValue(), "08:15 PM");
    clock.cell.setObjectValue(QVariant(at(6, 5)));
    EXPECT_EQ(clock.hhmm(), "06:05");
    try {
        clock.cell.setObjectValue(QVariant(42));
        FAIL() << "a number was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "setObjectValue: Invalid object 42");
    }
}

TEST(ClockCell, PressBeyondNineTenthsOfTheRadiusTogglesAmPm) {
    const QRectF frame(0, 0, 100, 100);  // centre (50, 50), radius 50
    Clock clock(at(10, 0));
    clock.cell.trackPress(QPointF(50, 50), frame);
    clock.cell.trackPress(QPointF(50, 6), frame);  // 44 from the centre
    EXPECT_EQ(clock.hhmm(), "10:00");
    clock.cell.trackPress(QPointF(50, 4), frame);  // 46: the outer tenth
    EXPECT_EQ(clock.hhmm(), "22:00");
    // This press is 100 from the centre, so it counts as beyond the ring and toggles back.
    clock.cell.trackPress(QPointF(150, 50), frame);  // outside the frame
    EXPECT_EQ(clock.hhmm(), "10:00");
}

TEST(ClockCell, DragSetsTheHourHandByItsAngle) {
    const QRectF frame(0, 0, 100, 100);
    Clock clock(at(14, 0));
    clock.cell.trackDrag(QPointF(90, 50), frame);  // three o'clock
    EXPECT_EQ(clock.hhmm(), "15:00");
    clock.cell.trackDrag(QPointF(50, 90), frame);  // six o'clock
    EXPECT_EQ(clock.hhmm(), "18:00");
    clock.cell.trackDrag(QPointF(10, 50), frame);  // nine o'clock
    EXPECT_EQ(clock.hhmm(), "21:00");
}

TEST(ClockCell, WideFrameDrawsInTheSquareAtItsOrigin) {
    const ClockGeometry g = ClockCell::geometry(QRectF(10, 20, 300, 100), at(3, 0));
    EXPECT_EQ(g.face, QRectF(10, 20, 100, 100));
    EXPECT_EQ(g.centre, QPointF(60, 70));
    // The minute hand points up (0.8 r), the hour hand right (0.6 r); both start 0.1 r back.
    EXPECT_NEAR(g.minuteHand.p2().y(), 70 - 40, 1e-9);
    EXPECT_NEAR(g.minuteHand.p1().y(), 70 + 5, 1e-9);
    EXPECT_NEAR(g.hourHand.p2().x(), 60 + 30, 1e-9);
    EXPECT_NEAR(g.hourHand.p2().y(), 70, 1e-9);
}

}  // namespace
}  // namespace handkit
