/*
 * Drives the real ZelkoEiwaMenus through a ZelkoEiwaController and checks what ends up in the
 * menus, the field and the button. A test sets the dictionary mask, site list or feeds, builds a
 * controller, then picks items or posts notifications as the panel would. Results are read in two
 * ways: shape() turns a menu into comparable strings, and take() hands over the calls noted in the
 * shared record_ and empties it. A mask set before initController is picked up there; a later
 * change needs ZFChangeDictNotification to reach the menus.
 */
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZelkoEiwaMenus.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/RSSSubscriber2.h"

#include <QFile>

using namespace panelstest;

namespace {

const QRect kFrame(0, 0, 360, 420);
// The order matters: the position of a tab here is the segment number the tests pass to
// selectSegment, so ZFDictTab is 0 and ZFRssTab is 4.
const QStringList kAllTabs = {ZFDictTab, ZFTransTab, ZFTexttransTab, ZFSearchTab,
                              ZFRssTab,  ZFQuickTab, ZFDocuTab,      ZFArchTab};

// Expected titles go through the same string lookup as the panel's texts, so the expectations do
// not depend on the wording or language of the resources.
QString localized(const char* key) { return hesperonLocalizedString(QLatin1String(key)); }

// A menu as "tag:title" per item ("[tag:title]" for a header, "-" for a separator), with "*"
// after the items that are on.
QStringList shape(const PanelMenu* menu) {
    QStringList out;
    // A null menu and a menu without items both give an empty list, so a test that must tell them
    // apart has to look at the pointer itself.
    if (!menu) return out;
    for (const PanelMenuItem& item : menu->items()) {
        if (item.kind == PanelMenuItem::Kind::Separator) {
            out << "-";
            continue;
        }
        QString text = QStringLiteral("%1:%2").arg(item.tag).arg(item.title);
        if (item.kind == PanelMenuItem::Kind::Header) text = "[" + text + "]";
        // The star goes on after the brackets, so it is the last character of an entry whatever
        // its kind: an item with tag 2 titled Wiki that is on reads "2:Wiki*".
        if (item.on) text += "*";
        out << text;
    }
    return out;
}

class MenuStrip : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        panelFactories().menus = nullptr;  // the real menus
        // The outside browser's look-ups are the messages' business; here they are only noted.
        panelFactories().outsideApplet = [this](int kind, const QByteArray& query, bool) {
            record_.calls << QStringLiteral("outside %1 %2").arg(kind).arg(QString::fromLatin1(query));
        };
        // Mask 3 selects both the library and the books, so a controller built without further
        // setup has both groups in its look-up menu.
        record_.selectedDict = 1 | 2;
    }
    ZelkoEiwaMenus& menus(ZelkoEiwaController& controller) {
        // The cast holds because SetUp cleared the menus factory; with a substitute of another
        // class it would give a null pointer to dereference.
        return *dynamic_cast<ZelkoEiwaMenus*>(controller.menus());
    }
};

}  // namespace

TEST_F(MenuStrip, LookupMenuFollowsTheDictionaryMask) {
    const QString all = localized("DisplayAll");
    // A missing title would be empty on both sides and still compare equal, so the test stops here
    // unless the lookup yields real text.
    ASSERT_FALSE(all.isEmpty());
    struct Case {
        int mask;
        QStringList shape;
        int modeTarsel, directionSS;
    };
    // The two groups share one menu, so their tags must not meet: display modes use 1 to 4, book
    // methods 11 to 13, and the headers 0 and 10.
    const QStringList displayModes = {"1:" + all + "*", "2:" + localized("PartOfSpeechAndTranslation"),
                                      "3:" + localized("DisplayPhrase"),
                                      "4:" + localized("DisplayExample")};
    const QStringList bookMethods = {"11:" + localized("ForwardSearch") + "*",
                                     "12:" + localized("BackwardSearch"),
                                     "13:" + localized("FullSearch")};
    const QStringList library = QStringList{"[0:" + localized("StandardDictionary") + "]"} + displayModes;
    const QStringList books = QStringList{"[10:" + localized("OrvantideDictionary") + "]"} + bookMethods;
    // Bit 1 brings the library group, bit 2 the books, and a separator appears just when both are
    // there. Bit 4 adds nothing: 1 | 4 gives the library alone and 4 by itself an empty menu. Mask
    // 64 gives a menu of its own whose tags start again at 1.
    const Case cases[] = {
        {1 | 2, library + QStringList{"-"} + books, 0, 0},
        {1 | 4, library, 0, 0},
        {2, books, 0, 0},
        {4, {}, 0, 0},
        {0, {}, 0, 0},
        {64,
         {"[0:" + localized("QKEDbrowser") + "]", "1:" + localized("ForwardSearch") + "*",
          "2:" + localized("BackwardSearch"), "3:" + localized("FullSearch")},
         0, 0},
    };
    for (const Case& c : cases) {
        record_.selectedDict = c.mask;
        int document = 0;
        // A new controller for each mask keeps the ticks at their defaults; one reused across the
        // cases would carry earlier choices along.
        ZelkoEiwaController controller;
        controller.initController(kFrame, &document, kAllTabs);
        ZelkoEiwaMenus& m = menus(controller);
        EXPECT_EQ(shape(m.dMenu()), c.shape) << "mask " << c.mask;
        EXPECT_EQ(m.modeTarsel(), c.modeTarsel) << "mask " << c.mask;
        EXPECT_EQ(m.directionSS(), c.directionSS) << "mask " << c.mask;
        EXPECT_EQ(m.fieldMenu(), m.dMenu()) << "the look-up tab is in front";
    }
}

