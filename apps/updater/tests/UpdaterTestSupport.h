// What the update checker's tests share: the application object, a private home, runtime and
// download folder, an updater "bundle" folder whose "hosts" file names a local web server,
// the installed-version plist, the server's version plist, and a controller whose opener,
// alerts and quit requests are recorded.
#pragma once

#include "apps/updater/core/AppController.h"
#include "apps/updater/core/PackageFile.h"
#include "apps/updater/core/UpdaterKeys.h"

#include "framework/services/tests/LocalHttpServer.h"
#include "framework/services/tests/TestSupport.h"
#include "platform/PropertyList.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/messaging/tests/MessagingTestSupport.h"
#include "platform/testing/support/TestApplication.h"
#include "platform/testing/peers/TestPeers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace updatertest {

// Without widgets for the core's tests; the window tests' program makes it a QApplication
// (ORVANTIDE_TEST_WIDGETS).
inline QCoreApplication& application() { return testsupport::testApplication<QCoreApplication>(); }

// The shipped string table.
inline updater::Localizer stringTable() {
    static const platform::PlistValue table =
        platform::readPlistFile(std::filesystem::path(UPDATER_DATA_DIR) / "Localizable.plist");
    return [](const QString& key) {
        const auto text = table.stringAt(key.toStdString());
        return text ? QString::fromStdString(*text) : QString();
    };
}
inline QString tr(const char* key) { return stringTable()(QString::fromLatin1(key)); }

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

inline QString sha256(const QByteArray& bytes) {
    updater::Sha256 hash;
    hash.update(bytes.constData(), bytes.size());
    return hash.finish();
}

// One record of a version plist.
struct Record {
    std::string version;
    std::string build;
};

inline platform::PlistValue installedPlist(Record app, Record dic) {
    platform::PlistValue plist;
    plist[updater::kAppInfoKey][updater::kProductVersionKey] = app.version;
    plist[updater::kAppInfoKey][updater::kBuildNumberKey] = app.build;
    plist[updater::kDicInfoKey][updater::kProductVersionKey] = dic.version;
    plist[updater::kDicInfoKey][updater::kBuildNumberKey] = dic.build;
    return plist;
}

// The server's version plist: each record with details, a package address on `server` named
// after the record, its installer and the digest of `package`; the dictionary record also
// with the package of both.
inline platform::PlistValue serverPlist(const LocalHttpServer& server, Record app, Record dic,
                                        const QByteArray& package = "package") {
    platform::PlistValue plist = installedPlist(app, dic);
    const std::string digest = sha256(package).toStdString();
    auto fill = [&](const char* key, const char* file) {
        platform::PlistValue& r = plist[key];
        r[updater::kDetailsKey] = std::string("What is new in ") + key + ".";
        r[updater::kUrlKey] = server.url(QStringLiteral("/packages/") + file).toStdString();
        r[updater::kInstallerKey] = std::string("/Volumes/") + key + "/Install.pkg";
        r[updater::kDigestKey] = digest;
    };
    fill(updater::kAppInfoKey, "app.deb");
    fill(updater::kDicInfoKey, "dic.deb");
    platform::PlistValue& d = plist[updater::kDicInfoKey];
    d[updater::kUrlPackageKey] = server.url(QStringLiteral("/packages/both.deb")).toStdString();
    d[updater::kInstallerPackageKey] = "/Volumes/Hesperon/InstallBoth.pkg";
    d[updater::kDigestPackageKey] = digest;
    return plist;
}

inline QByteArray xml(const platform::PlistValue& plist) { return QByteArray::fromStdString(platform::toXmlPlist(plist)); }

// Ends what the test started detached (companions, updaters): everything in its private
// registry but itself, so that nothing outlives the test holding its output open.
inline void endRegisteredProcesses() {
    for (const messaging::RegisteredProcess& p : messaging::ProcessRegistry::list())
        if (p.pid != ::getpid()) ::kill(p.pid, SIGTERM);
}

struct AlertRecord {
    QString title, message, button;
};

// A controller in a folder of its own: "<dir>/OrvantideUpdater.app" with "<dir>/hosts" naming
// the local server, the installed plist at "<dir>/Hesperon.plist", downloads into
// "<dir>/downloads", a private home and runtime folder, and the companion looked for in
// "<dir>/Resources".
// The application object, a private home and runtime folder, a scratch folder and the local
// web server, for the controller's tests and the staged application's.
class UpdaterEnvironment : public ::testing::Test {
protected:
    // The application object before the server and the sockets.
    struct ApplicationFirst {
        ApplicationFirst() { application(); }
    } applicationFirst_;
    TemporaryHome home_;
    PrivateRuntimeFolder runtime_;
    QTemporaryDir dir_;
    LocalHttpServer server_;
};

