// The rows of a document on screen: placing a new row, merging a row into the one above,
// stacking, the selection the user makes with the row headers, locks and deleting rows.
#include "apps/ruvarodevuzi/core/MyDocument.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/RowLayout.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "framework/services/ZelkoNotificationCenter.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPanes = 3;

QVariantMap eventOf(const ZelkoNotification& note) { return note.userInfo.value(QString::fromLatin1(ZEEventKey)).toMap(); }

Qt::KeyboardModifiers modifiersOf(const QVariantMap& event) {
    return Qt::KeyboardModifiers(event.value(QStringLiteral("modifiers")).toInt());
}

QObject* headerOf(const ZelkoNotification& note) {
    const QVariant v = note.userInfo.value(QString::fromLatin1(ZEHeaderKey));
    return v.canConvert<QObject*>() ? v.value<QObject*>() : nullptr;
}

}  // namespace

double MyDocument::initialRowHeight(unsigned lines) const {
    if (lines <= 1) return minLineHeight_;
    const ZEPrefController& prefs = app_.prefController();
    return std::ceil(minLineHeight_ + (lines - 1) * lineUnit(ZEPrefController::metricsOf(prefs.sentenceFont())));
}

void MyDocument::newSentence(const QString& text, unsigned index, unsigned lines) {
    SentenceArray& rows = *sentenceArray_;
    double y = 0;
    if (rowArea_ && index < rows.count()) {
        if (QObject* source = rows.srcViewAtIndex(index)) {
            const QRectF frame = rowArea_->frameOfView(source);
            y = frame.y() + frame.height() + 1;
        }
    }
    const double h = initialRowHeight(lines);
    const unsigned row = std::min(index + 1, rows.count());
    rows.insertSentence(text, row);
    if (rowArea_) rowArea_->placeRow(row, y, h);
    updateChangeCount();
    if (QObject* source = rows.srcViewAtIndex(row)) setMakeFirstResponder(source);
}

void MyDocument::removeRowAndViews(unsigned row, double& removedHeight) {
    SentenceArray& rows = *sentenceArray_;
    if (ZERowHeader* header = rows.headerAtIndex(row)) removedHeight += header->headerFrame().height() + 1;
    // The store removes the header, the panes with their separators and the line under the row.
    rows.removeAtIndex(row);
}

void MyDocument::delSentence(const QString& text, unsigned index) {
    SentenceArray& rows = *sentenceArray_;
    if (index == 0 || index >= rows.count()) return;
    double removed = 0;
    removeRowAndViews(index, removed);
    QTextDocument* above = rows.srcStorageAtIndex(index - 1);
    QTextCursor cursor(above);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    if (rowArea_) rowArea_->shrinkDocumentView(removed);
    resizeView();
    currentLine_ = index - 1;
    if (QObject* source = rows.srcViewAtIndex(index - 1)) setMakeFirstResponder(source);
    // Merging changes the document as much as typing does.
    updateChangeCount();
}

void MyDocument::resizeView() {
    if (rowArea_) rowArea_->resizeView();
}

void MyDocument::setMakeFirstResponder(QObject* view) {
    if (rowArea_) rowArea_->makeFirstResponder(view);
    preResponder_ = view;
}

// --- selection

void MyDocument::clearLineClick() {
    if (rowArea_) {
        for (unsigned row = 0; row < sentenceArray_->count(); ++row)
            for (int pane = 0; pane < kPanes; ++pane) rowArea_->setPaneSelected(row, pane, false);
    }
    lineSelectArray_.clear();
    lineSelectFlag_ = false;
    srcSelectFlag_ = dstSelectFlag_ = conSelectFlag_ = false;
}

void MyDocument::clearLine(unsigned row, qsizetype position) {
    if (rowArea_ && row < sentenceArray_->count())
        for (int pane = 0; pane < kPanes; ++pane) rowArea_->setPaneSelected(row, pane, false);
    if (position >= 0 && position < lineSelectArray_.size()) lineSelectArray_.removeAt(position);
}

QObject* MyDocument::selectLine(unsigned row, qsizetype) {
    if (row >= sentenceArray_->count()) return nullptr;
    if (rowArea_)
        for (int pane = 0; pane < kPanes; ++pane) rowArea_->setPaneSelected(row, pane, true);
    lineSelectArray_.append(row);
    return sentenceArray_->srcViewAtIndex(row);
}

void MyDocument::sortAndUniq() {
    std::sort(lineSelectArray_.begin(), lineSelectArray_.end());
    lineSelectArray_.erase(std::unique(lineSelectArray_.begin(), lineSelectArray_.end()), lineSelectArray_.end());
}

void MyDocument::selectAllSentence() {
    clearLineClick();
    for (unsigned row = 0; row < sentenceArray_->count(); ++row) selectLine(row, row);
    lineSelectFlag_ = sentenceArray_->count() > 0;
}

void MyDocument::selectColumn(int tag) {
    if (tag < 1 || tag > 3) return;
    clearLineClick();
    if (rowArea_)
        for (unsigned row = 0; row < sentenceArray_->count(); ++row) rowArea_->setPaneSelected(row, tag - 1, true);
    setColumnSelection(tag == 1, tag == 2, tag == 3);
}

void MyDocument::headerClick(const ZelkoNotification& note) {
    const int tag = note.userInfo.value(QString::fromLatin1(ZETagKey)).toInt();
    if (tag == 0)
        selectAllSentence();
    else
        selectColumn(tag);
}

