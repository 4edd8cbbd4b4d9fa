// The rows of a document as the user works on them: the row store, the window that shows the
// rows (none for a document without window), the current row, the rows selected with their
// headers and the column selected with a column header, and placing, merging and deleting rows.
//
//   ZEDocumentRows rows(style, factory, owner, {.edited = [&] { doc.updateChangeCount(); }});
//   rows.selectAll();                  // every row, as the top-left header does
//   rows.deleteSelectedRows();         // the selection, or the current row without one
//
// The minimum row height is the preferences' (rounded up to whole points); the rows keep no
// copy of it. Main thread only.
#pragma once

#include "apps/ruvarodevuzi/core/SentenceArray.h"

#include <QList>

#include <functional>
#include <memory>

class ZEDocumentRows {
public:
    struct Hooks {
        // The rows changed as much as typing changes them: the document must be saved again.
        std::function<void()> edited;
    };
    // Made with one empty row.
    ZEDocumentRows(SentenceArray::Style style, ZERowViewFactory factory, QObject* owner, Hooks hooks = {});
    ~ZEDocumentRows();

    SentenceArray& sentenceArray() { return *sentenceArray_; }
    const SentenceArray& sentenceArray() const { return *sentenceArray_; }
    // Removes the rows with their views now (before what the views still talk to goes).
    void releaseRows() { sentenceArray_.reset(); }
    unsigned count() const { return sentenceArray_ ? sentenceArray_->count() : 0; }

    void setRowArea(ZERowArea* area) { rowArea_ = area; }
    ZERowArea* rowArea() const { return rowArea_; }

    unsigned currentLine() const { return currentLine_; }
    void setCurrentLine(unsigned line) { currentLine_ = line; }
    // The height of a one-line row, and the first height of a row that must hold `lines` lines.
    double minLineHeight() const;
    double initialRowHeight(unsigned lines) const;

    // Inserts a row with source `text` after row `index` and places it roughly below it,
    // `lines` lines high; the caller stacks the rows afterwards (resizeView), once per batch.
    void newSentence(const QString& text, unsigned index, unsigned lines);
    // Removes row `index` (>= 1) and appends `text` to the source of the row above, which
    // becomes the current row.
    void delSentence(const QString& text, unsigned index);
    // Removes a row with its views and adds its height (with its separator) to `removedHeight`.
    void removeRowAndViews(unsigned row, double& removedHeight);
    void resizeView();
    void setMakeFirstResponder(QObject* view);
    // The row view that had the focus last (set by setMakeFirstResponder or by a click).
    QObject* preResponder() const { return preResponder_; }
    void setPreResponder(QObject* view) { preResponder_ = view; }

    // --- the selection
    bool lineSelectFlag() const { return lineSelectFlag_; }
    const QList<unsigned>& lineSelectArray() const { return lineSelectArray_; }
    void setLineSelection(bool flag, QList<unsigned> rows);
    bool srcSelectFlag() const { return srcSelectFlag_; }
    bool dstSelectFlag() const { return dstSelectFlag_; }
    bool conSelectFlag() const { return conSelectFlag_; }
    bool columnSelected() const { return srcSelectFlag_ || dstSelectFlag_ || conSelectFlag_; }
    void setColumnSelection(bool src, bool dst, bool con);
    // Unselects every row and column.
    void clearLineClick();
    // Unselects the row and removes the entry at `position` of the selection list.
    void clearLine(unsigned row, qsizetype position);
    // Selects the row (appended to the list; sortAndUniq orders it) and answers its source view.
    QObject* selectLine(unsigned row);
    void sortAndUniq();
    void selectAll();
    // One whole column (1 source, 2 result, 3 confirmation).
    void selectColumn(int tag);
    // A click on row `row`'s header: it becomes the current row and the selection, or is added
    // to it (`adding`). A context menu (`menu`) over a selected row keeps the selection.
    void clickRow(unsigned row, bool adding, bool menu);
    // A drag from the current row's header to row `target` (kZENotFound: beyond the rows, on
    // the side the drag went last) selects the rows between.
    void dragToRow(unsigned target);
    // Whether the last drag went towards the bottom.
    bool scrollDown() const { return scrollDown_; }
    // A run added `inserted` rows below row `row`: the selected rows below it move down.
    void rowsInsertedBelow(unsigned row, unsigned inserted);

    // Deletes the selected rows, or the current row without a selection; deleting every row
    // leaves one empty row.
    void deleteSelectedRows();

private:
    void setPanesSelected(unsigned row, bool selected);
    void edited();

    std::function<double()> minimumLineHeight_;
    std::function<QFont()> font_;
    std::unique_ptr<SentenceArray> sentenceArray_;
    Hooks hooks_;
    ZERowArea* rowArea_ = nullptr;
    unsigned currentLine_ = 0;
    bool lineSelectFlag_ = false;
    QList<unsigned> lineSelectArray_;
    bool srcSelectFlag_ = false, dstSelectFlag_ = false, conSelectFlag_ = false;
    // The way the last drag went (towards the bottom).
    bool scrollDown_ = false;
    QObject* preResponder_ = nullptr;
};
