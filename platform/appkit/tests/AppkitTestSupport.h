// What the kit's tests share: child programs with a private runtime folder and home, and
// waiting on the event loop.
#pragma once

#include "platform/messaging/ProcessRegistry.h"
#include "platform/messaging/tests/MessagingTestSupport.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/TemporaryHome.h"
#include "platform/testing/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

inline const QString kProbeProgram = QStringLiteral(APPKIT_PROBE "/Contents/MacOS/AppkitProbe");

class ChildTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::testApplication<QCoreApplication>(); }
    void TearDown() override {
        for (auto& p : children_) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(2000);
        }
    }

    // Starts a program with this test's runtime folder and home (and `env` on top).
    QProcess& start(const QString& program, const QStringList& args = {},
                    const std::vector<std::pair<QString, QString>>& env = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("HOME"), home_.path());
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const auto& [name, value] : env) e.insert(name, value);
        p->setProcessEnvironment(e);
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted(5000)) << program.toStdString();
        children_.push_back(std::move(p));
        return *children_.back();
    }

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs a program to its end.
    Run run(const QString& program, const QStringList& args = {},
            const std::vector<std::pair<QString, QString>>& env = {}) {
        QProcess& p = start(program, args, env);
        spinUntil([&] { return p.state() == QProcess::NotRunning; }, 30000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The entry of the process registered under the code, once it has registered.
    std::optional<messaging::RegisteredProcess> awaitRegistration(const char (&code)[5]) {
        return messaging::waitForRegistration(messaging::fourCC(code), messaging::typeApplication,
                                              {std::chrono::milliseconds(20), 500});
    }

    PrivateRuntimeFolder runtime_;
    QTemporaryDir home_;
    std::vector<std::unique_ptr<QProcess>> children_;
};
