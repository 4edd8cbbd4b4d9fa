/*
 * Compares the installed plist with one fetched from the update address, then downloads a package,
 * checks its digest and passes it to a desktop opener. Control runs through reply signals: a check
 * ends in a comparison that stores the address, file name and digest, and a later download call
 * works from those stored values. One mode field admits a single transfer at a time and returns to
 * idle when the transfer ends. Refusals before a transfer starts only show an alert, whereas a
 * transfer that goes wrong is first ended and its partial package dropped. The base address has to
 * be set at start-up before the first check.
 */
#include "apps/updater/core/AppController.h"

#include "apps/updater/core/UpdateNetwork.h"
#include "apps/updater/core/UpdaterKeys.h"

#include "platform/appkit/AppDefaults.h"
#include "platform/appkit/HostsFile.h"

#include <QDir>
#include <QNetworkReply>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace updater {

namespace {

// A record's value as text: the plists hold strings, but a number is taken as written.
QString field(const platform::PlistValue* record, const char* key) {
    if (!record) return {};
    const platform::PlistValue* v = record->find(key);
    if (!v) return {};
    if (v->isString()) return QString::fromStdString(v->string());
    if (v->isInteger()) return QString::number(v->integer());
    // QString::number keeps six significant digits and no trailing zeros: a real 2.10 becomes
    // "2.1" and weighs 210, while the string "2.10" weighs 300.
    if (v->isReal()) return QString::number(v->real());
    return {};
}

// A missing record and text that is not a whole number, such as "1042b", both give 0, so neither
// outranks a positive build.
qint64 buildNumber(const platform::PlistValue* record) {
    return field(record, kBuildNumberKey).trimmed().toLongLong();
}

// A value that is not a dictionary counts as absent, so callers need to test only for null.
const platform::PlistValue* record(const platform::PlistValue& plist, const char* key) {
    const platform::PlistValue* r = plist.find(key);
    return r && r->isDict() ? r : nullptr;
}

RecordView viewOf(const platform::PlistValue* record) {
    return {field(record, kProductVersionKey), field(record, kBuildNumberKey), field(record, kDetailsKey)};
}

// True means that xdg-open was started, not that an installer accepted the file. The detached
// process outlives the updater, which asks to quit right afterwards.
bool openWithDesktop(const QString& path) {
    // One argument, no shell: the path cannot become a command.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

}  // namespace

// The base address and the installed plist stay unset here; awakeFromNib() and then
// applicationDidFinishLaunching() fill them.
AppController::AppController(Setup setup, QObject* parent)
    : QObject(parent),
      defaults_(setup.defaults),
      localize_(std::move(setup.localize)),
      bundlePath_(std::move(setup.bundlePath)),
      installedPlist_(std::move(setup.installedPlist)),
      settings_(std::make_unique<CycleSettings>(setup.defaults, std::move(setup.companion))),
      network_(std::make_unique<UpdateNetwork>()),
      opener_(openWithDesktop),
      downloadFolder_(QDir::tempPath()) {}

// A package still held here was never verified, so it is discarded. After a successful download
// the pointer is already null and the file stays for the installer.
AppController::~AppController() {
    endTransfer();
    if (package_) package_->discard();
}

void AppController::setTimeout(std::chrono::milliseconds timeout) { network_->setTimeout(timeout); }

QString AppController::text(const char* key) const {
    return localize_ ? localize_(QString::fromLatin1(key)) : QString();
}

// Only the first "%@" is replaced, and a text without one comes back unchanged, without the
// argument.
QString AppController::text(const char* key, const QString& argument) const {
    QString format = text(key);
    const qsizetype at = format.indexOf(QLatin1String("%@"));
    return at < 0 ? format : format.replace(at, 2, argument);
}

void AppController::changeTab(const QString& identifier) {
    currentTab_ = identifier;
    emit tabChanged(identifier);
}

void AppController::showAlert(const char* titleKey, const QString& message) {
    emit alertRequested(text(titleKey), message, text("Terminate"));
}

// Ends what runs, drops a partial or refused package, and shows the alert.
void AppController::fail(const char* titleKey, const QString& message) {
    // The transfer ends before the package goes, so no further block can arrive for a file that
    // has been discarded.
    endTransfer();
    if (package_) {
        package_->discard();
        package_.reset();
        dstPath_.clear();
    }
    emit progressEnded();
    showAlert(titleKey, message);
}

void AppController::awakeFromNib() {
    const appkit::HostsOverride hosts = appkit::readHostsOverride(bundlePath_);
    testURL_ = hosts.present;
    baseURL_ = hosts.address;
    // Test mode depends on the file being present, not on its address: a "hosts" file without an
    // address gives test mode with the default base address.
    if (baseURL_.isEmpty()) baseURL_ = QString::fromLatin1(kBaseURLDefine);
    settings_->setTestMode(testURL_);
    changeTab(QString::fromLatin1(kCurrentVersionTabIdentifier));
}

void AppController::applicationDidFinishLaunching() {
    auto installed = platform::tryReadPlistFile(installedPlist_.toStdString());
    if (!installed || !installed->isDict()) {
        showAlert("AlertTitle1", text("AlertMessage1"));
        return;
    }
    clientPlist_ = std::move(*installed);
    currentApp_ = viewOf(record(*clientPlist_, kAppInfoKey));
    currentDic_ = viewOf(record(*clientPlist_, kDicInfoKey));
    // Details belong to the update tab only, so the installed records show just version and build.
    currentApp_.info.clear();
    currentDic_.info.clear();
    emit currentVersionsChanged();
    // Reached only with a readable installed plist; after the alert above, neither the first-run
    // query nor the automatic check happens.
    calledDaemon_ = settings_->firstRun();
    if (calledDaemon_) updaterCheck();
}

// Each part counts a tenth of the one before: "1.12.4" gives 100 + 120 + 4 = 224. Parts are not
// limited to one digit, so "2.10" and "3.0" both weigh 300 and the build number then decides.
// Empty parts are skipped, which makes "2..3" weigh 230.
int AppController::weightNumber(const QString& version) {
    long long weight = 0;
    long long factor = 100;
    for (const QString& run : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        // The run's leading integer, as a scanner reads it: blanks, a sign, digits.
        const QString t = run.trimmed();
        qsizetype i = 0;
        bool negative = false;
        if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) negative = t[i++] == QLatin1Char('-');
        long long value = 0;
        // Stopping once the value reaches INT_MAX leaves it below about 2.2e10, so even times 100
        // it fits a long long; the clamp below then brings the sum back into int range.
        for (; i < t.size() && t[i].isDigit() && value < INT_MAX; ++i) value = value * 10 + t[i].digitValue();
        weight += (negative ? -value : value) * factor;
        weight = std::clamp<long long>(weight, INT_MIN, INT_MAX);
        // Integer division takes the factor through 100, 10, 1 and then 0, so parts after the
        // third add nothing.
        factor /= 10;
    }
    return int(weight);
}

