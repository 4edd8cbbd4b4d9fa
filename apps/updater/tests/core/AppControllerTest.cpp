/*
 * Drives the controller without a window through a whole update: reading the installed versions,
 * fetching the server's list, choosing a package, downloading and checking it, and handing it to
 * the opener. The fixture's server plays the update site, and its recorded alerts, opened paths
 * and quit requests are what the tests judge. controller() makes the controller at its first call,
 * so the "hosts" file and installed plist are written before it, and tests with several cases
 * reset it between them. Smaller tests cover version weights, permitted addresses, package names
 * and the size limit on transfers.
 */
#include "apps/updater/tests/UpdaterTestSupport.h"

#include "apps/updater/core/UpdateNetwork.h"
#include "platform/testing/support/EndlessHttpServer.h"
#include "platform/testing/support/SpinUntil.h"

#include <QFileInfo>
#include <QNetworkReply>

#include <sys/stat.h>
#include <chrono>
#include <thread>
#include <utility>

using namespace updatertest;
using updater::AppController;

namespace {

// The structure starts zeroed, so a path that cannot be examined gives mode 0 and fails the
// comparisons. The mask keeps the set-id and sticky bits too, so a match with 0700 also rules
// those out.
unsigned modeOf(const QString& path) {
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

}  // namespace

// The first three runs weigh 100, 10 and 1: "2.1.3" is 200 + 10 + 3 = 213 and "2.10" is 200 + 10 *
// 10 = 300. A run counts by its leading digits, so "2b" is 2 and "x" is 0, and an empty run
// between two dots is skipped, which makes "2..1" 210.
TEST(WeightNumber, RunsBetweenDotsWeighHundredsTensAndUnits) {
    const struct {
        const char* version;
        int weight;
    } cases[] = {
        {"2.1.3", 213}, {"2.10", 300}, {"", 0}, {"2.1.3.9", 213},  // a fourth part weighs 0
        {"3", 300},     {"2..1", 210},                              // runs of dots change nothing
        {"1.2b", 120},  {"x.1", 10},   {"10.0.0", 1000},
    };
    for (const auto& c : cases) EXPECT_EQ(AppController::weightNumber(c.version), c.weight) << c.version;
}

// Equal version and build mean no update. The application stays until the alert is dismissed, so
// the quit request comes from sheetDidEnd() and not from the check.
TEST_F(UpdaterTest, SameVersionAndBuildEndsWithTheNoUpdateAlertAndQuitsWhenDismissed) {
    serveVersions(serverPlist(server_, {"2.1.3", "50"}, {"2.1.3", "50"}));
    launchAndCheck();
    EXPECT_EQ(server_.requests(), 1);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].title, tr("NormalTitle1"));
    EXPECT_EQ(alerts_[0].message, tr("NormalMessage1"));
    EXPECT_EQ(alerts_[0].button, tr("Terminate"));
    EXPECT_EQ(controller().currentTab(), "CurrentVersion");
    EXPECT_EQ(progressEnds_, 1);
    EXPECT_EQ(quits_, 0);
    controller().sheetDidEnd();
    EXPECT_EQ(quits_, 1);
}

