/*
 * Builds the menus a panel's search field can offer and turns the user's choices in them into
 * calls on the controller and its panels. The on marks in the menu items hold the current choice,
 * and the query methods read the answer back from them. A rebuild replaces the whole menu object,
 * while the field holds only a plain pointer to one, so the rebuilds for dictionaries and feeds
 * hand the field the new menu when it was showing the old. Changes to the field go out as one
 * signal without arguments, and listeners read the new state through the accessors.
 */
#include "framework/panels/ZelkoEiwaMenus.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/RSSSubscriber2.h"
#include "platform/PropertyList.h"

#include <QMetaObject>

namespace {

QString localized(const char* key) { return hesperonLocalizedString(QLatin1String(key)); }

// Titles of dMenu's two groups and of the outside browser's methods.
const char* const kDisplayModes[] = {"DisplayAll", "PartOfSpeechAndTranslation", "DisplayPhrase",
                                     "DisplayExample"};
// The position here decides the tag: BackwardSearch is tag 2 in the outside browser's menu, so
// outsideDirection gives 2, but tag 12 in the book group, where directionSS gives 1. Reordering
// the list changes what both report.
const char* const kSearchMethods[] = {"ForwardSearch", "BackwardSearch", "FullSearch"};

}  // namespace

// Only qMenu_ exists from the start. The others stay null until their make or change method has
// run, which is why the methods below test for null.
ZelkoEiwaMenus::ZelkoEiwaMenus(ZelkoEiwaController& controller)
    : controller_(controller), qMenu_(std::make_unique<PanelMenu>(QStringLiteral("qMenu"))) {}

bool ZelkoEiwaMenus::lookupInFront() const {
    const int index = controller_.tabIndex(PanelTab::Dict);
    // The first test keeps an absent tab from counting as the one in front should the selected
    // segment hold the same value as kTabAbsent.
    return index != kTabAbsent && index == controller_.selectedSegment();
}

// Signals even when the pointer is unchanged, because callers also use it after changing only the
// on marks inside the menu already shown.
void ZelkoEiwaMenus::setFieldMenu(const PanelMenu* menu) {
    fieldMenu_ = menu;
    emit fieldChanged();
}

// --- the tab in front -------------------------------------------------------------------------

void ZelkoEiwaMenus::selectMode(PanelTab front) {
    if (QObject* preferences = controller_.zfwPrefController())
        QMetaObject::invokeMethod(preferences, "hidePanel");
    // Starts from the menu now in the field, so tabs that choose none leave it in place.
    const PanelMenu* menu = fieldMenu_;
    bool hidden = true;
    bool buttonHidden = true;
    switch (front) {
    case PanelTab::Dict:
        hidden = false, menu = dMenu_.get(), buttonHidden = false;
        buttonTitle_ = localized("DictList");
        break;
    case PanelTab::Trans: menu = tMenu_.get(); break;
    case PanelTab::Search: hidden = false, menu = wMenu_.get(); break;
    case PanelTab::Rss:
        hidden = false, menu = rMenu_.get(), buttonHidden = false;
        buttonTitle_ = localized("RSSBookmaek");
        break;
    case PanelTab::Quick: menu = qMenu_.get(); break;
    case PanelTab::Texttrans:
    case PanelTab::Docu:
    case PanelTab::Arch: break;  // the field keeps its menu
    }
    // Tabs without a search field also lose its text, so nothing typed earlier is there when the
    // field shows again.
    if (hidden) controller_.setSearchText(QString());
    fieldHidden_ = hidden;
    buttonHidden_ = buttonHidden;
    setFieldMenu(menu);
}

// Changes the menu alone: unlike selectMode it leaves visibility, text and button as they are. An
// unknown tab name returns without a signal.
void ZelkoEiwaMenus::slideTabForMenu(const QString& tabName) {
    const PanelMenu* menu = nullptr;
    if (tabName == QLatin1String(ZFDictTab)) menu = dMenu_.get();
    else if (tabName == QLatin1String(ZFTransTab)) menu = tMenu_.get();
    else if (tabName == QLatin1String(ZFSearchTab)) menu = wMenu_.get();
    else if (tabName == QLatin1String(ZFRssTab)) menu = rMenu_.get();
    else if (tabName == QLatin1String(ZFQuickTab)) menu = qMenu_.get();
    else return;
    setFieldMenu(menu);
}

// --- the look-up menu -------------------------------------------------------------------------

