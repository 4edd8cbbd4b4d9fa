/*
 * Keeps the options and the six dictionary and memory lists of the selected style in step with the
 * style storage, and tells the views about changes by signals. Choosing a segment runs
 * setSelectSeg, selectTableViewAction, changeStyle and setupStyleData2 in that order, whether the
 * choice comes from a control, a request from outside or the saved defaults. Edits copy the stored
 * style, change the copy and hand it back through setStyle. Lists 0 to 2 belong to EJ and 3 to 5
 * to JE; the tab keys decide which of them the buttons act on. The list controllers exist only
 * once awakeFromNib has loaded the styles, so the methods that use them check for a missing one.
 */
#include "apps/manager/core/AppController.h"

#include "apps/manager/core/AddinInstaller.h"
#include "apps/manager/core/ManagerNotifications.h"
#include "apps/manager/core/StyleOptions.h"
#include "apps/manager/core/techDicController.h"

#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "platform/FileAccess.h"
#include "platform/MacJapanese.h"
#include "platform/appkit/AppDefaults.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTimer>

namespace manager {

using platform::PlistArray;
using platform::PlistValue;

namespace {

// One code another program may send and the segment it opens. Several codes may share a segment,
// as the four that lead to 7 do.
struct RequestCode {
    const char* code;
    int segment;  // -1: the office pane
};
constexpr RequestCode kRequestCodes[] = {
    {"mZM8", 0}, {"mSB8", 1}, {"mTE8", 2}, {"mGR8", 3}, {"mTM8", 4}, {"mUD8", 5}, {"mCE8", 6},
    {"OfficeAddin", 7}, {"MSWD", 7}, {"XCEL", 7}, {"PPT3", 7},
    {"Mail", 8}, {"emal", 8}, {"OPIM", 8},
    {"offi", -1},
};

}  // namespace

// Resolves a request code in two steps: a four-letter "z" code is first turned into its "m"
// sibling, then the table is searched. "zSB8" becomes "mSB8" and gives segment 1. The match is
// case-sensitive.
StyleRequestTarget styleRequestTarget(const QString& code) {
    QString known = code;
    // The general edition's siblings are the medical ones with "z" for "m".
    if (known.size() == 4 && known.startsWith(QLatin1Char('z'))) {
        const QString medical = QLatin1Char('m') + known.mid(1);
        // Only siblings with segments 0 to 6 are replaced; any other code beginning with "z" keeps
        // its spelling and goes to the table search as it came.
        for (const RequestCode& r : kRequestCodes)
            if (medical == QLatin1String(r.code) && r.segment >= 0 && r.segment <= 6) known = medical;
    }
    for (const RequestCode& r : kRequestCodes)
        if (known == QLatin1String(r.code)) return r.segment < 0 ? StyleRequestTarget{true, 0} : StyleRequestTarget{false, r.segment};
    // An unknown code gives a default-constructed target, which handleStyleRequest acts on like
    // any other.
    return {};
}

// Decodes the bytes of a request by their first two: FF FE means little-endian UTF-16, FE FF
// big-endian, anything else is read as Mac Japanese. Bytes that don't decode completely give
// nullopt rather than a partial code.
std::optional<QString> decodeStyleRequest(const QByteArray& bytes) {
    const bool le = bytes.startsWith("\xFF\xFE"), be = bytes.startsWith("\xFE\xFF");
    if (le || be) {
        QStringDecoder decoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        // The decoder does its work when the result is converted to a QString, so hasError means
        // something only after this line. The two bytes of the byte order mark are cut off first.
        const QString text = decoder(bytes.mid(2));
        if (decoder.hasError()) return std::nullopt;
        return text;
    }
    const auto decoded = platform::macjapanese::decode(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                                       platform::macjapanese::OnError::Stop);
    if (!decoded.complete) return std::nullopt;
    std::u32string_view text(decoded.text);
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

// The list window is built from the member resources_, because the parameter has been moved from
// by then. The test for a running application is kept as a replaceable function, and its callers
// check that it is set.
AppController::AppController(StyleStorage& storage, appkit::AppDefaults& defaults, ManagerResources resources,
                             QObject* parent)
    : QObject(parent),
      storage_(storage),
      defaults_(defaults),
      resources_(std::move(resources)),
      listWindow_(resources_),
      isStartedApplication_([](int applet) { return techDicController::isStartedApplication(applet); }) {
    // The flag stays set until awakeFromNib has shown the first segment; when loading fails it is
    // still set on return.
    storage_.setAwakeFlag(true);
    // What another writer of the style file changed (a rename in another run, a dictionary the
    // translation editor added) is shown as soon as it has been merged in.
    storage_.stylesMergedFromFile = [this] {
        emit stylesReloaded();
        // Showing the same segment again rereads its position, so a style that moved or vanished
        // in the merge is handled by the fallback in selectTableViewAction.
        setSelectSeg(saveHit_);
    };
    styleNamePublic_ = resources_.text(QStringLiteral("NomalStyle"));
    ZelkoNotificationCenter& center = ZelkoNotificationCenter::defaultCenter();
    // Each observer captures this, so the destructor has to remove them all.
    center.addObserver(this, kSendPlistNoti, [this](const ZelkoNotification&) { sendPlist(); });
    center.addObserver(this, kChangeLandTabNoti, [this](const ZelkoNotification&) { emit langTabReplayRequested(); });
    center.addObserver(this, kCreateUDNoti,
                       [this](const ZelkoNotification& n) { storage_.udCreate(n.object.toString()); });
    center.addObserver(this, kDeleteUDNoti,
                       [this](const ZelkoNotification& n) { storage_.udDelete(n.object.toString()); });
    center.addObserver(this, kWritePlistNoti, [this](const ZelkoNotification&) { storage_.writeZelkoStylePlist(); });
    center.addObserver(this, kNewDicNotification, [this](const ZelkoNotification& n) {
        // Kind and direction may be missing from the notification. They are then passed as
        // nullopt, and newDicWindowOKAction takes the values newUD left in the fields.
        const QVariant kind = n.userInfo.value(QString::fromLatin1(kNewDicKindKey));
        const QVariant english = n.userInfo.value(QString::fromLatin1(kNewDicEnglishKey));
        newDicWindowOKAction(n.object.toString(), kind.isValid() ? std::optional<int>(kind.toInt()) : std::nullopt,
                             english.isValid() ? std::optional<bool>(english.toBool()) : std::nullopt);
    });
}

// The storage is only referenced and the notification center is shared, so both can outlive this
// object. The callback and the observers are taken out here, or they would call into a destroyed
// controller.
AppController::~AppController() {
    storage_.stylesMergedFromFile = {};
    ZelkoNotificationCenter::defaultCenter().removeObserver(this);
}

// Loads the styles, makes the list controllers and shows the stored segment. The order matters:
// setupStyleData2 skips a list whose controller is missing, so selecting a segment earlier would
// show a style without its lists. False means the styles could not be loaded, and no controller
// has been made then.
bool AppController::awakeFromNib() {
    // What a save killed on its way left beside the styles, the settings and the tool settings.
    platform::removeStaleTemporaries({QFile::encodeName(storage_.files().userPlist).toStdString(), defaults_.file(),
                                      QFile::encodeName(AddinFiles::ofInstallation(resources_).toolSettings).toStdString()});
    storage_.setAwakeFlag(true);
    if (storage_.loadUserInfor() == StyleStorage::LoadResult::Failed) return false;
    const StyleFiles& files = storage_.files();
    // The controllers are made in the order of kStyleLists, so one index serves both arrays
    // everywhere else.
    for (std::size_t i = 0; i < kStyleLists.size(); ++i) {
        const StyleList& list = kStyleLists[i];
        QString folder;
        switch (list.kind) {
        case kTechnicalDictionaries: folder = list.english ? files.techEJFolder : files.techJEFolder; break;
        case kUserDictionaries: folder = files.userDicFolder; break;
        default: folder = files.userTmaFolder; break;
        }
        controllers_[i] = std::make_unique<DictController>(resources_);
        controllers_[i]->setStylePlistPath(files.userPlist);
        controllers_[i]->initializeDictController(list.kind, folder, list.english);
    }
    emit stylesReloaded();
    setSelectSeg(storedSegment());
    storage_.setAwakeFlag(false);
    // The path is captured by value because the alert runs after this method has returned. With
    // this as the timer's context, nothing is called if the controller is gone by then.
    if (const QString kept = storage_.damagedCopy(); !kept.isEmpty()) {
        // Said once the window is up, over it.
        QTimer::singleShot(0, this, [this, kept] {
            emit alertTextRequested(resources_.text(QStringLiteral("DamagedStyleFileAlertHeader")),
                                    resources_.text(QStringLiteral("DamagedStyleFileAlertContents")) +
                                        QStringLiteral("\n\n") + QDir::toNativeSeparators(kept));
        });
    }
    return true;
}

// Finds the segment whose key was last saved and sets currentID_ to match. A missing or unknown
// key falls back to "ZM" and segment 0.
int AppController::storedSegment() {
    const QString stored = defaults_.string(kSMSelectedTag);
    for (std::size_t n = 0; n < kStyleSegments.size(); ++n)
        if (stored == QLatin1String(kStyleSegments[n].key)) {
            currentID_ = stored;
            return int(n);
        }
    currentID_ = QStringLiteral("ZM");
    return 0;
}

// Answers page 1 for the segment of all user dictionaries, 2 for that of all memories and 0 for
// the others.
int AppController::lowerPage() const {
    if (saveHit_ == kAllUserDictionariesSegment) return 1;
    if (saveHit_ == kAllMemoriesSegment) return 2;
    return 0;
}

// The entry point for every change of segment; a number outside the segment table is ignored and
// changes nothing.
void AppController::setSelectSeg(int segment) {
    if (segment < 0 || segment >= int(kStyleSegments.size())) return;
    // Tells changeStyle that the style changes only because the segment did, so that the alert
    // about a running application is not raised.
    isSegChange_ = true;
    saveHit_ = segment;
    if (segment == kAllUserDictionariesSegment || segment == kAllMemoriesSegment)
        for (auto& c : controllers_)
            if (c) c->updateAllDictionary();
    selectTableViewAction(segment);
    // changeStyle clears the flag itself, but it isn't reached when the storage has no selection.
    // Without this line the next real change of style would then lose its alert.
    isSegChange_ = false;
    emit segmentSelected(segment);
}

// Each control holds three segments: index 1 of control 2 is 2 * 3 + 1 = 7.
void AppController::appSegChange(int control, int index) { setSelectSeg(control * 3 + index); }

// Shows the style stored for a segment and saves the segment's key in the defaults. The number
// indexes the table unchecked, so the caller must have tested the range as setSelectSeg does.
void AppController::selectTableViewAction(int segment) {
    currentID_ = QString::fromLatin1(kStyleSegments[std::size_t(segment)].key);
    if (const platform::PlistDict* selection = storage_.getSelection()) {
        const auto it = selection->find(currentID_.toStdString());
        // A segment with no stored position, or with one that isn't a number, starts at the first
        // style.
        int position = it != selection->end() && it->second.isNumber() ? int(it->second.integer()) : 0;
        // A position the menu does not have (a download may bring fewer styles) leaves the menu
        // as it is, or on the default style when that is gone too.
        const PlistArray* styles = storage_.getAllStyle();
        const auto shown = [&](int p) {
            return p >= 0 && styles && std::size_t(p) < styles->size() && !isSeparatorAt(p);
        };
        // With five styles and a stored position of 9, the style shown before is kept if it still
        // exists, else position 0 is used. changeStyle then stores the position found in place of
        // the old one.
        if (!shown(position)) position = shown(selectedStyle_) ? selectedStyle_ : 0;
        changeStyle(position);
    }
    defaults_.set(kSMSelectedTag, currentID_);
    defaults_.save();
}

// Makes `position` the current style for the segment in currentID_, reloads the options and lists,
// and stores the choice. When the user changes the style for "TME" while that application runs, an
// alert is raised, but the change is made all the same.
void AppController::changeStyle(int position) {
    if (isSegChange_) {
        // The flag covers one change only, so it is used up here.
        isSegChange_ = false;
    } else if (currentID_ == QLatin1String("TME") && isStartedApplication_ && isStartedApplication_(ZELKO_APPLET_TME)) {
        alert("isLaunchingTMEAlertHeader", "isLaunchingTMEAlertContents");
    }
    selectedStyle_ = position;
    // What the controllers show of the previous style is cleared before setupStyleData2 fills in
    // the new one.
    for (auto& c : controllers_)
        if (c) c->clearInformation();
    setupStyleData2(position);
    storage_.setSelection(currentID_, position);
}

// A separator gives an empty title instead of being left out, so an index in the result is also
// the position of the style.
QStringList AppController::styleTitles() const {
    QStringList titles;
    if (const PlistArray* styles = storage_.getAllStyle())
        for (const PlistValue& style : *styles)
            titles << (storage_.isSeparator(style) ? QString() : QString::fromStdString(style.stringAt("Name").value_or("")));
    return titles;
}

// A position outside the list is not a separator, so callers that need an existing style must
// check the range as well.
bool AppController::isSeparatorAt(int position) const {
    const PlistValue* style = position >= 0 ? storage_.getStyleAtIndex(std::size_t(position)) : nullptr;
    return style && storage_.isSeparator(*style);
}

// Reads the options and lists of a style into the fields and controllers, then emits styleShown. A
// separator or a position outside the list does nothing and emits nothing.
void AppController::setupStyleData2(int position) {
    const PlistValue* found = position >= 0 ? storage_.getStyleAtIndex(std::size_t(position)) : nullptr;
    if (!found || storage_.isSeparator(*found)) return;
    // Work goes on in a copy: the lists may be shortened below, and the stored style is replaced
    // in one go at the end.
    PlistValue style = *found;
    const PlistValue* ej = style.find("EJ");
    for (std::size_t i = 0; i < kEjOptionKeys.size(); ++i) {
        const PlistValue* v = ej ? ej->find(kEjOptionKeys[i]) : nullptr;
        // A missing option, or one that isn't a number, reads as 0.
        ejOptions_[i] = v && v->isNumber() ? int(v->integer()) : 0;
    }
    const PlistValue* je = style.find("JE");
    const auto rows = jeOptionRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PlistValue* v = je ? je->find(rows[i].key) : nullptr;
        if (!v) continue;
        jeTags_[i] = rows[i].tagForValue(v->isString() ? QString::fromStdString(v->string()) : QString());
    }
    // Each list keeps the files that still exist; a list that lost some is stored again.
    bool pruned = false;
    for (std::size_t i = 0; i < kStyleLists.size(); ++i) {
        PlistValue* side = style.find(kStyleLists[i].side);
        const PlistArray* stored = side ? side->arrayAt(kStyleLists[i].key) : nullptr;
        if (!stored || !controllers_[i]) continue;
        QStringList names;
        for (const PlistValue& n : *stored)
            if (n.isString()) names << QString::fromStdString(n.string());
        controllers_[i]->updateDictionary(names);
        const QStringList kept = controllers_[i]->selectedDictionary();
        // Three stored names of which one file is gone leave two, so the list is rewritten.
        // Entries that aren't strings count in the stored size but never reach the names, so they
        // are dropped in the same way.
        if (std::size_t(kept.size()) >= stored->size()) continue;
        if (kept.isEmpty()) {
            // A list that lost everything loses its key too, as in writeUpdateDicZelkoPlist, so no
            // empty array is stored.
            side->dict().erase(kStyleLists[i].key);
        } else {
            PlistArray list;
            for (const QString& n : kept) list.emplace_back(n.toStdString());
            (*side)[kStyleLists[i].key] = PlistValue(std::move(list));
        }
        pruned = true;
    }
    // Stored once after all the lists, and only when one became shorter; merely showing an intact
    // style stores nothing.
    if (pruned) storage_.setStyle(std::size_t(position), style);
    emit styleShown(position);
}

// Stores the index chosen in an EJ pop-up in the style of the current segment. `tag` is the
// option's place in kEjOptionKeys.
void AppController::optionPopupChange(int tag, int index) {
    if (tag < 0 || tag >= int(kEjOptionKeys.size())) return;
    const int position = storage_.selectedPosition(currentID_);
    // A negative position must not be cast to an unsigned index, so it is raised to 0 for the
    // lookup and refused on the next line.
    const PlistValue* found = storage_.getStyleAtIndex(std::size_t(std::max(position, 0)));
    if (!found || position < 0) return;
    PlistValue style = *found;
    style["EJ"][kEjOptionKeys[std::size_t(tag)]] = PlistValue(index);
    ejOptions_[std::size_t(tag)] = index;
    storage_.setStyle(std::size_t(position), style);
}

// Like optionPopupChange, but for JE, where the style holds a string. The row translates the tag
// to that string, and setupStyleData2 translates it back.
void AppController::selectJeOptionPopup(int row, int tag) {
    const auto rows = jeOptionRows();
    if (row < 0 || std::size_t(row) >= rows.size()) return;
    const QString value = rows[std::size_t(row)].valueForTag(tag);
    // A null value means that the row has no such tag, and nothing is stored.
    if (value.isNull()) return;
    const int position = storage_.selectedPosition(currentID_);
    const PlistValue* found = storage_.getStyleAtIndex(std::size_t(std::max(position, 0)));
    if (!found || position < 0) return;
    PlistValue style = *found;
    style["JE"][rows[std::size_t(row)].key] = PlistValue(value.toStdString());
    jeTags_[std::size_t(row)] = tag;
    storage_.setStyle(std::size_t(position), style);
}

QString AppController::editStyleName() const {
    const PlistValue* style = storage_.getStyleAtIndex(std::size_t(std::max(selectedStyle_, 0)));
    return style ? QString::fromStdString(style->stringAt("Name").value_or("")) : QString();
}

// Tells whether a name is free, ignoring case. The style at `nonTargetIndex` is left out, so "Law"
// can be renamed "LAW" while no other style may take either. The reserved name from the resources
// is refused even for the style being renamed.
bool AppController::checkStyleName(const PlistArray& styles, int nonTargetIndex, const QString& name) const {
    if (name.compare(styleNamePublic_, Qt::CaseInsensitive) == 0) return false;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        if (int(i) == nonTargetIndex) continue;
        const std::optional<std::string> other = styles[i].stringAt("Name");
        if (other && name.compare(QString::fromStdString(*other), Qt::CaseInsensitive) == 0) return false;
    }
    return true;
}

