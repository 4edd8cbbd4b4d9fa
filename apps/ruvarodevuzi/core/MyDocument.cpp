/*
 * Ties a document's parts together: its creation and tear-down, the filtering of notifications,
 * the enabling of commands, the reaction to typed text and the dispatch of action names.
 * Notifications pass a test of their object before they reach a handler, and menus and toolbar
 * judge by one snapshot that commandState takes from the rows and runs. A typed change first saves
 * the earlier row in the undo history, then marks the document edited and drops what no longer
 * fits the text. Action names go through the table in perform and then through that of the menu
 * commands.
 */
#include "apps/ruvarodevuzi/core/MyDocument.h"

#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/DocumentImport.h"
#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/ReadingViews.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEAltTransController.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"
#include "apps/ruvarodevuzi/core/ZEConfTransController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"
#include "apps/ruvarodevuzi/core/ZETemplateWordController.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoStyle.h"

#include <QTextDocument>
#include <QThread>

#include <map>

namespace {

// The rows' text takes the preferences' sentence font and normal colour, and a one-line row
// their minimum line height.
SentenceArray::Style rowStyleOf(ZEPrefController* prefs) {
    // The lambdas ask the preferences at each call, so a changed font or colour is seen without a
    // new style. They hold a bare pointer: the preference controller must outlive the rows.
    return {[prefs] { return prefs->sentenceFont(); }, [prefs] { return prefs->normalColor(); },
            [prefs] { return prefs->minimumLineHeight(); }};
}

}  // namespace

// The automatic confirmation switch is read once, as this document's starting value, while the row
// style keeps asking the preferences. Notifications are not observed yet; that takes a call of
// observeNotifications.
MyDocument::MyDocument(ZEAppController& app, ZERowViewFactory factory, QObject* parent)
    : QObject(parent),
      app_(app),
      rows_(rowStyleOf(&app.prefController()), std::move(factory), this, {[this] { updateChangeCount(); }}),
      status_([this](const QString& text) { emit statusTextChanged(text); }),
      confirmation_(app.prefController().autoConfirmSwitch()) {}

MyDocument::~MyDocument() {
    // The worker is waited for before anything else goes, as a run still reads and changes the
    // rows.
    endTranslation();
    stopObserving();
    // The rows' views go before the panels they may still talk to.
    rows_.releaseRows();
    zec_.reset();
}

void MyDocument::updateChangeCount(bool edited) {
    // editedChanged goes out only when the state really changes, so typing on in an edited
    // document does not repeat it.
    if (edited_ == edited) return;
    edited_ = edited;
    emit editedChanged(edited);
}

bool MyDocument::isUntitled() { return documentFile().path().isEmpty(); }

bool MyDocument::isUntouched() {
    // The count of exactly one row also makes the look at row 0 below valid.
    if (edited_ || !isUntitled() || !documentFile().loadingURL().isEmpty() || sentenceArray().count() != 1) return false;
    for (ZEPane pane : {ZEPane::Source, ZEPane::Result, ZEPane::Confirmation})
        if (!sentenceArray().storageAtIndex(0, pane)->isEmpty()) return false;
    // A run or an import still going could yet change the empty row, so such a document is not
    // untouched. import_ may be null, which counts as no import.
    return !threadFlag() && !(import_ && import_->running());
}

void MyDocument::takeDocumentNumber() {
    if (documentNumber_ == 0) documentNumber_ = app_.getDocumentNumber();
}

void MyDocument::embedPanels(const QRect& drawerFrame) {
    // Another call replaces the panels made before.
    zec_ = std::make_unique<ZelkoEiwaController>();
    zec_->initController(drawerFrame, this,
                         {QString::fromLatin1(ZFDictTab), QString::fromLatin1(ZFDocuTab), QString::fromLatin1(ZFArchTab)});
}

// --- notifications

bool MyDocument::concerns(const ZelkoNotification& note) const {
    // The object is compared by identity. A dictionary object does not convert to a QObject
    // pointer and so never matches here.
    return note.object.canConvert<QObject*>() && note.object.value<QObject*>() == this;
}

bool MyDocument::namesMe(const ZelkoNotification& note) const {
    if (concerns(note)) return true;
    // An object that is not a dictionary gives an empty map, so no key matches. One matching key
    // is enough.
    const QVariantMap map = note.object.toMap();
    for (const char* key : {"Doc", "zeAltWordParent", "zeAltTransParent", "Parent"}) {
        const QVariant v = map.value(QString::fromLatin1(key));
        if (v.canConvert<QObject*>() && v.value<QObject*>() == this) return true;
    }
    return false;
}

