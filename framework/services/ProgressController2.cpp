#include "framework/services/ProgressController2.h"

#include "framework/services/WebTranslationKeys.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

QString progressFrameString(const QRect& frame) {
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

QRect progressFrameFromString(const QString& text) {
    const QStringList parts = text.split(' ', Qt::SkipEmptyParts);
    if (parts.size() != 4) return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok) return {};
    }
    if (v[2] <= 0 || v[3] <= 0) return {};
    return QRect(v[0], v[1], v[2], v[3]);
}

ProgressCell2::ProgressCell2(QWidget* parent) : QWidget(parent), title_(new QLabel(this)), bar_(new QProgressBar(this)) {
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
    setWindowTitle(QStringLiteral("Translation"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    table_->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("progress")));
    table_->horizontalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    const QRect frame = progressFrameFromString(QSettings().value(ProgressWindowFrame2).toString());
    restoring_ = true;
    if (frame.isValid()) setGeometry(frame);
    else resize(360, 160);
    restoring_ = false;
}

void ProgressWindow2::reload(const std::vector<std::shared_ptr<TranslationProgress2>>& rows) {
    table_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        auto* cell = dynamic_cast<ProgressCell2*>(table_->cellWidget(i, 0));
        if (!cell) {
            cell = new ProgressCell2();
            table_->setCellWidget(i, 0, cell);
            table_->setRowHeight(i, 40);
        }
        cell->setProgress(*rows[std::size_t(i)]);
    }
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
    if (restoring_) return;
    QSettings settings;
    settings.setValue(ProgressWindowFrame2, progressFrameString(geometry()));
    settings.sync();
}

ProgressController2::ProgressController2() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) window_ = std::make_unique<ProgressWindow2>();
}

ProgressController2::~ProgressController2() = default;

int ProgressController2::addProgress(const QString& title, const QString& progressID) {
    showWindow();
    auto row = std::make_shared<TranslationProgress2>();
    row->setTitleName(title);
    row->setProgressID(progressID);
    rows_.push_back(std::move(row));
    reload();
    return int(rows_.size()) - 1;
}

void ProgressController2::updateValue(double value, const QString& progressID) {
    for (auto& row : rows_)
        if (row->progressID() == progressID) row->setValue(value);
    reload();
}

void ProgressController2::removeProgressWithProgressID(const QString& progressID) {
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[std::size_t(i)]->progressID() == progressID) return removeProgress(i);
}

void ProgressController2::removeProgress(int index) {
    if (index < 0 || index >= int(rows_.size())) return;
    rows_.erase(rows_.begin() + index);
    reload();
}

TranslationProgress2* ProgressController2::progress(int index) const {
    return index >= 0 && index < int(rows_.size()) ? rows_[std::size_t(index)].get() : nullptr;
}

TranslationProgress2* ProgressController2::progressWithProgressID(const QString& progressID) const {
    for (const auto& row : rows_)
        if (row->progressID() == progressID) return row.get();
    return nullptr;
}

void ProgressController2::showWindow() {
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void ProgressController2::hideWindow() {
    if (window_) window_->hide();
}

void ProgressController2::reload() {
    if (window_) window_->reload(rows_);
}
