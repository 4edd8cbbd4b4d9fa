/*
 * Runs the launcher panel: it holds the current mode, the current result tab and the field text,
 * and tells the window what to show through signals. Entered text goes through enter, which picks
 * a notification by mode; the panels answer with result notifications, whose handlers switch the
 * tab and expand the result area. The calls come in the order init, awakeFromNib,
 * applicationDidFinishLaunching and finally applicationShouldTerminate, because the later ones use
 * the registries, panels and geometry set up before them.
 */
#include "apps/launcher/core/ZMAppController.h"

#include "apps/launcher/core/LauncherText.h"
#include "apps/launcher/core/ZMAppletLauncher.h"
#include "apps/launcher/core/ZMNames.h"

#include "framework/bookdict/BookNotifications.h"
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/PanelServices.h"
#include "framework/services/ServiceNotifications.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/appkit/AppDefaults.h"

#include <QDebug>
#include <QStandardPaths>
#include <QTimer>

// Borrowed pointer to the object held by eiwa_. It is set in init and must be cleared whenever
// that object is destroyed.
ZelkoEiwaController* gZelkoEiwa = nullptr;

namespace {

using launcher_text::machinePath;
using launcher_text::toShiftJIS;

// Wait before the first news request after the start. Choosing the news mode earlier cuts it
// short, because newsTimerFired stops the timer.
constexpr int kNewsDelayMs = 5000;

// The navigation and news views do not get here, since changeQuickView returns before it asks for
// a slide tab.
const char* slideTabFor(const QString& identifier) {
    if (identifier == QLatin1String(ZMQuickTransIdentifier)) return ZFTransTab;
    if (identifier == QLatin1String(ZMQuickSearchIdentifier)) return ZFSearchTab;
    if (identifier == QLatin1String(ZMQuickDocuIdentifier)) return ZFDocuTab;
    if (identifier == QLatin1String(ZMQuickRssIdentifier)) return ZFRssTab;
    if (identifier == QLatin1String(ZMQuickQTIdentifier)) return ZFQuickTab;
    if (identifier == QLatin1String(ZMQuickTextIdentifier)) return ZFTexttransTab;
    return ZFDictTab;  // the look-up, the example archives and anything unlisted
}

}  // namespace

// The geometry made here is a placeholder, so that geometry_ can be used before awakeFromNib
// replaces it with the real panel's sizes.
ZMAppController::ZMAppController(appkit::AppDefaults& defaults, Localizer localized, bool loginStart)
    : defaults_(defaults),
      localized_(std::move(localized)),
      loginStart_(loginStart),
      modePref_(&defaults),
      geometry_(std::make_unique<ZMPanelGeometry>(QRect(0, 0, 420, 400), QSize(420, 300))) {
    installedStyleFile_ = machinePath(QStringLiteral("/Library/Application Support/Orvantide/Hesperon/") +
                                      QLatin1String(kZelkoStyleFileName) + QStringLiteral(".plist"));
    userStyleFile_ = ZelkoCommonModule::homeFolder() + QStringLiteral("/Library/Preferences/Orvantide/") +
                     QLatin1String(kZelkoStyleFileName) + QStringLiteral(".plist");
}

ZMAppController::~ZMAppController() {
    // The handlers capture this, so they are removed before the members they use are torn down.
    ZelkoNotificationCenter::defaultCenter().removeObserver(this);
    // Compared first, so that a pointer which by now belongs to another controller is left alone.
    if (gZelkoEiwa == eiwa_.get()) gZelkoEiwa = nullptr;
    eiwa_.reset();
    communication_.reset();
    // The registries end only with the controller that made the common module. They go in the
    // reverse order of setUpRegistries: style first, then paths.
    if (commonModule_.owns()) {
        zelkoStyleTerminate();
        zelkoPathTerminate();
        commonModule_.reset();
    }
}

// Has an effect only before init, which reads both paths once for the clean-up.
void ZMAppController::setStyleFiles(const QString& installed, const QString& user) {
    installedStyleFile_ = installed;
    userStyleFile_ = user;
}

// --- start --------------------------------------------------------------------------------------