// Renames the current style. `name` is trimmed in place, so the caller sees the trimmed text even
// when it is refused.
AppController::RenameResult AppController::snOKButtonAction(QString& name) {
    name = name.trimmed();
    if (name.isEmpty()) {
        alert("NoStyleNameHeader", "NoStyleNameMessage");
        return RenameResult::NoName;
    }
    const PlistArray* styles = storage_.getAllStyle();
    const PlistValue* style = storage_.getStyleAtIndex(std::size_t(std::max(selectedStyle_, 0)));
    if (!styles || !style || !checkStyleName(*styles, selectedStyle_, name)) {
        alert("CantStyleNameNomalHeader", "CantStyleNameNomalMessage");
        return RenameResult::Refused;
    }
    PlistValue renamed = *style;
    renamed["Name"] = PlistValue(name.toStdString());
    storage_.setStyle(std::size_t(selectedStyle_), renamed);
    emit stylesReloaded();
    return RenameResult::Renamed;
}

// Combines two choices into currentTabKey_: the language gives 0 or 100, the dictionary type 1 to
// 3. "JETab" followed by "UDTab" gives 102. Each language remembers its own type, so going back to
// "EJTab" restores the type last used there.
void AppController::tabViewDidSelect(const QString& labelKey) {
    if (labelKey == QLatin1String("EJTab")) baseTabKey_ = 0;
    else if (labelKey == QLatin1String("JETab")) baseTabKey_ = 100;
    else {
        int key = 0;
        if (labelKey == QLatin1String("TDTab")) key = 1;
        else if (labelKey == QLatin1String("UDTab")) key = 2;
        else if (labelKey == QLatin1String("UTMATab")) key = 3;
        // The type is filed under the language chosen at this moment.
        if (key) (baseTabKey_ == 0 ? currentEJKey_ : currentJEKey_) = key;
    }
    currentTabKey_ = baseTabKey_ == 0 ? currentEJKey_ : 100 + currentJEKey_;
}

