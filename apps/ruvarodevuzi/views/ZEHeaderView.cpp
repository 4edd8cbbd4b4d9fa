/*
 * Turns clicks on row and column headers into notifications, leaving selection, locking and
 * sorting to whoever observes them. A row header reports presses, drags and lock clicks together
 * with itself as the sender; a column header reports its tag. Both post on the notification object
 * of their parent document, so until setParentDocument has been called they stay silent and their
 * context menus are empty. A context menu first posts the click and then asks the document for its
 * entries.
 */
#include "apps/ruvarodevuzi/views/ZEHeaderView.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/views/Frames.h"
#include "apps/ruvarodevuzi/views/MenuEntries.h"

#include "framework/services/ZelkoNotificationCenter.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Stores the bare pointer, so receivers may use it only while the header exists.
QVariant objectValue(QObject* object) { return QVariant::fromValue(object); }

}  // namespace

// Reduces a mouse event to plain values, as the event object itself does not outlive its handler.
// Buttons and modifiers are stored as int and have to be cast back by the reader.
QVariantMap eventInfo(const QPointF& position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                      const QString& type) {
    return {{QStringLiteral("type"), type},
            {QStringLiteral("x"), position.x()},
            {QStringLiteral("y"), position.y()},
            {QStringLiteral("buttons"), int(buttons)},
            {QStringLiteral("modifiers"), int(modifiers)}};
}

// --- the number label

void ZEHeaderNum::setParentDocument(MyDocument* document, ZEHeaderView* view) {
    parent_ = document;
    view_ = view;
    if (document) setToolTip(document->app().localizedString(QStringLiteral("HowToMutltiSelect")));
}

// A right click on the number acts as one on the header. The global position is handed over
// because the header maps it to its own coordinates.
void ZEHeaderNum::contextMenuEvent(QContextMenuEvent* event) {
    if (!view_) return;
    QMenu* menu = view_->menuForEvent(event->globalPos(), event->modifiers());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- the row header

ZEHeaderView::ZEHeaderView(const QRectF& frame, const QFont& numberFont, QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setCursor(Qt::PointingHandCursor);
    numberField_ = new ZEHeaderNum(numberString_, this);
    numberField_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    numberField_->setFont(numberFont);
    // A label without text interaction ignores mouse presses, so they reach the header below and
    // select the row.
    numberField_->setTextInteractionFlags(Qt::NoTextInteraction);
    statusButton_ = new QCheckBox(this);
    // A checked box means unlocked, so a new header starts unlocked.
    statusButton_->setChecked(true);
    statusButton_->setAttribute(Qt::WA_MacMiniSize);
    statusButton_->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 9px; height: 9px; }"));
    // `clicked` comes from the user alone, so setLock can change the box without posting a lock
    // click.
    connect(statusButton_, &QCheckBox::clicked, this, &ZEHeaderView::clickedStatus);
    setFrame(frame);
}

// Keeps the exact frame and rounds only the widget geometry. At a width of 60 the number covers 2
// to 47 and the box 47 to 57, leaving 3 at the right edge.
void ZEHeaderView::setFrame(const QRectF& frame) {
    frame_ = frame;
    setGeometry(roundedFrame(frame));
    const double w = frame.width();
    // Number at the top left, the lock box at the top right beside it.
    numberField_->setGeometry(roundedFrame(QRectF(2, 2, w - 15, 15)));
    statusButton_->setGeometry(roundedFrame(QRectF(w - 13, 4, 10, 10)));
}

void ZEHeaderView::setParentDocument(MyDocument* document) {
    parent_ = document;
    if (document) {
        setToolTip(document->app().localizedString(QStringLiteral("HowToMutltiSelect")));
        statusButton_->setToolTip(document->app().localizedString(QStringLiteral("HowToLock")));
    }
    numberField_->setParentDocument(document, this);
}

void ZEHeaderView::setNumber(unsigned n) {
    // Renumbering rows that keep their number costs no text change or repaint.
    if (n == lineNumber_) return;
    lineNumber_ = n;
    numberString_ = QString::number(n);
    numberField_->setText(numberString_);
}

