// The RSS panel as a user meets it: a feed told by what it holds, a feed file named by its
// path, and addresses that give no feed said in the panel, the feed on screen staying usable.
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/QKRSSControllerBase.h"
#include "framework/panels/S_Controller.h"
#include "framework/panels/ZFWiPodController.h"
#include "framework/panels/views/R_ControllerView.h"
#include "framework/panels/views/ZEFWebView.h"
#include "framework/panels/views/tests/SearchPanelsTestSupport.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/PanelServices.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/tests/LocalHttpServer.h"
#include "platform/MacJapanese.h"
#include "platform/testing/support/FileBytes.h"
#include "platform/testing/support/WebPageWaits.h"
#include "platform/testing/support/WindowPictures.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QToolButton>

#include <csignal>

using namespace panelstest;

namespace {

const QByteArray kNephrologyFeed = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Nephrology Notes</title><link>http://kidney.example/</link>
  <item><title>Dialysis at home</title><link>http://kidney.example/1</link>
    <pubDate>Mon, 02 Mar 2026 10:00:00 GMT</pubDate></item>
</channel></rss>)";

class PanelUserRoads : public SearchPanelsTest {
protected:
    void SetUp() override {
        SearchPanelsTest::SetUp();
        installPanelViews();
        setURLOpener([this](const QString& url) { opened << url; });
        setAlertPresenter([this](const QString& header, const QString&, const QString&) { alerts << header; });
        server = std::make_unique<LocalHttpServer>();
        loadPaths();
        controller = std::make_unique<ZelkoEiwaController>();
        controller->initController(QRect(0, 0, 560, 460), &target, {ZFDictTab, ZFRssTab});
        panel = dynamic_cast<R_ControllerView*>(controller->panel(PanelTab::Rss));
        ASSERT_TRUE(panel);
        view = qobject_cast<QWidget*>(controller->mainView());
        controller->selectSegment(1);
        controller->selectMode();
        view->resize(560, 460);
        view->show();
    }
    void TearDown() override {
        controller.reset();
        server.reset();
        setURLOpener({});
        setAlertPresenter({});
        SearchPanelsTest::TearDown();
    }
    bool feedShown() { return panel->isRDF() && !panel->loading(); }
    bool messageShown() { return panel->messageLabel()->isVisible() && !panel->loading(); }

    int target = 0;
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<ZelkoEiwaController> controller;
    R_ControllerView* panel = nullptr;
    QWidget* view = nullptr;
    QStringList opened;
    QStringList alerts;
};

}  // namespace

// A feed is a feed by what it holds: an address without a telling ending, served as plain
// bytes, and a file named by its plain path both become feed pages.
TEST_F(PanelUserRoads, AFeedIsToldByItsContentAndAPathNamesAFeedFile) {
    server->serve("/news", kNephrologyFeed, "application/octet-stream");
    panel->connectURLString(server->url("/news"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return feedShown() || messageShown(); }, 60000));
    EXPECT_TRUE(panel->isRDF()) << panel->message().toStdString();
    EXPECT_TRUE(panel->message().isEmpty());

    QTemporaryDir dir;
    const QString file = dir.path() + "/digest";
    testsupport::writeAll(file, kNephrologyFeed);
    panel->connectURLString("about:blank");
    ASSERT_TRUE(testsupport::spinUntil([&] { return !panel->isRDF() && !panel->loading(); }, 30000));
    panel->connectURLString(file);
    ASSERT_TRUE(testsupport::spinUntil([&] { return feedShown() || messageShown(); }, 60000));
    EXPECT_TRUE(panel->isRDF()) << panel->message().toStdString();
    EXPECT_TRUE(panel->addButton()->isEnabled());
}

