#include "apps/rezovarev/RezovarevApplication.h"

#include "apps/rezovarev/RezovarevEvents.h"
#include "apps/rezovarev/views/TSStyleAlert.h"

#include "framework/services/ZelkoPath.h"
#include "platform/appkit/AppInstances.h"
#include "platform/appkit/AppShell.h"
#include "platform/messaging/EventPort.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

constexpr const char* kPanelFrameKey = "ZSProgressPanelFrame";

}  // namespace

TSResources RezovarevApplication::resourcesOf(const appkit::AppBundle& bundle) {
    TSResources r;
    r.defaultPath = bundle.localizedString(QStringLiteral("DefaultPath"));
    if (r.defaultPath.isEmpty())
        r.defaultPath = QString::fromLatin1(bundle.signature() == messaging::fourCC("zTS8") ? kZelkoGeneralPathPlist
                                                                                           : kZelkoMedicalPathPlist);
    r.entityPlist = bundle.resourcePath(QStringLiteral("Entity"), QStringLiteral("plist"));
    r.settingsPlist = bundle.resourcePath(QStringLiteral("RezovarevX"), QStringLiteral("plist"));
    return r;
}

RezovarevApplication::RezovarevApplication(appkit::AppShell& shell)
    : shell_(shell), controller_(std::make_unique<TSAppController>(resourcesOf(shell.bundle()))) {
    registerRezovarevEvents(shell.port(), *controller_);

    const appkit::AppBundle& bundle = shell.bundle();
    panel_ = std::make_unique<TSProgressPanel>(bundle.localizedString(QStringLiteral("ProgressTitle")),
                                               bundle.localizedString(QStringLiteral("ProgressMessage")),
                                               bundle.localizedString(QStringLiteral("Cancel")));
    const QString frame = shell.defaults().string(kPanelFrameKey);
    if (!frame.isEmpty()) panel_->restoreFrame(frame);
    controller_->setProgressView(panel_.get());
    controller_->setStyleAlert([this] { showStyleAlert(); });
    // After the reply to 'svQT' has gone.
    controller_->setQuitHandler([] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                     [this] { shell_.defaults().set(kPanelFrameKey, panel_->frameString()); });
    controller_->applicationDidFinishLaunching();
    // Started for the applications that send it requests, it ends once the last of them has
    // gone (however it ended), when no run is in progress and no live client holds a lock.
    lastUser_ = std::make_unique<appkit::LastUserWatch>(std::vector<messaging::FourCC>{});
    lastUser_->watchSenders(shell.port());
    lastUser_->setQuitAllowed([this] { return controller_->idle(); });
}

RezovarevApplication::~RezovarevApplication() {
    // When the port outlives us, no request may reach a controller that is gone (the shell
    // closes it when its event loop ends).
    if (messaging::EventPort* port = messaging::EventPort::current()) unregisterRezovarevEvents(*port);
}

void RezovarevApplication::showStyleAlert() {
    const appkit::AppBundle& bundle = shell_.bundle();
    QApplication::beep();
    QMessageBox* box = makeStyleAlert(bundle.localizedString(QStringLiteral("TStitle")),
                                      bundle.localizedString(QStringLiteral("TSfashioner")),
                                      bundle.localizedString(QStringLiteral("OK")));
    box->show();
}
