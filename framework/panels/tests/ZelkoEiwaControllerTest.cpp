/*
 * Tests the controller behind the panel tabs, with the panels and menus replaced by recording
 * ones: record_ supplies their answers, and take() returns and empties the list of calls made so
 * far. A typical test sets up a controller for a parent, posts a notification as a host would, and
 * compares the calls, the selected tab and the search text. Some tests follow the process-wide
 * objects instead. Those live from the first controller to the last, so a test that makes any
 * itself must also end them.
 */
#include "framework/panels/LookupPanelShare.h"
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/PanelProcess.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace panelstest;

namespace {

const QRect kFrame(0, 0, 360, 420);
const QStringList kAllTabs = {ZFDictTab, ZFTransTab, ZFTexttransTab, ZFSearchTab,
                              ZFRssTab,  ZFQuickTab, ZFDocuTab,      ZFArchTab};

// The address of the parent is its identity, so the tests pass the addresses of local ints. The
// map in more is taken by value and gets the parent and text added; an entry there under either
// key is overwritten.
QVariantMap request(const void* parent, const QString& text, QVariantMap more = {}) {
    more.insert(ZFParentKey, zfParent(parent));
    more.insert(ZFTextKey, text);
    return more;
}

class PanelController : public PanelsTest {};

}  // namespace

TEST_F(PanelController, OnlyTheControllerOfTheRequestsParentLooksUp) {
    int documentA = 0, documentB = 0;
    ZelkoEiwaController a, b;
    a.initController(kFrame, &documentA, {ZFDictTab, ZFDocuTab, ZFArchTab});
    b.initController(kFrame, &documentB, {ZFDictTab, ZFDocuTab, ZFArchTab});
    record_.dictionaries = {dictionaryItem("Stedman")};
    record_.lookupAnswers = {0};
    // Drops the calls recorded during the set-up, so that the next take() holds only what the
    // request caused.
    take();

    zelkoPostNotification(ZFDictLookupNotification,
                          request(&documentA, QStringLiteral("  heart\t")));
    // The blanks and the tab around the word are gone before it reaches the search field, and the
    // look-up below gets the same trimmed text.
    EXPECT_EQ(a.searchText(), QStringLiteral("heart"));
    EXPECT_EQ(b.searchText(), QString());
    // The order matters: the list is emptied first, then the dictionary is searched, and only
    // after a hit is row 0 selected.
    EXPECT_EQ(take(), QStringList({"sTab:clear", "sTab:lookup heart Stedman E", "sTab:row 0"}));

    // Another parent, or none, reaches neither of them.
    int stranger = 0;
    zelkoPostNotification(ZFDictLookupNotification, request(&stranger, "lung"));
    zelkoPostNotification(ZFDictLookupNotification, QVariantMap{{ZFTextKey, "lung"}});
    EXPECT_TRUE(take().isEmpty());
    // The refused requests must not change the search field either, so it still holds the word of
    // the accepted one.
    EXPECT_EQ(a.searchText(), QStringLiteral("heart"));
}

