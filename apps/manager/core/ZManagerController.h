// The suite manager's main controller without its window: the path and style registries of
// the installation, the four panes and the defaults that remember them, the launch flow that
// tests the connection and asks for the connection notice, and the folder helper the
// installers use. The window (views/ZManagerWindow) binds to it through ZManagerPrompts.
#pragma once

#include "framework/services/ProcessWide.h"
#include "framework/services/ZelkoCommonModule.h"
#include "platform/PropertyList.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace appkit {
class AppDefaults;
}

namespace manager {

// One pane of the toolbar.
struct ManagerPane {
    int tag;
    const char* identifier;
    const char* labelKey;
    const char* tipKey;
    const char* image;
    const char* titleKey;
};
inline constexpr std::array<ManagerPane, 4> kManagerPanes{{
    {0, "Fashioner", "Fashioner", "Fashioner Tip", "SM32", "TransStyleProTab"},
    {1, "OA", "OfficeAddin", "OfficeAddin Tip", "Office", "OfficeAddinProTab"},
    {2, "MT", "MailTranslation", "MailTranslation Tip", "Mail", "MailTranslationProTab"},
    {3, "SE", "SafariExtension", "SafariExtension Tip", "Safari", "SafariProTab"},
}};

// The defaults keys of the window and start-up.
inline constexpr const char* kMyWindowFrame = "MyWindowFrame";
inline constexpr const char* kToolbarTag = "ToolbarTag";
inline constexpr const char* kToolPath = "Tool_Path";
inline constexpr const char* kOffice = "Office";
inline constexpr const char* kConnectServer = "ConnectServer";
inline constexpr const char* kNoDialogState = "NoDialogState";
// Set once the no-connection sheet has been shown, cleared when the service answers again:
// the sheet is shown once per spell without the service, not at every start of it.
inline constexpr const char* kConnectOfflineNoticed = "ConnectOfflineNoticed";
// The toolbar's saved configuration: the identifiers it shows, in order.
inline constexpr const char* kToolbarConfiguration = "NSToolbar Configuration zelkoToolbar";
// The applet number and package the help pages are asked for.
inline constexpr int kManagerHelpApplet = 16;
inline constexpr const char* kManagerHelpPackage = "Hesperon2016";

// What the launch flow asks of the window.
class ZManagerPrompts {
public:
    virtual ~ZManagerPrompts() = default;
    // The no-internet sheet; its end calls connectSheetDidEnd().
    virtual void showConnectSheet() = 0;
    // The connection notice; its button calls actionPanel().
    virtual void showConnectionNotice() = 0;
    // Runs the small-screen caution modally with its box set to `boxState`; answers the box's
    // state when the window was closed.
    virtual int runSmallScreenCaution(int boxState) = 0;
    // The main screen's width in points; 0 without a screen.
    virtual int screenWidth() const = 0;
    // Whether the window says, without a sheet, that the service cannot be reached.
    virtual void showOfflineStatus(bool /*offline*/) {}
};

class ZManagerController : public QObject {
    Q_OBJECT
public:
    // Sets up the registries from `pathPlist` (without ".plist"); installationError() tells
    // whether that failed.
    ZManagerController(appkit::AppDefaults& defaults, const QString& pathPlist);
    ~ZManagerController() override;

    // The error number of the path plist, 0 when the installation is sound.
    int installationError() const { return installationError_; }

    static const QStringList& gAppCreatorArray();
    // The operating-system version code the installers compare with 104, 106 and 1010.
    static int getOSVersion() { return 1015; }
    // Makes every missing folder of `relative` under `parent` (0755 under the umask); a plain
    // file in the way counts as present. False at the first folder that cannot be made.
    static bool createDirectoryFromPath(const QString& relative, const QString& parent);

    // The pane to show first: the stored "ToolbarTag" when it names a pane, else "Fashioner".
    int initialPaneTag() const;
    // Records a switch to pane `tag`: "ToolbarTag" stored and saved. Answers the title key.
    QString selectPane(int tag);
    // The window frame after a switch: the pane's width, its height plus the bars, the top
    // edge kept (y grows downwards here).
    static QRect paneFrame(const QRect& oldFrame, QSize paneSize, int toolbarHeight, int titlebarHeight);
    // The tool pop-up item at start: the stored tool's index; nothing (left as it is) for an
    // unknown tool; 0 without one.
    std::optional<int> toolPopupIndex() const;
    // The toolbar's items as the user arranged them: the stored identifiers that name a pane,
    // each once, in their stored order; all four when nothing usable is stored.
    QStringList toolbarConfiguration() const;
    void saveToolbarConfiguration(const QStringList& identifiers);
    static QString paneIdentifier(int tag);
    void windowDidMove(const QString& frameString);
    QString storedWindowFrame() const;
    // Stores the Office and Mail rows under "Office" and saves the defaults.
    void applicationWillTerminate(const platform::PlistArray& officeRows, const platform::PlistArray& mailRows);

    // The launch flow: the small-screen caution, then the two connection tests off the main
    // thread, then the notice or "SendPlistNoti", then "ChangeLandTabNoti".
    void applicationDidFinishLaunching(ZManagerPrompts& prompts);
    // Whether a screen this wide shows the caution under the stored "NoDialogState".
    bool shouldShowSmallScreenCaution(int screenWidth) const;
    void closeCautionDisplayWindow(int boxState);
    // The no-internet sheet ended: 1 "ContinueS" (the notice follows after the delay, unless
    // the user asked not to see it again: the synchronisation is then asked for at once), else
    // "CancelS" (nothing follows).
    void connectSheetDidEnd(int returnCode);
    // The notice's button: "ConnectServer" from the box, then "SendPlistNoti".
    void actionPanel(bool checked);

    // Help and web pages, each opened in the user's browser through the suite's URL opener with
    // the address as one argument. An address that is missing or no absolute URL is ignored.
    // The help page of the installation: its web address, or its local file as a file URL;
    // empty when the installation has none.
    static QString helpPage();
    static void showHelp();
    // `address` is the localized text of "oldEJTech".
    static void aboutOldEJTech(const QString& address);
    static void GotoOrvantidePage();
    static bool showIndicatePage(const QString& url);

    // The connection test (QKTStyle::checkConnectionWithCurl unless replaced) and the delay
    // before the notice after "ContinueS" (2 seconds).
    void setConnectionTest(std::function<bool()> test) { connectionTest_ = std::move(test); }
    void setNoticeDelayMs(int ms) { noticeDelayMs_ = ms; }
    // What the launch does between the small-screen caution and the connection tests (the
    // removal of old scripts, the extension's switch).
    void setLaunchSteps(std::function<void()> steps) { launchSteps_ = std::move(steps); }

signals:
    // The two connection tests are done and acted upon.
    void launchFlowFinished();
    // "ChangeToolbar" (pane 0) or "ChangeOfficeToolbar" (pane 1) asked for a pane.
    void paneRequested(int tag);

private:
    void connectionTested(bool first, bool second);

    appkit::AppDefaults& defaults_;
    ZManagerPrompts* prompts_ = nullptr;
    int installationError_ = 0;
    // The path and style registries' module, when no one had made it before.
    ProcessWide<ZelkoCommonModule> commonModule_{gZelkoCommonModule};
    std::function<bool()> connectionTest_;
    int noticeDelayMs_ = 2000;
    std::function<void()> launchSteps_;
    // The thread of the connection tests: waited for at the end, so that the process never
    // exits while it is inside the network library.
    QPointer<QThread> worker_;
};

}  // namespace manager
