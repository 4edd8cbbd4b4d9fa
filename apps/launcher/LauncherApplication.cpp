#include "apps/launcher/LauncherApplication.h"

#include "apps/launcher/core/NewsController.h"
#include "apps/launcher/core/ZMAppletLauncher.h"
#include "apps/launcher/core/ZMNames.h"
#include "apps/launcher/core/ZMUAssistantController.h"
#include "apps/launcher/views/ZMImages.h"
#include "apps/launcher/views/ZMPanel.h"
#include "apps/launcher/views/ZMUAssistantWindow.h"
#include "apps/launcher/views/ZMWebDrawer.h"

#include "framework/panels/views/PanelViews.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/views/HesperonViews.h"
#include "platform/appkit/AppShell.h"
#include "platform/messaging/EventPort.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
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
                 QCoreApplication::arguments().contains(QString::fromLatin1(ZMLoginSwitch)),
                 bundle.resourcePath(QString::fromLatin1(ZMAppListName), QStringLiteral("plist")),
                 messaging::fourCCText(bundle.signature())};
}

LauncherApplication::LauncherApplication(Setup setup, messaging::EventPort& port, QObject* parent)
    : QObject(parent), port_(port) {
    installHesperonViews();
    installPanelViews();
    images_ = std::make_unique<ZMImages>(setup.imageTable);
    controller_ = std::make_unique<ZMAppController>(setup.defaults, setup.localized, setup.loginStart);
    controller_->init();
    assistant_ = std::make_unique<ZMUAssistantController>(*controller_, setup.defaults);
    assistant_->setBundleSignature(setup.signature);
    assistant_->loadAppList(setup.appList);
    controller_->setAssistant(assistant_.get());
    applets_ = std::make_unique<ZMAppletLauncher>(*controller_);
    news_ = std::make_unique<NewsController>();
    controller_->setNewsSource(news_.get());
    installLauncherEvents(port_, *controller_);
    eventsInstalled_ = true;
}

// The shell closes its port when the event loop ends: by then terminate() has taken the
// handlers off it.
LauncherApplication::~LauncherApplication() {
    terminate();
    delete statusItem_;
    assistantWindow_.reset();
    panel_.reset();
    controller_.reset();
    news_.reset();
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
    assistantWindow_ = std::make_unique<ZMUAssistantWindow>(*assistant_);
    connect(assistant_.get(), &ZMUAssistantController::frameRestored, assistantWindow_.get(), [this](const QString& frame) {
        const QStringList parts = frame.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() >= 4)
            assistantWindow_->setGeometry(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    });
    assistant_->loadPreferences();
    connect(controller_.get(), &ZMAppController::toolbarActionRequested, applets_.get(),
            [this](ZMToolbarAction action, int tag, const QString&) {
                switch (action) {
                case ZMToolbarAction::AppletAction: applets_->appletAction(tag); break;
                case ZMToolbarAction::ToolAction: applets_->toolAction(tag); break;
                case ZMToolbarAction::HelpAction: applets_->helpAction(tag); break;
                case ZMToolbarAction::HelpMode: applets_->helpMode(); break;
                case ZMToolbarAction::UniversalAssistantMode: applets_->universalAssistantMode(); break;
                default: break;
                }
            });
    connect(applets_.get(), &ZMAppletLauncher::assistantRequested, assistant_.get(), &ZMUAssistantController::showNavi);
    connect(applets_.get(), &ZMAppletLauncher::alertRequested, this, [this](const QString& title, const QString& message) {
        const auto& localized = controller_->localized(title);
        auto* box = new QMessageBox(QMessageBox::Warning, localized, controller_->localized(message), QMessageBox::NoButton,
                                    panel_.get());
        box->addButton(controller_->localized(QStringLiteral("OK")), QMessageBox::AcceptRole);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("appletAlert"));
        box->open();
    });
    connect(news_.get(), &NewsController::alertRequested, this,
            [this](const QString& title, const QString& contents, const QString& argument) {
                QString text = controller_->localized(contents);
                text.replace(QStringLiteral("%@"), argument);
                auto* box = new QMessageBox(QMessageBox::Warning, controller_->localized(title), text,
                                            QMessageBox::NoButton, panel_.get());
                box->addButton(controller_->localized(QStringLiteral("OK")), QMessageBox::AcceptRole);
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
            });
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
    if (assistantWindow_) {
        const QRect frame = assistantWindow_->geometry();
        assistant_->setFrameString(QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
        assistant_->savePreferences();
    }
    controller_->applicationShouldTerminate();
}