TEST_F(PanelController, ShownTabsAreNumberedInOrderAndUnknownNamesSkipped) {
    int document = 0;
    ZelkoEiwaController controller;
    // Before a set-up the controller observes requests but has no panels to give them to.
    zelkoPostNotification(ZFExampleArchivesNotification, request(nullptr, "heart"));
    EXPECT_TRUE(take().isEmpty());

    // The third argument names the shown tabs and the fourth the hidden ones. Shown tabs count
    // from 0, hidden ones from 100, and a tab in neither list has index -1. The unknown name uses
    // up no number, so the archive tab gets 1 and not 2.
    controller.initController(kFrame, &document, {ZFDictTab, "bogus", ZFArchTab},
                              QStringList{ZFRssTab});
    EXPECT_EQ(controller.tabIndex(PanelTab::Dict), 0);
    EXPECT_EQ(controller.tabIndex(PanelTab::Arch), 1);
    EXPECT_EQ(controller.tabIndex(PanelTab::Rss), 100);
    for (PanelTab tab :
         {PanelTab::Trans, PanelTab::Texttrans, PanelTab::Search, PanelTab::Quick, PanelTab::Docu})
        EXPECT_EQ(controller.tabIndex(tab), -1) << panelTabInfo(tab).name;
    EXPECT_EQ(controller.shownTabs(), QList<PanelTab>({PanelTab::Dict, PanelTab::Arch}));
    EXPECT_EQ(controller.modeStripWidth(), 68);

    // A hidden tab is served without coming to front; an absent one is not served.
    controller.selectSegment(1);
    // The archive tab is in front now; it must still be there after the RSS request.
    take();
    zelkoPostNotification(ZFRssNotification, request(&document, "https://example.org/feed"));
    zelkoPostNotification(ZFPubMedSearchNotification, request(&document, "heart"));
    EXPECT_EQ(take(), QStringList({"rTab:connect https://example.org/feed"}));
    EXPECT_EQ(controller.selectedSegment(), 1);
    // The search text is the feed address: the request for the hidden tab set it, and the later
    // request for the absent tab left it alone.
    EXPECT_EQ(controller.searchText(), QStringLiteral("https://example.org/feed"));
}

TEST_F(PanelController, EachRequestReachesItsPanelAndBringsItsTabToFront) {
    int document = 0;
    ZelkoEiwaController controller;
    controller.initController(kFrame, &document, kAllTabs);
    // Each case gives a request, the exact calls it must cause and the tab it must bring to front.
    // Several send text in the other language on purpose: a Japanese word with the
    // English-to-Japanese request still gives 6, so the named direction wins, while the automatic
    // requests choose 6 for "heart" and 7 for the Japanese word. A translation request without a
    // style passes -1, and the last number is 1 only for the result-only request.
    const struct {
        const char* name;
        QVariantMap object;
        QStringList calls;
        PanelTab front;
    } cases[] = {
        {ZFDropTranslationNotification,
         request(&document, "heart", {{ZFStyleKey, 3}}),
         {"tTab:translation heart 3 0"},
         PanelTab::Trans},
        {ZFDropTranslationNotification,
         request(&document, "heart"),
         {"tTab:translation heart -1 0"},
         PanelTab::Trans},
        {ZFAutoTranslationNotification,
         request(&document, "heart"),
         {"tTab:direction heart 6"},
         PanelTab::Trans},
        {ZFAutoTranslationNotification,
         request(&document, "心臓"),
         {"tTab:direction 心臓 7"},
         PanelTab::Trans},
        {ZFEtoJTranslationNotification,
         request(&document, "心臓"),
         {"tTab:direction 心臓 6"},
         PanelTab::Trans},
        {ZFJtoETranslationNotification,
         request(&document, "heart"),
         {"tTab:direction heart 7"},
         PanelTab::Trans},
        {ZFResultOnlyTranslationNotification,
         request(&document, "heart", {{ZFStyleKey, 2}}),
         {"tTab:translation heart 2 1"},
         PanelTab::Trans},
        {ZFAutoTextTranslationNotification,
         request(&document, "心臓"),
         {"eTab:source 心臓 J"},
         PanelTab::Texttrans},
        {ZFEtoJTextTranslationNotification,
         request(&document, "心臓"),
         {"eTab:source 心臓 E"},
         PanelTab::Texttrans},
        {ZFJtoETextTranslationNotification,
         request(&document, "heart"),
         {"eTab:source heart J"},
         PanelTab::Texttrans},
        {ZFTranslationSearchNotification,
         request(&document, "heart"),
         {"wTab:site https://example.org/?q=QKQUERY", "wTab:search heart"},
         PanelTab::Search},
        {ZFRssNotification,
         request(&document, "https://example.org/rss"),
         {"rTab:connect https://example.org/rss"},
         PanelTab::Rss},
        {ZFAutoQuickTranslationNotification,
         request(&document, "heart"),
         {"qTab:source heart E"},
         PanelTab::Quick},
        {ZFEtoJQuickTranslationNotification,
         request(&document, "心臓"),
         {"qTab:source 心臓 E"},
         PanelTab::Quick},
        {ZFJtoEQuickTranslationNotification,
         request(&document, "heart"),
         {"qTab:source heart J"},
         PanelTab::Quick},
        {ZFPubMedSearchNotification,
         request(&document, "heart"),
         {"dTab:query heart"},
         PanelTab::Docu},
        {ZFExampleArchivesNotification,
         request(&document, "heart"),
         {"aTab:query heart"},
         PanelTab::Arch},
    };
    // Every case starts from segment 0, the dictionary tab, which is not the expected front tab of
    // any case. A request that failed to switch tabs would therefore be noticed, and the result
    // cannot be left over from the case before.
    for (const auto& c : cases) {
        controller.selectSegment(0);
        controller.selectMode();
        // Going back to segment 0 may record calls of its own; they are dropped here.
        take();
        zelkoPostNotification(c.name, c.object);
        EXPECT_EQ(take(), c.calls) << c.name;
        EXPECT_EQ(controller.selectedSegment(), controller.tabIndex(c.front)) << c.name;
        EXPECT_EQ(controller.frontTab(), c.front) << c.name;
    }

    // The direction request sets the menu and leaves the strip alone; the menu requests need no
    // parent.
    take();
    zelkoPostNotification(ZFSetDirectionNotification,
                          QVariantMap{{ZFParentKey, zfParent(&document)}, {ZFModeKey, 7}});
    // Without a mode in the request the menu is set to 0.
    zelkoPostNotification(ZFSetDirectionNotification,
                          QVariantMap{{ZFParentKey, zfParent(&document)}});
    zelkoPostNotification(ZFChangeDictNotification);
    // This request carries the bare name of a tab, not a map.
    zelkoPostNotification(ZFSlideTabNotification, QString(ZFRssTab));
    EXPECT_EQ(take(), QStringList({"menus:mode 7", "menus:mode 0", "menus:changeDict",
                                   "menus:slide zfRssTab"}));
    // The archive tab is what the last case of the loop left in front; none of these four requests
    // moved it.
    EXPECT_EQ(controller.frontTab(), PanelTab::Arch);
}

