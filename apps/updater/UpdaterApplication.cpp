#include "apps/updater/UpdaterApplication.h"

#include "apps/updater/core/UpdaterKeys.h"
#include "apps/updater/views/CycleWindow.h"
#include "apps/updater/views/UpdaterWindow.h"

#include "framework/services/ZelkoEiwaOnlineHelp.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/views/HesperonViews.h"
#include "platform/Paths.h"
#include "platform/appkit/AppBundle.h"
#include "platform/appkit/AppDefaults.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

namespace updater {

namespace {

// The updater's page among the suite's help pages.
constexpr std::int32_t kUpdaterHelpApplet = 15;

}  // namespace

UpdaterApplication::UpdaterApplication(const appkit::AppBundle& bundle, appkit::AppDefaults& defaults, QObject* parent)
    : QObject(parent) {
    // The help command's alert as a box.
    installHesperonViews();
    // The path registry, for help and the home page.
    if (!gZelkoPath) {
        zelkoPathInitialize();
        ownsPathRegistry_ = true;
        // Without a "DefaultPath" string the edition follows the signature.
        QString pathPlist = bundle.localizedString(QStringLiteral("DefaultPath"));
        if (pathPlist.isEmpty())
            pathPlist = QString::fromLatin1(bundle.signature() == messaging::fourCC("zZU8") ? kZelkoGeneralPathPlist
                                                                                           : kZelkoMedicalPathPlist);
        zelkoPathLoadDictAndHelper(pathPlist);
    }

    Localizer localize = [&bundle](const QString& key) { return bundle.localizedString(key); };
    controller_ = std::make_unique<AppController>(AppController::Setup{
        defaults, localize, bundle.path(),
        QString::fromStdString(platform::resolveInstallPath(kZelkoEiwaPlist).string()),
        CompanionControl::forUpdater(bundle)});
    controller_->awakeFromNib();
    window_ = std::make_unique<UpdaterWindow>(*controller_, localize);
    cycleWindow_ = std::make_unique<CycleWindow>(controller_->settings(), localize);

    connect(window_.get(), &UpdaterWindow::settingsRequested, cycleWindow_.get(), &CycleWindow::actionCycleWindow);
    connect(window_.get(), &UpdaterWindow::helpRequested, this, &UpdaterApplication::jumpHelp);
    connect(window_.get(), &UpdaterWindow::homepageRequested, this, &UpdaterApplication::jumpOrvantide);
    // Every way the updater ends goes through here; later, so that a sheet can still show.
    connect(controller_.get(), &AppController::quitRequested, this,
            [] { QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit); });
}

UpdaterApplication::~UpdaterApplication() {
    cycleWindow_.reset();
    window_.reset();
    controller_.reset();
    if (ownsPathRegistry_) zelkoPathTerminate();
}

void UpdaterApplication::start() {
    window_->show();
    // Once the event loop runs, as launching finishes: a quit meanwhile (SIGTERM while the
    // companion starts) then ends the loop instead of coming before it.
    QTimer::singleShot(0, controller_.get(), &AppController::applicationDidFinishLaunching);
}

void UpdaterApplication::jumpHelp() {
    bool internet = false;
    const QString page =
        ZelkoEiwaOnlineHelp::onlinehelp(kUpdaterHelpApplet, QStringLiteral("Hesperon2016"), &internet);
    if (page.isEmpty()) return;
    QDesktopServices::openUrl(internet ? QUrl(page) : QUrl::fromLocalFile(page));
}

void UpdaterApplication::jumpOrvantide() {
    const QString homepage = zelkoPathHomepageURL();
    if (!homepage.isEmpty()) QDesktopServices::openUrl(QUrl(homepage));
}

}  // namespace updater
