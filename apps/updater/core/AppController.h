// The update checker without its window: the installed versions against the update site's
// version plist, the choice of package, its download into a private folder, the check of its
// SHA-256 and the hand-over to the desktop's installer; every way it ends asks the application
// to quit. The window binds to the signals and calls the actions.
//
//   AppController controller({defaults, localize, bundlePath, installedPlist, companion});
//   controller.awakeFromNib();                 // "hosts" file, base address, first tab
//   controller.applicationDidFinishLaunching(); // versions, settings, check when asked for
#pragma once

#include "apps/updater/core/CompanionControl.h"
#include "apps/updater/core/CycleSettings.h"
#include "apps/updater/core/PackageFile.h"

#include "platform/PropertyList.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace appkit {
class AppDefaults;
}

namespace updater {

class UpdateNetwork;

// A key of the application's string table to its text.
using Localizer = std::function<QString(const QString& key)>;

// What one record shows: its version, build and, on the update tab, its details.
struct RecordView {
    QString productVersion;
    QString buildVersion;
    QString info;
};

class AppController : public QObject {
    Q_OBJECT
public:
    enum CommunicationMode { Idle = 0, Checking = 1, Downloading = 2 };
    // Hands the verified package to the desktop's installer; false when it cannot.
    using Opener = std::function<bool(const QString& path)>;

    struct Setup {
        appkit::AppDefaults& defaults;
        Localizer localize;
        QString bundlePath;      // the updater's bundle; a "hosts" file beside it means test mode
        QString installedPlist;  // the installed-version plist, as a path of this machine
        CompanionControl companion;
    };
    explicit AppController(Setup setup, QObject* parent = nullptr);
    ~AppController() override;

    // Start-up before the window shows: test mode and the base address from the "hosts" file,
    // then the current-version tab.
    void awakeFromNib();
    // The installed versions (an alert when they cannot be read), the settings, and a check at
    // once when the companion asked for one.
    void applicationDidFinishLaunching();

    // Asks the update site for its version plist.
    void updaterCheck();
    // Downloads the chosen package.
    void startDownloadZelkoEiwa();
    // The progress sheet's cancel: ends what runs and the application; idle, nothing at all.
    void processCancel();
    // An alert was dismissed, or the window closed: the application ends.
    void sheetDidEnd();
    void windowWillClose();

    // 2.1.3 weighs 213, 2.10 weighs 300, a fourth part 0, the empty string 0.
    static int weightNumber(const QString& version);

    // The installer is opened with xdg-open unless replaced.
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    // The folder the private download folder is made in (the system's temporary folder).
    void setDownloadFolder(const QString& folder) { downloadFolder_ = folder; }
    void setTimeout(std::chrono::milliseconds timeout);

    CycleSettings& settings() { return *settings_; }
    int communicationMode() const { return communicationMode_; }
    bool isTestMode() const { return testURL_; }
    const QString& baseURL() const { return baseURL_; }
    const QString& currentTab() const { return currentTab_; }
    bool calledDaemon() const { return calledDaemon_; }
    const RecordView& currentApp() const { return currentApp_; }
    const RecordView& currentDic() const { return currentDic_; }
    // The server's records that have updates (empty otherwise).
    const RecordView& zelkoApp() const { return zelkoApp_; }
    const RecordView& zelkoDic() const { return zelkoDic_; }
    const QString& downloadURL() const { return downloadURL_; }
    const QString& installerPath() const { return installerPath_; }
    const QString& expectedDigest() const { return expectedDigest_; }
    const QString& dstPath() const { return dstPath_; }
    qint64 lExLength() const { return lExLength_; }
    qint64 lDlLength() const { return lDlLength_; }

signals:
    void tabChanged(const QString& identifier);
    void currentVersionsChanged();
    void updateVersionsChanged();
    void progressBegan(const QString& message);
    // The expected length; -1 when the server gives none (an indeterminate bar).
    void progressRangeChanged(qint64 maximum);
    void progressValueChanged(qint64 received);
    void progressEnded();
    // An alert with one button; when it is dismissed, call sheetDidEnd().
    void alertRequested(const QString& title, const QString& message, const QString& button);
    void quitRequested();

private:
    void changeTab(const QString& identifier);
    void showAlert(const char* titleKey, const QString& message);
    void fail(const char* titleKey, const QString& message);
    QString text(const char* key) const;
    QString text(const char* key, const QString& argument) const;

    void versionReplyFinished();
    void compare(const platform::PlistValue& server);
    void downloadMetaData();
    void downloadData();
    void downloadFinished();
    void endTransfer();

    appkit::AppDefaults& defaults_;
    Localizer localize_;
    QString bundlePath_;
    QString installedPlist_;
    std::unique_ptr<CycleSettings> settings_;
    std::unique_ptr<UpdateNetwork> network_;
    Opener opener_;
    QString downloadFolder_;

    bool testURL_ = false;
    QString baseURL_;
    bool calledDaemon_ = false;
    int communicationMode_ = Idle;
    QString currentTab_;
    std::optional<platform::PlistValue> clientPlist_;
    RecordView currentApp_, currentDic_, zelkoApp_, zelkoDic_;
    QString downloadURL_, installerPath_, expectedDigest_, packageName_, dstPath_;
    qint64 lExLength_ = -1;
    qint64 lDlLength_ = 0;
    QPointer<QNetworkReply> conZelko_;
    QPointer<QNetworkReply> dlZelko_;
    std::unique_ptr<PackageFile> package_;
};

}  // namespace updater
