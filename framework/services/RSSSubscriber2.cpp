/*
 * Holds the subscribed sites as a list of property-list dictionaries and mirrors it to one store
 * file. Each site also has a data file of its own, whose path is kept in the entry and serves to
 * find it again. The timer calls updateSite, which starts a feed core for each URL; a ReloadSite2
 * notification naming a data file makes reloadSite take that file's contents into the list.
 * Methods that change the list save it through flushData, and those that add, remove or reload a
 * site also post NCSiteIsUpdated2. terminateProcess does the last save and ends the object's work.
 */
#include "framework/services/RSSSubscriber2.h"

#include "framework/services/PanelServices.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include <QFile>
#include <QTimer>
#include <QtDebug>

// Not set here; the destructor clears it only if it still points to the object being destroyed.
RSSSubscriber2* gRSSSubscriber2 = nullptr;

namespace {

QString urlOf(const platform::PlistValue& site) {
    const auto s = site.stringAt(kRSSURLKey);
    return s ? QString::fromStdString(*s) : QString();
}

}  // namespace

RSSSubscriber2::RSSSubscriber2(const QString& rssFolder) : folder_(rssFolder) {
    // Only a null folder is replaced; an empty string that is not null is used as given.
    if (folder_.isNull() && gTranslationController2) folder_ = gTranslationController2->translationRSSPath();
    loadData();
    // The callback captures this, so the observer has to be removed before the object goes;
    // terminateProcess does that.
    ZelkoNotificationCenter::defaultCenter().addObserver(this, ReloadSite2, [this](const ZelkoNotification& note) {
        reloadSite(note.object.toString());
    });
}

RSSSubscriber2::~RSSSubscriber2() {
    if (gRSSSubscriber2 == this) gRSSSubscriber2 = nullptr;
    terminateProcess();
}

QString RSSSubscriber2::storePath() const { return folder_ + "/" + kRSSSubscribedFileName; }

void RSSSubscriber2::setUpdateTerm(int code) {
    // Destroying the old timer also ends its connection, so two terms never run side by side.
    rssTimer_.reset();
    if (code == 0) return;
    updateTerm_ = code;
    const int seconds = code == 2 ? 86400 : code == 3 ? 3600 : 1800;
    rssTimer_ = std::make_unique<QTimer>();
    // Code 3 gives 3600 * 1000 = 3,600,000 ms; the daily 86,400,000 still fits an int. The first
    // refresh comes after one full interval, not at once.
    rssTimer_->setInterval(seconds * 1000);
    QObject::connect(rssTimer_.get(), &QTimer::timeout, [this] { updateSite(); });
    rssTimer_->start();
}

int RSSSubscriber2::timerInterval() const { return rssTimer_ && rssTimer_->isActive() ? rssTimer_->interval() : 0; }

void RSSSubscriber2::setMaxNews(int code) {
    if (code == 0) maxNews_ = 0;
    else if (code == 2) maxNews_ = 50;
    else if (code == 3) maxNews_ = 100;
}

// Saves but posts no notice, unlike addSite and removeSite.
void RSSSubscriber2::replaceDataArray(platform::PlistArray sites) {
    subscribed_ = std::move(sites);
    flushData();
}

bool RSSSubscriber2::addSite(platform::PlistValue site) {
    if (!site.isDict()) return false;
    const auto name = site.stringAt(kRSSXMLFileNameKey);
    // The data file's name is ours (the panels choose it); one that could leave the RSS folder
    // is refused.
    if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..") return false;
    const QString path = folder_ + "/" + QString::fromStdString(*name);
    // The path goes into the site before the file is written, so the file holds it too. reloadSite
    // replaces the whole entry with the file's contents and could not find the site a second time
    // without it.
    site[kRSSDataFilePathKey] = path.toStdString();
    try {
        platform::writePlistFile(path.toStdString(), site);
    } catch (const std::exception& e) {
        qWarning().noquote() << e.what();
        return false;
    }
    subscribed_.push_back(std::move(site));
    flushData();
    updateNotice();
    return true;
}

