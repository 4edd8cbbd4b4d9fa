// The launcher running in this test program receives what other programs send: the browser
// extension's requests, files named in the cache folder, the applets' assistant requests; it
// starts applets and shows the assistant window.
#include "LauncherTestSupport.h"

#include "apps/launcher/LauncherApplication.h"
#include "apps/launcher/core/ZMAppletLauncher.h"
#include "apps/launcher/core/ZMNames.h"
#include "apps/launcher/core/ZMUAssistantController.h"
#include "apps/launcher/views/ZMPanel.h"
#include "apps/launcher/views/ZMUAssistantWindow.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/services/ServiceNotifications.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/FileBytes.h"
#include "platform/testing/support/WindowPictures.h"

#include <QColumnView>
#include <QDir>
#include <QLabel>
#include <set>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>

namespace {

using zmtest::NotificationLog;

class LauncherRequestsTest : public zmtest::RunningLauncherTest {
protected:
    void SetUp() override {
        zmtest::RunningLauncherTest::SetUp();
        app_->controller().setWebTranslator([this](int mode, const QString& url) {
            pageModes_.push_back(mode);
            pageURLs_ << url;
        });
    }
    LauncherApplication::Setup setup() override {
        LauncherApplication::Setup s = zmtest::RunningLauncherTest::setup();
        s.appList = zmtest::stagedBundle().resourcePath("AppList", "plist");
        s.signature = QStringLiteral("mZM8");
        return s;
    }
    // Sends as the browser extension and the applets do, without waiting for a reply; returns
    // once the launcher has handled the event.
    void send(const QStringList& arguments) {
        const auto [status, errors] = runSender(QStringList{"--no-reply", "mZM8"} + arguments);
        EXPECT_EQ(status, 0) << errors.toStdString();
        // The event arrives on the event loop after the sender has gone. The launcher handles
        // events in the order they came, so once a probe sent later has been answered, the
        // event has been handled. The launcher answers the probe "not handled", and so it
        // leaves no trace.
        const auto [probeStatus, probeErrors] = runSender({"mZM8", "misc", "zPRB"});
        EXPECT_TRUE(probeErrors.contains(QString::number(messaging::kEventNotHandled))) << probeErrors.toStdString();
    }
    // The sender's exit status (-1 when it did not end) and what it wrote on standard error.
    static std::pair<int, QString> runSender(const QStringList& arguments) {
        QProcess sender;
        sender.start(testpeers::sendProgram(), arguments);
        if (!sender.waitForStarted(5000)) return {-1, sender.errorString()};
        if (!testsupport::spinUntil([&] { return sender.state() == QProcess::NotRunning; }, 60000))
            return {-1, QStringLiteral("the sender did not end")};
        return {sender.exitCode(), QString::fromLocal8Bit(sender.readAllStandardError())};
    }
    // The path registry of the sample with the applet's entry pointed elsewhere.
    void pointApplet(const char* key, const QString& path) {
        platform::PlistValue plist = platform::readPlistFile(
            platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist"));
        plist["ApplicationPath"][key] = path.toStdString();
        const QString file = home() + "/HesperonPath";
        platform::writePlistFile((file + ".plist").toStdString(), plist);
        reloadPaths(file);
    }
    // A recording application in this test's home, named in the registry under `key`.
    testpeers::FakePeerSpec stageApplet(const char* key, const char* name, const char* creator) {
        testpeers::FakePeerSpec spec;
        spec.name = QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
        spec.creator = QLatin1String(creator);
        spec.record = home() + "/" + spec.name + ".plist";
        spec.lifetimeMs = 20000;
        pointApplet(key, testpeers::makeFakePeerApplication(home() + "/apps", spec));
        return spec;
    }
    // The registry keeps the applications of its first load: a new one starts afresh.
    static void reloadPaths(const QString& file) {
        zelkoPathTerminate();
        zelkoPathInitialize();
        zelkoPathLoadDictAndHelper(file);
    }

    std::vector<int> pageModes_;
    QStringList pageURLs_;
};

TEST_F(LauncherRequestsTest, CacheFileNamesInShiftJISAndUTF16AreReadAndPathsRefused) {
    ZMPanel& panel = app_->panel();
    NotificationLog log;
    testsupport::writeAll(zelkoPathCacheFolderURL() + "/abc", "\n\n  fever  \n");
    // What the refused names below would reach if they were taken as paths.
    testsupport::writeAll(zelkoPathCacheFolderURL() + "/../abc", "outside");
    QDir().mkpath(zelkoPathCacheFolderURL() + "/sub");
    testsupport::writeAll(zelkoPathCacheFolderURL() + "/sub/abc", "below");
    send({"misc", "zmFI", "abc"});
    ASSERT_TRUE(testsupport::spinUntil([&] { return log.named(ZFDictLookupNotification).size() == 1; }, 60000));
    EXPECT_EQ(panel.field()->text(), "fever");

    panel.field()->clear();
    app_->controller().setFieldText({});
    // UTF-16 little-endian without a byte-order mark.
    send({"misc", "zmFI", R"({"type": "TEXT", "hex": "610062006300"})"});
    ASSERT_TRUE(testsupport::spinUntil([&] { return log.named(ZFDictLookupNotification).size() == 2; }, 60000));
    EXPECT_EQ(log.named(ZFDictLookupNotification)[1].object.toMap().value(ZFTextKey).toString(), "fever");

    for (const char* name : {"../abc", "..", "sub/abc"}) send({"misc", "zmFI", name});
    EXPECT_EQ(log.named(ZFDictLookupNotification).size(), 2u);
}

TEST_F(LauncherRequestsTest, BrowserExtensionRequestsTranslatePagesOnceAndTextInTheirDirection) {
    NotificationLog log;
    send({"GURL", "GURL", "x-orvantide:%5Bqkurl" "J%5Dhttp://example.test/a"});
    send({"GURL", "GURL", "x-orvantide:[qkurlJ]http://example.test/a"});
    ASSERT_EQ(pageModes_, std::vector<int>{0}) << "a repeat waits for the end of the translation";
    EXPECT_EQ(app_->controller().webTransURL(), "[qkurlJ]http://example.test/a");
    EXPECT_EQ(pageURLs_, QStringList{"http://example.test/a"});  // the page the request names

    zelkoPostNotification(QString::fromLatin1(kQKTransTerminateNote), {});
    send({"GURL", "GURL", "x-orvantide:[qkurlJ]http://example.test/a"});
    EXPECT_EQ(pageModes_, (std::vector<int>{0, 0}));

    // Markers are tried in order: "[qkurlEJ]" before "[qkurlJ]" and "[qkurlHL]".
    send({"GURL", "GURL", "x-orvantide:[qkurlHL][qkurlJ][qkurlEJ]http://example.test/b"});
    EXPECT_EQ(pageModes_, (std::vector<int>{0, 0, 1}));
    send({"GURL", "GURL", "x-orvantide:nothing to do"});
    EXPECT_EQ(pageModes_.size(), 3u);

    send({"GURL", "GURL", "x-orvantide:[qktxtJE]text"});
    ASSERT_TRUE(testsupport::spinUntil([&] { return !log.named(ZFJtoEQuickTranslationNotification).empty(); }, 60000));
    EXPECT_EQ(log.named(ZFJtoEQuickTranslationNotification)[0].object.toMap().value(ZFTextKey).toString(), "text");
    EXPECT_TRUE(log.named(ZFEtoJQuickTranslationNotification).empty());
}

TEST_F(LauncherRequestsTest, ServicesAnswerTheirErrorsAndTheAssistantFlagOpensTheAssistant) {
    ZMAppController& controller = app_->controller();
    EXPECT_EQ(controller.orvantideMenu(false, {}), "Unsupported data type");
    EXPECT_EQ(controller.orvantideMenu(true, QString()), "No String data");
    NotificationLog log;
    EXPECT_EQ(controller.orvantideMenu(true, "aspirin"), "");
    EXPECT_EQ(log.named(ZFDictLookupNotification).size(), 1u);
    controller.modePref().setAssistantMode(true);
    EXPECT_EQ(controller.orvantideMenu(true, "heparin"), "");
    EXPECT_TRUE(app_->assistant().isShown());
    EXPECT_EQ(app_->assistant().string(), "heparin");
    EXPECT_EQ(log.named(ZFDictLookupNotification).size(), 1u);
}

TEST_F(LauncherRequestsTest, AssistantRequestsShowTheTextAndClosingLeavesThePanelAlone) {
    ZMUAssistantController& assistant = app_->assistant();
    ASSERT_NE(gZelkoCommunication, nullptr);
    // Another applet's request: the communication plist, then 'zSIG' to the launcher.
    gZelkoCommunication->doCallNavi(QStringLiteral("insulin"), QStringLiteral("mTE8"));
    const QString plist = gZelkoCommunication->getCacheFileName();
    ASSERT_TRUE(testsupport::spinUntil([&] { return assistant.isShown(); }, 60000));
    EXPECT_EQ(assistant.string(), "insulin");
    EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(plist); }, 60000));
    EXPECT_TRUE(app_->assistantWindow().isVisible());
    EXPECT_EQ(app_->assistantWindow().sourceView()->toPlainText(), "insulin");

    app_->controller().viewPanel(false);
    assistant.doCancel();
    EXPECT_FALSE(app_->controller().panelVisible()) << "a request's window does not bring the panel back";
    app_->applets().universalAssistantMode();
    assistant.doCancel();
    EXPECT_TRUE(app_->controller().panelVisible());

    send({"misc", "zmNV", "morphine"});
    ASSERT_TRUE(testsupport::spinUntil([&] { return assistant.isShown(); }, 60000));
    EXPECT_EQ(assistant.string(), "morphine");
}

