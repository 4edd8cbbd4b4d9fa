// The office, mail and browser integration the suite manager installs: the add-in list (the
// bundle's default rows and the rows saved at the end), the discovery of the Office
// applications and of Mail and Outlook, the manual search of an Office folder, the macros and
// script folders copied into the applications' folders and removed again, the Office tool
// settings file the macros read, the removal of scripts earlier versions left, and the
// browser extension. The Office, Mail and extension panes (views/AddinPanes) show it.
#pragma once

#include "apps/manager/core/ManagerResources.h"

#include "platform/PropertyList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace appkit {
class AppDefaults;
}

namespace manager {

// The keys of an add-in record.
inline constexpr const char* kAppName = "AppName";
inline constexpr const char* kAppCreator = "AppCreator";
inline constexpr const char* kAppPath = "AppPath";
inline constexpr const char* kAppVersion = "AppVersion";
inline constexpr const char* kInstallFolderName = "InstallFolderName";
inline constexpr const char* kInstallFolderPath = "InstallFolderPath";
inline constexpr const char* kInstallMacroName = "InstallMacroName";
inline constexpr const char* kInstallStatus = "InstallStatus";

// The defaults the tool settings are kept under besides "Tool_Path".
inline constexpr const char* kToolName = "Tool_Name";
inline constexpr const char* kToolAction = "Tool_Action";
inline constexpr const char* kToolParameter = "Tool_Parameter";

// The files the installer works with.
struct AddinFiles {
    QString home;            // the user's home folder
    QString defaultList;     // the bundle's "DefaultAddin.plist"; empty when it has none
    QString resourceFolder;  // the bundle's resources, where the macros and scripts are
    QString extension;       // the bundle's "ZUDerozir.safariextz"; empty when it has none
    QString toolSettings;    // ~/Library/Preferences/Orvantide/OrvantideManager.txt

    static AddinFiles ofInstallation(const ManagerResources& resources);
};

// The eight lines of the Office tool settings file for the tool at `index` of
// ZManagerController::gAppCreatorArray() titled `title`, in Shift-JIS.
QByteArray officeToolSettings(const QString& title, int index);

class AddinInstaller {
public:
    enum Table { OfficeTable = 0, MailTable = 1 };

    AddinInstaller(appkit::AppDefaults& defaults, ManagerResources resources, AddinFiles files);

    // Reads the default and saved lists; false when there is neither (the application then
    // alerts "ApplicationCautionHeader" and ends).
    bool loadAddinPlist();
    // Loads the lists and fills the two tables with the applications present.
    bool searchOfficeApplication();
    bool getInstallStatus(const platform::PlistValue& record) const;
    // The manual search: every application bundle in `folder` is offered to each default row.
    // Answers the number of rows added.
    int selectOfficeFolder(const QString& folder);
    // The major version of an application bundle ("CFBundleShortVersionString" of its
    // Info.plist: 14.4.1 gives 14); 0 when it has none.
    static int getApplicationVer(const QString& applicationPath);
    bool getAddOfficeDictionary(const platform::PlistValue& defaultRow, int version, const QString& applicationPath,
                                const QString& signature, const QString& folder);

    bool installOfficeMacro(int row);
    bool unInstallOfficeMacro(int row);

    // Mail and Outlook scripts: the system's script folder under the home folder, the rows'
    // folders, the script folders copied in and removed.
    bool createMailScriptFolder();
    bool isMailScriptFolder(const platform::PlistValue& record) const;
    bool installMailScript(int row);
    bool unInstallMailScript(int row);
    // Removes what `folder` holds (stopping at the first failure), then the folder itself.
    static bool unInstallScript(const QString& folder);
    // Removes the folders earlier versions left; answers the text of the alert that reports it
    // (empty when nothing was removed).
    QString oldscriptUninstall();

    // The tables.
    const platform::PlistArray& rows(int table) const { return table == OfficeTable ? office_ : mail_; }
    const platform::PlistArray& defaultRows() const { return defaultRows_; }
    // A tick box turned on or off: the install or removal, and the status text; `beep` on a
    // failure.
    struct Edit {
        bool beep = false;
        QString status;
    };
    Edit setInstalled(int table, int row, bool on);
    // The selection of a table changed while pane `pane` (1 Office, 2 Mail) is shown: the status
    // text to show; nothing right after a tick-box edit (whose text stays) or for another pane.
    std::optional<QString> selectionDidChange(int table, int row, int pane);

    // Writes the tool settings file and the tool defaults for the pop-up item `index` titled
    // `title`. False when the file could not be written.
    bool writeOffieTool(const QString& title, int index);

    // The browser extension: installed where the browser keeps it; turning it off removes it,
    // turning it on stages a copy in a fresh private folder and opens that copy. Answers the
    // status key.
    // The Mail pane's caution window for a system version code (ZManagerController::
    // getOSVersion): "alertWindow" before 106, "alertWindowSL" up to 1009, "alertWindowYosemite"
    // from 1010.
    static QString mailCautionWindowName(int versionCode);
    // The system's script editor: "AppleScript Editor.app" before 1010, "Script Editor.app" from.
    static QString scriptEditorName(int versionCode);
    // Opens an application of the system's utilities folder ("/Applications/Utilities/<name>")
    // through the desktop, as the script buttons do. Empty when it was handed over, else the
    // status key "ScriptApplicationMissing" (no such application is installed).
    static QString launchUtility(const QString& bundleName);

    QString installedExtensionPath() const;
    bool isExtensionInstalled() const;
    QString checkSafari(bool on);

    const AddinFiles& files() const { return files_; }

private:
    QString resourceItem(const QString& relative) const;
    QString absoluteFolder(const platform::PlistValue& record) const;
    bool exists(const QString& path) const;

    appkit::AppDefaults& defaults_;
    ManagerResources resources_;
    AddinFiles files_;
    platform::PlistArray defaultRows_;
    bool hasDefaultList_ = false;
    platform::PlistArray officeArray_;
    platform::PlistArray office_, mail_;
    bool fIsInstalled_ = false;
};

}  // namespace manager
