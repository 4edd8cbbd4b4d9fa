#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"
#include "apps/ruvarodevuzi/views/Frames.h"
#include "apps/ruvarodevuzi/views/MenuEntries.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>

namespace {

QString localized(const ZETextView& view, const char* key) {
    MyDocument* document = view.parentDocument();
    return document ? document->app().localizedString(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

}  // namespace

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
    delete verticalLine_.data();
}

void ZETextView::setEditing(bool on) {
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
    delete altMenu_;
    altMenu_ = new QMenu(QStringLiteral("menuAlt"), this);
}

void ZETextView::addAltWord(const QString& word, int tag) {
    QAction* item = altMenu_->addAction(word);
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, item] { selectedAltWord(item); });
}

void ZETextView::selectedAltWord(QAction* item) {
    if (parentDocument_) parentDocument_->replaceAltWord(item->text(), item->data().toInt());
}

QString ZETextView::selectedText() const { return textCursor().selectedText(); }

unsigned ZETextView::calcNumberOfLineBreak() { return countLineBreaks(*document()); }

unsigned ZETextView::lineBreakAtLocation(int p) { return ::lineBreakAtLocation(*document(), p); }

ZELineFragment ZETextView::rangeOfLineBreakAtLine(unsigned k) {
    return ::rangeOfLineBreakAtLine(*document(), k, numberOfLineBreak_);
}

void ZETextView::focusInEvent(QFocusEvent* event) {
    if (parentDocument_) parentDocument_->clearAltWord();
    setEditing(true);
    QTextEdit::focusInEvent(event);
}

void ZETextView::mousePressEvent(QMouseEvent* event) {
    // A view that is not the focus takes no clicks of its own: the click makes it the focus,
    // which makes it editable, and then places the insertion point.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    QTextEdit::mousePressEvent(event);
}

void ZETextView::focusOutEvent(QFocusEvent* event) {
    // A context menu or a popup keeps the view the one that acts.
    if (event->reason() != Qt::PopupFocusReason) {
        threadSelectTrans_ = false;
        QTextCursor cursor = textCursor();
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
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            action->setText(localized(*this, "MenuPaste"));
            action->setEnabled(pasteEnabled());
        }
    }
    QAction* first = menu->actions().value(0);
    if (parentDocument_) insertMenuEntries(*menu, parentDocument_->contextMenuLine(this), *parentDocument_, first);
    if (!altMenu_->actions().isEmpty()) {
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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
