// The RSS panel's logic: what a response may do, the results it takes (by its view id), its
// alerts, subscribing, translating and the notes export.
#include "framework/panels/R_Controller.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/ZFWiPodController.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/PanelServices.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/ServiceNotifications.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"

#include "platform/testing/support/TempDir.h"
#include "platform/testing/support/TestApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Replaces the process-wide alert presenter while it lives and keeps header and contents; the
// third argument is dropped. The presenter captures this, so the destructor has to take it out
// again.
struct Alerts {
    std::vector<std::pair<QString, QString>> shown;  // header, contents
    Alerts() {
        setAlertPresenter([this](const QString& h, const QString& c, const QString&) { shown.emplace_back(h, c); });
    }
    ~Alerts() { setAlertPresenter({}); }
};

// Collects the addresses the panel hands to the outside browser, so a test can check them without
// opening one. It follows the same lifetime rule as Alerts.
struct Opened {
    QStringList urls;
    Opened() {
        setURLOpener([this](const QString& url) { urls << url; });
    }
    ~Opened() { setURLOpener({}); }
};

// Every test starts with an initialized panel whose view id is 7, so a notification with that id
// is meant for it and one with another id is not. The panel is declared after the preferences and
// is therefore destroyed before them.
class RSSPanelTest : public ::testing::Test {
protected:
    // The order matters: preferences and folders have to be in place before initialize, which
    // takes the browser choice from them, and the signal is connected first so that no page
    // request is missed.
    void SetUp() override {
        testsupport::testApplication<QCoreApplication>();
        savedApplet = ownedApplet;
        // The applet is a global that decides whether parse errors are shown, so the earlier value
        // is saved here and put back in TearDown.
        ownedApplet = ZELKO_APPLET_TE;
        QDir().mkpath(folder("rss"));
        QDir().mkpath(folder("cache"));
        plist = std::make_unique<ZFWPlistController>(folder("prefs.plist"));
        gZFWPlist = plist.get();
        panel.rssController().setFolders(folder("cache"), folder("rss"));
        connect();
        PanelSetup setup;
        setup.viewID = 7;
        panel.initialize(setup);
    }
    void TearDown() override {
        ownedApplet = savedApplet;
        // The global has to be cleared before the fixture's members, and with them the preferences
        // object, are destroyed.
        gZFWPlist = nullptr;
    }
    void connect() {
        QObject::connect(&panel, &R_Controller::loadPage, [this](const QString& url) { loaded << url; });
    }
    // Joins the name to the temporary folder without creating anything; some tests use it for
    // files, too.
    QString folder(const QString& name) const { return QString::fromStdString((dir / name.toStdString()).string()); }

    testsupport::TempDir dir;
    std::unique_ptr<ZFWPlistController> plist;
    R_Controller panel;
    QStringList loaded;
    int savedApplet = 0;
};

}  // namespace

TEST_F(RSSPanelTest, FeedsAreParsedAndWebLinksGoToTheChosenBrowser) {
    Opened opened;
    // Whatever the address ends with, the content decides: every address but the suite's own
    // pages is fetched first.
    struct Case {
        QString address;
        R_Controller::Policy policy;
        // Tells whether the decision has to start a download. Ignore alone does not show this: a
        // feed address and a mailto: address are both ignored, but only the first is fetched.
        bool parsing;
    };
    const Case cases[] = {
        {"http://127.0.0.1:9/feed", R_Controller::Policy::Ignore, true},
        {"http://127.0.0.1:9/x.rdf", R_Controller::Policy::Ignore, true},
        {"http://127.0.0.1:9/article", R_Controller::Policy::Ignore, true},
        {QUrl::fromLocalFile(hesperonResourcePath("Clear.html")).toString(), R_Controller::Policy::Use, false},
        {"about:blank", R_Controller::Policy::Use, false},
        {"mailto:someone@example.org", R_Controller::Policy::Ignore, false},
    };
    for (const Case& c : cases) {
        // The count is compared with its value just before the call, since downloads of earlier
        // cases may still be running.
        const std::size_t running = panel.rssController().downloadsRunning();
        EXPECT_EQ(panel.decidePolicy(c.address, false), c.policy) << c.address.toStdString();
        EXPECT_EQ(panel.rssController().downloadsRunning() > running, c.parsing) << c.address.toStdString();
    }
    // None of the six decisions may open the browser by itself, not even the one for mailto:.
    EXPECT_TRUE(opened.urls.isEmpty());
    // A link whose content is no feed goes to the chosen browser once that is known.
    zelkoPostNotification(NCNotRSSData2, QVariantMap{{RSS_SiteName2, "http://127.0.0.1:9/article"}, {"WTDocumentID", 7}});
    EXPECT_EQ(opened.urls, QStringList{"http://127.0.0.1:9/article"});
    EXPECT_TRUE(panel.message().isEmpty());
    // The downloads started by decidePolicy carry the panel's view id, which is how their results
    // find the way back to it.
    EXPECT_EQ(panel.rssController().docID(), 7);

    panel.connectURLString("feed://news.example/rss");
    panel.connectURLString("http://news.example/a b");
    // The feed scheme is replaced by http, and the space is percent-encoded rather than refused.
    EXPECT_EQ(loaded, (QStringList{"http://news.example/rss", "http://news.example/a%20b"}));

    // The browser choice is kept, and the next panel starts with it.
    panel.selectTransport(R_Controller::BrowserSafari);
    // The choice is stored as the number 0, in the RSS group of the preferences.
    EXPECT_EQ(plist->objectForKey(ZFWRssKey)->integerAt(ZFWUseBrowser), 0);
    R_Controller next;
    next.initialize({});
    EXPECT_EQ(next.browserTag(), R_Controller::BrowserSafari);
}