TEST_F(LauncherRequestsTest, AppletTagsStartTheirApplicationOrAlert) {
    ZMAppletLauncher& applets = app_->applets();
    EXPECT_EQ(ZMAppletLauncher::appletOfTag(12), 16);
    EXPECT_EQ(ZMAppletLauncher::appletOfTag(2), 1);
    EXPECT_EQ(ZMAppletLauncher::managerCode(true), "mZM8");
    EXPECT_EQ(ZMAppletLauncher::managerCode(false), "zZM8");

    std::vector<QString> alerts;
    QObject::connect(&applets, &ZMAppletLauncher::alertRequested,
                     [&](const QString&, const QString& message) { alerts.push_back(message); });
    for (int tag : {13, 3, 1, 20}) applets.appletAction(tag);
    EXPECT_EQ(alerts, std::vector<QString>(4, "Don't launch applet"));
    EXPECT_NE(app_->panel().findChild<QMessageBox*>("appletAlert"), nullptr);

    // The suite manager: started, looked up again after a second, asked for the launcher's page.
    const testpeers::FakePeerSpec spec = stageApplet("ZEM", "Manager", "mZEM");
    ASSERT_TRUE(zelkoPathGetAppleyPath(16).contains(spec.name)) << zelkoPathGetAppleyPath(16).toStdString();
    applets.appletAction(12);
    platform::PlistArray events;
    ASSERT_TRUE(testsupport::spinUntil([&] {
        const auto record = platform::tryReadPlistFile(spec.record.toStdString());
        if (record && record->isArray()) events = record->array();
        return !events.empty();
    }, 60000));
    EXPECT_EQ(*events[0].stringAt("Class"), "misc");
    EXPECT_EQ(*events[0].stringAt("ID"), "opTS");
    EXPECT_EQ(events[0].find("Parameters")->find("----")->string(), "mZM8");
    if (const auto peer = messaging::ProcessRegistry::find(messaging::fourCC("mZEM")))
        messaging::sendAppleEvent(peer->pid, messaging::AppleEvent{messaging::fourCC("aevt"), messaging::fourCC("quit"), {}});
    reloadPaths(QString::fromLatin1(kZelkoMedicalPathPlist));
}

