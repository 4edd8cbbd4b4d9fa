// What the messaging and help tests share: a private runtime folder and home, a path plist of
// their own, the test program's event port, and waiting on the event loop.
#pragma once

#include "TestSupport.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/tests/MessagingTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <functional>
#include <memory>

class MessagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApplication();
        gZelkoType = ZELKO_TYPE_GENERAL;
        gSyleNum = 10;
        QDir(scratch_.path()).mkpath("Hesperon");
        gZelkoCommonModule = new ZelkoCommonModule;
        zelkoPathInitialize();
        gZelkoCommunication = new ZelkoCommunication;
        // Generous: a peer that starts slowly on a busy machine still counts as coming.
        messaging::setLaunchPolling({std::chrono::milliseconds(50), 300});
    }
    void TearDown() override {
        for (auto& p : peers_) {
            p->kill();
            p->waitForFinished(2000);
        }
        port_.reset();
        delete gZelkoCommunication;
        gZelkoCommunication = nullptr;
        zelkoPathTerminate();
        delete gZelkoCommonModule;
        gZelkoCommonModule = nullptr;
        messaging::setLaunchPolling({});
    }

    // The medical sample's path plist with the changes given, loaded into the registry and
    // named in $PEER_PATHS for the peers.
    void loadPaths(const std::function<void(platform::PlistValue&)>& change = {}) {
        platform::PlistValue plist =
            platform::readPlistFile(platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist"));
        for (const char* key : {"SystemDictionaryEJName", "SystemDictionaryEJ2Name", "ProperNounDictionaryEJName"})
            if (!plist["DictionaryPath"].find(key))
                plist["DictionaryPath"][key] = std::string("/Library/Application Support/Orvantide/") + key + ".dic";
        if (change) change(plist);
        const QString path = scratch_.path() + "/Hesperon/HesperonPath";
        platform::writePlistFile((path + ".plist").toStdString(), plist);
        zelkoPathLoadDictAndHelper(path);
        ::setenv("PEER_PATHS", path.toLocal8Bit().constData(), 1);
    }

    // An application package whose program is `program`.
    QString makeApplication(const QString& name, const QString& program) {
        const QString macos = scratch_.path() + "/" + name + ".app/Contents/MacOS";
        QDir().mkpath(macos);
        QFile::copy(program, macos + "/" + name);
        return scratch_.path() + "/" + name + ".app";
    }

    // This test program as the translation editor: it hears what the peers report back and
    // answers their questions.
    messaging::EventPort& openEditorPort() {
        port_ = std::make_unique<messaging::EventPort>(messaging::fourCC("mTE8"));
        port_->setHandler(messaging::fourCC("misc"), messaging::fourCC("rcvd"),
                          [this](const messaging::AppleEvent& e, messaging::AppleEvent&) { reports_.push_back(e); });
        port_->setHandler(messaging::fourCC("misc"), messaging::fourCC("qury"),
                          [](const messaging::AppleEvent&, messaging::AppleEvent& reply) {
                              reply.setParam(messaging::keyDirectObject,
                                             messaging::Descriptor::utf8(QStringLiteral("answer from the editor")));
                          });
        return *port_;
    }

    // Starts a peer registered under `creator` and waits until it is.
    pid_t startPeer(const char* creator) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("PEER_CREATOR", creator);
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(SERVICES_TEST_MESSAGING_PEER, {});
        if (!p->waitForStarted(5000)) return 0;
        peers_.push_back(std::move(p));
        const auto found = messaging::waitForRegistration(*messaging::fourCCFromText(creator), kQkcApplicationType,
                                                          {std::chrono::milliseconds(20), 250});
        return found ? found->pid : 0;
    }

    TemporaryHome home_;
    QTemporaryDir runtime_;
    ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.path().toStdString()};
    ScopedEnv delay_{"PEER_DELAY_MS", "0"};
    QTemporaryDir scratch_;
    std::unique_ptr<messaging::EventPort> port_;
    std::vector<messaging::AppleEvent> reports_;
    std::vector<std::unique_ptr<QProcess>> peers_;
};
