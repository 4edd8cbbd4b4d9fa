// The Edit menu's commands over whole rows: what Copy puts on the clipboard while rows or a
// column are selected.
#include "apps/ruvarodevuzi/core/MyDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextDocument>

QString MyDocument::selectedRowsText() const {
    const SentenceArray& rows = sentenceArray();
    // A row is one line, its panes as the window shows them, separated by tabs: a table for a
    // spreadsheet or a word processor, and lines to read anywhere else.
    const int panes = threeSeparate() ? 3 : 2;
    QString text;
    for (unsigned row : lineSelectArray()) {
        if (row >= rows.count()) continue;
        for (int pane = 0; pane < panes; ++pane) {
            if (pane > 0) text += u'\t';
            text += rows.storageAtIndex(row, ZEPane(pane))->toPlainText();
        }
        text += u'\n';
    }
    return text;
}

bool MyDocument::copySelectedRows() {
    if (srcSelectFlag() || dstSelectFlag() || conSelectFlag()) {
        copyColumn(srcSelectFlag() ? ZEPane::Source : dstSelectFlag() ? ZEPane::Result : ZEPane::Confirmation);
        return true;
    }
    if (!lineSelectFlag() || lineSelectArray().isEmpty()) return false;
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        application->clipboard()->setText(selectedRowsText());
    return true;
}
