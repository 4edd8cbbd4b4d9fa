/*
 * Keeps the two texts of a drawer as documents that are replaced whole, asking the look callbacks
 * again at each replacement, and emits the inherited changed signal after every update so that a
 * view can follow.
 */
#include "apps/ruvarodevuzi/core/ZEConfTransController.h"

#include <QTextCharFormat>
#include <QTextCursor>

ZEConfTransController::ZEConfTransController(Look look, QObject* parent) : ZEDrawerModel(parent), look_(std::move(look)) {}

void ZEConfTransController::fill(QTextDocument& storage, const QString& text) {
    QTextCharFormat format;
    if (look_.font) format.setFont(look_.font());
    if (look_.color) format.setForeground(look_.color());
    QTextCursor cursor(&storage);
    // Selecting everything makes the insertion below replace the old text.
    cursor.select(QTextCursor::Document);
    cursor.insertText(text, format);
    emit changed();
}

void ZEConfTransController::setSrc(const QString& text) { fill(src_, text); }

void ZEConfTransController::setDst(const QString& text) { fill(dst_, text); }

void ZEConfTransController::clearText() {
    src_.clear();
    dst_.clear();
    emit changed();
}

void ZEConfTransController::stopProgress(bool stop) {
    progress_ = !stop;
    emit changed();
}