// Inverted because the check mark stands for "unlocked".
void ZEHeaderView::setLock(bool locked) { statusButton_->setChecked(!locked); }

// Common exit for the row header's notifications: adds the header under ZEHeaderKey, so observers
// can tell which row was meant.
void ZEHeaderView::post(const char* name, QVariantMap userInfo) {
    if (!parent_) return;
    userInfo.insert(QString::fromLatin1(ZEHeaderKey), objectValue(this));
    zelkoPostNotification(QString::fromLatin1(name), parent_->notificationObject(), userInfo);
}

void ZEHeaderView::clickedStatus() {
    // The box has already changed when this runs, so the value is the new state: 1 for unlocked, 0
    // for locked.
    post(ZELockClickNotification, {{QString::fromLatin1(ZEStatusKey), statusButton_->isChecked() ? 1 : 0}});
}

void ZEHeaderView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    post(ZELineClickNotification,
         {{QString::fromLatin1(ZEEventKey), eventInfo(event->position(), event->buttons(), event->modifiers(), "down")}});
    // Without the Command key the drag that follows extends the selection.
    dragging_ = !(event->modifiers() & Qt::ControlModifier);
}

// Qt keeps sending moves to the header that was pressed, so the position may lie outside it: over
// a lower row, y exceeds this header's height. Observers have to work out the row from that.
void ZEHeaderView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    post(ZELineSerialClickNotification,
         {{QString::fromLatin1(ZEEventKey), eventInfo(event->position(), event->buttons(), event->modifiers(), "drag")}});
}

void ZEHeaderView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return;
    // Cleared before posting, so the drag is over by the time observers react. A Command click
    // never set it and thus posts neither "drag" nor "up".
    dragging_ = false;
    post(ZELineSerialClickNotification,
         {{QString::fromLatin1(ZEEventKey), eventInfo(event->position(), event->buttons(), event->modifiers(), "up")}});
}

// The click goes out before the entries are requested, which gives observers the chance to update
// the selection the menu will act on. The button is given as the right one however the menu was
// opened. The caller must show the menu and arrange its deletion.
QMenu* ZEHeaderView::menuForEvent(const QPoint& globalPos, Qt::KeyboardModifiers modifiers) {
    post(ZELineClickNotification,
         {{QString::fromLatin1(ZEEventKey), eventInfo(mapFromGlobal(globalPos), Qt::RightButton, modifiers, "menu")},
          {QString::fromLatin1(ZEMenuKey), true}});
    auto* menu = new QMenu(QString(), this);
    if (parent_) insertMenuEntries(*menu, parent_->contextMenuLine(this), *parent_);
    return menu;
}

void ZEHeaderView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = menuForEvent(event->globalPos(), event->modifiers());
    // popup() returns at once, so the menu has to delete itself on closing; otherwise one would
    // pile up under the header per right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- the column headers

ZETopHeader::ZETopHeader(int tag, const QString& title, QWidget* parent) : QLabel(title, parent), tag_(tag) {
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
}

void ZETopHeader::setFrame(const QRectF& frame) {
    frame_ = frame;
    setGeometry(roundedFrame(frame));
}

// Moves and resizes the column sideways while y and height stay as the last setFrame left them.
void ZETopHeader::setX(double x, double width) { setFrame(QRectF(x, frame_.y(), width, frame_.height())); }

void ZETopHeader::postClick() {
    if (!parent_) return;
    zelkoPostNotification(QString::fromLatin1(ZEHeaderClickNotification), parent_->notificationObject(),
                          {{QString::fromLatin1(ZETagKey), tag_}});
}

// Other buttons post nothing here; a right click posts through menuForEvent instead, so it is not
// reported twice.
void ZETopHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) postClick();
}

// Posts the same click as the left button before the document is asked for the entries of this
// column's tag.
QMenu* ZETopHeader::menuForEvent() {
    postClick();
    auto* menu = new QMenu(this);
    if (parent_) insertMenuEntries(*menu, parent_->contextMenuTop(tag_), *parent_);
    return menu;
}

void ZETopHeader::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = menuForEvent();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
