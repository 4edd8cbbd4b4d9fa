// The row views' notifications to the document: the header clicks that select rows and
// columns, drags over the headers, lock boxes; the rows themselves do the work.
#include "apps/ruvarodevuzi/core/MyDocument.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"

#include "framework/services/ZelkoNotificationCenter.h"

namespace {

QVariantMap eventOf(const ZelkoNotification& note) { return note.userInfo.value(QString::fromLatin1(ZEEventKey)).toMap(); }

Qt::KeyboardModifiers modifiersOf(const QVariantMap& event) {
    return Qt::KeyboardModifiers(event.value(QStringLiteral("modifiers")).toInt());
}

QObject* headerOf(const ZelkoNotification& note) {
    const QVariant v = note.userInfo.value(QString::fromLatin1(ZEHeaderKey));
    return v.canConvert<QObject*>() ? v.value<QObject*>() : nullptr;
}

}  // namespace

void MyDocument::headerClick(const ZelkoNotification& note) {
    const int tag = note.userInfo.value(QString::fromLatin1(ZETagKey)).toInt();
    if (tag == 0)
        selectAllSentence();
    else
        rows_.selectColumn(tag);
}

void MyDocument::lineClick(const ZelkoNotification& note) {
    const unsigned r = sentenceArray().indexOfHeader(headerOf(note));
    if (r == kZENotFound) {
        if (rows_.columnSelected()) rows_.clearLineClick();
        return;
    }
    const Qt::KeyboardModifiers keys = modifiersOf(eventOf(note));
    // The Command key (Control here) adds to the selection; Shift has no range meaning.
    const bool adding = (keys & Qt::ControlModifier) && !(keys & Qt::ShiftModifier);
    // A context menu over a selected row keeps the selection for the menu.
    rows_.clickRow(r, adding, note.userInfo.contains(QString::fromLatin1(ZEMenuKey)));
}

void MyDocument::serialClick(const ZelkoNotification& note) {
    SentenceArray& rows = sentenceArray();
    if (rows.count() == 0) return;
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
    rows_.dragToRow(t);
}

void MyDocument::lockClick(const ZelkoNotification& note) {
    const unsigned r = sentenceArray().indexOfHeader(headerOf(note));
    if (r == kZENotFound) return;
    // The box is ticked while the row is unlocked.
    sentenceArray().setLockAtIndex(r, !note.userInfo.value(QString::fromLatin1(ZEStatusKey)).toBool());
    updateChangeCount();
}

void MyDocument::doLineDelete() {
    rememberRows();
    rows_.deleteSelectedRows();
}
