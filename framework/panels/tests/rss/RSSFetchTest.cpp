// The feed reader over HTTP (a server on 127.0.0.1), its pages and their templates.
#include "framework/panels/QKDownloadFile.h"
#include "framework/panels/QKRSSControllerBase.h"

#include "framework/services/FrameworkResources.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/ServiceNotifications.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/tests/LocalHttpServer.h"

#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TempDir.h"
#include "platform/testing/support/TestApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The titles are escaped twice: &amp;amp; reaches the reader as &amp; once the XML is decoded and
// must end as a plain &, while &#8217; must end as an ASCII apostrophe. The older item stands
// first, so the expected newest-first order cannot come from copying document order.
const QByteArray kWardRSS2 = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Ward Notes</title><link>http://ward.example/</link>
  <item><title>Rounds &amp;amp; rota</title><link>http://ward.example/1</link>
    <description>Morning rounds</description><pubDate>Mon, 02 Mar 2026 10:00:00 GMT</pubDate></item>
  <item><title>Nurse&amp;#8217;s log</title><link>http://ward.example/2</link>
    <pubDate>Tue, 03 Mar 2026 10:00:00 GMT</pubDate></item>
</channel></rss>)";

// It holds the same titles and links as the RSS 2.0 sample, but the items stand beside the channel
// instead of inside it and the dates are in dc:date. A test compares the items of both, so a
// change to a title or link here has to be made there too.
const QByteArray kWardRSS1 = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/"
         xmlns:dc="http://purl.org/dc/elements/1.1/">
  <channel rdf:about="http://ward.example/"><title>Ward Notes</title><link>http://ward.example/</link></channel>
  <item rdf:about="http://ward.example/1"><title>Rounds &amp;amp; rota</title><link>http://ward.example/1</link>
    <description>Morning rounds</description><dc:date>2026-03-02T10:00:00+00:00</dc:date></item>
  <item rdf:about="http://ward.example/2"><title>Nurse&amp;#8217;s log</title><link>http://ward.example/2</link>
    <dc:date>2026-03-03T10:00:00+00:00</dc:date></item>
</rdf:RDF>)";

QByteArray feedTitled(const QString& site, const QString& item) {
    return QString("<rss><channel><title>%1</title><link>http://%1.example/</link>"
                   "<item><title>%2</title><link>http://%1.example/x</link></item></channel></rss>")
        .arg(site, item)
        .toUtf8();
}

// The machine may be loaded: the limit is generous and the wait ends as soon as the condition
// holds.
bool waitUntil(const std::function<bool()>& condition) { return testsupport::spinUntil(condition, 60000); }

// Records the reader's three outcomes in the order they are posted. The observers capture this, so
// an instance has to stay where it was constructed.
struct Notes {
    std::vector<std::pair<QString, QVariantMap>> seen;
    Notes() {
        // A notification whose object is no map is still recorded, with an empty map, because
        // toMap() then returns one.
        for (const char* name : {NCNotRSSData2, NCRSSParseError2, RSSParseFinishProcess2})
            ZelkoNotificationCenter::defaultCenter().addObserver(
                this, name, [this](const ZelkoNotification& n) { seen.emplace_back(n.name, n.object.toMap()); });
    }
    // The observers were registered under this, so one removal by the same key keeps later posts
    // from reaching a destroyed object.
    ~Notes() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }
    int count(const char* name) const {
        return int(std::count_if(seen.begin(), seen.end(), [&](const auto& n) { return n.first == name; }));
    }
};

// Reduces a store to title and link pairs in stored order. A missing field shows as "?", and a
// store without an item array gives an empty list, which is how the refresh test recognises a
// store that is not filled yet.
std::vector<std::pair<std::string, std::string>> itemsOf(const platform::PlistValue& store) {
    std::vector<std::pair<std::string, std::string>> out;
    if (const platform::PlistArray* items = store.arrayAt(kNewsItemsKey))
        for (const platform::PlistValue& item : *items)
            out.emplace_back(item.stringAt(kNewsTitleKey).value_or("?"), item.stringAt(kNewsLinkKey).value_or("?"));
    return out;
}