// The assistant's codes 0 and 1: the web-browser applet, started, opens the trimmed text as an
// address (Shift-JIS, typed 'furl') or as a file.
TEST_F(LauncherRequestsTest, TheBrowserAppletOpensTheAssistantsAddressOrFile) {
    const testpeers::FakePeerSpec spec = stageApplet("SB", "Browser", "mSB8");
    ZMUAssistantController& assistant = app_->assistant();
    assistant.setString(" http://example.test/a ");
    assistant.launchApp(0);
    assistant.setString(home() + "/page.html\n");
    assistant.launchApp(1);
    platform::PlistArray events;
    ASSERT_TRUE(testsupport::spinUntil([&] {
        const auto record = platform::tryReadPlistFile(spec.record.toStdString());
        if (record && record->isArray()) events = record->array();
        return events.size() == 2;
    }, 60000));
    EXPECT_EQ(*events[0].stringAt("Class"), "misc");
    EXPECT_EQ(*events[0].stringAt("ID"), "tURL");
    const platform::PlistValue* url = events[0].find("Parameters")->find("----");
    EXPECT_EQ(url->stringAt("type"), "furl");
    EXPECT_EQ(url->stringAt("hex"), QByteArray("http://example.test/a").toHex().toStdString());
    EXPECT_EQ(*events[1].stringAt("Class"), "aevt");
    EXPECT_EQ(*events[1].stringAt("ID"), "odoc");
    EXPECT_EQ(events[1].find("Parameters")->find("----")->stringAt("file"), (home() + "/page.html").toStdString());
    if (const auto peer = messaging::ProcessRegistry::find(messaging::fourCC("mSB8")))
        messaging::sendAppleEvent(peer->pid, messaging::AppleEvent{messaging::fourCC("aevt"), messaging::fourCC("quit"), {}});
    reloadPaths(QString::fromLatin1(kZelkoMedicalPathPlist));
}

