// The stand-in translation service (outside/soapservice) run as a child process by the tests
// of the applications: it listens on an ephemeral port of 127.0.0.1 and stores under a folder
// of its own; settings() points the client at it.
#pragma once

#include "translate/client/ServiceSettings.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace translate::testing {

class StandInProcess {
public:
    // `options`: further options of the service's command line.
    StandInProcess(const QString& python, const QString& script, const QString& storage, const QStringList& options = {}) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(python, QStringList{"-B", script, "--storage", storage} + options);
        QElapsedTimer t;
        t.start();
        while (!process_.canReadLine() && t.elapsed() < 20000) process_.waitForReadyRead(200);
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("PORT ")) port_ = line.mid(5).toInt();
    }
    ~StandInProcess() { stop(); }
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        process_.waitForFinished(5000);
    }
    // 0 when the service did not start.
    int port() const { return port_; }
    ServiceSettings settings() const {
        ServiceSettings s;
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

}  // namespace translate::testing
