/*
 * Turns a downloaded feed into a stored property list and, when asked, an HTML page announced by a
 * notification. doParse() starts a download; its delegate callback restores that request's values,
 * then displayRSSData() parses the data, merges it with what a subscription already holds and
 * writes the list. makeParsedHTML() follows only if the request wants the page shown. siteXML_,
 * isSubscribed_, subscribedFilePath_ and previousItems_ describe one feed at a time, so
 * isSubscribe() must run for an address before items are inserted. Pages built are remembered in
 * xmlArray_, from which changeSiteXML() can make one current again.
 */
#include "framework/panels/QKRSSControllerBase.h"

#include "framework/services/FeedNetwork.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/ServiceNotifications.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "platform/MacJapanese.h"
#include "platform/appkit/AppBundle.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <QUrl>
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
    // Month and weekday names in feeds are English, so they are read in a fixed locale, created
    // once, and not in the user's.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray bytes = text.trimmed().toUtf8();
    std::tm tm{};
    if (!strptime_l(bytes.constData(), pattern, &tm, cLocale)) return std::nullopt;
    // Taken before timegm(), which normalises tm and may reset the offset. A time of 09:00:00 at
    // +0900 has the offset 32400; timegm() reads it as 09:00 UTC, and subtracting 32400 seconds
    // gives 00:00 UTC.
    const long offset = tm.tm_gmtoff;
    const std::time_t t = timegm(&tm);
    if (t == std::time_t(-1)) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(t) - offset, QTimeZone::utc());
}

platform::PlistDate plistDate(const QDateTime& d) { return {double(d.toSecsSinceEpoch())}; }

QString text(const platform::PlistValue& dict, const char* key) {
    const auto s = dict.stringAt(key);
    return s ? QString::fromStdString(*s) : QString();
}

// Feed texts go into the page as text: markup of a feed is never run or shown as markup.
QString escaped(const QString& s) { return s.toHtmlEscaped(); }

// A link of the feed as an attribute value: web addresses only.
QString escapedLink(const QString& link) { return feedSafeLink(link).toHtmlEscaped(); }

// The stored form of an item date: year-month-day, time and zone offset; a date the item was
// given when first seen says so.
QString dateText(const platform::PlistValue& item) {
    const platform::PlistValue* d = item.find(kNewsDateKey);
    if (!d || d->type() != platform::PlistValue::Type::Date) return {};
    const QString date = QDateTime::fromSecsSinceEpoch(qint64(d->date().unixSeconds), QTimeZone::utc())
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    if (!item.booleanAt(kNewsDateFirstSeenKey).value_or(false)) return date;
    QString seen = hesperonLocalizedStringOrKey(QStringLiteral("RSSDateFirstSeen"));
    return seen.replace(QStringLiteral("%@"), date);
}

// "J_" and the time; a page of the same second gets a number, so that two feeds built at once
// keep their own pages.
QString newPagePath(const QString& folder) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = QStringLiteral("%1/J_%2.html").arg(folder, stamp);
    // The plain name counts as the first page, so the next one in the same second ends in _2, then
    // _3.
    for (int n = 2; QFileInfo::exists(path); ++n) path = QStringLiteral("%1/J_%2_%3.html").arg(folder, stamp).arg(n);
    return path;
}

}  // namespace

QKRSSControllerBase::QKRSSControllerBase() = default;

QString QKRSSControllerBase::cacheFolder() const {
    if (cachePath_.isEmpty() && gTranslationController2) return gTranslationController2->translationCachePath();
    return cachePath_;
}

// Resolved like cacheFolder(). When doParse() passes on an empty result, QKDownloadFile takes the
// path registry's folder instead.
QString QKRSSControllerBase::rssFolder() const {
    if (rssPath_.isEmpty() && gTranslationController2) return gTranslationController2->translationRSSPath();
    return rssPath_;
}

QString QKRSSControllerBase::normalizeAddress(const QString& address) {
    if (address.startsWith("http") || address.startsWith("ftp") || address.startsWith("file")) return address;
    return "http://" + address;
}

// Flattens an address into one name: "host/news/" becomes "host_news_", loses the last underscore
// and ends as "host_news.wts7". The name must stay the same between fetches for isSubscribe() to
// find the earlier list.
QString QKRSSControllerBase::makeXMLFileName(const QString& address) {
    QString name = address.startsWith("http://") ? address.mid(7) : address;
    name.replace('/', '_');
    if (name.endsWith('_')) name.chop(1);
    return name + ".wts7";
}

