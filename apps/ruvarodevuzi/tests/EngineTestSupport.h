// What the tests of the engine bridge and the translation runs share: a process registry of
// their own (so that the text server module they launch is theirs alone, and ends with the
// test), short launch polling, and the stand-in translation service on a port of 127.0.0.1.
#pragma once

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ReadingLinks.h"
#include "apps/ruvarodevuzi/core/ZETextServer.h"
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"
#include "apps/ruvarodevuzi/tests/WindowTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"
#include "framework/protocols/TextServerEvents.h"

#include "framework/panels/views/PanelViews.h"

#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/SpinUntil.h"
#include "translate/client/ServiceSettings.h"
#include "translate/tests/StandInProcess.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextDocument>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>

namespace editortest {

// The stand-in service, storing under a folder of its own.
struct StandInService : translate::testing::StandInProcess {
    explicit StandInService(const QString& storage, const QStringList& options = {})
        : StandInProcess(QStringLiteral(ORVANTIDE_PYTHON), QStringLiteral(ORVANTIDE_SOAPSERVICE), storage, options) {}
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
        testsupport::spinUntil([&] { return !messaging::ProcessRegistry::lookup(module->pid); }, 10000);
    }
    std::unique_ptr<testsupport::ScopedEnv> runtime_;
};

// The dictionary browser's stand-in: a peer that records the events it receives, made as an
// application under `folder` whose name carries the test program's process id. The editor
// launches it when its "QKEDBrowser" string names it (`localize`); it ends with this object.
class RecordingBrowser {
public:
    explicit RecordingBrowser(const QString& folder) : record_(folder + "/browser.record.plist") {
        testpeers::FakePeerSpec spec;
        spec.name = QStringLiteral("DictionaryViewer-%1").arg(QCoreApplication::applicationPid());
        spec.creator = QStringLiteral("QKED");
        spec.record = record_;
        spec.lifetimeMs = 120000;
        application_ = testpeers::makeFakePeerApplication(folder, spec);
    }
    ~RecordingBrowser() {
        if (const auto browser = messaging::ProcessRegistry::find(messaging::fourCC("QKED")))
            if (browser->pid > 0) ::kill(browser->pid, SIGTERM);
    }
    RecordingBrowser(const RecordingBrowser&) = delete;
    RecordingBrowser& operator=(const RecordingBrowser&) = delete;

    const QString& application() const { return application_; }
    // The editor's strings, with the browser at this application.
    ZEReadingLinks::Localize localize() const {
        return [app = application_](const QString& key) {
            return key == QLatin1String("QKEDBrowser") ? app : localized(key);
        };
    }
    // The events recorded, once there are `count` of them (all there are after a minute).
    platform::PlistArray received(std::size_t count) const {
        platform::PlistArray events;
        testsupport::spinUntil(
            [&] {
                const auto record = platform::tryReadPlistFile(record_.toStdString());
                if (record && record->isArray()) events = record->array();
                return events.size() >= count;
            },
            60000);
        return events;
    }
    // A parameter of a recorded event as text, "<none>" when it has none.
    static std::string parameter(const platform::PlistValue& event, const char* code) {
        const platform::PlistValue* parameters = event.find("Parameters");
        const platform::PlistValue* value = parameters ? parameters->find(code) : nullptr;
        return value && value->isString() ? value->string() : std::string("<none>");
    }

private:
    QString record_;
    QString application_;
};

// Engine tests with document windows on screen.
using EngineWindowTest = WithWindows<EngineTest>;

}  // namespace editortest
