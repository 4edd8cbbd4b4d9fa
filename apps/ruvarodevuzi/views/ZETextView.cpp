/*
 * Sorts the events of one pane into ordinary QTextEdit handling and messages to the row document,
 * sent as notifications or direct calls. Focus drives the state: gaining it makes the pane
 * editable; losing it, except to a popup or another window, collapses the selection and makes the
 * pane read-only. In mode 0, keys that cross a row's edge and text from the Paste command go to
 * the document, while in other modes the pane handles them. Selection translation is a flag with a
 * queued call: startSelectTrans sets the flag and procSelectTrans clears it.
 */
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/FindCommands.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"
#include "apps/ruvarodevuzi/views/Frames.h"
#include "apps/ruvarodevuzi/views/MenuEntries.h"

#include "framework/services/ZelkoNotificationCenter.h"

#include <QApplication>
#include <QKeySequence>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace {

QString localized(const ZETextView& view, const char* key) {
    MyDocument* document = view.parentDocument();
    return document ? document->app().localizedString(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

}  // namespace

// The text must be in place before setFrame, which sets the wrap width on the current document.
// The count comes after both, since it depends on where the lines wrap.
ZETextView::ZETextView(const QRectF& frame, QTextDocument* text, QWidget* parent) : QTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAcceptRichText(false);
    setViewportMargins(0, 0, 0, 0);
    altMenu_ = new QMenu(QStringLiteral("menuAlt"), this);
    if (text) setDocument(text);
    setEditing(false);
    setFrame(frame);
    if (text) numberOfLineBreak_ = calcNumberOfLineBreak();
}

ZETextView::~ZETextView() {
    threadSelectTrans_ = false;
    // The separator is made without a parent, so it may still be this view's to delete. If another
    // owner has deleted it already, the QPointer is null and nothing happens.
    delete verticalLine_.data();
}

void ZETextView::setEditing(bool on) {
    // setReadOnly sets interaction flags of its own, which would leave a read-only pane selectable
    // by mouse, so the explicit flags must follow it.
    setReadOnly(!on);
    setTextInteractionFlags(on ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
}

void ZETextView::setFrame(const QRectF& frame) {
    frame_ = frame;
    setGeometry(roundedFrame(frame));
    // The text wraps at the pane's width at once, also while the view is not shown.
    document()->setTextWidth(frame.width());
    if (verticalLine_) verticalLine_->setGeometry(roundedFrame(QRectF(frame.x() + frame.width() + 0.5, frame.y(), 1, frame.height())));
}

QFrame* ZETextView::setVerticalLineOriginX(double x, double y) {
    delete verticalLine_.data();
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setGeometry(roundedFrame(QRectF(x, y, 1, frame_.height())));
    verticalLine_ = line;
    return line;
}

QPixmap ZETextView::cautionImage() {
    static const QPixmap image = [] {
        QPixmap square(20, 20);
        square.fill(Qt::transparent);
        const QPixmap source = EditorResources::image(QStringLiteral("caution.png"));
        if (!source.isNull()) {
            QPainter painter(&square);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setOpacity(1.0);
            painter.drawPixmap(QRect(0, 0, 20, 20), source);
        }
        return square;
    }();
    return image;
}

void ZETextView::setInfo(bool show) {
    if (!infoButton_) {
        if (!show) return;
        infoButton_ = new QToolButton(this);
        infoButton_->setAutoRaise(true);
        infoButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
        infoButton_->setIcon(QIcon(cautionImage()));
        infoButton_->setIconSize(QSize(20, 20));
        infoButton_->setGeometry(int(frame_.width()) - 22, 2, 20, 20);
        connect(infoButton_, &QToolButton::clicked, this, [this] {
            if (parentDocument_) parentDocument_->clickedJJStatus(this);
        });
    }
    infoButton_->setVisible(show);
}

void ZETextView::clearAltWord() {
    // The items go with their menu, so a pointer taken earlier from altMenu() is dead after this.
    delete altMenu_;
    altMenu_ = new QMenu(QStringLiteral("menuAlt"), this);
}

void ZETextView::addAltWord(const QString& word, int tag) {
    QAction* item = altMenu_->addAction(word);
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, item] { selectedAltWord(item); });
}