TEST_F(PanelController, HostLaidLookUpReportsEightOrNine) {
    int host = 0;
    // Kept as a reference because the list grows with each posted result; a copy taken here would
    // stay empty.
    QVariantList& results = watch(ZFDictResultNotification);
    ZelkoEiwaController controller;
    controller.initControllerHostLaid(kFrame, &host, nullptr, "ZMCache2008");
    // The first dictionary is not ticked, so no look-up below may ask it, although it comes first
    // in the list.
    record_.dictionaries = {dictionaryItem("Skipped", false), dictionaryItem("First"),
                            dictionaryItem("Second")};
    // Empties the record before posting and returns only the calls of this one request, so the
    // steps do not mix. The answers and the selected dictionaries must be set in record_ before
    // each call.
    const auto lookUp = [&](const char* text) {
        take();
        zelkoPostNotification(ZFDictLookupNotification, request(&host, QString::fromUtf8(text)));
        return take();
    };

    // The first ticked dictionary fills the list: the second is not asked.
    record_.lookupAnswers = {1};
    EXPECT_EQ(lookUp("heart"),
              QStringList({"sTab:clear", "sTab:lookup heart First E", "sTab:row 0"}));
    // Hits in the second only; a query that starts Japanese is looked up as Japanese.
    record_.lookupAnswers = {-1, 0};
    const QStringList japanese = lookUp("心 heart");
    // Four calls mean that both dictionaries were asked: clear, First, Second, row 0. The answer
    // -1 makes the controller go on to the next dictionary, and 0 makes it stop.
    ASSERT_EQ(japanese.size(), 4);
    EXPECT_TRUE(japanese[1].endsWith("First J"));
    // Nothing found anywhere; then nothing ticked.
    record_.lookupAnswers = {};
    // Only the last call is compared, since the ticked dictionaries are asked before the list is
    // marked as having found nothing.
    EXPECT_EQ(lookUp("xyzzy").last(), "sTab:setUnfound");
    record_.selectedDict = 0;
    EXPECT_EQ(lookUp("heart"), QStringList({"sTab:clear", "sTab:setUnfound"}));
    // The outside dictionary browser takes the query.
    record_.selectedDict = 64;
    QByteArray outside;
    // Puts a recorder in place of the call that hands the query to the outside application.
    panelFactories().outsideApplet = [&outside](int, const QByteArray& query, bool) {
        outside = query;
    };
    lookUp("lung");
    EXPECT_EQ(outside, "lung");
    // A blank query is no look-up: nothing posted.
    EXPECT_EQ(lookUp(" \t "), QStringList({"sTab:clear"}));

    // One number for each look-up that took place, in order: "heart" 8, the mixed query 8, "xyzzy"
    // 9, nothing ticked 9, and "lung" 9, because a query handed to the outside browser also
    // reports 9. The blank query adds no sixth number.
    EXPECT_EQ(results, QVariantList({8, 8, 9, 9, 9}));
}

