/*
 * Builds a host's set of panels and turns requests and user actions into calls on them. The
 * constructor joins the process-wide objects, works out the engine paths and registers the
 * observers; one of the init calls then numbers the tabs and has setUp make the panels and menus.
 * Routed requests are refused until that init call has set the form. A request then passes through
 * route, which matches its target and tab and may bring the tab to front, before its effect runs
 * on the panel. Tab indexes, selected segment and search text are the state these steps share.
 */
#include "framework/panels/ZelkoEiwaController.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/PanelProcess.h"
#include "framework/panels/S_Controller.h"
#include "framework/panels/ZFWDictTabModel.h"
#include "framework/panels/ZelkoEiwaMenus.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/services/QkcStrings.h"
#include "framework/services/RSSSubscriber2.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/appkit/AppBundle.h"
#include "platform/MacJapaneseFolding.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>


namespace {

// Counts set-ups in the process: the panels of one controller get the same number and the next
// controller's panels get the next one.
int viewID = 0;
// Set at the first feed update and not cleared, so later self-contained controllers start no
// second one.
bool rssTimerFlag = false;

// A query as the dictionaries and engines are given it.
QByteArray toShiftJIS(const QString& text) {
    return QByteArray::fromStdString(platform::macjapanese::engineBytes(text.toStdU16String()));
}

// Any judgement other than English counts as Japanese for the callers.
bool isEnglish(const QString& text) {
    return ZelkoCommonModule::judgeTextStringEorJ(text) == ZelkoCommonModule::English;
}

// The folder, made with its parents when missing; false when it cannot be.
bool ensureFolder(const QString& folder) { return !folder.isEmpty() && QDir().mkpath(folder); }

// Where the engine files go when the host's cache folder cannot be made: a folder private to
// the user, never a shared one such as /tmp, where another user could plant the files.
QString privateCacheFolder() {
    try {
        const QString folder =
            QString::fromStdString((platform::runtimeDirectory() / "panels").string());
        // mkpath also succeeds on a folder that already exists, so the owner-only permissions are
        // applied again on each call.
        if (QDir().mkpath(folder)) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return folder;
        }
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
    }
    return QString::fromStdString(platform::runtimeDirectory().string());
}

// The flag is set even when there is no subscriber or panel. Alerts are switched off before the
// update begins, so that the setting is already in force while it runs.
void startRSSUpdate(ZelkoPanel* rss) {
    rssTimerFlag = true;
    if (rss) rss->setAlertSkip(true);
    if (gRSSSubscriber2) gRSSSubscriber2->updateSite();
}

}  // namespace

// The order matters: process_ must exist before computePaths writes into its path set, and
// checkOwnApplet must settle ownedApplet before it selects the cache folder and the web services.
ZelkoEiwaController::ZelkoEiwaController() {
    ++gCallCount;
    process_ = PanelProcess::acquire();
    checkOwnApplet();
    computePaths();
    process_->makeWebServices(ownedApplet);
    observeRequests();
    // Index 0 means served. The host-laid form numbers five tabs itself and relies on this 0 for
    // Quick, Docu and Arch; the self-contained form overwrites the whole array.
    segments_.fill(0);
    for (PanelTab tab : {PanelTab::Dict, PanelTab::Trans, PanelTab::Texttrans, PanelTab::Search})
        segments_[static_cast<int>(tab)] = kTabAbsent;
}

ZelkoEiwaController::~ZelkoEiwaController() {
    --gCallCount;
    // The observers capture this controller, so they go first; a notification posted during the
    // teardown then cannot reach a panel that is already gone.
    ZelkoNotificationCenter::defaultCenter().removeObserver(this);
    // The views, menus and panels go before the process-wide objects they may use.
    prefController_.reset();
    // A view with a parent belongs to that parent. The QPointer turns null when the host has
    // already destroyed the view, so it is not deleted twice.
    if (mainView_ && !mainView_->parent()) delete mainView_.data();
    for (auto& panel : panels_) panel.reset();
    menus_.reset();
    dictionarySelection_.reset();
    // Gives up this controller's share only; the process-wide set lives on while another holder
    // remains.
    process_.reset();
}