void ZETextView::setWordHighlight(qint64 start, qint64 length, const QColor& color) {
    // characterCount includes the closing paragraph mark, so the last position is one less: 3 for
    // "abc". There, start 2 with length 10 is cut to 2..3. The colour is an extra selection, which
    // leaves text and undo history alone and replaces the previous highlight.
    const qint64 end = document()->characterCount() - 1;
    ExtraSelection word;
    word.cursor = QTextCursor(document());
    word.cursor.setPosition(int(std::clamp<qint64>(start, 0, end)));
    word.cursor.setPosition(int(std::clamp<qint64>(start + length, 0, end)), QTextCursor::KeepAnchor);
    word.format.setForeground(color);
    setExtraSelections({word});
}

void ZETextView::selectedAltWord(QAction* item) {
    if (parentDocument_) parentDocument_->replaceAltWord(item->text(), item->data().toInt());
}

QString ZETextView::selectedText() const { return textCursor().selectedText(); }

unsigned ZETextView::calcNumberOfLineBreak() { return countLineBreaks(*document()); }

unsigned ZETextView::lineBreakAtLocation(int p) { return ::lineBreakAtLocation(*document(), p); }

// Passes the stored count, which an edit does not renew; only the constructor and
// resetNumberOfLineBreak do.
ZELineFragment ZETextView::rangeOfLineBreakAtLine(unsigned k) {
    return ::rangeOfLineBreakAtLine(*document(), k, numberOfLineBreak_);
}

void ZETextView::focusInEvent(QFocusEvent* event) {
    if (parentDocument_) parentDocument_->clearAltWord();
    // Comes before the base call, which decides by the interaction flags whether to show the
    // insertion point.
    setEditing(true);
    QTextEdit::focusInEvent(event);
}

void ZETextView::mousePressEvent(QMouseEvent* event) {
    // A view that is not the focus takes no clicks of its own: the click makes it the focus,
    // which makes it editable, and then places the insertion point.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    QTextEdit::mousePressEvent(event);
    pressed_ = event->button() == Qt::LeftButton;
}

void ZETextView::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    // The single click is handed over once the button is up and the selection made.
    if (!std::exchange(pressed_, false) || event->button() != Qt::LeftButton) return;
    post(ZEViewMouseDownNotification, {{QString::fromLatin1(ZECurrentViewKey), QVariant::fromValue<QObject*>(this)}});
    startSelectTrans();
}

void ZETextView::startSelectTrans() {
    if (threadSelectTrans_ || !parentDocument_ || !parentDocument_->app().prefController().selectionRangeTranslate()) return;
    threadSelectTrans_ = true;
    // Queued: the selection is read after the key or click has been handled, on this thread,
    // so that nothing reads a view while it changes.
    QMetaObject::invokeMethod(this, &ZETextView::procSelectTrans, Qt::QueuedConnection);
}

void ZETextView::procSelectTrans() {
    // The flag may have been cleared since the call was queued, for example by a focus loss; that
    // cancels the request.
    if (!threadSelectTrans_) return;
    const QString selected = selectedText();
    // Text equal to the last one handed over is not sent again. An empty selection leaves
    // selectString_ as it was, so a plain click in between does not change that.
    if (!selected.isEmpty() && selected != selectString_ && parentDocument_) {
        selectString_ = selected;
        QPointer<MyDocument> document = parentDocument_;
        // Should the document be deleted during this call, the guarded copy turns null and the
        // second call is skipped.
        document->displaySelectionRange(selectString_);
        if (document) document->translationSelectionRange(selectString_, viewMode_);
    }
    threadSelectTrans_ = false;
}

