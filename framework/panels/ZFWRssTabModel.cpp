/*
 * Connects the RSS tab with the shared subscriber, which owns the site list; a row here is just an
 * index into its present list. Settings go to the subscriber first and then to the preferences
 * file, while cell edits and moves build a changed array and hand it back whole. rowCount is 0
 * without a subscriber, so the row checks also guard the pointer. List changes reported by the
 * notification centre are passed on as a signal and a panel notification.
 */
#include "framework/panels/ZFWRssTabModel.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/R_Controller.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/ServiceNotifications.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/MacJapanese.h"

#include <QDebug>

#include <algorithm>

namespace {

// The applet whose style list the RSS tab shows (the web browser applet).
constexpr std::int32_t kStyleApplet = 17;

}  // namespace

ZFWRssTabModel::ZFWRssTabModel() {
    // The callback captures this object, so the destructor has to remove the observer before the
    // object goes away.
    ZelkoNotificationCenter::defaultCenter().addObserver(this, NCSiteIsUpdated2, [this](const ZelkoNotification&) {
        emit dataSourceIsUpdated();
        zelkoPostNotification(ZFChangeRssNotification);
    });
}

ZFWRssTabModel::~ZFWRssTabModel() { ZelkoNotificationCenter::defaultCenter().removeObserver(this); }

void ZFWRssTabModel::loadPreferences(R_Controller* owner) {
    // Set before the early returns, so that a double click can reach the panel even when no
    // settings are stored.
    rOwner_ = owner;
    if (!gZFWPlist || !gRSSSubscriber2) return;
    const auto stored = gZFWPlist->objectForKey(QLatin1String(ZFWRssTabKey));
    if (!stored || !stored->isDict()) return;
    if (const auto interval = stored->integerAt(ZFWRssTabIntervalItem)) intervalTag_ = int(*interval);
    // The fallback goes to the subscriber alone: intervalTag_ stays empty and nothing is written,
    // and the same holds for the stock limit below.
    gRSSSubscriber2->setUpdateTerm(intervalTag_.value_or(4));
    if (const auto stock = stored->integerAt(ZFWRssTabStockItem)) stockTag_ = int(*stock);
    gRSSSubscriber2->setMaxNews(stockTag_.value_or(2));
    // Accepts a boolean, as actionRange writes it, or a number, where anything but 0 means true; a
    // value of another type gives false.
    if (const platform::PlistValue* range = stored->find(ZFWRssTabRangeItem))
        force_ = range->isBoolean() ? range->boolean() : range->isNumber() && range->integer() != 0;
    gRSSSubscriber2->setForceTranslate(force_);
}

// A failed write is only logged; the subscriber has the new value already and keeps it for this
// run.
void ZFWRssTabModel::store(const char* entry, const platform::PlistValue& value) {
    if (gZFWPlist && !gZFWPlist->setEntry(QLatin1String(ZFWRssTabKey), QLatin1String(entry), value))
        qWarning("RSS preferences cannot be written");
}

void ZFWRssTabModel::actionInterval(int tag) {
    intervalTag_ = tag;
    if (gRSSSubscriber2) gRSSSubscriber2->setUpdateTerm(tag);
    store(ZFWRssTabIntervalItem, std::int64_t(tag));
}

void ZFWRssTabModel::actionStock(int tag) {
    stockTag_ = tag;
    if (gRSSSubscriber2) gRSSSubscriber2->setMaxNews(tag);
    store(ZFWRssTabStockItem, std::int64_t(tag));
}

void ZFWRssTabModel::actionRange(int tag) {
    force_ = tag == 1;
    if (gRSSSubscriber2) gRSSSubscriber2->setForceTranslate(force_);
    store(ZFWRssTabRangeItem, force_);
}

int ZFWRssTabModel::rowCount() const { return gRSSSubscriber2 ? int(gRSSSubscriber2->count()) : 0; }

platform::PlistValue ZFWRssTabModel::site(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return gRSSSubscriber2->getSiteAtIndex(std::size_t(row));
}

void ZFWRssTabModel::setValue(int row, const QString& key, const platform::PlistValue& value) {
    if (row < 0 || row >= rowCount()) return;
    // Works on a local copy; the subscriber sees the edit only through replaceDataArray.
    platform::PlistArray sites = gRSSSubscriber2->getDataArray();
    sites[std::size_t(row)][key.toStdString()] = value;
    gRSSSubscriber2->replaceDataArray(std::move(sites));
}

void ZFWRssTabModel::clickedReload() {
    if (gRSSSubscriber2) gRSSSubscriber2->updateSite();
    emit dataSourceIsUpdated();
}

