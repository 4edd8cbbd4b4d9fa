// Shared by the services tests: environment overrides, a private home folder and the log.
#pragma once

#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/TemporaryHome.h"
#include "platform/testing/support/TestApplication.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

using testsupport::ScopedEnv;
using testsupport::TemporaryHome;

// The event loop the child-process tests need; the core of the framework needs no widgets.
inline QCoreApplication* testApplication() { return &testsupport::testApplication<QCoreApplication>(); }

// Every message logged while it lives, whatever its level, in place of the usual output.
class CapturedLog {
public:
    CapturedLog() {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines() << m; });
    }
    ~CapturedLog() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }

private:
    QtMessageHandler previous_ = nullptr;
};