// A file that cannot be opened gives a null string. Checks that a text is absent would pass on
// that, so they need a check for present text beside them.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each test gets its own temporary folder and server, with the built pages (cache) kept apart from
// stores and downloads (rss). The separation lets a test read an empty cache folder as "no page
// was built".
class RSSFetchTest : public ::testing::Test {
protected:
    // The folders have to exist before a controller writes to them; a page aimed at a missing
    // folder is not written.
    void SetUp() override {
        QDir().mkpath(cache());
        QDir().mkpath(rss());
    }
    // The factory set by the refresh test captures that test's locals by reference, so it must not
    // outlive the test.
    void TearDown() override {
        setRSSCoreFactory({});
    }
    QString cache() const { return QString::fromStdString((dir / "cache").string()); }
    QString rss() const { return QString::fromStdString((dir / "rss").string()); }
    std::shared_ptr<QKRSSControllerBase> controller() {
        auto c = std::make_shared<QKRSSControllerBase>();
        c->setFolders(cache(), rss());
        return c;
    }
    // Stores and the subscription list share this folder; the "feed_" prefix singles out the
    // downloaded files.
    QStringList downloadsLeft() const { return QDir(rss()).entryList({"feed_*"}, QDir::Files); }

    // The application comes before the server, whose socket needs its event loop.
    struct Application {
        Application() { testsupport::testApplication<QCoreApplication>(); }
    } application;
    testsupport::TempDir dir;
    LocalHttpServer server;
};

}  // namespace

TEST_F(RSSFetchTest, AShownFeedIsFetchedMergedAndItsPageBuilt) {
    server.serve("/rss2", kWardRSS2, "application/rss+xml");
    server.serve("/rss1", kWardRSS1, "application/rdf+xml");
    Notes notes;
    auto rss2 = controller();
    // Without a scheme the address gets "http://".
    rss2->doParse(server.url("/rss2").mid(7), 5, true);
    EXPECT_EQ(rss2->urlStr(), server.url("/rss2"));
    ASSERT_TRUE(waitUntil([&] { return notes.count(RSSParseFinishProcess2) == 1; }));

    const QVariantMap done = notes.seen.back().second;
    // The 5 is the id given to doParse. A finished parse carries it as "WTDocumentID2", whereas
    // the two failure notifications use "WTDocumentID".
    EXPECT_EQ(done.value("WTDocumentID2").toInt(), 5);
    const QString pageURL = done.value(RSSTargetURL2).toString();
    ASSERT_TRUE(pageURL.startsWith("file://")) << pageURL.toStdString();
    const QString page = QUrl(pageURL).toLocalFile();
    EXPECT_EQ(QFileInfo(page).absolutePath(), cache());
    // The counter before the extension is optional: J_20260302_100000.html and
    // J_20260302_100000_1.html both match.
    EXPECT_TRUE(QRegularExpression("^J_\\d{8}_\\d{6}(_\\d+)?\\.html$").match(QFileInfo(page).fileName()).hasMatch());
    const QString html = readText(page);
    // The store holds a plain "Rounds & rota", so the page has to escape the ampersand once more,
    // and exactly once.
    EXPECT_TRUE(html.contains("Rounds &amp; rota"));
    EXPECT_TRUE(html.contains("charset=utf-8"));
    EXPECT_TRUE(html.contains("Rss.css"));

    // The page marked every item read; its store is remembered for the page.
    ASSERT_EQ(rss2->xmlArray().size(), 1u);
    for (const platform::PlistValue& item : *rss2->siteXML().arrayAt(kNewsItemsKey))
        EXPECT_EQ(item.booleanAt(kNewsReadKey), true);
    // The store's unread count has to follow the items' read flags: two items marked read leave 0.
    EXPECT_EQ(rss2->siteXML().integerAt(kNewsUnReadKey), 0);
    EXPECT_TRUE(rss2->changeSiteXML(pageURL));
    EXPECT_FALSE(rss2->changeSiteXML("file:///elsewhere.html"));

    // The RSS 1.0 form of the feed gives the same items.
    auto rss1 = controller();
    rss1->doParse(server.url("/rss1"), 6, true);
    ASSERT_TRUE(waitUntil([&] { return notes.count(RSSParseFinishProcess2) == 2; }));
    // Only titles and links are compared, so the two date formats do not matter here, but the
    // order they lead to does.
    EXPECT_EQ(itemsOf(rss1->siteXML()), itemsOf(rss2->siteXML()));
    EXPECT_EQ(itemsOf(rss2->siteXML()),
              (std::vector<std::pair<std::string, std::string>>{{"Nurse's log", "http://ward.example/2"},
                                                                {"Rounds & rota", "http://ward.example/1"}}));
    // The downloads went with their objects; the pages have their own names.
    ASSERT_TRUE(waitUntil([&] { return downloadsLeft().isEmpty(); }));
    // xmlArray pairs a page's URL with its store, so two controllers that chose the same file name
    // would show up here as equal first members.
    EXPECT_NE(rss1->xmlArray().front().first, pageURL);
}