// Qt delivers press, release, double click, release, so the first release has already posted the
// single click before this notification goes out.
void ZETextView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTextEdit::mouseDoubleClickEvent(event);
    // The second click is no single click: its release hands nothing over.
    pressed_ = false;
    if (event->button() == Qt::LeftButton) post(ZEViewDoubleClickNotification);
}

void ZETextView::post(const char* name, const QVariantMap& userInfo) {
    if (parentDocument_) zelkoPostNotification(QString::fromLatin1(name), parentDocument_->notificationObject(), userInfo);
}

void ZETextView::inputMethodEvent(QInputMethodEvent* event) {
    if (parentDocument_ && !isReadOnly()) parentDocument_->aboutToEditPane(this);
    QTextEdit::inputMethodEvent(event);
    // True while the input method shows uncommitted text. keyPressEvent then keeps Return,
    // Backspace and the arrows from the document, as they may belong to the composition.
    composing_ = !event->preeditString().isEmpty();
}

void ZETextView::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    if ((k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down) &&
        (event->modifiers() & Qt::ShiftModifier))
        startSelectTrans();
    if (event->matches(QKeySequence::Paste)) {
        pasteFromPasteboard();
        return;
    }
    // The document keeps the one history of its rows: Undo takes back the last edit of a row
    // or the last run, paste, split or merge, whichever came last. There is no redo.
    if (event->matches(QKeySequence::Undo)) {
        if (parentDocument_) parentDocument_->undo();
        return;
    }
    // Swallowed, because QTextEdit would otherwise run its own redo on this pane's text.
    if (event->matches(QKeySequence::Redo)) return;
    // Selected rows (or a selected column) are what Copy and Cut take, not the pane's own
    // selection.
    if (event->matches(QKeySequence::Copy) && parentDocument_ && parentDocument_->copySelectedRows()) return;
    if (event->matches(QKeySequence::Cut) && parentDocument_ && parentDocument_->cutSelectedRows()) return;
    // Called for each key that gets this far, arrows included, so it announces a possible edit,
    // not a certain one. For a paste into the other panes insertFromMimeData makes the call
    // instead.
    if (parentDocument_ && !isReadOnly()) parentDocument_->aboutToEditPane(this);
    if (event->matches(QKeySequence::SelectAll)) {
        selectAllRows();
        return;
    }
    if (viewMode_ == 0 && !composing_ && handOver(event)) return;
    QTextEdit::keyPressEvent(event);
}

// True makes keyPressEvent stop, so QTextEdit does not apply the same key as well. Modifiers are
// passed on untested: Shift+Return takes the same path as Return.
bool ZETextView::handOver(QKeyEvent* event) {
    const QString eventKey = QString::fromLatin1(ZEEventKey);
    const QVariant self = QVariant::fromValue<QObject*>(this);
    const int modifiers = int(event->modifiers());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const int code = event->key() == Qt::Key_Enter ? zekeys::Enter : zekeys::Return;
        // The split can be taken back: the row as it is before the pane gives up its text.
        if (parentDocument_) parentDocument_->rememberRows();
        // With "cd" selected in "abcdef", the selection is removed first, leaving "abef" and the
        // cursor at 2. Then "ef" is taken as the rest and removed too, so the pane keeps "ab" and
        // the notification carries "ef".
        QTextCursor cursor = textCursor();
        cursor.removeSelectedText();
        const int at = cursor.position();
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        const QString rest = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        cursor.removeSelectedText();
        cursor.setPosition(at);
        // textCursor() gave a copy: edits through it reach the document, but the visible insertion
        // point moves only with this call.
        setTextCursor(cursor);
        post(ZEViewKeyDownNotification, {{eventKey, zeKeyEvent(code, modifiers)}, {QString::fromLatin1(ZECopyStringKey), rest}});
        return true;
    }
    case Qt::Key_Backspace: {
        // Only the start counts: a selection that begins at 0 is handed over as well, even when it
        // is not empty.
        if (textCursor().selectionStart() != 0) return false;
        post(ZEViewKeyDownNotification, {{eventKey, zeKeyEvent(zekeys::Delete, modifiers)},
                                         {QString::fromLatin1(ZECurrentViewKey), self},
                                         {QString::fromLatin1(ZECurrentStringKey), toPlainText()}});
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Within the row's lines the ordinary handling moves the insertion point; from its
        // first line Up, from its last line Down leaves for the neighbouring row with the
        // column the insertion point has in its line, as in any text editor.
        const bool up = event->key() == Qt::Key_Up;
        const int p = textCursor().selectionStart();
        const std::vector<ZELineFragment> lines = lineFragments(*document());
        // A position after the last character stands on the last line.
        const std::size_t line = std::min<std::size_t>(lineBreakAtLocation(p), lines.empty() ? 0 : lines.size() - 1);
        if (lines.size() > 1 && (up ? line > 0 : line + 1 < lines.size())) return false;
        // Position 17 on a line that starts at 12 gives column 5, the kind of value
        // setSelectedFirstLineBreak and setSelectedLastLineBreak take.
        const qint64 column = lines.empty() ? p : qint64(p) - lines[line].location;
        post(ZEViewKeyDownNotification, {{eventKey, zeKeyEvent(up ? zekeys::Up : zekeys::Down, modifiers)},
                                         {QString::fromLatin1(ZECurrentViewKey), self},
                                         {QString::fromLatin1(ZECursorLocationKey), column}});
        return true;
    }
    default:
        return false;
    }
}

