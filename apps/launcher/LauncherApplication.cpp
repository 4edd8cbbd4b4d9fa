/*
 * Puts the launcher together, runs it and takes it down. setupFor() turns the shell's bundle into
 * a Setup, the constructor makes the controllers from it, start() builds the windows and joins
 * them to the controllers by signals, and terminate() stores the settings. The controllers ask for
 * things by signal, and the lambdas here pass each request to the applet launcher, the preferences
 * window, an alert or one of two web views, which are made when first needed. terminate() is
 * reached from both aboutToQuit and the destructor, and its flags let the work happen once.
 */
#include "apps/launcher/LauncherApplication.h"

#include "apps/launcher/core/NewsController.h"
#include "apps/launcher/core/ZMAppletLauncher.h"
#include "apps/launcher/core/ZMNames.h"
#include "apps/launcher/core/PrefGeneral.h"
#include "apps/launcher/core/QuickNaviController.h"
#include "apps/launcher/core/ZMUAssistantController.h"
#include "apps/launcher/views/ZMImages.h"
#include "apps/launcher/views/ZMPanel.h"
#include "apps/launcher/views/ZMUAssistantWindow.h"
#include "apps/launcher/views/PrefController.h"
#include "apps/launcher/views/ZMWebDrawer.h"
#include "apps/launcher/views/ZMWebView.h"

#include "framework/panels/PanelHostDefaults.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/panels/views/PanelViews.h"
#include "framework/panels/views/ZFWBaseTabView.h"
#include "framework/panels/views/ZFWPrefController.h"
#include "framework/services/PanelServices.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/views/HesperonViews.h"
#include "platform/appkit/AppShell.h"
#include "platform/messaging/EventPort.h"

#include "platform/appkit/WindowPlacement.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QWebEngineSettings>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTimer>

// The localizer in the result refers to the shell's bundle, so the shell must outlive the launcher
// built from it.
LauncherApplication::Setup LauncherApplication::setupFor(appkit::AppShell& shell) {
    const appkit::AppBundle& bundle = shell.bundle();
    const bool general = bundle.signature() == messaging::fourCC("zZM8");
    // Without a "DefaultPath" string the edition follows the signature.
    ZMAppController::Localizer localized = [&bundle, general](const QString& key) {
        // Only "DefaultPath" has a fallback. With the signature "zZM8" and no such string it gives
        // kZelkoGeneralPathPlist, with another signature kZelkoMedicalPathPlist; a different
        // missing key comes back empty.
        const QString text = bundle.localizedString(key);
        if (text.isEmpty() && key == QLatin1String("DefaultPath"))
            return QString::fromLatin1(general ? kZelkoGeneralPathPlist : kZelkoMedicalPathPlist);
        return text;
    };
    return Setup{shell.defaults(), localized, bundle.resourcePath(QStringLiteral("ToolbarImages"), QStringLiteral("plist")),
                 QCoreApplication::arguments().contains(QString::fromLatin1(ZMLoginSwitch)),
                 bundle.resourcePath(QString::fromLatin1(ZMAppListName), QStringLiteral("plist")),
                 messaging::fourCCText(bundle.signature()), QCoreApplication::applicationFilePath()};
}

// Makes the controllers but no window. controller_ comes before the assistant, the applet launcher
// and the login item, which are all built from it.
LauncherApplication::LauncherApplication(Setup setup, messaging::EventPort& port, QObject* parent)
    : QObject(parent), port_(port) {
    installHesperonViews();
    installPanelViews();
    // The panels keep their settings in this program's one working copy, so that neither
    // overwrites the other's keys when it saves.
    setPanelHostDefaults(&setup.defaults);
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
    quickNavi_ = std::make_unique<QuickNaviController>(setup.localized);
    // Kept as a member because the login item's callback below can run long after `setup` is gone.
    program_ = setup.program;
    // The login item: the autostart entry that starts this program with "--login".
    prefGeneral_ = std::make_unique<PrefGeneral>(setup.defaults, controller_->modePref(), [this](bool on) {
        // Without a program path there is nothing an entry could start, so none is written.
        if (program_.isEmpty()) return;
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart";
        if (!writeAutostartEntry(folder, program_, on))
            qWarning("OrvantideMenu: the login item could not be written in %s", qPrintable(folder));
    });
    // Done last, when the controller that answers the events is fully set up. The flag is separate
    // from terminated_ because the handlers must come off the port even if start() failed or was
    // not called.
    installLauncherEvents(port_, *controller_);
    eventsInstalled_ = true;
}

