/*
 * Sends an Apple event to a process that may still be starting, trying again while its port is not
 * found. Any other status, the end of the launch patience or the end of the process stops the
 * attempts.
 */
#include "framework/panels/PanelEvents.h"

#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <thread>

namespace panelevents {

namespace {
constexpr int kLookMs = 50;
}

int sendToLaunched(pid_t process, const messaging::AppleEvent& event) {
    const messaging::LaunchPolling polling = messaging::launchPolling();
    // Total patience in milliseconds: an interval of 100 ms and 50 looks would allow 5000.
    const qint64 patience = std::chrono::milliseconds(polling.interval).count() * polling.looks;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int status = messaging::sendAppleEvent(process, event, messaging::SendMode::NoReply);
        if (status != messaging::kProcessNotFound || waited.elapsed() >= patience) return status;
        // Gone for good, or not yet registered: only a living process is worth waiting for.
        if (::kill(process, 0) != 0) return status;
        // The nested event loop handles other events during the pause, so callers can be
        // re-entered.
        if (QCoreApplication::instance()) {
            QEventLoop pause;
            QTimer::singleShot(kLookMs, &pause, &QEventLoop::quit);
            pause.exec();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        }
    }
}

}  // namespace panelevents