// A record is newer when its build or its weighted version is higher. In the first case 212 is
// below 213 but build 51 beats 50; in the second the builds are equal and 214 beats 213. In the
// third the application is lower in both and only the dictionary's build counts. In the last both
// records are newer, the dictionary by 220 against 213, and one package serves for both.
TEST_F(UpdaterTest, BuildNumberAndVersionDecideWhichRecordHasAnUpdate) {
    // Installed: both records 2.1.3 build 50.
    const struct {
        Record app, dic;
        bool appUpdate, dicUpdate;
        const char* url;        // the package chosen
        const char* installer;
    } cases[] = {
        {{"2.1.2", "51"}, {"2.1.3", "50"}, true, false, "/packages/app.deb", "/Volumes/Hesperon2016/Install.pkg"},
        {{"2.1.4", "50"}, {"2.1.3", "50"}, true, false, "/packages/app.deb", "/Volumes/Hesperon2016/Install.pkg"},
        {{"2.1.2", "49"}, {"2.1.3", "51"}, false, true, "/packages/dic.deb",
         "/Volumes/Hesperon2016Dictionary/Install.pkg"},
        // Both newer: the dictionary record's package of both.
        {{"2.1.4", "51"}, {"2.2", "50"}, true, true, "/packages/both.deb", "/Volumes/Hesperon/InstallBoth.pkg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Each case needs a controller that has not checked yet; launchAndCheck() makes it. The
        // old alerts go too, as they would end its wait at once.
        controller_.reset();
        alerts_.clear();
        serveVersions(serverPlist(server_, c.app, c.dic));
        launchAndCheck();
        ASSERT_TRUE(alerts_.empty()) << alerts_[0].title.toStdString();
        EXPECT_EQ(controller().currentTab(), "ZelkoUpdate");
        EXPECT_EQ(controller().downloadURL(), server_.url(c.url));
        EXPECT_EQ(controller().installerPath(), c.installer);
        // A record without an update keeps empty fields, so the window has nothing to show for it.
        EXPECT_EQ(controller().zelkoApp().productVersion, c.appUpdate ? QString::fromStdString(c.app.version) : "");
        EXPECT_EQ(controller().zelkoDic().buildVersion, c.dicUpdate ? QString::fromStdString(c.dic.build) : "");
        if (c.appUpdate) {
            EXPECT_EQ(controller().zelkoApp().info, "What is new in Hesperon2016.");
        }
    }
}

// Follows a good package to its end. The name is built from the record's name, version and build,
// and the address contributes only its extension. The file lies in a folder of its own below the
// download folder.
TEST_F(UpdaterTest, VerifiedPackageLandsInAPrivateFolderUnderOurNameAndGoesToTheOpener) {
    const QByteArray package(300000, 'p');
    serveVersions(serverPlist(server_, {"2.1.4", "51"}, {"2.1.3", "50"}, package));
    servePackages(package);
    launchAndCheck();
    downloadToEnd();
    ASSERT_TRUE(alerts_.empty()) << alerts_[0].message.toStdString();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], controller().dstPath());
    const QFileInfo file(opened_[0]);
    EXPECT_EQ(file.fileName(), "Hesperon2016-2.1.4-51.deb");  // never the server's "app.deb"
    EXPECT_EQ(file.dir().absolutePath(), file.absolutePath());
    const QFileInfo folder(file.absolutePath());
    EXPECT_EQ(folder.absolutePath(), QDir(downloads()).absolutePath());
    // Only the owner may enter the folder or touch the file, so no other ordinary user can
    // exchange the package between the digest check and its opening.
    EXPECT_EQ(modeOf(folder.absoluteFilePath()), 0700);
    EXPECT_EQ(modeOf(file.absoluteFilePath()), 0600);
    QFile f(opened_[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), package);
    // The announced length and the received length must both equal the package's 300000 bytes.
    EXPECT_EQ(controller().lExLength(), package.size());
    EXPECT_EQ(controller().lDlLength(), package.size());
    EXPECT_EQ(controller().communicationMode(), AppController::Idle);
    EXPECT_EQ(quits_, 1);  // the installer has it now
}

// Both cases download fully and fail at the digest: in the first the bytes differ from those the
// digest was made of, in the second the bytes are right and the digest belongs to others. The
// alert names the server's file, and the opener is not called.
TEST_F(UpdaterTest, PackageThatIsNotTheSitesIsRefusedRemovedAndNeverOpened) {
    const QByteArray package = "the real package";
    const struct {
        const char* name;
        std::optional<std::string> digest;  // the record's "SHA256"
        QByteArray served;
    } cases[] = {
        {"tampered", sha256(package).toStdString(), "the real package, changed"},
        {"upper-case digest of another package", sha256("other").toUpper().toStdString(), package},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller_.reset();
        alerts_.clear();
        opened_.clear();
        platform::PlistValue plist = serverPlist(server_, {"2.1.4", "51"}, {"2.1.3", "50"}, package);
        if (c.digest)
            plist[updater::kAppInfoKey][updater::kDigestKey] = *c.digest;
        else
            plist[updater::kAppInfoKey].dict().erase(updater::kDigestKey);
        serveVersions(plist);
        servePackages(c.served);
        launchAndCheck();
        downloadToEnd();
        EXPECT_TRUE(opened_.empty());
        ASSERT_EQ(alerts_.size(), 1u);
        EXPECT_EQ(alerts_[0].title, tr("AlertTitle3"));
        EXPECT_TRUE(alerts_[0].message.contains("app.deb")) << alerts_[0].message.toStdString();
        // QDir::isEmpty() counts folders as well, so the private folder made for the package has
        // to be gone too, not just the file.
        EXPECT_TRUE(QDir(downloads()).isEmpty()) << "the refused package and its folder are removed";
        controller().sheetDidEnd();
    }
}

