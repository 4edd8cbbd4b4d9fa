// The launcher's application controller, from start to quit: it sets up the framework's
// registries, makes the first-run copies, finds an installed medical dictionary, hosts the
// framework's panel controller with its eight panels in the result area, keeps the mode and
// dispatches the input field's text to the panels, hears their results and reshapes the
// panel. No widgets: the panel window (views/) binds to the state and signals here and reports
// what the window system did (moves, visibility, the drawer).
//
//   ZMAppController controller(defaults, localized);
//   controller.init();
//   if (!controller.awakeFromNib(panelFrame, resultArea, progress)) quit;   // the login item said so
//   controller.applicationDidFinishLaunching();
//   ...
//   controller.applicationShouldTerminate();
//
// Main thread only.
#pragma once

#include "apps/launcher/core/ZMModes.h"
#include "apps/launcher/core/ZMPanelGeometry.h"
#include "apps/launcher/core/ZMStartup.h"
#include "apps/launcher/core/ZMToolbar.h"
#include "apps/launcher/core/webController.h"

#include "framework/panels/PanelParts.h"
#include "framework/services/ProcessWide.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "platform/PropertyList.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace appkit {
class AppDefaults;
}
class QTimer;
class ZelkoEiwaController;
struct ZelkoNotification;

// The launcher's one panel controller of the framework.
extern ZelkoEiwaController* gZelkoEiwa;

// The maker's news, as the launcher's badge needs it (the news controller fills it in).
class ZMNewsSource {
public:
    virtual ~ZMNewsSource() = default;
    virtual void setAlertSkip(bool) {}
    // Fetches the news and calls `counted` with the number of items newer than `latest` (none
    // the first time).
    virtual void startProc(const platform::PlistValue* latest, std::function<void(int)> counted) = 0;
    // The date of the newest item of the last fetch.
    virtual platform::PlistValue newDate() const = 0;
};

class ZMAppController : public QObject {
    Q_OBJECT
public:
    using Localizer = std::function<QString(const QString&)>;
    // The window levels: normal while the launcher is active, floating over other
    // applications while it is in the background.
    enum class Level { Normal, Status };

    // `loginStart`: started by the login item (the autostart entry's "--login").
    ZMAppController(appkit::AppDefaults& defaults, Localizer localized, bool loginStart = false);
    ~ZMAppController() override;

    // --- start and end -------------------------------------------------------------------------
    // Where the installed and the user's style files are (the installation's by default).
    void setStyleFiles(const QString& installed, const QString& user);
    // The registries, the user's style file, the first-run copies, the medical dictionary, the
    // framework's panel controller, the modes and the observers.
    void init();
    // The login-item check, the toolbar, the framework's panels in the result area (whose frame
    // is `resultArea` inside the panel's `panelFrame`) and the dictionary mode. False when the
    // launcher is to quit at once (a login start with "ZMLoginwindow" off).
    bool awakeFromNib(const QRect& panelFrame, const QRect& resultArea, QObject* progress);
    // Desktop link, preferences, cache clearing and the news timer.
    void applicationDidFinishLaunching();
    // Stores the expanded frame and the preferences, and lets the panels go.
    void applicationShouldTerminate();

    // --- state the views show ------------------------------------------------------------------
    ModeBase* modeObjects() const { return modeObjects_; }
    bool isSpring() const { return geometry_->isSpring(); }
    bool needTop() const { return modePref_.topWindow(); }
    ModePref& modePref() { return modePref_; }
    webController& quickWebController() { return webController_; }
    int pelmarkItem() const { return pelmarkItem_; }
    const QString& pelmarkPath() const { return pelmarkPath_; }
    const ZMPanelGeometry& geometry() const { return *geometry_; }
    Level level() const { return level_; }
    const QString& fieldText() const { return fieldText_; }
    bool fieldVisible() const { return fieldVisible_; }
    const QString& fieldToolTip() const { return fieldToolTip_; }
    bool captionVisible() const { return captionVisible_; }
    const QString& captionText() const { return captionText_; }
    const QString& currentTab() const { return currentTab_; }
    const QString& selectedItem() const { return selectedItem_; }
    QString localized(const QString& key) const { return localized_ ? localized_(key) : QString(); }
    // The framework's panel of a tab, once hosted.
    ZelkoPanel* panel(PanelTab tab) const;
    // The framework's panel window controller, once made (also reached as gZelkoEiwa).
    ZelkoEiwaController* panelController() const { return eiwa_.get(); }
    // The frame string stored under "ZMWindowFrame" ("x y w h" of the panel, then the screen's).
    QString savedFrameString() const;

