/*
 * Keeps the row store, the row area on screen and the selection in step while rows are added,
 * merged, selected and deleted. A row change goes to sentenceArray_, then to rowArea_ for placing
 * or shrinking, and the edited hook reports it. Selected rows are held twice, as numbers in
 * lineSelectArray_ and as marks on the panes, so selectLine and clearLine change both; a column
 * selection has only flags and marks. Dragging and deleting read the list's first and last
 * entries, so it must be sorted and free of duplicates by then. Without a row area the same calls
 * work on the store and the list alone.
 */
#include "apps/ruvarodevuzi/core/DocumentRows.h"

#include "apps/ruvarodevuzi/core/RowLayout.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRowPanes = 3;

}  // namespace

// The initializer list copies the two callbacks out of `style` before the body moves it into the
// store; reading them from `style` after that move would find them emptied.
ZEDocumentRows::ZEDocumentRows(SentenceArray::Style style, ZERowViewFactory factory, QObject* owner, Hooks hooks)
    : minimumLineHeight_(style.minimumLineHeight), font_(style.font), hooks_(std::move(hooks)) {
    sentenceArray_ = std::make_unique<SentenceArray>(std::move(style), std::move(factory), owner);
    sentenceArray_->addSentence(QString());
}

ZEDocumentRows::~ZEDocumentRows() = default;

void ZEDocumentRows::edited() {
    if (hooks_.edited) hooks_.edited();
}

double ZEDocumentRows::minLineHeight() const { return minimumLineHeight_ ? std::ceil(minimumLineHeight_()) : 0; }

// The first line takes the full minimum height and each further line adds one line unit: with a
// minimum of 20 and a unit of 16.5, three lines give 20 + 33 = 53. Testing for `lines <= 1` first
// also keeps 0 from wrapping around in the unsigned `lines - 1`.
double ZEDocumentRows::initialRowHeight(unsigned lines) const {
    const double one = minLineHeight();
    if (lines <= 1 || !font_) return one;
    return std::ceil(one + (lines - 1) * lineUnit(ZEPrefController::metricsOf(font_())));
}

void ZEDocumentRows::newSentence(const QString& text, unsigned index, unsigned lines) {
    SentenceArray& rows = *sentenceArray_;
    double y = 0;
    if (rowArea_ && index < rows.count()) {
        if (QObject* source = rows.srcViewAtIndex(index)) {
            // The new row starts one point below the row above, the point being the separator: a
            // frame at 40 with height 20 gives 61.
            const QRectF frame = rowArea_->frameOfView(source);
            y = frame.y() + frame.height() + 1;
        }
    }
    const double h = initialRowHeight(lines);
    // An index past the last row appends at the end, and y then stays 0 until the rows are
    // stacked.
    const unsigned row = std::min(index + 1, rows.count());
    rows.insertSentence(text, row);
    if (rowArea_) rowArea_->placeRow(row, y, h);
    edited();
    if (QObject* source = rows.srcViewAtIndex(row)) setMakeFirstResponder(source);
}

void ZEDocumentRows::removeRowAndViews(unsigned row, double& removedHeight) {
    SentenceArray& rows = *sentenceArray_;
    // The height has to be read before the removal, because the header goes with the row. It is
    // added to the sum, so a caller can remove several rows and shrink the view once.
    if (ZERowHeader* header = rows.headerAtIndex(row)) removedHeight += header->headerFrame().height() + 1;
    // The store removes the header, the panes with their separators and the line under the row.
    rows.removeAtIndex(row);
}

void ZEDocumentRows::delSentence(const QString& text, unsigned index) {
    SentenceArray& rows = *sentenceArray_;
    // Row 0 has no row above to take its text, so it cannot be merged.
    if (index == 0 || index >= rows.count()) return;
    double removed = 0;
    removeRowAndViews(index, removed);
    QTextCursor cursor(rows.srcStorageAtIndex(index - 1));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    if (rowArea_) rowArea_->shrinkDocumentView(removed);
    resizeView();
    currentLine_ = index - 1;
    if (QObject* source = rows.srcViewAtIndex(index - 1)) setMakeFirstResponder(source);
    // Merging changes the document as much as typing does.
    edited();
}

void ZEDocumentRows::resizeView() {
    if (rowArea_) rowArea_->resizeView();
}

void ZEDocumentRows::setMakeFirstResponder(QObject* view) {
    if (rowArea_) rowArea_->makeFirstResponder(view);
    preResponder_ = view;
}

// --- selection

void ZEDocumentRows::setLineSelection(bool flag, QList<unsigned> rows) {
    lineSelectFlag_ = flag;
    lineSelectArray_ = std::move(rows);
}

void ZEDocumentRows::setColumnSelection(bool src, bool dst, bool con) {
    srcSelectFlag_ = src;
    dstSelectFlag_ = dst;
    conSelectFlag_ = con;
}

void ZEDocumentRows::setPanesSelected(unsigned row, bool selected) {
    if (rowArea_ && row < count())
        for (int pane = 0; pane < kRowPanes; ++pane) rowArea_->setPaneSelected(row, pane, selected);
}

// Unmarks the panes of every row, not just the listed ones, since selectColumn marks panes without
// entering rows in the list.
void ZEDocumentRows::clearLineClick() {
    for (unsigned row = 0; row < count(); ++row) setPanesSelected(row, false);
    lineSelectArray_.clear();
    lineSelectFlag_ = false;
    setColumnSelection(false, false, false);
}

void ZEDocumentRows::clearLine(unsigned row, qsizetype position) {
    setPanesSelected(row, false);
    if (position >= 0 && position < lineSelectArray_.size()) lineSelectArray_.removeAt(position);
}