// Hexadecimal digits mean the same in either case, so a list written with capitals must not cause
// a refusal. Here only the dictionary is newer, by build 51 against 50, which also shows the name
// built from its record.
TEST_F(UpdaterTest, UpperCaseDigestOfThePackageIsAccepted) {
    const QByteArray package = "package";
    platform::PlistValue plist = serverPlist(server_, {"2.1.3", "50"}, {"2.1.3", "51"}, package);
    plist[updater::kDicInfoKey][updater::kDigestKey] = sha256(package).toUpper().toStdString();
    serveVersions(plist);
    servePackages(package);
    launchAndCheck();
    downloadToEnd();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(QFileInfo(opened_[0]).fileName(), "Hesperon2016Dictionary-2.1.3-51.deb");
}

TEST(UpdateNetwork, OnlyHttpsOrTheLoopbackHostIsPermitted) {
    const struct {
        const char* url;
        bool permitted;
    } cases[] = {
        {"https://update.orvantide.example/online", true}, {"http://127.0.0.1:8080/x", true},
        {"http://localhost/x", true},                      {"http://[::1]:80/x", true},
        {"http://127.1.2.3/x", true},                      {"http://update.orvantide.example/x", false},
        {"http://10.0.0.1/x", false},                      {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},                     {"https:///nohost", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(updater::isPermittedAddress(QUrl(c.url)), c.permitted) << c.url;
}

TEST_F(UpdaterTest, AddressesAndPackagesTheUpdaterWillNotFetchOrOpenAreRefused) {
    // A plain-HTTP site elsewhere: not asked at all.
    writeHosts("http://update.orvantide.example");
    controller().applicationDidFinishLaunching();
    controller().updaterCheck();
    // Checked without waiting: the refusal comes within updaterCheck(), before any request is
    // made.
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].title, tr("AlertTitle2"));
    EXPECT_TRUE(alerts_[0].message.contains("http://update.orvantide.example/online/mac/Hesperon2016/Hesperon.plist"));
    EXPECT_EQ(server_.requests(), 0);

    const struct {
        const char* name;
        std::string url;
        const char* messageKey;
    } cases[] = {
        {"plain HTTP package", "http://downloads.orvantide.example/app.deb", "AlertMessageInsecure"},
        {"script for a package", server_.url("/packages/app.sh").toStdString(), "AlertMessagePackageType"},
        {"desktop entry for a package", server_.url("/packages/app.desktop").toStdString(), "AlertMessagePackageType"},
    };
    // Back to the local server for the package cases. It takes effect because each case resets the
    // controller, which then reads the file anew.
    writeHosts(server_.url(QString()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller_.reset();
        alerts_.clear();
        platform::PlistValue plist = serverPlist(server_, {"2.1.4", "51"}, {"2.1.3", "50"});
        plist[updater::kAppInfoKey][updater::kUrlKey] = c.url;
        serveVersions(plist);
        launchAndCheck();
        // The server counts over all cases, so the test compares with the count after the version
        // list; an equal count shows that the package was not asked for.
        const int before = server_.requests();
        controller().startDownloadZelkoEiwa();
        ASSERT_EQ(alerts_.size(), 1u);
        EXPECT_EQ(alerts_[0].title, tr("AlertTitle3"));
        const QString format = tr(c.messageKey);
        // The shipped text holds the placeholder "%@" where the address goes, so only the part in
        // front of it is compared.
        EXPECT_TRUE(alerts_[0].message.startsWith(format.left(format.indexOf("%@")))) << alerts_[0].message.toStdString();
        EXPECT_EQ(server_.requests(), before);
        EXPECT_TRUE(QDir(downloads()).isEmpty());
        EXPECT_TRUE(opened_.empty());
    }
}

// Three ways for the version request to fail: an error from the server, a reply that is no
// property list, and no reply at all. They share a title, and the unreadable list has a message of
// its own.
TEST_F(UpdaterTest, FailedRequestsEndWithTheirAlerts) {
    // No version plist on the site: the request fails with the error's description.
    launchAndCheck();
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].title, tr("AlertTitle2"));
    EXPECT_FALSE(alerts_[0].message.isEmpty());
    EXPECT_EQ(controller().communicationMode(), AppController::Idle);

    // A version plist that is no property list.
    controller_.reset();
    alerts_.clear();
    server_.serve(QString::fromLatin1(updater::kPathZelkoEiwa2011Updater), "<html>maintenance</html>");
    launchAndCheck();
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].title, tr("AlertTitle2"));
    EXPECT_EQ(alerts_[0].message, tr("AlertMessage3"));

    // A site that never answers: the time-out ends the request.
    controller_.reset();
    alerts_.clear();
    server_.hold(QString::fromLatin1(updater::kPathZelkoEiwa2011Updater));
    // Set after controller() has made the controller, which gives it 5000 ms; launchAndCheck()
    // then uses this same one. 300 ms ends well inside its wait of 10 seconds.
    controller().setTimeout(std::chrono::milliseconds(300));
    launchAndCheck();
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].title, tr("AlertTitle2"));
}