TEST_F(MenuStrip, ChoicesSurviveARebuildAndEachGroupKeepsItsOwn) {
    int document = 0;
    ZelkoEiwaController controller;
    controller.initController(kFrame, &document, kAllTabs);
    ZelkoEiwaMenus& m = menus(controller);
    // Drops the calls made while the controller was set up, so the next take() holds just what the
    // choice below causes.
    take();

    // A display mode tells the look-up panel its banner and looks up again; the book method
    // only looks up again. The two groups do not disturb each other.
    controller.setSearchText("heart");
    // The look-up needs a dictionary to name; this one shows up as "Stedman" in the expected
    // lookup call.
    record_.dictionaries = {dictionaryItem("Stedman")};
    m.selectDictModeMenu(3);
    EXPECT_EQ(take(), QStringList({"sTab:headView 4", "sTab:clear", "sTab:lookup heart Stedman E",
                                   "sTab:setUnfound"}));
    m.selectDictModeMenu(13);
    // The getters do not return tags. Tag 3 is reported as mode 4, the same number the headView
    // call carries, while the book method counts from 0 at tag 11, so tag 13 gives 2.
    EXPECT_EQ(m.modeTarsel(), 4);
    EXPECT_EQ(m.directionSS(), 2);

    // Books only: the method stays; library and books again: the display mode comes back.
    record_.selectedDict = 2;
    zelkoPostNotification(ZFChangeDictNotification);
    EXPECT_EQ(m.directionSS(), 2);
    // With the library group gone the mode reads 0, yet the choice is kept aside: it reads 4 again
    // once the mask is back to 3.
    EXPECT_EQ(m.modeTarsel(), 0);
    EXPECT_TRUE(m.dMenu()->isOn(13));
    record_.selectedDict = 1 | 2;
    zelkoPostNotification(ZFChangeDictNotification);
    EXPECT_EQ(m.modeTarsel(), 4);
    EXPECT_EQ(m.directionSS(), 2);
    EXPECT_EQ(m.fieldMenu(), m.dMenu());

    // The outside browser's menu starts at its forward search whatever was chosen before.
    record_.selectedDict = 64;
    zelkoPostNotification(ZFChangeDictNotification);
    EXPECT_EQ(m.outsideDirection(), 1);
    // The same call with the same tag means something else under mask 64: it sets the outside
    // direction, which is reported as the tag itself, and not the display mode.
    m.selectDictModeMenu(3);
    EXPECT_EQ(m.outsideDirection(), 3);
}

