// The editor's one text server module, shared by its documents: where it is installed, the
// process it runs as, and the lock under which a document sets its style and sends its
// request, so that no document's request runs under another document's style.
//
// Any thread may ask for it; a module found gone is launched again from its path. The module
// is found by its creator code in this user's process registry.
#pragma once

#include "framework/services/QkcTypes.h"

#include <QString>

#include <mutex>

class ZETextServer {
public:
    static ZETextServer& shared();

    void setPath(const QString& path);
    QString path() const;
    ProcessSerialNumber psn() const;

    // The running module's process: found, or launched from the path and waited for. False
    // when it could not be launched.
    bool ensureRunning(ProcessSerialNumber* psn = nullptr);

    // Held across a style setting and the request that must run under it. Both locks are
    // recursive: a thread waits for the module's answers with its event loop running, and an
    // event handled meanwhile may ask for the module again.
    std::recursive_mutex& requestLock() { return requestLock_; }

private:
    mutable std::recursive_mutex mutex_;  // guards path_ and psn_; held while a launch is waited for
    QString path_;
    ProcessSerialNumber psn_;
    std::recursive_mutex requestLock_;
};
