// The analogue clock of the world clock's rows: a stored time (with its time zone) shown as a
// day or night face with an hour and a minute hand. Clicking beyond nine tenths of the radius
// switches a.m. and p.m., dragging sets the hour hand by its angle, the arrow keys move the
// time by 1 or 15 minutes. Every change of the time is announced by timeChanged().
//
// Widget-free: the time rules and the geometry of face and hands; the view paints them.
#pragma once

#include <QDateTime>
#include <QLineF>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QVariant>

namespace handkit {

// Where the face and the hands go in a cell's frame (Qt's y axis points down, as in a
// flipped view).
struct ClockGeometry {
    QRectF face;     // the square of side min(w, h) at the frame's origin
    QPointF centre;  // floor(x + r + 0.5), floor(y + r + 0.5)
    double radius;   // min(w, h) / 2
    QLineF minuteHand;
    QLineF hourHand;
};

class ClockCell : public QObject {
    Q_OBJECT
public:
    explicit ClockCell(QObject* parent = nullptr);  // holds the current time

    QDateTime time() const { return time_; }
    QVariant objectValue() const { return time_; }
    // Ignored for an invalid time or one equal to the stored time.
    void setTime(const QDateTime& time);
    void setTimeToNow();
    // A date-time goes to setTime, a string to setStringValue; anything else throws
    // std::invalid_argument.
    void setObjectValue(const QVariant& value);
    // "08:15 PM": the hour and minute of the stored date.
    void setStringValue(const QString& text);
    QString stringValue() const;

    void incrementHour(int hours, int minutes);
    // A negative hour or minute leaves that part as it is.
    void setHour(int hour, int minute);
    void takeHourValueFrom(int hour) { setHour(hour, -1); }
    void takeMinuteValueFrom(int minute) { setHour(-1, minute); }
    void toggleAmPm() { incrementHour(12, 0); }
    // Degrees clockwise from twelve o'clock; keeps the time in its half of the day.
    void setHourHandByAngleFromNorth(double angle);
    void moveLeft(bool shift) { incrementHour(0, shift ? -15 : -1); }
    void moveRight(bool shift) { incrementHour(0, shift ? 15 : 1); }
    void performClick() { toggleAmPm(); }

    bool isDayTime() const;

    static ClockGeometry geometry(const QRectF& frame, const QDateTime& time);
    // A press at `point`: outside the frame or beyond 0.9 of the radius switches a.m./p.m.
    void trackPress(const QPointF& point, const QRectF& frame);
    // One step of a drag: the hour hand follows the angle of `point` around the centre.
    void trackDrag(const QPointF& point, const QRectF& frame);

signals:
    void timeChanged(const QDateTime& time);

private:
    QDateTime time_;
};

}  // namespace handkit