// The shell closes its port when the event loop ends: by then terminate() has taken the
// handlers off it.
LauncherApplication::~LauncherApplication() {
    // Comes first because storing the settings needs the windows and controllers that are deleted
    // below.
    terminate();
    // As a child of this object the icon would otherwise last until the QObject part is destroyed,
    // after the panel and the controller it serves.
    delete statusItem_;
    assistantWindow_.reset();
    // The framework's tabs in the preferences window go before the panels they show.
    prefController_.reset();
    naviView_ = newsView_ = nullptr;  // in the panel's result area
    panel_.reset();
    // The controller was given plain pointers to the news and the assistant, so it goes before
    // either: news_ follows here and assistant_ with the remaining members.
    controller_.reset();
    news_.reset();
    // The panels are gone; the settings they used belong to the shell.
    setPanelHostDefaults(nullptr);
}

// Builds the windows, makes the connections and shows the panel; call it once, after the
// constructor. False means that the controller turned the start down: the preferences, the pages
// and the tray icon have then not been made.
bool LauncherApplication::start() {
    // The launcher lives on in its menu-bar icon when its panel is closed: closing the panel
    // and answering No to the quit question must not end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    panel_ = std::make_unique<ZMPanel>(*controller_, *images_);
    drawer_ = new ZMWebDrawer(*controller_, *images_, panel_.get());
    // The panel must be laid out before the next call, which passes its geometry and its result
    // area's frame to the controller.
    panel_->layOut();
    if (!controller_->awakeFromNib(panel_->geometry(), panel_->resultAreaFrame(), panel_->progressSpinning())) {
        // Makes the later terminate() skip the saving; it still removes the event handlers.
        terminated_ = true;  // nothing of this start is stored
        return false;
    }
    panel_->hostPanels();
    setUpPreferences();
    setUpPages();
    assistantWindow_ = std::make_unique<ZMUAssistantWindow>(*assistant_);
    // Connected before loadPreferences() below, so that a frame restored during loading reaches
    // the window.
    connect(assistant_.get(), &ZMUAssistantController::frameRestored, assistantWindow_.get(), [this](const QString& frame) {
        const QStringList parts = frame.split(u' ', Qt::SkipEmptyParts);
        // The frame is "x y width height", as terminate() writes it; text with fewer than four
        // parts is ignored and the window keeps its default place.
        if (parts.size() >= 4)
            appkit::restoreWindow(*assistantWindow_,
                                  QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()));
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
                // The preferences window exists for the whole run, so it is shown again and
                // brought to the front, not made anew.
                case ZMToolbarAction::PrefMode:
                    prefController_->show();
                    prefController_->raise();
                    prefController_->activateWindow();
                    break;
                default: break;
                }
            });
    connect(applets_.get(), &ZMAppletLauncher::assistantRequested, assistant_.get(), &ZMUAssistantController::showNavi);
    // The title is passed as a key, which panelAlert() translates, while the message must arrive
    // translated and filled in. A text such as "Cannot open %@" with the argument "Notes" becomes
    // "Cannot open Notes".
    connect(applets_.get(), &ZMAppletLauncher::alertRequested, this,
            [this](const QString& title, const QString& message, const QString& argument) {
                panelAlert(QStringLiteral("appletAlert"), title,
                           controller_->localized(message).replace(QStringLiteral("%@"), argument));
            });
    connect(news_.get(), &NewsController::alertRequested, this,
            [this](const QString& title, const QString& contents, const QString& argument) {
                panelAlert(QStringLiteral("newsAlert"), title,
                           controller_->localized(contents).replace(QStringLiteral("%@"), argument));
            });
    connect(news_.get(), &NewsController::fetchFailed, this, [this](const QString& url, const QString& reason) {
        // Told only while the panel is the key window; it names what was being fetched.
        if (!panel_->isActiveWindow()) return;
        QString text = controller_->localized(QStringLiteral("News NotFetched Contents")).replace(QStringLiteral("%@"), url);
        // The reason is added as its own paragraph, and left out when the fetch gave none.
        if (!reason.isEmpty()) text += QStringLiteral("\n\n") + reason;
        panelAlert(QStringLiteral("newsAlert"), QStringLiteral("Error"), text);
    });
    controller_->viewPanel(true);
    // Styles of another version were set aside at the start: the user learns where they are.
    if (const QString moved = controller_->movedStyleFile(); !moved.isEmpty())
        QTimer::singleShot(0, this, [this, moved] {
            // Runs from the event loop, once start() has returned. The path is captured by value
            // because `moved` ends with the if statement.
            panelAlert(QStringLiteral("styleAlert"), QStringLiteral("StyleMovedHeader"),
                       controller_->localized(QStringLiteral("StyleMovedContents")).replace(QStringLiteral("%@"), moved));
        });

    statusItem_ = new QSystemTrayIcon(images_->icon(QStringLiteral("QKMenuIcon")), this);
    connect(statusItem_, &QSystemTrayIcon::activated, controller_.get(), [this] { controller_->handleViewPanel(); });
    if (QSystemTrayIcon::isSystemTrayAvailable()) statusItem_->show();
    // Without a system tray the icon was not shown, and the panel is told so.
    panel_->setStatusItemShown(statusItem_->isVisible());

    connect(qApp, &QGuiApplication::applicationStateChanged, controller_.get(), [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            // Every state other than active, hidden and suspended included, takes the other branch
            // and counts as losing the focus.
            controller_->applicationDidBecomeActive();
        } else {
            controller_->applicationWillResignActive();
            controller_->handleApplicationDidResignActive();
        }
    });
    // Stores the settings as the event loop ends, while the windows still exist and the port is
    // still open.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &LauncherApplication::terminate);
    // Put off until the event loop runs. showStates() comes after loadPreferencesItem() so that
    // the window shows the loaded values.
    QTimer::singleShot(0, controller_.get(), [this] {
        controller_->applicationDidFinishLaunching();
        prefGeneral_->loadPreferencesItem();
        prefController_->showStates();
    });
    return true;
}