void MyDocument::observeNotifications() {
    // Setting up twice would register the handlers again and let one notification act twice.
    if (observing_) return;
    observing_ = true;
    using Handler = void (MyDocument::*)(const ZelkoNotification&);
    struct Observation {
        const char* name;
        Handler handler;
        bool drawer;  // the object is a dictionary naming the document
    };
    // The last value chooses the test: false wants the document itself as the object, true also
    // accepts a dictionary that names it. A wrong value for a drawer's notification would drop its
    // choices silently.
    static const Observation observations[] = {
        {ZEViewKeyDownNotification, &MyDocument::keyDown, false},
        {ZEViewDoubleClickNotification, &MyDocument::doubleClick, false},
        {ZEViewMouseDownNotification, &MyDocument::mouseDown, false},
        {ZEViewPasteNotification, &MyDocument::paste, false},
        {ZEViewSelectAllNotification, &MyDocument::selectAll, false},
        {ZEAltWordChangeNotification, &MyDocument::doAltWord, true},
        {ZEAltWordClearNotification, &MyDocument::doAltWordClear, true},
        {ZEHeaderClickNotification, &MyDocument::headerClick, false},
        {ZELineClickNotification, &MyDocument::lineClick, false},
        {ZELineSerialClickNotification, &MyDocument::serialClick, false},
        {ZELockClickNotification, &MyDocument::lockClick, false},
        {ZEChangeAltTransNotification, &MyDocument::changeAltTrans, true},
        {ZEFindNotification, &MyDocument::performFindPanelAction, false},
        {ZETemplateWordChangeNotification, &MyDocument::doTemplateWord, true},
    };
    ZelkoNotificationCenter& center = ZelkoNotificationCenter::defaultCenter();
    for (const Observation& o : observations) {
        // The observer is registered by name alone, so posts meant for other documents arrive too
        // and are sorted out here. The entry is copied into the lambda, and the call through the
        // member pointer still reaches an override in a subclass.
        center.addObserver(this, QString::fromLatin1(o.name), [this, o](const ZelkoNotification& note) {
            if (o.drawer ? namesMe(note) : concerns(note)) (this->*o.handler)(note);
        });
    }
}

void MyDocument::stopObserving() {
    // The destructor calls this even when observing has already ended, or never began.
    if (!observing_) return;
    observing_ = false;
    ZelkoNotificationCenter::defaultCenter().removeObserver(this);
}

// --- menus and toolbar

ZECommandState MyDocument::commandState() const {
    ZECommandState s;
    s.threadFlag = threadFlag();
    s.readingMode = readingMode();
    s.readingMedicalMode = readingMedicalMode();
    s.lineSelectFlag = rows_.lineSelectFlag();
    s.selectedRows = unsigned(rows_.lineSelectArray().size());
    s.srcSelectFlag = rows_.srcSelectFlag();
    s.dstSelectFlag = rows_.dstSelectFlag();
    s.conSelectFlag = rows_.conSelectFlag();
    s.rowCount = sentenceArray().count();
    // The current line can lie outside the rows; status and direction then keep their defaults.
    if (currentLine() < sentenceArray().count()) {
        s.currentStatus = sentenceArray().statusAtIndex(currentLine());
        s.currentDirection = sentenceArray().directionAtIndex(currentLine());
    }
    // A document without a window has no probe and reports no selection.
    s.firstResponderHasSelection = window_.selectionProbe && window_.selectionProbe();
    return s;
}

bool MyDocument::validateMenuItem(int tag) const { return menuItemEnabled(tag, commandState()); }

bool MyDocument::validateToolbarItem(const QString& identifier) {
    const bool enabled = toolbarItemEnabled(identifier, commandState());
    // A failure stays in the status line until the user does something else.
    if (enabled && isTranslateToolbarItem(identifier)) status_.showIdle(app_.localizedString(QStringLiteral("Status Idle")));
    return enabled;
}

bool MyDocument::isRowTextView(const QObject* view) const { return sentenceArray().indexOfView(view) != kZENotFound; }

bool MyDocument::statusLineOfText(const QObject* view) const {
    const unsigned row = sentenceArray().indexOfView(view);
    // The row is tested before its status is read, as kZENotFound is no index. The header's
    // version below does the same.
    return row != kZENotFound && sentenceArray().statusAtIndex(row);
}

bool MyDocument::statusLineOfHeader(const QObject* header) const {
    const unsigned row = sentenceArray().indexOfHeader(header);
    return row != kZENotFound && sentenceArray().statusAtIndex(row);
}

std::vector<ZEMenuEntry> MyDocument::contextMenuLine(const QObject* view) const {
    const bool textView = isRowTextView(view);
    // Whatever is not a row's text view is looked up as a header; a view that is neither gets the
    // status false.
    const bool status = textView ? statusLineOfText(view) : statusLineOfHeader(view);
    return rowMenuEntries(commandState(), textView, status);
}

std::vector<ZEMenuEntry> MyDocument::contextMenuTop(int tag) const { return columnHeaderMenuEntries(commandState(), tag); }

