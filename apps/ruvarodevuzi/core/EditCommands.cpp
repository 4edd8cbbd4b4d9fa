// The Edit menu's commands over whole rows: what Copy and Cut take while rows or a column are
// selected, and Undo, which takes back the last edit of a row or the last change to the rows.
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/RowStorageText.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <utility>

// The third pane is left out unless threeSeparate() holds. Tabs go between panes only, so a row
// with two panes reads "a", tab, "b", line feed.
QString MyDocument::selectedRowsText() const {
    const SentenceArray& rows = sentenceArray();
    // A row is one line, its panes as the window shows them, separated by tabs: a table for a
    // spreadsheet or a word processor, and lines to read anywhere else.
    const int panes = threeSeparate() ? 3 : 2;
    QString text;
    for (unsigned row : lineSelectArray()) {
        // The list may hold numbers past the last row; those are skipped.
        if (row >= rows.count()) continue;
        for (int pane = 0; pane < panes; ++pane) {
            if (pane > 0) text += u'\t';
            text += rows.storageAtIndex(row, ZEPane(pane))->toPlainText();
        }
        text += u'\n';
    }
    return text;
}

// A column selection goes before selected rows. False means that neither was selected and the
// clipboard was left alone.
bool MyDocument::copySelectedRows() {
    if (srcSelectFlag() || dstSelectFlag() || conSelectFlag()) {
        copyColumn(srcSelectFlag() ? ZEPane::Source : dstSelectFlag() ? ZEPane::Result : ZEPane::Confirmation);
        return true;
    }
    if (!lineSelectFlag() || lineSelectArray().isEmpty()) return false;
    // The clipboard belongs to QGuiApplication; under a plain QCoreApplication the cast gives null
    // and the copy is skipped, though the answer is still true.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        application->clipboard()->setText(selectedRowsText());
    return true;
}

// Works on selected rows only, not on a column. The copy comes first, while the rows and the list
// it reads are still there.
bool MyDocument::cutSelectedRows() {
    if (!lineSelectFlag() || lineSelectArray().isEmpty()) return false;
    copySelectedRows();
    doLineDelete();
    return true;
}

// --- undo

ZERowState MyDocument::rowState(unsigned row) {
    SentenceArray& rows = sentenceArray();
    ZERowState state;
    state.identity = rows.srcStorageAtIndex(row);
    for (int pane = 0; pane < 3; ++pane) state.texts[pane] = rows.storageAtIndex(row, ZEPane(pane))->toPlainText();
    state.postInfo = std::make_shared<const platform::PlistArray>(rows.postInfoAtIndex(row));
    state.status = rows.statusAtIndex(row);
    state.direction = rows.directionAtIndex(row);
    state.judge = rows.judgeAtIndex(row);
    state.lock = rows.lockAtIndex(row);
    state.hand = rows.handAtIndex(row);
    if (rows.hasCaseTrans(row)) state.caseTrans = rows.caseTransAtIndex(row);
    if (rows.hasJJChecker(row)) state.checker = rows.jjCheckerAtIndex(row);
    if (const std::optional<platform::PlistValue> tma = rows.tmaTransAtIndex(row)) state.tma = *tma;
    return history_.share(std::move(state));
}

void MyDocument::applyRowState(unsigned row, const ZERowState& state) {
    SentenceArray& rows = sentenceArray();
    const ZEPrefController& prefs = app_.prefController();
    // The former value is put back rather than false, so a call made while the flag is already up
    // does not lower it too early.
    const bool wasApplying = std::exchange(applyingRun_, true);
    // The replaced text gets the normal colour in all three panes, so the colouring further down
    // has to come after this.
    for (int pane = 0; pane < 3; ++pane)
        rowtext::replaceText(rows.storageAtIndex(row, ZEPane(pane)), state.texts[pane], prefs.sentenceFont(), prefs.normalColor());
    applyingRun_ = wasApplying;
    rows.postInfoAtIndex(row) = state.postInfo ? *state.postInfo : platform::PlistArray{};
    rows.setStatusAtIndex(row, state.status);
    rows.setDirectionAtIndex(row, state.direction);
    rows.setJudgeAtIndex(row, state.judge);
    rows.setLockAtIndex(row, state.lock);
    rows.setHandAtIndex(row, state.hand);
    if (state.caseTrans) rows.setCaseTransAtIndex(row, *state.caseTrans);
    rows.setTMATransAtIndex(row, state.tma.value_or(platform::PlistValue(0)));
    rows.setJJCheckerAtIndex(row, state.checker.value_or(false));
    if (rows_.rowArea()) rows_.rowArea()->showCaution(row, state.checker.value_or(false));
    // The colours the row had come from its flags and words, as a run gave them.
    if (state.caseTrans.value_or(false) || rows.tmaTransAtIndex(row)) {
        rowtext::setColor(rows.srcStorageAtIndex(row), prefs.tmaColor());
        rowtext::setColor(rows.dstStorageAtIndex(row), prefs.tmaColor());
    } else if (!rows.postInfoAtIndex(row).empty() && prefs.sourceType() == 1) {
        colorStorage(row);
    }
    // The header shows the lock by itself, so setting it in the store is not enough.
    if (ZERowHeader* header = rows.headerAtIndex(row)) header->setLock(state.lock);
}

