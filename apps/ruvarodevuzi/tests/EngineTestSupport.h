// What the tests of the engine bridge and the translation runs share: a process registry of
// their own (so that the text server module they launch is theirs alone, and ends with the
// test), short launch polling, and the stand-in translation service on a port of 127.0.0.1.
#pragma once

#include "apps/ruvarodevuzi/core/TextServerEvents.h"
#include "apps/ruvarodevuzi/core/ZETextServer.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"
#include "apps/ruvarodevuzi/tests/WindowTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"

#include "framework/panels/views/PanelViews.h"

#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "translate/client/ServiceSettings.h"
#include "translate/tests/StandInProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTextDocument>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

namespace editortest {

// The stand-in service, storing under a folder of its own.
struct StandInService : translate::testing::StandInProcess {
    explicit StandInService(const QString& storage)
        : StandInProcess(QStringLiteral(ORVANTIDE_PYTHON), QStringLiteral(ORVANTIDE_SOAPSERVICE), storage) {}
};

class EngineTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        const QString run = home() + "/run";
        QDir().mkpath(run);
        ::chmod(run.toUtf8().constData(), 0700);
        runtime_ = std::make_unique<testsupport::ScopedEnv>("XDG_RUNTIME_DIR", run.toStdString());
        messaging::setLaunchPolling({std::chrono::milliseconds(100), 100});
        translate::setServiceSettings(translate::ServiceSettings{});
    }
    void TearDown() override {
        quitTextServer();
        EditorTest::TearDown();
        translate::setServiceSettings(translate::ServiceSettings{});
        runtime_.reset();
    }
    // Ends the module this test launched, by its own process id.
    static void quitTextServer() {
        const auto module = messaging::ProcessRegistry::find(textserver::kCreator);
        if (!module || module->pid <= 0) return;
        ::kill(module->pid, SIGTERM);
        QElapsedTimer t;
        t.start();
        while (messaging::ProcessRegistry::lookup(module->pid) && t.elapsed() < 10000) QThread::msleep(20);
    }
    std::unique_ptr<testsupport::ScopedEnv> runtime_;
};

// Engine tests with document windows on screen.
using EngineWindowTest = WithWindows<EngineTest>;

}  // namespace editortest
