/*
 * Keeps one date-time and derives from it the hands, the day or night state and the text of a
 * clock. Typed text, key steps, presses and drags all become a difference in hours and minutes
 * that incrementHour adds; setTime alone then stores the result and announces it. Presses and
 * drags are measured against the same geometry() that places the hands, so both agree on centre
 * and radius.
 */
#include "apps/handkit/core/ClockCell.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace handkit {

ClockCell::ClockCell(QObject* parent) : QObject(parent), time_(QDateTime::currentDateTime()) {}

void ClockCell::setTime(const QDateTime& time) {
    // QDateTime compares by instant, so the same moment in another zone counts as equal and the
    // stored zone stays.
    if (!time.isValid() || time == time_)
        return;
    time_ = time;
    emit timeChanged(time_);
}

// Converted to the stored zone first, so a clock of another city keeps showing that city's time.
void ClockCell::setTimeToNow() { setTime(QDateTime::currentDateTime().toTimeZone(time_.timeZone())); }

void ClockCell::setObjectValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        setTime(value.toDateTime());
    } else if (value.typeId() == QMetaType::QString) {
        setStringValue(value.toString());
    } else {
        throw std::invalid_argument(QStringLiteral("%1 Invalid object %2")
                                        .arg(QStringLiteral("setObjectValue:"), value.toString())
                                        .toStdString());
    }
}

void ClockCell::setStringValue(const QString& text) {
    const QTime parsed = QLocale::c().toTime(text.trimmed(), QStringLiteral("hh:mm AP"));
    if (!parsed.isValid())
        return;
    setHour(parsed.hour(), parsed.minute());
}

QString ClockCell::stringValue() const { return QLocale::c().toString(time_.time(), QStringLiteral("hh:mm AP")); }

void ClockCell::incrementHour(int hours, int minutes) {
    setTime(time_.addSecs(static_cast<qint64>(hours) * 3600 + static_cast<qint64>(minutes) * 60));
}

void ClockCell::setHour(int hour, int minute) {
    const QTime now = time_.time();
    // Works by difference, so the seconds survive: from 10:50, setHour(8, 15) adds -2 hours and
    // -35 minutes.
    incrementHour(hour >= 0 ? hour - now.hour() : 0, minute >= 0 ? minute - now.minute() : 0);
}

void ClockCell::setHourHandByAngleFromNorth(double angle) {
    // An hour spans 30 degrees: 105 gives hour 3 and 15 degrees left over, which is minute 30. In
    // the afternoon 12 is added, giving 15:30.
    const int h = static_cast<int>(angle / 30);
    const int minute = static_cast<int>((angle - 30 * h) / 30 * 60);
    setHour(h + (time_.time().hour() >= 12 ? 12 : 0), minute);
}

bool ClockCell::isDayTime() const {
    const int hour = time_.time().hour();
    return hour >= 6 && hour <= 17;
}

ClockGeometry ClockCell::geometry(const QRectF& frame, const QDateTime& time) {
    ClockGeometry g;
    const double side = std::min(frame.width(), frame.height());
    g.face = QRectF(frame.x(), frame.y(), side, side);
    g.radius = side * 0.5;
    const double r = g.radius;
    g.centre = QPointF(std::floor(frame.x() + r + 0.5), std::floor(frame.y() + r + 0.5));

    const QTime t = time.time();
    const double minute = t.minute();
    const double hour = t.hour();
    const double minuteAngle = (90 - minute / 60 * 360) * std::numbers::pi / 180;
    // At 3:30 this is 90 - (15 + 90) = -15 degrees, just below three o'clock; afternoon hours only
    // add a full turn.
    const double hourAngle = (90 - (minute / 60 * 30 + hour / 12 * 360)) * std::numbers::pi / 180;
    // y grows downwards here, so the sine is taken negative.
    const auto hand = [&](double theta, double length) {
        return QLineF(g.centre.x() - 0.1 * r * std::cos(theta), g.centre.y() + 0.1 * r * std::sin(theta),
                      g.centre.x() + length * std::cos(theta), g.centre.y() - length * std::sin(theta));
    };
    g.minuteHand = hand(minuteAngle, 0.8 * r);
    g.hourHand = hand(hourAngle, 0.6 * r);
    return g;
}

void ClockCell::trackPress(const QPointF& point, const QRectF& frame) {
    const ClockGeometry g = geometry(frame, time_);
    const double distance = std::hypot(point.x() - g.centre.x(), point.y() - g.centre.y());
    if (frame.contains(point) && distance < 0.9 * g.radius)
        return;
    toggleAmPm();
}

void ClockCell::trackDrag(const QPointF& point, const QRectF& frame) {
    const ClockGeometry g = geometry(frame, time_);
    const double dx = point.x() - g.centre.x();
    const double dy = -(point.y() - g.centre.y());
    const double d = std::hypot(dx, dy);
    // The centre itself has no direction, and the division below would give NaN.
    if (d == 0)
        return;
    // With x before y, atan2 counts clockwise from north: straight right gives 90, straight left
    // -90, which becomes 270.
    double angle = std::atan2(dx / d, dy / d) * 180 / std::numbers::pi;
    if (angle < 0)
        angle += 360;
    setHourHandByAngleFromNorth(angle);
}

}  // namespace handkit
