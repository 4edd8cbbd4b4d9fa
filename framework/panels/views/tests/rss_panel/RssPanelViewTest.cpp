// The RSS panel's window with a feed served on 127.0.0.1, and the RSS, search and translation
// preference tabs; each is saved as a picture.
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/QKRSSControllerBase.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/views/R_ControllerView.h"
#include "framework/panels/views/ZEFWebView.h"
#include "framework/panels/views/ZFWPrefController.h"
#include "framework/panels/views/ZFWRssTabView.h"
#include "framework/panels/views/ZFWSearchTabView.h"
#include "framework/panels/views/ZFWTransTabView.h"
#include "framework/panels/views/tests/SearchPanelsTestSupport.h"
#include "framework/services/PanelServices.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/tests/LocalHttpServer.h"
#include "platform/testing/support/WebPageWaits.h"
#include "platform/testing/support/WindowPictures.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineSettings>

using namespace panelstest;

namespace {

// Tests the RSS panel against a feed served by a local server, and the preference tabs against the
// stored settings. The fixture replaces the URL opener and the alert presenter with lambdas that
// record what they are given, so no browser or dialog is needed. One test follows a feed from
// loading through subscribing to a clicked link; the other fills the subscriber and the settings
// first and then expects the tabs to show them. Both work on global objects that panel and
// preferences share.
const QByteArray kFeed = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Cardiology Digest</title><link>http://cardio.example/</link>
  <item><title>&amp;lt;script&amp;gt;alert(1)&amp;lt;/script&amp;gt; Statins revisited</title><link>http://cardio.example/1</link>
    <description>A review of forty trials &amp;amp; their end points.</description>
    <pubDate>Mon, 02 Mar 2026 10:00:00 GMT</pubDate></item>
  <item><title>Heart failure clinics</title><link>http://127.0.0.1:9/cardio/2</link>
    <description>Nurse-led follow-up halves readmissions.</description>
    <pubDate>Tue, 03 Mar 2026 09:30:00 GMT</pubDate></item>
  <item><title>Atrial fibrillation screening</title><link>http://cardio.example/3</link>
    <pubDate>Wed, 04 Mar 2026 08:15:00 GMT</pubDate></item>
</channel></rss>)";

// Fixture with a controller of two tabs, dictionary and RSS. `panel` belongs to the controller and
// is valid until TearDown resets it.
class RssPanelView : public SearchPanelsTest {
protected:
    void SetUp() override {
        SearchPanelsTest::SetUp();
        installPanelViews();
        setURLOpener([this](const QString& url) { opened << url; });
        setAlertPresenter([this](const QString& header, const QString&, const QString&) { alerts << header; });
        server = std::make_unique<LocalHttpServer>();
        // The feed is in place before a test can ask for it.
        server->serve("/cardio.rss", kFeed, "application/rss+xml");
        loadPaths();
        controller = std::make_unique<ZelkoEiwaController>();
        controller->initController(QRect(0, 0, 560, 460), &target, {ZFDictTab, ZFRssTab});
        panel = dynamic_cast<R_ControllerView*>(controller->panel(PanelTab::Rss));
        ASSERT_TRUE(panel);
    }
    void TearDown() override {
        // The controller goes before the server, so the panel does not outlive the address it
        // loads from.
        controller.reset();
        server.reset();
        // The recorders hold `this`, so they must be taken out before the fixture is destroyed.
        setURLOpener({});
        setAlertPresenter({});
        SearchPanelsTest::TearDown();
    }
    QString pageText() { return testsupport::pageTextOnceShown(*panel->rssView()->page()); }

    // Only the address is used, as the identity of the host's document.
    int target = 0;
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<ZelkoEiwaController> controller;
    R_ControllerView* panel = nullptr;
    QStringList opened;
    QStringList alerts;
};

}  // namespace