TEST_F(MenuStrip, SearchSitesHeadersTakeNoTagAndTheFirstSiteIsTicked) {
    const QString sites = homePath("SearchSite.plist");
    QFile file(sites);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The five entries cover the three forms a title can take: a leading ">>" makes a header, "-"
    // a separator, anything else a site. Tags count sites alone, so Wiki, the fifth entry, gets
    // tag 2.
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>SearchSite</key><array>
<dict><key>SearchItemTitle</key><string>&gt;&gt;Medicine</string></dict>
<dict><key>SearchItemTitle</key><string>PubMed</string><key>SearchItemURL</key><string>https://pubmed.example/?term=QKQUERY</string></dict>
<dict><key>SearchItemTitle</key><string>-</string></dict>
<dict><key>SearchItemTitle</key><string>&gt;&gt;General</string></dict>
<dict><key>SearchItemTitle</key><string>Wiki</string><key>SearchItemURL</key><string>https://wiki.example/?q=QKQUERY</string></dict>
</array></dict></plist>)");
    // Closing flushes the buffered text; makeSearchMenu reads the file by its path and could
    // otherwise find it incomplete.
    file.close();

    int document = 0;
    ZelkoEiwaController controller;
    controller.initController(kFrame, &document, kAllTabs);
    ZelkoEiwaMenus& m = menus(controller);
    m.setSearchSitePath(sites);
    m.makeSearchMenu();
    EXPECT_EQ(shape(m.wMenu()),
              QStringList({"[0:Medicine]", "1:PubMed*", "-", "[0:General]", "2:Wiki"}));
    // The ticked site also supplies the search address, with QKQUERY still in it; the address
    // handed to the web tab below keeps the placeholder too.
    EXPECT_EQ(m.urlSearch(), "https://pubmed.example/?term=QKQUERY");

    // Choosing a site ticks it alone and searches with it.
    controller.setSearchText("fever");
    take();
    m.selectSearchModeMenu(2);
    EXPECT_EQ(shape(m.wMenu()),
              QStringList({"[0:Medicine]", "1:PubMed", "-", "[0:General]", "2:Wiki*"}));
    EXPECT_EQ(take(), QStringList({"wTab:site https://wiki.example/?q=QKQUERY", "wTab:search fever"}));

    // No resource: no menu, no site.
    m.setSearchSitePath(homePath("missing.plist"));
    m.makeSearchMenu();
    // The menu object itself stays, merely without items, so callers can go on using the pointer.
    EXPECT_EQ(m.wMenu()->count(), 0);
    EXPECT_EQ(m.urlSearch(), QString());
}

TEST_F(MenuStrip, InstalledSearchSitesAllCarryThePlaceholder) {
    const auto plist = platform::tryReadPlistFile(
        hesperonResourcePath(QStringLiteral("SearchSite.plist")).toStdString());
    ASSERT_TRUE(plist);
    int sites = 0;
    for (const platform::PlistValue& site : *plist->arrayAt("SearchSite")) {
        const std::string title = site.stringAt("SearchItemTitle").value_or("");
        // Separators and headers have no address to check, so they are passed over by the same
        // title marks the menu uses.
        if (title == "-" || title.starts_with(">>")) continue;
        ++sites;
        EXPECT_NE(site.stringAt("SearchItemURL").value_or("").find("QKQUERY"), std::string::npos)
            << title;
    }
    // Without a count, an empty list would pass, since the loop would have nothing to check.
    EXPECT_GT(sites, 1);
}

TEST_F(MenuStrip, EachTabSetsTheFieldItsMenuAndTheButton) {
    int document = 0;
    ZelkoEiwaController controller;
    controller.initController(kFrame, &document, kAllTabs);
    ZelkoEiwaMenus& m = menus(controller);
    struct Case {
        int segment;
        const PanelMenu* menu;  // null: unchanged
        bool hidden;
        QString button;  // empty: hidden
    };
    // The order of the rows matters, as a null menu means the one from the row before stays:
    // segment 2 must still show the translation menu of segment 1. Segment 3 shows that the field
    // can be visible while the button is hidden.
    const Case cases[] = {
        {0, m.dMenu(), false, localized("DictList")}, {1, m.tMenu(), true, {}},
        {2, nullptr, true, {}},                      {3, m.wMenu(), false, {}},
        {4, m.rMenu(), false, localized("RSSBookmaek")}, {5, m.qMenu(), true, {}},
        {6, nullptr, true, {}},                      {7, nullptr, true, {}},
    };
    for (const Case& c : cases) {
        // Read before the switch, since this is what a tab without a menu has to leave in place.
        const PanelMenu* before = m.fieldMenu();
        // The text is set anew for each row because a tab that hides the field also clears it;
        // otherwise later rows would start from an empty field.
        controller.setSearchText("heart");
        controller.selectSegment(c.segment);
        controller.selectMode();
        EXPECT_EQ(m.fieldMenu(), c.menu ? c.menu : before) << "segment " << c.segment;
        EXPECT_EQ(m.fieldHidden(), c.hidden) << "segment " << c.segment;
        EXPECT_EQ(controller.searchText(), c.hidden ? QString() : QStringLiteral("heart"))
            << "segment " << c.segment;
        EXPECT_EQ(m.buttonHidden(), c.button.isEmpty()) << "segment " << c.segment;
        if (!c.button.isEmpty()) {
            EXPECT_EQ(m.buttonTitle(), c.button);
        }
    }

    // A host names its mode; tabs without a menu of their own change nothing.
    zelkoPostNotification(ZFSlideTabNotification, QString(ZFSearchTab));
    // The loop ended with the quick tab's menu in the field, so finding the search menu here
    // proves that the notification did the switching.
    EXPECT_EQ(m.fieldMenu(), m.wMenu());
    zelkoPostNotification(ZFSlideTabNotification, QString(ZFDocuTab));
    EXPECT_EQ(m.fieldMenu(), m.wMenu());
}

