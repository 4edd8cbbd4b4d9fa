/*
 * Paints an analogue clock and offers it in two forms: a control that takes input and a delegate
 * for table cells. Both call drawClock, which gets the positions of the face and hands from
 * ClockCell::geometry. The control passes presses and keys to its ClockCell, whose timeChanged
 * signal then asks for a repaint; the delegate takes its time from the model.
 */
#include "apps/handkit/views/ClockControl.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace handkit {

ClockFaces ClockFaces::load(const std::filesystem::path& folder) {
    ClockFaces faces;
    faces.day.load(QString::fromStdString((folder / "ClockFace.png").string()));
    faces.night.load(QString::fromStdString((folder / "ClockFaceNight.png").string()));
    return faces;
}

// An invalid time leaves the frame unpainted, without even a face. The painter's state is saved
// and restored, since a table shares one painter among its cells.
void drawClock(QPainter& painter, const QRectF& frame, const QDateTime& time, const ClockFaces& faces, bool showsFocus) {
    if (!time.isValid())
        return;
    const ClockGeometry g = ClockCell::geometry(frame, time);
    const int hour = time.time().hour();
    // The day face runs from 6:00 to 17:59; 18:00 already shows the night face, with white hands
    // in place of black.
    const bool day = hour >= 6 && hour <= 17;
    const QImage& face = day ? faces.day : faces.night;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!face.isNull())
        painter.drawImage(g.face, face);
    if (showsFocus) {
        painter.setPen(QPen(QColor(60, 120, 220, 90), 3));
        painter.drawEllipse(g.face.adjusted(4, 4, -4, -4));
    }
    const QColor hands = day ? Qt::black : Qt::white;
    QColor minute = hands;
    minute.setAlphaF(0.7f);
    QColor hourColour = hands;
    hourColour.setAlphaF(0.5f);
    painter.setPen(QPen(minute, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(g.minuteHand);
    painter.setPen(QPen(hourColour, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(g.hourHand);
    painter.restore();
}

ClockControl::ClockControl(ClockFaces faces, Localizer localize, QWidget* parent)
    : QWidget(parent), faces_(std::move(faces)), localize_(std::move(localize)) {
    setFocusPolicy(Qt::StrongFocus);
    // Input handlers need not repaint: any change of the time arrives here.
    connect(&cell_, &ClockCell::timeChanged, this, [this] { update(); });
}

void ClockControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawClock(painter, QRectF(rect()), cell_.time(), faces_, hasFocus() && isActiveWindow());
}

void ClockControl::mousePressEvent(QMouseEvent* event) {
    // The press is tracked in the same rectangle that paintEvent draws in, so positions match the
    // visible clock.
    if (event->button() == Qt::LeftButton)
        cell_.trackPress(event->position(), QRectF(rect()));
    QWidget::mousePressEvent(event);
}

void ClockControl::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        cell_.moveLeft(shift);
        break;
    case Qt::Key_Right:
        cell_.moveRight(shift);
        break;
    case Qt::Key_Space:
        cell_.performClick();
        break;
    default:
        // Other keys go to the base class, which ignores them so that the parent can handle them.
        QWidget::keyPressEvent(event);
    }
}

void ClockControl::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // Shows the time as a disabled first line, to be read and not chosen.
    menu.addAction(cell_.stringValue())->setEnabled(false);
    menu.addSeparator();
    menu.addAction(localize_(QStringLiteral("Set Time To Now")), &cell_, &ClockCell::setTimeToNow);
    menu.exec(event->globalPos());
}

ClockCellDelegate::ClockCellDelegate(ClockFaces faces, QObject* parent)
    : QStyledItemDelegate(parent), faces_(std::move(faces)) {}

void ClockCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The highlight goes under the clock, which is inset by 2 pixels on each side and so leaves a
    // selected edge visible.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight());
    drawClock(*painter, QRectF(option.rect).adjusted(2, 2, -2, -2), index.data(Qt::UserRole).toDateTime(), faces_);
}

QSize ClockCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {64, 64}; }

}  // namespace handkit
