// What the message and sheet tests share: a private runtime folder and home, a path plist of
// their own whose applications are fake peers that record what they receive, the beeps and the
// log lines of the code under test.
#pragma once

#include "framework/panels/PanelBeep.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/peers/TestPeers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <functional>

namespace panelstest {

// The log lines written while it lives.
class LogCapture {
public:
    LogCapture() {
        lines_ = &captured_;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (lines_) *lines_ << text;
        });
    }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        lines_ = nullptr;
    }
    const QStringList& lines() const { return captured_; }

private:
    static inline QStringList* lines_ = nullptr;
    QStringList captured_;
    QtMessageHandler previous_;
};

class MessagesTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        runtimeEnv_ = std::make_unique<testsupport::ScopedEnv>("XDG_RUNTIME_DIR", runtime_.path().toStdString());
        messaging::setLaunchPolling({std::chrono::milliseconds(50), 300});
        beepsBefore_ = panelBeepCount();
        if (!gZelkoCommonModule) {
            gZelkoCommonModule = new ZelkoCommonModule();
            zelkoPathInitialize();
            zelkoStyleInitialize();
            madeModule_ = true;
        }
    }
    void TearDown() override {
        // The peers this test launched end on the quit event.
        for (const char* creator : {"mTE8", "mZM8", "mUD8", "QKED"})
            if (const auto peer = messaging::ProcessRegistry::find(*messaging::fourCCFromText(creator))) {
                messaging::sendAppleEvent(peer->pid, messaging::AppleEvent{messaging::fourCC("aevt"),
                                                                           messaging::fourCC("quit"), {}});
                testsupport::spinUntil([&] { return ::kill(peer->pid, 0) != 0; }, 30000);
            }
        messaging::setLaunchPolling({});
        if (madeModule_) {
            zelkoStyleTerminate();
            zelkoPathTerminate();
            delete gZelkoCommonModule;
            gZelkoCommonModule = nullptr;
        }
        runtimeEnv_.reset();
        PanelsTest::TearDown();
    }

    QString scratch(const QString& name = {}) const {
        return name.isEmpty() ? scratch_.path() : scratch_.path() + u'/' + name;
    }

    // A fake application that records what it receives into "<name>.record.plist". Its bundle
    // name is the test program's own: applications are found by name, and another test's
    // application of the same name may still be running.
    QString fakeApplication(const QString& name, const char* creator) {
        testpeers::FakePeerSpec spec;
        spec.name = QStringLiteral("%1-%2-%3").arg(name).arg(QCoreApplication::applicationPid()).arg(++applications_);
        spec.creator = QString::fromLatin1(creator);
        spec.record = recordFile(name);
        spec.lifetimeMs = 20000;
        return testpeers::makeFakePeerApplication(scratch(), spec);
    }
    QString recordFile(const QString& name) const { return scratch(name + QStringLiteral(".record.plist")); }
    // Sends the fake application running under `creator` an event of the test's own,
    // 'misc'/'prob', and waits for its answer. The application records events in the order they
    // come, so whatever the code under test sent it before is recorded before this one: a test
    // that nothing was sent finds the probe alone.
    void sendProbe(const char* creator) {
        const auto peer = messaging::ProcessRegistry::find(*messaging::fourCCFromText(creator));
        ASSERT_TRUE(peer) << creator;
        messaging::sendAppleEvent(peer->pid,
                                  messaging::AppleEvent{messaging::fourCC("misc"), messaging::fourCC("prob"), {}},
                                  messaging::SendMode::WaitReply, 30000);
    }
    // The events the fake application has recorded, once there are `count` of them.
    platform::PlistArray recorded(const QString& name, std::size_t count = 1) {
        platform::PlistArray events;
        testsupport::spinUntil([&] {
            const auto record = platform::tryReadPlistFile(recordFile(name).toStdString());
            if (record && record->isArray()) events = record->array();
            return events.size() >= count;
        }, 60000);
        return events;
    }

    // The medical sample's path plist with the changes given, loaded into the registry.
    void loadPaths(const std::function<void(platform::PlistValue&)>& change = {}) {
        platform::PlistValue plist = platform::readPlistFile(
            platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist"));
        if (change) change(plist);
        const QString path = scratch(QStringLiteral("HesperonPath"));
        platform::writePlistFile((path + ".plist").toStdString(), plist);
        zelkoPathLoadDictAndHelper(path);
    }

    int beeps() const { return panelBeepCount() - beepsBefore_; }

    QTemporaryDir runtime_;
    QTemporaryDir scratch_;
    std::unique_ptr<testsupport::ScopedEnv> runtimeEnv_;
    int beepsBefore_ = 0;
    bool madeModule_ = false;
    int applications_ = 0;
};

// The text of a recorded parameter.
inline std::string recordedText(const platform::PlistValue& event, const char* code) {
    const platform::PlistValue* parameters = event.find("Parameters");
    const platform::PlistValue* value = parameters ? parameters->find(code) : nullptr;
    return value && value->isString() ? value->string() : std::string("<none>");
}

}  // namespace panelstest