void ZETextView::pasteFromPasteboard() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return;
    // Here the pane inserts the text itself. In mode 0 it stays unchanged at this point, and the
    // document gets the string with the selection's start and length.
    if (viewMode_ != 0) {
        insertFromMimeData(data);
        return;
    }
    post(ZEViewPasteNotification, {{QString::fromLatin1(ZEPasteStringKey), data->text()},
                                   {QString::fromLatin1(ZESelectLocationKey), selectionStart()},
                                   {QString::fromLatin1(ZESelectLengthKey), selectionLength()}});
}

bool ZETextView::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

// Dropped and middle-clicked text arrives here without passing keyPressEvent, so the read-only
// test and the notice to the document are made here too. insertPlainText replaces the current
// selection and brings no formatting along.
void ZETextView::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText() || isReadOnly()) return;
    if (parentDocument_) parentDocument_->aboutToEditPane(this);
    insertPlainText(source->text());
}

void ZETextView::selectAllRows() { post(ZEViewSelectAllNotification); }

void ZETextView::setInsertionPoint(qint64 location) {
    QTextCursor cursor = textCursor();
    const qint64 end = document()->characterCount() - 1;
    cursor.setPosition(int(std::clamp<qint64>(location, 0, end)));
    setTextCursor(cursor);
}