QString QKRSSControllerBase::convertEntities(const QString& text) {
    QString s = text;
    if (s.isNull() || !hasEntity(s)) return s;
    // The loop ends as soon as no entity can remain. Order decides nested cases: an escaped
    // ampersand followed by "lt;" ends as the less-than entity and stays so, because that pair has
    // already had its turn.
    for (const auto& [entity, replacement] : kEntities) {
        s.replace(QLatin1String(entity), QLatin1String(replacement));
        if (!hasEntity(s)) break;
    }
    return s;
}

// The presence of dc:date decides: if it is there but unreadable, pubDate is not tried, and
// insertIfNewItem() treats the item as having no date.
std::optional<QDateTime> QKRSSControllerBase::itemDate(const FeedFields& item) {
    if (item.contains("dc:date")) return parseDate(item.value("dc:date"), "%Y-%m-%dT%H:%M:%S%z");
    if (item.contains("pubDate")) return parseDate(item.value("pubDate"), "%a, %d %b %Y %H:%M:%S");
    return std::nullopt;
}

QDateTime QKRSSControllerBase::makeCalendarDate(const FeedFields& item) {
    return itemDate(item).value_or(QDateTime::currentDateTimeUtc());
}

QKRSSControllerBase::~QKRSSControllerBase() = default;

void QKRSSControllerBase::setRequest(const QString& address, int docID, bool doShow) {
    urlStr_ = normalizeAddress(address);
    docID_ = docID;
    doShow_ = doShow;
}

// Address and document are those of the current request, so the members must be set before parsing
// can report an error.
void QKRSSControllerBase::postError(const char* name) const {
    zelkoPostNotification(name, QVariantMap{{RSS_AlertSilentMode2, false}, {RSS_SiteName2, urlStr_}, {"WTDocumentID", docID_}});
}

// Switches the object to one feed and replaces what siteXML_ held: the subscriber's entry, or an
// empty value for a feed not subscribed. If the entry has no item list, the items of the last
// written file go into previousItems_ only, where undated items can find their first date again.
void QKRSSControllerBase::isSubscribe(const QString& address) {
    std::optional<platform::PlistValue> entry = gRSSSubscriber2 ? gRSSSubscriber2->XMLForKey(address) : std::nullopt;
    isSubscribed_ = entry.has_value();
    siteXML_ = entry ? std::move(*entry) : platform::PlistValue();
    const QString folder = isSubscribed_ ? rssFolder() : cacheFolder();
    subscribedFilePath_ = folder.isEmpty() ? QString() : folder + "/" + makeXMLFileName(address);
    previousItems_.clear();
    if (const platform::PlistArray* items = siteXML_.arrayAt(kNewsItemsKey)) {
        previousItems_ = *items;
    } else if (!subscribedFilePath_.isEmpty()) {
        // Different addresses can share a file name, as "host/a" and "host_a" both give
        // "host_a.wts7", so the list counts only if it was stored for this very address.
        if (const auto before = platform::tryReadPlistFile(subscribedFilePath_.toStdString()))
            if (before->stringAt(kNewsURLKey) == address.toStdString())
                if (const platform::PlistArray* items = before->arrayAt(kNewsItemsKey)) previousItems_ = *items;
    }
}

// Works on the feed named by urlStr_ and returns false after posting an error. Data that cannot be
// parsed leaves the previous feed's state alone, while a missing header is reported after
// isSubscribe() has already switched feeds.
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
    // Defaults fill only the gaps, so a subscription keeps its stored modes. The site name follows
    // the same rule and is not overwritten by the feed's title, whereas the main link is renewed
    // at each fetch.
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
        // Newest first, so that the trim in updateUnRead() drops the oldest entries. An item
        // without a proper date counts as 0 and sorts behind later ones; equal dates keep their
        // order.
        std::stable_sort(items->array().begin(), items->array().end(),
                         [&](const auto& a, const auto& b) { return dateOf(a) > dateOf(b); });
    }
    siteXML_ = updateUnRead(std::move(siteXML_));

    if (!subscribedFilePath_.isEmpty()) {
        siteXML_[kNewsDataFilePathKey] = subscribedFilePath_.toStdString();
        // A failed write is only logged: the list is still in memory and can be shown.
        try {
            platform::writePlistFile(subscribedFilePath_.toStdString(), siteXML_);
        } catch (const std::exception& e) {
            qWarning().noquote() << e.what();
        }
    }
    if (isSubscribed_) zelkoPostNotification(ReloadSite2, subscribedFilePath_);
    return true;
}

