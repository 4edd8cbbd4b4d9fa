/*
 * Builds the running application from its parts. The constructor makes the shared services, the
 * shell and the tool controllers, then the views that work on those controllers, and last the
 * connections between them. A tool change starts in the shell and reaches the tools through
 * toolSelected; a request from another application comes in by the event port and passes through
 * the shell to the converter or the world clock. start() has to come after construction, because
 * waking the shell emits toolSelected at once and the listeners must be in place by then.
 */
#include "apps/handkit/HandkitApplication.h"

#include "apps/handkit/HandkitEvents.h"
#include "apps/handkit/core/AppController.h"
#include "apps/handkit/core/CLDControll.h"
#include "apps/handkit/core/CVTControll.h"
#include "apps/handkit/core/WCLControll.h"
#include "apps/handkit/views/CLDView.h"
#include "apps/handkit/views/CVTView.h"
#include "apps/handkit/views/HandkitWindow.h"
#include "apps/handkit/views/RateSources.h"
#include "apps/handkit/views/WCKView.h"

#include "framework/services/PanelServices.h"
#include "framework/services/ZelkoEiwaOnlineHelp.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoPath.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/appkit/AppShell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

namespace handkit {

namespace {

// Handkit's page among the suite's help pages.
constexpr std::int32_t kHandkitHelpApplet = 18;

// Lets the tools write settings through the DefaultsStore interface without knowing the
// application's defaults. It holds only a reference, so the defaults must outlive it; setValue()
// changes the value, and synchronize() is what saves it.
class AppDefaultsStore : public DefaultsStore {
public:
    explicit AppDefaultsStore(appkit::AppDefaults& defaults) : defaults_(defaults) {}
    const platform::PlistValue* value(std::string_view key) const override { return defaults_.value(key); }
    void setValue(std::string_view key, platform::PlistValue value) override { defaults_.set(key, std::move(value)); }
    void synchronize() override { defaults_.save(); }

private:
    appkit::AppDefaults& defaults_;
};

QString fileIn(const std::filesystem::path& folder, const char* name) {
    return QString::fromStdString((folder / name).string());
}

}  // namespace

std::unique_ptr<DefaultsStore> makeDefaultsStore(appkit::AppDefaults& defaults) {
    return std::make_unique<AppDefaultsStore>(defaults);
}

HandkitApplication::HandkitApplication(Setup setup, messaging::EventPort& port, QObject* parent)
    : QObject(parent), port_(port) {
    // The suite's path registry and the request file of other applications.
    if (commonModule_.makeIfMissing()) {
        // Only the instance that made the module fills the path registry; the destructor
        // terminates it under the matching owns() test.
        zelkoPathInitialize();
        zelkoPathLoadDictAndHelper(QString::fromLatin1(kZelkoMedicalPathPlist));
    }
    communication_.makeIfMissing();

    // Refers into the by-value `setup`, which ends with the constructor, so none of the
    // connections below may capture it.
    const Localizer& localize = setup.localize;
    shell_ = std::make_unique<AppController>(setup.defaults);
    calendar_ = std::make_unique<CLDControll>(setup.defaults, localize, TodayProvider(), setup.preferencesFile);
    converter_ = std::make_unique<CVTControll>(setup.defaults, localize, setup.resources / "CVTData.plist");
    worldClock_ = std::make_unique<WCLControll>(setup.defaults, localize, setup.resources / "WCLData.plist");
    // The tools restore their state before the views exist, so signals sent from awake() reach no
    // view. It also has to precede the loading test below.
    calendar_->awake();
    converter_->awake();
    worldClock_->awake();
    // Unit or city data that could not be read leaves its tool empty; the user hears it.
    if (!converter_->unitsLoaded() || !worldClock_->isLoaded())
        QApplication::beep();

    // Kept in a variable because its signal is connected to rates_ further down, when the window
    // has already taken the view.
    auto* converterView = new CVTView(*converter_, localize);
    window_ = std::make_unique<HandkitWindow>(
        *shell_, localize,
        std::array<QWidget*, 3>{new CLDView(*calendar_, localize, setup.resources), converterView,
                                new WCKView(*worldClock_, localize, ClockFaces::load(setup.resources))},
        setup.resources);
    rates_ = new RateSources(*converter_, fileIn(setup.resources, "GetRate"), 15000, this);
    connect(converterView, &CVTView::rateProgramRequested, rates_, &RateSources::runRateProgram);

    // Each tool hears of every selection and decides by the tag whether it is meant. Choosing the
    // converter (1) closes the calendar's drawer, while choosing the calendar (0) leaves it open.
    connect(shell_.get(), &AppController::toolSelected, calendar_.get(), &CLDControll::doCloseDrawer);
    connect(shell_.get(), &AppController::toolSelected, converter_.get(), &CVTControll::doCloseDrawer);
    connect(shell_.get(), &AppController::toolSelected, worldClock_.get(), &WCLControll::doCloseDrawer);
    connect(shell_.get(), &AppController::doConvertRequested, converter_.get(), &CVTControll::doConvertFromAE);
    connect(shell_.get(), &AppController::searchCityRequested, worldClock_.get(), &WCLControll::otherAppSearch);
    connect(converter_.get(), &CVTControll::openURLRequested, this,
            [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    // The suite's browser when it is chosen and can be reached, else the user's own browser:
    // a map search never ends in nothing.
    connect(worldClock_.get(), &WCLControll::openInBrowser, this, [](const QString& url, bool makerBrowser) {
        if (makerBrowser)
            openURLInBrowserApplet(url);
        else
            openURLInBrowser(url);
    });
    // Comes after the connections, so that a routed request finds its tool listening.
    installHandkitEvents(port, *shell_);

    QMenu* file = window_->menuBar()->addMenu(localize(QStringLiteral("FileMenu")));
    appkit::addQuitItem(*file, localize(QStringLiteral("QuitItem")));
    QMenu* help = window_->menuBar()->addMenu(localize(QStringLiteral("HelpMenu")));
    help->addAction(localize(QStringLiteral("HandkitHelpItem")), this, &HandkitApplication::showHelp);
    help->addAction(localize(QStringLiteral("OrvantidePageItem")), this, [] {
        QDesktopServices::openUrl(QUrl(zelkoPathHomepageURL()));
    });
}

void HandkitApplication::showHelp() {
    bool internet = false;
    // `internet` tells whether the result is a web address or a path on disk. A path has to go
    // through fromLocalFile() to become a file URL; an empty result opens nothing.
    const QString page = ZelkoEiwaOnlineHelp::onlinehelp(kHandkitHelpApplet, QStringLiteral("Hesperon2016"), &internet);
    if (page.isEmpty())
        return;
    QDesktopServices::openUrl(internet ? QUrl(page) : QUrl::fromLocalFile(page));
}

HandkitApplication::~HandkitApplication() {
    // The handler refers to the shell, so it goes before anything is taken apart. The window
    // follows because its views refer to the controllers, and each controller must go while the
    // settings store is still alive, as the calendar writes to it when destroyed.
    removeHandkitEvents(port_);
    window_.reset();
    calendar_.reset();
    converter_.reset();
    worldClock_.reset();
    communication_.reset();
    if (commonModule_.owns()) {
        zelkoPathTerminate();
        commonModule_.reset();
    }
}

void HandkitApplication::start() {
    shell_->awake();
    window_->show();
    // The clocks tick once launching has finished.
    QTimer::singleShot(0, worldClock_.get(), [this] {
        worldClock_->setUpdateTerm();
        worldClock_->setUpdateClock();
    });
}

void HandkitApplication::bringToFront() {
    // showNormal() brings back a minimised window; raise() and activateWindow() then put it on top
    // and ask for the keyboard focus.
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

}  // namespace handkit