TEST_F(RssPanelView, AFeedIsShownAsItsPageWithTheFeedTextAsText) {
    // The panel sits in the window's tab view: the window is shown with the RSS segment.
    auto* view = qobject_cast<QWidget*>(controller->mainView());
    ASSERT_TRUE(view);
    // Segments count from 0 in the order of the tabs given in SetUp, so 1 is RSS.
    controller->selectSegment(1);
    controller->selectMode();
    view->resize(560, 460);
    view->show();
    EXPECT_FALSE(panel->addButton()->isEnabled());
    panel->connectURLString(server->url("/cardio.rss"));
    // Both conditions are needed: the feed must have been recognised and the loading must be over
    // before the page is examined.
    ASSERT_TRUE(testsupport::spinUntil([&] { return panel->isRDF() && !panel->loading(); }, 60000));
    // The view shows a page made from the feed, under a file name of its own, and not the served
    // address.
    EXPECT_TRUE(panel->rssView()->url().fileName().startsWith("J_"));
    const QString text = pageText();
    // The title is escaped twice in the feed. Reading the XML removes one level and leaves
    // &lt;script&gt;, which the page must display as the characters <script> and not take for an
    // element.
    EXPECT_TRUE(text.contains("<script>alert(1)</script> Statins revisited")) << text.toStdString();
    EXPECT_TRUE(text.contains("Heart failure clinics"));
    EXPECT_TRUE(panel->addButton()->isEnabled());
    EXPECT_TRUE(panel->modeButton(1)->isEnabled());

    // Subscribing adds the site once; the second time is refused with the alert.
    panel->addButton()->click();
    ASSERT_TRUE(gRSSSubscriber2);
    EXPECT_EQ(gRSSSubscriber2->count(), 1u);
    panel->addButton()->click();
    // Exactly one alert in total, so the first click raised none and the second was answered.
    EXPECT_EQ(alerts, QStringList{"RSS Already Bookmark Header"});

    // Pages from the web run no scripts or plug-ins here.
    for (const auto attribute : {QWebEngineSettings::JavascriptEnabled, QWebEngineSettings::PluginsEnabled,
                                 QWebEngineSettings::LocalContentCanAccessRemoteUrls})
        EXPECT_FALSE(panel->rssView()->settings()->testAttribute(attribute)) << attribute;

    // An ordinary link goes to the chosen browser; the feed page stays.
    const QUrl page = panel->rssView()->url();
    // Ignore keeps the view from following the link; the address goes to the opener instead.
    EXPECT_EQ(panel->decidePolicy("http://127.0.0.1:9/cardio/2", false), R_Controller::Policy::Ignore);
    // The opener need not have been called by the time decidePolicy() returns, hence the wait.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !opened.isEmpty(); }, 30000));
    EXPECT_EQ(opened, QStringList{"http://127.0.0.1:9/cardio/2"});
    EXPECT_EQ(panel->rssView()->url(), page);
    // The page is drawn a moment after it has loaded: the picture waits for its first ink.
    const auto drawn = [&] {
        // Looks at every fourth pixel in both directions, one in sixteen, and takes a lightness
        // below 200 as ink. An empty light page therefore gives false and is grabbed again.
        const QImage image = panel->rssView()->grab().toImage();
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                if (image.pixelColor(x, y).lightness() < 200) return true;
        return false;
    };
    EXPECT_TRUE(testsupport::spinUntil(drawn, 30000));
    EXPECT_FALSE(testsupport::saveWindowPicture(*view, "rss_panel").empty());
}

TEST_F(RssPanelView, ThePreferenceTabsShowTheirSettings) {
    for (const char* name : {"cardio", "oncology", "neurology"}) {
        platform::PlistValue site;
        site[kNewsURLKey] = std::string("http://") + name + ".example/rss";
        site[kNewsSiteNameKey] = std::string(name) + " news";
        site[kNewsXMLFileNameKey] = std::string(name) + ".wts7";
        // Only "oncology" begins with an "o", so it gets mode 1 and the other two get 0.
        site[kNewsTransModeKey] = std::int64_t(name[0] == 'o' ? 1 : 0);
        ASSERT_TRUE(gRSSSubscriber2->addSite(site));
    }
    // The settings are stored before the preference controller is created, so the tabs have them
    // when they are built.
    gZFWPlist->setEntry(ZFWRssTabKey, ZFWRssTabIntervalItem, std::int64_t(3));
    gZFWPlist->setEntry(ZFWRssTabKey, ZFWRssTabRangeItem, true);
    ZFWPrefController preferences(controller.get());
    auto* rss = static_cast<ZFWRssTabView*>(preferences.rssTabView());
    EXPECT_EQ(rss->listBookmark()->model()->rowCount(), 3);
    EXPECT_EQ(rss->popupInterval()->currentData().toInt(), 3);
    // The stored 3 is a choice in the popup, not an amount of time: it stands for 3600 seconds,
    // and the subscriber gives them in milliseconds.
    EXPECT_EQ(gRSSSubscriber2->timerInterval(), 3600 * 1000);
    EXPECT_TRUE(rss->radioRange(1)->isChecked());

    // The rename sheet changes the name, not the address.
    rss->listBookmark()->selectRow(1);
    // The sheet works on the selected row, so the selection comes first. Row 1 is "oncology", the
    // second site added.
    rss->clickedEdit();
    rss->editSite()->setText("Oncology weekly");
    // Ending the sheet with 1 accepts the new name.
    rss->endSheet(1);
    EXPECT_EQ(gRSSSubscriber2->getSiteAtIndex(1).stringAt(kNewsSiteNameKey), "Oncology weekly");
    EXPECT_EQ(gRSSSubscriber2->getSiteAtIndex(1).stringAt(kNewsURLKey), "http://oncology.example/rss");

    auto* trans = static_cast<ZFWTransTabView*>(preferences.transTabView());
    EXPECT_TRUE(trans->isQuickTrans());
    auto* search = static_cast<ZFWSearchTabView*>(preferences.searchTabView());
    EXPECT_TRUE(search->clickedColor(QColor(40, 120, 200)));
    // The colour is stored as fractions of 255 with six decimals: 40 / 255 = 0.156863, 120 / 255 =
    // 0.470588, 200 / 255 = 0.784314, and the opaque alpha is 1.
    EXPECT_EQ(gZFWPlist->objectForKey(ZFWSearchTabKey)->stringAt(ZFWSearchTabColorItem), "0.156863 0.470588 0.784314 1.000000");

    preferences.window()->show();
    for (const auto& [identifier, picture] : {std::pair{ZFWRssTabIdentifier, "pref_tab_rss"},
                                              {ZFWSearchTabIdentifier, "pref_tab_search"},
                                              {ZFWTransTabIdentifier, "pref_tab_translation"}}) {
        // One window serves the three tabs, so each has to be brought to the front before its
        // picture is taken.
        preferences.handlePref(identifier);
        testsupport::saveWindowPicture(*preferences.window(), picture);
    }
}
