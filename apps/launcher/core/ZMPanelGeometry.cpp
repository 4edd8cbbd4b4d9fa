/*
 * Keeps the panel's frame, size limits and result area in step as it collapses, expands, takes a
 * fixed size or is resized. The constructor derives a header height that later resizes subtract: a
 * frame 400 high with a result area of 300 gives a header of 100. minSize_ carries the normal
 * minimum across a collapse, and savedFrame_ carries the frame across a fixed size.
 */
#include "apps/launcher/core/ZMPanelGeometry.h"

#include <algorithm>

ZMPanelGeometry::ZMPanelGeometry(const QRect& frame, const QSize& resultArea)
    : frame_(frame), resultArea_(resultArea), header_(std::max(0, frame.height() - resultArea.height())) {}

bool ZMPanelGeometry::collapse() {
    if (!spring_) return false;
    // Taken before minimum_ is overwritten below, because expand() restores the limit from here.
    minSize_ = minimum_;
    frame_.setHeight(frame_.height() - resultArea_.height());
    minimum_ = QSize(minSize_.width(), frame_.height());
    maximum_ = QSize(kUnlimited, frame_.height());
    spring_ = false;
    return true;
}

bool ZMPanelGeometry::expand() {
    if (spring_) return false;
    frame_.setHeight(frame_.height() + resultArea_.height());
    minimum_ = minSize_;
    maximum_ = QSize(kUnlimited, kUnlimited);
    spring_ = true;
    return true;
}

bool ZMPanelGeometry::setFixed(Fixed which, bool on, const QRect& screen) {
    bool& flag = which == Fixed::Navi ? navi_ : docu_;
    if (flag == on) return false;
    if (on) {
        const QSize size = which == Fixed::Navi ? kNaviSize : kDocuSize;
        savedFrame_ = frame_;
        int x = frame_.x();
        // QRect::right() is x + width - 1, hence the + 1: on a screen 1440 wide from 0, a 630 wide
        // panel at x 1000 moves to 810.
        if (screen.width() >= size.width() && x + size.width() > screen.right() + 1)
            x = screen.right() + 1 - size.width();
        int y = frame_.y();  // the top edge stays
        if (screen.height() >= size.height() && y + size.height() > screen.bottom() + 1)
            y = screen.bottom() + 1 - size.height();
        panelResized(QRect(x, y, size.width(), size.height()));
        minimum_ = maximum_ = size;
        resizeIndicator_ = false;
    } else {
        if (savedFrame_.width() > 0 && savedFrame_.height() > 0) {
            panelResized(savedFrame_);
            savedFrame_ = QRect();
        }
        minimum_ = minSize_;
        maximum_ = QSize(kUnlimited, kUnlimited);
        resizeIndicator_ = true;
    }
    flag = on;
    return true;
}

void ZMPanelGeometry::panelResized(const QRect& frame) {
    frame_ = frame;
    if (spring_) resultArea_ = QSize(frame.width(), std::max(0, frame.height() - header_));
    else resultArea_.setWidth(frame.width());
}
