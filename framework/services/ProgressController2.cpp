/*
 * Keeps the progress rows in the order they were added and hands the whole list to the window
 * after additions, removals and value updates. Callers reach a row by its index or its progress
 * ID. Without a window the rows are kept just the same and the show, hide and reload steps do
 * nothing. The window frame travels separately, as text in a setting.
 */
#include "framework/services/ProgressController2.h"

#include "framework/services/SettingValue.h"
#include "framework/services/WebTranslationKeys.h"

#include <QStringList>

namespace {

ProgressViewFactory& viewFactory() {
    static ProgressViewFactory factory;
    return factory;
}

SettingValue<QString> windowFrame() { return SettingValue<QString>(ProgressWindowFrame2); }

}  // namespace

QString progressFrameString(const QRect& frame) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

QRect progressFrameFromString(const QString& text) {
    const QStringList parts = text.split(' ', Qt::SkipEmptyParts);
    // "10 20 300 200" becomes a frame at 10, 20 of size 300 by 200. A missing or non-numeric part,
    // or a width or height of zero or less, gives an invalid QRect; a negative x or y is accepted.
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

QRect savedProgressWindowFrame() { return progressFrameFromString(windowFrame().get()); }

void saveProgressWindowFrame(const QRect& frame) { windowFrame().set(progressFrameString(frame)); }

void setProgressViewFactory(ProgressViewFactory factory) { viewFactory() = std::move(factory); }

ProgressController2::ProgressController2() {
    // The factory is asked only here, so installing another one later does not change this
    // controller's window.
    if (viewFactory()) view_ = viewFactory()();
}

ProgressController2::~ProgressController2() = default;

int ProgressController2::addProgress(const QString& title, const QString& progressID) {
    showWindow();
    auto row = std::make_shared<TranslationProgress2>();
    row->setTitleName(title);
    row->setProgressID(progressID);
    rows_.push_back(std::move(row));
    reload();
    // The index holds only until an earlier row is removed: after row 0 goes, row 2 is row 1. The
    // progress ID does not shift.
    return int(rows_.size()) - 1;
}

void ProgressController2::updateValue(double value, const QString& progressID) {
    // Updates every row with this ID, whereas removal and lookup by ID stop at the first match.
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
    // The pointer is borrowed: the row may end once it is removed, unless something else shares
    // it.
    return index >= 0 && index < int(rows_.size()) ? rows_[std::size_t(index)].get() : nullptr;
}

TranslationProgress2* ProgressController2::progressWithProgressID(const QString& progressID) const {
    for (const auto& row : rows_)
        if (row->progressID() == progressID) return row.get();
    return nullptr;
}

void ProgressController2::showWindow() {
    if (view_) view_->showView();
}

void ProgressController2::hideWindow() {
    if (view_) view_->hideView();
}

void ProgressController2::reload() {
    if (view_) view_->reload(rows_);
}