void ZMAppController::init() {
    // Must run before setUpRegistries, which initialises the style; afterwards the moved file
    // would be dealt with too late for that step.
    movedStyleFile_ = cleanUpUserStyleFile(installedStyleFile_, userStyleFile_);
    if (!movedStyleFile_.isEmpty())
        qInfo("OrvantideMenu: the style file of another version was moved aside to %s", qPrintable(movedStyleFile_));
    setUpRegistries();
    // The applets' requests ('zSIG') and the assistant's codes 8 to 11 go through it.
    communication_.makeIfMissing();
    // Needs the path registry, so it cannot move above setUpRegistries.
    firstRunCopies();

    const auto detected = detectPelmark(defaults_.string(ZMPrefPelmarkPath), localized_);
    pelmarkItem_ = detected.item;
    pelmarkPath_ = detected.path;

    eiwa_ = std::make_unique<ZelkoEiwaController>();
    gZelkoEiwa = eiwa_.get();
    if (!gTranslationController2)
        zelkoMakeWebServices(machinePath(zelkoPathGetAppleyPath(ZELKO_APPLET_ZM)), zelkoPathZMCacheFolderURL(),
                             zelkoPathRSSCacheFolderURL(), std::nullopt);
    observe();
}

void ZMAppController::setUpRegistries() {
    // When the module already exists its registries are left as they are; setting them up twice
    // would also upset the ownership test in the destructor.
    if (!commonModule_.makeIfMissing()) return;
    zelkoPathInitialize();
    QString pathPlist = localized(QStringLiteral("DefaultPath"));
    if (pathPlist.isEmpty()) pathPlist = QString::fromLatin1(kZelkoMedicalPathPlist);
    // The path list comes before the style calls below, which are given folders taken from it. An
    // error is logged and the start goes on.
    if (const int error = zelkoPathLoadDictAndHelper(pathPlist))
        qWarning("OrvantideMenu: the path list %s lacks a required entry (error %d)", qPrintable(pathPlist), error);
    zelkoStyleInitialize();
    zelkoStyleSetTStyleUrl(zelkoPathTranslationStylePathURL());
    zelkoStyleSetTechDictUrl(zelkoPathTechnicalDicEngFolderURL(), zelkoPathTechnicalDicJpnFolderURL());
    zelkoStyleSetUserDictUrl(zelkoPathUserDicFolderURL());
}

void ZMAppController::firstRunCopies() {
    // The test is for a stored value, not for true, so even a stored false counts as done. Each of
    // the two copies has its own mark, so one can be repeated without the other.
    if (!defaults_.value(ZMPrefPresetRSS)) {
        copyMissingEntries(zelkoPathPresetRssPathURL(), zelkoPathRSSCacheFolderURL());
        defaults_.set(ZMPrefPresetRSS, platform::PlistValue(true));
    }
    if (!defaults_.value(ZMPrefUserDataKey)) {
        copyMissingEntries(machinePath(localized(QStringLiteral("ModulesUserDicPath"))), zelkoPathUserDicFolderURL());
        copyMissingEntries(machinePath(localized(QStringLiteral("ModulesUserTMAPath"))), zelkoPathUserTmaFolderURL());
        defaults_.set(ZMPrefUserDataKey, platform::PlistValue(true));
    }
}

void ZMAppController::observe() {
    auto& center = ZelkoNotificationCenter::defaultCenter();
    // Every handler is registered under this, so a single removeObserver(this) drops them
    // together. A handler added another way would have to be removed separately.
    const auto on = [this, &center](const char* name, std::function<void(const ZelkoNotification&)> handler) {
        center.addObserver(this, QString::fromLatin1(name), std::move(handler));
    };
    on(ZMChangedFontSizeNotification, [this](const ZelkoNotification& n) { handleChangedFontSize(n); });
    on(ZMDropNotification, [this](const ZelkoNotification& n) { handleDrop(n); });
    // Opens nothing now. It makes the next showSequence ask for the drawer.
    on(ZMOpenDrawerNotification, [this](const ZelkoNotification&) { stateDrawer_ = webController::kDrawerOpen; });
    on(ZMChangeTranslationLayoutNotification, [this](const ZelkoNotification&) { enteredText(); });
    on(RWVPerformDragNotification, [this](const ZelkoNotification& n) { handleDrop(n); });
    // The book views post their drops on the framework's one notification centre.
    on(bookdict::kQKDropReferenceNote, [this](const ZelkoNotification& n) { handleDrop(n); });
    on(ZFChangeSizeNotification, [this](const ZelkoNotification& n) { handleChangedFontSize(n); });
    on(ZFDictResultNotification, [this](const ZelkoNotification& n) { handleDictResult(n); });
    on(ZFTranslationResultNotification, [this](const ZelkoNotification&) {
        // Tab first, then expansion, so the area does not open on the previous tab. The other
        // result handlers keep the same order.
        changeQuickView(ZMQuickTransIdentifier);
        springQuickViewHide(false);
    });
    on(ZFSearchResultNotification, [this](const ZelkoNotification&) {
        changeQuickView(ZMQuickSearchIdentifier);
        springQuickViewHide(false);
    });
    on(ZFRssResultNotification, [this](const ZelkoNotification&) {
        // The mode switch may collapse the result area, so the expanding call has to come last.
        changeMode(ZMToolbarRssIdentifier);
        changeQuickView(ZMQuickRssIdentifier);
        springQuickViewHide(false);
    });
    on(ZFQuickTranslationResultNotification, [this](const ZelkoNotification&) {
        changeQuickView(ZMQuickQTIdentifier);
        springQuickViewHide(false);
    });
    // A page translation has ended: the same page may be asked for again.
    on(kQKTransTerminateNote, [this](const ZelkoNotification&) { webTransURL_.clear(); });
}