// A row with the same texts but another source storage does not match, and undo then writes the
// state again. Unset case and checker flags count as false here.
bool MyDocument::rowIs(unsigned row, const ZERowState& state) const {
    const SentenceArray& rows = sentenceArray();
    if (rows.srcStorageAtIndex(row) != state.identity) return false;
    for (int pane = 0; pane < 3; ++pane)
        if (rows.storageAtIndex(row, ZEPane(pane))->toPlainText() != state.texts[pane]) return false;
    const std::optional<platform::PlistValue> tma = rows.tmaTransAtIndex(row);
    return rows.statusAtIndex(row) == state.status && rows.directionAtIndex(row) == state.direction &&
           rows.judgeAtIndex(row) == state.judge && rows.lockAtIndex(row) == state.lock &&
           rows.handAtIndex(row) == state.hand && rows.caseTransAtIndex(row) == state.caseTrans.value_or(false) &&
           rows.jjCheckerAtIndex(row) == state.checker.value_or(false) && tma == state.tma &&
           state.postInfo && rows.postInfoAtIndex(row) == *state.postInfo;
}

// Has to run before the rows change, since it captures them as they are now. Forgetting the pane
// being edited makes later typing there start an entry of its own instead of joining one older
// than this snapshot.
void MyDocument::rememberRows() {
    pendingEdit_.reset();
    editing_.clear();
    ZEUndoEntry entry;
    entry.currentLine = currentLine();
    const unsigned n = sentenceArray().count();
    entry.rows.reserve(n);
    for (unsigned row = 0; row < n; ++row) entry.rows.push_back(rowState(row));
    history_.push(std::move(entry));
}

void MyDocument::aboutToEditPane(QObject* view) {
    const SentenceArray& rows = sentenceArray();
    const unsigned row = rows.indexOfView(view);
    if (row == kZENotFound) return;
    const int pane = paneOfView(row, view);
    if (pane < 0) return;
    QTextDocument* text = rows.storageAtIndex(row, ZEPane(pane));
    // Typing on in the pane that was edited last joins its entry.
    if (editing_ == text) return;
    // The state is taken before the edit, while the old text is still there. It is only held as
    // pending here; nothing goes into the history yet.
    pendingEdit_ = PendingEdit{rowState(row), pane, row};
}

bool MyDocument::canUndo() const { return !history_.empty() && !threadFlag() && !runs_.workerRunning(); }

// Takes the newest entry off the history and follows one of two paths: a single row is looked up
// by identity and restored, while a whole document is first brought to the old row count and then
// compared row by row. Both end by marking the document as changed.
void MyDocument::undo() {
    if (!canUndo()) return;
    std::optional<ZEUndoEntry> entry = history_.pop();
    pendingEdit_.reset();
    editing_.clear();
    SentenceArray& rows = sentenceArray();
    // The selection is dropped first, because its row numbers may no longer fit once rows are
    // added or removed.
    clearLineClick();
    clearAltWord();
    if (!entry->wholeDocument) {
        const ZERowState& state = entry->rows.front();
        unsigned found = kZENotFound;
        // Searches by storage because the row may have moved since the edit; a null identity
        // matches no row.
        for (unsigned i = 0; state.identity && i < rows.count(); ++i)
            if (rows.srcStorageAtIndex(i) == state.identity) found = i;
        // A row that went with a later change that could not be taken back: nothing to do.
        if (found == kZENotFound) return;
        applyRowState(found, state);
        setCurrentLine(found);
        if (rows_.rowArea()) rows_.rowArea()->fitRowHeights(found, found);
        if (QObject* view = rows.viewAtIndex(found, ZEPane(entry->pane))) setMakeFirstResponder(view);
        updateChangeCount();
        return;
    }
    // As many rows as there were, then each as it was.
    const unsigned n = unsigned(std::max<std::size_t>(entry->rows.size(), 1));
    double removed = 0;
    while (rows.count() > n) rows_.removeRowAndViews(rows.count() - 1, removed);
    // Removal runs from the end, so going from 8 rows to 5 takes out 7, 6 and 5, and the view
    // shrinks once by the summed height.
    if (removed > 0 && rows_.rowArea()) rows_.rowArea()->shrinkDocumentView(removed);
    while (rows.count() < n) newSentence(QString(), rows.count() - 1, 0);
    // Rows the change did not touch stay as they are.
    for (unsigned row = 0; row < entry->rows.size(); ++row)
        if (!rowIs(row, entry->rows[row])) applyRowState(row, entry->rows[row]);
    setCurrentLine(std::min(entry->currentLine, rows.count() - 1));
    emit windowResizeRequested();
    // Added rows were placed only roughly by newSentence, so they are stacked here once for the
    // whole batch.
    resizeView();
    // newSentence also moved the focus to each added row, so it is set again on the restored
    // current row.
    if (QObject* source = rows.srcViewAtIndex(currentLine())) setMakeFirstResponder(source);
    updateChangeCount();
}
