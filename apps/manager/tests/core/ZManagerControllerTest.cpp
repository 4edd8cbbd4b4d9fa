/*
 * Drives ZManagerController against a defaults file in a temporary home and checks what it
 * returns, stores, posts as notifications or hands to the URL opener. Most tests call single
 * methods; those on LaunchFlowTest run the whole launch, with FakePrompts standing in for the
 * window and a signal marking the end of the flow. The registries, the URL opener and the service
 * settings belong to the process and not to a test, so a test has to arrange them before it builds
 * or calls the controller.
 */
#include "apps/manager/core/ManagerNotifications.h"
#include "apps/manager/core/ZManagerController.h"

#include "apps/manager/tests/ManagerTestSupport.h"

#include "framework/services/PanelServices.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/tests/LocalHttpServer.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/testing/support/SpinUntil.h"
#include "translate/client/ServiceSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace manager;

namespace {

// The window's side of the launch flow: records what it was asked and answers the notice.
class FakePrompts : public ZManagerPrompts {
public:
    void showConnectSheet() override { ++sheets; }
    void showConnectionNotice() override {
        ++notices;
        // The answer is given from inside the call, so the controller must accept actionPanel
        // before showConnectionNotice has returned.
        if (answerNotice && controller) controller->actionPanel(noticeChecked);
    }
    int runSmallScreenCaution(int boxState) override {
        ++cautions;
        // Zero comes back as 1, as if the user had ticked the box; another state comes back
        // unchanged.
        return boxState == 0 ? 1 : boxState;
    }
    int screenWidth() const override { return width; }

    ZManagerController* controller = nullptr;
    bool answerNotice = true, noticeChecked = true;
    int width = 1440;
    int sheets = 0, notices = 0, cautions = 0;
};

bool waitFor(const std::function<bool()>& done, int ms = 10000) { return testsupport::spinUntil(done, ms); }

class ZManagerControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgtest::loadRegistries();
        defaults.load();
    }
    TemporaryHome home;  // first: the defaults file lives in it
    QTemporaryDir dir;
    // Members are destroyed in reverse order, so the defaults object goes before the home that
    // holds its file.
    appkit::AppDefaults defaults{QStringLiteral("jp.orvantide.ManagerTest")};
};

TEST_F(ZManagerControllerTest, PanesAndToolComeFromTheDefaults) {
    // A name of its own keeps this test apart from the fixture's defaults: nothing is stored yet,
    // which is what the zeros below rely on.
    appkit::AppDefaults fresh(QStringLiteral("jp.orvantide.ManagerPanes"));
    ZManagerController c(fresh, QString::fromLatin1(kZelkoMedicalPathPlist));
    EXPECT_EQ(c.installationError(), 0);
    EXPECT_EQ(c.initialPaneTag(), 0);
    EXPECT_EQ(c.toolPopupIndex(), 0);
    EXPECT_EQ(c.selectPane(2), "MailTranslationProTab");
    EXPECT_EQ(fresh.string(kToolbarTag), "MT");
    // selectPane alone must have written the file; no explicit save is called here.
    ASSERT_TRUE(std::filesystem::exists(fresh.file()));
    EXPECT_EQ(c.initialPaneTag(), 2);
    // A stored tag that names no pane falls back to pane 0.
    fresh.set(kToolbarTag, QStringLiteral("Nothing"));
    EXPECT_EQ(c.initialPaneTag(), 0);

    fresh.set(kToolPath, QStringLiteral("mUD8"));
    EXPECT_EQ(c.toolPopupIndex(), 2);
    // An unknown tool gives no index at all, whereas a missing one gave 0 above.
    fresh.set(kToolPath, QStringLiteral("zZZ8"));
    EXPECT_EQ(c.toolPopupIndex(), std::nullopt);

    // Notifications of the style requests switch panes.
    zelkoPostNotification(kChangeOfficeToolbar);
    // There is no window here, so the stored tag is the evidence that the pane was switched.
    EXPECT_EQ(fresh.string(kToolbarTag), "OA");
    zelkoPostNotification(kChangeToolbar);
    EXPECT_EQ(fresh.string(kToolbarTag), "Fashioner");

    // The two lists end up in one array: one entry from each makes the two counted below.
    c.applicationWillTerminate({platform::PlistValue("word")}, {platform::PlistValue("mail")});
    ASSERT_NE(fresh.value(kOffice), nullptr);
    EXPECT_EQ(fresh.value(kOffice)->array().size(), 2u);
}