TEST_F(RSSPanelTest, ResultsOfOtherPanelsAreIgnoredAndParseErrorsFollowTheAlertRules) {
    Alerts alerts;
    // Keeps each change in order, so a missing or repeated signal shows up as well as a wrong
    // value.
    std::vector<bool> spinner;
    QObject::connect(&panel, &R_Controller::loadingChanged, [&](bool on) { spinner.push_back(on); });

    zelkoPostNotification(RSSParseFinishProcess2, QVariantMap{{RSSTargetURL2, "file:///other.html"}, {"WTDocumentID2", 8}});
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(spinner, std::vector<bool>{false});  // every finished parse stops the spinner
    // The three kinds of result name their id differently ("WTDocumentID2", "ID" and
    // "WTDocumentID"), and each has to be matched against view id 7.
    zelkoPostNotification(RSSParseFinishProcess2, QVariantMap{{RSSTargetURL2, "file:///mine.html"}, {"WTDocumentID2", 7}});
    zelkoPostNotification(RSSTranslateFinishProcess2, QVariantMap{{"ID", 7}, {"Result", "file:///translated.html"}});
    zelkoPostNotification(NCFinishPageTransWithDictionary2, QVariantMap{{"WTDocumentID", 7}, {"WTTargetFile", "/tmp/p.html"}});
    zelkoPostNotification(NCFinishPageTransWithDictionary2, QVariantMap{{"WTDocumentID", 3}, {"WTTargetFile", "/tmp/q.html"}});
    EXPECT_EQ(loaded, (QStringList{"file:///mine.html", "file:///translated.html", "file:///tmp/p.html"}));

    // Silent mode is off in each of these errors, so whether an alert appears depends on the id,
    // the skip flag and the applet alone.
    const auto parseError = [](int id) {
        zelkoPostNotification(NCRSSParseError2, QVariantMap{{RSS_AlertSilentMode2, false},
                                                            {RSS_SiteName2, "http://bad.example/"},
                                                            {"WTDocumentID", id}});
    };
    parseError(8);
    EXPECT_TRUE(alerts.shown.empty());
    panel.setAlertSkip(true);
    parseError(7);
    EXPECT_TRUE(alerts.shown.empty());
    // The skip works once: the suppressed error clears the flag, so the next identical error is
    // shown.
    EXPECT_FALSE(panel.isAlertSkip());
    parseError(7);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].first, "Display_RSS Parse Error Alert Header");
    EXPECT_TRUE(alerts.shown[0].second.contains("http://bad.example/"));
    // The launcher never shows it.
    ownedApplet = ZELKO_APPLET_ZM;
    parseError(7);
    // The count is still 1 although id and flag would allow the alert, so the applet alone held it
    // back.
    EXPECT_EQ(alerts.shown.size(), 1u);
}

TEST_F(RSSPanelTest, ButtonsFollowTheShownPage) {
    panel.setCanProvideSource(true);
    // Before a feed page is loaded the mode button is off, while transport does not depend on one.
    EXPECT_FALSE(panel.buttons().mode);
    EXPECT_TRUE(panel.buttons().transport);
    // The counter's address doubles as the observer's key, so it has to be removed before the
    // variable goes out of scope.
    int results = 0;
    ZelkoNotificationCenter::defaultCenter().addObserver(&results, ZFRssResultNotification,
                                                         [&](const ZelkoNotification&) { ++results; });
    // A page the reader built is a feed page once loaded.
    panel.rssController().setRequest("http://ward.example/rss", 7, true);
    ASSERT_TRUE(panel.rssController().displayRSSData(
        "<rss><channel><title>W</title><link>http://ward.example/</link><item><title>a</title><link>http://ward.example/a</link>"
        "</item></channel></rss>"));
    // The steps build on each other: setRequest supplies address and id, displayRSSData fills the
    // store, and makeParsedHTML writes the page and adds it to xmlArray, where back() finds it.
    panel.rssController().makeParsedHTML();
    const QString page = panel.rssController().xmlArray().back().first;
    panel.provisionalLoadStarted(page, true);
    panel.frameFinished(true);
    EXPECT_TRUE(panel.isRDF());
    EXPECT_TRUE(panel.buttons().mode && panel.buttons().add);
    panel.provisionalLoadStarted("file:///elsewhere.html", true);
    panel.frameFinished(true);
    EXPECT_FALSE(panel.isRDF());
    EXPECT_FALSE(panel.buttons().add);
    // One result notification per finished load, whether or not the page is a feed.
    EXPECT_EQ(results, 2);
    ZelkoNotificationCenter::defaultCenter().removeObserver(&results);
}