TEST_F(RSSFetchTest, EachDownloadAnswersWithItsOwnRequest) {
    // The first answer is XML that breaks off and counts as no feed. The second is well formed but
    // has no items, and counts as a parse error.
    server.serve("/broken", "<rss><channel>", "text/xml");
    server.serve("/empty", "<rss><channel><title>Empty</title></channel></rss>", "text/xml");
    Notes notes;
    auto core = controller();
    // Two requests on one object before either answers.
    core->doParse(server.url("/broken"), 1, true);
    core->doParse(server.url("/empty"), 2, true);
    ASSERT_TRUE(waitUntil([&] { return notes.seen.size() == 2; }));
    // The answers may arrive in either order, so they are looked up by notification name. Each
    // must still carry the id and address of its own request, not those of the later doParse.
    std::map<QString, std::pair<int, QString>> byName;
    for (const auto& [name, info] : notes.seen)
        byName[name] = {info.value("WTDocumentID").toInt(), info.value(RSS_SiteName2).toString()};
    EXPECT_EQ(byName[NCNotRSSData2], std::make_pair(1, server.url("/broken")));
    EXPECT_EQ(byName[NCRSSParseError2], std::make_pair(2, server.url("/empty")));
    // Neither failure may leave a page behind.
    EXPECT_TRUE(QDir(cache()).isEmpty());
    EXPECT_EQ(notes.count(RSSParseFinishProcess2), 0);
}

TEST_F(RSSFetchTest, TheServersFileNameIsNeverUsed) {
    RSSSubscriber2 subscriber(rss());
    // The global points at a local object, so it has to be cleared before that object goes out of
    // scope.
    gRSSSubscriber2 = &subscriber;
    platform::PlistValue site;
    site[kNewsURLKey] = "http://kept.example/rss";
    site[kNewsXMLFileNameKey] = "kept.example_rss.wts7";
    ASSERT_TRUE(subscriber.addSite(site));

    // Downloads go one folder below the list, where "../" would reach it.
    QDir().mkpath(rss() + "/inner");
    // Seen from the "inner" folder, the offered name would resolve to rssSubscribedFile2008.plist
    // in the folder above, where the subscriber keeps its files.
    server.serve("/evil", feedTitled("evil", "Planted"), "text/xml",
                 "Content-Disposition: attachment; filename=\"../rssSubscribedFile2008.plist\"\r\n");
    Notes notes;
    auto core = controller();
    core->setFolders(cache(), rss() + "/inner");
    core->doParse(server.url("/evil"), 3, true);
    ASSERT_TRUE(waitUntil([&] { return notes.count(RSSParseFinishProcess2) == 1; }));
    gRSSSubscriber2 = nullptr;

    // The list is read back from disk because an overwritten file would not show in the subscriber
    // object; feed XML in its place would not read as an array with the one kept site.
    const std::optional<platform::PlistValue> list = platform::tryReadPlistFile(subscriber.storePath().toStdString());
    ASSERT_TRUE(list && list->isArray());
    ASSERT_EQ(list->array().size(), 1u);
    EXPECT_EQ(list->array()[0].stringAt(kNewsURLKey), "http://kept.example/rss");
    // The feed itself was still accepted, so the list did not survive merely because the download
    // failed.
    EXPECT_EQ(itemsOf(core->siteXML()).at(0).first, "Planted");
}