TEST_F(ZManagerControllerTest, ToolbarArrangementIsSavedAndReadBackSafely) {
    ZManagerController c(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
    const QStringList all{"Fashioner", "OA", "MT", "SE"};
    EXPECT_EQ(c.toolbarConfiguration(), all);
    c.saveToolbarConfiguration({"SE", "OA"});
    // A second defaults object of the same name has to load the list from the file, so this checks
    // what was written and not what the first object still holds. The order SE, OA must survive,
    // and the two absent items must not return.
    appkit::AppDefaults reread(QStringLiteral("jp.orvantide.ManagerTest"));
    reread.load();
    ZManagerController again(reread, QString::fromLatin1(kZelkoMedicalPathPlist));
    EXPECT_EQ(again.toolbarConfiguration(), (QStringList{"SE", "OA"}));

    // A damaged entry keeps what it can name, each once; nothing usable gives all four.
    struct Case {
        // In the first case "Nothing" is unknown, 3 is not a string and the second "MT" is a
        // repeat, so five entries shrink to MT, Fashioner in their stored order.
        platform::PlistValue stored;
        QStringList shown;
    } cases[] = {
        {platform::PlistArray{"MT", "Nothing", platform::PlistValue(3), "MT", "Fashioner"}, {"MT", "Fashioner"}},
        {platform::PlistArray{}, all},
        {platform::PlistArray{"Nothing"}, all},
        {platform::PlistValue("OA"), all},
    };
    for (const Case& k : cases) {
        // The controller was built before this change, so it must read the defaults on each call
        // instead of keeping a copy.
        defaults.set(kToolbarConfiguration, k.stored);
        EXPECT_EQ(c.toolbarConfiguration(), k.shown) << k.shown.join(',').toStdString();
    }
}

TEST_F(ZManagerControllerTest, HelpAndWebPagesGoToTheOpenerAsOneAddress) {
    QStringList opened;
    // The opener refers to a local list, so it has to be taken out again before the test returns.
    setURLOpener([&opened](const QString& url) { opened << url; });
    // An accepted address must arrive unaltered as a single string, spaces and shell characters
    // included. The refused ones have no scheme.
    struct Case {
        QString url;
        bool opens;
    } cases[] = {
        {"https://www.orvantide.example/a?b=1&c=$(touch x)", true},
        {"file:///Library/Help/manager page.html", true},
        {"", false},
        {"no address", false},
        {"--help", false},
    };
    for (const Case& k : cases) {
        opened.clear();
        EXPECT_EQ(ZManagerController::showIndicatePage(k.url), k.opens) << k.url.toStdString();
        // A refusal must also leave the opener uncalled; returning false is not enough.
        EXPECT_EQ(opened, k.opens ? QStringList{k.url} : QStringList{}) << k.url.toStdString();
    }

    opened.clear();
    ZManagerController::aboutOldEJTech(mgtest::resources().text("oldEJTech"));
    // The maker's page, as the tests' installation names it (on this machine).
    EXPECT_EQ(opened, QStringList{"http://127.0.0.1:9/www.orvantide.example/support/tech-dictionaries"});
    opened.clear();
    ZManagerController::GotoOrvantidePage();
    // The installation may name no home page, and then nothing may be opened.
    EXPECT_EQ(opened, zelkoPathHomepageURL().isEmpty() ? QStringList{} : QStringList{zelkoPathHomepageURL()});
    opened.clear();
    ZManagerController::showHelp();
    const QString help = ZManagerController::helpPage();
    EXPECT_EQ(opened, help.isEmpty() ? QStringList{} : QStringList{help});
    if (!help.isEmpty()) {
        EXPECT_TRUE(help.contains("://")) << help.toStdString();
    }
    setURLOpener({});
}

TEST_F(ZManagerControllerTest, PaneFrameKeepsTheTopEdge) {
    // The new height is 400 + 50 + 22 = 472 and the width is the new 720. The old 600 by 500 drops
    // out, while x and y stay; y is the top in a QRect, so the window does not jump.
    const QRect frame = ZManagerController::paneFrame(QRect(100, 80, 600, 500), QSize(720, 400), 50, 22);
    EXPECT_EQ(frame, QRect(100, 80, 720, 472));
}

TEST_F(ZManagerControllerTest, SmallScreenCautionNeedsANarrowScreenAndAStoredZero) {
    ZManagerController c(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
    struct Case {
        int width;
        std::optional<int> stored;
        // 1024 is the first width that is wide enough. A missing value is not taken as a stored
        // zero, and a width of 0 counts as narrow.
        bool shown;
    } cases[] = {{1024, 0, false}, {1023, 0, true}, {1023, 1, false}, {1023, std::nullopt, false}, {0, 0, true}};
    for (const Case& k : cases) {
        // Defaults carry over from case to case, so the case without a value has to remove the 1
        // left by the one before it.
        if (k.stored)
            defaults.set(kNoDialogState, platform::PlistValue(*k.stored));
        else
            defaults.remove(kNoDialogState);
        EXPECT_EQ(c.shouldShowSmallScreenCaution(k.width), k.shown) << k.width;
    }
}

TEST_F(ZManagerControllerTest, FoldersAreMadeForTheUserToWrite) {
    const QString parent = dir.path();
    QFile plain(parent + "/Scripts");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Missing folders in between are made by the same call.
    EXPECT_TRUE(ZManagerController::createDirectoryFromPath("Library/Application Scripts/Mail", parent));
    const QFileInfo made(parent + "/Library/Application Scripts/Mail");
    ASSERT_TRUE(made.isDir());
    // Group and others must have no write permission on the new folder.
    EXPECT_EQ(made.permissions() & (QFile::WriteGroup | QFile::WriteOther), 0);
    // A plain file in the way counts as there.
    EXPECT_TRUE(ZManagerController::createDirectoryFromPath("Scripts", parent));
    // A folder cannot be made below a plain file, so here the file in the way does make the call
    // fail.
    EXPECT_FALSE(ZManagerController::createDirectoryFromPath("Scripts/Inner", parent));
    // MailPane takes this number as its default version code, to pick the caution window and the
    // script editor.
    EXPECT_EQ(ZManagerController::getOSVersion(), 1015);
}

TEST_F(ZManagerControllerTest, BadPathListIsReported) {
    // A registry set up by another owner stays: the damaged list needs a fresh process.
    delete gZelkoCommonModule;
    gZelkoCommonModule = nullptr;
    QDir().mkpath(dir.path() + "/Library/Application Support/Orvantide/Hesperon");
    platform::PlistValue plist;
    // The list holds this one entry and nothing else.
    plist["ApplicationPath"]["ZEM"] = platform::PlistValue("/Applications/OrvantideManager.app");
    // The file has to be in place before the controller is built, since the constructor's outcome
    // is what is tested.
    platform::writePlistFile((dir.path() + "/Library/Application Support/Orvantide/Hesperon/HesperonPath.plist").toStdString(), plist);
    {
        ScopedEnv root("ORVANTIDE_ROOT", dir.path().toStdString());
        ZManagerController c(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
        EXPECT_GT(c.installationError(), 0);
    }
    // A failed set-up must leave no half-filled registry behind.
    EXPECT_EQ(gZelkoCommonModule, nullptr);
    // The environment variable was restored at the end of the block above, so this loads the usual
    // installation again for later tests in the process.
    mgtest::loadRegistries();
}

class LaunchFlowTest : public ZManagerControllerTest {
protected:
    // The connection test asks the service at this address (scheme, host and port).
    void useService(QString url) {
        while (url.endsWith(QLatin1Char('/'))) url.chop(1);
        // Starting from the current settings changes just the address and the two time limits.
        // Both limits are below the ten seconds of waitFor, so an unreachable service yields an
        // answer before the wait gives up.
        translate::ServiceSettings s = translate::serviceSettings();
        s.serviceAddress = url.toStdString();
        s.timeoutSeconds = 5;
        s.connectTimeoutSeconds = 2;
        translate::setServiceSettings(s);
    }
    void run(ZManagerController& c, FakePrompts& prompts) {
        prompts.controller = &c;
        // The spy must be connected before the launch starts, or a signal sent during the call
        // itself would be missed.
        QSignalSpy finished(&c, &ZManagerController::launchFlowFinished);
        c.applicationDidFinishLaunching(prompts);
        ASSERT_TRUE(waitFor([&] { return finished.count() > 0; }));
    }
    mgtest::NotificationLog log;
};

TEST_F(LaunchFlowTest, ServiceUpAndNoticeAcceptedStartsTheSynchronisation) {
    LocalHttpServer site;
    site.serve("/", "<html>Orvantide</html>");
    useService(site.url("/"));
    ZManagerController c(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
    FakePrompts prompts;
    run(c, prompts);
    // One launch asks the service twice: the connection is tested again after the first success.
    EXPECT_EQ(site.requests(), 2);
    EXPECT_EQ(prompts.notices, 1);
    EXPECT_EQ(prompts.sheets, 0);
    EXPECT_EQ(log.count(kSendPlistNoti), 1);
    EXPECT_EQ(log.count(kChangeLandTabNoti), 1);
    EXPECT_TRUE(defaults.boolean(kConnectServer));

    // Next launch: the stored answer skips the notice.
    FakePrompts again;
    // The same controller is launched again and the log is not cleared, so the total of 2 below
    // means one more synchronisation.
    run(c, again);
    EXPECT_EQ(again.notices, 0);
    EXPECT_EQ(log.count(kSendPlistNoti), 2);
}

TEST_F(LaunchFlowTest, ServiceDownShowsTheSheetAndCancelEndsIt) {
    LocalHttpServer closed;
    const QString url = closed.url("/");
    // The port is cut off at the last colon and replaced, which keeps the scheme and host of a
    // real local address.
    useService(url.left(url.lastIndexOf(':')) + ":1");  // nothing listens on port 1
    ZManagerController c(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
    // Shortens the wait between the sheet's end and the notice, which the test would otherwise sit
    // through.
    c.setNoticeDelayMs(10);
    FakePrompts prompts;
    run(c, prompts);
    EXPECT_EQ(prompts.sheets, 1);
    // Cancelled: no notice is even due (a due one would come before the one below).
    c.connectSheetDidEnd(0);
    EXPECT_EQ(prompts.notices, 0);
    // An empty log also shows that the failed launch itself posted nothing, not even the language
    // tabs.
    EXPECT_TRUE(log.posted.empty());

    // "ContinueS": the notice follows after the delay, and its button starts the synchronisation.
    c.connectSheetDidEnd(1);
    ASSERT_TRUE(waitFor([&] { return prompts.notices == 1; }));
    // FakePrompts answers in the same call that raises the count, so no second wait is needed
    // here.
    EXPECT_EQ(log.count(kSendPlistNoti), 1);
    EXPECT_EQ(log.count(kChangeLandTabNoti), 0);
}

TEST_F(LaunchFlowTest, SecondTestFailingShowsNothingButTheLanguageTabs) {
    ZManagerController c(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
    int calls = 0;
    // Replaces the network test: the first call succeeds and later ones fail.
    c.setConnectionTest([&calls] { return ++calls == 1; });
    FakePrompts prompts;
    prompts.width = 800;
    // Zero together with the width of 800 makes the caution due, so both must be set before the
    // run.
    defaults.set(kNoDialogState, platform::PlistValue(0));
    run(c, prompts);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(prompts.cautions, 1);
    // The 1 returned by runSmallScreenCaution has been stored, which keeps the caution away next
    // time.
    EXPECT_EQ(defaults.integer(kNoDialogState), 1);
    EXPECT_EQ(prompts.notices + prompts.sheets, 0);
    // Comparing the whole log rules out a synchronisation request as well as checking the one
    // expected entry.
    EXPECT_EQ(log.posted, (std::vector<std::pair<QString, QString>>{{kChangeLandTabNoti, ""}}));
}

}  // namespace
