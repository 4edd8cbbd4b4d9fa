#include "apps/launcher/core/NewsController.h"

#include "framework/services/RSSFeedParser.h"
#include "platform/appkit/HostsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// The ".app" bundle this program runs from, else the program itself.
QString bundlePath() {
    QDir dir(QCoreApplication::applicationDirPath());
    for (QDir up = dir; !up.isRoot(); up.cdUp())
        if (up.dirName().endsWith(QLatin1String(".app"))) return up.path();
    return QCoreApplication::applicationFilePath();
}

// RSS dates (RFC 822, the zone as a name or an offset) and Atom's ISO dates.
QDateTime itemDate(const QString& text) {
    QString date = text.trimmed();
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
    return hosts.address.trimmed().isEmpty() ? QString::fromLatin1(kMakerSite) : hosts.address;
}

NewsController::NewsController(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {}

NewsController::~NewsController() = default;

QString NewsController::feedURL() const {
    bool test = false;
    return OrvantideURL::url(&test, bundlePath_) + QLatin1String(kFeedPath);
}

int NewsController::countNewItems(const QByteArray& feed, const QDateTime& latest, QDateTime* newest) {
    const ParsedFeed parsed = parseFeed(feed, QStringLiteral("news"));
    QDateTime top = latest;
    int count = 0;
    for (const FeedItem& item : parsed.items) {
        const QDateTime date = itemDate(item.date);
        if (!date.isValid() || (latest.isValid() && date <= latest)) continue;
        ++count;
        if (!top.isValid() || date > top) top = date;
    }
    if (newest) *newest = top;
    return count;
}

void NewsController::startProc(const platform::PlistValue* latest, std::function<void(int)> counted) {
    latestDate_ = latest && latest->type() == platform::PlistValue::Type::Date
                      ? QDateTime::fromSecsSinceEpoch(qint64(latest->date().unixSeconds), Qt::UTC)
                      : QDateTime();
    newDate_ = latestDate_;
    url_ = feedURL();
    const QUrl address(url_);
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) return;
    QNetworkRequest request(address);
    request.setTransferTimeout(30000);
    emit loadingChanged(true);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, counted = std::move(counted)] {
        reply->deleteLater();
        emit loadingChanged(false);
        if (reply->error() != QNetworkReply::NoError) {
            qWarning("OrvantideMenu: the news could not be fetched: %s", qPrintable(reply->errorString()));
            return;
        }
        int count = 0;
        try {
            count = countNewItems(reply->readAll(), latestDate_, &newDate_);
        } catch (const FeedError&) {
            if (isAlertSkip_) {
                isAlertSkip_ = false;
            } else {
                emit alertRequested(QStringLiteral("Display_RSS Parse Error Alert Header"),
                                    QStringLiteral("Display_RSS Parse Error Alert Contents"), url_);
            }
            return;
        }
        if (counted) counted(count);
    });
}

platform::PlistValue NewsController::newDate() const {
    if (!newDate_.isValid()) return platform::PlistValue();
    return platform::PlistValue(platform::PlistDate{double(newDate_.toSecsSinceEpoch())});
}
