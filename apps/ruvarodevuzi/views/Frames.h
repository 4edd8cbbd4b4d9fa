// Frames are kept in points as fractions (the column layout gives widths such as 199.5);
// widgets take them rounded.
#pragma once

#include <QRect>
#include <QRectF>
#include <QtMath>

inline QRect roundedFrame(const QRectF& r) {
    return QRect(qRound(r.x()), qRound(r.y()), qMax(0, qRound(r.width())), qMax(0, qRound(r.height())));
}