void ZelkoEiwaMenus::changeDict() {
    // A group that is not in the menu keeps the choice it had, so that a display mode or
    // search method chosen before comes back with its group.
    if (dMenu_ && mask64_ == false) {
        // oMenuNumber_ is one past the group's last tag, or 0 when the group is absent: 5 means
        // tags 1 to 4 are looked through.
        if (oMenuNumber_ > 0) firstChoice_ = dMenu_->firstOn(1, oMenuNumber_ - 1, 0);
        if (sMenuNumber_ > 0) secondChoice_ = dMenu_->firstOn(10, sMenuNumber_ - 1, 10);
    }
    // Must follow the reads above, which need the old menu's bounds. A group not added below then
    // stays at 0 and counts as absent.
    oMenuNumber_ = sMenuNumber_ = 0;
    const int firstChoice = firstChoice_, secondChoice = secondChoice_;
    // Has to be worked out before dMenu_ is replaced, since afterwards the field's pointer no
    // longer matches any menu.
    const bool wasShown = fieldMenu_ && fieldMenu_ == dMenu_.get();
    auto menu = std::make_unique<PanelMenu>(QStringLiteral("dMenu"));
    const DictionarySelection* selection = controller_.dictionarySelection();
    const int mask = selection ? selection->selectedDict() : 0;

    mask64_ = mask == 64;
    // The browser's menu starts at its first method on each rebuild, and its choice is not carried
    // over. Any other mask is read bit by bit: 3 gives both groups with a separator between them,
    // 0 an empty menu.
    if (mask == 64) {
        menu->addHeader(0, localized("QKEDbrowser"));
        for (int i = 0; i < 3; ++i) menu->addItem(i + 1, localized(kSearchMethods[i]));
        oMenuNumber_ = 4;
        menu->setOn(1, true);
    } else {
        if (mask & 1) {
            menu->addHeader(0, localized("StandardDictionary"));
            for (int i = 0; i < 4; ++i) menu->addItem(i + 1, localized(kDisplayModes[i]));
            oMenuNumber_ = 5;
            menu->setOn(firstChoice == 0 ? 1 : firstChoice, true);
            if (mask & 2) menu->addSeparator();
        }
        if (mask & 2) {
            menu->addHeader(10, localized("OrvantideDictionary"));
            for (int i = 0; i < 3; ++i) menu->addItem(i + 11, localized(kSearchMethods[i]));
            sMenuNumber_ = 14;
            // 10 stands for no choice yet and becomes the first item, 11. A kept choice such as 13
            // is turned on again as it is.
            menu->setOn(secondChoice == 10 ? 11 : secondChoice, true);
        }
    }
    // This destroys the old menu, so a field that was showing it must get the new pointer before
    // anyone reads it.
    dMenu_ = std::move(menu);
    if (lookupInFront() || wasShown) setFieldMenu(dMenu_.get());
    else if (fieldMenu_ == nullptr) emit fieldChanged();
}

void ZelkoEiwaMenus::selectDictModeMenu(int tag) {
    if (!dMenu_) return;
    // Tags from 10 up belong to the book group and lower ones to the first group, so a choice in
    // one leaves the other's mark alone.
    if (tag >= 10) {
        for (int t = 11; t < sMenuNumber_; ++t) dMenu_->setOn(t, false);
        dMenu_->setOn(tag, true);
    } else {
        for (int t = 1; t < oMenuNumber_; ++t) dMenu_->setOn(t, false);
        dMenu_->setOn(tag, true);
        // The mark is already moved at this point, and modeTarsel reads it: tag 2 sends mode 3 to
        // the look-up panel.
        if (ZelkoPanel* lookup = controller_.panel(PanelTab::Dict)) lookup->changeHeadView(modeTarsel());
    }
    setFieldMenu(dMenu_.get());
    controller_.lookupButton();
}

int ZelkoEiwaMenus::modeTarsel() const {
    if (!dMenu_) return 0;
    static const int modes[] = {0, 0, 3, 4, 5};
    const int tag = dMenu_->firstOn(1, oMenuNumber_ - 1, 0);
    // The range test keeps the table index valid and gives 0 when no display mode is on.
    return tag >= 1 && tag <= 4 ? modes[tag] : 0;
}

int ZelkoEiwaMenus::directionSS() const {
    if (!dMenu_) return 0;
    const int tag = dMenu_->firstOn(11, sMenuNumber_ - 1, 11);
    return tag - 11;
}

int ZelkoEiwaMenus::outsideDirection() const { return dMenu_ ? dMenu_->firstOn(1, 3, 0) : 0; }

// --- the translation menu ---------------------------------------------------------------------

void ZelkoEiwaMenus::makeTransMenu() {
    tMenu_ = std::make_unique<PanelMenu>(QStringLiteral("tMenu"));
    tMenu_->addItem(5, localized("AutoTranslate"));
    tMenu_->addItem(6, localized("EtoJTranslate"));
    tMenu_->addItem(7, localized("JtoETranslate"));
}

void ZelkoEiwaMenus::selectTransModeMenu(int tag) {
    if (!tMenu_) return;
    tMenu_->turnOffAll();
    tMenu_->setOn(tag, true);
    if (ZelkoPanel* text = controller_.panel(PanelTab::Trans)) text->setDirection(tag);
    if (fieldMenu_ == tMenu_.get()) setFieldMenu(tMenu_.get());
}

