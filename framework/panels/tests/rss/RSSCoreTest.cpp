/*
 * Tests the way of a news feed from raw XML to a store file. QKRSSFeeder parses the bytes into
 * header and item fields; QKRSSControllerBase then converts entities and dates and merges the
 * items into a plist, in the cache folder or, for a subscribed site, in the rss folder. The helper
 * functions for addresses, file names, entities and dates are tested alone first, then the whole
 * path through setRequest and displayRSSData. The subscriber is reached through a global pointer
 * and results are announced through the notification centre, so tests that use them must undo
 * their registration.
 */
#include "framework/panels/QKRSSControllerBase.h"
#include "framework/panels/QKRSSFeeder.h"

#include "framework/services/RSSSubscriber2.h"
#include "framework/services/ServiceNotifications.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include "platform/testing/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The titles are escaped twice. The XML parser turns "&amp;amp;" into "&amp;", and the
// controller's own conversion has to make "&" of that. The older item stands first, which lets the
// tests tell feed order from date order.
const QByteArray kRSS2 = R"(<?xml version="1.0"?>
<rss version="2.0"><channel>
  <title>Medical News</title><link>http://news.example/</link>
  <description>Daily</description>
  <item><title>Trial &amp;amp; error</title><link>http://news.example/1</link>
    <description>First &lt;b&gt;bold&lt;/b&gt; text</description>
    <pubDate>Mon, 02 Mar 2026 10:00:00 GMT</pubDate></item>
  <item><title>Doctor&amp;#8217;s note</title><link>http://news.example/2</link>
    <pubDate>Tue, 03 Mar 2026 10:00:00 GMT</pubDate></item>
</channel></rss>)";

// The same news in RSS 1.0 form, where the items stand beside the channel and not inside it. The
// second date, 19:00 at +09:00, is the same moment as 10:00 GMT in the other feed.
const QByteArray kRSS1 = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/"
         xmlns:dc="http://purl.org/dc/elements/1.1/">
  <channel rdf:about="http://news.example/">
    <title>Medical News</title><link>http://news.example/</link><description>Daily</description>
  </channel>
  <item rdf:about="http://news.example/1"><title>Trial &amp;amp; error</title><link>http://news.example/1</link>
    <description>First &lt;b&gt;bold&lt;/b&gt; text</description><dc:date>2026-03-02T10:00:00+00:00</dc:date></item>
  <item rdf:about="http://news.example/2"><title>Doctor&amp;#8217;s note</title><link>http://news.example/2</link>
    <dc:date>2026-03-03T19:00:00+09:00</dc:date></item>
</rdf:RDF>)";

// Item i is dated firstMinute + i minutes past midnight, so a higher number means a newer item.
// The sum must stay below 60 to remain a valid minute: feedOf(60) uses 00 to 59, the full range.
QByteArray feedOf(int count, int firstMinute = 0) {
    QByteArray xml = "<rss><channel><title>Many</title><link>http://many.example/</link>";
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        xml += QString("<item><title>Item %1</title><link>http://many.example/%1</link>"
                       "<dc:date>2026-01-01T00:%2:00+00:00</dc:date></item>")
                   .arg(n)
                   .arg(firstMinute + i, 2, 10, QChar('0'))
                   .toUtf8();
    }
    return xml + "</channel></rss>";
}

// Collects the three feed notifications in the order they are posted.
struct Recorder {
    std::vector<std::pair<QString, QVariant>> notes;
    Recorder() {
        for (const char* name : {NCNotRSSData2, NCRSSParseError2, ReloadSite2})
            ZelkoNotificationCenter::defaultCenter().addObserver(
                this, name, [this](const ZelkoNotification& n) { notes.emplace_back(n.name, n.object); });
    }
    // The observers hold this object's address, so they must be gone before it is.
    ~Recorder() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }
};