// Shows a warning over the panel without waiting for the answer: open() returns at once. The box
// deletes itself when closed, so a caller must not keep the returned pointer beyond that. `name`
// becomes the object name, by which the box can be found among the panel's children.
QMessageBox* LauncherApplication::panelAlert(const QString& name, const QString& titleKey, const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, controller_->localized(titleKey), message, QMessageBox::NoButton,
                                panel_.get());
    box->addButton(controller_->localized(QStringLiteral("OK")), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(name);
    // The panel floats above other windows whenever it is not the key window, which it stops
    // being as soon as its own alert comes up: the alert floats as well.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->open();
    box->raise();
    return box;
}

void LauncherApplication::setUpPreferences() {
    prefController_ = std::make_unique<PrefController>(*controller_, *prefGeneral_, *images_, panel_.get());
    // The framework's four tabs become panes of the launcher's window.
    ZelkoEiwaController* eiwa = controller_->panelController();
    // Without a panel controller, or with a preferences object of another type, `zfw` is null and
    // the window goes without the framework's tabs.
    if (auto* zfw = eiwa ? qobject_cast<ZFWPrefController*>(eiwa->zfwPrefController()) : nullptr) {
        // Gives each tab's design size, or an invalid QSize for a tab that does not exist.
        const auto base = [](ZFWBaseTabView* view) { return view ? view->designRect().size() : QSize(); };
        prefController_->setTabViews(zfw->dictTabView(), base(zfw->dictTabView()), zfw->transTabView(),
                                     base(zfw->transTabView()), zfw->searchTabView(), base(zfw->searchTabView()),
                                     zfw->rssTabView(), base(zfw->rssTabView()));
    }
    prefGeneral_->initializeSheet();
    prefController_->showStates();
    connect(controller_.get(), &ZMAppController::hideAuxiliaryWindows, prefController_.get(), &QWidget::hide);
    connect(prefController_.get(), &PrefController::customizeToolbarRequested, panel_.get(), &ZMPanel::customizeToolbar);
}