// The version list is good, but the package address has nothing behind it. The folder made for the
// download must go and the path be cleared, so that nothing later takes it for a finished package.
TEST_F(UpdaterTest, FailedDownloadEndsWithAlertThreeAndLeavesNothingBehind) {
    serveVersions(serverPlist(server_, {"2.1.4", "51"}, {"2.1.3", "50"}));  // no package served
    launchAndCheck();
    downloadToEnd();
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].title, tr("AlertTitle3"));
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(QDir(downloads()).isEmpty());
    EXPECT_TRUE(controller().dstPath().isEmpty());
}

// processCancel() depends on the mode: when idle it neither alerts nor quits, and during a check
// it ends the request, returns to Idle, alerts and asks to quit, all before it returns.
TEST_F(UpdaterTest, CancelWhileIdleDoesNothingAndWhileBusyEndsTheApplication) {
    int began = 0;
    controller().applicationDidFinishLaunching();
    QObject::connect(&controller(), &AppController::progressBegan, [&] { ++began; });
    controller().processCancel();
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(quits_, 0);
    EXPECT_EQ(progressEnds_, 0);

    // While the version request waits.
    server_.hold(QString::fromLatin1(updater::kPathZelkoEiwa2011Updater));
    controller().updaterCheck();
    EXPECT_EQ(began, 1);
    // Waits until the server has the request, so that the cancel meets one truly under way and not
    // one still to be sent.
    ASSERT_TRUE(spinUntil([&] { return server_.requests() == 1; }));
    EXPECT_EQ(controller().communicationMode(), AppController::Checking);
    controller().processCancel();
    EXPECT_EQ(controller().communicationMode(), AppController::Idle);
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].title, tr("AlertTitle2"));
    EXPECT_EQ(alerts_[0].message, tr("AlertMessage2"));
    EXPECT_EQ(quits_, 1);  // at once, not when the alert is dismissed
    // Once the request's connection is closed and the events of its end handled, nothing more
    // can come of it.
    ASSERT_TRUE(spinUntil([&] { return server_.dropped() == 1; }));
    // Handles what the closed connection left in the event queue; a late error report would show
    // up here as a second alert.
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts_.size(), 1u) << "the cancelled request reports nothing more";
}

// Holding the package keeps the controller in Downloading for as long as the test needs.
TEST_F(UpdaterTest, CancelDuringTheDownloadRemovesThePartialPackage) {
    serveVersions(serverPlist(server_, {"2.1.4", "51"}, {"2.1.3", "50"}));
    server_.hold("/packages/app.deb");
    launchAndCheck();
    controller().startDownloadZelkoEiwa();
    ASSERT_TRUE(spinUntil([&] { return server_.requests() == 2; }));
    EXPECT_EQ(controller().communicationMode(), AppController::Downloading);
    // The folder is there before any of the package has come, so the check after the cancel shows
    // a removal and not merely that nothing was made.
    EXPECT_FALSE(QDir(downloads()).isEmpty());
    controller().processCancel();
    // No event loop runs between the cancel and this check: the clean-up has to be done when
    // processCancel() returns, since the application is asked to quit at once.
    EXPECT_TRUE(QDir(downloads()).isEmpty());
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(quits_, 1);
}