int ZelkoEiwaController::appletForSignature(const QString& signature, int current) {
    static const QHash<QString, int> applets = {
        {"zZM8", ZELKO_APPLET_ZM}, {"mZM8", ZELKO_APPLET_ZM},  {"zUD8", ZELKO_APPLET_UD},
        {"mUD8", ZELKO_APPLET_UD}, {"zTM8", ZELKO_APPLET_TMA}, {"mTM8", ZELKO_APPLET_TMA},
        {"zIP8", ZELKO_APPLET_IP}, {"zTE8", ZELKO_APPLET_TE},  {"mTE8", ZELKO_APPLET_TE},
        {"zSB8", ZELKO_APPLET_SB}, {"mSB8", ZELKO_APPLET_SB},
    };
    return applets.value(signature, current);
}

void ZelkoEiwaController::checkOwnApplet() {
    const messaging::FourCC signature = appkit::AppBundle::main().signature();
    // A bundle without a signature leaves ownedApplet as it was, and so does an unknown one,
    // through the second argument.
    if (signature) ownedApplet = appletForSignature(messaging::fourCCText(signature), ownedApplet);
}

void ZelkoEiwaController::computePaths() {
    QString folder;
    if (ownedApplet == ZELKO_APPLET_SB) folder = zelkoPathSBCacheFolderURL();
    else if (ownedApplet == ZELKO_APPLET_ZM) folder = zelkoPathZMCacheFolderURL();
    else folder = zelkoPathCacheFolderURL();
    // Both engine files must lie in a folder that exists, so an empty path or a failed mkpath
    // switches to the private one.
    if (!ensureFolder(folder)) folder = privateCacheFolder();
    // A reference into the set shared by the process: the assignments below are seen by every
    // controller, not only this one.
    PanelEnginePaths& paths = process_->enginePaths();
    paths.sourcePath = folder + QStringLiteral("/SourceFile.txt");
    paths.resultPath = folder + QStringLiteral("/ResultFile.plist");

    paths.ejEnginePath = zelkoPathTextEtoJEngine();
    paths.jeEnginePath = zelkoPathTextJtoEEngine();
    paths.stylePath = zelkoPathTranslationStylePathURL() + QStringLiteral(".plist");
    // Without a translation style file the base style is used; that second path is not checked for
    // existence.
    if (!QFileInfo::exists(paths.stylePath)) paths.stylePath = zelkoStyleBaseURL() + QStringLiteral(".plist");
    const QString preferences = zelkoPathPreferencesFolderURL();
    // The folder has to be there before the dictionary list, ZP.plist, can be written into it.
    ensureFolder(preferences);
    ensureFolder(zelkoPathlearningDicJpnFolderURL());
    paths.dictPath = preferences + QStringLiteral("/ZP.plist");
}

PanelEnginePaths& ZelkoEiwaController::enginePaths() { return process_->enginePaths(); }

std::shared_ptr<LookupPanelShare> ZelkoEiwaController::lookupShare() {
    return process_->lookupShare(S_Controller::pluginsFolderForNewShare());
}

bool ZelkoEiwaController::iPodWriteToFile(const QString& path, const QString& body) {
    const QFileInfo file(path);
    QString name = file.fileName();
    // Only the file name is changed, the folder part is kept: "memo 10:30.txt" becomes "memo 10
    // 30.txt".
    name.replace(u':', u' ');
    const QString folder = file.path();
    if (!ZelkoCommonModule::createDirectoriesAtPath(folder)) return false;
    QSaveFile out(folder + u'/' + name);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // The write results need no check of their own: QSaveFile remembers a failed write and commit
    // then returns false, leaving an existing file untouched.
    out.write("\xEF\xBB\xBF");
    out.write(body.toUtf8());
    return out.commit();
}

// --- set-up -----------------------------------------------------------------------------------