// Joins the page requests to the two web views. The slots go through naviView() and newsView(), so
// a view is made by the first page that needs it.
void LauncherApplication::setUpPages() {
    connect(controller_.get(), &ZMAppController::naviLoadRequested, this, [this] {
        if (const QUrl page = quickNavi_->naviURL(); !page.isEmpty()) naviView()->load(page);
    });
    connect(controller_.get(), &ZMAppController::naviJavaScriptEnabled, this, [this](bool on) {
        // Remembered as well as applied: a view that does not exist yet takes the setting from
        // here when it is made.
        javaScript_ = on;
        for (ZMWebView* view : {naviView_, newsView_})
            if (view) view->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, on);
    });
    connect(controller_.get(), &ZMAppController::quickViewChanged, this, [this](const QString& identifier) {
        // If no news page has been written yet nothing is loaded; the pageReady slot below does it
        // when the page arrives.
        if (identifier == QLatin1String(ZMQuickNewsIdentifier) && !news_->pagePath().isEmpty())
            newsView()->load(QUrl::fromLocalFile(news_->pagePath()));
    });
    connect(news_.get(), &NewsController::pageReady, this, [this](const QString& path) {
        // With the news tab not in front and no view made, the page is left for later:
        // quickViewChanged loads it when the tab is chosen.
        if (newsView_ || controller_->currentTab() == QLatin1String(ZMQuickNewsIdentifier))
            newsView()->load(QUrl::fromLocalFile(path));
    });
    connect(news_.get(), &NewsController::loadingChanged, panel_->progressSpinning(), &QWidget::setVisible);
}

// Makes the view on the first call and returns the same one afterwards. It is handed to the
// panel's quick view, so this class keeps just a plain pointer, which the destructor clears.
ZMWebView* LauncherApplication::naviView() {
    if (naviView_) return naviView_;
    naviView_ = new ZMWebView;
    naviView_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, javaScript_);
    // True lets the view follow the address itself. The other decisions refuse it, after passing
    // it on where there is somewhere to send it.
    naviView_->webPage()->setPolicy([this](const QUrl& url) {
        switch (quickNavi_->decide(url)) {
        case QuickNaviController::Decision::Load: return true;
        case QuickNaviController::Decision::LinkFile: quickNavi_->openLinkFile(url); return false;
        case QuickNaviController::Decision::Browser: ModeNavi::transferURL(url.toString()); return false;
        case QuickNaviController::Decision::Ignore: return false;
        }
        // Needed for a value outside the four cases; it refuses the address.
        return false;
    });
    // A page's new window goes to the browser (web addresses only).
    naviView_->webPage()->setNewWindowHandler([](const QUrl& url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            ModeNavi::transferURL(url.toString());
    });
    panel_->quickView()->setTab(QString::fromLatin1(ZMQuickNaviIdentifier), naviView_);
    // Selects the controller's current tab, not the new one, so making a view in the background
    // does not switch what the user sees.
    panel_->quickView()->selectTab(controller_->currentTab());
    return naviView_;
}

// Made once, like naviView(), but with a stricter rule: this view loads just one local file, the
// current news page.
ZMWebView* LauncherApplication::newsView() {
    if (newsView_) return newsView_;
    newsView_ = new ZMWebView;
    newsView_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, javaScript_);
    newsView_->webPage()->setPolicy([this](const QUrl& url) {
        // The path is asked for at each request, so the rule follows the news controller when its
        // page changes. An empty path refuses every file.
        if (url.isLocalFile()) return !news_->pagePath().isEmpty() && url.toLocalFile() == news_->pagePath();
        if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https") &&
            url.scheme() != QLatin1String("feed"))
            return false;
        // A feed is read and shown as a page; any other web page opens in the browser.
        const QString type = QMimeDatabase().mimeTypeForUrl(url).name();
        if (url.scheme() == QLatin1String("feed") || type.contains(QLatin1String("rss")) ||
            type.contains(QLatin1String("xml")))
            news_->connectURLString(url.toString());
        else
            openURLInBrowser(url.toString());
        // Whichever way the address was passed on, the view itself stays on its local page.
        return false;
    });
    panel_->quickView()->setTab(QString::fromLatin1(ZMQuickNewsIdentifier), newsView_);
    panel_->quickView()->selectTab(controller_->currentTab());
    return newsView_;
}

// Can be called more than once. The handlers are removed even when nothing is to be saved; the
// rest is skipped after a first run, after a refused start, or when start() has made no panel.
void LauncherApplication::terminate() {
    if (eventsInstalled_) {
        removeLauncherEvents(port_);
        eventsInstalled_ = false;
    }
    if (terminated_ || !panel_) return;
    // Set before the saving, so that a second call arriving meanwhile returns above.
    terminated_ = true;
    if (assistantWindow_) {
        const QRect frame = assistantWindow_->geometry();
        // The same four numbers that start() reads back: a window at 100, 80 of 640 by 480 is
        // stored as "100 80 640 480". The string must be set before savePreferences() to be part
        // of what is saved.
        assistant_->setFrameString(QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
        assistant_->savePreferences();
    }
    prefGeneral_->savePreferencesItem();
    controller_->applicationShouldTerminate();
}
