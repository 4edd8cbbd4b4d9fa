// The RSS, search and translation preference tabs' logic, and the suite manager opened on its
// style window (a fake peer records the event).
#include "framework/panels/R_Controller.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/ZFWRssTabModel.h"
#include "framework/panels/ZFWSearchTabModel.h"
#include "framework/panels/ZFWTransTabModel.h"
#include "framework/panels/tests/messages/MessagesTestSupport.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/ZelkoApplet.h"

#include <gtest/gtest.h>

using namespace panelstest;

namespace {

// The tab models find their stores through global pointers, which this fixture aims at objects of
// its own in the scratch folder. Anything a model stores can therefore be read back through plist
// and subscriber.
class PrefTabsTest : public MessagesTest {
protected:
    void SetUp() override {
        MessagesTest::SetUp();
        plist = std::make_unique<ZFWPlistController>(scratch("prefs.plist"));
        gZFWPlist = plist.get();
        QDir().mkpath(scratch("rss"));
        subscriber = std::make_unique<RSSSubscriber2>(scratch("rss"));
        gRSSSubscriber2 = subscriber.get();
    }
    void TearDown() override {
        // The global is cleared before the object goes, so that nobody can reach a deleted
        // subscriber through it.
        gRSSSubscriber2 = nullptr;
        subscriber.reset();
        gZFWPlist = nullptr;
        MessagesTest::TearDown();
    }
    void addSites(const QStringList& names) {
        for (const QString& name : names) {
            platform::PlistValue site;
            site[kNewsURLKey] = ("http://" + name + ".example/rss").toStdString();
            site[kNewsSiteNameKey] = name.toStdString();
            site[kNewsXMLFileNameKey] = (name + ".wts7").toStdString();
            ASSERT_TRUE(subscriber->addSite(site));
        }
    }
    QStringList names() const {
        QStringList out;
        for (const platform::PlistValue& site : subscriber->getDataArray())
            out << QString::fromStdString(site.stringAt(kNewsSiteNameKey).value_or(""));
        return out;
    }
    std::optional<platform::PlistValue> rssTab() const { return plist->objectForKey(ZFWRssTabKey); }

    std::unique_ptr<ZFWPlistController> plist;
    std::unique_ptr<RSSSubscriber2> subscriber;
};

}  // namespace

// Changes one setting at a time and then starts again with a new subscriber and a new model over
// the same files, so that what they show can only come from the store.
TEST_F(PrefTabsTest, TheRssSettingsAreAppliedAndStoredOneByOne) {
    ZFWRssTabModel tab;
    // First start: nothing stored, nothing applied.
    tab.loadPreferences(nullptr);
    EXPECT_EQ(subscriber->timerInterval(), 0);
    EXPECT_FALSE(rssTab());

    tab.actionInterval(3);
    // The menu tag is not the interval itself: tag 3 gives one hour and tag 1 half an hour, both
    // in milliseconds.
    EXPECT_EQ(subscriber->timerInterval(), 3600 * 1000);
    ASSERT_TRUE(rssTab());
    // One entry, because only the setting that was touched is stored.
    EXPECT_EQ(rssTab()->dict().size(), 1u);
    tab.actionInterval(1);
    EXPECT_EQ(subscriber->timerInterval(), 1800 * 1000);
    tab.actionStock(3);
    EXPECT_EQ(subscriber->maxNews(), 100);
    tab.actionStock(1);  // keeps the limit in force
    EXPECT_EQ(subscriber->maxNews(), 100);
    tab.actionRange(1);
    EXPECT_TRUE(subscriber->forceTranslate());

    // The next start shows and applies what was stored.
    RSSSubscriber2 next(scratch("rss"));
    gRSSSubscriber2 = &next;
    ZFWRssTabModel again;
    again.loadPreferences(nullptr);
    EXPECT_EQ(again.intervalTag(), 1);
    // The stored tag is 1 although that choice left the limit at 100: the choice is kept apart
    // from its effect.
    EXPECT_EQ(again.stockTag(), 1);
    EXPECT_TRUE(again.forceTranslate());
    EXPECT_EQ(next.timerInterval(), 1800 * 1000);
    EXPECT_TRUE(next.forceTranslate());
    // Puts the fixture's subscriber back, since next is destroyed when the test ends.
    gRSSSubscriber2 = subscriber.get();
}