// The language must come first, because tabViewDidSelect files the dictionary type under the
// current one.
void AppController::changeLangTab(const QString& languageKey, const QString& editKey, const QString& dictTypeKey) {
    tabViewDidSelect(languageKey);
    tabViewDidSelect(editKey);
    tabViewDidSelect(dictTypeKey);
}

// The export and import items are enabled only while the "Fashioner" toolbar item is selected;
// every other item always is.
bool AppController::validateMenuItem(const QString& title, const QString& selectedToolbarIdentifier) const {
    if (title == resources_.text(QStringLiteral("StyleExportMenu")) ||
        title == resources_.text(QStringLiteral("StyleInportMenu")))
        return selectedToolbarIdentifier == QLatin1String("Fashioner");
    return true;
}

// Acts on a code sent from outside; empty or undecodable data is ignored. An office request only
// posts its notification and leaves the segment alone, while the others select the segment before
// the toolbar is told to change.
void AppController::handleStyleRequest(const QByteArray& data) {
    if (data.isEmpty()) return;
    const std::optional<QString> code = decodeStyleRequest(data);
    if (!code) return;
    const StyleRequestTarget target = styleRequestTarget(*code);
    if (target.office) {
        zelkoPostNotification(kChangeOfficeToolbar, QVariant::fromValue<QObject*>(this));
        return;
    }
    setSelectSeg(target.segment);
    zelkoPostNotification(kChangeToolbar, QVariant::fromValue<QObject*>(this));
}

