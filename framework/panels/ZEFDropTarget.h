// What the panels' drop views (ZEFView, ZEFWebView) do with a dragged string: keep it while the
// drag is over the view, and on the drop post zfDropNotification with the view and the string,
// for the panel window controller to route. The views hand their drag events here.
#pragma once

#include <QObject>
#include <QString>

class ZEFDropTarget {
public:
    enum class Operation { None, Copy };

    // `view` is the object named in the notification; not owned.
    explicit ZEFDropTarget(QObject* view) : view_(view) {}

    // A drag enters with its string, or without one (a null string) when it carries none.
    Operation draggingEntered(const QString& dragged);
    Operation draggingUpdated() const;
    void draggingExited();
    // Posts the drop and answers true; false without a string.
    bool performDragOperation();
    void concludeDragOperation();

    const QString& pbString() const { return pbString_; }
    int viewID() const { return viewID_; }
    void setViewID(int id) { viewID_ = id; }

private:
    QObject* view_;
    QString pbString_;
    int viewID_ = 0;
};