void ZelkoEiwaController::setUp(const QRect& frame, const void* target, QObject* progress,
                                const QString& ostrel) {
    // The target and frame are stored first because the panels' setup below is filled from them.
    zelkoParent_ = target;
    frame_ = frame;
    progress_ = progress;
    process_->makeTarselModule(ostrel);
    // Only this host hides the quick panel's button and takes its layout from the preferences:
    // mode 0 or a missing mode means up-down, any other number means not.
    if (ownedApplet == ZELKO_APPLET_ZM) {
        quickTransButtonHide_ = true;
        if (gZFWPlist) {
            const auto trans = gZFWPlist->objectForKey(ZFWTransTabKey);
            if (trans && trans->isDict())
                quickTransUpDown_ = trans->integerAt(ZFWTransTabModeItem).value_or(0) == 0;
        }
    }

    const PanelFactories& factories = panelFactories();
    PanelSetup setup;
    // tabViewFrame depends on form_, so the init calls set the form before they call setUp.
    setup.frame = tabViewFrame();
    setup.target = zelkoParent_;
    setup.progress = progress_;
    setup.viewID = viewID;
    setup.upDown = quickTransUpDown_;
    setup.buttonHide = quickTransButtonHide_;
    setup.tipSB = ownedApplet == ZELKO_APPLET_SB;
    setup.enginePaths = &process_->enginePaths();
    // Each tab takes the factory's panel if there is one. Failing that, Dict gets the built-in
    // look-up panel and the others a plain ZelkoPanel, so panel() is not null after set-up.
    for (int i = 0; i < kPanelTabCount; ++i) {
        const auto tab = static_cast<PanelTab>(i);
        panels_[i] = factories.panel ? factories.panel(tab, *this) : nullptr;
        if (!panels_[i] && tab == PanelTab::Dict) panels_[i] = std::make_unique<S_Controller>(lookupShare());
        if (!panels_[i])
            panels_[i] = std::make_unique<ZelkoPanel>();  // not built yet: ignores requests
    }
    // A separate loop, so that all the panels exist before the first is initialised.
    for (auto& panel : panels_) panel->initialize(setup);
    // Raised after the panels have taken their number, ready for the next controller.
    ++viewID;

    // The dictionary list before the preferences window, whose dictionary tab shows it.
    if (factories.dictionarySelection) dictionarySelection_ = factories.dictionarySelection(*this);
    if (!dictionarySelection_) dictionarySelection_ = std::make_unique<ZFWDictTabModel>();
    // An existing preferences window is kept if set-up runs again.
    if (!prefController_ && factories.preferences) prefController_ = factories.preferences(*this);
    if (factories.menus) menus_ = factories.menus(*this);
    if (!menus_) menus_ = std::make_unique<ZelkoEiwaMenus>(*this);
    // Sent once panels and menus both exist, so a container view can use either; the menus are
    // filled afterwards.
    emit panelsCreated();
    menus_->changeDict();
    menus_->makeTransMenu();
    menus_->makeSearchMenu();
    menus_->changeRss();
}

bool ZelkoEiwaController::initController(const QRect& frame, const void* target,
                                         const QStringList& segment, const QString& ostrel) {
    // Must precede setUp, which lays out the panels' frame by the form.
    form_ = Form::SelfContained;
    // Known names are numbered in order and unknown ones use up no position: Dict, an unknown
    // name, Docu gives Dict 0 and Docu 1. A name should be given once, since a repeat moves its
    // tab on and leaves a gap at which shownTabs stops.
    segments_.fill(kTabAbsent);
    int position = 0;
    for (const QString& name : segment)
        if (const auto tab = panelTabNamed(name)) segments_[static_cast<int>(*tab)] = position++;
    // setUp stores the frame too, but the main view's factory receives this controller earlier and
    // may ask for it.
    frame_ = frame;
    QObject* spinner = nullptr;
    if (panelFactories().mainView && (mainView_ = panelFactories().mainView(*this)))
        spinner = mainView_->findChild<QObject*>(QStringLiteral("progressSpinning"));
    setUp(frame, target, spinner, ostrel);
    // Registered in this form only, so a host-laid controller does not repeat its look-up when the
    // font size changes.
    ZelkoNotificationCenter::defaultCenter().addObserver(
        this, ZFChangeSizeNotification,
        [this](const ZelkoNotification&) { handleChangedFontSize(); });
    // The first segment is chosen after set-up, when the menus and panels that selectMode
    // addresses are there.
    selectSegment(0);
    selectMode();
    if (tabIndex(PanelTab::Rss) != kTabAbsent && !rssTimerFlag)
        startRSSUpdate(panel(PanelTab::Rss));
    return true;
}