void AppController::sendPlist() {
    if (storage_.sendPlist() == StyleStorage::SyncResult::Downloaded) showDownloadedStyles();
}

// Replaced styles are shown as at the start: the titles are reloaded first, then the segment is
// taken again from the defaults, with the awake flag set throughout.
void AppController::showDownloadedStyles() {
    storage_.setAwakeFlag(true);
    emit stylesReloaded();
    setSelectSeg(storedSegment());
    storage_.setAwakeFlag(false);
}

// Dictionary selections.

int AppController::activeList() const {
    int list = -1;
    switch (currentTabKey_) {
    case 1: list = 0; break;
    case 2: list = 1; break;
    case 3: list = 2; break;
    case 101: list = 3; break;
    case 102: list = 4; break;
    case 103: list = 5; break;
    default: return -1;
    }
    return controllers_[std::size_t(list)] ? list : -1;
}

// Works out which list buttons are enabled for a row. Without an active list they keep their
// default states, and a row outside the list leaves up, down and remove at theirs.
DicButtonStates AppController::updateButton(int row) const {
    DicButtonStates b;
    const int list = activeList();
    if (list < 0) return b;
    const QStringList entries = controllers_[std::size_t(list)]->selectedDictionary();
    const int count = int(entries.size());
    const bool allFiles = saveHit_ == kAllUserDictionariesSegment || saveHit_ == kAllMemoriesSegment;
    if (row >= 0 && row < count && !allFiles) {
        // In a list of three, row 0 can only go down, row 2 only up and row 1 both ways.
        b.up = row > 0;
        b.down = row < count - 1;
        // The common user dictionary of either direction stays in every list.
        const char* common = list == 1 ? "EJCommonUD" : list == 4 ? "JECommonUD2" : nullptr;
        b.remove = !common ||
                   entries[row].compare(resources_.text(QString::fromLatin1(common)), Qt::CaseInsensitive) != 0;
    }
    // The two segments that show all files refuse additions to user lists, but technical
    // dictionaries can be added there up to their own limit.
    if (kStyleLists[std::size_t(list)].kind == kTechnicalDictionaries)
        b.add = count < TDMax;
    else
        b.add = !allFiles && count < UDMax;
    return b;
}

