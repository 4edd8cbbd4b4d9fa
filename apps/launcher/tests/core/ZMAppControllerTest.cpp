// The application controller without a window: start-up steps, modes, text dispatch, results,
// visibility and the stored state, with panels that record what they are asked.
#include "apps/launcher/tests/core/LauncherCoreTestSupport.h"

#include "apps/launcher/core/ZMNames.h"

#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/PanelServices.h"
#include "framework/services/ServiceNotifications.h"
#include "framework/services/ZelkoPath.h"
#include "platform/testing/support/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

#include <optional>

namespace {

using zmtest::NotificationLog;

// Runs the controller through whole user actions and checks what comes out: notifications, Qt
// signals, calls on the recording panels and values in the defaults. Text goes in through the
// field or a posted notification, the current mode decides which request is posted, and posted
// results switch the tab and expand or collapse the panel. Most tests begin with start(), which
// repeats the application's start-up order on the fixture's defaults. Because those defaults
// outlive a controller, a test can end one and start another to see what was kept.
class ZMAppControllerTest : public zmtest::LauncherTest {
protected:
    // Starts a controller as the application does, with a panel of the sample layout.
    ZMAppController& start(std::map<QString, QString> strings = {}, bool loginStart = false) {
        // The new controller is built before the assignment destroys the old one. Tests that start
        // a second time therefore reset controller_ first, so that two never observe the same
        // notifications.
        controller_ = std::make_unique<ZMAppController>(*defaults_, zmtest::strings(std::move(strings)), loginStart);
        controller_->init();
        // The frame is 430 high and the result area 300 of it, so the collapsed panel measures 430
        // - 300 = 130. Later frame checks rest on these numbers.
        awake_ = controller_->awakeFromNib(QRect(100, 80, 460, 430), QRect(6, 130, 448, 300), nullptr);
        controller_->setPanelVisible(true);
        return *controller_;
    }
    void TearDown() override {
        // The controller goes first, while HOME still names the test's folder and the panel
        // factory is still set.
        controller_.reset();
        zmtest::LauncherTest::TearDown();
    }
    static QVariantMap object(const NotificationLog::Entry& e) { return e.object.toMap(); }