void ZETextView::setSelectedRange(qint64 location, qint64 length) {
    QTextCursor cursor = textCursor();
    const qint64 end = document()->characterCount() - 1;
    const qint64 from = std::clamp<qint64>(location, 0, end);
    cursor.setPosition(int(from));
    // The end is counted from the clamped start and never lies before it. In a text of 5
    // characters, location 3 with length 10 selects 3..5, and a negative length selects nothing.
    cursor.setPosition(int(std::clamp<qint64>(from + length, from, end)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

// Brings back what focusOutEvent collapsed, but only while the revision is the same: after an edit
// the stored positions could cover other text.
void ZETextView::restoreSelectionBeforeFocusOut() {
    if (collapsed_.length > 0 && collapsed_.revision == document()->revision())
        setSelectedRange(collapsed_.start, collapsed_.length);
}

void ZETextView::performFindPanelAction(QObject* sender) {
    if (parentDocument_) postFindPanelAction(*parentDocument_, sender);
}

void ZETextView::setSelectedLastLineBreak(qint64 q) {
    const std::vector<ZELineFragment> lines = lineFragments(*document());
    // This must return first: with no lines, size() - 1 would wrap round and columnOfLine would
    // index past the end.
    if (lines.empty()) return setInsertionPoint(0);
    setInsertionPoint(columnOfLine(lines, lines.size() - 1, q));
}

void ZETextView::setSelectedFirstLineBreak(qint64 q) {
    const std::vector<ZELineFragment> lines = lineFragments(*document());
    if (lines.empty()) return setInsertionPoint(0);
    setInsertionPoint(columnOfLine(lines, 0, q));
}

qint64 ZETextView::columnOfLine(const std::vector<ZELineFragment>& lines, std::size_t line, qint64 q) const {
    const ZELineFragment& fragment = lines[line];
    // A line that is not the last ends in the blank or line end where it breaks: its last
    // column is before that, so that the insertion point stays on the line.
    const qint64 last = line + 1 < lines.size() ? fragment.length - 1 : fragment.length;
    // For a line at 10 with length 8, column 3 gives 13; column 20 gives 17 if another line
    // follows and 18 if none does. The inner max keeps the range valid when last is -1, since
    // std::clamp needs low <= high.
    return fragment.location + std::clamp<qint64>(q, 0, std::max<qint64>(last, 0));
}

void ZETextView::focusOutEvent(QFocusEvent* event) {
    // A context menu or a popup keeps the view the one that acts; another window coming to the
    // front (the find panel) leaves the selection as it is.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        threadSelectTrans_ = false;
        QTextCursor cursor = textCursor();
        // Recorded before the cursor collapses, as setPosition without KeepAnchor drops the
        // selection: 4..9 is stored as start 4, length 5, and the insertion point stays at 4. Each
        // such focus loss overwrites the record, also with length 0.
        collapsed_ = {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), document()->revision()};
        cursor.setPosition(cursor.selectionStart());
        setTextCursor(cursor);
        setEditing(false);
    }
    QTextEdit::focusOutEvent(event);
}

bool ZETextView::pasteEnabled() const {
    if (isReadOnly()) return false;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

QMenu* ZETextView::menuForEvent(const QPoint& globalPos) {
    QMenu* menu = createStandardContextMenu(mapFromGlobal(globalPos));
    if (!menu) {
        // A view that is not the focus is neither editable nor selectable and has no menu of its
        // own; it still shows the text items, disabled.
        menu = new QMenu(this);
        QAction* copy = menu->addAction(tr("&Copy"));
        copy->setObjectName(QStringLiteral("edit-copy"));
        copy->setEnabled(false);
        QAction* paste = menu->addAction(tr("&Paste"), this, &QTextEdit::paste);
        paste->setObjectName(QStringLiteral("edit-paste"));
    }
    // Items are found by object name because their texts are translated. The menu built above uses
    // the same names, so its Paste item is rewired here as well.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            action->setText(localized(*this, "MenuPaste"));
            action->setEnabled(pasteEnabled());
            // Qt's own paste slot has to go, or one click would paste twice. Select All below is
            // cut loose likewise, so that it goes to the document and not to the pane's own text.
            action->disconnect();
            connect(action, &QAction::triggered, this, &ZETextView::pasteFromPasteboard);
        } else if (action->objectName() == QLatin1String("select-all")) {
            action->disconnect();
            connect(action, &QAction::triggered, this, &ZETextView::selectAllRows);
        }
    }
    QAction* first = menu->actions().value(0);
    if (parentDocument_) insertMenuEntries(*menu, parentDocument_->contextMenuLine(this), *parentDocument_, first);
    if (!altMenu_->actions().isEmpty()) {
        // Read again, because the document's entries may now stand first; the alternatives go
        // above them. setMenu does not take ownership, so altMenu_ stays with the view when this
        // menu is deleted.
        QAction* top = menu->actions().value(0);
        QAction* alternatives = new QAction(localized(*this, "AltWord"), menu);
        alternatives->setMenu(altMenu_);
        menu->insertAction(top, alternatives);
        menu->insertSeparator(top);
    }
    return menu;
}

void ZETextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = menuForEvent(event->globalPos());
    // popup returns at once while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