// An index past the end is ignored. The data file is deleted first, while the entry that knows its
// path still exists.
void RSSSubscriber2::removeSite(std::size_t index) {
    if (index >= subscribed_.size()) return;
    if (const auto path = subscribed_[index].stringAt(kRSSDataFilePathKey))
        QFile::remove(QString::fromStdString(*path));
    subscribed_.erase(subscribed_.begin() + std::ptrdiff_t(index));
    flushData();
    updateNotice();
}

// Marks the items in the list and its store; the site's data file is not written here. The
// returned reference points into the list and must not be kept across a change to it.
const platform::PlistValue& RSSSubscriber2::setReadAtIndex(std::size_t index) {
    platform::PlistValue& site = subscribed_.at(index);
    if (platform::PlistValue* items = site.find(kRSSItemsKey); items && items->isArray())
        for (platform::PlistValue& item : items->array())
            if (item.isDict()) item[kRSSReadKey] = true;
    flushData();
    return site;
}

bool RSSSubscriber2::isSubscribe(const QString& url) const { return XMLForKey(url).has_value(); }

// Returns a copy of the first match, so edits to it reach the list only through setXML. URLs are
// compared as exact strings: a trailing slash makes a different one.
std::optional<platform::PlistValue> RSSSubscriber2::XMLForKey(const QString& url) const {
    for (const platform::PlistValue& site : subscribed_)
        if (urlOf(site) == url) return site;
    return std::nullopt;
}

// Replaces the first matching entry as a whole; an unknown URL changes and saves nothing.
void RSSSubscriber2::setXML(const platform::PlistValue& site, const QString& url) {
    for (platform::PlistValue& s : subscribed_)
        if (urlOf(s) == url) {
            s = site;
            flushData();
            return;
        }
}

void RSSSubscriber2::updateSite() {
    // Copied first: a feed core that answers at once may change the list.
    std::vector<QString> urls;
    for (const platform::PlistValue& site : subscribed_) urls.push_back(urlOf(site));
    for (const QString& url : urls) makeRSSCore()->doParse(url, -1, false);
}

void RSSSubscriber2::reloadSite(const QString& dataFilePath) {
    for (platform::PlistValue& site : subscribed_) {
        const auto path = site.stringAt(kRSSDataFilePathKey);
        if (!path || QString::fromStdString(*path) != dataFilePath) continue;
        std::optional<platform::PlistValue> fresh = platform::tryReadPlistFile(dataFilePath.toStdString());
        // A data file that is missing or no dictionary leaves the old entry in place, with no save
        // and no notice.
        if (!fresh || !fresh->isDict()) return;
        site = std::move(*fresh);
        flushData();
        updateNotice();
        return;
    }
}

// A missing or unusable store, as on a first start, gives an empty list and false. Nothing is
// written until the next save.
bool RSSSubscriber2::loadData() {
    std::optional<platform::PlistValue> store = platform::tryReadPlistFile(storePath().toStdString());
    if (!store || !store->isArray()) {
        subscribed_.clear();
        return false;
    }
    subscribed_ = store->array();
    return true;
}

// Writes the complete list each time, so after a failure, which is only logged, the next
// successful save catches up.
void RSSSubscriber2::flushData() {
    try {
        platform::writePlistFile(storePath().toStdString(), platform::PlistValue(subscribed_));
    } catch (const std::exception& e) {
        qWarning().noquote() << e.what();
    }
}

void RSSSubscriber2::updateNotice() { zelkoPostNotification(NCSiteIsUpdated2); }

void RSSSubscriber2::terminateProcess() {
    // A second call, such as the destructor's after an explicit one, must stop here: the list is
    // already cleared, and flushing again would overwrite the store with an empty one.
    if (!live_) return;
    live_ = false;
    rssTimer_.reset();
    ZelkoNotificationCenter::defaultCenter().removeObserver(this);
    flushData();
    subscribed_.clear();
}