// Addresses that give no feed page are said in the panel; the feed on screen stays, with its
// buttons.
TEST_F(PanelUserRoads, AddressesThatGiveNoFeedAreSaidInThePanel) {
    server->serve("/nephro.rss", kNephrologyFeed, "application/rss+xml");
    server->serve("/article.html", "<html><body><p>Not a feed.<br></p></body></html>", "text/html");
    server->serve("/empty.xml", "<rss version=\"2.0\"><channel><title>Quiet</title></channel></rss>", "text/xml");
    panel->connectURLString(server->url("/nephro.rss"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return feedShown(); }, 60000));
    // Counted as shown only once it is: the end of the load the panel took over (the feed's own
    // address, read first) is not the end of the feed page's.
    ASSERT_TRUE(testsupport::pageTextOnceShown(*panel->rssView()->page()).contains("Dialysis at home"));

    struct Case {
        QString address;
        const char* key;
    } cases[] = {
        {server->url("/missing.rss"), "RSSCannotRead"},
        {server->url("/article.html"), "RSSNotAFeed"},
        {server->url("/empty.xml"), "Display_RSS Parse Error Alert Contents"},
        {QStringLiteral("/no/such/feed.xml"), "RSSNoSuchFile"},
    };
    for (const Case& c : cases) {
        // The text of the key with the address in its place.
        QString expected = hesperonLocalizedString(QLatin1String(c.key));
        expected.replace(QStringLiteral("%@"), c.address);
        panel->connectURLString(c.address);
        ASSERT_TRUE(testsupport::spinUntil(
            [&] { return messageShown() && panel->messageLabel()->text().startsWith(expected); }, 60000))
            << c.address.toStdString() << ": " << panel->messageLabel()->text().toStdString();
        // The feed is still on screen.
        EXPECT_TRUE(testsupport::pageTextOnceShown(*panel->rssView()->page()).contains("Dialysis at home"));
        EXPECT_TRUE(testsupport::spinUntil([&] { return panel->addButton()->isEnabled(); }, 10000)) << c.address.toStdString();
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(alerts.isEmpty());
    }
    EXPECT_FALSE(testsupport::saveWindowPicture(*view, "rss-panel-message").empty());

    // A feed shown again clears what was said.
    panel->connectURLString(server->url("/nephro.rss"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return feedShown() && !panel->messageLabel()->isVisible(); }, 60000));
}

// A feed page whose renderer dies comes back on screen, its buttons usable.
TEST_F(PanelUserRoads, AFeedPageWhoseRendererDiedIsShownAgain) {
    server->serve("/nephro.rss", kNephrologyFeed, "application/rss+xml");
    panel->connectURLString(server->url("/nephro.rss"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return feedShown(); }, 60000));
    ASSERT_TRUE(testsupport::pageTextOnceShown(*panel->rssView()->page()).contains("Dialysis at home"));
    const qint64 renderer = panel->rssView()->page()->renderProcessPid();
    ASSERT_GT(renderer, 0);
    ASSERT_EQ(::kill(pid_t(renderer), SIGKILL), 0);
    ASSERT_TRUE(testsupport::spinUntil([&] {
        const qint64 now = panel->rssView()->page()->renderProcessPid();
        return now > 0 && now != renderer && feedShown();
    }, 60000));
    EXPECT_TRUE(testsupport::pageTextOnceShown(*panel->rssView()->page()).contains("Dialysis at home"));
    EXPECT_TRUE(testsupport::spinUntil([&] { return panel->addButton()->isEnabled(); }, 30000));
}

// The look-up key of 50 bytes never cuts a double-byte character in two.
TEST_F(PanelUserRoads, TheLookupKeyKeepsWholeCharacters) {
    const auto sjis = [](const QString& text) {
        return QByteArray::fromStdString(
            platform::macjapanese::fromUtf8(text.toStdString(), platform::macjapanese::OnError::Replace).bytes);
    };
    struct Case {
        QString query;
        int bytes;
    } cases[] = {
        {QString(25, QChar(0x5FC3)), 50},                   // 25 double-byte characters: all of them
        {"a" + QString(25, QChar(0x5FC3)), 49},             // the 50th byte would start one: left out
        {"ab" + QString(30, QChar(0x5FC3)), 50},
        {QString(60, u'x'), 50},
        {QStringLiteral("heart"), 5},
    };
    for (const Case& c : cases) {
        const QByteArray key = S_Controller::lookupKey(sjis(c.query));
        EXPECT_EQ(key.size(), c.bytes) << c.query.toStdString();
        const QString back = QString::fromStdString(platform::macjapanese::toUtf8(key.toStdString()));
        EXPECT_TRUE(c.query.startsWith(back)) << back.toStdString();
    }
}

// The suite's web browser is not installed here: the panel does not offer it and hands the
// links of a feed to the user's browser, also where an earlier choice named the suite's.
TEST_F(PanelUserRoads, LinksGoToTheUsersBrowserWhereTheSuitesIsNotInstalled) {
    ASSERT_FALSE(R_Controller::browserAppletInstalled());
    for (const bool stored : {false, true}) {
        if (stored) {
            // A choice kept from an installation that had the suite's browser.
            panel->selectTransport(R_Controller::BrowserApplet);
            controller.reset();
            controller = std::make_unique<ZelkoEiwaController>();
            controller->initController(QRect(0, 0, 560, 460), &target, {ZFDictTab, ZFRssTab});
            panel = dynamic_cast<R_ControllerView*>(controller->panel(PanelTab::Rss));
            ASSERT_TRUE(panel);
        }
        EXPECT_EQ(panel->browserTag(), R_Controller::BrowserSafari) << stored;
        ASSERT_EQ(panel->transportButton()->count(), 1);
        EXPECT_EQ(panel->transportButton()->itemData(0).toInt(), R_Controller::BrowserSafari);
        EXPECT_EQ(panel->transportButton()->itemText(0), hesperonLocalizedString(QStringLiteral("UseSafari")));
    }
    // A link of a feed page that is no feed opens in the user's browser.
    server->serve("/article.html", "<html><body><p>An article.</p></body></html>", "text/html");
    const QString link = server->url("/article.html");
    EXPECT_EQ(panel->decidePolicy(link, false), R_Controller::Policy::Ignore);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !opened.isEmpty(); }, 60000));
    EXPECT_EQ(opened, QStringList{link});
}

