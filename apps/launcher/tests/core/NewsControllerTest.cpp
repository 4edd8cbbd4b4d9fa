// The maker's news: the base address and its "hosts" override, the count of new items, and
// the launcher badging its news button from a feed served on this machine.
#include "apps/launcher/tests/core/LauncherCoreTestSupport.h"

#include "apps/launcher/core/NewsController.h"
#include "apps/launcher/core/ZMNames.h"

#include "framework/services/FeedNetwork.h"
#include "framework/services/RSSFeedParser.h"
#include "framework/services/tests/LocalHttpServer.h"
#include "platform/testing/support/EndlessHttpServer.h"
#include "platform/testing/support/FileBytes.h"

#include <QFile>
#include <QTimeZone>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

QByteArray sampleFeed() {
    QFile file(QStringLiteral(LAUNCHER_TEST_DATA "/qkNews.rss"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(OrvantideURLTest, HostsFileOverridesTheMakersSite) {
    QTemporaryDir dir;
    const QString app = dir.path() + "/OrvantideMenu.app";
    bool test = true;
    EXPECT_EQ(OrvantideURL::url(&test, app), OrvantideURL::kMakerSite);
    EXPECT_FALSE(test);
    struct Case {
        QByteArray contents;
        QString address;
    };
    for (const Case& c : {Case{"http://127.0.0.1:8080\n", "http://127.0.0.1:8080"},
                          Case{"http://test.example \r\n\t", "http://test.example"},
                          Case{"http://test.example\xE3\x80\x80", "http://test.example"},
                          Case{"\n", OrvantideURL::kMakerSite}}) {
        testsupport::writeAll(dir.path() + "/hosts", c.contents);
        EXPECT_EQ(OrvantideURL::url(&test, app), c.address) << c.contents.toStdString();
        EXPECT_TRUE(test);
    }
}

TEST(NewsControllerTest, CountsItemsAfterTheLatestDate) {
    const QByteArray feed = sampleFeed();
    ASSERT_FALSE(feed.isEmpty());
    const QDateTime stored(QDate(2026, 7, 1), QTime(9, 0), Qt::UTC);
    QDateTime newest;
    // The item dated exactly at the stored date does not count.
    EXPECT_EQ(NewsController::countNewItems(feed, stored, &newest), 1);
    EXPECT_EQ(newest, QDateTime(QDate(2026, 8, 1), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(NewsController::countNewItems(feed, QDateTime(), &newest), 3);
    EXPECT_EQ(NewsController::countNewItems(feed, newest, &newest), 0);
    EXPECT_THROW(NewsController::countNewItems("<html>not a feed</html>", QDateTime(), &newest), FeedError);
}

class NewsBadgeTest : public zmtest::LauncherTest {};

TEST_F(NewsBadgeTest, FeedFromTheHostsAddressBadgesTheButtonAndMovesTheStoredDate) {
    LocalHttpServer server;
    server.serve("/rss/qkNews.rss", sampleFeed(), "application/rss+xml");
    QTemporaryDir dir;
    testsupport::writeAll(dir.path() + "/hosts", server.url("").toUtf8() + "\n");
    NewsController news;
    news.setBundlePath(dir.path() + "/OrvantideMenu.app");
    EXPECT_EQ(news.feedURL(), server.url("/rss/qkNews.rss"));

    defaults_->set(ZMNewsLatestDate,
                   platform::PlistValue(platform::PlistDate{double(
                       QDateTime(QDate(2026, 7, 1), QTime(9, 0), Qt::UTC).toSecsSinceEpoch())}));
    ZMAppController controller(*defaults_, zmtest::strings());
    controller.setNewsSource(&news);
    int badge = -1;
    QObject::connect(&controller, &ZMAppController::newsBadgeChanged, [&](int count) { badge = count; });
    controller.newsTimerFired();
    ASSERT_TRUE(testsupport::spinUntil([&] { return badge >= 0; }, 60000));
    EXPECT_EQ(badge, 1);
    const platform::PlistValue* stored = defaults_->value(ZMNewsLatestDate);
    ASSERT_TRUE(stored && stored->type() == platform::PlistValue::Type::Date);
    EXPECT_EQ(qint64(stored->date().unixSeconds),
              QDateTime(QDate(2026, 8, 1), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());

    // The feed is rendered as a local page with its items.
    ASSERT_FALSE(news.pagePath().isEmpty());
    EXPECT_TRUE(testsupport::readAll(news.pagePath()).contains("<a href=\"https://"));

    // A page that is no feed is named at once; a feed that cannot be read is not shown the
    // first time after start, the next time it is.
    std::vector<QString> alerts;
    QObject::connect(&news, &NewsController::alertRequested,
                     [&](const QString& title, const QString&, const QString&) { alerts.push_back(title); });
    bool loading = false;
    QObject::connect(&news, &NewsController::loadingChanged, [&](bool on) { loading = on; });
    news.setAlertSkip(true);
    server.serve("/rss/qkNews.rss", "<html><body>maintenance</body></html>", "text/html");
    news.startProc(stored, {});
    ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.empty(); }, 60000));
    EXPECT_EQ(alerts, std::vector<QString>{"Display_NotRSS_Site Alert Header"});
    server.serve("/rss/qkNews.rss", "<rss><channel><item>", "application/rss+xml");
    news.startProc(stored, {});
    ASSERT_TRUE(testsupport::spinUntil([&] { return !loading; }, 60000));
    EXPECT_EQ(alerts.size(), 1u);
    news.startProc(stored, {});
    ASSERT_TRUE(testsupport::spinUntil([&] { return alerts.size() == 2; }, 60000));
    EXPECT_EQ(alerts[1], "Display_RSS Parse Error Alert Header");
}

class NewsFaults : public zmtest::LauncherTest {};

// The news feed was read whole whatever its size (a reply of 3 GB took 3.4 GB). It is ended at
// the feeds' limit, or at once when it announces more, and named as a feed that cannot be read.
TEST_F(NewsFaults, ANewsFeedLargerThanTheLimitIsEndedWhereItStands) {
    LocalHttpServer server;
    QTemporaryDir dir;
    testsupport::writeAll(dir.path() + "/hosts", server.url("").toUtf8() + "\n");
    const QByteArray head = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title><item><title>";
    for (qint64 announced : {qint64(-1), qint64(3) << 30}) {
        SCOPED_TRACE(announced);
        server.stream("/rss/qkNews.rss", "application/rss+xml", head, 8 * kMaxFeedReplyBytes, announced);
        NewsController news;
        news.setBundlePath(dir.path() + "/OrvantideMenu.app");
        std::vector<QString> alerts;
        QObject::connect(&news, &NewsController::alertRequested,
                         [&](const QString& title, const QString&, const QString&) { alerts.push_back(title); });
        news.startProc(nullptr, {});
        ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.empty(); }, 60000));
        EXPECT_EQ(alerts, std::vector<QString>{"Display_RSS Parse Error Alert Header"});
        EXPECT_LT(server.streamed("/rss/qkNews.rss"), 2 * kMaxFeedReplyBytes);
    }
}