// Both folders have to exist before the controller writes to them. They are kept apart so that a
// store file's place shows whether the site was taken as subscribed.
class RSSCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(cache());
        QDir().mkpath(rss());
        controller.setFolders(cache(), rss());
    }
    QString cache() const { return QString::fromStdString((dir / "cache").string()); }
    QString rss() const { return QString::fromStdString((dir / "rss").string()); }

    testsupport::TempDir dir;
    QKRSSControllerBase controller;
};

// An item without a title yields "?" and is not skipped, so the length always equals the number of
// items. A store without an item list gives an empty result.
std::vector<std::string> titles(const platform::PlistValue& store) {
    std::vector<std::string> out;
    if (const platform::PlistArray* items = store.arrayAt(kNewsItemsKey))
        for (const platform::PlistValue& item : *items) out.push_back(item.stringAt(kNewsTitleKey).value_or("?"));
    return out;
}

}  // namespace

TEST(QKRSSFeederTest, RSS1AndRSS2GiveTheSameHeaderAndItems) {
    QKRSSFeeder rss2(kRSS2), rss1(kRSS1);
    ASSERT_TRUE(rss2.parse());
    ASSERT_TRUE(rss1.parse());
    EXPECT_FALSE(rss2.isRDF());
    EXPECT_TRUE(rss1.isRDF());
    ASSERT_TRUE(rss1.headerItems() && rss2.headerItems());
    EXPECT_EQ(rss1.headerItems()->value("title"), "Medical News");
    EXPECT_EQ(rss1.headerItems()->value("link"), rss2.headerItems()->value("link"));
    ASSERT_EQ(rss1.newsItems().size(), 2u);
    ASSERT_EQ(rss2.newsItems().size(), 2u);
    // The second item has no description in either feed, so for that key two empty values are
    // compared.
    for (std::size_t i = 0; i < 2; ++i)
        for (const char* key : {"title", "link", "description"})
            EXPECT_EQ(rss1.newsItems()[i].value(key), rss2.newsItems()[i].value(key)) << key;
    // Markup is taken out of element texts; prefixed names are kept as written.
    EXPECT_EQ(rss2.newsItems()[0].value("description").simplified(), "First bold text");
    EXPECT_TRUE(rss1.newsItems()[1].contains("dc:date"));
}

// Covers input that must be refused or kept harmless: a tag closed in the wrong order, an entity
// naming a local file, and a feed one byte above the size limit.
TEST(QKRSSFeederTest, RefusesMalformedAndNeverReadsExternalEntities) {
    QKRSSFeeder broken("<rss><channel><item><title>x</item></rss>");
    EXPECT_FALSE(broken.parse());

    testsupport::TempDir dir;
    QFile secret(QString::fromStdString((dir / "secret.txt").string()));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("TOPSECRET");
    // Closing flushes the text to disk, so the file really holds it when the feed is parsed.
    secret.close();
    const QByteArray xxe = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"file://" +
                           secret.fileName().toUtf8() +
                           "\">]><rss><channel><title>t</title><item><title>a&x;b</title><link>l</link></item>"
                           "</channel></rss>";
    QKRSSFeeder feeder(xxe);
    // The result is ignored on purpose: refusing the feed or dropping the entity are both fine, as
    // long as the file's text appears in no field.
    feeder.parse();
    for (const FeedFields& item : feeder.newsItems())
        for (const QString& v : item) EXPECT_FALSE(v.contains("TOPSECRET"));

    QKRSSFeeder huge(QByteArray(QKRSSFeeder::kMaxFeedBytes + 1, ' '));
    EXPECT_FALSE(huge.parse());
}