void AppController::updaterCheck() {
    if (communicationMode_ != Idle) return;
    const QUrl url(baseURL_ + QString::fromLatin1(kPathZelkoEiwa2011Updater));
    // Tested before any progress is announced, so a plain alert is enough and there is no sheet to
    // end.
    if (!isPermittedAddress(url)) {
        showAlert("AlertTitle2", text("AlertMessageInsecure", url.toString()));
        return;
    }
    emit progressBegan(text("CheckUpdater"));
    communicationMode_ = Checking;
    conZelko_ = network_->get(url, kMaxVersionListBytes);
    connect(conZelko_, &QNetworkReply::finished, this, &AppController::versionReplyFinished);
}

void AppController::versionReplyFinished() {
    QNetworkReply* reply = conZelko_;
    if (!reply) return;
    // Deletion waits for the event loop, so the reply can still be read below. Clearing the
    // pointer first also means that fail() finds no check left to abort.
    reply->deleteLater();
    conZelko_ = nullptr;
    communicationMode_ = Idle;
    // Size is tested before the error, so an oversized list gets its own message whatever error
    // the reply also carries.
    if (UpdateNetwork::tooLarge(*reply)) {
        // No version list is anywhere near this size: not one that can be read.
        fail("AlertTitle2", text("AlertMessage3"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        const QUrl refused = UpdateNetwork::refusedRedirect(*reply);
        fail("AlertTitle2", refused.isEmpty() ? reply->errorString() : text("AlertMessageInsecure", refused.toString()));
        return;
    }
    const QByteArray updaterInfo = UpdateNetwork::body(*reply);
    platform::PlistValue server;
    try {
        server = platform::parsePlist(std::string_view(updaterInfo.constData(), size_t(updaterInfo.size())));
    } catch (const platform::PlistError&) {
        fail("AlertTitle2", text("AlertMessage3"));
        return;
    }
    if (!server.isDict()) {
        fail("AlertTitle2", text("AlertMessage3"));
        return;
    }
    emit progressEnded();
    compare(server);
}

void AppController::compare(const platform::PlistValue& server) {
    const platform::PlistValue empty;
    // Without an installed plist each client record weighs 0 with build 0, so a server record with
    // a positive version or build counts as an update.
    const platform::PlistValue& client = clientPlist_ ? *clientPlist_ : empty;
    auto hasUpdate = [&](const char* key) {
        const platform::PlistValue* mine = record(client, key);
        // Example: installed 2.1.3 build 500 against server 2.1.2 build 510 gives 213 >= 212 but
        // 500 < 510, so there is an update. Equal values give none, and a missing server record
        // reads as 0 and 0.
        const platform::PlistValue* theirs = record(server, key);
        // The build number decides as much as the version: a higher server build is an
        // update even under a lower version number.
        return !(weightNumber(field(mine, kProductVersionKey)) >= weightNumber(field(theirs, kProductVersionKey)) &&
                 buildNumber(mine) >= buildNumber(theirs));
    };
    const platform::PlistValue* app = record(server, kAppInfoKey);
    const platform::PlistValue* dic = record(server, kDicInfoKey);
    const bool appUpdate = hasUpdate(kAppInfoKey);
    const bool dicUpdate = hasUpdate(kDicInfoKey);
    zelkoApp_ = appUpdate ? viewOf(app) : RecordView();
    zelkoDic_ = dicUpdate ? viewOf(dic) : RecordView();

    auto choose = [&](const platform::PlistValue* r, const char* label, const char* urlKey, const char* installerKey,
                      const char* digestKey) {
        downloadURL_ = field(r, urlKey);
        installerPath_ = field(r, installerKey);
        expectedDigest_ = field(r, digestKey);
        packageName_ = packageFileName(QString::fromLatin1(label), field(r, kProductVersionKey),
                                       field(r, kBuildNumberKey), QUrl(downloadURL_));
    };
    // When both records have updates, one download has to cover them: the dictionary record's
    // separate package keys are used, and the application record's own address is left aside.
    if (appUpdate && dicUpdate)
        choose(dic, "Hesperon2016Package", kUrlPackageKey, kInstallerPackageKey, kDigestPackageKey);
    else if (dicUpdate)
        choose(dic, kDicInfoKey, kUrlKey, kInstallerKey, kDigestKey);
    else if (appUpdate)
        choose(app, kAppInfoKey, kUrlKey, kInstallerKey, kDigestKey);

    if (appUpdate || dicUpdate) {
        // The new versions are announced before the tab changes, so listeners can fill it before
        // it shows.
        emit updateVersionsChanged();
        changeTab(QString::fromLatin1(kZelkoUpdateTabIdentifier));
    } else {
        showAlert("NormalTitle1", text("NormalMessage1"));
    }
}

void AppController::startDownloadZelkoEiwa() {
    if (communicationMode_ != Idle || downloadURL_.isEmpty()) return;
    const QUrl url(downloadURL_);
    if (!isPermittedAddress(url)) {
        showAlert("AlertTitle3", text("AlertMessageInsecure", downloadURL_));
        return;
    }
    if (packageName_.isEmpty()) {
        showAlert("AlertTitle3", text("AlertMessagePackageType", url.fileName()));
        return;
    }
    // Nothing is fetched that could not be checked afterwards: a record without a digest would
    // only end, after the whole download, in a mismatch that says nothing of the cause.
    if (!isDigest(expectedDigest_)) {
        showAlert("AlertTitle3", text("AlertMessageNoDigest", url.fileName()));
        return;
    }
    // The file exists before the request starts, because downloadData() ignores blocks while there
    // is no package.
    package_ = std::make_unique<PackageFile>();
    if (!package_->create(downloadFolder_, packageName_)) {
        // Copied out before the reset destroys the object that reports it.
        const QString error = package_->errorString();
        package_.reset();
        showAlert("AlertTitle3", error);
        return;
    }
    dstPath_ = package_->path();
    lExLength_ = -1;
    lDlLength_ = 0;
    emit progressBegan(text("DownloadUpdater"));
    communicationMode_ = Downloading;
    dlZelko_ = network_->get(url);
    connect(dlZelko_, &QNetworkReply::metaDataChanged, this, &AppController::downloadMetaData);
    connect(dlZelko_, &QNetworkReply::readyRead, this, &AppController::downloadData);
    connect(dlZelko_, &QNetworkReply::finished, this, &AppController::downloadFinished);
}

void AppController::downloadMetaData() {
    if (!dlZelko_) return;
    const QVariant length = dlZelko_->header(QNetworkRequest::ContentLengthHeader);
    lExLength_ = length.isValid() ? length.toLongLong() : -1;
    lDlLength_ = 0;
    emit progressRangeChanged(lExLength_);
}

void AppController::downloadData() {
    if (!dlZelko_ || !package_) return;
    const QByteArray block = dlZelko_->readAll();
    if (block.isEmpty()) return;
    // The count moves only after a successful write: blocks of 4096 and 1000 bytes report 4096,
    // then 5096.
    if (!package_->write(block.constData(), block.size())) {
        fail("AlertTitle3", package_->errorString());
        return;
    }
    lDlLength_ += block.size();
    emit progressValueChanged(lDlLength_);
}

void AppController::downloadFinished() {
    QNetworkReply* reply = dlZelko_;
    if (!reply || !package_) return;
    // The reply is not released here, since fail() reaches endTransfer(), which does it and resets
    // the mode.
    if (reply->error() != QNetworkReply::NoError) {
        const QUrl refused = UpdateNetwork::refusedRedirect(*reply);
        fail("AlertTitle3", refused.isEmpty() ? reply->errorString() : text("AlertMessageInsecure", refused.toString()));
        return;
    }
    // Takes whatever arrived after the last readyRead. It must run while dlZelko_ is still set,
    // and a failed write inside it has already shown the alert and dropped the package.
    downloadData();
    if (!package_) return;  // a write failed
    reply->deleteLater();
    dlZelko_ = nullptr;
    communicationMode_ = Idle;
    const QString digest = package_->finish();
    if (!package_->errorString().isEmpty()) {
        fail("AlertTitle3", package_->errorString());
        return;
    }
    // Nothing is opened that the version plist does not vouch for.
    if (!digestMatches(expectedDigest_, digest)) {
        fail("AlertTitle3", text("AlertMessageDigest", QUrl(downloadURL_).fileName()));
        return;
    }
    package_.reset();  // the file stays for the installer
    emit progressEnded();
    // A failed hand-over does not go through fail(), so the verified file and dstPath_ remain and
    // the alert can name the path.
    if (!opener_ || !opener_(dstPath_)) {
        showAlert("AlertTitle3", text("AlertMessageOpen", dstPath_));
        return;
    }
    emit quitRequested();
}

void AppController::endTransfer() {
    for (QPointer<QNetworkReply>* reply : {&conZelko_, &dlZelko_}) {
        if (QNetworkReply* r = *reply) {
            // Disconnecting comes first because abort() emits finished at once, which would
            // re-enter the reply handlers and report a second failure.
            r->disconnect(this);
            r->abort();
            r->deleteLater();
        }
        *reply = nullptr;
    }
    communicationMode_ = Idle;
}

void AppController::processCancel() {
    // A cancel that arrives after the transfer has ended neither shows an alert nor quits.
    if (communicationMode_ == Idle) return;
    fail("AlertTitle2", text("AlertMessage2"));
    emit quitRequested();  // at once, not when the alert is dismissed
}

void AppController::sheetDidEnd() { emit quitRequested(); }

// Closing the window does not stop a running transfer itself; the destructor does that.
void AppController::windowWillClose() { emit quitRequested(); }

}  // namespace updater