// Link and converted title together identify an item, so a changed title makes a new entry. An
// item lacking either field is ignored. A known item keeps its stored entry, with its read and
// translated marks and its old description.
void QKRSSControllerBase::insertIfNewItem(const FeedFields& item) {
    if (!item.contains("link") || !item.contains("title")) return;
    const QString link = item.value("link");
    const QString title = convertEntities(item.value("title"));
    const auto same = [&](const platform::PlistValue& known) {
        return known.stringAt(kNewsTitleKey) == title.toStdString() && known.stringAt(kNewsLinkKey) == link.toStdString();
    };
    // An item without a date of its own keeps the date it was first seen at, fetch after fetch.
    platform::PlistValue dateValue;
    bool firstSeen = false;
    if (const std::optional<QDateTime> own = itemDate(item)) {
        dateValue = plistDate(*own);
    } else {
        firstSeen = true;
        dateValue = plistDate(QDateTime::currentDateTimeUtc());
        // previousItems_ is searched and not siteXML_, which starts without items when the feed is
        // not subscribed. Without a match the current time stands.
        for (const platform::PlistValue& known : previousItems_)
            if (same(known))
                if (const platform::PlistValue* d = known.find(kNewsDateKey); d && d->type() == platform::PlistValue::Type::Date) {
                    dateValue = *d;
                    break;
                }
    }

    platform::PlistValue entry;
    entry[kNewsLinkKey] = link.toStdString();
    entry[kNewsTitleKey] = title.toStdString();
    entry[kNewsDateKey] = dateValue;
    if (firstSeen) entry[kNewsDateFirstSeenKey] = true;
    if (item.contains("description"))
        entry[kNewsDescriptionKey] = convertEntities(item.value("description")).toStdString();
    entry[kNewsIsTranslateKey] = false;
    // Items fetched for display start as read, since the page is about to show them; others start
    // as unread.
    entry[kNewsReadKey] = doShow_;
    siteXML_[kNewsLatestDateKey] = dateValue;

    platform::PlistValue* items = siteXML_.find(kNewsItemsKey);
    if (!items || !items->isArray()) {
        siteXML_[kNewsItemsKey] = platform::PlistArray{std::move(entry)};
        return;
    }
    for (const platform::PlistValue& known : items->array())
        if (same(known)) return;
    items->array().push_back(std::move(entry));
}