bool ZelkoEiwaController::initController(const QRect& frame, const void* target,
                                         const QStringList& segment, const QStringList& unSegment) {
    // Does the whole set-up with the default cache name; the hidden tabs are numbered afterwards
    // because that call resets all indexes to absent.
    initController(frame, target, segment);
    int hidden = kTabHiddenBase;
    for (const QString& name : unSegment)
        if (const auto tab = panelTabNamed(name)) segments_[static_cast<int>(*tab)] = hidden++;
    // The first overload made its own check before the hidden numbers were given, so a hidden feed
    // tab has to be looked at again here.
    if (tabIndex(PanelTab::Rss) >= kTabHiddenBase && !rssTimerFlag)
        startRSSUpdate(panel(PanelTab::Rss));
    return true;
}

bool ZelkoEiwaController::initControllerHostLaid(const QRect& frame, const void* target,
                                                 QObject* progress, const QString& ostrel) {
    form_ = Form::HostLaid;
    // These numbers move no strip here; what counts is that they are not absent, so route serves
    // the tabs. The selected segment stays 0, which makes Dict the tab that typing and drops act
    // on.
    segments_[static_cast<int>(PanelTab::Dict)] = 0;
    segments_[static_cast<int>(PanelTab::Trans)] = 1;
    // The launcher shows the server-translation panel when its translation preference says
    // "text translation", so its requests are served like those of the other hidden panels.
    segments_[static_cast<int>(PanelTab::Texttrans)] = 0;
    segments_[static_cast<int>(PanelTab::Search)] = 2;
    segments_[static_cast<int>(PanelTab::Rss)] = 3;
    setUp(frame, target, progress, ostrel);
    // Started for each host-laid controller, whatever rssTimerFlag says.
    startRSSUpdate(panel(PanelTab::Rss));
    return true;
}

QList<PanelTab> ZelkoEiwaController::shownTabs() const {
    QList<PanelTab> shown;
    if (form_ != Form::SelfContained) return shown;
    // Walks the positions upwards and stops at the first one without a tab. With Dict 0, Docu 1
    // and Arch 2, position 3 finds nothing and ends the list; indexes from 100 are beyond the
    // loop, which keeps hidden tabs out.
    for (int position = 0; position < kTabHiddenBase; ++position) {
        bool any = false;
        for (int i = 0; i < kPanelTabCount; ++i)
            if (segments_[i] == position) shown.append(static_cast<PanelTab>(i)), any = true;
        if (!any) break;
    }
    return shown;
}

QRect ZelkoEiwaController::tabViewFrame() const {
    if (form_ != Form::SelfContained) return frame_;
    // Leaves 58 points above and 7 below: a frame 400 high gives a tab view from 58 with height
    // 335. Frames lower than 65 give height 0, not a negative one.
    return QRect(0, 58, frame_.width(), std::max(0, frame_.height() - 65));
}

void ZelkoEiwaController::setDocStyle(int style) {
    if (auto* lookup = panel(PanelTab::Dict)) lookup->setDocStyle(style);
}

// --- search field and mode strip
// ------------------------------------------------------------------

void ZelkoEiwaController::setSearchText(const QString& text) {
    // An unchanged text sends no signal, so a field bound in both directions does not loop.
    if (text == searchText_) return;
    searchText_ = text;
    emit searchTextChanged(text);
}

void ZelkoEiwaController::controlTextDidChange(const QString& text) {
    setSearchText(text);
    if (!text.isEmpty()) return;
    // At most one panel is cleared. Trans is not in the list, so its panel keeps its content when
    // the field is emptied.
    for (PanelTab tab : {PanelTab::Dict, PanelTab::Search, PanelTab::Rss})
        if (segmentIs(tab)) {
            if (auto* p = panel(tab)) p->clear();
            return;
        }
}

bool ZelkoEiwaController::insertNewline() {
    // The selected segment decides the action. For a tab not named here nothing runs, yet the key
    // still counts as handled.
    if (segmentIs(PanelTab::Dict)) lookupButton();
    else if (segmentIs(PanelTab::Trans)) doTranslate(searchText_, isEnglish(searchText_));
    else if (segmentIs(PanelTab::Search)) searchButton();
    else if (segmentIs(PanelTab::Rss) && panel(PanelTab::Rss))
        panel(PanelTab::Rss)->connectURLString(searchText_);
    return true;
}