// Takes a row out of the active list and stores the style. The name is looked up before unloading,
// and a row outside the list changes nothing.
void AppController::removeTD(bool je, int row) {
    const int list = activeList();
    if (list < 0) return;
    DictController& c = *controllers_[std::size_t(list)];
    const QStringList entries = c.selectedDictionary();
    if (row < 0 || row >= entries.size()) return;
    c.unloadDictionary(entries[row]);
    emit listChanged(list);
    writeUpdateDicZelkoPlist(je);
    alertStartedApplication(2);
}

// Swaps a row with the one above and answers its new place, so row 2 gives 1. The first row, a row
// outside the list or a missing list gives -1 and nothing is stored.
int AppController::raiseUpTD(bool je, int row) {
    const int list = activeList();
    if (list < 0 || row <= 0 || row >= controllers_[std::size_t(list)]->selectedDictionary().size()) return -1;
    controllers_[std::size_t(list)]->exchangeDictionary(row, row - 1);
    emit listChanged(list);
    writeUpdateDicZelkoPlist(je);
    return row - 1;
}

// The mirror of raiseUpTD: the last row can't move and gives -1.
int AppController::raiseDownTD(bool je, int row) {
    const int list = activeList();
    if (list < 0 || row < 0 || row + 1 >= controllers_[std::size_t(list)]->selectedDictionary().size()) return -1;
    controllers_[std::size_t(list)]->exchangeDictionary(row, row + 1);
    emit listChanged(list);
    writeUpdateDicZelkoPlist(je);
    return row + 1;
}

