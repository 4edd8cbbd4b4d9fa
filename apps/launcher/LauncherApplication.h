// OrvantideMenu put together: the application controller, the panel with its drawer, the
// menu-bar (tray) icon, the events of other programs, and the order of start and end.
#pragma once

#include "apps/launcher/LauncherEvents.h"
#include "apps/launcher/core/ZMAppController.h"

#include <QObject>

#include <memory>

namespace appkit {
class AppDefaults;
class AppShell;
}
namespace messaging {
class EventPort;
}
class QSystemTrayIcon;
class ZMImages;
class ZMPanel;
class ZMWebDrawer;
class ZMAppletLauncher;
class NewsController;
class ZMUAssistantController;
class ZMUAssistantWindow;
class PrefController;
class PrefGeneral;
class QuickNaviController;
class ZMWebView;

class LauncherApplication : public QObject {
    Q_OBJECT
public:
    struct Setup {
        appkit::AppDefaults& defaults;
        ZMAppController::Localizer localized;
        QString imageTable;       // ToolbarImages.plist
        bool loginStart = false;  // started by the login item
        QString appList;          // AppList.plist, the assistant's tasks
        QString signature;        // the bundle's creator code, the sender of applet requests
        QString program;          // the bundle's program, which the login item starts
    };
    LauncherApplication(Setup setup, messaging::EventPort& port, QObject* parent = nullptr);
    ~LauncherApplication() override;

    // The program's set-up from its bundle and command line.
    static Setup setupFor(appkit::AppShell& shell);

    // Makes the panel and shows it; the launch work follows on the event loop. False when the
    // launcher is to quit at once (a login start that the user turned off).
    bool start();
    // Stops hearing events, stores what is kept across starts and lets the panels go (on
    // quit, while the event port is still open).
    void terminate();

    ZMAppController& controller() { return *controller_; }
    ZMPanel& panel() { return *panel_; }
    ZMWebDrawer& drawer() { return *drawer_; }
    ZMUAssistantController& assistant() { return *assistant_; }
    ZMUAssistantWindow& assistantWindow() { return *assistantWindow_; }
    ZMAppletLauncher& applets() { return *applets_; }
    NewsController& news() { return *news_; }
    PrefController& prefController() { return *prefController_; }
    PrefGeneral& prefGeneral() { return *prefGeneral_; }
    QuickNaviController& quickNavi() { return *quickNavi_; }
    // The navigation page and the news page, made when first shown.
    ZMWebView* naviView();
    ZMWebView* newsView();
    ZMWebView* naviViewIfMade() const { return naviView_; }
    ZMWebView* newsViewIfMade() const { return newsView_; }
    QSystemTrayIcon* statusItem() const { return statusItem_; }

    // An alert attached to the panel, above it whatever the panel's level: a window-modal
    // alert under the floating panel would hold the panel and be out of sight. The title and
    // button are keys of the launcher's string table; the message is the text itself.
    class QMessageBox* panelAlert(const QString& name, const QString& titleKey, const QString& message);

private:
    void setUpPreferences();
    void setUpPages();

    messaging::EventPort& port_;
    std::unique_ptr<ZMImages> images_;
    std::unique_ptr<ZMAppController> controller_;
    std::unique_ptr<ZMPanel> panel_;
    ZMWebDrawer* drawer_ = nullptr;
    std::unique_ptr<ZMUAssistantController> assistant_;
    std::unique_ptr<ZMUAssistantWindow> assistantWindow_;
    std::unique_ptr<ZMAppletLauncher> applets_;
    std::unique_ptr<NewsController> news_;
    QSystemTrayIcon* statusItem_ = nullptr;
    std::unique_ptr<PrefGeneral> prefGeneral_;
    std::unique_ptr<PrefController> prefController_;
    std::unique_ptr<QuickNaviController> quickNavi_;
    QString program_;
    ZMWebView* naviView_ = nullptr;
    ZMWebView* newsView_ = nullptr;
    bool javaScript_ = false;
    bool terminated_ = false;
    bool eventsInstalled_ = false;
};
