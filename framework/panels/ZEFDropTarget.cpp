/*
 * Carries a dragged string from drag entry to drop, with a null pbString_ meaning there is nothing
 * to drop; an empty but non-null string is still accepted.
 */
#include "framework/panels/ZEFDropTarget.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include <QVariantMap>

ZEFDropTarget::Operation ZEFDropTarget::draggingEntered(const QString& dragged) {
    pbString_ = dragged;
    return draggingUpdated();
}

ZEFDropTarget::Operation ZEFDropTarget::draggingUpdated() const {
    return pbString_.isNull() ? Operation::None : Operation::Copy;
}

void ZEFDropTarget::draggingExited() { pbString_ = QString(); }

bool ZEFDropTarget::performDragOperation() {
    if (pbString_.isNull()) return false;
    const QVariantMap request{{ZFViewPointerKey, QVariant::fromValue(view_)},
                              {ZFTextKey, pbString_}};
    // The request already holds the text, so clearing here makes a repeated call answer false.
    pbString_ = QString();
    zelkoPostNotification(ZFDropNotification, request);
    return true;
}

void ZEFDropTarget::concludeDragOperation() { pbString_ = QString(); }