bool AppController::canDragRows() const {
    return saveHit_ != kAllUserDictionariesSegment && saveHit_ != kAllMemoriesSegment;
}

// Moves the dragged rows together to `dropRow`, which counts in the list as it was before the
// move. With A B C D, rows 0 and 2 dropped at 3 give B A C D, and the answer is the new rows 1 and
// 2. All checks come before the list is changed, so nullopt means it is untouched.
std::optional<QList<int>> AppController::acceptDrop(const QList<int>& rows, int dropRow) {
    const int list = activeList();
    if (list < 0 || !canDragRows() || rows.isEmpty()) return std::nullopt;
    DictController& c = *controllers_[std::size_t(list)];
    const QStringList entries = c.selectedDictionary();
    // A drop row equal to the number of entries is valid and means after the last one.
    if (entries.isEmpty() || dropRow < 0 || dropRow > entries.size()) return std::nullopt;
    QList<bool> dragged(entries.size(), false);
    QStringList moved;
    for (int r : rows) {
        // A row given twice would put its entry in the list twice, so the whole drop is refused.
        if (r < 0 || r >= entries.size() || dragged[r]) return std::nullopt;
        dragged[r] = true;
        moved << entries[r];
    }
    QStringList before, after;
    for (int r = 0; r < entries.size(); ++r)
        if (!dragged[r]) (r < dropRow ? before : after) << entries[r];
    c.updateDictionary(before + moved + after);
    emit listChanged(list);
    QList<int> selected;
    for (int i = 0; i < moved.size(); ++i) selected << int(before.size()) + i;
    writeUpdateDicZelkoPlist(baseTabKey_ != 0);
    return selected;
}

// Writes the active list back into the current style. It depends on currentTabKey_ through
// activeList, which is why storeList changes that key for the length of the call.
void AppController::writeUpdateDicZelkoPlist(bool je) {
    const int list = activeList();
    if (list < 0) return;
    // The side named by the buttons used, the key and entries of the active list.
    const PlistValue* found = storage_.getStyleAtIndex(std::size_t(std::max(selectedStyle_, 0)));
    if (!found || storage_.isSeparator(*found)) return;
    PlistValue style = *found;
    const QStringList names = controllers_[std::size_t(list)]->selectedDictionary();
    PlistValue& side = style[je ? "JE" : "EJ"];
    const char* key = kStyleLists[std::size_t(list)].key;
    // An empty list is stored by removing its key.
    if (names.isEmpty()) {
        if (side.isDict()) side.dict().erase(key);
    } else {
        PlistArray entries;
        for (const QString& n : names) entries.emplace_back(n.toStdString());
        side[key] = PlistValue(std::move(entries));
    }
    storage_.setStyle(std::size_t(selectedStyle_), style);
}

// Stores any list, not just the one shown, by pointing currentTabKey_ at it for one call. A JE
// list of kind 1 gives 100 + 2 = 102, which activeList turns into list 4.
void AppController::storeList(int list) {
    if (list < 0 || list >= int(kStyleLists.size())) return;
    // As the list's own side and key, whichever list the tabs show.
    const int saved = currentTabKey_;
    const StyleList& l = kStyleLists[std::size_t(list)];
    currentTabKey_ = (l.english ? 0 : 100) + (l.kind + 1);
    writeUpdateDicZelkoPlist(!l.english);
    // The key has to be put back, or the buttons would act on a list the tabs don't show.
    currentTabKey_ = saved;
}

// Hands the window the files not yet selected, for all three kinds of one direction. A missing
// controller gives an empty list for its kind.
void AppController::setNonSelectionDic(bool english) {
    for (int kind = 0; kind < 3; ++kind) {
        const auto& c = controllers_[std::size_t((english ? 0 : 3) + kind)];
        listWindow_.setNotSelectedArray(c ? c->notSelectedDictionary() : QStringList(), kind);
    }
}

// Prepares the window for adding files and answers the dictionary type, 1 to 3, last used in that
// direction. The active list is updated before its unselected files are read. The direction kept
// in isEJ_ decides later which side addCheckedFiles and dicWindowOK2 store to.
int AppController::loadTD(bool english) {
    if (const int list = activeList(); list >= 0) controllers_[std::size_t(list)]->updateAllDictionary();
    isEJ_ = english;
    listWindow_.setIsEJ(english);
    setNonSelectionDic(english);
    return english ? currentEJKey_ : currentJEKey_;
}

void AppController::openMaxOverAlert(int kind) {
    switch (kind) {
    case kTechnicalDictionaries: alert("MaxOverTDAlertHeader", "MaxOverTDAlertContents"); break;
    case kUserDictionaries: alert("MaxOverUDAlertHeader", "MaxOverUDAlertContents"); break;
    case kUserMemories: alert("MaxOverUTMAAlertHeader", "MaxOverUTMAAlertContents"); break;
    default: break;
    }
}

