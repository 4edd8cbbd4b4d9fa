// A private runtime folder per test, so that registrations of tests running side by side
// never meet, and the event loop the port needs.
#pragma once

#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TestApplication.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>
#include <string>

// Runs the event loop until `done` holds or `ms` pass; answers `done`.
inline bool spinUntil(const std::function<bool()>& done, int ms = 20000) { return testsupport::spinUntil(done, ms); }

class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() : env_("XDG_RUNTIME_DIR", dir_.path().toStdString()) {}

private:
    QTemporaryDir dir_;
    testsupport::ScopedEnv env_;
};

inline QCoreApplication* messagingTestApplication() { return &testsupport::testApplication<QCoreApplication>(); }