    // --- what the views report -----------------------------------------------------------------
    // The user typed in the field (nothing is dispatched until enteredText).
    void setFieldText(const QString& text);
    void setPanelVisible(bool visible) { panelVisible_ = visible; }
    bool panelVisible() const { return panelVisible_; }
    // The drawer's state: 0 closed, 1 opening, 2 open, 3 closing.
    void setDrawerState(int state) { drawerState_ = state; }
    int drawerState() const { return drawerState_; }
    void setScreen(const QRect& screen) { screen_ = screen; }
    // The panel was moved or resized.
    void windowDidResize(const QRect& frame);

    // --- the toolbar ---------------------------------------------------------------------------
    // The items on the toolbar, in order, as the user chose them (the default items until then),
    // less the applets that are not installed.
    QStringList toolbarItems() const;
    // The items the toolbar may hold, in the order offered, less the applets not installed.
    QStringList toolbarOfferedItems() const;
    // The user's choice: kept in the defaults and shown at once.
    void setToolbarItems(const QStringList& items);
    // Whether the application an applet item starts is installed (every other item is).
    bool toolbarItemInstalled(const ZMToolbarItemSpec& item) const;

    // --- modes and text ------------------------------------------------------------------------
    // A toolbar item was used: a mode item switches the mode, the others go to their handler.
    void toolbarItemUsed(const QString& identifier);
    // Switches the mode by the item's tag; an unprepared identifier is ignored.
    void changeMode(const QString& identifier);
    // The same by a mode tag (3, the automatic mode, has no item); `identifier` becomes the
    // selected toolbar item.
    void changeModeWithTag(int tag, const QString& identifier = {});
    // The field's text; a word-list row to keep; a translation request {"Text", "Dir"}.
    void enteredText();
    void enteredText(int row);
    void enteredText(const QVariantMap& request);
    void changeQuickView(const QString& identifier);
    void loadPreferences();
    void savePreferences();
    void webMode();
    // Text for the panel from another program: shown, put into the field and entered.
    void doLookupOrTranslate(const QString& text);

    // --- requests of other programs ------------------------------------------------------------
    // A translation request {"Text", "Dir" (true: English to Japanese)}: shown, the field
    // emptied, and sent as a quick translation in that direction.
    void doTranslate(const QVariantMap& request);
    // The page a browser-extension request names (the request is its marker followed by the
    // page's address), downloaded and translated in the mode (1, 0 or 3) for the user's browser.
    void doSafariTranslate(const QString& request, int mode);
    // A browser-extension request ('GURL'), percent escapes still in; false when it was
    // ignored (no marker, or the same page while its translation runs).
    bool handleURLEvent(const QString& url);
    // What the assistant window asks: look up, translate, or read a feed.
    void forceLookup(const QString& text);
    void forceTranslate(const QString& text);
    void forceRss(const QString& url);
    // The Services entry: `hasString` false when the request carries no text type, `text`
    // null when it has no string. Answers the error string, empty when it was handled.
    QString orvantideMenu(bool hasString, const QString& text);
    // The assistant window that 'zmNV', 'zSIG', Services and the toolbar open.
    void setAssistant(class ZMUAssistantController* assistant) { assistant_ = assistant; }
    ZMUAssistantController* assistant() const { return assistant_; }
    // Text for the assistant window from a request: the window does not bring the panel back
    // when it is closed.
    void showAssistantWithText(const QString& text);
    // Who translates the browser's page (the framework's translation controller by default).
    void setWebTranslator(std::function<void(int mode, const QString& url)> translator) {
        webTranslator_ = std::move(translator);
    }
    const QString& webTransURL() const { return webTransURL_; }
    // Where the user's style file of another version went at this start; empty when it stayed.
    const QString& movedStyleFile() const { return movedStyleFile_; }

    // --- the panel's shape and visibility ------------------------------------------------------
    void handleViewPanel();
    void viewPanel(bool show);
    // A second start of the launcher: the panel comes to the front, shown or hidden before.
    void bringToFront() { showSequence(); }
    void handleApplicationDidResignActive();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void windowDidResignKey();
    void drawerDidClose();
    void springQuickViewHide(bool hide);
    void resizeNavi(bool on);
    void resizeDocu(bool on);

