// The user's subscribed RSS sites, in the user's order, kept in "rssSubscribedFile2008.plist"
// in the RSS folder and saved after every change, and the timer that has every feed fetched
// again. One instance per process, in gRSSSubscriber2, made after the translation controller
// (whose RSS folder it uses). Main thread; the timer fires on the event loop.
#pragma once

#include "platform/PropertyList.h"

#include <QString>

#include <memory>
#include <optional>

class QTimer;

class RSSSubscriber2 {
public:
    // `rssFolder`: null takes the translation controller's RSS folder.
    explicit RSSSubscriber2(const QString& rssFolder = {});
    ~RSSSubscriber2();
    RSSSubscriber2(const RSSSubscriber2&) = delete;
    RSSSubscriber2& operator=(const RSSSubscriber2&) = delete;

    // 0 no refresh; 2 daily; 3 hourly; anything else every 30 minutes.
    void setUpdateTerm(int code);
    int updateTerm() const { return updateTerm_; }
    // Refresh interval in milliseconds of the running timer; 0 when there is none.
    int timerInterval() const;
    // 0 keeps all items, 2 fifty, 3 a hundred; other codes leave the maximum as it is.
    void setMaxNews(int code);
    int maxNews() const { return maxNews_; }
    void setForceTranslate(bool flag) { forceTranslate_ = flag; }
    bool forceTranslate() const { return forceTranslate_; }

    const platform::PlistArray& getDataArray() const { return subscribed_; }
    void replaceDataArray(platform::PlistArray sites);
    // Writes the site's data file and, when that worked, appends the site. False when not added.
    bool addSite(platform::PlistValue site);
    void removeSite(std::size_t index);
    std::size_t count() const { return subscribed_.size(); }
    const platform::PlistValue& getSiteAtIndex(std::size_t index) const { return subscribed_.at(index); }
    const platform::PlistValue& setReadAtIndex(std::size_t index);
    bool isSubscribe(const QString& url) const;
    std::optional<platform::PlistValue> XMLForKey(const QString& url) const;
    void setXML(const platform::PlistValue& site, const QString& url);

    void updateSite();
    void reloadSite(const QString& dataFilePath);

    bool loadData();
    void flushData();
    void updateNotice();
    void terminateProcess();

    QString storePath() const;
    QTimer* timerForTesting() const { return rssTimer_.get(); }

private:
    QString folder_;
    int updateTerm_ = 0;
    bool forceTranslate_ = false;
    int maxNews_ = 0;
    platform::PlistArray subscribed_;
    std::unique_ptr<QTimer> rssTimer_;
    bool live_ = true;
};

extern RSSSubscriber2* gRSSSubscriber2;
