/*
 * Finds the base address of the news site, fetches the feed below it, counts the items newer than
 * a given date and renders the feed as a local page. A counted fetch starts in startProc, which
 * stores the date and the callback and goes on to connectURLString; the reply ends in received. A
 * direct call of connectURLString takes the same path with no callback of its own. The address,
 * the dates and the callback are members shared by all fetches, not kept per reply.
 */
#include "apps/launcher/core/NewsController.h"

#include "framework/services/FeedCore.h"
#include "framework/services/FeedNetwork.h"
#include "framework/services/RSSFeedParser.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoPath.h"
#include "platform/appkit/HostsFile.h"
#include "platform/appkit/LimitedReply.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>

#include <utility>

namespace {

// The ".app" bundle this program runs from, else the program itself.
QString bundlePath() {
    QDir dir(QCoreApplication::applicationDirPath());
    // Climbs from the program's folder: from "/Apps/Menu.app/Contents/MacOS" two steps up give
    // "/Apps/Menu.app". The root itself is not tested.
    for (QDir up = dir; !up.isRoot(); up.cdUp())
        if (up.dirName().endsWith(QLatin1String(".app"))) return up.path();
    return QCoreApplication::applicationFilePath();
}

// RSS dates (RFC 822, the zone as a name or an offset) and Atom's ISO dates.
QDateTime itemDate(const QString& text) {
    QString date = text.trimmed();
    // Qt's RFC 2822 parser takes numeric offsets, not zone names, so "10:00:00 GMT" becomes
    // "10:00:00 +0000". The blank before the name is required, which leaves the "Z" of an ISO date
    // such as "2020-01-02T10:00:00Z" alone.
    static const QRegularExpression namedZone(QStringLiteral("\\s+(GMT|UTC|UT|Z)$"));
    date.replace(namedZone, QStringLiteral(" +0000"));
    QDateTime parsed = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!parsed.isValid()) parsed = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return parsed;
}

}  // namespace

QString OrvantideURL::url(bool* test, const QString& otherPath) {
    const appkit::HostsOverride hosts = appkit::readHostsOverride(otherPath.isEmpty() ? bundlePath() : otherPath);
    if (test) *test = hosts.present;
    // A "hosts" file with a blank address still sets *test to true, though the maker's site is
    // used.
    return hosts.address.trimmed().isEmpty() ? QString::fromLatin1(kMakerSite) : hosts.address;
}