void MyDocument::lineClick(const ZelkoNotification& note) {
    if (srcSelectFlag_ || dstSelectFlag_ || conSelectFlag_) clearLineClick();
    const unsigned r = sentenceArray_->indexOfHeader(headerOf(note));
    if (r == kZENotFound) return;
    // A context menu over a selected row keeps the selection for the menu.
    const bool menu = note.userInfo.contains(QString::fromLatin1(ZEMenuKey));
    if (menu && lineSelectFlag_ && lineSelectArray_.contains(r)) return;

    currentLine_ = r;
    if (QObject* source = sentenceArray_->srcViewAtIndex(r)) setMakeFirstResponder(source);
    const Qt::KeyboardModifiers keys = modifiersOf(eventOf(note));
    // The Command key (Control here) adds to the selection; Shift has no range meaning.
    const bool adding = (keys & Qt::ControlModifier) && !(keys & Qt::ShiftModifier);
    if (!adding) {
        while (!lineSelectArray_.isEmpty()) clearLine(lineSelectArray_.last(), lineSelectArray_.size() - 1);
        lineSelectFlag_ = false;
    }
    if (!lineSelectArray_.contains(r)) selectLine(r, lineSelectArray_.size());
    lineSelectFlag_ = true;
    sortAndUniq();
}

void MyDocument::serialClick(const ZelkoNotification& note) {
    SentenceArray& rows = *sentenceArray_;
    if (rows.count() == 0) return;
    const unsigned a = currentLine_;
    // The event's point in the rows' view: the header where the drag began, plus the offset.
    const QVariantMap event = eventOf(note);
    unsigned t = kZENotFound;
    const unsigned origin = rows.indexOfHeader(headerOf(note));
    if (origin != kZENotFound) {
        const QRectF frame = rows.headerAtIndex(origin)->headerFrame();
        // indexOfPoint measures from 20 points above the rows' view, where the window's rows
        // area begins.
        const double y = frame.y() + event.value(QStringLiteral("y")).toDouble() + 20;
        t = rows.indexOfPoint(QPointF(event.value(QStringLiteral("x")).toDouble(), y));
    }
    if (t == kZENotFound) t = scrollDown_ ? rows.count() - 1 : 0;
    scrollDown_ = a <= t;

    if (t < a) {
        while (!lineSelectArray_.isEmpty() && lineSelectArray_.last() > a)
            clearLine(lineSelectArray_.last(), lineSelectArray_.size() - 1);
        while (!lineSelectArray_.isEmpty() && lineSelectArray_.first() < t) clearLine(lineSelectArray_.first(), 0);
        if (!lineSelectArray_.isEmpty() && lineSelectArray_.first() > t) {
            for (unsigned f = lineSelectArray_.first(); f-- > t + 1;) selectLine(f, lineSelectArray_.size());
        }
    } else {
        while (!lineSelectArray_.isEmpty() && lineSelectArray_.first() < a) clearLine(lineSelectArray_.first(), 0);
        while (!lineSelectArray_.isEmpty() && lineSelectArray_.last() > t)
            clearLine(lineSelectArray_.last(), lineSelectArray_.size() - 1);
        if (!lineSelectArray_.isEmpty() && lineSelectArray_.last() < t) {
            for (unsigned l = lineSelectArray_.last() + 1; l < t; ++l) selectLine(l, lineSelectArray_.size());
        }
    }
    sortAndUniq();
    if (lineSelectArray_.contains(t)) return;
    selectLine(t, lineSelectArray_.size());
    lineSelectFlag_ = true;
    sortAndUniq();
    if (rowArea_) rowArea_->scrollRowToVisible(t);
}

void MyDocument::lockClick(const ZelkoNotification& note) {
    const unsigned r = sentenceArray_->indexOfHeader(headerOf(note));
    if (r == kZENotFound) return;
    // The box is ticked while the row is unlocked.
    sentenceArray_->setLockAtIndex(r, !note.userInfo.value(QString::fromLatin1(ZEStatusKey)).toBool());
    updateChangeCount();
}

// --- deleting

void MyDocument::doLineDelete() {
    SentenceArray& rows = *sentenceArray_;
    if (rows.count() == 0) return;
    const qsizetype n = lineSelectArray_.size();
    bool all = false;
    qsizetype k = 0;
    if (n > 0) {
        all = unsigned(n) == rows.count();
        k = all ? n - 1 : n;
    } else {
        lineSelectArray_ = {std::min(currentLine_, rows.count() - 1)};
        k = 1;
    }
    const unsigned first = lineSelectArray_.first();
    currentLine_ = first == 0 ? 0 : first - 1;
    if (QObject* source = rows.srcViewAtIndex(currentLine_)) setMakeFirstResponder(source);

    double removed = 0;
    // From the bottom up, so that the entries still to go keep their numbers.
    for (qsizetype p = k - 1; p >= 0; --p) {
        if (lineSelectArray_[p] < rows.count()) removeRowAndViews(lineSelectArray_[p], removed);
    }
    lineSelectArray_.clear();
    lineSelectFlag_ = false;
    if (all) {
        const unsigned last = rows.count() - 1;
        for (int pane = 0; pane < kPanes; ++pane) rows.storageAtIndex(last, ZEPane(pane))->clear();
        if (rowArea_)
            for (int pane = 0; pane < kPanes; ++pane) rowArea_->setPaneSelected(last, pane, false);
    }
    if (currentLine_ >= rows.count()) currentLine_ = rows.count() - 1;
    if (rowArea_) rowArea_->shrinkDocumentView(removed);
    resizeView();
    // Deleting rows changes the document: it must be saved again.
    updateChangeCount();
}
