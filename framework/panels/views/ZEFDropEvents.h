// The drag handling shared by the panels' drop views (ZEFView, ZEFWebView), which differ only
// in their base class: each drag event is handed to the view's ZEFDropTarget.
#pragma once

#include "framework/panels/ZEFDropTarget.h"

#include <QRect>

class QDragEnterEvent;
class QDragMoveEvent;
class QDragLeaveEvent;
class QDropEvent;

namespace zefdrop {
void enter(ZEFDropTarget& target, QDragEnterEvent* event);
void move(ZEFDropTarget& target, QDragMoveEvent* event);
void leave(ZEFDropTarget& target, QDragLeaveEvent* event);
void drop(ZEFDropTarget& target, QDropEvent* event);
}  // namespace zefdrop

template <class Base>
class ZEFDropView : public Base {
public:
    explicit ZEFDropView(QWidget* parent) : Base(parent) { this->setAcceptDrops(true); }

    const QString& pbString() const { return drop_.pbString(); }
    int viewID() const { return drop_.viewID(); }
    void setViewID(int id) { drop_.setViewID(id); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { zefdrop::enter(drop_, event); }
    void dragMoveEvent(QDragMoveEvent* event) override { zefdrop::move(drop_, event); }
    void dragLeaveEvent(QDragLeaveEvent* event) override { zefdrop::leave(drop_, event); }
    void dropEvent(QDropEvent* event) override { zefdrop::drop(drop_, event); }

private:
    ZEFDropTarget drop_{this};
};
