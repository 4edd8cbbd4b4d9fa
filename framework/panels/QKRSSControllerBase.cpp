#include "framework/panels/QKRSSControllerBase.h"

#include "framework/services/RSSSubscriber2.h"
#include "framework/services/ServiceNotifications.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include <QTimeZone>
#include <QVariantMap>
#include <QtDebug>

#include <algorithm>
#include <ctime>
#include <locale.h>
#include <time.h>

namespace {

// Entity and replacement, applied in this order.
constexpr const char* kEntities[][2] = {
    {"&#x2014;", "-"},   {"&#x2019;", "'"},   {"&#x201c;", "\""},  {"&#x201d;", "\""},  {"&#x161;", "s"},
    {"&#039;", "'"},     {"&#133;", "..."},   {"&#147;", "\""},    {"&#148;", "\""},    {"&#145;", "'"},
    {"&#146;", "'"},     {"&#151;", "-"},     {"&#233;", "e"},     {"&#8212;", "-"},    {"&#8216;", "'"},
    {"&#8217;", "'"},    {"&#8220;", "\""},   {"&#8221;", "\""},   {"&#8230;", "..."},  {"&#8243;", "\""},
    {"&gt;", ">"},       {"&lt;", "<"},       {"&amp;", "&"},      {"&quot;", "\""},    {"&rsquo;", "'"},
    {"&rdquo;", "\""},   {"&lsquo;", "'"},    {"&ldquo;", "\""},   {"&nbsp;", " "},     {"&ndash;", "-"},
    {"&mdash;", "-"},    {"&#160;", " "},     {"&#163;", "(lb)"},  {"&pound;", "(lb)"}, {"&#165;", "(\\)"},
    {"&yen;", "(\\)"},   {"&#169;", "(C)"},   {"&copy;", "(C)"},   {"&#174;", "(R)"},   {"&reg;", "(R)"},
    {"&#174;", "(R)"},   {"&reg;", "(R)"},    {"&apos;", "'"},     {"&#39;", "'"},      {"&tilde;", "~"},
    {"&#732;", "~"},     {"&prime;", "'"},    {"&#8242;", "'"},    {"&Prime;", "\""},   {"&trade;", "(TM)"},
    {"&#8482;", "(TM)"}, {"&minus;", "-"},    {"&#8722;", "-"},    {"&#8211;", "-"},    {"&#231;", "c"},
    {"&#038;", "&"},
};
static_assert(std::size(kEntities) == 56);

bool hasEntity(const QString& s) { return s.contains('&') && s.contains(';'); }

// The text read by a strptime pattern in the C locale; text after the pattern is ignored.
std::optional<QDateTime> parseDate(const QString& text, const char* pattern) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray bytes = text.trimmed().toUtf8();
    std::tm tm{};
    if (!strptime_l(bytes.constData(), pattern, &tm, cLocale)) return std::nullopt;
    const long offset = tm.tm_gmtoff;
    const std::time_t t = timegm(&tm);
    if (t == std::time_t(-1)) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(t) - offset, QTimeZone::utc());
}

platform::PlistDate plistDate(const QDateTime& d) { return {double(d.toSecsSinceEpoch())}; }

}  // namespace

QKRSSControllerBase::QKRSSControllerBase() {
    if (gTranslationController2)
        setFolders(gTranslationController2->translationCachePath(), gTranslationController2->translationRSSPath());
}

QString QKRSSControllerBase::normalizeAddress(const QString& address) {
    if (address.startsWith("http") || address.startsWith("ftp") || address.startsWith("file")) return address;
    return "http://" + address;
}

QString QKRSSControllerBase::makeXMLFileName(const QString& address) {
    QString name = address.startsWith("http://") ? address.mid(7) : address;
    name.replace('/', '_');
    if (name.endsWith('_')) name.chop(1);
    return name + ".wts7";
}

QString QKRSSControllerBase::convertEntities(const QString& text) {
    QString s = text;
    if (s.isNull() || !hasEntity(s)) return s;
    for (const auto& [entity, replacement] : kEntities) {
        s.replace(QLatin1String(entity), QLatin1String(replacement));
        if (!hasEntity(s)) break;
    }
    return s;
}

QDateTime QKRSSControllerBase::makeCalendarDate(const FeedFields& item) {
    std::optional<QDateTime> date;
    if (item.contains("dc:date")) date = parseDate(item.value("dc:date"), "%Y-%m-%dT%H:%M:%S%z");
    else if (item.contains("pubDate")) date = parseDate(item.value("pubDate"), "%a, %d %b %Y %H:%M:%S");
    return date.value_or(QDateTime::currentDateTimeUtc());
}

void QKRSSControllerBase::setRequest(const QString& address, int docID, bool doShow) {
    urlStr_ = normalizeAddress(address);
    docID_ = docID;
    doShow_ = doShow;
}