// Neither looks for duplicates nor sets lineSelectFlag_; callers check or call sortAndUniq
// afterwards, and set the flag themselves.
QObject* ZEDocumentRows::selectLine(unsigned row) {
    if (row >= count()) return nullptr;
    setPanesSelected(row, true);
    lineSelectArray_.append(row);
    return sentenceArray_->srcViewAtIndex(row);
}

// std::unique drops only neighbouring equals, so the sort must come first: {4, 2, 4} becomes {2,
// 4, 4}, then {2, 4}.
void ZEDocumentRows::sortAndUniq() {
    std::sort(lineSelectArray_.begin(), lineSelectArray_.end());
    lineSelectArray_.erase(std::unique(lineSelectArray_.begin(), lineSelectArray_.end()), lineSelectArray_.end());
}

void ZEDocumentRows::selectAll() {
    clearLineClick();
    for (unsigned row = 0; row < count(); ++row) selectLine(row);
    lineSelectFlag_ = count() > 0;
}

void ZEDocumentRows::selectColumn(int tag) {
    if (tag < 1 || tag > 3) return;
    clearLineClick();
    if (rowArea_)
        for (unsigned row = 0; row < count(); ++row) rowArea_->setPaneSelected(row, tag - 1, true);
    setColumnSelection(tag == 1, tag == 2, tag == 3);
}

void ZEDocumentRows::clickRow(unsigned row, bool adding, bool menu) {
    if (columnSelected()) clearLineClick();
    if (row >= count()) return;
    // Returns before currentLine_ and the focus move, so a menu opened on a selection of several
    // rows acts on it unchanged.
    if (menu && lineSelectFlag_ && lineSelectArray_.contains(row)) return;

    currentLine_ = row;
    if (QObject* source = sentenceArray_->srcViewAtIndex(row)) setMakeFirstResponder(source);
    if (!adding) {
        while (!lineSelectArray_.isEmpty()) clearLine(lineSelectArray_.last(), lineSelectArray_.size() - 1);
        lineSelectFlag_ = false;
    }
    if (!lineSelectArray_.contains(row)) selectLine(row);
    lineSelectFlag_ = true;
    sortAndUniq();
}

// The current row is the fixed end of the drag. Entries on its far side or beyond the target are
// dropped, then the gap up to the target is filled. From row 3 with {3}, a drag to 6 adds 4 and 5,
// then 6; going back to 4 drops 6 and 5 and returns early, as 4 is already listed.
void ZEDocumentRows::dragToRow(unsigned t) {
    if (count() == 0) return;
    const unsigned a = currentLine_;
    if (t == kZENotFound) t = scrollDown_ ? count() - 1 : 0;
    scrollDown_ = a <= t;

    if (t < a) {
        while (!lineSelectArray_.isEmpty() && lineSelectArray_.last() > a)
            clearLine(lineSelectArray_.last(), lineSelectArray_.size() - 1);
        while (!lineSelectArray_.isEmpty() && lineSelectArray_.first() < t) clearLine(lineSelectArray_.first(), 0);
        if (!lineSelectArray_.isEmpty() && lineSelectArray_.first() > t) {
            // Counts down and stops above t, which is added further down: with first 3 and t 1,
            // only row 2 is selected here. Rows are appended in falling order, hence the sort that
            // follows.
            for (unsigned f = lineSelectArray_.first(); f-- > t + 1;) selectLine(f);
        }
    } else {
        while (!lineSelectArray_.isEmpty() && lineSelectArray_.first() < a) clearLine(lineSelectArray_.first(), 0);
        while (!lineSelectArray_.isEmpty() && lineSelectArray_.last() > t)
            clearLine(lineSelectArray_.last(), lineSelectArray_.size() - 1);
        if (!lineSelectArray_.isEmpty() && lineSelectArray_.last() < t) {
            for (unsigned l = lineSelectArray_.last() + 1; l < t; ++l) selectLine(l);
        }
    }
    sortAndUniq();
    if (lineSelectArray_.contains(t)) return;
    selectLine(t);
    lineSelectFlag_ = true;
    sortAndUniq();
    if (rowArea_) rowArea_->scrollRowToVisible(t);
}

// Only the numbers in the list move, and their order is kept: with {2, 5}, two rows inserted below
// row 3 give {2, 7}.
void ZEDocumentRows::rowsInsertedBelow(unsigned row, unsigned inserted) {
    for (unsigned& r : lineSelectArray_)
        if (r > row) r += inserted;
}

// --- deleting

void ZEDocumentRows::deleteSelectedRows() {
    SentenceArray& rows = *sentenceArray_;
    if (rows.count() == 0) return;
    const qsizetype n = lineSelectArray_.size();
    bool all = false;
    qsizetype k = 0;
    if (n > 0) {
        all = unsigned(n) == rows.count();
        // With every row listed, the last entry is spared to become the one empty row: for {0, 1,
        // 2} the loop removes 1, then 0, and the former row 2 is left as row 0 and cleared below.
        k = all ? n - 1 : n;
    } else {
        lineSelectArray_ = {std::min(currentLine_, rows.count() - 1)};
        k = 1;
    }
    // Relies on the sorted list: deleting {3, 5} makes row 2 current, a number the removals below
    // it do not shift.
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
        for (int pane = 0; pane < kRowPanes; ++pane) rows.storageAtIndex(last, ZEPane(pane))->clear();
        setPanesSelected(last, false);
    }
    if (currentLine_ >= rows.count()) currentLine_ = rows.count() - 1;
    if (rowArea_) rowArea_->shrinkDocumentView(removed);
    resizeView();
    // Deleting rows changes the document: it must be saved again.
    edited();
}