bool ZMAppController::checkStarter() {
    // The login item is the autostart entry, which starts the launcher with "--login"; the
    // user's choice not to start at login ends such a start here.
    const platform::PlistValue* login = defaults_.value(ZMLoginwindow);
    // Without a stored boolean the start goes on and modePref_ keeps its own value.
    if (!login || !login->isBoolean()) return false;
    const bool flag = login->boolean();
    modePref_.setLoginWindow(flag);
    // True means that this start should end: the stored choice is false and the launcher was
    // started by the login item. A start by hand goes on even with the choice at false.
    return !flag && loginStart_;
}

bool ZMAppController::awakeFromNib(const QRect& panelFrame, const QRect& resultArea, QObject* progress) {
    // Returns false before anything is built, so the caller must not go on with the start in that
    // case.
    if (checkStarter()) return false;
    geometry_ = std::make_unique<ZMPanelGeometry>(panelFrame, resultArea.size());
    // savedFrameString writes eight numbers, of which the first four are used here. From "100 80
    // 420 700 0 0 1920 1080" the frame is at 100, 80 with a size of 420 by 700.
    const QStringList stored = defaults_.string(ZMWindowFrame).split(u' ', Qt::SkipEmptyParts);
    if (stored.size() >= 4) {
        bool ok[4];
        const QRect frame(stored[0].toInt(&ok[0]), stored[1].toInt(&ok[1]), stored[2].toInt(&ok[2]),
                          stored[3].toInt(&ok[3]));
        // A field that is not a number, or a width or height of zero or less, leaves the panel at
        // panelFrame.
        if (ok[0] && ok[1] && ok[2] && ok[3] && frame.width() > 0 && frame.height() > 0) {
            geometry_->panelResized(frame);
            emit frameChanged(frame, false);
        }
    }
    stateDrawer_ = 0;
    panelHideWithDrawer_ = false;
    webTransURL_.clear();
    hostPanels(resultArea, progress);
    webController_.setColorWTHelper();
    // Comes after the geometry and the panels, because choosing a mode changes the tab and
    // collapses the area. loadPreferences may replace this mode with the stored one later.
    changeMode(ZMToolbarDictIdentifier);
    return true;
}

void ZMAppController::hostPanels(const QRect& resultArea, QObject* progress) {
    // eiwa_ is made in init; without it no panels are hosted and panel returns null, which the
    // callers check.
    if (!eiwa_) return;
    // The panels set the field when they change the text they work on.
    connect(eiwa_.get(), &ZelkoEiwaController::searchTextChanged, this, &ZMAppController::setFieldText);
    // The connection above is made first, so text that a panel sets while it is being laid out
    // already reaches the field.
    eiwa_->initControllerHostLaid(resultArea, this, progress, QString::fromLatin1(ZMCacheName));
}

ZelkoPanel* ZMAppController::panel(PanelTab tab) const { return eiwa_ ? eiwa_->panel(tab) : nullptr; }

void ZMAppController::applicationDidFinishLaunching() {
    // The link is made once. The mark is saved at once rather than at the end, so a link the user
    // has deleted does not come back after a run that ended early.
    if (!defaults_.boolean(ZMPrefAlias)) {
        makeDesktopLink(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                        machinePath(zelkoPathGetAppleyPath(ZELKO_APPLET_TE)));
        defaults_.set(ZMPrefAlias, platform::PlistValue(true));
        defaults_.save();
    }
    loadPreferences();
    webController_.loadPreferences(defaults_);
    clearFolder(zelkoPathZMCacheFolderURL());
    if (news_) news_->setAlertSkip(true);
    // Kept in rssTimerObject_ so that newsTimerFired can stop it when the news mode is chosen
    // before the delay is over.
    rssTimerObject_ = new QTimer(this);
    rssTimerObject_->setSingleShot(true);
    connect(rssTimerObject_, &QTimer::timeout, this, &ZMAppController::newsTimerFired);
    rssTimerObject_->start(kNewsDelayMs);
}

