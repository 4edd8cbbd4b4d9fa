// What the tests of the text-translation, server-translation, web-search and literature-search
// panels share: the widgets' application object (the web engine may run in it), a fake
// translation server launched from the path registry, and the log.
#pragma once

#include "framework/panels/RezovarevClient.h"
#include "framework/panels/tests/messages/MessagesTestSupport.h"
#include "framework/panels/views/PanelViews.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace panelstest {

inline QApplication& searchPanelsApplication() {
    if (!QCoreApplication::instance()) {
        // The web engine runs as root without a display here.
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    return testsupport::testApplication<QApplication>();
}

// The direct object of a fake reply, and a TEXT of raw bytes.
inline platform::PlistValue answer(platform::PlistValue direct) {
    platform::PlistValue entry;
    entry["Reply"] = std::move(direct);
    return entry;
}
inline platform::PlistValue rawText(const QByteArray& bytes) {
    platform::PlistValue text;
    text["type"] = "TEXT";
    text["hex"] = bytes.toHex().toStdString();
    return text;
}
inline QByteArray sjis(const QString& text) { return rezovarev::toShiftJIS(text); }

class SearchPanelsTest : public MessagesTest {
protected:
    void SetUp() override {
        searchPanelsApplication();
        MessagesTest::SetUp();
        rezovarev::setReplyTimeoutMs(0);
    }
    void TearDown() override {
        stopServers();
        rezovarev::setReplyTimeoutMs(0);
        MessagesTest::TearDown();
    }

    // The fake servers started so far end, so that the next one is the one found running.
    void stopServers() {
        for (const char* creator : {"zUV8", "zTS8"}) {
            const messaging::FourCC code = *messaging::fourCCFromText(creator);
            while (const auto peer = messaging::ProcessRegistry::find(code)) {
                messaging::sendAppleEvent(peer->pid, messaging::AppleEvent{messaging::fourCC("aevt"),
                                                                           messaging::fourCC("quit"), {}});
                // A quitting peer leaves the registry (it may stay a zombie of ours a while).
                const auto gone = [&] {
                    const auto now = messaging::ProcessRegistry::find(code);
                    return !now || now->pid != peer->pid;
                };
                if (!testsupport::spinUntil(gone, 30000)) {
                    ::kill(peer->pid, SIGKILL);
                    testsupport::spinUntil(gone, 30000);
                }
            }
        }
    }

    // Installs a fake translation server answering with `replies` (keyed "misc/svJS" ...) as the
    // path registry's HelperPath/PathTextTranslation; the panels launch it.
    void installServer(const platform::PlistValue& replies) {
        testpeers::FakePeerSpec spec;
        spec.name = QStringLiteral("Rezovarev-%1-%2").arg(QCoreApplication::applicationPid()).arg(++servers_);
        spec.creator = QStringLiteral("zUV8");
        spec.replies = replies;
        spec.record = recordFile(QStringLiteral("Rezovarev"));
        spec.lifetimeMs = 20000;
        const QString app = testpeers::makeFakePeerApplication(scratch(), spec);
        loadEnginePaths([&](platform::PlistValue& p) { p["HelperPath"]["PathTextTranslation"] = app.toStdString(); });
    }
    // The medical sample's path plist with the changes given, and the installed translation
    // style beside it, which the HTML engine takes until the user has one of their own.
    void loadEnginePaths(const std::function<void(platform::PlistValue&)>& change = {}) {
        loadPaths(change);
        const std::string seed = std::string(kZelkoMedicalPathPlist) + ".plist";
        const auto plist = platform::readPlistFile(platform::resolveInstallPath(seed));
        const std::string style = plist.stringAt("TranslationStylePath").value_or("") + ".plist";
        const QString name = QFileInfo(QString::fromStdString(style)).fileName();
        const QString installed = QFileInfo(QString::fromStdString(platform::resolveInstallPath(seed).string())).path() + u'/' + name;
        QFile::copy(installed, scratch(name));
    }
    // A path registry whose server cannot be launched.
    void installNoServer() {
        loadEnginePaths([&](platform::PlistValue& p) {
            p["HelperPath"]["PathTextTranslation"] = scratch(QStringLiteral("Missing.app")).toStdString();
        });
    }
    // The ids of the events the server received, once there are `count`.
    QStringList serverEvents(std::size_t count) {
        QStringList ids;
        for (const platform::PlistValue& event : recorded(QStringLiteral("Rezovarev"), count))
            ids << QString::fromStdString(event.stringAt("ID").value_or(""));
        return ids;
    }

    int servers_ = 0;
};

}  // namespace panelstest