// The feed on screen goes to a portable player's notes from the panel's own button, which
// waits for a feed page.
TEST_F(PanelUserRoads, TheShownFeedGoesToAPlayersNotesFromItsButton) {
    QToolButton* notes = panel->notesButton();
    ASSERT_TRUE(notes);
    EXPECT_FALSE(notes->text().isEmpty());
    EXPECT_FALSE(notes->isEnabled());
    server->serve("/nephro.rss", kNephrologyFeed, "application/rss+xml");
    panel->connectURLString(server->url("/nephro.rss"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return feedShown(); }, 60000));
    ASSERT_TRUE(testsupport::spinUntil([&] { return notes->isEnabled(); }, 10000));

    // A player mounted under the media folder, with its notes folder.
    QTemporaryDir dir;
    const QString player = dir.path() + "/media/PLAYER";
    QDir().mkpath(player + "/iPod_Control");
    QDir().mkpath(player + "/Notes");
    testsupport::writeAll(dir.path() + "/mounts", "/dev/sdb1 " + player.toUtf8() + " vfat rw 0 0\n");
    ZFWiPodController watcher(dir.path() + "/mounts", {dir.path() + "/media"});
    ZFWiPodController* const before = gZFWiPod;
    gZFWiPod = &watcher;
    notes->click();
    gZFWiPod = before;
    EXPECT_EQ(alerts, QStringList{"iPod Complete Header"});
    const QString site = player + "/Notes/" + (zelkoType() == 1 ? "Orvantide/Medical/MyRSS" : "Orvantide/Zelko/MyRSS") +
                         "/Nephrology Notes";
    EXPECT_EQ(QDir(site).entryList(QDir::Files), QStringList{"1. Dialysis at home.txt"});
}

// An item its feed gives no date keeps the date it was first seen at, fetch after fetch, and its
// page says that this is when it came; an item with a date shows its own.
TEST_F(PanelUserRoads, AnUndatedItemKeepsTheDateItWasFirstSeenAt) {
    server->serve("/ward.rss", R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Ward</title><link>http://ward.example/</link>
  <item><title>Visiting hours</title><link>http://ward.example/visit</link></item>
  <item><title>Clinic closed</title><link>http://ward.example/clinic</link>
    <pubDate>Mon, 02 Mar 2026 10:00:00 GMT</pubDate></item>
</channel></rss>)", "application/rss+xml");
    const auto datesAndMarks = [&] {
        std::vector<std::pair<double, bool>> out;
        if (const platform::PlistArray* items = panel->rssController().siteXML().arrayAt(kNewsItemsKey))
            for (const platform::PlistValue& item : *items) {
                const platform::PlistValue* d = item.find(kNewsDateKey);
                out.emplace_back(d ? d->date().unixSeconds : -1, item.booleanAt(kNewsDateFirstSeenKey).value_or(false));
            }
        return out;
    };
    panel->connectURLString(server->url("/ward.rss"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return feedShown(); }, 60000));
    const auto first = datesAndMarks();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0].second);   // newest first: the one first seen now
    EXPECT_FALSE(first[1].second);
    EXPECT_EQ(first[1].first, 1772445600);
    const QString page = testsupport::pageTextOnceShown(*panel->rssView()->page());
    const QString seen = hesperonLocalizedString(QStringLiteral("RSSDateFirstSeen")).section(QStringLiteral("%@"), 1).trimmed();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(page.count(seen), 1) << page.toStdString();

    // Fetched again later: the same dates.
    QElapsedTimer later;
    later.start();
    testsupport::spinUntil([&] { return later.elapsed() > 1100; }, 5000);
    panel->connectURLString("about:blank");
    ASSERT_TRUE(testsupport::spinUntil([&] { return !panel->isRDF() && !panel->loading(); }, 30000));
    panel->connectURLString(server->url("/ward.rss"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return feedShown(); }, 60000));
    EXPECT_EQ(datesAndMarks(), first);
}
