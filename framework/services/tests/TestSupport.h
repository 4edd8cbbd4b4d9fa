// Shared by the services tests: environment overrides and a private home folder.
#pragma once

#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/TestApplication.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using testsupport::ScopedEnv;

// A fresh, empty home folder for the length of a test, so that folders the suite makes under
// "~" land there.
class TemporaryHome {
public:
    TemporaryHome() : env_("HOME", dir_.path().toStdString()) {}
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    ScopedEnv env_;
};

// The event loop the child-process tests need; the core of the framework needs no widgets.
inline QCoreApplication* testApplication() { return &testsupport::testApplication<QCoreApplication>(); }
