/*
 * Drives page translation, page download and feed subscription against a local HTTP server, with a
 * temporary home, cache folder and RSS folder for each fixture. A direct call starts the work, the
 * event loop carries it on, and the tests judge it by notifications in NoteLog, by alerts and
 * opened addresses in AlertLog and by the files left on disk. A test therefore waits for a note or
 * an alert before it reads a result, and clears the log when it needs to count afresh. The fixture
 * also puts its controller and subscriber into the global pointers. Translated text is compared
 * only where ORVANTIDE_TEXTENGINE is defined.
 */
#include "framework/services/FeedCore.h"
#include "framework/services/FeedNetwork.h"
#include "framework/services/RSSFeedParser.h"
#include "framework/services/PanelServices.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/testing/support/SpinUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

// Runs the event loop until `done` holds or `ms` have passed.
template <class F>
bool waitFor(F done, int ms = 20000) {
    // False means that the time ran out, so callers assert on it before they read what they waited
    // for.
    return testsupport::spinUntil(done, ms);
}

// Every notification posted while it lives.
struct NoteLog {
    // The observer captures `this`, so a NoteLog has to stay at one address while it is
    // registered: the notification centre would go on calling the old object after a move.
    NoteLog() {
        ZelkoNotificationCenter::defaultCenter().addObserver(this, {}, [this](const ZelkoNotification& n) {
            notes.push_back(n);
        });
    }
    ~NoteLog() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }
    int count(const char* name) const {
        // Counts what came since `notes` was last cleared, not since the test began.
        return int(std::count_if(notes.begin(), notes.end(), [&](const ZelkoNotification& n) { return n.name == name; }));
    }
    // Searches from the newest note back, so a repeated notification gives its latest object. The
    // pointer leads into the vector: it holds only until the next note arrives or the log is
    // cleared. It is null when no note has that name.
    const ZelkoNotification* last(const char* name) const {
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    std::vector<ZelkoNotification> notes;
};

// Stands in for the alert presenter and the URL opener, so that a test can read what the user
// would have been shown. Of an alert only the header is kept. Both hooks capture `this`, so the
// destructor has to replace them before the lists are gone.
struct AlertLog {
    AlertLog() {
        setAlertPresenter([this](const QString& header, const QString&, const QString&) { headers << header; });
        setURLOpener([this](const QString& url) { opened << url; });
    }
    ~AlertLog() {
        setAlertPresenter({});
        setURLOpener({});
    }
    QStringList headers;
    QStringList opened;
};

// A controller that also keeps every progress value the engine reported.
class RecordingController : public TranslationController2 {
public:
    // The base class takes the output first, so the values kept are those after this piece of
    // output. Each call samples all rows, and a piece that moves nothing repeats the last value.
    // With one job running, the list is the history of that job.
    void appendOutput(const QString& output) override {
        TranslationController2::appendOutput(output);
        for (int i = 0; i < progressController().countProgress(); ++i)
            values.push_back(progressController().progress(i)->value());
    }
    std::vector<double> values;
};

// The medical installation, the controller and the subscriber of one test.
class WebServices : public ::testing::Test {
protected:
    // The subscriber is given no folder of its own, yet its data files land in the RSS folder set
    // on the controller. The controller, its folders and its global pointer are therefore in place
    // before the subscriber is built.
    void SetUp() override {
        testApplication();
        zelkoPathInitialize();
        // A failure here skips the body of the test, but TearDown still runs; resetting the two
        // empty pointers then does nothing.
        ASSERT_EQ(zelkoPathLoadDictAndHelper(kZelkoMedicalPathPlist), 0);
        controller = std::make_unique<RecordingController>();
        controller->setTranslationCachePath(cache.path());
        controller->setTranslationRSSPath(rss.path());
        gTranslationController2 = controller.get();
        subscriber = std::make_unique<RSSSubscriber2>();
        gRSSSubscriber2 = subscriber.get();
    }
    // Takes things down in the reverse order of SetUp. The members of the fixture are still alive
    // at this point, so notes and alerts raised while the two objects go away still find their
    // logs.
    void TearDown() override {
        subscriber.reset();
        controller.reset();
        zelkoPathTerminate();
    }