// Without the installed versions there is nothing to compare with, so the launch stops at the
// alert. The null value shows that it stopped before storing any "Daemon" settings.
TEST_F(UpdaterTest, UnreadableInstalledPlistEndsWithAlertOneBeforeAnySetting) {
    writeFile(dir_.filePath("Hesperon.plist"), "not a plist");
    controller().applicationDidFinishLaunching();
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].title, tr("AlertTitle1"));
    EXPECT_EQ(alerts_[0].message, tr("AlertMessage1"));
    EXPECT_EQ(defaults_->value(updater::kDaemonKey), nullptr);
    controller().sheetDidEnd();
    EXPECT_EQ(quits_, 1);
}

TEST_F(UpdaterTest, HostsFileSetsTestModeAndTheBaseAddress) {
    EXPECT_TRUE(controller().isTestMode());
    EXPECT_EQ(controller().baseURL(), server_.url(QString()));
    // Test mode offers a fourth interval, the tag 4 of one hour; without the "hosts" file three
    // are left.
    EXPECT_EQ(controller().settings().itemCount(), 4);

    // The file is looked at when a controller is made, so removing it shows only in a new one.
    controller_.reset();
    QFile::remove(dir_.filePath("hosts"));
    EXPECT_FALSE(controller().isTestMode());
    EXPECT_EQ(controller().baseURL(), updater::kBaseURLDefine);
    EXPECT_EQ(controller().settings().itemCount(), 3);
    EXPECT_EQ(controller().currentTab(), "CurrentVersion");
}

// Different values for the two records make a mix-up between them visible. No version list is
// served, as the launch reads only the installed plist.
TEST_F(UpdaterTest, InstalledVersionsAreShownAtLaunch) {
    setInstalled(installedPlist({"2.1.3", "50"}, {"2.0.9", "47"}));
    controller().applicationDidFinishLaunching();
    EXPECT_EQ(controller().currentApp().productVersion, "2.1.3");
    EXPECT_EQ(controller().currentApp().buildVersion, "50");
    EXPECT_EQ(controller().currentDic().productVersion, "2.0.9");
    EXPECT_EQ(controller().currentDic().buildVersion, "47");
    EXPECT_TRUE(alerts_.empty());
}

// The extension is taken from the address's path, in lower case and without the query, and must be
// a known package type. Each slash in a version becomes an underscore, so "2.1/../4" gives
// "2.1_.._4" and the name cannot lead out of its folder. An address ending in a slash has no file
// name and is refused.
TEST(PackageFile, NamesAreOursWithACheckedExtension) {
    const struct {
        const char* record;
        const char* version;
        const char* url;
        const char* name;  // null: refused
    } cases[] = {
        {"Hesperon2016", "2.1.4", "https://x.example/dl/whatever.DEB", "Hesperon2016-2.1.4-51.deb"},
        {"Hesperon2016", "2.1/../4", "https://x.example/a.rpm?x=1", "Hesperon2016-2.1_.._4-51.rpm"},
        {"Hesperon2016", "2.1.4", "https://x.example/a.sh", nullptr},
        {"Hesperon2016", "2.1.4", "https://x.example/noextension", nullptr},
        {"Hesperon2016", "2.1.4", "https://x.example/a.deb/", nullptr},
    };
    for (const auto& c : cases) {
        const QString name = updater::packageFileName(c.record, c.version, "51", QUrl(c.url));
        if (c.name)
            EXPECT_EQ(name, c.name) << c.url;
        else
            EXPECT_TRUE(name.isNull()) << c.url;
    }
    // The well-known SHA-256 test value for "abc", which checks the hash against something other
    // than itself.
    EXPECT_EQ(sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(updater::digestMatches("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", sha256("abc")));
    EXPECT_FALSE(updater::digestMatches("", sha256("")));
}

// The address rule holds for each target of a redirect as well as for the address in the list. The
// first half goes through a mirror on the loopback server and must end like a direct download.
TEST_F(UpdaterTest, RedirectsAreFollowedOnlyToPermittedAddresses) {
    const QByteArray package = "package";
    serveVersions(serverPlist(server_, {"2.1.4", "51"}, {"2.1.3", "50"}, package));
    server_.redirect("/packages/app.deb", server_.url("/mirror/app.deb").toUtf8());
    server_.serve("/mirror/app.deb", package, "application/octet-stream");
    launchAndCheck();
    downloadToEnd();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(QFileInfo(opened_[0]).fileName(), "Hesperon2016-2.1.4-51.deb");

    // A redirect to plain HTTP elsewhere ends the download.
    controller_.reset();
    alerts_.clear();
    opened_.clear();
    server_.redirect("/packages/app.deb", "http://downloads.orvantide.example/app.deb");
    // The first package stays in the download folder, so the test compares the listing before and
    // after instead of expecting an empty folder.
    const QStringList kept = QDir(downloads()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);  // the first package
    launchAndCheck();
    downloadToEnd();
    EXPECT_TRUE(opened_.empty());
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].title, tr("AlertTitle3"));
    // The alert names the refused target, not the address in the version list that led to it.
    EXPECT_TRUE(alerts_[0].message.contains("http://downloads.orvantide.example/app.deb")) << alerts_[0].message.toStdString();
    EXPECT_EQ(QDir(downloads()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), kept);
}