TEST(QKRSSControllerBaseTest, AddressesAndFileNames) {
    const std::pair<const char*, const char*> addresses[] = {
        {"news.example/feed", "http://news.example/feed"},
        {"ftp://x/y", "ftp://x/y"},
        {"file:///tmp/f.xml", "file:///tmp/f.xml"},
        {"HTTP://x/", "http://HTTP://x/"},
        {"ht", "http://ht"},
    };
    for (const auto& [in, out] : addresses) EXPECT_EQ(QKRSSControllerBase::normalizeAddress(in), out) << in;
    EXPECT_EQ(QKRSSControllerBase::makeXMLFileName("https://a/b/"), "https:__a_b.wts7");
    EXPECT_EQ(QKRSSControllerBase::makeXMLFileName("http://a/b/"), "a_b.wts7");
    EXPECT_EQ(QKRSSControllerBase::makeXMLFileName("http:/"), "http:.wts7");
}

TEST(QKRSSControllerBaseTest, ConvertsEntitiesInTableOrderOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"A &amp; B&#8217;s", "A & B's"},
        {"&#8220;q&#8221;", "\"q\""},  // both rows give the double quote
        {"&amp;lt;", "&lt;"},  // "&lt;" ran before "&amp;"
        {"no semicolon &amp", "no semicolon &amp"},
        {"&copy; &trade; &yen;", "(C) (TM) (\\)"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(QKRSSControllerBase::convertEntities(in), out) << in;
    // A null string stays null and does not become an empty one.
    EXPECT_TRUE(QKRSSControllerBase::convertEntities(QString()).isNull());
}

TEST(QKRSSControllerBaseTest, ReadsItemDates) {
    const auto secs = [](const FeedFields& f) { return QKRSSControllerBase::makeCalendarDate(f).toSecsSinceEpoch(); };
    EXPECT_EQ(secs({{"dc:date", "2026-03-03T19:00:00+09:00"}}), secs({{"pubDate", "Tue, 03 Mar 2026 10:00:00 GMT"}}));
    // Without a zone the time is read as GMT; the number is 3 March 2026, 10:00 GMT.
    EXPECT_EQ(secs({{"pubDate", "Tue, 03 Mar 2026 10:00:00"}}), 1772532000);
    // Taken before the calls, because an unreadable or missing date falls back to the current
    // time, which can then only be equal or later.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    EXPECT_GE(secs({{"pubDate", "yesterday"}}), now);
    EXPECT_GE(secs({}), now);
}

TEST_F(RSSCoreTest, MergesAFeedIntoAStoreFileOfTheCacheFolder) {
    controller.setRequest("news.example/rss", 7, false);
    ASSERT_TRUE(controller.displayRSSData(kRSS2));
    const QString path = cache() + "/news.example_rss.wts7";
    EXPECT_EQ(controller.subscribedFilePath(), path);
    const platform::PlistValue stored = platform::readPlistFile(path.toStdString());
    EXPECT_EQ(stored, controller.siteXML());
    EXPECT_EQ(stored.stringAt(kNewsURLKey), "http://news.example/rss");
    EXPECT_EQ(stored.stringAt(kNewsSiteNameKey), "Medical News");
    EXPECT_EQ(stored.stringAt(kNewsXMLFileNameKey), "news.example.wts7");
    EXPECT_EQ(stored.integerAt(kNewsTransModeKey), 0);
    EXPECT_EQ(stored.integerAt(kNewsUnReadKey), 2);
    // Newest first, with entities converted.
    EXPECT_EQ(titles(stored), (std::vector<std::string>{"Doctor's note", "Trial & error"}));
    // The latest date is the feed's last item's, not the newest.
    EXPECT_EQ(stored.find(kNewsLatestDateKey)->date().unixSeconds, 1772532000);

    // A site nobody subscribed starts afresh at every parse; shown items are read.
    controller.setRequest("news.example/rss", 7, true);
    // Two titles and not four show that the second parse did not add to the first.
    ASSERT_TRUE(controller.displayRSSData(kRSS2));
    EXPECT_EQ(titles(controller.siteXML()).size(), 2u);
    EXPECT_EQ(controller.siteXML().integerAt(kNewsUnReadKey), 0);
}