    std::unique_ptr<ZMAppController> controller_;
    // What awakeFromNib returned: false when the launcher is to quit instead of running.
    bool awake_ = false;
};

TEST_F(ZMAppControllerTest, TrimmedWordIsLookedUpOnceInDictionaryMode) {
    ZMAppController& c = start();
    ASSERT_TRUE(awake_);
    EXPECT_EQ(c.modeObjects()->tag(), 1);
    EXPECT_FALSE(c.isSpring());  // the dictionary mode starts collapsed
    // Start-up may already have cleared the panels, so the counts are compared with these and not
    // with zero.
    const int lookupClears = panel(PanelTab::Dict).clears, searchClears = panel(PanelTab::Search).clears;
    NotificationLog log;
    // U+3000 is the ideographic space, which has to be trimmed like the ASCII ones.
    c.setFieldText(QStringLiteral("  aspirin \u3000"));
    c.enteredText();
    EXPECT_EQ(c.fieldText(), "aspirin");
    const auto lookups = log.named(ZFDictLookupNotification);
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(object(lookups[0]).value(ZFTextKey).toString(), "aspirin");
    // A newly entered word asks for row 0, although the recording panel reports -1 as its selected
    // row; a repeated look-up behaves differently, as the font size test shows.
    EXPECT_EQ(object(lookups[0]).value(ZFRowKey).toInt(), 0);
    // The request carries the controller's address, which tells whose request it is.
    EXPECT_EQ(object(lookups[0]).value(ZFParentKey).value<void*>(), static_cast<void*>(&c));
    EXPECT_GT(panel(PanelTab::Dict).clears, lookupClears);
    EXPECT_GT(panel(PanelTab::Search).clears, searchClears);

    // Blank text reaches no panel and collapses the result area.
    c.springQuickViewHide(false);
    // The log still holds the first look-up, which would hide that the blank text posts nothing.
    log.posted.clear();
    c.setFieldText(QStringLiteral("   "));
    c.enteredText();
    EXPECT_TRUE(log.named(ZFDictLookupNotification).empty());
    EXPECT_FALSE(c.isSpring());
}

TEST_F(ZMAppControllerTest, ModesDispatchTheirRequests) {
    ZMAppController& c = start();
    struct Case {
        const char* item;
        const char* posted;
        const char* tab;
    } cases[] = {
        {ZMToolbarAlternateIdentifier, ZFAutoQuickTranslationNotification, ZMQuickQTIdentifier},
        {ZMToolbarTransIdentifier, ZFDropTranslationNotification, ZMQuickTransIdentifier},
        {ZMToolbarSearchIdentifier, ZFTranslationSearchNotification, ZMQuickSearchIdentifier},
        {ZMToolbarDictIdentifier, ZFDictLookupNotification, ZMQuickDictSSIdentifier},
    };
    for (const Case& k : cases) {
        c.changeMode(k.item);
        EXPECT_EQ(c.currentTab(), k.tab) << k.item;
        EXPECT_EQ(c.selectedItem(), k.item) << k.item;
        // Made after the mode change, so that the count covers just what entering the text posts.
        NotificationLog log;
        c.setFieldText("heart");
        c.enteredText();
        EXPECT_EQ(log.named(k.posted).size(), 1u) << k.item;
    }
    // RSS: the panel loads the address itself.
    c.changeMode(ZMToolbarRssIdentifier);
    c.setFieldText(" feed://example.org/rss ");
    c.enteredText();
    // The address arrives trimmed, and the area expands without waiting for a result notification.
    EXPECT_EQ(panel(PanelTab::Rss).urls, std::vector<QString>{"feed://example.org/rss"});
    EXPECT_TRUE(c.isSpring());
    EXPECT_EQ(c.currentTab(), ZMQuickRssIdentifier);
}

TEST_F(ZMAppControllerTest, TranslationRequestsFollowTheirDirectionAndTheChosenKind) {
    ZMAppController& c = start();
    {
        NotificationLog log;
        // The request itself moves the controller from the dictionary mode, tag 1, to tag 12.
        // "Dir" then picks the direction: false posts the JtoE request, true the EtoJ one.
        c.enteredText(QVariantMap{{"Text", " 心臓 "}, {"Dir", false}});
        EXPECT_EQ(c.modeObjects()->tag(), 12);
        ASSERT_EQ(log.named(ZFJtoEQuickTranslationNotification).size(), 1u);
        EXPECT_EQ(object(log.named(ZFJtoEQuickTranslationNotification)[0]).value(ZFTextKey).toString(), "心臓");
        c.enteredText(QVariantMap{{"Text", "heart"}, {"Dir", true}});
        EXPECT_EQ(log.named(ZFEtoJQuickTranslationNotification).size(), 1u);
    }
}

TEST_F(ZMAppControllerTest, LookupResultsReshapeThePanelOrFallBackToTranslation) {
    ZMAppController& c = start();
    // Expanded first, since the dictionary mode starts collapsed and the collapse on 9 could not
    // be seen otherwise.
    c.springQuickViewHide(false);
    zelkoPostNotification(ZFDictResultNotification, 9);
    EXPECT_FALSE(c.isSpring());  // nothing found: collapsed
    zelkoPostNotification(ZFDictResultNotification, 8);
    EXPECT_TRUE(c.isSpring());
    EXPECT_EQ(c.currentTab(), ZMQuickDictSSIdentifier);

    // The automatic mode translates the field's text when the look-up finds nothing.
    c.changeModeWithTag(3);
    // Tag 3 is stored as 1, which is why the stored mode test gets tag 1 back and not 3.
    EXPECT_EQ(c.modeObjects()->storedValue(), 1);
    EXPECT_EQ(c.currentTab(), ZMQuickDictSSIdentifier);
    c.setFieldText("xyzzy");
    NotificationLog log;
    zelkoPostNotification(ZFDictResultNotification, 9);
    const auto asked = log.named(ZFDropTranslationNotification);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(object(asked[0]).value(ZFTextKey).toString(), "xyzzy");
    // The same result 9 that collapsed the dictionary mode leaves the panel expanded here, because
    // a translation is on its way.
    EXPECT_TRUE(c.isSpring());

    // Other results show their tab, expanded.
    c.springQuickViewHide(true);
    // Unlike the dictionary's bare number, this result is a map that names the controller as its
    // parent.
    zelkoPostNotification(ZFQuickTranslationResultNotification, QVariantMap{{ZFParentKey, zfParent(&c)}});
    EXPECT_EQ(c.currentTab(), ZMQuickQTIdentifier);
    EXPECT_TRUE(c.isSpring());
}

TEST_F(ZMAppControllerTest, FixedSizeModesHideTheFieldAndShowTheCaption) {
    ZMAppController& c = start();
    // A link of the navigation page goes to the browser as it is.
    std::vector<QString> opened;
    // The opener is set for the whole program and captures a local vector by reference, so it has
    // to be taken back before the test ends.
    setURLOpener([&](const QString& url) { opened.push_back(url); });
    ModeNavi::transferURL(QStringLiteral("https://example.org/a?b=\"c\"&d='e'"));
    setURLOpener({});
    EXPECT_EQ(opened, std::vector<QString>{"https://example.org/a?b=\"c\"&d='e'"});

    c.setScreen(QRect(0, 0, 1440, 900));
    // Attached before the mode change, which is what asks for the page.
    QSignalSpy naviLoads(&c, &ZMAppController::naviLoadRequested);
    c.changeMode(ZMToolbarNaviIdentifier);
    EXPECT_FALSE(c.fieldVisible());
    EXPECT_TRUE(c.captionVisible());
    EXPECT_EQ(c.captionText(), zmtest::stagedBundle().localizedString("NaviTool"));
    EXPECT_EQ(c.geometry().frame().size(), ZMPanelGeometry::kNaviSize);
    EXPECT_EQ(naviLoads.count(), 1);
    c.changeMode(ZMToolbarDocuIdentifier);
    EXPECT_EQ(c.geometry().frame().size(), ZMPanelGeometry::kDocuSize);
    EXPECT_FALSE(c.captionVisible());
    EXPECT_TRUE(c.fieldToolTip().isEmpty());
    c.changeMode(ZMToolbarDictIdentifier);
    EXPECT_TRUE(c.fieldVisible());
    EXPECT_EQ(c.fieldToolTip(), zmtest::stagedBundle().localizedString("DictFieldToolTip"));
    // Two fixed sizes in between have not touched the panel's own frame: the corner is still 100,
    // 80 and the height 430 - 300 = 130.
    EXPECT_EQ(c.geometry().frame(), QRect(100, 80, 460, 130));  // back to the panel's own, collapsed
}

TEST_F(ZMAppControllerTest, FontSizeChangeRepeatsTheLookupWithTheSelectedRow) {
    ZMAppController& c = start();
    c.setFieldText("heart");
    // The controller asks the panel for its selected row, so the repeated look-up keeps the user's
    // place in the list.
    panel(PanelTab::Dict).selectedRow = 4;
    NotificationLog log;
    // The number does two things: it goes to the panel as its font size, and the text in the field
    // is looked up again without being entered.
    zelkoPostNotification(ZFChangeSizeNotification, 3);
    ASSERT_EQ(log.named(ZFDictLookupNotification).size(), 1u);
    EXPECT_EQ(object(log.named(ZFDictLookupNotification)[0]).value(ZFRowKey).toInt(), 4);
    EXPECT_EQ(panel(PanelTab::Dict).fontSizes, std::vector<int>{3});
    c.changeMode(ZMToolbarSearchIdentifier);
    zelkoPostNotification(ZMChangedFontSizeNotification);  // no size: the look-up keeps its own
    ASSERT_EQ(log.named(ZFTranslationSearchNotification).size(), 1u);
    // The row comes from the panel of the current mode: the search panel still has its initial -1,
    // not the dictionary panel's 4.
    EXPECT_EQ(object(log.named(ZFTranslationSearchNotification)[0]).value(ZFRowKey).toInt(), -1);
    EXPECT_EQ(panel(PanelTab::Dict).fontSizes, std::vector<int>{3});
}

TEST_F(ZMAppControllerTest, DropsAreEnteredAsText) {
    ZMAppController& c = start();
    for (const char* name : {ZMDropNotification, bookdict::kQKDropReferenceNote, RWVPerformDragNotification}) {
        // A log per name keeps the counts apart, as the same word is dropped three times.
        NotificationLog log;
        zelkoPostNotification(name, QStringLiteral(" fever "));
        EXPECT_EQ(c.fieldText(), "fever") << name;
        EXPECT_EQ(log.named(ZFDictLookupNotification).size(), 1u) << name;
    }
}

TEST_F(ZMAppControllerTest, StoredModeIsRestoredAndSavedWithTheOtherKeys) {
    struct Case {
        // A known tag such as 12 comes back as it is, while 3 and the unknown 99 both end at tag
        // 1, the dictionary mode.
        int stored;
        int tag;
    } cases[] = {{3, 1}, {12, 12}, {13, 13}, {99, 1}, {2, 2}};
    for (const Case& k : cases) {
        platform::PlistValue info;
        info["Mode"] = k.stored;
        info["Other"] = "kept";
        defaults_->set(ZMAppInfo, info);
        ZMAppController& c = start();
        c.loadPreferences();
        EXPECT_EQ(c.modeObjects()->tag(), k.tag) << k.stored;
        c.savePreferences();
        const platform::PlistValue saved = defaults_->entry(ZMAppInfo);
        // What is saved is the mode now in use, so a stored 3 or 99 is replaced by 1.
        EXPECT_EQ(saved.integerAt("Mode"), k.tag) << k.stored;
        EXPECT_EQ(saved.stringAt("Other"), "kept") << k.stored;
        // Ends this controller before the next round changes the stored mode and starts another; c
        // must not be used after this.
        controller_.reset();
    }
}

TEST_F(ZMAppControllerTest, FirstLaunchCopiesAndSetsTheFlagsTheSecondCopiesNothing) {
    QTemporaryDir modules;
    QDir().mkpath(modules.path() + "/ud");
    QDir().mkpath(modules.path() + "/tma");
    testsupport::writeAll(modules.path() + "/ud/Module.eud2", "module dictionary");
    testsupport::writeAll(modules.path() + "/tma/Module.tma", "module memory");
    // The launcher finds the modules' folders through its string table, so replacing these two
    // keys points it at the temporary ones.
    const std::map<QString, QString> strings{{"ModulesUserDicPath", modules.path() + "/ud"},
                                             {"ModulesUserTMAPath", modules.path() + "/tma"}};
    // The test's home is new and has no desktop folder for the link to go into.
    QDir().mkpath(home() + "/Desktop");
    {
        ZMAppController& c = start(strings);
        c.applicationDidFinishLaunching();
        for (const char* flag : {ZMPrefPresetRSS, ZMPrefUserDataKey, ZMPrefAlias})
            EXPECT_TRUE(defaults_->boolean(flag)) << flag;
        EXPECT_TRUE(QFileInfo::exists(zelkoPathRSSCacheFolderURL() + "/rssSubscribedFile2008.plist"));
        EXPECT_EQ(testsupport::readAll(zelkoPathUserDicFolderURL() + "/Module.eud2"), "module dictionary");
        EXPECT_EQ(testsupport::readAll(zelkoPathUserTmaFolderURL() + "/Module.tma"), "module memory");
        EXPECT_TRUE(QFileInfo(home() + "/Desktop/Ruvarodevuzi").isSymLink());
        controller_.reset();
    }
    // The user removed them all; the second start leaves that so.
    QFile::remove(home() + "/Library/Preferences/Orvantide/Cache/RSS/rssSubscribedFile2008.plist");
    // Only the files are removed. The flags stay in the defaults shared by both starts, and they
    // keep the second start from copying again.
    QDir(home() + "/Library/Application Support/Orvantide/Hesperon/UserDictionary").removeRecursively();
    QFile::remove(home() + "/Desktop/Ruvarodevuzi");
    ZMAppController& c = start(strings);
    c.applicationDidFinishLaunching();
    EXPECT_FALSE(QFileInfo::exists(zelkoPathRSSCacheFolderURL() + "/rssSubscribedFile2008.plist"));
    EXPECT_FALSE(QFileInfo::exists(zelkoPathUserDicFolderURL() + "/Module.eud2"));
    EXPECT_FALSE(QFileInfo(home() + "/Desktop/Ruvarodevuzi").isSymLink());
}

TEST_F(ZMAppControllerTest, CacheIsClearedAndTheNewsTimerIsSetAfterLaunch) {
    ZMAppController& c = start();
    // Written before the launch finishes, which is the step that empties the cache folder.
    testsupport::writeAll(zelkoPathZMCacheFolderURL() + "/old.txt", "x");
    c.applicationDidFinishLaunching();
    EXPECT_FALSE(QFileInfo::exists(zelkoPathZMCacheFolderURL() + "/old.txt"));
    ASSERT_TRUE(c.newsTimer());
    // In milliseconds. The timer is only inspected here; the news test fires it by hand rather
    // than wait five seconds.
    EXPECT_EQ(c.newsTimer()->interval(), 5000);
    EXPECT_TRUE(c.newsTimer()->isSingleShot());
}

TEST_F(ZMAppControllerTest, NewsCountBecomesTheBadgeAndTheLatestDateIsKept) {
    struct FakeNews : ZMNewsSource {
        void startProc(const platform::PlistValue* latest, std::function<void(int)> counted) override {
            // The pointer is null as long as no date has been stored; "none" records that case.
            latestSeen.push_back(latest ? latest->string() : std::string("none"));
            // Answers inside the call, so badge and stored date can be checked without running the
            // event loop.
            counted(count);
        }
        platform::PlistValue newDate() const override { return platform::PlistValue("2026-12-01"); }
        std::vector<std::string> latestSeen;
        int count = 9;
    } news;
    ZMAppController& c = start();
    c.setNewsSource(&news);
    QSignalSpy badges(&c, &ZMAppController::newsBadgeChanged);
    c.applicationDidFinishLaunching();
    c.newsTimerFired();
    EXPECT_FALSE(c.newsTimer());  // fired once, gone
    ASSERT_EQ(badges.count(), 1);
    EXPECT_EQ(badges[0][0].toInt(), 9);
    // The date comes from the source's newDate(), not from the clock, and is handed back to the
    // source at the next fetch.
    EXPECT_EQ(defaults_->string(ZMNewsLatestDate), "2026-12-01");
    // The news mode fetches again each time it is chosen.
    news.count = 0;
    c.changeMode(ZMToolbarNewsIdentifier);
    c.changeMode(ZMToolbarNewsIdentifier);
    // The timer's fetch finds no date; the two mode changes each fetch with the date it left, the
    // second although the news mode was already chosen.
    EXPECT_EQ(news.latestSeen, (std::vector<std::string>{"none", "2026-12-01", "2026-12-01"}));
    EXPECT_EQ(badges.last()[0].toInt(), 0);
    // The controller lives in the fixture and outlasts the local news object, so its pointer is
    // cleared first.
    c.setNewsSource(nullptr);
}

TEST_F(ZMAppControllerTest, LoginStartQuitsOnlyWhenTheUserTurnedItOff) {
    struct Case {
        const char* what;
        // Empty means that the key is absent, which counts as turned on.
        std::optional<bool> stored;
        bool loginStart;
        bool runs;
    } cases[] = {{"no choice stored", std::nullopt, true, true},
                 {"turned off, login start", false, true, false},
                 {"turned off, started by the user", false, false, true},
                 {"turned on, login start", true, true, true}};
    for (const Case& k : cases) {
        // The defaults carry over from one round to the next, so an earlier choice would spoil the
        // case with none stored.
        defaults_->remove(ZMLoginwindow);
        if (k.stored) defaults_->set(ZMLoginwindow, platform::PlistValue(*k.stored));
        ZMAppController& c = start({}, k.loginStart);
        // Quitting takes both conditions: a stored false and a start at login. A user who starts
        // the launcher by hand gets it in spite of the stored false.
        EXPECT_EQ(awake_, k.runs) << k.what;
        EXPECT_EQ(c.modePref().loginWindow(), k.stored.value_or(true)) << k.what;
        controller_.reset();
    }
}

TEST_F(ZMAppControllerTest, HidingWithTheDrawerOpenWaitsForTheDrawer) {
    ZMAppController& c = start();
    QSignalSpy outs(&c, &ZMAppController::orderOut), closes(&c, &ZMAppController::closeDrawer),
        opens(&c, &ZMAppController::openDrawer);
    // State 2 is the open drawer; webMode() in the next test arrives at the same value.
    c.setDrawerState(2);
    // The call toggles. With the drawer open it asks for the drawer to close and hides the figures
    // at once, but the window goes out only when drawerDidClose() reports back.
    c.handleViewPanel();
    EXPECT_EQ(closes.count(), 1);
    EXPECT_EQ(outs.count(), 0);
    EXPECT_EQ(panel(PanelTab::Dict).figureHides, std::vector<bool>{true});
    c.drawerDidClose();
    EXPECT_EQ(outs.count(), 1);
    EXPECT_FALSE(c.panelVisible());
    c.handleViewPanel();
    EXPECT_TRUE(c.panelVisible());
    // The drawer was open when the panel was hidden, so showing the panel opens it again.
    EXPECT_EQ(opens.count(), 1);

    // Deactivation hides the panel only when it is not always on top.
    c.setDrawerState(0);
    c.applicationWillResignActive();
    EXPECT_EQ(c.level(), ZMAppController::Level::Status);
    c.handleApplicationDidResignActive();
    // The box for staying on top is on by default, so losing the focus raises the level but does
    // not hide the panel.
    EXPECT_TRUE(c.panelVisible());
    c.modePref().setTopWindow(false);
    c.handleApplicationDidResignActive();
    EXPECT_FALSE(c.panelVisible());
    c.applicationDidBecomeActive();
    EXPECT_EQ(c.level(), ZMAppController::Level::Normal);
}

TEST_F(ZMAppControllerTest, QuittingCollapsedStoresTheExpandedFrameAndTheDrawer) {
    ZMAppController& c = start();
    ASSERT_FALSE(c.isSpring());
    c.webMode();  // the drawer opens
    EXPECT_EQ(c.quickWebController().state(), 2);
    c.applicationShouldTerminate();
    // The panel is 130 high at this moment, yet 430 is stored; otherwise the next start would take
    // the collapsed height for the full one.
    EXPECT_TRUE(defaults_->string(ZMWindowFrame).startsWith("100 80 460 430 "));
    EXPECT_EQ(defaults_->entry(ZMAppInfo).integerAt("Mode"), 1);
    EXPECT_EQ(defaults_->entry(ZMWebTrans).integerAt("Drawer"), 2);
    EXPECT_EQ(defaults_->entry(ZMWebTrans).stringAt("ResultColor"), "0.000000 0.000000 0.000000 1.000000");
    // Quitting also writes the defaults to their file, not just to memory.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(defaults_->file().string())));
    controller_.reset();

    // The next start takes the frame, and an open drawer is to open with the panel.
    NotificationLog log;
    ZMAppController& next = start();
    // The frame is 430 high again at start, and the dictionary mode takes the 300 of the result
    // area away.
    EXPECT_EQ(next.geometry().frame(), QRect(100, 80, 460, 130));  // collapsed by the dictionary mode
    // Reading back "Drawer" as 2 posts the request to open it; the log began before the start, so
    // the count of one covers the start-up too.
    next.quickWebController().loadPreferences(*defaults_);
    EXPECT_EQ(log.named(ZMOpenDrawerNotification).size(), 1u);
}

}  // namespace
