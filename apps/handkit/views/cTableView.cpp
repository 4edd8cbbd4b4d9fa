/*
 * Draws the month grid from a CLDControll and reports mouse presses back to it. reload() makes
 * every cell anew from the controller's text, tips and day records, and paints today and the
 * selected day as backgrounds, since the table's own selection is switched off. The grid is empty
 * until setController() has been called, and a change in the controller shows only after another
 * reload().
 */
#include "apps/handkit/views/cTableView.h"

#include "apps/handkit/core/CLDControll.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace handkit {

namespace {

// A name other than these three, an empty one included, gives black.
QColor textColorOf(const QString& name) {
    if (name == QLatin1String("red"))
        return Qt::red;
    if (name == QLatin1String("blue"))
        return Qt::blue;
    if (name == QLatin1String("green"))
        return QColor::fromRgbF(0.0f, 0.5f, 0.0f, 1.0f);
    return Qt::black;
}

}  // namespace

cTableView::cTableView(QWidget* parent) : QTableWidget(0, 7, parent) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setWordWrap(true);
    QFont font(QStringLiteral("Hiragino Maru Gothic Pro W4"));
    font.setPointSize(12);
    setFont(font);
}

// Keeps a plain pointer, so the controller must stay alive as long as the grid uses it. It must
// not be null, as the weekday names are read from it at once.
void cTableView::setController(CLDControll* controller) {
    cldControll_ = controller;
    QStringList headers;
    for (const char* key : kWeekNames)
        headers << controller->makeLocalizeWeek(QString::fromLatin1(key));
    setHorizontalHeaderLabels(headers);
    reload();
}

void cTableView::reload() {
    if (!cldControll_)
        return;
    clearContents();
    setRowCount(cldControll_->numberOfRows());
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < 7; ++column) {
            auto* item = new QTableWidgetItem(cldControll_->cellText(row, column));
            item->setToolTip(cldControll_->holidayNames(row, column));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            QColor background = Qt::white;
            // A cell without a day record keeps a white background and the default text colour.
            if (const DayRecord* record = cldControll_->dayAt(row, column)) {
                item->setForeground(textColorOf(record->textColor));
                if (record->isToday)
                    background = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
                // Tested after isToday so that the selection's colour wins when today is the
                // selected day.
                if (row == cldControll_->selectedRow() && column == cldControll_->selectedColumn())
                    background = QColor::fromRgbF(0.9f, 1.0f, 1.0f, 1.0f);
            }
            item->setBackground(background);
            setItem(row, column, item);
        }
    }
}

void cTableView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press outside the cells has no valid index and leaves the selected day as it is.
    if (cldControll_ && index.isValid())
        cldControll_->clickCell(index.row(), index.column());
    QTableWidget::mousePressEvent(event);
}

void cTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class may take the second press as a click; the drawer opens after it.
    QTableWidget::mouseDoubleClickEvent(event);
    // No cell is looked up here: the first press of the pair has already gone through
    // mousePressEvent() and chosen the day.
    if (cldControll_)
        cldControll_->openUserHolidayWindow();
}

}  // namespace handkit