void ZFWRssTabModel::rename(int row, const QString& name) {
    setValue(row, QLatin1String(kNewsSiteNameKey), name.toStdString());
    emit dataSourceIsUpdated();
}

void ZFWRssTabModel::clickedRemove(int row) {
    if (row < 0 || row >= rowCount()) return;
    gRSSSubscriber2->removeSite(std::size_t(row));
    emit dataSourceIsUpdated();
}

// Splits the rows at the drop position, takes the moved ones out of both halves and joins the
// three parts. With sites A B C D E, rows 0 and 3 and drop row 2, before is {1}, after is {2, 4}
// and moved is {0, 3}; the result is B A D C E and the answer is {1, 2}.
QList<int> ZFWRssTabModel::moveRows(const QList<int>& rows, int dropRow) {
    const int count = rowCount();
    if (count == 0 || rows.isEmpty()) return {};
    // A drop row below 0 means the top, and one past the end means after the last site.
    dropRow = std::clamp(dropRow, 0, count);
    const platform::PlistArray& sites = gRSSSubscriber2->getDataArray();
    std::vector<int> before, after, moved;
    for (int i = 0; i < dropRow; ++i) before.push_back(i);
    for (int i = dropRow; i < count; ++i) after.push_back(i);
    for (int row : rows) {
        // A repeated row would put its site into the new list twice, so only its first mention
        // counts.
        if (row < 0 || row >= count || std::find(moved.begin(), moved.end(), row) != moved.end()) continue;
        // The lists hold the original row numbers and erase goes by value, so taking one row out
        // does not change the meaning of the others.
        std::erase(before, row);
        std::erase(after, row);
        moved.push_back(row);
    }
    platform::PlistArray order;
    QList<int> selection;
    for (int i : before) order.push_back(sites[std::size_t(i)]);
    for (int i : moved) {
        // The size before the push is the row the site is about to get.
        selection << int(order.size());
        order.push_back(sites[std::size_t(i)]);
    }
    for (int i : after) order.push_back(sites[std::size_t(i)]);
    gRSSSubscriber2->replaceDataArray(std::move(order));
    emit dataSourceIsUpdated();
    return selection;
}

void ZFWRssTabModel::myDoubleAction(int row) {
    if (row < 0 || row >= rowCount()) return;
    const platform::PlistValue site = gRSSSubscriber2->setReadAtIndex(std::size_t(row));
    const auto path = site.stringAt(kNewsDataFilePathKey);
    if (path) {
        // Written before the site is opened, because the translating calls receive only the file's
        // path. A failed write is logged and the opening still goes on.
        try {
            platform::writePlistFile(*path, site);
        } catch (const std::exception& e) {
            qWarning().noquote() << e.what();
        }
    }
    if (!rOwner_) return;
    const int style = int(site.integerAt(kNewsTransStyleKey).value_or(0));
    // A missing mode counts as 0 and opens the site's address; modes 1 and 2 pass the data file
    // with the style, and any other mode opens nothing.
    switch (site.integerAt(kNewsTransModeKey).value_or(0)) {
    case 2: rOwner_->doTranslateRSS(9, QString::fromStdString(path.value_or("")), style); break;
    case 1: rOwner_->doTranslateRSS(8, QString::fromStdString(path.value_or("")), style); break;
    case 0: rOwner_->connectURLString(QString::fromStdString(site.stringAt(kNewsURLKey).value_or(""))); break;
    default: break;
    }
}

std::optional<QStringList> ZFWRssTabModel::styleTitles(bool skipUnused) {
    std::int32_t current = 0;
    // The calls below name no applet, so this load has to come first to select the list they read.
    if (!zelkoStyleLoadTitleAndCurrentID(kStyleApplet, &current)) return std::nullopt;
    QStringList titles;
    for (int n = 0; n < styleNum(); ++n) {
        ZelkoStyleTitle record;
        zelkoStyleTitleID(&record, n);
        // Skipping shifts the positions: if slot 1 of 0 to 2 is unused, slot 2 becomes title 1.
        // Only the unskipped list can be indexed by slot number.
        if (skipUnused && record.styleID == -1) continue;
        // The title is a Pascal string: byte 0 holds the length and the text starts at byte 1,
        // with no terminating zero to rely on.
        const std::string bytes(reinterpret_cast<const char*>(record.title + 1), record.title[0]);
        titles << QString::fromStdString(platform::macjapanese::toUtf8(bytes));
    }
    return titles;
}