// The launcher shows the server-translation panel too (its "text translation" choice).
TEST_F(PanelController, HostLaidFormServesQuickServerTranslationLiteratureAndArchives) {
    int host = 0;
    ZelkoEiwaController controller;
    controller.initControllerHostLaid(kFrame, &host, nullptr, "ZMCache2008");
    take();
    zelkoPostNotification(ZFEtoJTextTranslationNotification, request(&host, "heart"));
    zelkoPostNotification(ZFEtoJQuickTranslationNotification, request(&host, "heart"));
    zelkoPostNotification(ZFPubMedSearchNotification, request(&host, "heart"));
    zelkoPostNotification(ZFExampleArchivesNotification, request(&host, "heart"));
    EXPECT_EQ(take(), QStringList({"eTab:source heart E", "qTab:source heart E", "dTab:query heart", "aTab:query heart"}));
    // Four panels were served, yet the selection did not move from segment 0.
    EXPECT_EQ(controller.selectedSegment(), 0);
}

TEST_F(PanelController, SearchFieldKeysActOnTheSelectedSegment) {
    int document = 0;
    ZelkoEiwaController controller;
    controller.initController(kFrame, &document, kAllTabs);
    record_.dictionaries = {dictionaryItem("Stedman")};
    controller.setSearchText("heart");
    // Selects the tab, enters its mode, drops the calls this caused and then presses Return. What
    // comes back is the work of the key alone. The key must report true for each tab, even for the
    // quick tab, where it calls nothing.
    const auto press = [&](PanelTab tab) {
        controller.selectSegment(controller.tabIndex(tab));
        controller.selectMode();
        take();
        EXPECT_TRUE(controller.insertNewline());
        return take();
    };
    // Only the first two calls are compared, because no answer was set for the look-up and what
    // follows depends on it.
    EXPECT_EQ(press(PanelTab::Dict).mid(0, 2),
              QStringList({"sTab:clear", "sTab:lookup heart Stedman E"}));
    EXPECT_EQ(press(PanelTab::Trans), QStringList({"tTab:direction heart 6"}));
    EXPECT_EQ(press(PanelTab::Search), QStringList({"wTab:site https://example.org/?q=QKQUERY", "wTab:search heart"}));
    EXPECT_EQ(press(PanelTab::Rss), QStringList({"rTab:connect heart"}));
    EXPECT_EQ(press(PanelTab::Quick), QStringList());

    // Emptying the field clears the look-up, web-search and RSS panels only.
    controller.controlTextDidChange(QString());
    // The quick tab, last in the presses above, is still selected here, so emptying the field
    // calls nothing.
    EXPECT_EQ(take(), QStringList());
    controller.selectSegment(controller.tabIndex(PanelTab::Rss));
    controller.controlTextDidChange(QString());
    EXPECT_EQ(take(), QStringList({"rTab:clear"}));

    // A text-size change repeats the look-up, keeping the selected row.
    controller.setSearchText("heart");
    controller.selectSegment(0);
    controller.selectMode();
    // The repeated look-up needs a hit, or there would be no row to select.
    record_.lookupAnswers = {0};
    take();
    zelkoPostNotification(ZFChangeSizeNotification, 12);
    // A new look-up ends with row 0, as in the first test of the file; row 3 shows that the repeat
    // does not fall back to the first row.
    EXPECT_EQ(take().last(), "sTab:row 3");
}

