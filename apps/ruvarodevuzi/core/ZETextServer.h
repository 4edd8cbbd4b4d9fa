// The editor's one text server module, shared by its documents: where it is installed, the
// process it runs as, and the lock under which a document sets its style and sends its
// request, so that no document's request runs under another document's style.
//
// Any thread may ask for it; a module found gone is launched again from its path. The module
// is found by its creator code in this user's process registry. One launch is in flight at a
// time: whoever asks meanwhile (another thread, or this one from the event loop of its wait)
// waits for that module instead of starting another.
#pragma once

#include "framework/services/QkcTypes.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QString>

#include <mutex>
#include <optional>

class ZETextServer {
public:
    static ZETextServer& shared();

    void setPath(const QString& path);
    QString path() const;
    ProcessSerialNumber psn() const;

    // The running module's process: found, or launched from the path and waited for. False
    // when it could not be launched.
    bool ensureRunning(ProcessSerialNumber* psn = nullptr);

    // Sends the running module the quit event when no other editor process is registered to
    // use it (the editors of this user; `self` is the calling process). True when it was told.
    bool quitUnlessUsed(pid_t self);

    // Held across a style setting and the request that must run under it. Both locks are
    // recursive: a thread waits for the module's answers with its event loop running, and an
    // event handled meanwhile may ask for the module again.
    std::recursive_mutex& requestLock() { return requestLock_; }

private:
    // Waits for the launch in flight, with the event loop running, until its module registers
    // or the launch ends.
    std::optional<messaging::RegisteredProcess> waitForLaunch();

    mutable std::recursive_mutex mutex_;  // guards path_, psn_ and launching_; never held while waiting
    QString path_;
    ProcessSerialNumber psn_;
    bool launching_ = false;
    std::recursive_mutex requestLock_;
};
