// The shape of the launcher panel, as plain arithmetic: the result area under the input field
// collapses (the panel loses its height, the top edge stays) and expands again, and the
// navigation page and the literature search force a fixed size that keeps the panel on the
// screen. The window applies what this computes; user resizes are reported back.
//
// Frames are in screen coordinates with y growing downwards (the window system's), so "the
// top edge stays" keeps y; a frame's height is the whole panel, toolbar and field included.
// The size limits are those of that frame: the collapsed panel stretches only sideways.
#pragma once

#include <QRect>
#include <QSize>

class ZMPanelGeometry {
public:
    // No limit.
    static constexpr int kUnlimited = 16777215;
    static constexpr QSize kNaviSize{630, 530};
    static constexpr QSize kDocuSize{585, 492};
    static constexpr QSize kStartMinSize{250, 150};

    enum class Fixed { Navi, Docu };

    // The panel's frame with the result area shown, and the result area's size in it.
    ZMPanelGeometry(const QRect& frame, const QSize& resultArea);

    const QRect& frame() const { return frame_; }
    const QSize& resultArea() const { return resultArea_; }
    bool isSpring() const { return spring_; }
    bool isFixed(Fixed which) const { return which == Fixed::Navi ? navi_ : docu_; }
    QSize minimumSize() const { return minimum_; }
    QSize maximumSize() const { return maximum_; }
    bool resizeIndicator() const { return resizeIndicator_; }
    const QRect& savedFrame() const { return savedFrame_; }

    // Each answers whether it changed anything; a second collapse or expand does nothing.
    bool collapse();
    bool expand();
    // A fixed size on (`screen`: the main screen's frame) or off.
    bool setFixed(Fixed which, bool on, const QRect& screen);

    // The window was moved or resized (by the user, or a stored frame was set): while the
    // result area is out, it takes the panel's width so that it fits when it comes back; while
    // it is in, it follows the panel.
    void panelResized(const QRect& frame);

private:
    QRect frame_;
    QSize resultArea_;
    int header_;  // toolbar and field: the panel's height less the result area
    bool spring_ = true;
    bool navi_ = false;
    bool docu_ = false;
    QSize minSize_ = kStartMinSize;
    QSize minimum_ = kStartMinSize;
    QSize maximum_{kUnlimited, kUnlimited};
    QRect savedFrame_;  // before a fixed size; empty: nothing saved
    bool resizeIndicator_ = true;
};