// Adds nothing to the fixture; it gives the tests below a suite name of their own, by which they
// can be run apart.
class UpdaterFaults : public UpdaterTest {};

// The limit was checked as the application heard of progress, while the connection thread read
// on without one: with the window busy for a moment (as under load), 35 MB to 2.2 GB more came
// in after the limit had passed. The transfer now stops reading at the limit however long the
// application takes to look.
TEST(UpdaterTransferFaults, ALimitedTransferReadsNoFurtherWhileTheApplicationIsBusy) {
    application();
    // Offers up to 1 GiB, far more than the limit and the allowance below together, so a transfer
    // that read on would be noticed.
    testsupport::EndlessHttpServer server(qint64(1) << 30);
    updater::UpdateNetwork network;
    QNetworkReply* reply = network.get(server.url("/online/versions.plist"), updater::kMaxVersionListBytes);
    bool blocked = false;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&blocked] {
        // exchange() returns the old value, so only the first signal sleeps; the signal may come
        // more than once. The sleep holds up the thread that runs the event loop, as a busy window
        // would.
        if (std::exchange(blocked, true)) return;
        std::this_thread::sleep_for(std::chrono::seconds(2));
    });
    ASSERT_TRUE(testsupport::spinUntil([reply] { return reply->isFinished(); }, 60000));
    EXPECT_TRUE(blocked);
    // Tells an end at the limit from a reply that finished or failed in some other way.
    EXPECT_TRUE(updater::UpdateNetwork::tooLarge(*reply));
    // What the sockets' buffers took in besides the limit, no more.
    EXPECT_LT(server.sent(), updater::kMaxVersionListBytes + (qint64(16) << 20));
    delete reply;
}

// The version list was read whole whatever its size (a reply of 3 GB took 3.4 GB). It is ended
// at a megabyte, or at once when it announces more, as a list that cannot be read.
TEST_F(UpdaterFaults, AVersionListLargerThanTheLimitIsEndedWhereItStands) {
    const QString path = QString::fromLatin1(updater::kPathZelkoEiwa2011Updater);
    // With -1 the reply announces no length, so the limit is met only while reading; 3 << 30
    // announces 3 GiB, which is too much from the start. Both must end with the same alert.
    for (qint64 announced : {qint64(-1), qint64(3) << 30}) {
        SCOPED_TRACE(announced);
        controller_.reset();
        alerts_.clear();
        // The text opens a string element and the filling that follows stands for its contents, so
        // the list starts like a real one and is not given up for a wrong beginning. The body is
        // 64 times the limit.
        server_.stream(path, "text/xml", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>A</key><string>",
                       64 * updater::kMaxVersionListBytes, announced);
        launchAndCheck();
        ASSERT_EQ(alerts_.size(), 1u);
        EXPECT_EQ(alerts_[0].title, tr("AlertTitle2"));
        EXPECT_EQ(alerts_[0].message, tr("AlertMessage3"));
        // Ended before its end: how far the server got ahead of the hang-up depends on how busy
        // the machine is, so only the whole body is ruled out.
        EXPECT_LT(server_.streamed(path), 64 * updater::kMaxVersionListBytes);
    }
}
