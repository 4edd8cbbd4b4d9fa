#include "apps/launcher/LauncherApplication.h"

#include "apps/launcher/core/ZMNames.h"
#include "apps/launcher/views/ZMImages.h"
#include "apps/launcher/views/ZMPanel.h"
#include "apps/launcher/views/ZMWebDrawer.h"

#include "framework/panels/views/PanelViews.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/views/HesperonViews.h"
#include "platform/appkit/AppShell.h"
#include "platform/messaging/EventPort.h"

#include <QApplication>
#include <QLayout>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTimer>

LauncherApplication::Setup LauncherApplication::setupFor(appkit::AppShell& shell) {
    const appkit::AppBundle& bundle = shell.bundle();
    const bool general = bundle.signature() == messaging::fourCC("zZM8");
    // Without a "DefaultPath" string the edition follows the signature.
    ZMAppController::Localizer localized = [&bundle, general](const QString& key) {
        const QString text = bundle.localizedString(key);
        if (text.isEmpty() && key == QLatin1String("DefaultPath"))
            return QString::fromLatin1(general ? kZelkoGeneralPathPlist : kZelkoMedicalPathPlist);
        return text;
    };
    return Setup{shell.defaults(), localized, bundle.resourcePath(QStringLiteral("ToolbarImages"), QStringLiteral("plist")),
                 QCoreApplication::arguments().contains(QString::fromLatin1(ZMLoginSwitch))};
}

LauncherApplication::LauncherApplication(Setup setup, messaging::EventPort& port, QObject* parent)
    : QObject(parent), port_(port) {
    installHesperonViews();
    installPanelViews();
    images_ = std::make_unique<ZMImages>(setup.imageTable);
    controller_ = std::make_unique<ZMAppController>(setup.defaults, setup.localized, setup.loginStart);
    controller_->init();
    installLauncherEvents(port_, *controller_);
    eventsInstalled_ = true;
}

// The shell closes its port when the event loop ends: by then terminate() has taken the
// handlers off it.
LauncherApplication::~LauncherApplication() {
    terminate();
    delete statusItem_;
    panel_.reset();
    controller_.reset();
}

bool LauncherApplication::start() {
    panel_ = std::make_unique<ZMPanel>(*controller_, *images_);
    drawer_ = new ZMWebDrawer(*controller_, *images_, panel_.get());
    panel_->layOut();
    if (!controller_->awakeFromNib(panel_->geometry(), panel_->resultAreaFrame(), panel_->progressSpinning())) {
        terminated_ = true;  // nothing of this start is stored
        return false;
    }
    panel_->hostPanels();
    controller_->viewPanel(true);

    statusItem_ = new QSystemTrayIcon(images_->icon(QStringLiteral("QKMenuIcon")), this);
    connect(statusItem_, &QSystemTrayIcon::activated, controller_.get(), [this] { controller_->handleViewPanel(); });
    if (QSystemTrayIcon::isSystemTrayAvailable()) statusItem_->show();

    connect(qApp, &QGuiApplication::applicationStateChanged, controller_.get(), [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            controller_->applicationDidBecomeActive();
        } else {
            controller_->applicationWillResignActive();
            controller_->handleApplicationDidResignActive();
        }
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &LauncherApplication::terminate);
    QTimer::singleShot(0, controller_.get(), [this] { controller_->applicationDidFinishLaunching(); });
    return true;
}

void LauncherApplication::terminate() {
    if (eventsInstalled_) {
        removeLauncherEvents(port_);
        eventsInstalled_ = false;
    }
    if (terminated_ || !panel_) return;
    terminated_ = true;
    controller_->applicationShouldTerminate();
}
