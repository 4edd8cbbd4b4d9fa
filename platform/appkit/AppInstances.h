// How many of an application run, and for how long a helper runs.
//
// Single instance: an application that the user should see once (the launcher, Handkit) takes
// a lock in the private runtime folder for its whole life. A second start of it finds the lock
// taken, asks the running one to come to the front with the reopen event 'aevt'/'rapp' and
// ends. The lock is the kernel's (flock), so it goes with its process however that ends.
//
// Helpers: a program that serves other applications (the dictionary module, the updater's
// companion) ends once nobody is left for it to serve, instead of staying behind for ever.
#pragma once

#include "platform/messaging/AppleEvent.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

namespace messaging {
class EventPort;
}

namespace appkit {

inline constexpr messaging::FourCC kReopenEvent = messaging::fourCC("rapp");

// True when this process is the one instance of the application under `creator`: it now holds
// the lock until it ends. False when another process holds it: that one has been asked to come
// to the front (when it could be found in the process registry in time), and this one should
// end. A lock that cannot be made at all (no runtime folder) lets the process run.
bool claimSingleInstance(messaging::FourCC creator);

// Runs `raise` on this process's event loop whenever another start asks it to come to the
// front.
void handleReopenEvent(messaging::EventPort& port, std::function<void()> raise);

// Ends the application (QCoreApplication::quit) once none of the processes it serves is left.
// The processes it serves are those registered under one of `users` (creator codes, aliases
// included). It looks every `interval`. A helper that never met a user ends after `grace`, so
// that one started for a user that died in the meantime does not stay either.
class LastUserWatch : public QObject {
    Q_OBJECT
public:
    LastUserWatch(std::vector<messaging::FourCC> users, std::chrono::milliseconds interval = std::chrono::seconds(2),
                  std::chrono::milliseconds grace = std::chrono::seconds(60), QObject* parent = nullptr);

    // Whether a user runs now (and so has been met).
    bool look();

signals:
    // The last user has gone: the application is quitting.
    void lastUserGone();

private:
    std::vector<messaging::FourCC> users_;
    std::chrono::milliseconds grace_;
    std::chrono::steady_clock::time_point started_;
    bool metUser_ = false;
    QTimer timer_;
};

// The same for a helper that serves the user's desktop session rather than one application:
// it ends when the session is over: when its private runtime folder ($XDG_RUNTIME_DIR, which
// the system removes at logout) or the display it was started on (the X server's socket for
// $DISPLAY, the compositor's for $WAYLAND_DISPLAY) is gone.
class SessionWatch : public QObject {
    Q_OBJECT
public:
    explicit SessionWatch(std::chrono::milliseconds interval = std::chrono::seconds(5), QObject* parent = nullptr);

    // The files whose removal ends the session, as found at start; empty when none is known.
    const QStringList& watched() const { return watched_; }
    // Whether the session still lasts.
    bool look() const;

signals:
    void sessionEnded();

private:
    QStringList watched_;
    QTimer timer_;
};

}  // namespace appkit
