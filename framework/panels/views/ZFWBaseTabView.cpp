/*
 * Keeps the frame given at construction, so later resizing of the tab does not change it.
 */
#include "framework/panels/views/ZFWBaseTabView.h"

ZFWBaseTabView::ZFWBaseTabView(const QRect& frame, QWidget* parent)
    : QWidget(parent), baseRect_(frame) {
    setGeometry(frame);
}

QWidget* ZFWBaseTabView::baseRect() const {
    auto* view = new QWidget();
    view->setGeometry(baseRect_);
    return view;
}
