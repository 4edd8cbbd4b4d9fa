// The news store of one feed site: merges a parsed feed's items into the site's store, keeps
// its unread count and writes it as a ".wts7" property list, in the RSS cache folder for a
// subscribed site and in the translation cache folder otherwise.
#pragma once

#include "framework/panels/QKRSSFeeder.h"

#include "platform/PropertyList.h"

#include <QDateTime>
#include <QString>

// Keys of a news store and of its items.
inline constexpr const char* kNewsURLKey = "rssURL";
inline constexpr const char* kNewsSiteNameKey = "rssSiteName";
inline constexpr const char* kNewsMainURLKey = "rssMainURL";
inline constexpr const char* kNewsXMLFileNameKey = "rssXMLFileName";
inline constexpr const char* kNewsTransModeKey = "rssTransMode";
inline constexpr const char* kNewsTransStyleKey = "rssTransStyle";
inline constexpr const char* kNewsItemsKey = "rssItems";
inline constexpr const char* kNewsLatestDateKey = "rssLatestDate";
inline constexpr const char* kNewsUnReadKey = "rssUnRead";
inline constexpr const char* kNewsDataFilePathKey = "rssDataFilePath";
inline constexpr const char* kNewsLinkKey = "rssLink";
inline constexpr const char* kNewsTitleKey = "rssTitle_S";
inline constexpr const char* kNewsDescriptionKey = "rssDescription_S";
inline constexpr const char* kNewsDateKey = "rssDate";
inline constexpr const char* kNewsIsTranslateKey = "rssIsTranslate";
inline constexpr const char* kNewsReadKey = "rssRead";
inline constexpr const char* kNewsTranslatedTitleKey = "rssTitle_D";
inline constexpr const char* kNewsTranslatedDescriptionKey = "rssDescription_D";

// Notifications of the feed reader and the keys of their dictionaries (object).
inline constexpr const char* NCNotRSSData2 = "NCNotRSSData2";
inline constexpr const char* NCRSSParseError2 = "NCRSSParseError2";
inline constexpr const char* RSSParseFinishProcess2 = "RSSParseFinishProcess2";
inline constexpr const char* RSS_AlertSilentMode2 = "RSS_AlertSilentMode2";
inline constexpr const char* RSS_SiteName2 = "RSS_SiteName2";
inline constexpr const char* RSSTargetURL2 = "RSSTargetURL";

class QKRSSControllerBase {
public:
    // Folders default to the translation controller's, when there is one.
    QKRSSControllerBase();
    void setFolders(const QString& translationCachePath, const QString& rssCachePath) {
        cachePath_ = translationCachePath;
        rssPath_ = rssCachePath;
    }

    // "http://" in front of an address that does not begin with "http", "ftp" or "file".
    static QString normalizeAddress(const QString& address);
    // The store's file name: "http://" dropped, "/" made "_", no trailing "_", ".wts7" added.
    static QString makeXMLFileName(const QString& address);
    // The 56 entities of feed texts replaced, in table order, each once.
    static QString convertEntities(const QString& text);
    // "dc:date" as "%Y-%m-%dT%H:%M:%S%z", else "pubDate" as "%a, %d %b %Y %H:%M:%S", else now.
    static QDateTime makeCalendarDate(const FeedFields& item);

    // Records the address (normalised), requester id and show flag of the next feed.
    void setRequest(const QString& address, int docID, bool doShow);
    const QString& urlStr() const { return urlStr_; }

    // Parses the feed and merges it into the site's store, which it writes. Posts NCNotRSSData2
    // for data that is not well-formed XML and NCRSSParseError2 for a feed without items; both
    // answer false and write nothing.
    bool displayRSSData(const QByteArray& data);

    // Recounts "rssUnRead" (before the cut) and keeps the subscriber's maximum of newest items;
    // a subscribed store is handed back to the subscriber.
    platform::PlistValue updateUnRead(platform::PlistValue store);

    const platform::PlistValue& siteXML() const { return siteXML_; }
    bool isSubscribed() const { return isSubscribed_; }
    const QString& subscribedFilePath() const { return subscribedFilePath_; }

private:
    void isSubscribe(const QString& address);
    void insertIfNewItem(const FeedFields& item);
    void postError(const char* name) const;

    QString cachePath_;
    QString rssPath_;
    QString urlStr_;
    int docID_ = -1;
    bool doShow_ = false;
    bool isSubscribed_ = false;
    QString subscribedFilePath_;
    platform::PlistValue siteXML_;
};