TEST_F(MenuStrip, HostLaidFormKeepsTheFieldWithTheLookupMenu) {
    int launcher = 0;
    ZelkoEiwaController controller;
    controller.initControllerHostLaid(kFrame, &launcher, nullptr, "ZMResult");
    ZelkoEiwaMenus& m = menus(controller);
    // In the tabbed form the translation tab hides the field and brings its own menu. Here a
    // translation request from the launcher must leave the field visible and the look-up menu in
    // it.
    zelkoPostNotification(ZFAutoTranslationNotification,
                          QVariantMap{{ZFParentKey, zfParent(&launcher)}, {ZFTextKey, "heart"}});
    EXPECT_FALSE(m.fieldHidden());
    EXPECT_EQ(m.fieldMenu(), m.dMenu());
}

TEST_F(MenuStrip, TranslationDirectionTicksOneItemAndTellsTheTextPanel) {
    int document = 0;
    ZelkoEiwaController controller;
    controller.initController(kFrame, &document, kAllTabs);
    ZelkoEiwaMenus& m = menus(controller);
    take();
    // The parent key carries the address the controller was initialised with, and the mode is the
    // tag of the item to tick, here 7.
    zelkoPostNotification(ZFSetDirectionNotification,
                          QVariantMap{{ZFParentKey, zfParent(&document)}, {ZFModeKey, 7}});
    EXPECT_EQ(shape(m.tMenu()), QStringList({"5:" + localized("AutoTranslate"),
                                             "6:" + localized("EtoJTranslate"),
                                             "7:" + localized("JtoETranslate") + "*"}));
    EXPECT_EQ(take(), QStringList({"tTab:setDirection 7"}));
}

TEST_F(MenuStrip, FeedsAreListedWithTheirUnreadCount) {
    int document = 0;
    ZelkoEiwaController controller;
    controller.initController(kFrame, &document, kAllTabs);
    ASSERT_TRUE(gRSSSubscriber2);
    const auto site = [](const char* name, const char* url, int unread) {
        platform::PlistValue value;
        value["rssSiteName"] = name;
        value["rssURL"] = url;
        value["rssUnRead"] = unread;
        return value;
    };
    gRSSSubscriber2->replaceDataArray({site("Lancet", "https://lancet.example/rss", 3),
                                       site("BMJ", "https://bmj.example/rss", 0)});
    ZelkoEiwaMenus& m = menus(controller);
    // The RSS tab is brought to the front before the feeds are announced, so the last check covers
    // a menu rebuilt while the field is showing it.
    controller.selectSegment(4);
    controller.selectMode();
    zelkoPostNotification(ZFChangeRssNotification);
    // Feed tags are positions counted from 0, unlike the site tags, which start at 1. An unread
    // count of 3 is put before the name as "(3)", and a count of 0 is left out.
    EXPECT_EQ(shape(m.rMenu()), QStringList({"0:(3)Lancet", "1:BMJ"}));
    EXPECT_EQ(m.fieldMenu(), m.rMenu()) << "the RSS tab is in front";

    take();
    m.selectRssModeMenu(1);
    // Choosing a feed puts its address into the search field as well as connecting to it.
    EXPECT_EQ(controller.searchText(), "https://bmj.example/rss");
    EXPECT_EQ(take(), QStringList({"rTab:connect https://bmj.example/rss"}));
}