void ZelkoEiwaController::selectSegment(int position) {
    if (form_ != Form::SelfContained) return;  // no strip of our own
    // Hidden tabs cannot be selected, since their numbers lie beyond the shown ones.
    if (position < 0 || position >= static_cast<int>(shownTabs().size())) return;
    // Only records and announces the position; callers follow with selectMode to bring the
    // matching panel to front.
    selectedSegment_ = position;
    emit segmentSelected(position);
}

void ZelkoEiwaController::selectMode() {
    PanelTab front = PanelTab::Dict;
    if (form_ == Form::SelfContained) {
        const QList<PanelTab> shown = shownTabs();
        // The check covers an empty strip, where position 0 has no tab and Dict stays the front.
        if (selectedSegment_ < shown.size()) front = shown[selectedSegment_];
    }
    if (menus_) menus_->selectMode(front);
    showPanel(front);
}

void ZelkoEiwaController::showPanel(PanelTab tab) {
    // Recorded in both forms, while the signal is for the tab view alone.
    frontTab_ = tab;
    if (hasTabView()) emit panelShown(tab);
}

// --- actions ------------------------------------------------------------------------------------

void ZelkoEiwaController::doTranslate(const QString& text, bool english) {
    if (auto* trans = panel(PanelTab::Trans)) trans->translationDirection(text, english ? 6 : 7);
}

void ZelkoEiwaController::lookupButton(std::optional<int> row) {
    ZelkoPanel* lookup = panel(PanelTab::Dict);
    if (!lookup) return;  // not set up yet
    // Cleared before the text is examined, so looking up a blank field empties the panel.
    lookup->clear();
    const QString text = searchText_.trimmed();
    if (text.isEmpty()) return;
    // The text is converted and trimmed as the dictionaries will get it, then put back in the
    // field, so the user sees what was really searched. The direction is judged from the first
    // character of these final bytes.
    QByteArray query = toShiftJIS(text);
    ZelkoCommonModule::trimInsideCheck(query);
    setSearchText(ZelkoCommonModule::sjisDataToNSString(query));
    const bool english = qkcSJISCode(query.constData(), 0) == 0;

    // Only hosts without a tab view are told the result: 8 for found, 9 for not found or handed to
    // the outside browser.
    const auto report = [this](int code) {
        if (!hasTabView()) zelkoPostNotification(ZFDictResultNotification, code);
    };
    // No dictionary list gives mask 0, which leaves through the branch below, so the loop further
    // down can use the pointer unchecked.
    const int mask = dictionarySelection_ ? dictionarySelection_->selectedDict() : 0;
    // None of the bits 1, 2 and 4 means no dictionary to search here. Mask 64 alone goes to the
    // outside browser; 66 still has bit 2 and goes on to the loop; 8 shows the unfound page.
    if ((mask & (1 | 2 | 4)) == 0) {
        if (mask == 64) {
            if (panelFactories().outsideApplet) panelFactories().outsideApplet(64, query, english);
            else doOutsideApplet(64, query, english);
            report(9);
        } else {
            lookup->setUnfound();
            if (hasTabView()) showPanel(PanelTab::Dict);
            else report(9);
        }
        return;
    }

    int found = 0;
    const int direction = menus_ ? menus_->directionSS() : 0;
    for (const platform::PlistValue& entry : dictionarySelection_->dictListArray()) {
        // Only an explicit "NO" skips a dictionary; an entry without the key is searched.
        if (entry.stringAt("selectStatus") == std::optional<std::string>("NO")) continue;
        if (mask == 2) qInfo("-- sdQkedOnly --");
        // Code 1 counts as found and ends the search, 0 counts and goes on to the next dictionary,
        // and any other code counts as nothing found in this one.
        const int code = lookup->lookup(query, entry, english, direction);
        if (code == 1) {
            ++found;
            break;
        }
        if (code == 0) ++found;
    }
    if (found > 0) {
        // Without a requested row the first one is selected.
        lookup->setNewSelectRow(row.value_or(0));
        report(8);
    } else {
        lookup->setUnfound();
        report(9);
    }
    if (hasTabView()) showPanel(PanelTab::Dict);
}

