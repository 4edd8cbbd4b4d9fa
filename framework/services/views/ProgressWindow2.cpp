/*
 * Draws translation progress as a one-column table with a title and bar for each job. The
 * controller passes its rows to reload(), which updates the existing cells and makes new ones
 * where needed. Moves and resizes are saved as the window's frame, which the constructor restores.
 */
#include "framework/services/views/ProgressWindow2.h"

#include "framework/services/FrameworkResources.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QVBoxLayout>

ProgressCell2::ProgressCell2(QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), bar_(new QProgressBar(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 2, 4, 2);
    layout->addWidget(title_);
    layout->addWidget(bar_);
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setMaximumHeight(12);
}

void ProgressCell2::setTitleName(const QString& name) { title_->setText(name); }
QString ProgressCell2::titleName() const { return title_->text(); }

// Progress is a fraction scaled to the bar's 1000 steps, so 0.25 becomes 250. The range is set
// again each time because a busy bar has the range 0 to 0, and a job may turn from indeterminate
// to measured.
void ProgressCell2::setProgress(const TranslationProgress2& progress) {
    setTitleName(progress.titleName());
    if (progress.isIndeterminate()) {
        bar_->setRange(0, 0);  // a busy bar
    } else {
        bar_->setRange(0, 1000);
        bar_->setValue(int(progress.value() * 1000));
    }
}

ProgressWindow2::ProgressWindow2() : table_(new QTableWidget(0, 1, this)) {
    setWindowTitle(hesperonLocalizedStringOrKey(QStringLiteral("ProgressTitle")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    table_->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("progress")));
    table_->horizontalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    const QRect frame = savedProgressWindowFrame();
    // saveFrame() writes nothing while this is set, so events arriving during the restore do not
    // overwrite the stored frame.
    restoring_ = true;
    if (frame.isValid()) setGeometry(frame);
    else resize(360, 160);
    restoring_ = false;
}

void ProgressWindow2::reload(const ProgressRows2& rows) {
    // Shrinking the count removes the surplus rows together with their cells.
    table_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        // Null for a row just added. Cells are kept between calls, and the table owns each one
        // after setCellWidget().
        auto* cell = dynamic_cast<ProgressCell2*>(table_->cellWidget(i, 0));
        if (!cell) {
            cell = new ProgressCell2();
            table_->setCellWidget(i, 0, cell);
            table_->setRowHeight(i, 40);
        }
        cell->setProgress(*rows[std::size_t(i)]);
    }
}

void ProgressWindow2::showView() {
    show();
    raise();
    activateWindow();
}

void ProgressWindow2::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    saveFrame();
}

void ProgressWindow2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    saveFrame();
}

void ProgressWindow2::saveFrame() {
    if (!restoring_) saveProgressWindowFrame(geometry());
}