// --- the search-site menu ---------------------------------------------------------------------

void ZelkoEiwaMenus::makeSearchMenu() {
    wMenu_ = std::make_unique<PanelMenu>(QStringLiteral("wMenu"));
    const QString path = searchSitePath_.isEmpty()
                             ? hesperonResourcePath(QStringLiteral("SearchSite.plist"))
                             : searchSitePath_;
    const auto plist = platform::tryReadPlistFile(path.toStdString());
    const platform::PlistArray* sites = plist ? plist->arrayAt("SearchSite") : nullptr;
    if (!sites) return;
    // Only selectable sites use up a tag. The titles ">>Web", "A", "-", "B" give a header "Web", A
    // with tag 1, a separator, and B with tag 2.
    int tag = 1;
    for (const platform::PlistValue& site : *sites) {
        if (!site.isDict()) continue;
        const QString title = QString::fromStdString(site.stringAt("SearchItemTitle").value_or(""));
        if (title.left(2).compare(QLatin1String(">>"), Qt::CaseInsensitive) == 0) {
            wMenu_->addHeader(0, title.mid(2));
        } else if (title == QLatin1String("-")) {
            wMenu_->addSeparator();
        } else {
            wMenu_->addItem(tag++, title,
                            QString::fromStdString(site.stringAt("SearchItemURL").value_or("")));
        }
    }
    // tag has moved past 1 only if at least one site was added, so a list of headers alone turns
    // nothing on.
    if (tag > 1) wMenu_->setOn(1, true);
}

void ZelkoEiwaMenus::selectSearchModeMenu(int tag) {
    if (!wMenu_) return;
    wMenu_->turnOffAll();
    wMenu_->setOn(tag, true);
    setFieldMenu(wMenu_.get());
    controller_.searchButton();
}

QString ZelkoEiwaMenus::urlSearch() const {
    if (!wMenu_ || wMenu_->count() < 2) return {};
    for (int tag = 1; tag < wMenu_->count(); ++tag)
        if (const PanelMenuItem* item = wMenu_->itemWithTag(tag); item && item->on)
            return item->represented;
    return {};
}

// --- the feed menu ----------------------------------------------------------------------------

void ZelkoEiwaMenus::changeRss() {
    // Taken before the old menu is destroyed on the next line, for the same reason as in
    // changeDict.
    const bool wasShown = fieldMenu_ && fieldMenu_ == rMenu_.get();
    rMenu_ = std::make_unique<PanelMenu>(QStringLiteral("rMenu"));
    const std::size_t count = gRSSSubscriber2 ? gRSSSubscriber2->count() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const platform::PlistValue& site = gRSSSubscriber2->getSiteAtIndex(i);
        const auto unread = site.find("rssUnRead");
        int number = 0;
        // The unread count may be stored as a number or as text. Text that is no number gives 0,
        // and the title then shows no count.
        if (unread && unread->isNumber()) number = static_cast<int>(unread->integer());
        else if (unread && unread->isString()) number = QString::fromStdString(unread->string()).toInt();
        const QString name = QString::fromStdString(site.stringAt("rssSiteName").value_or(""));
        // Three unread in "News" gives "(3)News"; with none it is just "News".
        const QString title = number >= 1 ? QStringLiteral("(%1)%2").arg(number).arg(name) : name;
        // The tag is the feed's index, counted from 0, unlike the site menu, which starts at 1.
        rMenu_->addItem(static_cast<int>(i), title,
                        QString::fromStdString(site.stringAt("rssURL").value_or("")));
    }
    const int index = controller_.tabIndex(PanelTab::Rss);
    if ((index != kTabAbsent && index == controller_.selectedSegment()) || wasShown)
        setFieldMenu(rMenu_.get());
}

void ZelkoEiwaMenus::selectRssModeMenu(int tag) {
    if (!rMenu_) return;
    const PanelMenuItem* item = rMenu_->itemWithTag(tag);
    if (!item) return;
    // The feed's address goes into the search field first, and the panel is then connected to what
    // the field holds.
    controller_.setSearchText(item->represented);
    if (ZelkoPanel* rss = controller_.panel(PanelTab::Rss))
        rss->connectURLString(controller_.searchText());
}

// --- the dictionary-list button ---------------------------------------------------------------

void ZelkoEiwaMenus::panelButton(const QString& title) {
    QObject* preferences = controller_.zfwPrefController();
    if (!preferences) return;
    // The button is told apart by its localized title, so this must use the same key as
    // selectMode. Any other title opens the feed settings.
    if (title == localized("DictList")) QMetaObject::invokeMethod(preferences, "showDictTabPanel");
    else QMetaObject::invokeMethod(preferences, "showRssTabPanel");
}
