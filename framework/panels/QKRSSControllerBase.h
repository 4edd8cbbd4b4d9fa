// The news store of one feed site: fetches a feed (doParse, answered on the event loop),
// merges its items into the site's store, keeps its unread count and writes it as a ".wts7"
// property list, in the RSS cache folder for a subscribed site and in the translation cache
// folder otherwise; and builds feed pages "J_%Y%m%d_%H%M%S.html" from the framework's eight
// page templates, remembering which store each page shows. The panels install it as the
// framework's RSS core (installQKRSSCore), so the subscriber's refreshes and the translation
// controller's rebuilt pages come from here too.
#pragma once

#include "framework/panels/QKDownloadFile.h"
#include "framework/panels/QKRSSFeeder.h"
#include "framework/services/PanelServices.h"

#include "platform/PropertyList.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
// An item whose feed gave it no date is dated when it was first seen, and keeps that date;
// this marks such a date, so that the page does not show it as the item's own.
inline constexpr const char* kNewsDateFirstSeenKey = "rssDateFirstSeen";
inline constexpr const char* kNewsIsTranslateKey = "rssIsTranslate";
inline constexpr const char* kNewsReadKey = "rssRead";
inline constexpr const char* kNewsTranslatedTitleKey = "rssTitle_D";
inline constexpr const char* kNewsTranslatedDescriptionKey = "rssDescription_D";

// Notifications of the feed reader and the keys of their dictionaries (object).
inline constexpr const char* NCNotRSSData2 = "NCNotRSSData2";
inline constexpr const char* NCRSSParseError2 = "NCRSSParseError2";
// A feed that could not be downloaded: its address (RSS_SiteName2), the requester's id
// (WTDocumentID2) and the reason ("Error"), so that the requester can say it.
inline constexpr const char* NCRSSDownloadError2 = "NCRSSDownloadError2";
inline constexpr const char* RSSParseFinishProcess2 = "RSSParseFinishProcess2";
inline constexpr const char* RSS_AlertSilentMode2 = "RSS_AlertSilentMode2";
inline constexpr const char* RSS_SiteName2 = "RSS_SiteName2";
inline constexpr const char* RSSTargetURL2 = "RSSTargetURL";
// The page notification carries the requester's id under this literal key (the error
// notifications under WTDocumentID2, whose value is "WTDocumentID").
inline constexpr const char* kRSSPageDocumentIDKey = "WTDocumentID2";

// The page templates, framework resources of type "html", and their placeholder counts.
struct RSSPageTemplate {
    const char* name;
    int placeholders;
};
inline constexpr RSSPageTemplate kRSSPageTemplates[] = {
    {"RSS1_HeaderTitle", 2},    {"QK_RSS1_HeaderTitle", 2}, {"RSS2_HeaderURL", 3}, {"RSS3_ContentsTitle", 5},
    {"RSS4_ContentsDesc", 2},   {"RSS5_ContentsFooter", 0}, {"RSS3D_ContentsTitle", 7},
    {"RSS4D_ContentsDesc", 12}, {"RSS6_Footer", 0},
};