    // Result pages are written in the Mac's Japanese encoding, so they are converted before they
    // are compared with a QString. A file that cannot be opened gives an empty string, and the
    // checks on its text then fail.
    static QString sjisFile(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromStdString(platform::macjapanese::toUtf8(f.readAll().toStdString()));
    }

    // Raw bytes, so that a test sees even a rewrite that changes only the layout of the file. A
    // store that does not exist yet reads as empty.
    static QByteArray storeBytes(const RSSSubscriber2& s) {
        QFile f(s.storePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The application comes before the server's sockets.
    QCoreApplication* app = testApplication();
    // Members are destroyed in the reverse of this order: the subscriber and the controller go
    // before the logs they report to, the server they fetch from and the folders they write in.
    TemporaryHome home;
    QTemporaryDir cache, rss;
    LocalHttpServer server;
    NoteLog notes;
    AlertLog alerts;
    std::unique_ptr<RecordingController> controller;
    std::unique_ptr<RSSSubscriber2> subscriber;
};

#ifdef ORVANTIDE_TEXTENGINE
// What textengine makes of one run of text: the translations of its sentences, joined.
QString engineTranslation(const QString& text) {
    // Runs the engine as a child process on a file of its own and reads the property list it
    // writes. The expected text thus comes from the engine itself, and the tests need no fixed
    // translations that a change of dictionary would break.
    QTemporaryDir dir;
    const QString source = dir.path() + "/s.txt", result = dir.path() + "/r.plist";
    QFile f(source);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    f.close();
    const QString style = QString::fromStdString(
        platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2014.plist").string());
    QProcess p;
    p.start(ORVANTIDE_TEXTENGINE, {"-m", "-i", style, "-s", "0", "-e", source, "-r", result});
    p.waitForFinished();
    // Without a Sentence array the loop runs over an empty one and the result is an empty string.
    // The conditional yields a copy of the array, so the loop does not depend on the temporary
    // property list it was read from.
    QString out;
    for (const auto& s : platform::readPlistFile(result.toStdString()).arrayAt("Sentence") ? *platform::readPlistFile(result.toStdString()).arrayAt("Sentence") : platform::PlistArray{})
        out += QString::fromStdString(s.stringAt("Rst").value_or(""));
    return out;
}
#endif

}  // namespace

TEST_F(WebServices, SearchPageIsDownloadedTranslatedAndDelivered) {
#ifndef ORVANTIDE_TEXTENGINE
    GTEST_SKIP() << "textengine is not part of this build";
#else
    server.serve("/dir/page.html", QByteArray(
                 "<html><head><title>Clinic</title></head><body><p class=\"x\">The patient has a fever.</p>"
                 "<ul><li><a href=\"a.html\">Rest in bed</a></li><li>Drink water</li><li>Sleep well</li></ul>"
                 "</body></html>"));
    // The 7 and "view7" come back in the final note as ID and WTSender, which is how a caller
    // knows its own answer. The 4 is found again below as the job's WTTranslationMode2.
    controller->translationSearch(server.url("/dir/page.html"), 7, 0, 4, "view7");
    ASSERT_TRUE(waitFor([&] { return notes.count(NCFinishWebSearchTranslatin2) == 1; }))
        << alerts.headers.join(",").toStdString();

    const QVariantMap result = notes.last(NCFinishWebSearchTranslatin2)->object.toMap();
    EXPECT_EQ(result.value("ID").toInt(), 7);
    EXPECT_EQ(result.value("WTSender").toString(), "view7");
    const QString target = result.value("Result").toString();
    EXPECT_TRUE(QFileInfo(target).fileName().startsWith("J_")) << target.toStdString();
    EXPECT_EQ(notes.count(kQKTransTerminateNote), 1);
    // The note carries the base address, which is the page address cut after its last slash:
    // /dir/page.html gives /dir/.
    EXPECT_EQ(notes.last(kQKTransTerminateNote)->object.toString(), server.url("/dir/"));
    // The row is gone once the job has ended, so its progress can be checked only from the values
    // RecordingController kept on the way.
    EXPECT_EQ(controller->progressController().countProgress(), 0);

    // The row moved: five runs of text, five rising values ending at 1.
    ASSERT_FALSE(controller->values.empty());
    EXPECT_DOUBLE_EQ(controller->values.back(), 1.0);
    // Equal neighbours pass this check, as they must: the recorder adds a value for every piece of
    // output, including one that does not move the row.
    EXPECT_TRUE(std::is_sorted(controller->values.begin(), controller->values.end()));

    const QString page = sjisFile(target);
    // The expected strings include the markup around each run, so the test also fails if the class
    // attribute, the link or a list tag is lost or moved.
    EXPECT_TRUE(page.contains("<p class=\"x\">" + engineTranslation("The patient has a fever.") + "</p>")) << page.toStdString();
    EXPECT_TRUE(page.contains("<li><a href=\"a.html\">" + engineTranslation("Rest in bed") + "</a></li>")) << page.toStdString();
    EXPECT_TRUE(page.contains("<title>" + engineTranslation("Clinic") + "</title>")) << page.toStdString();

    // The ended job keeps its entry in translationArray, so its parameter can still be read here.
    const platform::PlistValue param = controller->translationArray().front().param;
    EXPECT_EQ(param.integerAt(WTTranslationMode2), 4);
    EXPECT_EQ(param.stringAt(WTBaseURL2), server.url("/dir/").toStdString());
    EXPECT_TRUE(QFile::exists(controller->parameterFilePath()));
#endif
}

TEST_F(WebServices, PageJobForTheDesktopBrowserAndPageWithoutDocument) {
    // A page job with document -1 for the host opens the result; one without a document in it
    // ends with the alert and no announcement.
    ASSERT_TRUE(controller->setTranslationParam(-1, "http://example.test/a/b.html", "<p>Take one tablet.</p>", {}, 0,
                                                0, false, true, 0, ZelkoColor::fromRgb(255, 0, 0), 0, ""));
    EXPECT_EQ(controller->translationParamData().stringAt(WTFontColorTag2), "<FONT COLOR=\"ff0000\">");
    ASSERT_TRUE(controller->startTranslate(-1));
    // Waiting for either outcome lets a failed job end the wait at once; the next line then prints
    // the alert instead of a bare timeout.
    ASSERT_TRUE(waitFor([&] { return !alerts.opened.isEmpty() || !alerts.headers.isEmpty(); }));
    ASSERT_EQ(alerts.opened.size(), 1) << alerts.headers.join(",").toStdString();
    EXPECT_TRUE(alerts.opened[0].startsWith("file://") && alerts.opened[0].contains("/J_"));
    // The parameter holds the tag in capitals, while the finished page has it in lower case.
    EXPECT_TRUE(sjisFile(QUrl(alerts.opened[0]).toLocalFile()).contains("<font color=\"ff0000\">"));

    ASSERT_TRUE(controller->setTranslationParam(3, {}, "", {}, 0, 0, false, true, 0, std::nullopt, 0, ""));
    ASSERT_TRUE(controller->startTranslate(-1));
    ASSERT_TRUE(waitFor([&] { return !alerts.headers.isEmpty(); }));
    // The list was not cleared after the first job, so exactly one header also proves that the
    // first job raised no alert.
    EXPECT_EQ(alerts.headers, QStringList{"HTML Alert Header"});
    EXPECT_EQ(notes.count(NCFinishPageTransWithDictionary2), 0);
}

TEST_F(WebServices, PageThatIsNotTextGivesTheAlertAndNoJob) {
    // The length is given because the third byte is zero: without it the array would end after two
    // bytes.
    server.serve("/bin", QByteArray("\xff\xfe\x00\x80", 4), "application/octet-stream");
    controller->translationSearch(server.url("/bin"), 1, 0, 4, "");
    ASSERT_TRUE(waitFor([&] { return !alerts.headers.isEmpty(); }));
    EXPECT_EQ(alerts.headers, QStringList{"HTML Alert Header"});
    // The download itself did finish and was announced; what tells the failure is that the note
    // lacks WTDownloadFile2. No job may be made from such a note.
    EXPECT_FALSE(notes.last(NCFinishDownloadHTML2)->object.toMap().contains(WTDownloadFile2));
    EXPECT_TRUE(controller->translationArray().empty());

    // Without this the next wait would be met at once by the alert of the page before.
    alerts.headers.clear();
    controller->translationSearch(server.url("/missing"), 1, 0, 4, "");
    ASSERT_TRUE(waitFor([&] { return !alerts.headers.isEmpty(); }));
    // An address inside our own cache is never fetched: refused at once, it is not even the
    // download of its document.
    const int before = server.requests();
    controller->translationSearch("file://" + cache.path() + "/J_x.html", 7, 0, 4, "");
    // The earlier downloads of this test used document 1, so 7 could appear here only if this call
    // had begun a download.
    EXPECT_NE(controller->pageDownloader().documentID(), 7);
    EXPECT_EQ(server.requests(), before);
}

TEST_F(WebServices, APageLongerThanTheLimitIsAFailedDownload) {
    server.serve("/long", QByteArray(5000, 'a'));
    RequestController2& downloader = controller->pageDownloader();
    // The page has 5000 bytes: a limit of 1000 ends it, a limit of 10000 lets it through. Both
    // runs use the same downloader, so a download ended by the limit must leave it ready for the
    // next one.
    downloader.setMaxBytes(1000);
    downloader.doDownload(server.url("/long"), cache.path(), 1, 4, "");
    ASSERT_TRUE(waitFor([&] { return !alerts.headers.isEmpty(); }));
    EXPECT_EQ(alerts.headers, QStringList{"HTML Alert Header"});
    // Unlike a page that arrives whole but is not text, a download ended by the limit posts no
    // finish note. The wait for a count of 1 below relies on that.
    EXPECT_EQ(notes.count(NCFinishDownloadHTML2), 0);
    downloader.setMaxBytes(10000);
    downloader.doDownload(server.url("/long"), cache.path(), 2, 4, "");
    ASSERT_TRUE(waitFor([&] { return notes.count(NCFinishDownloadHTML2) == 1; }));
}

// A feed's own entities are not expanded: a small feed cannot grow into gigabytes.
TEST(Feeds, EntitiesOfAFeedAreNotExpandedAndFieldsAreCapped) {
    // One entity of a thousand characters, referred to two thousand times.
    QByteArray feed = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"" + QByteArray(1000, 'a') + "\">]>";
    QByteArray references;
    // Expanded, these references would come to 2000 * 1000 = 2,000,000 characters.
    for (int i = 0; i < 2000; ++i) references += "&a;";
    feed += "<rss><channel><title>T " + references + " end</title><item><title>" + QByteArray(3 << 20, 'x') +
            "</title><description><![CDATA[<b>bold</b>]]> &amp; more</description></item></channel></rss>";
    ParsedFeed parsed = parseFeed(feed, "test");
    // Each reference leaves nothing behind, so the space before the references and the one after
    // them stand side by side.
    EXPECT_EQ(parsed.title, "T  end");
    ASSERT_EQ(parsed.items.size(), 1u);
    // The title went in with 3 * 1,048,576 characters and is cut to 1,048,576.
    EXPECT_EQ(parsed.items[0].title.size(), 1 << 20);
    // XML's own &amp; is still turned into its character, unlike the entity the feed declared. The
    // CDATA part keeps its tags as plain text and is joined with the text after it.
    EXPECT_EQ(parsed.items[0].description, "<b>bold</b> & more");
}

class FeedFaults : public WebServices {};

// A feed was read whole whatever its size: a reply of gigabytes took as much memory. It is now
// ended at the limit, or at once when it announces more, and the fetch fails saying so.
TEST_F(FeedFaults, AFeedLargerThanTheLimitIsEndedWhereItStands) {
    const QByteArray head = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Big</title><item><title>";
    const struct {
        const char* path;
        qint64 announced;
    } cases[] = {{"/endless.xml", -1}, {"/announced.xml", qint64(3) << 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Both cases have eight times the limit on offer. The second also announces 3 * 2^30 =
        // 3,221,225,472 bytes, which lets the fetch give up before the body has come in.
        server.stream(c.path, "application/rss+xml", head, 8 * kMaxFeedReplyBytes, c.announced);
        const QString url = server.url(c.path);
        platform::PlistValue site;
        site[kRSSURLKey] = url.toStdString();
        // The + 1 skips the leading slash, so "/endless.xml" becomes "endless.xml.plist", a plain
        // name inside the RSS folder.
        site[kRSSXMLFileNameKey] = std::string(c.path + 1) + ".plist";
        ASSERT_TRUE(subscriber->addSite(site));
        auto core = std::make_shared<FeedCore>();
        bool done = false;
        QString error;
        // The callback writes to locals of this pass of the loop, so the pass must not end before
        // the completion has run.
        core->setCompletion([&](bool ok, const QString& why) {
            done = true;
            error = ok ? QString() : why;
        });
        core->doParse(url, -1, false);
        ASSERT_TRUE(waitFor([&] { return done; }));
        EXPECT_TRUE(error.contains("larger than 16 MB")) << error.toStdString();
        // Bytes may already be on their way when the fetch is ended, so the server can have sent
        // somewhat more than the limit. Less than twice the limit, out of eight times, still shows
        // that the rest was never taken.
        EXPECT_LT(server.streamed(c.path), 2 * kMaxFeedReplyBytes);
    }
}

// Items beyond the first ten thousand are dropped as the feed is read: two million tiny items
// made a gigabyte of values.
TEST_F(FeedFaults, AFeedKeepsItsFirstItemsOnly) {
    QByteArray feed = "<rss><channel><title>Many</title>";
    // Each title is the item's own index, so the first and last titles prove which items were kept
    // and in what order: with ten thousand kept, the last is 9999.
    for (int i = 0; i < 25000; ++i) feed += "<item><title>" + QByteArray::number(i) + "</title></item>";
    feed += "</channel></rss>";
    const ParsedFeed parsed = parseFeed(feed, "test");
    ASSERT_EQ(parsed.items.size(), kMaxFeedItems);
    EXPECT_EQ(parsed.items.front().title, "0");
    EXPECT_EQ(parsed.items.back().title, QString::number(kMaxFeedItems - 1));
    EXPECT_THROW(parseFeed(QByteArray(kMaxFeedReplyBytes + 1, ' '), "test"), FeedError);
}

TEST_F(WebServices, SlowPageTimesOutAndACancelledOneIsQuiet) {
    server.hold("/slow");
    RequestController2& downloader = controller->pageDownloader();
    // 300 ms is far below the 5000 ms of the wait, so the alert has to come from the downloader's
    // own timeout.
    downloader.setTimeout(300);
    downloader.doDownload(server.url("/slow"), cache.path(), 1, 4, "");
    EXPECT_EQ(downloader.documentID(), 1);
    ASSERT_TRUE(waitFor([&] { return !alerts.headers.isEmpty(); }, 5000));
    EXPECT_EQ(alerts.headers, QStringList{"HTML Alert Header"});

    alerts.headers.clear();
    // Longer than the default wait of 20000 ms, so that no timeout can be mistaken for the effect
    // of cancel().
    downloader.setTimeout(30000);
    const int before = server.requests();
    downloader.doDownload(server.url("/slow"), cache.path(), 2, 4, "");
    // Cancelling before the request has reached the server would test a download that never began.
    ASSERT_TRUE(waitFor([&] { return server.requests() > before; }));  // under way
    downloader.cancel();
    // A page fetched after it comes back alone.
    server.serve("/after", "<html>after</html>");
    downloader.doDownload(server.url("/after"), cache.path(), 3, 4, "");
    ASSERT_TRUE(waitFor([&] { return notes.count(NCFinishDownloadHTML2) == 1; }));
    // A finish note from the cancelled document 2 would show here as a wrong ID or a second note,
    // and a failure of it as an alert below.
    EXPECT_EQ(notes.last(NCFinishDownloadHTML2)->object.toMap().value(WTDocumentID2).toInt(), 3);
    EXPECT_TRUE(alerts.headers.isEmpty());
}

TEST_F(WebServices, FeedIsSubscribedRefreshedByItsTimerAndTranslated) {
    const QByteArray v1 =
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Health news</title>"
        "<item><title>Flu season starts</title><link>http://example.test/1</link><description>Get a shot.</description></item>"
        "<item><title>Clinic opens</title><link>http://example.test/2</link></item></channel></rss>";
    server.serve("/feed.xml", v1, "application/rss+xml");
    const QString url = server.url("/feed.xml");
    platform::PlistValue site;
    site[kRSSURLKey] = url.toStdString();
    site[kRSSXMLFileNameKey] = "site1.plist";
    ASSERT_TRUE(subscriber->addSite(site));
    const QString dataPath = rss.path() + "/site1.plist";
    // The subscriber fills in the full path of the data file itself, and the file exists as soon
    // as the site is added, before any fetch.
    EXPECT_EQ(subscriber->getSiteAtIndex(0).stringAt(kRSSDataFilePathKey), dataPath.toStdString());
    EXPECT_TRUE(QFile::exists(dataPath));

    subscriber->setUpdateTerm(3);
    EXPECT_EQ(subscriber->timerInterval(), 3600 * 1000);
    notes.notes.clear();
    subscriber->setUpdateTerm(1);
    // The interval is shortened after setUpdateTerm(1), which sets its own. The refresh still
    // comes from the real timer, but the test need not wait for it.
    subscriber->timerForTesting()->setInterval(100);
    int refreshes = 0;
    // Counts the timeouts, to tell later how many refreshes have to land.
    QObject::connect(subscriber->timerForTesting(), &QTimer::timeout, [&] { ++refreshes; });
    ASSERT_TRUE(waitFor([&] { return notes.count(NCSiteIsUpdated2) >= 1; }));
    subscriber->setUpdateTerm(0);
    // Term 0 stops the timer, but updateTerm() keeps the last running choice, here 1.
    EXPECT_EQ(subscriber->timerInterval(), 0);
    EXPECT_EQ(subscriber->updateTerm(), 1);
    // Every refresh the timer began has landed.
    ASSERT_TRUE(waitFor([&] { return notes.count(NCSiteIsUpdated2) == refreshes; }));

    const platform::PlistValue* items = subscriber->getSiteAtIndex(0).find(kRSSItemsKey);
    ASSERT_TRUE(items && items->isArray());
    ASSERT_EQ(items->array().size(), 2u);
    EXPECT_EQ(subscriber->getSiteAtIndex(0).integerAt(kRSSUnReadKey), 2);
    // Marks both items as read, so that the unread count of 1 after the next refresh can only be
    // the new item.
    subscriber->setReadAtIndex(0);

    // A new item comes first and alone is unread.
    QByteArray v2 = v1;
    v2.insert(v2.indexOf("<item>"), "<item><title>Measles warning</title><link>http://example.test/3</link></item>");
    server.serve("/feed.xml", v2, "application/rss+xml");
    notes.notes.clear();
    subscriber->updateSite();
    ASSERT_TRUE(waitFor([&] { return notes.count(NCSiteIsUpdated2) >= 1; }));
    const platform::PlistValue& updated = subscriber->getSiteAtIndex(0);
    ASSERT_EQ(updated.find(kRSSItemsKey)->array().size(), 3u);
    EXPECT_EQ(updated.find(kRSSItemsKey)->array()[0].stringAt(kRSSTitleKey), "Measles warning");
    EXPECT_EQ(updated.integerAt(kRSSUnReadKey), 1);
    // Memory and the site's data file must agree after a refresh, since the panel translation
    // below works from the file.
    EXPECT_EQ(platform::readPlistFile(dataPath.toStdString()), updated);

    // A malformed feed leaves the store as it was and says why.
    server.serve("/feed.xml", "<rss><channel><item><title>cut", "application/rss+xml");
    const QByteArray before = storeBytes(*subscriber);
    auto core = std::make_shared<FeedCore>();
    bool done = false;
    QString error;
    core->setCompletion([&](bool ok, const QString& why) {
        done = true;
        error = ok ? QString() : why;
    });
    core->doParse(url, -1, false);
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(error.contains("not well-formed")) << error.toStdString();
    EXPECT_TRUE(error.contains(url)) << error.toStdString();
    EXPECT_EQ(storeBytes(*subscriber), before);

#ifdef ORVANTIDE_TEXTENGINE
    // The feed translated in place for a panel, rendered, and announced.
    notes.notes.clear();
    // The 5 comes back as the ID in the finish note. The rendered page takes its name from the
    // data file: site1.plist gives site1.html.
    controller->doPanelTranslateRSS(8, dataPath, 0, 5);
    ASSERT_TRUE(waitFor([&] { return notes.count(RSSTranslateFinishProcess2) == 1; }));
    EXPECT_EQ(notes.count(ReloadSite2), 1);
    const QVariantMap result = notes.last(RSSTranslateFinishProcess2)->object.toMap();
    EXPECT_EQ(result.value("ID").toInt(), 5);
    EXPECT_TRUE(result.value("Result").toString().endsWith("/site1.html"));
    const platform::PlistValue translated = platform::readPlistFile(dataPath.toStdString());
    EXPECT_EQ(translated.find(kRSSItemsKey)->array()[0].stringAt(kRSSTranslatedTitleKey),
              engineTranslation("Measles warning").toStdString());
#endif
    // With 4 in place of 8 the call raises the alert before it returns, so there is nothing to
    // wait for.
    controller->doPanelTranslateRSS(4, dataPath, 0, 5);
    EXPECT_TRUE(alerts.headers.contains("HTML Alert Header"));
}

TEST_F(WebServices, StoreEdits) {
    EXPECT_EQ(subscriber->count(), 0u);  // no store yet
    platform::PlistValue a, b;
    a[kRSSURLKey] = "http://a.test/rss";
    a[kRSSXMLFileNameKey] = "a.plist";
    b[kRSSURLKey] = "http://b.test/rss";
    b[kRSSXMLFileNameKey] = "../b.plist";
    ASSERT_TRUE(subscriber->addSite(a));
    // The refusal comes before anything is stored, so the address does not count as subscribed
    // either.
    EXPECT_FALSE(subscriber->addSite(b));  // would leave the RSS folder
    EXPECT_TRUE(subscriber->isSubscribe("http://a.test/rss"));
    EXPECT_FALSE(subscriber->isSubscribe("http://b.test/rss"));

    subscriber->setMaxNews(3);
    subscriber->setMaxNews(1);
    // The argument is a choice, not the limit itself: after setMaxNews(1) the limit reads 100.
    EXPECT_EQ(subscriber->maxNews(), 100);

    const QByteArray before = storeBytes(*subscriber);
    // The note names a data file that belongs to no site, and it must not cause a write to the
    // store.
    zelkoPostNotification(ReloadSite2, rss.path() + "/nobody.plist");
    EXPECT_EQ(storeBytes(*subscriber), before);

    RSSSubscriber2 again;  // reads what the first one saved
    EXPECT_EQ(again.count(), 1u);
    again.terminateProcess();

    notes.notes.clear();
    subscriber->removeSite(0);
    // The site's data file goes with it, and the removal is announced once, like an update.
    EXPECT_FALSE(QFile::exists(rss.path() + "/a.plist"));
    EXPECT_EQ(notes.count(NCSiteIsUpdated2), 1);
    EXPECT_EQ(subscriber->count(), 0u);
}

TEST_F(WebServices, EngineOfTheDirectionAndFailedFeedJob) {
    platform::PlistValue site;
    site[kRSSURLKey] = "http://a.test/rss";
    site[kRSSXMLFileNameKey] = "a.plist";
    platform::PlistValue item;
    item[kRSSTitleKey] = "古い見出し";  // Japanese, which the Japanese-to-English engine is asked for
    site[kRSSItemsKey] = platform::PlistArray{item};
    ASSERT_TRUE(subscriber->addSite(site));
    const QString dataPath = rss.path() + "/a.plist";
    // Kept to show that a failed job leaves the data file with the same contents.
    const platform::PlistValue before = platform::readPlistFile(dataPath.toStdString());

    // Mode 9 started with 9 runs the Japanese-to-English engine; with its text engine missing
    // from the path plist's place, the job ends with the alert and the feed as it was.
    platform::PlistValue paths =
        platform::readPlistFile(platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist"));
    paths["ModulePath"]["PathTJModule"] = (cache.path() + "/no-such-engine").toStdString();
    QDir(cache.path()).mkpath("Hesperon");
    platform::writePlistFile((cache.path() + "/Hesperon/HesperonPath.plist").toStdString(), paths);
    // The path is given without ".plist", although the file has it. This replaces the paths that
    // SetUp loaded.
    ASSERT_EQ(zelkoPathLoadDictAndHelper(cache.path() + "/Hesperon/HesperonPath"), 0);
    ASSERT_TRUE(controller->setTranslationParam(2, {}, {}, dataPath, 9, 0, false, true, 0, std::nullopt, 4, ""));
    ASSERT_TRUE(controller->startTranslate(9));
    // The engine is the first argument of the task rather than its program, so the check looks
    // there.
    EXPECT_TRUE(controller->translationArray().front().task->arguments()[0].endsWith("/htmlengineJE"));
    EXPECT_NE(controller->translationArray().front().processID, 0);
    ASSERT_TRUE(waitFor([&] { return !alerts.headers.isEmpty(); }));
    EXPECT_EQ(alerts.headers, QStringList{"HTML Alert Header"});
    EXPECT_EQ(notes.count(RSSTranslateFinishProcess2), 0);
    EXPECT_EQ(notes.count(kQKTransTerminateNote), 1);
    EXPECT_EQ(platform::readPlistFile(dataPath.toStdString()), before);

    // The same job started with -1 runs the English-to-Japanese engine; stopping it through
    // its row ends it.
    ASSERT_TRUE(controller->setTranslationParam(2, {}, {}, dataPath, 9, 0, false, true, 0, std::nullopt, 4, ""));
    // Mode 9 is the same in both parameters; the value given to startTranslate alone picks the
    // other engine.
    ASSERT_TRUE(controller->startTranslate(-1));
    // The newer job is at the front. The failed one keeps its entry, which makes the size 2.
    EXPECT_TRUE(controller->translationArray().front().task->arguments()[0].endsWith("/htmlengineEJ"));
    EXPECT_EQ(controller->translationArray().size(), 2u);
    // Row 0 is the running job, because the row of an ended job is removed while its entry in
    // translationArray stays. The stop takes effect before the call returns, so no wait follows.
    controller->interrupt(0);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(notes.count(kQKTransTerminateNote), 2);
    EXPECT_EQ(alerts.headers.size(), 1);  // a stop the user asked for is no failure
    EXPECT_EQ(controller->progressController().countProgress(), 0);
}

TEST_F(WebServices, BrowsersOfThisPlatform) {
    // No browser lets us read its front page: the browser alert, and nothing started.
    controller->panelTranslation(0, 2, 0, 0, std::nullopt);
    controller->panelTranslation(0, 9, 0, 0, std::nullopt);
    EXPECT_EQ(alerts.headers, (QStringList{"Browser Alert Header", "Browser Alert Header"}));
    EXPECT_TRUE(controller->translationArray().empty());

    // Results for a browser open as file addresses.
    controller->showResultWithSafari("/tmp/J_1.html");
    controller->showResultWithIE("file:///tmp/J_2.html");
    controller->showResultWithFirefox("/tmp/J_3.html");
    controller->showResultWithIE("");
    EXPECT_EQ(alerts.opened, (QStringList{"file:///tmp/J_1.html", "file:///tmp/J_2.html", "file:///tmp/J_3.html"}));
}
