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
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <sys/types.h>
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

// Ends the application (QCoreApplication::quit) once none of the processes it serves is left,
// however they ended (a crash included). The processes it serves are those registered under
// one of `users` (creator codes, aliases included) and, after watchSenders(), every process
// that sent it an event, for as long as that process lives. It looks every `interval`; once
// the last user has gone it waits `linger` more for a new one before it ends. A helper that
// never met a user ends after `grace`, so that one started for a user that died in the
// meantime does not stay either.
//
// $ORVANTIDE_HELPER_LINGER_MS, when set, replaces the linger and shortens the interval to it
// (tests of a helper's end need not wait for seconds).
class LastUserWatch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultLinger = std::chrono::seconds(10);

    LastUserWatch(std::vector<messaging::FourCC> users, std::chrono::milliseconds interval = std::chrono::seconds(2),
                  std::chrono::milliseconds grace = std::chrono::seconds(60), QObject* parent = nullptr);

    ~LastUserWatch() override;

    // Every process that sends an event to the port becomes a user while it lives (this
    // process's own events excepted).
    void watchSenders(messaging::EventPort& port);
    // Asked before ending: while it answers false (work in progress), the helper runs on and
    // asks again at the next look.
    void setQuitAllowed(std::function<bool()> allowed) { quitAllowed_ = std::move(allowed); }

    // Whether a user runs now (and so has been met).
    bool look();
    std::chrono::milliseconds linger() const { return linger_; }

signals:
    // The last user has gone: the application is quitting.
    void lastUserGone();

private:
    void tick();

    std::vector<messaging::FourCC> users_;
    // Senders met so far: process id and start time (which tells a reused id apart).
    std::map<pid_t, std::uint64_t> senders_;
    std::chrono::milliseconds grace_;
    std::chrono::milliseconds linger_ = kDefaultLinger;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastSeen_;
    bool metUser_ = false;
    std::function<bool()> quitAllowed_;
    QPointer<messaging::EventPort> port_;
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
