// The framework's own RSS core, serving until the panels bring theirs: fetches a subscribed
// feed with a time-out, merges its new items into the site's data file, renders a site as an
// HTML page and keeps the unread count.
#pragma once

#include "framework/services/PanelServices.h"
#include "framework/services/RSSFeedParser.h"

#include <functional>
#include <memory>

class FeedCore : public RSSCore, public std::enable_shared_from_this<FeedCore> {
public:
    platform::PlistValue XMLtoHTML(const platform::PlistValue& site, QString& returnPath) override;
    platform::PlistValue updateUnRead(const platform::PlistValue& site) override;
    void doParse(const QString& url, int documentID, bool doShow) override;

    // Called once when doParse is over: success, or the reason it failed.
    void setCompletion(std::function<void(bool ok, const QString& error)> completion) {
        completion_ = std::move(completion);
    }

    // The site with the feed's new items in front of the ones it already had; items are told
    // apart by their link, or their title when they have none.
    static platform::PlistValue mergeFeed(const platform::PlistValue& site, const ParsedFeed& feed);

    // How long this core's feed downloads may take, in milliseconds.
    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

private:
    void received(const QString& url, const QByteArray& body);
    void finish(bool ok, const QString& error);

    std::function<void(bool, const QString&)> completion_;
    int timeoutMs_ = 30000;
};
