#include "platform/appkit/AppLifecycle.h"

#include "platform/messaging/EventPort.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace appkit {

namespace {

int gSignalPipe[2] = {-1, -1};
// Set once a quit has been asked for. A request handled in an event loop that runs before the
// application's own (a launch that waits, say) ends only that loop: the application's loop
// must still end as soon as it starts.
bool gQuitAsked = false;

void askToQuit() {
    gQuitAsked = true;
    QCoreApplication::quit();
}

// Only async-signal-safe calls here: the event loop does the rest.
void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

}  // namespace

std::optional<messaging::LaunchPolling> parseLaunchPolling(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2) return std::nullopt;
    bool intervalOk = false, looksOk = false;
    const int interval = parts[0].toInt(&intervalOk);
    const int looks = parts[1].toInt(&looksOk);
    if (!intervalOk || !looksOk || interval <= 0 || looks <= 0) return std::nullopt;
    return messaging::LaunchPolling{std::chrono::milliseconds(interval), looks};
}

void applyLaunchPollingFromEnvironment() {
    if (!qEnvironmentVariableIsSet(kLaunchPollVariable)) return;
    const QString value = qEnvironmentVariable(kLaunchPollVariable);
    if (auto polling = parseLaunchPolling(value))
        messaging::setLaunchPolling(*polling);
    else
        std::fprintf(stderr, "%s=%s is not <milliseconds>:<looks>; the default polling holds\n", kLaunchPollVariable,
                     qPrintable(value));
}

void quitOnTerminationSignals() {
    if (gSignalPipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) {
        std::perror("socketpair");
        return;
    }
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(gSignalPipe[0], &byte, 1);
        askToQuit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void handleQuitEvent(messaging::EventPort& port) {
    port.setHandler(kCoreEventClass, kQuitEvent, [](const messaging::AppleEvent&, messaging::AppleEvent&) {
        // Later, so that the reply still goes out to a sender who waits for it.
        QTimer::singleShot(0, QCoreApplication::instance(), &askToQuit);
    });
}

void requestQuit() { askToQuit(); }

int execUntilQuit() {
    if (std::exchange(gQuitAsked, false))
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    const int status = QCoreApplication::exec();
    gQuitAsked = false;  // the quit of the loop that has just ended
    return status;
}

}  // namespace appkit