TEST_F(LauncherRequestsTest, TheTaskTreeFillsTheBrowserAndItsCodesReachTheLauncher) {
    ZMUAssistantController& assistant = app_->assistant();
    // The staged list: a group in a group in a group, every code used once.
    const auto top = assistant.nodesOfColumn({});
    ASSERT_FALSE(top.empty());
    const auto second = assistant.nodesOfColumn({"辞書引き"});
    ASSERT_FALSE(second.empty());
    const auto third = assistant.nodesOfColumn({"辞書引き", "そのほかのアプレット"});
    ASSERT_FALSE(third.empty());
    EXPECT_FALSE(assistant.nodesOfColumn({"WEB"}).empty());  // case is ignored
    std::set<int> codes;
    std::function<void(const HCNode&)> walk = [&](const HCNode& node) {
        for (const auto& child : node.children()) {
            if (child->isLeaf()) codes.insert(child->naviApp());
            else EXPECT_EQ(child->naviApp(), -1);
            walk(*child);
        }
    };
    walk(assistant.rootItem());
    EXPECT_EQ(codes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    ZMUAssistantWindow& window = app_->assistantWindow();
    QColumnView* browser = window.naviBrowser();
    const QModelIndex group = browser->model()->index(0, 0);
    const QModelIndex inner = browser->model()->index(2, 0, group);
    const QModelIndex task = browser->model()->index(0, 0, inner);
    ASSERT_TRUE(task.isValid());
    browser->setCurrentIndex(task);
    assistant.showNavi();
    assistant.setString("heart failure");
    // The browser scrolls to the task (it may animate that) and lays out its columns.
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return browser->viewport()->rect().contains(browser->visualRect(task)); }, 10000));
    ASSERT_TRUE(testsupport::spinPostedEvents());
    assistant.browserSingleClick(window.nodeAt(task));
    EXPECT_FALSE(window.detailView()->text().isEmpty());
    testsupport::saveWindowPicture(window, "UniversalAssistant");

    // Code 4 looks the text up in the panel; codes outside 0 to 11 do nothing.
    NotificationLog log;
    assistant.launchApp(99);
    EXPECT_TRUE(assistant.isShown());
    assistant.browserDoubleClick(second[0]);
    ASSERT_EQ(second[0]->naviApp(), 4);
    EXPECT_FALSE(assistant.isShown());
    ASSERT_EQ(log.named(ZFDictLookupNotification).size(), 1u);
    EXPECT_EQ(log.named(ZFDictLookupNotification)[0].object.toMap().value(ZFTextKey).toString(), "heart failure");

    // A dropped folder becomes the text; two files are refused.
    EXPECT_TRUE(assistant.drop({}, {home()}));
    EXPECT_EQ(assistant.string(), home());
    EXPECT_FALSE(assistant.drop({}, {home(), home() + "/run"}));
    EXPECT_EQ(assistant.string(), home());
}

TEST(ZMUAssistantPreferencesTest, FrameAndTransparencyAreKeptAndOtherKeysSurvive) {
    zmtest::application();
    QTemporaryDir dir;
    ::setenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit().constData(), 1);
    appkit::AppDefaults defaults(QStringLiteral("jp.orvantide.AssistantTest"));
    platform::PlistValue stored;
    stored["Other"] = "kept";
    defaults.set(ZMPrefUniversalAssistantKey, stored);
    ZMAppController launcher(defaults, zmtest::strings());
    ZMUAssistantController assistant(launcher, defaults);
    assistant.setFrameString("10 20 300 200");
    assistant.changeTransparency(0.25);
    assistant.savePreferences();
    ZMUAssistantController again(launcher, defaults);
    again.loadPreferences();
    EXPECT_EQ(again.frameString(), "10 20 300 200");
    EXPECT_DOUBLE_EQ(again.transparency(), 0.25);
    EXPECT_EQ(*defaults.value(ZMPrefUniversalAssistantKey)->stringAt("Other"), "kept");
    EXPECT_FALSE(again.loadAppList(dir.path() + "/missing.plist"));
    EXPECT_TRUE(again.nodesOfColumn({}).empty());
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