QString ZMAppController::savedFrameString() const {
    // Position and size of the panel, then those of the screen. awakeFromNib relies on this order
    // and on the single spaces.
    const QRect f = geometry_->frame();
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(screen_.x())
        .arg(screen_.y())
        .arg(screen_.width())
        .arg(screen_.height());
}

void ZMAppController::applicationShouldTerminate() {
    // The window is ordered out before the area is expanded, so the change of size is not seen on
    // the screen.
    emit orderOut();
    panelVisible_ = false;
    springQuickViewHide(false);  // the stored frame is always the expanded one
    defaults_.set(ZMWindowFrame, savedFrameString());
    savePreferences();
    webController_.savePreferences(defaults_);
    // Saved after the frame, the mode and the web settings have been set, so that one write holds
    // them together.
    defaults_.save();
    // Handlers go before the panels, so no late notification is handled while eiwa_ is being
    // destroyed.
    ZelkoNotificationCenter::defaultCenter().removeObserver(this);
    gZelkoEiwa = nullptr;
    eiwa_.reset();
}

// --- field --------------------------------------------------------------------------------------

void ZMAppController::setFieldText(const QString& text) {
    // The panels' searchTextChanged signal ends here too. Stopping on equal text keeps the field
    // and a panel from sending the same change back and forth.
    if (text == fieldText_) return;
    fieldText_ = text;
    emit fieldTextChanged(text);
}

void ZMAppController::setField(bool visible, const QString& toolTipKey, bool caption, const QString& captionKey) {
    fieldVisible_ = visible;
    // The key has three cases: a null string keeps the present tool tip, an empty one clears it,
    // and another one is looked up. This is why the callers pass either a null QString or
    // QStringLiteral("").
    if (!toolTipKey.isNull()) fieldToolTip_ = toolTipKey.isEmpty() ? QString() : localized(toolTipKey);
    captionVisible_ = caption;
    if (caption) captionText_ = localized(captionKey);
    emit fieldAppearanceChanged();
}

void ZMAppController::windowDidResize(const QRect& frame) { geometry_->panelResized(frame); }

// --- modes --------------------------------------------------------------------------------------

// --- the toolbar --------------------------------------------------------------------------------

bool ZMAppController::toolbarItemInstalled(const ZMToolbarItemSpec& item) const {
    // An item is missing only when it starts an applet that is not installed; the other kinds need
    // nothing on disk.
    return item.action != ZMToolbarAction::AppletAction || ZMAppletLauncher::isInstalled(item.tag, *this);
}

QStringList ZMAppController::toolbarItems() const {
    return ::toolbarItems(defaults_, pelmarkItem_, [this](const ZMToolbarItemSpec& item) { return toolbarItemInstalled(item); });
}

QStringList ZMAppController::toolbarOfferedItems() const {
    QStringList offered;
    // Repeatable items are accepted before toolbarItemSpec is asked for them, so they need no
    // entry of their own there.
    for (const QString& identifier : toolbarAllowedItems(pelmarkItem_))
        if (toolbarItemRepeats(identifier) || toolbarItemInstalled(toolbarItemSpec(identifier, pelmarkItem_)))
            offered << identifier;
    return offered;
}

void ZMAppController::setToolbarItems(const QStringList& items) {
    saveToolbarItems(defaults_, items);
    emit toolbarItemsChanged();
}

void ZMAppController::toolbarItemUsed(const QString& identifier) {
    const ZMToolbarItemSpec item = toolbarItemSpec(identifier, pelmarkItem_);
    // An empty identifier in the result marks an item that is not known, and the click is dropped.
    if (item.identifier.isEmpty()) return;
    switch (item.action) {
    case ZMToolbarAction::ChangeMode: changeMode(identifier); break;
    case ZMToolbarAction::WebMode: webMode(); break;
    // Modes and the drawer are handled here; the receiver of the signal must carry out the rest.
    default: emit toolbarActionRequested(item.action, item.tag, identifier); break;
    }
}

void ZMAppController::changeMode(const QString& identifier) {
    const ZMToolbarItemSpec item = toolbarItemSpec(identifier, pelmarkItem_);
    // Also guards calls from the preferences and from notifications, so an applet or drawer item
    // can never become the selected mode.
    if (item.identifier.isEmpty() || item.action != ZMToolbarAction::ChangeMode) return;
    changeModeWithTag(item.tag, identifier);
}

// Borrows one of the controller's own mode objects. Other methods compare this address to learn
// the mode, so it must point to those members and not to copies.
void ZMAppController::selectMode(ModeBase* mode) { modeObjects_ = mode; }

