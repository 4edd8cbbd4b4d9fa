// Waiting in tests for something another process or the event loop brings about: the event
// loop runs until the condition holds, and the wait ends as soon as it does.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <memory>

namespace testsupport {

// Runs the event loop until `done` holds or `ms` have passed; whether it held.
inline bool spinUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Runs the event loop until what was posted before the call has been handled (a layout asked
// for, a view's rows laid out), and what that posts in turn, `rounds` deep: each round posts a
// probe, which arrives after them. Whether every probe came within `ms`.
inline bool spinPostedEvents(int rounds = 3, int ms = 10000) {
    for (int round = 0; round < rounds; ++round) {
        // Shared: a probe that comes after the wait has given up must find its flag alive.
        auto arrived = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [arrived] { *arrived = true; }, Qt::QueuedConnection);
        if (!spinUntil([&] { return *arrived; }, ms)) return false;
    }
    return true;
}

}  // namespace testsupport