class UpdaterTest : public UpdaterEnvironment {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ::unsetenv("XDG_CONFIG_HOME");
        bundle_ = dir_.filePath("OrvantideUpdater.app");
        QDir().mkpath(bundle_);
        QDir().mkpath(resources());
        QDir().mkpath(downloads());
        writeHosts(server_.url(QString()));
        setInstalled(installedPlist({"2.1.3", "50"}, {"2.1.3", "50"}));
        defaults_ = std::make_unique<appkit::AppDefaults>(QStringLiteral("jp.orvantide.test.OrvantideUpdater"));
        defaults_->load();
    }
    void TearDown() override {
        controller_.reset();
        for (QProcess* p : peers_) {
            p->terminate();
            p->waitForFinished(3000);
            delete p;
        }
        endRegisteredProcesses();
    }

    QString resources() const { return dir_.filePath("Resources"); }
    QString downloads() const { return dir_.filePath("downloads"); }
    void writeHosts(const QString& address) { writeFile(dir_.filePath("hosts"), address.toUtf8() + "\n"); }
    void setInstalled(const platform::PlistValue& plist) { writeFile(dir_.filePath("Hesperon.plist"), xml(plist)); }
    void serveVersions(const platform::PlistValue& plist) {
        server_.serve(QString::fromLatin1(updater::kPathZelkoEiwa2011Updater), xml(plist), "text/xml");
    }
    void servePackages(const QByteArray& bytes) {
        for (const char* file : {"/packages/app.deb", "/packages/dic.deb", "/packages/both.deb"})
            server_.serve(QString::fromLatin1(file), bytes, "application/octet-stream");
    }

    // Makes the controller (awake, not yet launched) and records what it asks of the window.
    updater::AppController& controller() {
        if (!controller_) {
            controller_ = std::make_unique<updater::AppController>(updater::AppController::Setup{
                *defaults_, stringTable(), bundle_, dir_.filePath("Hesperon.plist"),
                updater::CompanionControl(resources(), QStringLiteral("OrvantideUpdaterDaemon.app"))});
            controller_->setDownloadFolder(downloads());
            controller_->setTimeout(std::chrono::milliseconds(5000));
            controller_->setOpener([this](const QString& path) {
                opened_.push_back(path);
                return true;
            });
            QObject::connect(controller_.get(), &updater::AppController::alertRequested, controller_.get(),
                             [this](const QString& t, const QString& m, const QString& b) {
                                 alerts_.push_back({t, m, b});
                             });
            QObject::connect(controller_.get(), &updater::AppController::quitRequested, controller_.get(),
                             [this] { ++quits_; });
            QObject::connect(controller_.get(), &updater::AppController::progressEnded, controller_.get(),
                             [this] { ++progressEnds_; });
            controller_->awakeFromNib();
        }
        return *controller_;
    }
    // Launches and waits until the check has ended (an alert, or the update tab).
    void launchAndCheck() {
        controller().applicationDidFinishLaunching();
        controller().updaterCheck();
        ASSERT_TRUE(spinUntil([&] { return !alerts_.empty() || controller().currentTab() == "ZelkoUpdate"; }, 10000));
    }
    void downloadToEnd() {
        controller().startDownloadZelkoEiwa();
        ASSERT_TRUE(spinUntil([&] { return !alerts_.empty() || !opened_.empty(); }, 10000));
    }

    // The companion stand-in: a fake peer application "OrvantideUpdaterDaemon.app" in resources().
    void installCompanion() {
        testpeers::makeFakePeerApplication(resources(), {.name = "OrvantideUpdaterDaemon", .creator = "mZD8",
                                                         .replies = {}, .record = {}, .lifetimeMs = 60000});
    }
    // A process registered under `name` that the test started itself.
    pid_t startPeer(const QString& name, const char* creator) {
        auto* p = new QProcess;
        peers_.push_back(p);
        p->start(testpeers::fakePeerProgram(), {"--creator", creator, "--name", name, "--lifetime", "60000"});
        EXPECT_TRUE(p->waitForStarted(5000));
        const pid_t pid = pid_t(p->processId());
        EXPECT_TRUE(spinUntil([&] { return messaging::ProcessRegistry::lookup(pid).has_value(); }, 10000));
        return pid;
    }
    static bool alive(pid_t pid) { return messaging::ProcessRegistry::processStartTime(pid).has_value(); }

    QString bundle_;
    std::unique_ptr<appkit::AppDefaults> defaults_;
    std::unique_ptr<updater::AppController> controller_;
    std::vector<AlertRecord> alerts_;
    std::vector<QString> opened_;
    int quits_ = 0;
    int progressEnds_ = 0;
    std::vector<QProcess*> peers_;
};

}  // namespace updatertest
