// The RSS preference tab's logic: the subscribed sites of RSSSubscriber2 with their name, mode
// and style, the refresh interval, the number of items kept and the force-translation flag
// (stored under ZFWRssTabKey), reloading, renaming, removing and reordering sites, and opening
// a site in the RSS panel by its "rssTransMode". The widgets are views/ZFWRssTabView.
#pragma once

#include "platform/PropertyList.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class R_Controller;

class ZFWRssTabModel : public QObject {
    Q_OBJECT
public:
    // Follows the subscription list (NCSiteIsUpdated2).
    ZFWRssTabModel();
    ~ZFWRssTabModel() override;

    // Remembers the RSS panel and applies the stored settings: an interval or limit that is not
    // stored applies code 4 (every 30 minutes) or 2 (50 items), a missing flag NO; nothing is
    // applied when the tab was never stored.
    void loadPreferences(R_Controller* owner);
    // What the pop-ups and radios show: the stored codes, when stored.
    std::optional<int> intervalTag() const { return intervalTag_; }
    std::optional<int> stockTag() const { return stockTag_; }
    bool forceTranslate() const { return force_; }

    // The controls: each applies its value to the subscriber and stores it.
    void actionInterval(int tag);
    void actionStock(int tag);
    void actionRange(int tag);  // tag 1: force translation

    // The sites.
    int rowCount() const;
    platform::PlistValue site(int row) const;
    // A cell edit: the site's entry under the column's key.
    void setValue(int row, const QString& key, const platform::PlistValue& value);
    void clickedReload();
    // The rename sheet's OK: the site's display name (the address stays).
    void rename(int row, const QString& name);
    void clickedRemove(int row);
    // A drop of these rows before `dropRow`: they move there in the order given; answers their
    // new rows.
    QList<int> moveRows(const QList<int>& rows, int dropRow);
    // Double click: every item read, the store written, then shown or translated by its mode.
    void myDoubleAction(int row);

    // The titles of the style slots (applet 17's style list); nothing when it cannot be read.
    // `skipUnused` leaves out slots without a style.
    static std::optional<QStringList> styleTitles(bool skipUnused);

signals:
    // The subscription list changed; zfChangeRssNotification has been posted.
    void dataSourceIsUpdated();

private:
    void store(const char* entry, const platform::PlistValue& value);

    R_Controller* rOwner_ = nullptr;
    std::optional<int> intervalTag_;
    std::optional<int> stockTag_;
    bool force_ = false;
};