class QKRSSControllerBase : public RSSCore,
                            public QKDownloadFile::Delegate,
                            public std::enable_shared_from_this<QKRSSControllerBase> {
public:
    // Until folders are set, the translation controller's serve, when there is one.
    QKRSSControllerBase();
    ~QKRSSControllerBase() override;
    void setFolders(const QString& translationCachePath, const QString& rssCachePath) {
        cachePath_ = translationCachePath;
        rssPath_ = rssCachePath;
    }
    // How long this controller's feed downloads may take without progress, in milliseconds.
    void setDownloadTimeout(int milliseconds) { downloadTimeoutMs_ = milliseconds; }
    QString cacheFolder() const;
    QString rssFolder() const;

    // "http://" in front of an address that does not begin with "http", "ftp" or "file".
    static QString normalizeAddress(const QString& address);
    // The store's file name: "http://" dropped, "/" made "_", no trailing "_", ".wts7" added.
    static QString makeXMLFileName(const QString& address);
    // The 56 entities of feed texts replaced, in table order, each once.
    static QString convertEntities(const QString& text);
    // "dc:date" as "%Y-%m-%dT%H:%M:%S%z", else "pubDate" as "%a, %d %b %Y %H:%M:%S"; nothing for
    // an item without a date the patterns read.
    static std::optional<QDateTime> itemDate(const FeedFields& item);
    // The item's date, else now.
    static QDateTime makeCalendarDate(const FeedFields& item);

    // Records the address (normalised), requester id and show flag of the next feed.
    void setRequest(const QString& address, int docID, bool doShow);
    const QString& urlStr() const { return urlStr_; }
    int docID() const { return docID_; }

    // Normalises the address and starts its download; returns at once. When it has arrived the
    // feed is merged and, for a shown feed, its page built (RSSParseFinishProcess2). A
    // controller held by a shared pointer keeps itself alive until its downloads are over.
    void doParse(const QString& address, int docID, bool doShow) override;
    // Downloads under way.
    std::size_t downloadsRunning() const { return downloads_.size(); }

    // QKDownloadFile::Delegate.
    void downloadFileDidFinish(QKDownloadFile& download) override;
    void downloadFileDidFail(QKDownloadFile& download, const QString& error) override;

    // Parses the feed and merges it into the site's store, which it writes. Posts NCNotRSSData2
    // for data that is not well-formed XML and NCRSSParseError2 for a feed without items; both
    // answer false and write nothing.
    bool displayRSSData(const QByteArray& data);

    // Recounts "rssUnRead" (before the cut) and keeps the subscriber's maximum of newest items;
    // a subscribed store is handed back to the subscriber.
    platform::PlistValue updateUnRead(const platform::PlistValue& store) override;

    // Builds the page of the current store (which becomes the returned, all-read store),
    // remembers it in xmlArray and posts RSSParseFinishProcess2; nothing without a store.
    void makeParsedHTML();
    // Writes the feed page of a store into the translation cache folder and gives its address
    // ("file://" and the path; the plain path when the write failed) through `returnPath`;
    // answers the store with every item read. Feed texts are HTML-escaped in the page.
    platform::PlistValue XMLtoHTML(const platform::PlistValue& store, QString& returnPath) override;
    // Makes the store of a page this object built current; false, nothing changed, otherwise.
    bool changeSiteXML(const QString& pageURL);
    // The pages built so far, oldest first: {page URL, store}.
    const std::vector<std::pair<QString, platform::PlistValue>>& xmlArray() const { return xmlArray_; }

    // A page template as Shift-JIS text from the framework's resources; empty when missing.
    static QString getHTMLforRSSFromResource(const QString& name);
    // The template with its "%@" filled in order.
    static QString fillTemplate(const QString& text, const QStringList& values);
    // The host's "Rss.css", else the framework's, else the bare name.
    static QString styleSheetPath();

    const platform::PlistValue& siteXML() const { return siteXML_; }
    bool isSubscribed() const { return isSubscribed_; }
    const QString& subscribedFilePath() const { return subscribedFilePath_; }

private:
    struct Running {
        std::unique_ptr<QKDownloadFile> download;
        std::shared_ptr<QKRSSControllerBase> keepAlive;
    };
    void release(QKDownloadFile& download);
    void isSubscribe(const QString& address);
    void insertIfNewItem(const FeedFields& item);
    void postError(const char* name) const;

    QString cachePath_;
    QString rssPath_;
    int downloadTimeoutMs_ = QKDownloadFile::kDefaultTimeoutMs;
    QString urlStr_;
    int docID_ = -1;
    bool doShow_ = false;
    bool isSubscribed_ = false;
    QString subscribedFilePath_;
    platform::PlistValue siteXML_;
    // The items of the store this feed had before (its file, for a feed not subscribed, whose
    // store starts empty at each fetch): where the undated ones were first seen.
    platform::PlistArray previousItems_;
    std::vector<std::pair<QString, platform::PlistValue>> xmlArray_;
    std::vector<Running> downloads_;
};

// Makes QKRSSControllerBase the framework's RSS core (setRSSCoreFactory).
void installQKRSSCore();