TEST_F(RSSFetchTest, TwoRefreshesAtOnceKeepTheirOwnStoresAndEndWithTheirParse) {
    RSSSubscriber2 subscriber(rss());
    gRSSSubscriber2 = &subscriber;
    // Both addresses share host and port and differ only in their path, so the store file names
    // have to differ by path as well.
    const QString urlA = server.url("/a"), urlB = server.url("/b");
    for (const QString& url : {urlA, urlB}) {
        platform::PlistValue site;
        site[kNewsURLKey] = url.toStdString();
        // The store name is derived from the address by the same function that storeOf uses below,
        // so the test reads the file the refresh writes.
        site[kNewsXMLFileNameKey] = QKRSSControllerBase::makeXMLFileName(url).toStdString();
        ASSERT_TRUE(subscriber.addSite(site));
    }
    server.serve("/a", feedTitled("alpha", "From A"), "text/xml");
    server.serve("/b", feedTitled("beta", "From B"), "text/xml");

    // Weak pointers let the test see when the controllers end without keeping them alive itself.
    std::vector<std::weak_ptr<QKRSSControllerBase>> made;
    setRSSCoreFactory([&]() -> std::shared_ptr<RSSCore> {
        auto c = controller();
        made.push_back(c);
        return c;
    });
    Notes notes;
    subscriber.updateSite();
    // Checked without waiting: updateSite has asked the factory for one controller per site by the
    // time it returns.
    ASSERT_EQ(made.size(), 2u);
    const auto storeOf = [&](const QString& url) {
        return platform::tryReadPlistFile((rss() + "/" + QKRSSControllerBase::makeXMLFileName(url)).toStdString());
    };
    // addSite wrote both files empty; the refresh fills them.
    const auto filled = [&](const QString& url) { return storeOf(url) && !itemsOf(*storeOf(url)).empty(); };
    // Both stores have to be filled before either is compared, as the two downloads can finish in
    // any order.
    ASSERT_TRUE(waitUntil([&] { return filled(urlA) && filled(urlB); }));
    EXPECT_EQ(itemsOf(*storeOf(urlA)).at(0).first, "From A");
    EXPECT_EQ(itemsOf(*storeOf(urlB)).at(0).first, "From B");
    EXPECT_EQ(subscriber.XMLForKey(urlA)->stringAt(kNewsSiteNameKey), "alpha");
    EXPECT_EQ(subscriber.XMLForKey(urlB)->stringAt(kNewsSiteNameKey), "beta");
    // A background refresh builds no page; its unread items stay unread.
    EXPECT_EQ(notes.count(RSSParseFinishProcess2), 0);
    // The feed has one item and no page has marked it read, so the count is 1; a shown feed ends
    // at 0.
    EXPECT_EQ(subscriber.XMLForKey(urlA)->integerAt(kNewsUnReadKey), 1);
    // The refresh's controllers are gone once their parse is over.
    ASSERT_TRUE(waitUntil([&] { return made[0].expired() && made[1].expired(); }));
    gRSSSubscriber2 = nullptr;
}

TEST_F(RSSFetchTest, ADownloadThatNeverAnswersGivesUp) {
    // The request is left without an answer, so only the controller's own timeout can end it.
    server.hold("/silent");
    Notes notes;
    std::weak_ptr<QKRSSControllerBase> gone;
    {
        auto core = controller();
        // The timeout has to be set before doParse and stay far below the limit of waitUntil, or
        // the wait would end first.
        core->setDownloadTimeout(200);
        gone = core;
        core->doParse(server.url("/silent"), 9, true);
    }
    EXPECT_FALSE(gone.expired());  // kept alive by its download
    ASSERT_TRUE(waitUntil([&] { return gone.expired(); }));
    // Giving up is silent: it posts neither of the failure notifications, and the download's file
    // is removed as well.
    EXPECT_TRUE(notes.seen.empty());
    EXPECT_TRUE(downloadsLeft().isEmpty());
}