NewsController::NewsController(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {}

NewsController::~NewsController() = default;

QString NewsController::feedURL() const {
    bool test = false;
    return OrvantideURL::url(&test, bundlePath_) + QLatin1String(kFeedPath);
}

int NewsController::countNewItems(const QByteArray& feed, const QDateTime& latest, QDateTime* newest) {
    // A FeedError from the parser is not caught here, unlike in received; the caller has to handle
    // it.
    return countNewItems(parseFeed(feed, QStringLiteral("news")), latest, newest);
}

int NewsController::countNewItems(const ParsedFeed& parsed, const QDateTime& latest, QDateTime* newest) {
    // Starts at the old date, so the result cannot fall behind it. With latest 10:00 and items at
    // 09:00, 10:00 and 11:00, the count is 1 and the newest date 11:00.
    QDateTime top = latest;
    int count = 0;
    for (const FeedItem& item : parsed.items) {
        const QDateTime date = itemDate(item.date);
        // Items without a readable date are not counted, even when there is no earlier date. An
        // item dated exactly at latest counts as seen.
        if (!date.isValid() || (latest.isValid() && date <= latest)) continue;
        ++count;
        if (!top.isValid() || date > top) top = date;
    }
    if (newest) *newest = top;
    return count;
}

void NewsController::startProc(const platform::PlistValue* latest, std::function<void(int)> counted) {
    // A missing value or one that is not a date gives an invalid date, and then each item with a
    // readable date counts as new.
    latestDate_ = latest && latest->type() == platform::PlistValue::Type::Date
                      ? QDateTime::fromSecsSinceEpoch(qint64(latest->date().unixSeconds), Qt::UTC)
                      : QDateTime();
    // Until a count succeeds, newDate() returns the date passed in, so a failed fetch does not
    // move it.
    newDate_ = latestDate_;
    counted_ = std::move(counted);
    bool test = false;
    QString base = OrvantideURL::url(&test, bundlePath_);
    if (base.startsWith(QLatin1String("http"))) base.replace(0, 4, QStringLiteral("feed"));
    connectURLString(base + QLatin1String(kFeedPath));
}

void NewsController::connectURLString(const QString& address) {
    QString text = address;
    if (text.startsWith(QLatin1String("feed"))) text.replace(0, 4, QStringLiteral("http"));
    url_ = text;
    const QUrl url = QUrl::fromUserInput(text);
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        // No request is made for another scheme, so the callback is dropped here; otherwise a
        // later fetch would call it.
        counted_ = {};
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    emit loadingChanged(true);
    QNetworkReply* reply = appkit::limitedGet(*network_, request, kMaxFeedReplyBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { received(reply); });
}

void NewsController::received(QNetworkReply* reply) {
    reply->deleteLater();
    emit loadingChanged(false);
    // Taken out before any early return, so the callback serves one reply at most. After a failure
    // it is discarded uncalled, and the caller gets no count.
    const std::function<void(int)> counted = std::exchange(counted_, {});
    // Tested before the network error, so an oversized reply is reported as a feed that cannot be
    // read and not through fetchFailed.
    if (appkit::replyTooLarge(*reply)) {
        // Far more than any news feed: no feed that can be read.
        qWarning("OrvantideMenu: the news feed is larger than %lld MB", kMaxFeedReplyBytes >> 20);
        // The skip is used up by the first oversized or unparsable feed; the next one raises the
        // alert.
        if (isAlertSkip_)
            isAlertSkip_ = false;
        else
            emit alertRequested(QStringLiteral("Display_RSS Parse Error Alert Header"),
                                QStringLiteral("Display_RSS Parse Error Alert Contents"), url_);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qWarning("OrvantideMenu: the news could not be fetched: %s", qPrintable(reply->errorString()));
        emit fetchFailed(url_, reply->errorString());
        return;
    }
    // Only a feed is read; a page of another kind (a maintenance notice, say) is named.
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
    const QByteArray body = appkit::limitedBody(*reply);
    // A reply without a content type is still tried. "application/atom+xml" passes through its
    // "xml", while "text/html" is turned away.
    if (!type.isEmpty() && !type.contains(QLatin1String("rss")) && !type.contains(QLatin1String("xml"))) {
        emit alertRequested(QStringLiteral("Display_NotRSS_Site Alert Header"),
                            QStringLiteral("Display_NotRSS_Site Alert Contents"), url_);
        return;
    }
    ParsedFeed feed;
    try {
        feed = parseFeed(body, url_);
    } catch (const FeedError&) {
        if (isAlertSkip_) {
            isAlertSkip_ = false;
        } else {
            emit alertRequested(QStringLiteral("Display_RSS Parse Error Alert Header"),
                                QStringLiteral("Display_RSS Parse Error Alert Contents"), url_);
        }
        return;
    }
    // Merged into an empty value, so the page shows this fetch alone and nothing from an earlier
    // one.
    platform::PlistValue site = FeedCore::mergeFeed(platform::PlistValue(), feed);
    site[kRSSXMLFileNameKey] = "qkNews.rss";
    site[kRSSURLKey] = url_.toStdString();
    // The page goes beside the feeds' pages (or, without the framework's folders, into the
    // program's own cache folder).
    QString folder = zelkoPathRSSCacheFolderURL();
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(folder);
    site[kRSSDataFilePathKey] = (folder + QStringLiteral("/qkNews.plist")).toStdString();
    QString page;
    FeedCore().XMLtoHTML(site, page);
    // newDate_ is updated before the callback runs, so the callback can already read newDate().
    // Without a callback the date stays as it was. Counting comes before the page test, so the
    // count arrives even when no page was rendered.
    if (counted) counted(countNewItems(feed, latestDate_, &newDate_));
    // pagePath_ then keeps the page rendered before.
    if (page.isEmpty()) return;
    pagePath_ = page;
    emit pageReady(page);
}

platform::PlistValue NewsController::newDate() const {
    // A null value stands for "no date known"; passed back to startProc, it makes all dated items
    // count again.
    if (!newDate_.isValid()) return platform::PlistValue();
    return platform::PlistValue(platform::PlistDate{double(newDate_.toSecsSinceEpoch())});
}
