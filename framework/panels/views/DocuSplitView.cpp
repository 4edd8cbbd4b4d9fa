/*
 * Lets QSplitter handle each resize or move first, so that DSVNotification goes out with the panes
 * already laid out.
 */
#include "framework/panels/views/DocuSplitView.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/services/ZelkoNotificationCenter.h"

void DocuSplitView::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    zelkoPostNotification(DSVNotification);
}

void DocuSplitView::moveEvent(QMoveEvent* event) {
    QSplitter::moveEvent(event);
    zelkoPostNotification(DSVNotification);
}
