/*
 * Turns Qt's drag events into calls on a ZEFDropTarget and its answers into an accepted copy or an
 * ignored event.
 */
#include "framework/panels/views/ZEFDropEvents.h"

#include <QDragEnterEvent>
#include <QMimeData>

namespace zefdrop {

namespace {
void answer(ZEFDropTarget::Operation operation, QDropEvent* event) {
    if (operation == ZEFDropTarget::Operation::Copy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
}  // namespace

// A drag without text reaches the target as an empty string, so the target still gives the answer.
void enter(ZEFDropTarget& target, QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    answer(target.draggingEntered(data && data->hasText() ? data->text() : QString()), event);
}

void move(ZEFDropTarget& target, QDragMoveEvent* event) { answer(target.draggingUpdated(), event); }

void leave(ZEFDropTarget& target, QDragLeaveEvent* event) {
    target.draggingExited();
    event->accept();
}

// Qt sends no leave event after a drop, so the target is told of the end here, whether it took the
// string or not.
void drop(ZEFDropTarget& target, QDropEvent* event) {
    if (target.performDragOperation()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    target.concludeDragOperation();
}

}  // namespace zefdrop