// Adds the files ticked for the active list. False comes back only when they would exceed the
// limit; having nothing to add counts as success.
bool AppController::dicWindowOK() {
    const int list = activeList();
    if (list < 0) return true;
    const QStringList checked = listWindow_.getCheckedArray(kStyleLists[std::size_t(list)].kind);
    if (checked.isEmpty()) return true;
    return addCheckedFiles(list, checked);
}

// Filters the ticked names in two steps, first those already listed and then those whose file is
// missing, so that only real additions count towards the limit.
bool AppController::addCheckedFiles(int list, QStringList checked) {
    DictController& c = *controllers_[std::size_t(list)];
    // A dictionary the window's sheet made is listed already and ticked in the window: it is
    // neither counted nor added a second time.
    const QStringList selected = c.selectedDictionary();
    checked.removeIf([&](const QString& n) { return selected.contains(n, Qt::CaseInsensitive); });
    QStringList remaining;
    QString lastDropped;
    // However many files are missing, one alert is shown, and it names the last of them.
    for (const QString& n : checked) {
        if (c.isExitsDic(n))
            remaining << n;
        else
            lastDropped = n;
    }
    if (!lastDropped.isEmpty())
        emit alertTextRequested(resources_.text(QStringLiteral("notExistsFileAlertHeader")),
                                QStringLiteral("%1%2%3").arg(resources_.text(QStringLiteral("notExistsFileAlertContents")),
                                                             QStringLiteral("\n\n"), lastDropped));
    // Checked before anything is loaded, so a refusal leaves the list and the stored style as they
    // were.
    if (c.checkMaxOver(&remaining)) {
        openMaxOverAlert(kStyleLists[std::size_t(list)].kind);
        return false;
    }
    if (!remaining.isEmpty()) c.loadDictionary(remaining);
    emit listChanged(list);
    writeUpdateDicZelkoPlist(!isEJ_);
    if (!remaining.isEmpty()) alertStartedApplication(2);
    return true;
}

// Adds the ticked files of all three kinds in one go. The first pass only checks the limits and
// the second loads and stores, so one kind over its limit keeps the other two from being added as
// well.
bool AppController::dicWindowOK2() {
    const int first = isEJ_ ? 0 : 3;
    std::array<QStringList, 3> checked;
    for (int kind = 0; kind < 3; ++kind) {
        checked[std::size_t(kind)] = listWindow_.getCheckedArray(kind);
        const auto& c = controllers_[std::size_t(first + kind)];
        if (c && c->checkMaxOver(&checked[std::size_t(kind)])) {
            openMaxOverAlert(kind);
            return false;
        }
    }
    bool memoriesOrUsers = false;
    for (int kind = 0; kind < 3; ++kind) {
        const auto& c = controllers_[std::size_t(first + kind)];
        if (!c) continue;
        if (!checked[std::size_t(kind)].isEmpty()) {
            c->loadDictionary(checked[std::size_t(kind)]);
            memoriesOrUsers = memoriesOrUsers || kind != kTechnicalDictionaries;
        }
        emit listChanged(first + kind);
        // The tabs show at most one of these three lists, so each is stored by its index.
        storeList(first + kind);
    }
    if (memoriesOrUsers) alertStartedApplication(2);
    return true;
}

// Settles the kind and direction of the file to be made and answers three text names for the
// sheet. Tags 10 to 13 fix both; any other tag is the kind itself, with the direction of the
// current tab. Tag 13 means a JE memory and gives "NewJETMAText", "UserTMAFolderName" and
// "UserTMAFolderNameTitle".
std::array<QString, 3> AppController::newUD(int tag) {
    isEJ_ = baseTabKey_ == 0;
    dTypeNum_ = tag;
    switch (tag) {
    case 10: isEJ_ = true, dTypeNum_ = kUserDictionaries; break;
    case 11: isEJ_ = false, dTypeNum_ = kUserDictionaries; break;
    case 12: isEJ_ = true, dTypeNum_ = kUserMemories; break;
    case 13: isEJ_ = false, dTypeNum_ = kUserMemories; break;
    default: break;
    }
    const bool user = dTypeNum_ == kUserDictionaries;
    const QString direction = isEJ_ ? QStringLiteral("EJ") : QStringLiteral("JE");
    return {QStringLiteral("New") + direction + (user ? QStringLiteral("UDText") : QStringLiteral("TMAText")),
            user ? QStringLiteral("UDFolderName") : QStringLiteral("UserTMAFolderName"),
            user ? QStringLiteral("UDFolderNameTitle") : QStringLiteral("UserTMAFolderNameTitle")};
}