TEST_F(RSSPanelTest, SubscribesOnceAndTranslatesStoresInTheFeedModesOnly) {
    Alerts alerts;
    RSSSubscriber2 subscriber(folder("rss"));
    gRSSSubscriber2 = &subscriber;
    panel.rssController().setRequest("http://ward.example/rss", 7, true);
    ASSERT_TRUE(panel.rssController().displayRSSData(
        "<rss><channel><title>W</title><link>http://ward.example/</link><item><title>a</title><link>http://ward.example/a</link>"
        "</item></channel></rss>"));
    panel.doAdd();
    // The first add stores the shown feed without a word; the second finds the same address,
    // leaves the count at 1 and says so in an alert.
    EXPECT_EQ(subscriber.count(), 1u);
    EXPECT_TRUE(alerts.shown.empty());
    panel.doAdd();
    EXPECT_EQ(subscriber.count(), 1u);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].first, "RSS Already Bookmark Header");

    TranslationController2 translation;
    translation.setTranslationCachePath(folder("cache"));
    translation.setTranslationRSSPath(folder("rss"));
    gTranslationController2 = &translation;
    // Set before the translation is asked for, because it has to arrive in the parameters as the 1
    // checked below.
    subscriber.setForceTranslate(true);
    panel.setURL("http://ward.example/rss");
    panel.doTranslateRSS(7, "/nowhere.wts7", 0);
    ASSERT_EQ(alerts.shown.size(), 2u);
    // A store file that does not exist ends in an alert instead of a translation.
    EXPECT_EQ(alerts.shown[1].first, "HTML Alert Header");
    // This path comes from the subscription made by doAdd above, so the file exists and the second
    // request can go through.
    const QString store = QString::fromStdString(subscriber.getSiteAtIndex(0).stringAt(kNewsDataFilePathKey).value());
    panel.doTranslateRSS(8, store, 2);
    const platform::PlistValue& param = translation.translationParamData();
    // The 8 is the mode passed to doTranslateRSS. The 7 in the next two checks is the panel's view
    // id, once as a number and once as text, and not the mode of the failed call.
    EXPECT_EQ(param.integerAt(WTTranslationMode2), 8);
    EXPECT_EQ(param.integerAt(WTDocumentID2), 7);
    EXPECT_EQ(param.stringAt(WTSender2), "7");
    EXPECT_EQ(param.integerAt(WTRSSForceTranslate2), 1);
    EXPECT_EQ(param.stringAt(WTSourceFile2), store.toStdString());
    gTranslationController2 = nullptr;
    gRSSSubscriber2 = nullptr;
}