MyDocument::StyleMenu MyDocument::makeStyle() {
    StyleMenu menu;
    for (int n = 0; n < kZelkoStyleMaxStyles; ++n) {
        ZelkoStyleTitle record;
        zelkoStyleTitleID(&record, n);
        // An id of -1 marks a slot without a style.
        if (record.styleID == -1) continue;
        // The title starts with its length: a first byte of 5 means the text is in bytes 1 to 5,
        // with no terminator needed.
        const QByteArray bytes(reinterpret_cast<const char*>(record.title + 1), record.title[0]);
        const QString title = ZelkoCommonModule::sjisDataToNSString(bytes);
        if (title.isNull()) continue;
        menu.titles << title;
    }
    const int current = app_.currentStyleID();
    // An id outside the titles leaves the pop-up without a selection, while the panels are given
    // the id as it is.
    menu.selected = current >= 0 && current < menu.titles.size() ? current : -1;
    if (zec_) zec_->setDocStyle(current);
    return menu;
}

void MyDocument::textDidChange(ZEPane pane) {
    // A run writes into the same storages. Without this test its results would be marked as the
    // user's own and later runs would ask before replacing them.
    if (applyingRun_) return;
    // The row as it was before this edit began can be had back.
    if (pendingEdit_) {
        ZEUndoEntry entry;
        entry.wholeDocument = false;
        entry.pane = pendingEdit_->pane;
        entry.currentLine = pendingEdit_->line;
        entry.rows.push_back(std::move(pendingEdit_->row));
        // The row was moved into the entry, so its identity is read from there. The line is
        // checked because rows may have gone since the edit began. editing_ marks the pane that
        // now has its entry, so that further typing joins it.
        if (entry.rows.front().identity && pendingEdit_->line < sentenceArray().count())
            editing_ = sentenceArray().storageAtIndex(pendingEdit_->line, ZEPane(pendingEdit_->pane));
        history_.push(std::move(entry));
        // Cleared once pushed, so the next keystroke does not add a second entry from a row
        // already moved away.
        pendingEdit_.reset();
    }
    updateChangeCount();
    clearAltWord();
    // The document counts as edited even when no current row is left to update.
    if (currentLine() >= sentenceArray().count()) return;
    // The word records describe the text before the edit and would point at the wrong words now.
    sentenceArray().postInfoAtIndex(currentLine()).clear();
    if (pane == ZEPane::Result) {
        // A translation deleted down to nothing counts as neither translated nor made by hand, so
        // a run may fill the row without asking.
        const bool empty = sentenceArray().dstStorageAtIndex(currentLine())->isEmpty();
        sentenceArray().setStatusAtIndex(currentLine(), !empty);
        // What the user wrote is theirs: a run asks before it replaces it.
        sentenceArray().setHandAtIndex(currentLine(), !empty);
        return;
    }
    // Edits of the source or the confirmation end here: the row counts as untranslated again,
    // while its hand mark stays as it was.
    sentenceArray().setStatusAtIndex(currentLine(), false);
    sentenceArray().setJudgeAtIndex(currentLine(), false);
}

void MyDocument::performCloseFromAllClose(bool terminate) {
    // Set before the signal, so that a slot called directly by it already reads the new flag.
    terminateFlag_ = terminate;
    emit closeRequested();
}

bool MyDocument::perform(const QString& action, int tag) {
    using Command = void (MyDocument::*)();
    // Built once and shared by all documents; the member pointers respect overrides, since these
    // commands are virtual.
    static const std::map<QString, Command> commands = {
        {QStringLiteral("stopTranslation:"), &MyDocument::stopTranslation},
        {QStringLiteral("confirmTranslation:"), &MyDocument::confirmTranslation},
        {QStringLiteral("alternateTranslation:"), &MyDocument::alternateTranslation},
        {QStringLiteral("alternateWord:"), &MyDocument::alternateWord},
        {QStringLiteral("readTranslation:"), &MyDocument::readTranslation},
        {QStringLiteral("readMedical:"), &MyDocument::readMedical},
        {QStringLiteral("doLookupWord:"), &MyDocument::doLookupWord},
        {QStringLiteral("doUDEdit:"), &MyDocument::doUDEdit},
        {QStringLiteral("doCaseEdit:"), &MyDocument::doCaseEdit},
        {QStringLiteral("doDocuSearch:"), &MyDocument::doDocuSearch},
        {QStringLiteral("doArchives:"), &MyDocument::doArchives},
        {QStringLiteral("doZelkoNavi:"), &MyDocument::doZelkoNavi},
        {QStringLiteral("doSrcCopy:"), &MyDocument::doSrcCopy},
        {QStringLiteral("doDstCopy:"), &MyDocument::doDstCopy},
        {QStringLiteral("doConCopy:"), &MyDocument::doConCopy},
        {QStringLiteral("doLineDelete:"), &MyDocument::doLineDelete},
        {QStringLiteral("tools:"), &MyDocument::tools},
    };
    // The two run commands need the tag, which the table's signature without arguments cannot
    // carry.
    if (action == QLatin1String("allTranslation:")) {
        allTranslation(tag);
        return true;
    }
    if (action == QLatin1String("selTranslation:")) {
        selTranslation(tag);
        return true;
    }
    const auto it = commands.find(action);
    // Names not listed here are tried as menu commands, so false comes back only when neither
    // table knows the name.
    if (it == commands.end()) return performMenuCommand(action, tag);
    (this->*(it->second))();
    return true;
}