    // --- news ----------------------------------------------------------------------------------
    void setNewsSource(ZMNewsSource* source) { news_ = source; }
    void newsTimerFired();
    void countNewsItem(int count);
    QTimer* newsTimer() const { return rssTimerObject_; }

signals:
    void toolbarItemsChanged();
    void fieldTextChanged(const QString& text);
    // Field visibility, tool tip or caption.
    void fieldAppearanceChanged();
    void quickViewChanged(const QString& identifier);
    void selectedItemChanged(const QString& identifier);
    void itemImageChanged(const QString& identifier, const QString& image);
    void newsBadgeChanged(int count);
    void frameChanged(const QRect& frame, bool animate);
    void sizeLimitsChanged(const QSize& minimum, const QSize& maximum, bool resizeIndicator);
    void resultAreaAttached(bool attached);
    void levelChanged(ZMAppController::Level level);
    void orderFront();
    void orderOut();
    void openDrawer();
    void closeDrawer();
    void focusField();
    // The preferences window and the translation progress window go with the panel.
    void hideAuxiliaryWindows();
    // The navigation page: loaded when its mode is chosen; its scripts run only while shown.
    void naviLoadRequested();
    void naviJavaScriptEnabled(bool enabled);
    // A toolbar item whose handler lives elsewhere (applets, tools, help, preferences, the
    // assistant) was used; `tag` is the item's.
    void toolbarActionRequested(ZMToolbarAction action, int tag, const QString& identifier);

private:
    void setUpRegistries();
    void firstRunCopies();
    void observe();
    void hostPanels(const QRect& resultArea, QObject* progress);
    bool checkStarter();
    void selectMode(ModeBase* mode);
    void setField(bool visible, const QString& toolTipKey, bool caption, const QString& captionKey);
    void applyGeometry(bool changed);
    void hideSequence();
    void showSequence();
    // How typed text is translated, by the translation preference: the quick panel (0), the
    // server-translation panel (1, "text translation") or the translation editor (2).
    enum class TranslationKind { Quick, Text, Editor };
    TranslationKind translationKind() const;
    QVariantMap request(const QString& text, int row) const;
    void enter(const QString& text, int row, const QVariantMap* translation, bool keepFocus);

    // Result handlers.
    void handleDictResult(const ZelkoNotification& note);
    void handleChangedFontSize(const ZelkoNotification& note);
    void handleDrop(const ZelkoNotification& note);

    appkit::AppDefaults& defaults_;
    Localizer localized_;
    bool loginStart_;
    QString installedStyleFile_, userStyleFile_;

    std::unique_ptr<ZelkoEiwaController> eiwa_;
    // The path and style registries' module and the messenger, when no one had made them before.
    ProcessWide<ZelkoCommonModule> commonModule_{gZelkoCommonModule};
    ProcessWide<ZelkoCommunication> communication_{gZelkoCommunication};
    bool ownsTranslationController_ = false;
    int pelmarkItem_ = 0;
    QString pelmarkPath_;
    QString webTransURL_;
    QString movedStyleFile_;

    ModeDict modeDict_;
    ModeTrans modeTrans_;
    ModeAuto modeAuto_;
    ModeSearch modeSearch_;
    ModeDocu modeDocu_;
    ModeRss modeRss_;
    ModeNavi modeNavi_;
    ModePref modePref_;
    ModeUAssistant modeUAssistant_;
    ModeNews modeNews_;
    ModeQT modeQT_;
    ModeArch modeArch_;
    ModeBase* modeObjects_ = &modeDict_;
    webController webController_;

    std::unique_ptr<ZMPanelGeometry> geometry_;
    QRect screen_{0, 0, 1440, 900};
    Level level_ = Level::Status;
    bool panelVisible_ = false;
    int drawerState_ = 0;
    int stateDrawer_ = 0;
    bool panelHideWithDrawer_ = false;

    QString fieldText_;
    bool fieldVisible_ = true;
    QString fieldToolTip_;
    bool captionVisible_ = false;
    QString captionText_;
    QString currentTab_;
    QString selectedItem_;

    ZMNewsSource* news_ = nullptr;
    QTimer* rssTimerObject_ = nullptr;
    ZMUAssistantController* assistant_ = nullptr;
    std::function<void(int mode, const QString& url)> webTranslator_;
};