// Returns a copy cut to the subscriber's limit and, for a subscribed feed, hands it to the
// subscriber too. The list must already be sorted, because the cut takes the end: with a limit of
// 50, 60 items lose the last 10. A limit of 0 means no cut.
platform::PlistValue QKRSSControllerBase::updateUnRead(const platform::PlistValue& source) {
    platform::PlistValue store = source;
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

void QKRSSControllerBase::doParse(const QString& address, int docID, bool doShow) {
    setRequest(address, docID, doShow);
    const QUrl url = QUrl::fromUserInput(urlStr_);
    Running running;
    running.download = std::make_unique<QKDownloadFile>(url, QKDownloadFile::Request{urlStr_, docID, doShow}, rssFolder(),
                                                        downloadTimeoutMs_);
    running.download->setDelegate(this);
    // The running download holds the controller, so the caller may drop its own reference at once.
    // Without a shared_ptr owner lock() gives null, and destroying the controller then ends the
    // download with it.
    running.keepAlive = weak_from_this().lock();
    downloads_.push_back(std::move(running));
}

void QKRSSControllerBase::release(QKDownloadFile& download) {
    for (auto it = downloads_.begin(); it != downloads_.end(); ++it) {
        if (it->download.get() != &download) continue;
        // The download is still on the stack of its own signal: it goes on the event loop, and
        // with it this controller when nobody else holds it.
        Running done = std::move(*it);
        downloads_.erase(it);
        QKDownloadFile* file = done.download.release();
        file->setDelegate(nullptr);
        // The lambda has nothing to do when called; its capture keeps the controller until the
        // download is destroyed and the connection with it.
        QObject::connect(file, &QObject::destroyed, [keep = std::move(done.keepAlive)] {});
        file->deleteLater();
        return;
    }
}

void QKRSSControllerBase::downloadFileDidFinish(QKDownloadFile& download) {
    // This download's own request, whatever doParse was called with since.
    const QKDownloadFile::Request& request = download.request();
    urlStr_ = request.address;
    docID_ = request.docID;
    doShow_ = request.doShow;
    // Read before release(), which schedules the download and its file for deletion.
    const QByteArray data = download.contentsData();
    std::shared_ptr<QKRSSControllerBase> self = weak_from_this().lock();
    release(download);
    if (displayRSSData(data) && doShow_) makeParsedHTML();
}

void QKRSSControllerBase::downloadFileDidFail(QKDownloadFile& download, const QString& error) {
    qWarning().noquote() << "RSS download error: " + error;
    // A copy, because it is used after release(). The members are left alone, as they may describe
    // another request by now.
    const QKDownloadFile::Request request = download.request();
    std::shared_ptr<QKRSSControllerBase> self = weak_from_this().lock();
    release(download);
    zelkoPostNotification(NCRSSDownloadError2, QVariantMap{{RSS_SiteName2, request.address},
                                                           {"WTDocumentID", request.docID},
                                                           {QStringLiteral("Error"), error}});
}

QString QKRSSControllerBase::getHTMLforRSSFromResource(const QString& name) {
    QFile file(hesperonResourcePath(name + QStringLiteral(".html")));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "RSS page template missing: " + file.fileName();
        return {};
    }
    // The template's bytes are read as Mac Japanese and converted here, so that filling works on
    // Unicode text throughout.
    return QString::fromStdString(platform::macjapanese::toUtf8(file.readAll().toStdString()));
}

// Fills the placeholders from left to right in one pass. Inserted values are not searched again,
// so a feed title containing "%@" stays literal and cannot shift the values after it. Surplus
// values are dropped and surplus placeholders remain.
QString QKRSSControllerBase::fillTemplate(const QString& text, const QStringList& values) {
    QString out;
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%@"), from);
        if (at < 0) break;
        out += QStringView(text).mid(from, at - from);
        out += value;
        from = at + 2;
    }
    out += QStringView(text).mid(from);
    return out;
}

QString QKRSSControllerBase::styleSheetPath() {
    const QString host = appkit::AppBundle::main().resourcePath(QStringLiteral("Rss"), QStringLiteral("css"));
    if (!host.isEmpty()) return host;
    const QString framework = hesperonResourcePath(QStringLiteral("Rss.css"));
    return QFileInfo::exists(framework) ? framework : QStringLiteral("Rss.css");
}

