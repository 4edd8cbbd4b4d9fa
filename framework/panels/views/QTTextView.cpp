/*
 * Holds one pane's text, its temporary colours, its menu of alternative words and its scrolling to
 * a range. Colours are kept as a list of document ranges, which the highlighter reads block by
 * block when setHighlights asks for a repaint. A chosen alternative goes back to the controller
 * with the sentence and post-info numbers last set on the pane, so those must match the words in
 * the menu.
 */
#include "framework/panels/views/QTTextView.h"

#include "framework/panels/views/Q_Controller.h"
#include "framework/services/FrameworkResources.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>

namespace {
QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }
}  // namespace

// Paints the pane's colourings as layout formats of the blocks they touch.
class QTTextView::Highlighter : public QSyntaxHighlighter {
public:
    Highlighter(QTTextView& pane) : QSyntaxHighlighter(pane.document()), pane_(pane) {}

protected:
    // Cuts each range to the block and makes it relative to the block's start. A range of 10 from
    // 14, in a block at 10 with 8 characters, colours 4 characters from offset 4; the next block
    // starts at 19, after the separator, and takes the remaining 5 from offset 0.
    void highlightBlock(const QString& text) override {
        const int blockStart = currentBlock().position();
        const int blockEnd = blockStart + static_cast<int>(text.size());
        for (const Colouring& c : pane_.highlights_) {
            const int from = std::max(c.start, blockStart), to = std::min(c.start + c.length, blockEnd);
            if (from >= to) continue;
            QTextCharFormat format;
            format.setForeground(c.colour);
            setFormat(from - blockStart, to - from, format);
        }
    }

private:
    QTTextView& pane_;
};

QTTextView::QTTextView(QWidget* parent)
    : QTextEdit(parent), altMenu_(new QMenu(QStringLiteral("menuAlt"), this)), highlighter_(new Highlighter(*this)) {
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lines wrap at the pane's width, so there is no sideways scrolling for rectOfRange to
    // correct.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void QTTextView::setText(const QString& text) {
    setPlainText(text);
    // New paragraphs typed later take the format of the one they split.
    QTextBlockFormat format;
    format.setLineHeight(130, QTextBlockFormat::ProportionalHeight);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    // The line height merge is itself an undo step; without this the user's first undo would take
    // the spacing away.
    document()->clearUndoRedoStacks();
}

void QTTextView::clearAltWord() {
    // Deleting later lets the old menu outlast a handler still running from one of its items. A
    // pointer got from altMenu() before must not be kept.
    altMenu_->deleteLater();
    altMenu_ = new QMenu(QStringLiteral("menuAlt"), this);
}

void QTTextView::addAltWord(const QString& word, int tag) {
    QAction* item = altMenu_->addAction(word);
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, item] { selectedAltWord(item); });
}

void QTTextView::selectedAltWord(QAction* item) {
    if (myParent_) myParent_->replaceAltWord(item->text(), item->data().toInt(), sentenceCnt_, postInfoCnt_);
}

QMenu* QTTextView::menuForEvent() {
    auto* menu = new QMenu(QStringLiteral("menuPostInfo"));
    menu->setObjectName(QStringLiteral("menuPostInfo"));
    if (!altMenu_->actions().isEmpty()) {
        // addMenu does not take ownership, so altMenu_ survives when the caller deletes the
        // context menu and can be offered again.
        QAction* alternatives = menu->addMenu(altMenu_);
        alternatives->setText(localized("AltWord"));
        menu->addSeparator();
    }
    const bool selected = textCursor().hasSelection();
    if (!isReadOnly() && selected) menu->addAction(localized("MenuCut"), this, &QTextEdit::cut);
    if (selected) menu->addAction(localized("MenuCopy"), this, &QTextEdit::copy);
    const QMimeData* pasteboard = QApplication::clipboard()->mimeData();
    if (!isReadOnly() && pasteboard && pasteboard->hasText()) menu->addAction(localized("MenuPaste"), this, &QTextEdit::paste);
    // With alternatives but nothing to cut, copy or paste, the separator would be left at the end.
    if (!menu->actions().isEmpty() && menu->actions().last()->isSeparator())
        menu->removeAction(menu->actions().last());
    for (QAction* item : menu->actions()) item->setEnabled(validateMenuItem(item));
    return menu;
}

bool QTTextView::validateMenuItem(const QAction* item) const {
    if (!myParent_ || !myParent_->isTranslation()) return true;
    const QString title = item->text();
    // Items are told apart by their titles, so menuForEvent has to build them from these same
    // localized keys.
    return title != localized("MenuCut") && title != localized("MenuPaste") && title != localized("MenuDelete");
}

void QTTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = menuForEvent();
    menu->exec(event->globalPos());
    delete menu;
}

void QTTextView::setHighlights(const QList<Colouring>& colourings) {
    // Skips repainting the whole document when there was no colour before and there is none now.
    if (colourings.isEmpty() && highlights_.isEmpty()) return;
    highlights_ = colourings;
    highlighter_->rehighlight();
}

QRect QTTextView::rectOfRange(int start, int length) const {
    if (length <= 0) return {};
    // The character count includes the final paragraph separator, so the last valid cursor
    // position is one less; an empty document gives 0.
    const int end = document()->characterCount() - 1;
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(start, 0, end));
    QRect first = cursorRect(cursor);
    cursor.setPosition(std::clamp(start + length, 0, end));
    const QRect last = cursorRect(cursor);
    // In document coordinates, whatever the scroll position.
    const int scrolled = verticalScrollBar()->value();
    // The union of the carets at both ends. With the pane scrolled by 200, carets at heights 30 to
    // 50 and 70 to 90 give 230 to 290. Over several lines only the vertical extent covers the
    // range.
    QRect range = first.united(last);
    range.translate(0, scrolled);
    return range;
}

void QTTextView::exAdjustScroll(int start, int length) {
    const QRect range = rectOfRange(start, length);
    if (range.isEmpty()) return;
    QScrollBar* bar = verticalScrollBar();
    const int top = bar->value();
    const int bottom = top + viewport()->height();
    if (range.top() >= top && range.bottom() <= bottom) return;
    // In a view 300 high, a range ending at 370 scrolls to 70. One ending at 120 would give -180,
    // which the clamp turns into the bar's minimum, so a range near the start is shown from the
    // top.
    bar->setValue(std::clamp(range.bottom() - viewport()->height(), bar->minimum(), bar->maximum()));
}