void QKRSSControllerBase::postError(const char* name) const {
    zelkoPostNotification(name, QVariantMap{{RSS_AlertSilentMode2, false}, {RSS_SiteName2, urlStr_}, {"WTDocumentID", docID_}});
}

void QKRSSControllerBase::isSubscribe(const QString& address) {
    std::optional<platform::PlistValue> entry = gRSSSubscriber2 ? gRSSSubscriber2->XMLForKey(address) : std::nullopt;
    isSubscribed_ = entry.has_value();
    siteXML_ = entry ? std::move(*entry) : platform::PlistValue();
    const QString folder = isSubscribed_ ? rssPath_ : cachePath_;
    subscribedFilePath_ = folder.isEmpty() ? QString() : folder + "/" + makeXMLFileName(address);
}

bool QKRSSControllerBase::displayRSSData(const QByteArray& data) {
    QKRSSFeeder feeder(data);
    if (!feeder.parse()) {
        postError(NCNotRSSData2);
        return false;
    }
    isSubscribe(urlStr_);
    if (!feeder.headerItems()) {
        postError(NCRSSParseError2);
        return false;
    }
    const FeedFields& header = *feeder.headerItems();
    siteXML_[kNewsURLKey] = urlStr_.toStdString();
    if (!siteXML_.find(kNewsTransModeKey)) siteXML_[kNewsTransModeKey] = 0;
    if (!siteXML_.find(kNewsTransStyleKey)) siteXML_[kNewsTransStyleKey] = 0;
    if (siteXML_.stringAt(kNewsSiteNameKey).value_or("").empty())
        siteXML_[kNewsSiteNameKey] = header.value("title").toStdString();
    siteXML_[kNewsMainURLKey] = header.value("link").toStdString();
    siteXML_[kNewsXMLFileNameKey] = makeXMLFileName(header.value("link")).toStdString();

    for (const FeedFields& item : feeder.newsItems()) insertIfNewItem(item);
    if (platform::PlistValue* items = siteXML_.find(kNewsItemsKey); items && items->isArray()) {
        auto dateOf = [](const platform::PlistValue& item) {
            const platform::PlistValue* d = item.find(kNewsDateKey);
            return d && d->type() == platform::PlistValue::Type::Date ? d->date().unixSeconds : 0.0;
        };
        std::stable_sort(items->array().begin(), items->array().end(),
                         [&](const auto& a, const auto& b) { return dateOf(a) > dateOf(b); });
    }
    siteXML_ = updateUnRead(std::move(siteXML_));

    if (!subscribedFilePath_.isEmpty()) {
        siteXML_[kNewsDataFilePathKey] = subscribedFilePath_.toStdString();
        try {
            platform::writePlistFile(subscribedFilePath_.toStdString(), siteXML_);
        } catch (const std::exception& e) {
            qWarning().noquote() << e.what();
        }
    }
    if (isSubscribed_) zelkoPostNotification(ReloadSite2, subscribedFilePath_);
    return true;
}

void QKRSSControllerBase::insertIfNewItem(const FeedFields& item) {
    if (!item.contains("link") || !item.contains("title")) return;
    const QString link = item.value("link");
    const QString title = convertEntities(item.value("title"));
    const QDateTime date = makeCalendarDate(item);

    platform::PlistValue entry;
    entry[kNewsLinkKey] = link.toStdString();
    entry[kNewsTitleKey] = title.toStdString();
    entry[kNewsDateKey] = plistDate(date);
    if (item.contains("description"))
        entry[kNewsDescriptionKey] = convertEntities(item.value("description")).toStdString();
    entry[kNewsIsTranslateKey] = false;
    entry[kNewsReadKey] = doShow_;
    siteXML_[kNewsLatestDateKey] = plistDate(date);

    platform::PlistValue* items = siteXML_.find(kNewsItemsKey);
    if (!items || !items->isArray()) {
        siteXML_[kNewsItemsKey] = platform::PlistArray{std::move(entry)};
        return;
    }
    for (const platform::PlistValue& known : items->array())
        if (known.stringAt(kNewsTitleKey) == title.toStdString() && known.stringAt(kNewsLinkKey) == link.toStdString())
            return;
    items->array().push_back(std::move(entry));
}

platform::PlistValue QKRSSControllerBase::updateUnRead(platform::PlistValue store) {
    platform::PlistValue* items = store.find(kNewsItemsKey);
    if (!items || !items->isArray()) return store;
    std::int64_t unread = 0;
    for (const platform::PlistValue& item : items->array())
        if (!item.booleanAt(kNewsReadKey).value_or(false)) ++unread;
    const int maxNews = gRSSSubscriber2 ? gRSSSubscriber2->maxNews() : 0;
    if (maxNews > 0 && items->array().size() > std::size_t(maxNews)) items->array().resize(std::size_t(maxNews));
    store[kNewsUnReadKey] = unread;
    if (isSubscribed_ && gRSSSubscriber2)
        gRSSSubscriber2->setXML(store, QString::fromStdString(store.stringAt(kNewsURLKey).value_or("")));
    return store;
}