TEST_F(PanelController, ControllersShareOneSetOfProcessObjectsThatTheLastEnds) {
    // Starts from no controller at all. The counts below depend on it, so a controller leaked by
    // an earlier test would show here first.
    EXPECT_EQ(gCallCount, 0);
    auto first = std::make_unique<ZelkoEiwaController>();
    // Plain pointers, kept only to compare identity: a second controller must find these objects
    // and not make new ones. They no longer point to anything once the last controller is gone.
    ZelkoCommonModule* module = gZelkoCommonModule;
    ZFWPlistController* store = gZFWPlist;
    ASSERT_TRUE(module && store && gZelkoCommunication && gTranslationController2 &&
                gRSSSubscriber2 && gZelkoPath);
    EXPECT_TRUE(QFile::exists(store->thisPreference()));

    auto second = std::make_unique<ZelkoEiwaController>();
    EXPECT_EQ(gCallCount, 2);
    EXPECT_EQ(gZelkoCommonModule, module);
    EXPECT_EQ(gZFWPlist, store);
    // The look-up panels of both share one set of book objects, which ends with its last
    // holder; a later panel gets a new one.
    auto share = first->lookupShare();
    ASSERT_TRUE(share && share->engine() && share->plugin());
    EXPECT_EQ(second->lookupShare(), share);
    const std::weak_ptr<LookupPanelShare> ended = share;
    // This was the only strong hold. Both controllers are still alive, so the expired pointer
    // shows that they do not keep the share themselves.
    share.reset();
    EXPECT_TRUE(ended.expired());
    first.reset();
    EXPECT_EQ(gCallCount, 1);
    EXPECT_EQ(gZFWPlist, store);
    EXPECT_TRUE(gZelkoCommonModule && gZelkoCommunication && gTranslationController2 &&
                gRSSSubscriber2 && gZelkoPath);
    second.reset();
    EXPECT_EQ(gCallCount, 0);
    // One check for all five: it fails if a single pointer is still set. Each must be null so that
    // the next controller makes new objects.
    EXPECT_FALSE(gZelkoCommonModule || gZFWPlist || gZelkoCommunication ||
                 gTranslationController2 || gRSSSubscriber2);
    EXPECT_FALSE(gZelkoPath || gZelkoStyle);
}

TEST_F(PanelController, RegistriesTheHostLoadedOutliveTheLastController) {
    // Plays the host: module, paths and styles are made before any controller exists. The
    // controller must take them over as they are and leave them alone when it ends.
    gZelkoCommonModule = new ZelkoCommonModule();
    zelkoPathInitialize();
    zelkoPathLoadDictAndHelper(kZelkoMedicalPathPlist);
    zelkoStyleInitialize();
    {
        ZelkoEiwaController controller;
        EXPECT_EQ(gDictAndHelperPath, zelkoPathDictAndHelper());
        // The medical edition's preference file.
        EXPECT_TRUE(gZFWPlist->thisPreference().endsWith("jp.orvantide.Hesperon_Medical.plist"));
    }
    EXPECT_TRUE(gZelkoCommonModule && gZelkoPath && gZelkoStyle);
    EXPECT_EQ(gZFWPlist, nullptr);  // made by the panels: ended with them
    // The host's objects are ended here in the reverse of the order in which they were made. The
    // pointer and the path text are cleared by hand because they are globals and would otherwise
    // reach the next test.
    zelkoStyleTerminate();
    zelkoPathTerminate();
    delete gZelkoCommonModule;
    gZelkoCommonModule = nullptr;
    gDictAndHelperPath.clear();
}