void ZMAppController::changeModeWithTag(int tag, const QString& identifier) {
    // Set before the tag is looked at, so a tag without a case still moves the selection, while
    // the mode, field and tab stay as they were.
    selectedItem_ = identifier;
    emit selectedItemChanged(identifier);
    // Copied now for the automatic mode below, since changeQuickView overwrites currentTab_.
    const QString current = currentTab_;
    const QString unchanged;  // null: the tool tip stays
    switch (tag) {
    case 1:
        selectMode(&modeDict_);
        setField(true, QStringLiteral("DictFieldToolTip"), false, {});
        changeQuickView(ZMQuickDictSSIdentifier);
        // The fixed shapes are released before the area collapses. Modes that start collapsed wait
        // for a result handler to expand them.
        resizeNavi(false), resizeDocu(false), springQuickViewHide(true);
        break;
    case 2:
        selectMode(&modeTrans_);
        setField(true, QStringLiteral("TransFieldToolTip"), false, {});
        changeQuickView(ZMQuickTransIdentifier);
        resizeNavi(false), resizeDocu(false), springQuickViewHide(true);
        break;
    case 3:
        selectMode(&modeAuto_);
        setField(true, QStringLiteral("AutoFieldToolTip"), false, {});
        // The automatic mode serves both tabs, so a dictionary or translation tab already shown
        // stays, and the break leaves the area as it is. Coming from the RSS tab, for example, it
        // goes to the dictionary and collapses.
        if (current == QLatin1String(ZMQuickDictSSIdentifier) || current == QLatin1String(ZMQuickTransIdentifier)) {
            changeQuickView(current);
            break;
        }
        changeQuickView(ZMQuickDictSSIdentifier);
        resizeNavi(false), springQuickViewHide(true);
        break;
    case 4:
        selectMode(&modeNavi_);
        setField(false, unchanged, true, QStringLiteral("NaviTool"));
        changeQuickView(ZMQuickNaviIdentifier);
        emit naviLoadRequested();
        // The page has no result to wait for, so the area is expanded at once; the other fixed
        // shape is released before this one is set.
        springQuickViewHide(false), resizeDocu(false), resizeNavi(true);
        break;
    case 5:
        selectMode(&modeSearch_);
        setField(true, QStringLiteral("SearchFieldToolTip"), false, {});
        changeQuickView(ZMQuickSearchIdentifier);
        resizeNavi(false), resizeDocu(false), springQuickViewHide(true);
        break;
    case 7:
        selectMode(&modeRss_);
        setField(true, QStringLiteral("RssFieldToolTip"), false, {});
        emit itemImageChanged(ZMToolbarRssIdentifier, QStringLiteral("Rss.tif"));
        changeQuickView(ZMQuickRssIdentifier);
        resizeNavi(false), resizeDocu(false), springQuickViewHide(true);
        break;
    case 11:
        selectMode(&modeNews_);
        setField(false, unchanged, true, QStringLiteral("NewsTool"));
        changeQuickView(ZMQuickNewsIdentifier);
        // Fetches at once and cancels the pending start timer, so the news is not requested a
        // second time by it.
        newsTimerFired();
        springQuickViewHide(false), resizeDocu(false), resizeNavi(true);
        break;
    case 12:
        selectMode(&modeQT_);
        setField(true, QStringLiteral("TransFieldToolTip"), false, {});
        changeQuickView(ZMQuickQTIdentifier);
        resizeNavi(false), resizeDocu(false), springQuickViewHide(true);
        break;
    case 13:
        selectMode(&modeDocu_);
        setField(false, QStringLiteral(""), false, {});
        emit itemImageChanged(ZMToolbarDocuIdentifier, QStringLiteral("ScholarSearch.tif"));
        changeQuickView(ZMQuickDocuIdentifier);
        // The mirror of the navigation case: Navi is released first, then Docu is fixed.
        springQuickViewHide(false), resizeNavi(false), resizeDocu(true);
        break;
    case 14:
        selectMode(&modeArch_);
        setField(false, QStringLiteral(""), false, {});
        emit itemImageChanged(ZMToolbarArchIdentifier, QStringLiteral("EJArchive32.tif"));
        changeQuickView(ZMQuickArchIdentifier);
        resizeNavi(false), resizeDocu(false), springQuickViewHide(false);
        break;
    default: break;
    }
}