// Malformed XML and a well-formed feed without items are reported by different notifications, and
// neither leaves a file in the cache folder.
TEST_F(RSSCoreTest, ErrorsPostTheirNotificationAndWriteNothing) {
    Recorder recorder;
    controller.setRequest("http://x.example/feed", 4, true);
    EXPECT_FALSE(controller.displayRSSData("<rss><channel>"));
    EXPECT_FALSE(controller.displayRSSData("<rss><channel><title>Empty</title></channel></rss>"));
    ASSERT_EQ(recorder.notes.size(), 2u);
    EXPECT_EQ(recorder.notes[0].first, NCNotRSSData2);
    EXPECT_EQ(recorder.notes[1].first, NCRSSParseError2);
    const QVariantMap info = recorder.notes[1].second.toMap();
    // The address takes the place of the site name, although the second feed had a title.
    EXPECT_EQ(info.value(RSS_SiteName2).toString(), "http://x.example/feed");
    EXPECT_EQ(info.value("WTDocumentID").toInt(), 4);
    EXPECT_FALSE(info.value(RSS_AlertSilentMode2).toBool());
    EXPECT_TRUE(QDir(cache()).isEmpty());
}

// Stores 60 items under a limit of 50 for a subscribed site, then merges nearly the same feed
// again with the limit lifted.
TEST_F(RSSCoreTest, ASubscribedSiteKeepsItsNameAndTheNewestItemsUpToTheLimit) {
    RSSSubscriber2 subscriber(rss());
    gRSSSubscriber2 = &subscriber;
    subscriber.setMaxNews(2);  // 50 items
    platform::PlistValue site;
    // The same address is used in the request below; that is how the controller knows the site as
    // subscribed.
    site[kNewsURLKey] = "http://many.example/rss";
    site[kNewsSiteNameKey] = "Renamed";
    site[kNewsXMLFileNameKey] = "many.example_rss.wts7";
    ASSERT_TRUE(subscriber.addSite(site));

    Recorder recorder;
    controller.setRequest("http://many.example/rss", -1, false);
    ASSERT_TRUE(controller.displayRSSData(feedOf(60)));
    gRSSSubscriber2 = nullptr;

    EXPECT_TRUE(controller.isSubscribed());
    const QString path = rss() + "/many.example_rss.wts7";
    ASSERT_FALSE(recorder.notes.empty());
    EXPECT_EQ(recorder.notes.back().first, ReloadSite2);
    EXPECT_EQ(recorder.notes.back().second.toString(), path);
    const platform::PlistValue stored = platform::readPlistFile(path.toStdString());
    // The feed calls itself "Many", but the name the user gave must win.
    EXPECT_EQ(stored.stringAt(kNewsSiteNameKey), "Renamed");
    // The unread count covers all 60 new items, including the ten that the limit dropped.
    EXPECT_EQ(stored.integerAt(kNewsUnReadKey), 60);
    const std::vector<std::string> kept = titles(stored);
    ASSERT_EQ(kept.size(), 50u);
    EXPECT_EQ(kept.front(), "Item 59");
    // Items 59 down to 10 make up the newest 50; items 0 to 9 are cut.
    EXPECT_EQ(kept.back(), "Item 10");
    EXPECT_EQ(subscriber.XMLForKey("http://many.example/rss")->integerAt(kNewsUnReadKey), 60);

    // Seen items are not added again; the same title under another link is a new item.
    gRSSSubscriber2 = &subscriber;
    subscriber.setMaxNews(0);
    QByteArray again = feedOf(60);
    // The "<" in the pattern ties it to the end of the link, so item 59 alone gets a new address
    // while its title stays the same.
    again.replace("http://many.example/59<", "http://many.example/59b<");
    ASSERT_TRUE(controller.displayRSSData(again));
    gRSSSubscriber2 = nullptr;
    // 50 items were kept, the 10 dropped ones are new to the store again, and the changed link
    // adds 1, which makes 61.
    EXPECT_EQ(titles(controller.siteXML()).size(), 61u);
}