TEST_F(PanelController, EngineFilesGoToAPrivateFolderWhenTheCacheCannotBeMade) {
    {
        // The block ends this controller before its folder is taken away below.
        ZelkoEiwaController controller;
        const QString source = controller.enginePaths().sourcePath;
        EXPECT_TRUE(source.startsWith(homePath("Library/Preferences/Orvantide/Cache/ZM/"))) << source.toStdString();
    }
    // ~/Library is a file: no cache folder can be made under it.
    QFile blocker(homePath("Library"));
    QDir(homePath("Library")).removeRecursively();
    // Creates the plain file in place of the folder. Making a folder under a file fails for every
    // user, even one whom permission bits would not stop.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ZelkoEiwaController controller;
    const QString runtime = QString::fromStdString(platform::runtimeDirectory().string());
    EXPECT_EQ(controller.enginePaths().sourcePath, runtime + "/panels/SourceFile.txt");
    EXPECT_EQ(controller.enginePaths().resultPath, runtime + "/panels/ResultFile.plist");
    // The mask picks the read and write permissions of the group and of others; 0 means that none
    // of them is granted.
    EXPECT_EQ(QFileInfo(runtime + "/panels").permissions() &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              0);
}

TEST_F(PanelController, TheLauncherHidesTheQuickTransportButtonAndTakesTheSavedLayout) {
    int host = 0;
    {
        ZelkoEiwaController controller;  // the test program has no signature: the launcher's flags
        controller.initControllerHostLaid(kFrame, &host, nullptr, "ZMCache2008");
        EXPECT_TRUE(controller.quickTransButtonHide());
        EXPECT_TRUE(controller.quickTransUpDown());
        // Changes the saved layout while this controller lives. The block then ends it, and the
        // store with it, so the next controller has to read the value from the file.
        ASSERT_TRUE(gZFWPlist->setEntry(ZFWTransTabKey, ZFWTransTabModeItem, 1));
    }
    ZelkoEiwaController controller;
    controller.initControllerHostLaid(kFrame, &host, nullptr, "ZMCache2008");
    // Nothing was saved for the first controller and it answered true; the saved mode 1 turns the
    // answer to false.
    EXPECT_FALSE(controller.quickTransUpDown());
}

TEST_F(PanelController, NotesForAPlayerAreUTF8WithAMarkUnderACleanName) {
    const QString folder = homePath("player/Orvantide/Medical");
    // The colon in the name becomes a blank, so the note is read back from "Heart rate.txt". Only
    // the file name is changed, not the folders before it.
    ASSERT_TRUE(ZelkoEiwaController::iPodWriteToFile(folder + "/Heart:rate.txt",
                                                     QStringLiteral("心拍数 heart rate")));
    QFile note(folder + "/Heart rate.txt");
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    // The file must start with the three bytes of the UTF-8 byte order mark, followed by the text
    // with nothing added.
    EXPECT_EQ(note.readAll(),
              QByteArray("\xEF\xBB\xBF") + QStringLiteral("心拍数 heart rate").toUtf8());
    // A folder that cannot be made: nothing written.
    QFile blocker(homePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a plain file, so its folder cannot be made and the call must return
    // false.
    EXPECT_FALSE(ZelkoEiwaController::iPodWriteToFile(homePath("file/notes/a.txt"), "x"));
}

TEST(PanelHost, TheBundleSignatureNamesTheApplet) {
    const struct {
        const char* signature;
        int applet;
    } cases[] = {{"zZM8", 6},  {"mZM8", 6}, {"zUD8", 4}, {"mUD8", 4}, {"zTM8", 3},
                 {"mTM8", 3},  {"zIP8", 5}, {"zTE8", 1}, {"mTE8", 1}, {"zSB8", 17},
                 {"mSB8", 17}, {"zUV8", 9}, {"", 9}};
    // The second argument is the applet to fall back on. The first eleven signatures give numbers
    // of their own, different from the 9 passed in; the last two must give 9 back.
    for (const auto& c : cases)
        EXPECT_EQ(ZelkoEiwaController::appletForSignature(c.signature, 9), c.applet) << c.signature;
}