void ZMAppController::changeQuickView(const QString& identifier) {
    // Stored before the signal, so a receiver that asks for the tab gets the new one.
    currentTab_ = identifier;
    emit quickViewChanged(identifier);
    // These two have no slide tab, so none is announced; they are also the only views for which
    // scripts are switched on.
    if (identifier == QLatin1String(ZMQuickNaviIdentifier) || identifier == QLatin1String(ZMQuickNewsIdentifier)) {
        emit naviJavaScriptEnabled(true);
        return;
    }
    emit naviJavaScriptEnabled(false);
    zelkoPostNotification(ZFSlideTabNotification, QString::fromLatin1(slideTabFor(identifier)));
}

void ZMAppController::loadPreferences() {
    const platform::PlistValue prefs = defaults_.entry(ZMAppInfo);
    // With no stored mode, the dictionary mode chosen in awakeFromNib stays.
    if (const auto mode = prefs.integerAt(ZMAppInfoMode))
        changeMode(QString::fromLatin1(toolbarItemForStoredMode(static_cast<int>(*mode))));
}

void ZMAppController::savePreferences() {
    // The entry is read, changed and written back whole, so its other keys survive. modeObjects_
    // is used without a check, so a mode must have been selected.
    platform::PlistValue prefs = defaults_.entry(ZMAppInfo);
    if (!prefs.isDict()) prefs = platform::PlistValue();
    prefs[ZMAppInfoMode] = platform::PlistValue(modeObjects_->storedValue());
    defaults_.set(ZMAppInfo, std::move(prefs));
}

void ZMAppController::webMode() {
    // The drawer opens or closes; its state is kept to be restored at the next start.
    const bool open = drawerState_ == 1 || drawerState_ == webController::kDrawerOpen;
    if (open) emit closeDrawer();
    else emit openDrawer();
    // drawerState_ still holds the old state here. After a close it is drawerDidClose that updates
    // it, so a toggle must not count on it having changed already.
    webController_.setState(open ? 3 : 1);
}

// --- text ---------------------------------------------------------------------------------------

ZMAppController::TranslationKind ZMAppController::translationKind() const {
    // The translation tab's choice of how typed text is translated; its mode (the quick
    // panel's layout) has no say in it.
    if (!gZFWPlist) return TranslationKind::Quick;
    const auto trans = gZFWPlist->objectForKey(ZFWTransTabKey);
    if (!trans || !trans->isDict()) return TranslationKind::Quick;
    // A missing entry counts as 0 and means Quick, as does a number other than 1 or 2.
    switch (trans->integerAt(ZFWTransTabAppletItem).value_or(0)) {
    case 1: return TranslationKind::Text;
    case 2: return TranslationKind::Editor;
    default: return TranslationKind::Quick;
    }
}

QVariantMap ZMAppController::request(const QString& text, int row) const {
    return {{ZFParentKey, zfParent(this)}, {ZFTextKey, text}, {ZFRowKey, row}};
}

void ZMAppController::enteredText() { enter(fieldText_, 0, nullptr, false); }

// Repeats the text for a given row without moving the focus, as after a change of font size.
void ZMAppController::enteredText(int row) { enter(fieldText_, row, nullptr, true); }

void ZMAppController::enteredText(const QVariantMap& translation) {
    // The mode is switched first, because enter chooses the notification from modeObjects_.
    changeMode(ZMToolbarAlternateIdentifier);
    enter(translation.value(QStringLiteral("Text")).toString(), 0, &translation, false);
}