// One list of sites passes through all the steps, so the row numbers depend on what was moved and
// removed before.
TEST_F(PrefTabsTest, SitesAreReorderedRenamedRemovedAndOpenedByTheirMode) {
    addSites({"a", "b", "c", "d"});
    ZFWRssTabModel tab;
    int updates = 0;
    QObject::connect(&tab, &ZFWRssTabModel::dataSourceIsUpdated, [&] { ++updates; });

    // Dragging a and b below c keeps their order and selects both.
    EXPECT_EQ(tab.moveRows({0, 1}, 3), (QList<int>{1, 2}));
    EXPECT_EQ(names(), (QStringList{"c", "a", "b", "d"}));
    // The rows are taken in the order given: from c, a, b, d, row 3 (d) lands ahead of row 0 (c).
    EXPECT_EQ(tab.moveRows({3, 0}, 0), (QList<int>{0, 1}));
    EXPECT_EQ(names(), (QStringList{"d", "c", "a", "b"}));
    // Read from the file and not from memory, as a move has to be saved at once.
    const auto onDisk = platform::readPlistFile(subscriber->storePath().toStdString());
    EXPECT_EQ(onDisk.array().front().stringAt(kNewsSiteNameKey), "d");

    tab.rename(1, "Cardiology");
    EXPECT_EQ(names()[1], "Cardiology");
    // Renaming touches the shown name alone; the address, by which the feed is fetched, stays that
    // of c.
    EXPECT_EQ(tab.site(1).stringAt(kNewsURLKey), "http://c.example/rss");
    tab.clickedRemove(0);
    EXPECT_EQ(names(), (QStringList{"Cardiology", "a", "b"}));
    EXPECT_GT(updates, 0);

    // Double click: mode 0 shows the feed in the panel; mode 1 translates the store (E-J).
    R_Controller panel;
    PanelSetup setup;
    setup.viewID = 4;
    panel.initialize(setup);
    QStringList loaded;
    QObject::connect(&panel, &R_Controller::loadPage, [&](const QString& url) { loaded << url; });
    tab.loadPreferences(&panel);
    // Row 0 is now Cardiology, the former c, which has no mode set and so counts as mode 0.
    tab.myDoubleAction(0);
    EXPECT_EQ(loaded, QStringList{"http://c.example/rss"});
    TranslationController2 translation;
    translation.setTranslationCachePath(scratch());
    gTranslationController2 = &translation;
    // Row 1 is site a. Its own mode 1 becomes translation mode 8 below, while style 2 is passed on
    // unchanged.
    tab.setValue(1, kNewsTransModeKey, std::int64_t(1));
    tab.setValue(1, kNewsTransStyleKey, std::int64_t(2));
    tab.myDoubleAction(1);
    // The translation object is local, so the global lets go of it before the checks, which read
    // the object directly.
    gTranslationController2 = nullptr;
    EXPECT_EQ(translation.translationParamData().integerAt("WTTranslationMode"), 8);
    EXPECT_EQ(translation.translationParamData().integerAt("WTTranslationStyle"), 2);
    // The site's items are read, on disk too.
    EXPECT_EQ(subscriber->getSiteAtIndex(1).stringAt(kNewsDataFilePathKey).value(),
              (scratch("rss") + "/a.wts7").toStdString());
}

TEST_F(PrefTabsTest, SearchColourAndTranslationChoiceAreKept) {
    EXPECT_FALSE(ZFWSearchTabModel::loadPreferences());
    // These fractions are exact in binary, so writing them with six decimals and reading them back
    // gives an equal colour.
    ASSERT_TRUE(ZFWSearchTabModel::saveColor(ZelkoColor::fromRgbF(0.5f, 0.25f, 1.0f, 1.0f)));
    EXPECT_EQ(plist->objectForKey(ZFWSearchTabKey)->stringAt(ZFWSearchTabColorItem), "0.500000 0.250000 1.000000 1.000000");
    EXPECT_EQ(ZFWSearchTabModel::loadPreferences(), ZelkoColor::fromRgbF(0.5f, 0.25f, 1.0f, 1.0f));

    ZFWTransTabModel trans;
    trans.loadPreferences();
    EXPECT_TRUE(trans.isQuickTrans());
    trans.selectedMode(2);
    trans.selectedTrans(1);
    EXPECT_FALSE(trans.modeEnabled());
    ZFWTransTabModel next;
    next.loadPreferences();
    EXPECT_EQ(next.transTag(), 1);
    // The mode is remembered even though choosing translation tag 1 disables its control.
    EXPECT_EQ(next.modeTag(), 2);
    EXPECT_FALSE(next.isQuickTrans());
}

// The code passed to clickedZM arrives as the event's direct object, in the form of a text.
TEST_F(PrefTabsTest, TheManagerIsAskedForTheHostsStyleSegment) {
    const QString manager = fakeApplication("Manager", "mFS8");
    loadPaths([&](platform::PlistValue& p) { p["ApplicationPath"]["ZEM"] = manager.toStdString(); });
    ASSERT_TRUE(ZFWTransTabModel::clickedZM("mZM8"));
    const platform::PlistArray events = recorded("Manager");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].stringAt("Class"), "misc");
    EXPECT_EQ(events[0].stringAt("ID"), "opTS");
    EXPECT_EQ(recordedText(events[0], "----"), "mZM8");
    // Asks the fake to quit at the end. If it is no longer registered, nothing is sent.
    if (const auto peer = messaging::ProcessRegistry::find(*messaging::fourCCFromText("mFS8")))
        messaging::sendAppleEvent(peer->pid, messaging::AppleEvent{messaging::fourCC("aevt"), messaging::fourCC("quit"), {}});
}
