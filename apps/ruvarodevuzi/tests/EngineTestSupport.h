// What the tests of the engine bridge and the translation runs share: a process registry of
// their own (so that the text server module they launch is theirs alone, and ends with the
// test), short launch polling, and the stand-in translation service on a port of 127.0.0.1.
#pragma once

#include "apps/ruvarodevuzi/core/TextServerEvents.h"
#include "apps/ruvarodevuzi/core/ZETextServer.h"
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"

#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "translate/client/ServiceSettings.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

namespace editortest {

// The stand-in service, storing under a folder of its own.
class StandInService {
public:
    explicit StandInService(const QString& storage) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(ORVANTIDE_PYTHON), {"-B", QStringLiteral(ORVANTIDE_SOAPSERVICE), "--storage", storage});
        QElapsedTimer t;
        t.start();
        while (!process_.canReadLine() && t.elapsed() < 20000) process_.waitForReadyRead(200);
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("PORT ")) port_ = line.mid(5).toInt();
    }
    ~StandInService() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }
    translate::ServiceSettings settings() const {
        translate::ServiceSettings s;
        s.serviceAddress = "http://127.0.0.1:" + std::to_string(port_);
        s.siteURL = s.serviceAddress + "/";
        s.account = "AB12-CD34-EF56";
        s.timeoutSeconds = 10;
        s.connectTimeoutSeconds = 5;
        return s;
    }

private:
    QProcess process_;
    int port_ = 0;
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
        if (!module) return;
        ::kill(module->pid, SIGTERM);
        QElapsedTimer t;
        t.start();
        while (messaging::ProcessRegistry::lookup(module->pid) && t.elapsed() < 10000) QThread::msleep(20);
    }
    std::unique_ptr<testsupport::ScopedEnv> runtime_;
};

}  // namespace editortest
