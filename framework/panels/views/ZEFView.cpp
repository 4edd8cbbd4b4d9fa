/*
 * Builds the drop view and places it at the given frame.
 */
#include "framework/panels/views/ZEFView.h"

ZEFView::ZEFView(const QRect& frame, QWidget* parent) : ZEFDropView<QWidget>(parent) {
    setGeometry(frame);
}
