// The analogue clock on screen: drawClock paints a ClockCell's face and hands (the table's
// "Time" column paints with it too); ClockControl is the clock as a control of its own, with
// keyboard focus, the arrow keys, the space bar, a.m./p.m. by a press near the rim and the
// "Set Time To Now" menu.
#pragma once

#include "apps/handkit/core/ClockCell.h"
#include "apps/handkit/core/HandkitSupport.h"

#include <QImage>
#include <QStyledItemDelegate>
#include <QWidget>

#include <filesystem>

class QPainter;

namespace handkit {

// The two face images, "ClockFace" and "ClockFaceNight", from a resource folder; a missing
// image leaves that face blank.
struct ClockFaces {
    static ClockFaces load(const std::filesystem::path& folder);
    QImage day;
    QImage night;
};

void drawClock(QPainter& painter, const QRectF& frame, const QDateTime& time, const ClockFaces& faces,
               bool showsFocus = false);

class ClockControl : public QWidget {
    Q_OBJECT
public:
    ClockControl(ClockFaces faces, Localizer localize, QWidget* parent = nullptr);
    ClockCell& cell() { return cell_; }
    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ClockCell cell_;
    ClockFaces faces_;
    Localizer localize_;
};

// Paints a table cell whose value is a date-time as a clock.
class ClockCellDelegate : public QStyledItemDelegate {
public:
    ClockCellDelegate(ClockFaces faces, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ClockFaces faces_;
};

}  // namespace handkit