void ZelkoEiwaController::searchButton() {
    // Unlike a blank look-up, an empty search leaves the panel as it is.
    if (searchText_.isEmpty()) return;
    ZelkoPanel* search = panel(PanelTab::Search);
    if (!search) return;
    // The site is read from the menu at each search and set before searchJ, so the current choice
    // applies.
    search->setSite(menus_ ? menus_->urlSearch() : QString());
    search->searchJ(toShiftJIS(searchText_));
}

// --- requests -----------------------------------------------------------------------------------

std::optional<QVariantMap> ZelkoEiwaController::route(const ZelkoNotification& note, PanelTab tab,
                                                      bool select) {
    // Refuses requests before an init call, and notifications whose object is not a dictionary.
    if (form_ == Form::None || note.object.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const int index = tabIndex(tab);
    if (index == kTabAbsent) return std::nullopt;
    const QVariantMap request = note.object.toMap();
    const QVariant parent = request.value(ZFParentKey);
    // The parent may arrive as a QObject pointer or a bare pointer; both are reduced to an address
    // and compared with the target. A missing parent stays null and so matches only a controller
    // whose target is null.
    const void* sender = nullptr;
    if (parent.typeId() == QMetaType::QObjectStar) sender = parent.value<QObject*>();
    else if (parent.isValid()) sender = parent.value<void*>();
    if (sender != zelkoParent_) return std::nullopt;
    // A hidden tab is served without touching the strip: index 100 skips this step but still
    // returns the request.
    if (select && index < kTabHiddenBase) {
        selectSegment(index);
        selectMode();
    }
    return request;
}

void ZelkoEiwaController::observeRequests() {
    auto& center = ZelkoNotificationCenter::defaultCenter();
    // Ties a notification to a tab and an effect. The panel is fetched on delivery, not here,
    // because the constructor registers these observers before setUp has made any panel.
    const auto on = [this, &center](const char* name, PanelTab tab, auto effect,
                                    bool select = true) {
        center.addObserver(this, name, [this, tab, effect, select](const ZelkoNotification& note) {
            if (const auto request = route(note, tab, select)) effect(*request, panel(tab));
        });
    };
    const auto text = [](const QVariantMap& r) { return r.value(ZFTextKey).toString(); };

    on(ZFDictLookupNotification, PanelTab::Dict, [this, text](const QVariantMap& r, ZelkoPanel*) {
        setSearchText(text(r));
        // A request without a row passes nothing, which lookupButton turns into row 0.
        lookupButton(r.contains(ZFRowKey) ? std::optional<int>(r.value(ZFRowKey).toInt())
                                          : std::nullopt);
    });
    // A request that names no style is sent on with -1, so the panel can tell it from style 0.
    on(ZFDropTranslationNotification, PanelTab::Trans, [text](const QVariantMap& r, ZelkoPanel* p) {
        if (p)
            p->translation(text(r), r.contains(ZFStyleKey) ? r.value(ZFStyleKey).toInt() : -1,
                           false);
    });
    on(ZFAutoTranslationNotification, PanelTab::Trans,
       [this, text](const QVariantMap& r, ZelkoPanel*) {
           doTranslate(text(r), isEnglish(text(r)));
       });
    // The final false keeps the present tab in front: the request changes the direction menu and
    // shows nothing.
    on(
        ZFSetDirectionNotification, PanelTab::Trans,
        [this](const QVariantMap& r, ZelkoPanel*) {
            if (menus_) menus_->selectTransModeMenu(r.value(ZFModeKey, 0).toInt());
        },
        false);
    on(ZFEtoJTranslationNotification, PanelTab::Trans,
       [this, text](const QVariantMap& r, ZelkoPanel*) { doTranslate(text(r), true); });
    on(ZFJtoETranslationNotification, PanelTab::Trans,
       [this, text](const QVariantMap& r, ZelkoPanel*) { doTranslate(text(r), false); });
    on(ZFResultOnlyTranslationNotification, PanelTab::Trans,
       [text](const QVariantMap& r, ZelkoPanel* p) {
           if (p) p->translation(text(r), r.value(ZFStyleKey).toInt(), true);
       });
    // Makes the effect for a source text from a rule that tells whether it is English; the text
    // and quick panels use it with the three rules below.
    const auto source = [text](auto english) {
        return [text, english](const QVariantMap& r, ZelkoPanel* p) {
            if (p) p->setSource(text(r), english(text(r)));
        };
    };
    const auto judged = [](const QString& t) { return isEnglish(t); };
    const auto yes = [](const QString&) { return true; };
    const auto no = [](const QString&) { return false; };
    on(ZFAutoTextTranslationNotification, PanelTab::Texttrans, source(judged));
    on(ZFEtoJTextTranslationNotification, PanelTab::Texttrans, source(yes));
    on(ZFJtoETextTranslationNotification, PanelTab::Texttrans, source(no));
    on(ZFTranslationSearchNotification, PanelTab::Search,
       [this, text](const QVariantMap& r, ZelkoPanel*) {
           setSearchText(text(r));
           searchButton();
       });
    on(ZFRssNotification, PanelTab::Rss, [this, text](const QVariantMap& r, ZelkoPanel* p) {
        setSearchText(text(r));
        if (p) p->connectURLString(searchText_);
    });
    // This and the other direct observers bypass route, so they match no target and each
    // controller in the process reacts.
    center.addObserver(this, ZFChangeDictNotification, [this](const ZelkoNotification&) {
        if (menus_) menus_->changeDict();
    });
    center.addObserver(this, ZFChangeRssNotification, [this](const ZelkoNotification&) {
        if (menus_) menus_->changeRss();
    });
    // Drops are not routed either; handleDropOperation itself sorts out those that landed in
    // another controller's view.
    center.addObserver(this, ZFDropNotification,
                       [this](const ZelkoNotification& n) { handleDropOperation(n); });
    center.addObserver(this, ZFSlideTabNotification, [this](const ZelkoNotification& n) {
        if (menus_) menus_->slideTabForMenu(n.object.toString());
    });
    center.addObserver(this, bookdict::kQKDropReferenceNote,
                       [this](const ZelkoNotification& n) { handleDropOperation(n); });
    on(ZFAutoQuickTranslationNotification, PanelTab::Quick, source(judged));
    on(ZFEtoJQuickTranslationNotification, PanelTab::Quick, source(yes));
    on(ZFJtoEQuickTranslationNotification, PanelTab::Quick, source(no));
    const auto query = [text](const QVariantMap& r, ZelkoPanel* p) {
        if (p) p->setQuery(text(r));
    };
    on(ZFPubMedSearchNotification, PanelTab::Docu, query);
    on(ZFExampleArchivesNotification, PanelTab::Arch, query);
}

// Accepts a dictionary with text and perhaps the view dropped on, or a plain string, which has no
// view to check.
void ZelkoEiwaController::handleDropOperation(const ZelkoNotification& note) {
    QString text;
    if (note.object.typeId() == QMetaType::QVariantMap) {
        const QVariantMap drop = note.object.toMap();
        text = drop.value(ZFTextKey).toString();
        if (QObject* view = drop.value(ZFViewPointerKey).value<QObject*>()) {
            // A drop on a web view is translated only if that view belongs to this controller's
            // translation panel. Otherwise it ends here, whatever segment is selected.
            if (view->inherits("ZEFWebView")) {
                ZelkoPanel* trans = panel(PanelTab::Trans);
                if (trans && trans->webView() == view) trans->dropTranslation(text);
                return;
            }
            // A container view other than our own means the drop is meant for another controller.
            if (view->inherits("ZEFView") && view != mainView_) return;
        }
    } else {
        text = note.object.toString();
    }
    // The selected segment decides what becomes of the text; with a tab other than these three the
    // drop has no effect.
    if (segmentIs(PanelTab::Dict)) {
        setSearchText(text);
        lookupButton();
    } else if (segmentIs(PanelTab::Trans)) {
        if (auto* trans = panel(PanelTab::Trans)) trans->dropTranslation(text);
    } else if (segmentIs(PanelTab::Search)) {
        setSearchText(text);
        searchButton();
    }
}

void ZelkoEiwaController::handleChangedFontSize() {
    // The row is read before the look-up, which clears the panel, so the same entry can be
    // selected again. When the look-up panel is not in front, -1 is handed on as it is, not
    // replaced by 0.
    int row = -1;
    if (segmentIs(PanelTab::Dict) && hasTabView() && frontTab_ == PanelTab::Dict &&
        panel(PanelTab::Dict))
        row = panel(PanelTab::Dict)->nowSelectedRow();
    lookupButton(row);
}