// Builds and writes the page, and returns the list with its items marked read; keeping that list
// is up to the caller. returnPath receives a file URL on success and the plain path when the page
// could not be written.
platform::PlistValue QKRSSControllerBase::XMLtoHTML(const platform::PlistValue& source, QString& returnPath) {
    platform::PlistValue store = source;
    if (!store.isDict()) return store;
    const QString siteName = escaped(text(store, kNewsSiteNameKey));

    QString header = fillTemplate(
        getHTMLforRSSFromResource(zelkoType() == 1 ? QStringLiteral("QK_RSS1_HeaderTitle")
                                                   : QStringLiteral("RSS1_HeaderTitle")),
        {siteName, QUrl::fromLocalFile(styleSheetPath()).toString().toHtmlEscaped()});
    // The page is written as UTF-8, so the charset named in the template must follow; 9 is the
    // length of "Shift_JIS".
    if (const qsizetype at = header.indexOf(QStringLiteral("Shift_JIS")); at >= 0)
        header.replace(at, 9, QStringLiteral("utf-8"));
    QString page = header;
    page += fillTemplate(getHTMLforRSSFromResource(QStringLiteral("RSS2_HeaderURL")),
                         {escapedLink(text(store, kNewsMainURLKey)), siteName, siteName});

    const QString title3 = getHTMLforRSSFromResource(QStringLiteral("RSS3_ContentsTitle"));
    const QString desc4 = getHTMLforRSSFromResource(QStringLiteral("RSS4_ContentsDesc"));
    const QString footer5 = getHTMLforRSSFromResource(QStringLiteral("RSS5_ContentsFooter"));
    const QString title3D = getHTMLforRSSFromResource(QStringLiteral("RSS3D_ContentsTitle"));
    const QString desc4D = getHTMLforRSSFromResource(QStringLiteral("RSS4D_ContentsDesc"));
    platform::PlistArray items;
    if (const platform::PlistArray* a = store.arrayAt(kNewsItemsKey)) items = *a;
    for (platform::PlistValue& item : items) {
        if (!item.isDict()) continue;
        item[kNewsReadKey] = true;
        const QString link = escapedLink(text(item, kNewsLinkKey));
        const QString title = escaped(text(item, kNewsTitleKey));
        const QString date = escaped(dateText(item));
        // A translated item goes into one template together with its original; the long form is
        // used only if both descriptions exist.
        if (item.booleanAt(kNewsIsTranslateKey).value_or(false)) {
            const QString titleD = escaped(text(item, kNewsTranslatedTitleKey));
            if (item.find(kNewsDescriptionKey) && item.find(kNewsTranslatedDescriptionKey)) {
                const QString desc = escaped(text(item, kNewsDescriptionKey));
                const QString descD = escaped(text(item, kNewsTranslatedDescriptionKey));
                page += fillTemplate(desc4D, {link, title, title, date, date, desc, desc, link, titleD, titleD, descD, descD});
            } else {
                page += fillTemplate(title3D, {link, title, title, date, date, titleD, titleD});
            }
            continue;
        }
        if (item.find(kNewsLinkKey) && item.find(kNewsTitleKey))
            page += fillTemplate(title3, {link, title, title, date, date});
        if (item.find(kNewsDescriptionKey)) {
            const QString desc = escaped(text(item, kNewsDescriptionKey));
            page += fillTemplate(desc4, {desc, desc});
        }
        page += footer5;
    }
    page += getHTMLforRSSFromResource(QStringLiteral("RSS6_Footer"));

    const QString folder = cacheFolder();
    const QString path = newPagePath(folder);
    // QSaveFile puts the page in place only at commit(), so a failed write leaves no partial page
    // behind.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(page.toUtf8()) >= 0 && file.commit()) {
        returnPath = QUrl::fromLocalFile(path).toString();
    } else {
        qWarning().noquote() << "cannot write " + path;
        returnPath = path;
    }
    if (store.find(kNewsItemsKey)) store[kNewsItemsKey] = std::move(items);
    return store;
}

void QKRSSControllerBase::makeParsedHTML() {
    if (!siteXML_.isDict()) return;
    QString pageURL;
    siteXML_ = XMLtoHTML(siteXML_, pageURL);
    // The page URL is the key by which changeSiteXML() finds this state after other feeds have
    // replaced siteXML_.
    xmlArray_.emplace_back(pageURL, siteXML_);
    const QString url = text(siteXML_, kNewsURLKey);
    // Asked again because the subscription may have begun after isSubscribe() ran. updateUnRead()
    // does not store the list in that case, so setXML() is called here.
    if (gRSSSubscriber2 && gRSSSubscriber2->isSubscribe(url)) {
        siteXML_ = updateUnRead(siteXML_);  // hands it back when this object knows it subscribed
        if (!isSubscribed_) gRSSSubscriber2->setXML(siteXML_, url);
    }
    zelkoPostNotification(RSSParseFinishProcess2,
                          QVariantMap{{RSSTargetURL2, pageURL}, {kRSSPageDocumentIDKey, docID_}});
}

bool QKRSSControllerBase::changeSiteXML(const QString& pageURL) {
    for (const auto& [url, store] : xmlArray_) {
        if (url != pageURL) continue;
        const QString address = text(store, kNewsURLKey);
        isSubscribe(address);
        // Must follow isSubscribe(), which overwrites siteXML_ with the subscriber's entry; the
        // state saved with the page is the one wanted.
        siteXML_ = store;
        return true;
    }
    return false;
}

// The factory hands out shared_ptr owners, which doParse() relies on to keep a controller alive
// during its download.
void installQKRSSCore() {
    setRSSCoreFactory([] { return std::make_shared<QKRSSControllerBase>(); });
}
