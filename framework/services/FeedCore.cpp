/*
 * Fetches a subscribed feed, merges its new items into the stored site and writes the result to
 * the site's data file. doParse starts the download and returns; received continues from the event
 * loop through parsing, mergeFeed and updateUnRead, then saves and posts the reload notification.
 * Refusals and failures on that path end in finish, as success does, which hands the outcome to
 * the stored completion. XMLtoHTML stands apart from this path and renders a site's items as a
 * local page. The subscriber global is checked for null before each use.
 */
#include "framework/services/FeedCore.h"

#include "framework/services/FeedNetwork.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "platform/appkit/LimitedReply.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <QtDebug>

namespace {

QString str(const platform::PlistValue& dict, const char* key) {
    const auto s = dict.stringAt(key);
    return s ? QString::fromStdString(*s) : QString();
}

// The identity by which mergeFeed recognises an item: its link, or its title when it has none. The
// prefix keeps a title from matching another item's link, so an unlinked item titled "News" has
// the key "title:News".
QString itemKey(const platform::PlistValue& item) {
    const QString link = str(item, kRSSLinkKey);
    return link.isEmpty() ? "title:" + str(item, kRSSTitleKey) : link;
}

}  // namespace

// Puts unknown items first, in feed order, and the stored ones behind them unchanged. With B and A
// stored and a feed of C and B, the result is C, B, A. B stays the stored copy, so its read mark
// and any translated text survive, while a changed description in the feed is not taken over.
platform::PlistValue FeedCore::mergeFeed(const platform::PlistValue& site, const ParsedFeed& feed) {
    platform::PlistValue merged = site;
    QSet<QString> known;
    platform::PlistArray old;
    if (const platform::PlistArray* items = site.arrayAt(kRSSItemsKey)) old = *items;
    for (const platform::PlistValue& item : old) known.insert(itemKey(item));
    platform::PlistArray items;
    for (const FeedItem& f : feed.items) {
        platform::PlistValue item;
        item[kRSSTitleKey] = f.title.toStdString();
        item[kRSSLinkKey] = f.link.toStdString();
        item[kRSSDescriptionKey] = f.description.toStdString();
        item[kRSSDateKey] = f.date.toStdString();
        item[kRSSReadKey] = false;
        const QString key = itemKey(item);
        if (known.contains(key)) continue;
        // Also drops an item that the same feed lists twice.
        known.insert(key);
        items.push_back(std::move(item));
    }
    items.insert(items.end(), old.begin(), old.end());
    // A feed without a title leaves the stored site title in place.
    if (!feed.title.isEmpty()) merged[kRSSSiteTitleKey] = feed.title.toStdString();
    merged[kRSSItemsKey] = std::move(items);
    return merged;
}

// Cuts the list to the subscriber's limit, then counts, so items cut off are not in the unread
// number. The result goes back to the subscriber only while it still lists the address found in
// the site itself.
platform::PlistValue FeedCore::updateUnRead(const platform::PlistValue& site) {
    platform::PlistValue updated = site;
    platform::PlistArray items;
    if (const platform::PlistArray* a = site.arrayAt(kRSSItemsKey)) items = *a;
    const int maxNews = gRSSSubscriber2 ? gRSSSubscriber2->maxNews() : 0;
    // The cut falls on the end of the list, where mergeFeed puts stored items: a limit of 2 turns
    // C, B, A into C, B. A limit of zero or less keeps everything.
    if (maxNews > 0 && int(items.size()) > maxNews) items.resize(std::size_t(maxNews));
    std::int64_t unread = 0;
    // An item without a read mark counts as unread.
    for (const platform::PlistValue& item : items)
        if (!item.booleanAt(kRSSReadKey).value_or(false)) ++unread;
    updated[kRSSItemsKey] = std::move(items);
    updated[kRSSUnReadKey] = unread;
    const QString url = str(site, kRSSURLKey);
    if (gRSSSubscriber2 && gRSSSubscriber2->isSubscribe(url)) gRSSSubscriber2->setXML(updated, url);
    return updated;
}