// And the limit was checked as the launcher heard of progress while the connection thread read
// on: with the launcher busy for a moment (as under load) the feed ran on far past it. The
// transfer now stops reading at the limit however long the launcher takes to look.
TEST_F(NewsFaults, ANewsFeedReadsNoFurtherThanTheLimitWhileTheLauncherIsBusy) {
    testsupport::EndlessHttpServer server(qint64(2) << 30, "application/rss+xml");
    QTemporaryDir dir;
    testsupport::writeAll(dir.path() + "/hosts", server.url("").toUtf8() + "\n");
    NewsController news;
    news.setBundlePath(dir.path() + "/OrvantideMenu.app");
    std::vector<QString> alerts;
    QObject::connect(&news, &NewsController::alertRequested,
                     [&](const QString& title, const QString&, const QString&) { alerts.push_back(title); });
    // Once the feed is coming, the launcher is busy with something else for two seconds.
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [&] {
        if (server.sent() == 0) return;
        busy.stop();
        std::this_thread::sleep_for(std::chrono::seconds(2));
    });
    busy.start(1);
    news.startProc(nullptr, {});
    ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.empty(); }, 60000));
    EXPECT_FALSE(busy.isActive());
    EXPECT_EQ(alerts, std::vector<QString>{"Display_RSS Parse Error Alert Header"});
    EXPECT_LT(server.sent(), kMaxFeedReplyBytes + (qint64(16) << 20));
}

}  // namespace
