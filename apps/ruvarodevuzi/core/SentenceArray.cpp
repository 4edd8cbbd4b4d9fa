/*
 * Keeps the rows as a vector of owned records, so a row's index is simply its place in it and
 * shifts with each insertion or removal above. A row's header, line and views are held through
 * guarded pointers, which turn null when the object is deleted elsewhere. Look-ups scan from the
 * top and give kZENotFound when nothing matches.
 */
#include "apps/ruvarodevuzi/core/SentenceArray.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

SentenceArray::SentenceArray(Style style, ZERowViewFactory factory, QObject* parent)
    : QObject(parent), style_(std::move(style)), factory_(std::move(factory)) {}

SentenceArray::~SentenceArray() {
    while (!rows_.empty()) removeAtIndex(count() - 1);
}

std::unique_ptr<SentenceArray::Row> SentenceArray::makeRow(const QString& text) {
    auto row = std::make_unique<Row>();
    const double height = style_.minimumLineHeight ? style_.minimumLineHeight() : 0;
    if (factory_.header) {
        row->header = factory_.header(height);
        if (row->header) row->headerObject = row->header->headerObject();
    }
    if (factory_.line) row->line = factory_.line();

    QTextCharFormat format;
    if (style_.font) format.setFont(style_.font());
    if (style_.color) {
        const QColor color = style_.color();
        if (color.isValid()) format.setForeground(color);
    }
    for (QTextDocument*& storage : row->storages) {
        storage = new QTextDocument(this);
        storage->setDocumentMargin(0);
        // The document keeps the one undo history of its rows (runs and row edits together);
        // a text's own history would undo behind its back.
        storage->setUndoRedoEnabled(false);
        if (style_.font) storage->setDefaultFont(style_.font());
    }
    // The source carries the sentence font and colour; the other two get theirs when a caller
    // puts text into them.
    QTextCursor cursor(row->storages[0]);
    cursor.setCharFormat(format);
    cursor.insertText(text, format);
    // Inserting the text marked the document modified; a new row starts unmodified.
    row->storages[0]->setModified(false);
    return row;
}

void SentenceArray::addSentence(const QString& text) { insertSentence(text, count()); }

void SentenceArray::insertSentence(const QString& text, unsigned index) {
    // An index past the end appends: 9 with 3 rows becomes 3.
    if (index > count()) index = count();
    rows_.insert(rows_.begin() + index, makeRow(text));
}

void SentenceArray::removeAtIndex(unsigned index) {
    if (index >= count()) return;
    std::unique_ptr<Row> row = std::move(rows_[index]);
    // The row leaves the list before its objects are deleted, so a look-up made during their
    // destruction cannot find it.
    rows_.erase(rows_.begin() + index);
    // The views first: they show the texts that go last.
    for (QPointer<QObject>& view : row->views) delete view.data();
    delete row->headerObject.data();
    delete row->line.data();
    for (QTextDocument* storage : row->storages) delete storage;
}

ZERowHeader* SentenceArray::headerAtIndex(unsigned index) {
    Row& row = *rows_[index];
    // The plain `header` pointer may dangle; the guarded headerObject tells whether it can still
    // be used.
    if (!row.headerObject) return nullptr;
    row.header->setNumber(index + 1);
    return row.header;
}

QTextDocument* SentenceArray::storageAtIndex(unsigned index, ZEPane pane) const {
    return rows_[index]->storages[int(pane)];
}

QObject* SentenceArray::viewAtIndex(unsigned index, ZEPane pane) const { return rows_[index]->views[int(pane)]; }

void SentenceArray::setView(unsigned index, ZEPane pane, QObject* view) { rows_[index]->views[int(pane)] = view; }

QObject* SentenceArray::horizontalLineAtIndex(unsigned index) const { return rows_[index]->line; }

std::optional<platform::PlistValue> SentenceArray::tmaTransAtIndex(unsigned index) const {
    const std::optional<platform::PlistValue>& tma = rows_[index]->tma;
    // A stored 0 or a value that is no number reads as none here, though hasTmaTrans() still says
    // true.
    if (!tma || !tma->isNumber() || tma->integer() == 0) return std::nullopt;
    return tma;
}

unsigned SentenceArray::indexOfView(const QObject* view) const {
    // Without this, null would match the first row with an unset or deleted view.
    if (!view) return kZENotFound;
    for (unsigned i = 0; i < count(); ++i) {
        for (const QPointer<QObject>& v : rows_[i]->views) {
            if (v == view) return i;
        }
    }
    return kZENotFound;
}

unsigned SentenceArray::indexOfHeader(const QObject* header) const {
    if (!header) return kZENotFound;
    for (unsigned i = 0; i < count(); ++i) {
        if (rows_[i]->headerObject == header) return i;
    }
    return kZENotFound;
}

unsigned SentenceArray::indexOfPoint(const QPointF& point) const {
    for (unsigned i = 0; i < count(); ++i) {
        const Row& row = *rows_[i];
        if (!row.headerObject) continue;
        const QRectF frame = row.header->headerFrame();
        // A frame at y 100 with height 30 takes 120 to 151, both ends included; where two ranges
        // meet, the upper row wins.
        const double y0 = frame.y() + 20;
        if (y0 <= point.y() && point.y() <= y0 + frame.height() + 1) return i;
    }
    return kZENotFound;
}