void ZMAppController::enter(const QString& rawText, int row, const QVariantMap* translation, bool keepFocus) {
    // Old results are cleared before the text is tested, so entering an empty field empties the
    // panels and collapses the area.
    if (ZelkoPanel* lookup = panel(PanelTab::Dict)) lookup->clear();
    if (ZelkoPanel* search = panel(PanelTab::Search)) search->clear();
    const QString text = rawText.trimmed();
    setFieldText(text);
    const QByteArray sjis = launcher_text::toEngineText(text);
    if (text.isEmpty()) {
        springQuickViewHide(true);
    } else {
        const QVariantMap object = request(text, row);
        const auto post = [&object](const char* name) { zelkoPostNotification(QString::fromLatin1(name), object); };
        const auto toEditor = [this, &sjis] {
            if (eiwa_) eiwa_->translateTE(sjis);
        };
        const TranslationKind kind = translationKind();
        // A request of another program says its direction ("Dir"); typed text is judged.
        const bool directed =
            translation && translation->value(QStringLiteral("Dir")).typeId() == QMetaType::Bool;
        // With "Dir" true, a quick translation posts the EtoJ notification, with false the JtoE
        // one. A missing "Dir", or one that is not a boolean, leaves directed false and posts the
        // Auto one.
        const bool toJapanese = directed && translation->value(QStringLiteral("Dir")).toBool();
        // Shared by the two translation modes. It captures by reference, so it may be called only
        // inside this method.
        const auto toServerPanel = [&] {
            post(!directed ? ZFAutoTextTranslationNotification
                           : toJapanese ? ZFEtoJTextTranslationNotification : ZFJtoETextTranslationNotification);
            // The server panel has translated by now: its answer, or its "Error", is shown.
            changeQuickView(ZMQuickTextIdentifier);
            springQuickViewHide(false);
        };
        // The automatic mode starts as a plain look-up too. If handleDictResult then gets a 9, it
        // sends the same text on to be translated.
        if (modeObjects_ == &modeDict_ || modeObjects_ == &modeAuto_) {
            post(ZFDictLookupNotification);
        } else if (modeObjects_ == &modeQT_) {
            if (kind == TranslationKind::Editor) toEditor();
            else if (kind == TranslationKind::Text) toServerPanel();
            else if (directed)
                post(toJapanese ? ZFEtoJQuickTranslationNotification : ZFJtoEQuickTranslationNotification);
            else post(ZFAutoQuickTranslationNotification);
        } else if (modeObjects_ == &modeTrans_) {
            // The quick case here posts the same request whether or not a direction was given;
            // "Dir" counts only for the server panel.
            if (kind == TranslationKind::Quick) post(ZFDropTranslationNotification);
            else if (kind == TranslationKind::Text) toServerPanel();
            else toEditor();
        } else if (modeObjects_ == &modeSearch_) {
            // The modes without a branch in this chain, such as navigation and news, post nothing;
            // the trimmed text just stays in the field.
            post(ZFTranslationSearchNotification);
        } else if (modeObjects_ == &modeRss_) {
            changeQuickView(ZMQuickRssIdentifier);
            springQuickViewHide(false);
            if (ZelkoPanel* rss = panel(PanelTab::Rss)) rss->connectURLString(text);
        }
    }
    if (!keepFocus) emit focusField();
}

void ZMAppController::doLookupOrTranslate(const QString& text) {
    // A hidden panel is shown before the request, so the results do not arrive in a window that is
    // out of sight.
    if (!panelVisible_) showSequence();
    setFieldText(text);
    enteredText();
}

// --- results ------------------------------------------------------------------------------------

void ZMAppController::handleDictResult(const ZelkoNotification& note) {
    bool ok = false;
    const int result = note.object.toInt(&ok);
    // A note that carries no number is ignored, so the tab and shape stay as they are.
    if (!ok) return;
    if (result == 8) {
        changeQuickView(ZMQuickDictSSIdentifier);
        springQuickViewHide(false);
    } else if (result == 9) {
        ZelkoPanel* lookup = panel(PanelTab::Dict);
        // fieldText_ is the text that enter trimmed and stored, so the translation gets the same
        // words as the look-up.
        if (modeObjects_ == &modeAuto_) {
            zelkoPostNotification(ZFDropTranslationNotification,
                                  QVariantMap{{ZFParentKey, zfParent(this)}, {ZFTextKey, fieldText_}});
        } else if (lookup && lookup->showsUnfound()) {
            // Nothing found is said in the panel: a collapsed panel would look as if the
            // look-up had not run at all.
            changeQuickView(ZMQuickDictSSIdentifier);
            springQuickViewHide(false);
        } else {
            springQuickViewHide(true);  // the query went to the dictionary browser
        }
    }
}

void ZMAppController::handleChangedFontSize(const ZelkoNotification& note) {
    int row = -1;
    ZelkoPanel* lookup = panel(PanelTab::Dict);
    // The row is read before enteredText runs, since that clears the look-up panel and its
    // selection with it. Outside the dictionary tab, row stays -1.
    if ((modeObjects_ == &modeDict_ || modeObjects_ == &modeAuto_) &&
        currentTab_ == QLatin1String(ZMQuickDictSSIdentifier) && lookup)
        row = lookup->nowSelectedRow();
    bool ok = false;
    const int size = note.object.toInt(&ok);
    // Without a number the size stays, but the text is still entered again.
    if (ok && lookup) lookup->setDefaultFontSize(size);
    enteredText(row);
}

void ZMAppController::handleDrop(const ZelkoNotification& note) {
    if (note.object.typeId() != QMetaType::QString) return;
    // Stored first, because enteredText takes its text from fieldText_.
    setFieldText(note.object.toString());
    enteredText();
}

// --- visibility and levels ----------------------------------------------------------------------