// Checks the name typed for a new file, using the kind and direction newUD left. A refused name is
// answered as an alert and nothing is posted; otherwise the notification leads to
// newDicWindowOKAction.
std::optional<NameAlert> AppController::newDicOKButtonAction(QString& name) {
    if (dTypeNum_ != kUserDictionaries && dTypeNum_ != kUserMemories) return std::nullopt;
    if (auto refused = checkNewDictionaryName(resources_, name, dTypeNum_, isEJ_, true, fDictName_)) return refused;
    zelkoPostNotification(kNewDicNotification, fDictName_,
                          {{QString::fromLatin1(kNewDicKindKey), dTypeNum_}, {QString::fromLatin1(kNewDicEnglishKey), isEJ_}});
    return std::nullopt;
}

// Creates the file and lists it. Creating and listing can end differently: when the file is made
// but not loaded into the list, it stays and the alert about the limit is shown.
void AppController::newDicWindowOKAction(const QString& fileName, std::optional<int> kindGiven,
                                         std::optional<bool> englishGiven) {
    const int kind = kindGiven.value_or(dTypeNum_);
    const bool english = englishGiven.value_or(isEJ_);
    if (kind != kUserDictionaries && kind != kUserMemories) return;
    const int list = (english ? 0 : 3) + kind;
    if (!controllers_[std::size_t(list)]) return;
    bool loaded = false;
    const bool created = controllers_[std::size_t(list)]->createDictionary(fileName, &loaded);
    if (created) listWindow_.setCreatedDictionary(fileName, kind);
    emit listChanged(list);
    if (!created) return;
    // These segments show all files rather than the lists of one style, so the new file isn't
    // written into the style.
    if (saveHit_ == kAllUserDictionariesSegment || saveHit_ == kAllMemoriesSegment) {
        alertStartedApplication(kind);
        return;
    }
    storeList(list);
    alertStartedApplication(kind);
    if (!loaded) {
        if (kind == kUserDictionaries)
            alert("MaxOverUDAlertHeader", "MaxOverUDAlertContents");
        else
            alert("MaxOverUTMAAlertHeader", "MaxOverUTMAAlertContents");
    }
}

// Warns that a running application is affected by a change to its files. Only user dictionaries
// and memories have a case here; any other kind does nothing.
void AppController::alertStartedApplication(int kind) {
    if (kind == kUserMemories) {
        if (isSegChange_) {
            isSegChange_ = false;
            return;
        }
        if (currentID_ != QLatin1String("TME")) {
            // Only the style the example editor translates with concerns it.
            const platform::PlistDict* selection = storage_.getSelection();
            if (!selection) return;
            const auto it = selection->find("TME");
            // If "TME" is set to style 1 while style 3 is being edited, that application isn't
            // concerned and no alert is raised.
            if (it == selection->end() || !it->second.isNumber() || int(it->second.integer()) != selectedStyle_) return;
        }
        const int list = activeList();
        // Memories are lists 2 and 5; a change made while another list is active needs no warning.
        if (list != 2 && list != 5) return;
        if (isStartedApplication_ && isStartedApplication_(ZELKO_APPLET_TME))
            alert("isLaunchingTMEAlertHeader", "isLaunchingTMEAlertContents");
    } else if (kind == kUserDictionaries) {
        if (isStartedApplication_ && isStartedApplication_(ZELKO_APPLET_UD))
            alert("isLaunchingUDAlertHeader", "isLaunchingUDAlertContents");
    }
}

// Export and import.

bool AppController::exportStyle(int position, const QString& path) {
    const PlistValue* style = position >= 0 ? storage_.getStyleAtIndex(std::size_t(position)) : nullptr;
    bool written = false;
    if (style && !path.isEmpty()) {
        try {
            platform::writePlistFile(path.toStdString(), *style);
            written = true;
        } catch (const std::exception& e) {
            qWarning("%s", e.what());
        }
    }
    if (!written) alert("ExportPlistErrorHeader", "ExportPlistErrorMessage");
    return written;
}

// Replaces the current style with one read from a file. Everything is checked first, so a failed
// import leaves the style as it was.
bool AppController::readImportStyle(const QString& path) {
    const int position = selectedStyle_;
    std::optional<PlistValue> read = platform::tryReadPlistFile(path.toStdString());
    const PlistValue* target = position >= 0 ? storage_.getStyleAtIndex(std::size_t(position)) : nullptr;
    if (!read || !isImportableStyle(*read) || !target || storage_.isSeparator(*target)) {
        alert("ImportPlistErrorHeader", "ImportPlistErrorMessage");
        return false;
    }
    PlistValue style = std::move(*read);
    // The replaced style keeps its own name and place: the name in the file is dropped, so it
    // can't clash with another style, and "ID" becomes the position.
    style["Name"] = PlistValue(target->stringAt("Name").value_or(""));
    style["ID"] = PlistValue(position);
    storage_.setStyle(std::size_t(position), style);
    for (auto& c : controllers_)
        if (c) c->clearInformation();
    // Must follow setStyle, because it reads the style back from the storage. It also drops
    // imported entries whose files don't exist here.
    setupStyleData2(position);
    return true;
}

// Passes on the keys of the texts, not the texts; alerts that include a file name go through
// alertTextRequested with finished text instead.
void AppController::alert(const char* header, const char* message) {
    emit alertRequested(QString::fromLatin1(header), QString::fromLatin1(message));
}

}  // namespace manager