// Writes the page and returns the site unchanged. returnPath is set only once the file is in
// place; after a failure it keeps the caller's value, which is how a caller can tell. Folder and
// file name fall back on those of the data file, and the name at last on "feed".
platform::PlistValue FeedCore::XMLtoHTML(const platform::PlistValue& site, QString& returnPath) {
    QString folder = gTranslationController2 ? gTranslationController2->translationRSSPath() : QString();
    const QString dataPath = str(site, kRSSDataFilePathKey);
    if (folder.isEmpty()) folder = QFileInfo(dataPath).absolutePath();
    QString base = QFileInfo(str(site, kRSSXMLFileNameKey)).completeBaseName();
    if (base.isEmpty()) base = QFileInfo(dataPath).completeBaseName();
    if (base.isEmpty()) base = QStringLiteral("feed");

    QString html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                   str(site, kRSSSiteTitleKey).toHtmlEscaped() + "</title></head>\n<body>\n<h1>" +
                   str(site, kRSSSiteTitleKey).toHtmlEscaped() + "</h1>\n";
    if (const platform::PlistArray* items = site.arrayAt(kRSSItemsKey)) {
        for (const platform::PlistValue& item : *items) {
            // Title and description fall back separately, so a partly translated item shows one
            // translated and the other as it came.
            QString title = str(item, kRSSTranslatedTitleKey);
            if (title.isEmpty()) title = str(item, kRSSTitleKey);
            QString description = str(item, kRSSTranslatedDescriptionKey);
            if (description.isEmpty()) description = str(item, kRSSDescriptionKey);
            // When feedSafeLink gives back nothing, the title is shown as plain text.
            const QString link = feedSafeLink(str(item, kRSSLinkKey));
            html += "<div class=\"item\"><h2>";
            html += link.isEmpty() ? title.toHtmlEscaped()
                                   : "<a href=\"" + link.toHtmlEscaped() + "\">" + title.toHtmlEscaped() + "</a>";
            html += "</h2>\n<p>" + description.toHtmlEscaped() + "</p></div>\n";
        }
    }
    html += "</body></html>\n";

    const QString path = folder + "/" + base + ".html";
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier page
    // whole.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(html.toUtf8()) >= 0 && file.commit())
        returnPath = path;
    else
        qWarning().noquote() << "cannot write " + path;
    return site;
}

// A refused address calls finish at once, so the completion can run before this returns.
void FeedCore::doParse(const QString& url, int, bool) {
    if (!gRSSSubscriber2 || !gRSSSubscriber2->isSubscribe(url))
        return finish(false, url + ": the site is not subscribed");
    const QUrl address(url);
    if (address.scheme() != "http" && address.scheme() != "https")
        return finish(false, url + ": not a web address");
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs_);
    QNetworkReply* reply = appkit::limitedGet(feedNetwork(), request, kMaxFeedReplyBytes);
    // The handler holds this reference, which keeps the object alive until the reply ends. The
    // object must therefore already be owned by a shared_ptr.
    auto self = shared_from_this();
    QObject::connect(reply, &QNetworkReply::finished, reply, [self, reply, url] {
        reply->deleteLater();
        // Asked before the general error, so an oversized feed gets its own message. The shift by
        // 20 turns bytes into megabytes: 8388608 would read as 8.
        if (appkit::replyTooLarge(*reply))
            return self->finish(false, url + ": the feed is larger than " +
                                           QString::number(kMaxFeedReplyBytes >> 20) + " MB");
        if (reply->error() != QNetworkReply::NoError)
            return self->finish(false, url + ": " + reply->errorString());
        self->received(url, appkit::limitedBody(*reply));
    });
}

void FeedCore::received(const QString& url, const QByteArray& body) {
    ParsedFeed feed;
    try {
        feed = parseFeed(body, url);
    } catch (const FeedError& e) {
        return finish(false, QString::fromStdString(e.what()));
    }
    // The subscriber may have dropped the site while the feed was on its way.
    const std::optional<platform::PlistValue> subscribed = gRSSSubscriber2 ? gRSSSubscriber2->XMLForKey(url) : std::nullopt;
    if (!subscribed) return finish(false, url + ": the site is not subscribed");
    const QString dataPath = str(*subscribed, kRSSDataFilePathKey);
    // The subscriber's copy is the freshest: it has the read marks the user set since.
    platform::PlistValue site = *subscribed;
    // Must come before updateUnRead, which looks up the subscription by this key.
    site[kRSSURLKey] = url.toStdString();
    site = updateUnRead(mergeFeed(site, feed));
    try {
        platform::writePlistFile(dataPath.toStdString(), site);
    } catch (const std::exception& e) {
        return finish(false, QString::fromStdString(e.what()));
    }
    // Posted after the write, so a listener that reads the file at this path finds the new items.
    zelkoPostNotification(ReloadSite2, dataPath);
    finish(true, {});
}

void FeedCore::finish(bool ok, const QString& error) {
    if (!ok) qWarning().noquote() << "RSS error: " + error;
    // The callback runs from a local, so it may replace or release what this object holds. Having
    // no completion is allowed.
    if (auto completion = std::move(completion_)) completion(ok, error);
}