TEST_F(RSSFetchTest, PagesShowFeedTextAsText) {
    auto core = controller();
    // The store is built by hand so that the hostile text reaches the page builder without passing
    // through the feed parser first.
    platform::PlistValue store;
    store[kNewsSiteNameKey] = "<b>Site</b>";
    store[kNewsMainURLKey] = "javascript:alert(1)";
    platform::PlistValue plain;
    plain[kNewsTitleKey] = "<script>alert('x')</script> \"quoted\"";
    plain[kNewsLinkKey] = "http://site.example/a?b=1&c=2";
    plain[kNewsDescriptionKey] = "<img src=x onerror=alert(1)>";
    plain[kNewsReadKey] = false;
    // This item has no read flag and no translated description, so it covers both the fallback to
    // the title template and the marking of an item whose flag is absent.
    platform::PlistValue translated;
    translated[kNewsTitleKey] = "Heart";
    translated[kNewsLinkKey] = "file:///etc/passwd";
    translated[kNewsIsTranslateKey] = true;
    translated[kNewsTranslatedTitleKey] = "<i>shinzo</i>";
    store[kNewsItemsKey] = platform::PlistArray{plain, translated};

    QString pageURL;
    // pageURL is an output: it receives the address of the written page, while the return value is
    // the store with its items marked read.
    const platform::PlistValue read = core->XMLtoHTML(store, pageURL);
    ASSERT_TRUE(pageURL.startsWith("file://"));
    const QString html = readText(QUrl(pageURL).toLocalFile());
    EXPECT_FALSE(html.contains("<script")) << html.toStdString();
    EXPECT_FALSE(html.contains("<img"));
    EXPECT_FALSE(html.contains("<i>"));
    EXPECT_FALSE(html.contains("<b>Site"));
    // Escaping would leave a javascript: or file: address intact inside a link, so addresses with
    // these schemes must be missing from the page altogether.
    EXPECT_FALSE(html.contains("javascript:"));
    EXPECT_FALSE(html.contains("file:///etc"));
    // Either spelling of the apostrophe is accepted, since both show as the same text.
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(&#x27;x&#x27;)&lt;/script&gt; &quot;quoted&quot;") ||
                html.contains("&lt;script&gt;alert('x')&lt;/script&gt; &quot;quoted&quot;"));
    EXPECT_TRUE(html.contains("http://site.example/a?b=1&amp;c=2"));
    // A translated item without a translated description takes the title template.
    EXPECT_TRUE(html.contains("&lt;i&gt;shinzo&lt;/i&gt;"));
    EXPECT_EQ(html.count("class=\"item translated\""), 1);
    for (const platform::PlistValue& item : *read.arrayAt(kNewsItemsKey)) EXPECT_EQ(item.booleanAt(kNewsReadKey), true);

    // A page that cannot be written is named by its plain path.
    core->setFolders(cache() + "/missing", rss());
    core->XMLtoHTML(store, pageURL);
    EXPECT_FALSE(pageURL.startsWith("file://"));
    EXPECT_TRUE(pageURL.startsWith(cache() + "/missing/J_"));
}

TEST(RSSPageTemplatesTest, EachTemplateHasThePlaceholdersItsCallerFills) {
    for (const RSSPageTemplate& t : kRSSPageTemplates) {
        const QString text = QKRSSControllerBase::getHTMLforRSSFromResource(t.name);
        EXPECT_FALSE(text.isEmpty()) << t.name;
        // Placeholders are filled by position, so a template with more of them than its caller has
        // values would show a raw %@ on the page.
        EXPECT_EQ(text.count("%@"), t.placeholders) << t.name;
    }
    EXPECT_TRUE(QFileInfo::exists(hesperonResourcePath("Rss.css")));
    // Values go in from left to right, and a placeholder without a value stays: two values for
    // three placeholders leave the last %@ in the text.
    EXPECT_EQ(QKRSSControllerBase::fillTemplate("<a href=\"%@\">%@</a>%@", {"u", "t"}), "<a href=\"u\">t</a>%@");
}