TEST_F(RSSPanelTest, NotesAreExportedIntoTheSitesOwnFolder) {
    Alerts alerts;
    // No player mounted.
    QFile mounts(folder("mounts"));
    // Opening for writing creates an empty mount table, so the watcher has a file to read but no
    // player in it.
    ASSERT_TRUE(mounts.open(QIODevice::WriteOnly));
    mounts.close();
    ZFWiPodController watcher(folder("mounts"), {folder("media")});
    gZFWiPod = &watcher;
    panel.rssiPodOut();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].first, "iPod NotFound Header");

    const QString player = folder("media/PLAYER");
    // The player is a folder under the watched media folder, laid out with iPod_Control and Notes
    // before the mount table names it.
    QDir().mkpath(player + "/iPod_Control");
    QDir().mkpath(player + "/Notes");
    ASSERT_TRUE(mounts.open(QIODevice::WriteOnly));
    // The line has the usual mount table fields: device, mount point, file system, options and two
    // numbers. The watcher is not recreated, so the export has to take notice of the changed
    // table.
    mounts.write(("/dev/sdb1 " + player.toUtf8() + " vfat rw 0 0\n"));
    mounts.close();

    // The shown feed's store is read afresh from its file: 25 items of a site whose name tries
    // to leave its folder.
    panel.rssController().setRequest("http://x.example/rss", 7, true);
    ASSERT_TRUE(panel.rssController().displayRSSData(
        "<rss><channel><title>x</title><link>http://x.example/</link><item><title>t</title><link>http://x.example/t</link>"
        "</item></channel></rss>"));
    const std::string storePath = panel.rssController().siteXML().stringAt(kNewsDataFilePathKey).value();
    platform::PlistValue store = panel.rssController().siteXML();
    // Used as a path this name would lead out of MyRSS; with the slash replaced by a space it
    // becomes the single folder ".. x".
    store[kNewsSiteNameKey] = "../x";
    platform::PlistArray items;
    // With 25 items the numbers need two digits, so the first note must begin with "01" and not
    // "1".
    for (int i = 1; i <= 25; ++i) {
        platform::PlistValue item;
        item[kNewsTitleKey] = QString("Item %1").arg(i).toStdString();
        items.push_back(item);
    }
    items[0][kNewsTitleKey] = "Dose: 5/day";
    items[0][kNewsTranslatedTitleKey] = "Ryo";
    items[0][kNewsDescriptionKey] = "Twice";
    items[0][kNewsTranslatedDescriptionKey] = "Nikai";
    store[kNewsItemsKey] = items;
    // The controller's own copy still has one item titled "t", so 25 notes can only come from this
    // file.
    platform::writePlistFile(storePath, store);

    const QString myRSS = player + "/Notes/" + (zelkoType() == 1 ? "Orvantide/Medical/MyRSS" : "Orvantide/Zelko/MyRSS");
    const QString site = myRSS + "/.. x";
    ASSERT_TRUE(QDir().mkpath(site));
    // One stale note lies inside the site's folder and two files lie outside it. The export may
    // clear the first but must leave the others alone.
    for (const QString& path : {site + "/old.txt", myRSS + "/keep.txt", player + "/Notes/x"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    panel.rssiPodOut();
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].first, "iPod Complete Header");

    const QStringList notes = QDir(site).entryList(QDir::Files, QDir::Name);
    // Exactly 25 files also means that old.txt is gone.
    ASSERT_EQ(notes.size(), 25);
    // The colon and the slash each become a space; the colon was already followed by one, hence
    // the two spaces after "Dose".
    EXPECT_EQ(notes.front(), "01. Dose  5 day.txt");
    EXPECT_EQ(notes.back(), "25. Item 25.txt");
    EXPECT_TRUE(QFile::exists(myRSS + "/keep.txt"));
    EXPECT_TRUE(QFile::exists(player + "/Notes/x"));
    QFile first(site + "/01. Dose  5 day.txt");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // The note starts with a UTF-8 byte order mark and ends its lines with a carriage return:
    // title, translated title, an empty line, description, translated description. The literal is
    // split after \xBF because the D of "Dose" is a hex digit and would be read as part of the
    // escape.
    EXPECT_EQ(first.readAll(), QByteArray("\xEF\xBB\xBF" "Dose: 5/day\rRyo\r\rTwice\rNikai"));
    gZFWiPod = nullptr;
}

TEST(RSSNotesTest, NamesAndFolders) {
    // The number is padded to the digits of the count, not of the position: 1 of 9 stays "1", 1 of
    // 100 becomes "001" and 3 of 25 becomes "03".
    const std::tuple<int, int, const char*, const char*> names[] = {
        {1, 9, "a", "1. a.txt"},
        {9, 9, "a", "9. a.txt"},
        {1, 100, "a", "001. a.txt"},
        {100, 100, "a", "100. a.txt"},
        {3, 25, "x:y/z", "03. x y z.txt"},
    };
    for (const auto& [position, count, title, name] : names)
        EXPECT_EQ(R_Controller::noteFileName(position, count, title), name) << title;
    // Slashes and tabs become spaces, so the result is one path component: "a/../../b" gives "a ..
    // .. b". An empty name and a bare ".." have no usable form and fall back to "RSS".
    const std::pair<const char*, const char*> sites[] = {
        {"../x", ".. x"}, {"..", "RSS"}, {"", "RSS"}, {"a/../../b", "a .. .. b"}, {"tab\tname", "tab name"},
        {"Medical News", "Medical News"},
    };
    for (const auto& [site, component] : sites)
        EXPECT_EQ(R_Controller::notesFolder("/N", site, 1),
                  QString("/N/Orvantide/Medical/MyRSS/") + component)
            << site;
    // The last argument picks the branch of the tree: 1 gives Medical in the cases above and 0
    // gives Zelko.
    EXPECT_EQ(R_Controller::notesFolder("/N", "s", 0), "/N/Orvantide/Zelko/MyRSS/s");
}
