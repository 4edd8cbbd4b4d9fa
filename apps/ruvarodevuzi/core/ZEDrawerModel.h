// The state of a drawer beside a document window, without its widgets: open or closed, and the
// window it belongs to. The drawer views follow `changed`.
#pragma once

#include <QObject>
#include <QPointer>

class ZEDrawerModel : public QObject {
    Q_OBJECT
public:
    enum State { Closed = 0, Opening = 1, Open = 2, Closing = 3 };
    using QObject::QObject;

    int state() const { return state_; }
    void open() { setState(Open); }
    void close() { setState(Closed); }
    void toggle() { setState(state_ == Open ? Closed : Open); }

    // The document window the drawer belongs to (the object a choice names).
    void setParentWindow(QObject* window) { parentWindow_ = window; }
    QObject* parentWindow() const { return parentWindow_; }

signals:
    void stateChanged(int state);
    void changed();

private:
    void setState(int state) {
        if (state_ == state) return;
        state_ = state;
        emit stateChanged(state);
    }
    int state_ = Closed;
    QPointer<QObject> parentWindow_;
};
