/*
 * Decides whether a program may start beside another instance, and when a helper ends.
 * claimSingleInstance() tries a file lock; the loser sends a reopen event, which
 * handleReopenEvent() turns into a call on the first instance's event loop. The two watches poll
 * by timer and quit the application: LastUserWatch draws on the process registry and on event
 * senders, SessionWatch on paths that existed at its start.
 */
#include "platform/appkit/AppInstances.h"

#include "platform/Paths.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace appkit {

namespace {

// How long a second start looks for the first in the registry: the first may hold the lock
// but not have opened its port yet.
constexpr messaging::LaunchPolling kFindFirst{std::chrono::milliseconds(100), 50};

}  // namespace

bool claimSingleInstance(messaging::FourCC creator) {
    std::filesystem::path folder;
    try {
        folder = platform::runtimeDirectory() / "instances";
        std::filesystem::create_directories(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no single-instance lock: %s\n", e.what());
        return true;
    }
    const std::filesystem::path lock = folder / (messaging::fourCCText(creator).toStdString() + ".lock");
    // Close-on-exec: the applications this one launches must not keep its lock.
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(lock.c_str());
        return true;
    }
    // The descriptor is neither closed nor stored, since closing it would release the lock. The
    // file may stay on disk afterwards: the lock counts, not the file's existence.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // held, by the open descriptor, until the process ends
    // Saved first because close() may change errno.
    const int error = errno;
    ::close(fd);
    // Another error, such as a file system without locking, does not show that a second instance
    // runs, so the program goes on without a lock.
    if (error != EWOULDBLOCK) return true;

    if (const auto first = messaging::waitForRegistration(creator, messaging::typeApplication, kFindFirst)) {
        messaging::AppleEvent reopen;
        reopen.eventClass = messaging::fourCC("aevt");
        reopen.eventID = kReopenEvent;
        messaging::sendAppleEvent(first->pid, reopen, messaging::SendMode::NoReply, 5000);
    }
    return false;
}

void handleReopenEvent(messaging::EventPort& port, std::function<void()> raise) {
    port.setHandler(messaging::fourCC("aevt"), kReopenEvent,
                    [raise = std::move(raise)](const messaging::AppleEvent&, messaging::AppleEvent&) {
                        // The zero timer lets the event handler return before raise runs. With the
                        // application object as context, the call is dropped if that object is
                        // destroyed first.
                        QTimer::singleShot(0, QCoreApplication::instance(), raise);
                    });
}

LastUserWatch::LastUserWatch(std::vector<messaging::FourCC> users, std::chrono::milliseconds interval,
                             std::chrono::milliseconds grace, QObject* parent)
    : QObject(parent), users_(std::move(users)), grace_(grace), started_(std::chrono::steady_clock::now()) {
    bool set = false;
    const int linger = qEnvironmentVariableIntValue("ORVANTIDE_HELPER_LINGER_MS", &set);
    if (set && linger >= 0) {
        linger_ = std::chrono::milliseconds(linger);
        // A linger of 0 gives looks every 50 ms, the floor that keeps the timer from spinning;
        // 3000 leaves the default interval at 2 s, as the smaller value wins.
        interval = std::min(interval, std::chrono::milliseconds(std::max(linger, 50)));
    }
    // The user that started the helper runs already: it counts from the start.
    look();
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &LastUserWatch::tick);
    timer_.start();
}

LastUserWatch::~LastUserWatch() {
    // The observer captures this object and must not outlive it. The QPointer is null if the port
    // went first.
    if (port_) port_->setEventObserver(nullptr);
}

void LastUserWatch::watchSenders(messaging::EventPort& port) {
    port_ = &port;
    port.setEventObserver([this](const messaging::AppleEvent& event) {
        // The helper's own events would otherwise make it its own user and keep it running for
        // ever.
        if (event.senderPid <= 0 || event.senderPid == ::getpid()) return;
        if (senders_.count(event.senderPid)) return;
        if (const auto started = messaging::ProcessRegistry::processStartTime(event.senderPid)) {
            senders_[event.senderPid] = *started;
            // Noted at once, so even a sender that dies before the next tick earns the linger and
            // not just the grace.
            metUser_ = true;
            lastSeen_ = std::chrono::steady_clock::now();
        }
    });
}

void LastUserWatch::tick() {
    const auto now = std::chrono::steady_clock::now();
    if (look()) return;
    if (!metUser_ && now - started_ < grace_) return;
    // With the default 10 s linger and 2 s interval, a helper whose user was last seen at second
    // 20 passes this test at about second 30 or at the following look.
    if (metUser_ && now - lastSeen_ < linger_) return;
    if (quitAllowed_ && !quitAllowed_()) return;
    // Stopped before the signal, so a slot that runs its own event loop cannot bring tick() in
    // again.
    timer_.stop();
    emit lastUserGone();
    QCoreApplication::quit();
}

bool LastUserWatch::look() {
    bool found = false;
    // The loop runs to its end even after a living sender is found, so that dead ones are dropped.
    // A reused process id has another start time and is dropped too.
    for (auto it = senders_.begin(); it != senders_.end();) {
        const auto started = messaging::ProcessRegistry::processStartTime(it->first);
        if (started && *started == it->second) {
            found = true;
            ++it;
        } else {
            it = senders_.erase(it);
        }
    }
    try {
        for (messaging::FourCC user : users_) {
            // One living user is enough: a living sender spares the registry lookups altogether.
            if (found) break;
            if (messaging::ProcessRegistry::find(user)) found = true;
        }
    } catch (const std::exception&) {
        // No runtime folder any more: the session, and with it every user, is gone.
    }
    if (found) {
        metUser_ = true;
        lastSeen_ = std::chrono::steady_clock::now();
    }
    return found;
}

SessionWatch::SessionWatch(std::chrono::milliseconds interval, QObject* parent) : QObject(parent) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A path is watched only if it exists now; one missing from the start would look like the end
    // of the session at the first tick.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) watched_ << runtime;
    // ":23" or ":23.0" is the X server's local socket; a display elsewhere has none to watch.
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.startsWith(QLatin1Char(':'))) {
        // For ":23.0" this takes "23", giving /tmp/.X11-unix/X23.
        const QString number = display.mid(1).section(QLatin1Char('.'), 0, 0);
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + number;
        if (QFileInfo::exists(socket)) watched_ << socket;
    }
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty()) {
        // A plain name such as wayland-0 is a socket inside the runtime folder; an absolute path
        // is used as it stands.
        const QString socket = QDir::isAbsolutePath(wayland) ? wayland : runtime + QLatin1Char('/') + wayland;
        if (QFileInfo::exists(socket)) watched_ << socket;
    }
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (look()) return;
        timer_.stop();
        emit sessionEnded();
        QCoreApplication::quit();
    });
    // With nothing to watch the timer stays off, and this object never quits the application.
    if (!watched_.isEmpty()) timer_.start();
}

bool SessionWatch::look() const {
    // One missing path is enough to end the session, even if the others remain.
    for (const QString& file : watched_)
        if (!QFileInfo::exists(file)) return false;
    return true;
}

}  // namespace appkit
