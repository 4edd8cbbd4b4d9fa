// What the launcher's window tests share: the application object with widgets and the web
// engine's settings, and the launcher with its window hosted in the test program; on top of
// what the core's tests share.
#pragma once

#include "apps/launcher/LauncherApplication.h"
#include "apps/launcher/tests/core/LauncherCoreTestSupport.h"

#include "platform/messaging/EventPort.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <sys/stat.h>
#include <memory>

namespace zmtest {

// The program's application object, with widgets and the web engine's settings.
inline QApplication& application() {
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Without a display the web views draw through Qt Quick's software renderer, so that their
    // pictures show the page.
    ::setenv("QT_QUICK_BACKEND", "software", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication& app = testsupport::testApplication<QApplication>();
    coreApplication();  // offline, as the core's tests are
    return app;
}

// The launcher with its window, hosted in the test program under its creator code: requests
// from other processes reach it through its own event port.
class RunningLauncherTest : public LauncherTest {
protected:
    void SetUp() override {
        application();  // with widgets, before anything asks for the core's
        LauncherTest::SetUp();
        panelFactories().panel = nullptr;  // the framework's own panels, as far as they are built
        // The user has the dictionary browser, whose list names the sample books.
        QDir().mkpath(home() + "/Library/Preferences");
        QFile::copy(QString::fromStdString(platform::resolveInstallPath(
                        "/Library/Application Support/Orvantide/QKEDBrowser/jp.orvantide.QKEDBrowser.plist")
                                               .string()),
                    home() + "/Library/Preferences/jp.orvantide.QKEDBrowser.plist");
        QDir().mkpath(home() + "/run");
        ::chmod((home() + "/run").toLocal8Bit().constData(), 0700);
        ::setenv("XDG_RUNTIME_DIR", (home() + "/run").toLocal8Bit().constData(), 1);
        port_ = std::make_unique<messaging::EventPort>(messaging::fourCC("mZM8"), messaging::typeApplication,
                                                       QStringLiteral("OrvantideMenu"));
        ASSERT_TRUE(port_->isOpen()) << port_->errorString().toStdString();
        app_ = std::make_unique<LauncherApplication>(setup(), *port_);
        ASSERT_TRUE(app_->start());
    }
    void TearDown() override {
        app_.reset();
        port_.reset();
        LauncherTest::TearDown();
    }
    virtual LauncherApplication::Setup setup() {
        return {*defaults_, strings(), stagedBundle().resourcePath("ToolbarImages", "plist"), false, {}, {},
                home() + "/OrvantideMenu.app/Contents/MacOS/OrvantideMenu"};
    }

    std::unique_ptr<messaging::EventPort> port_;
    std::unique_ptr<LauncherApplication> app_;
};

}  // namespace zmtest