void ZMAppController::hideSequence() {
    emit hideAuxiliaryWindows();
    if (ZelkoPanel* lookup = panel(PanelTab::Dict)) lookup->zubanHide(true);
    // Remembered so that showSequence can open the drawer again. It must be read before the drawer
    // is asked to close, as drawerDidClose overwrites drawerState_.
    stateDrawer_ = drawerState_;
    if (stateDrawer_ == webController::kDrawerOpen) {
        // The panel goes once the drawer has closed (drawerDidClose).
        panelHideWithDrawer_ = true;
        emit closeDrawer();
    } else {
        panelVisible_ = false;
        emit orderOut();
    }
}

void ZMAppController::showSequence() {
    panelVisible_ = true;
    emit orderFront();
    // The panel is ordered in front first, as the drawer hangs on it.
    if (stateDrawer_ == webController::kDrawerOpen) emit openDrawer();
}

void ZMAppController::drawerDidClose() {
    drawerState_ = webController::kDrawerClosed;
    // A drawer closed on its own leaves the panel open. The flag is used up below, so a later
    // close by the user does not hide the panel.
    if (!panelHideWithDrawer_) return;
    panelHideWithDrawer_ = false;
    panelVisible_ = false;
    emit orderOut();
}

void ZMAppController::handleViewPanel() {
    if (panelVisible_) hideSequence();
    else showSequence();
}

void ZMAppController::viewPanel(bool show) {
    // Asking for the state the panel already has does nothing, whereas handleViewPanel always
    // toggles.
    if (show && !panelVisible_) showSequence();
    else if (!show && panelVisible_) hideSequence();
}

void ZMAppController::handleApplicationDidResignActive() {
    // With the topWindow preference on, the panel stays when another application becomes active.
    if (panelVisible_ && !modePref_.topWindow()) hideSequence();
}

void ZMAppController::applicationDidBecomeActive() {
    level_ = Level::Normal;
    emit levelChanged(level_);
}

void ZMAppController::applicationWillResignActive() {
    level_ = Level::Status;
    emit levelChanged(level_);
    emit focusField();
}

void ZMAppController::windowDidResignKey() {
    // Once the application has resigned, the level is already Status, and the signals are not sent
    // a second time.
    if (level_ == Level::Normal) applicationWillResignActive();
}

// --- shape --------------------------------------------------------------------------------------

void ZMAppController::applyGeometry(bool changed) {
    // Callers pass on whether the geometry really changed, so repeated calls cause no needless
    // resizing or animation.
    if (!changed) return;
    emit frameChanged(geometry_->frame(), modePref_.animateDisplay());
    emit sizeLimitsChanged(geometry_->minimumSize(), geometry_->maximumSize(), geometry_->resizeIndicator());
}

void ZMAppController::springQuickViewHide(bool hide) {
    if (hide) {
        if (!geometry_->collapse()) return;
        // The area is taken out before the frame shrinks, and on expanding it is put back after
        // the frame has grown, so it is never squeezed into the collapsed panel.
        emit resultAreaAttached(false);
        applyGeometry(true);
    } else {
        if (!geometry_->expand()) return;
        applyGeometry(true);
        emit resultAreaAttached(true);
    }
}

void ZMAppController::resizeNavi(bool on) {
    // The fixed shape is worked out against screen_, so that must hold the current screen before a
    // mode with a fixed shape is chosen.
    applyGeometry(geometry_->setFixed(ZMPanelGeometry::Fixed::Navi, on, screen_));
}

void ZMAppController::resizeDocu(bool on) {
    applyGeometry(geometry_->setFixed(ZMPanelGeometry::Fixed::Docu, on, screen_));
}

// --- news ---------------------------------------------------------------------------------------

void ZMAppController::newsTimerFired() {
    if (rssTimerObject_) {
        rssTimerObject_->stop();
        // This method may be running from the timer's own timeout signal, so the timer is deleted
        // later and not on the spot. Clearing the pointer lets the news mode call this again.
        rssTimerObject_->deleteLater();
        rssTimerObject_ = nullptr;
    }
    if (!news_) return;
    // The stored date goes in with the request, and the answer comes back through countNewsItem,
    // which stores the new one. The callback holds this, so the controller must outlive the
    // request.
    news_->startProc(defaults_.value(ZMNewsLatestDate), [this](int count) { countNewsItem(count); });
}

void ZMAppController::countNewsItem(int count) {
    // Kept for the next startProc call, and saved at once so that the date also survives a run
    // that does not end normally.
    if (news_) defaults_.set(ZMNewsLatestDate, news_->newDate());
    defaults_.save();
    emit newsBadgeChanged(count);
}
