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

MyDocument::MyDocument(ZEAppController& app, ZERowViewFactory factory, QObject* parent)
    : QObject(parent), app_(app) {
    ZEPrefController* prefs = &app.prefController();
    SentenceArray::Style style{[prefs] { return prefs->sentenceFont(); }, [prefs] { return prefs->normalColor(); },
                               [prefs] { return prefs->minimumLineHeight(); }};
    sentenceArray_ = std::make_unique<SentenceArray>(std::move(style), std::move(factory), this);
    sentenceArray_->addSentence(QString());
    threeSeparate_ = prefs->autoConfirmSwitch();
    modeConfTrans_ = threeSeparate_;
}

MyDocument::~MyDocument() {
    endTranslation();
    stopObserving();
    // The rows' views go before the panels they may still talk to.
    sentenceArray_.reset();
    zec_.reset();
}

void MyDocument::setLineSelection(bool flag, QList<unsigned> rows) {
    lineSelectFlag_ = flag;
    lineSelectArray_ = std::move(rows);
}

void MyDocument::setColumnSelection(bool src, bool dst, bool con) {
    srcSelectFlag_ = src;
    dstSelectFlag_ = dst;
    conSelectFlag_ = con;
}

void MyDocument::setReadingModes(bool reading, bool medical) {
    readingMode_ = reading;
    readingMedicalMode_ = medical;
}

void MyDocument::updateChangeCount(bool edited) {
    if (edited_ == edited) return;
    edited_ = edited;
    emit editedChanged(edited);
}

void MyDocument::takeDocumentNumber() {
    if (documentNumber_ == 0) documentNumber_ = app_.getDocumentNumber();
}

void MyDocument::embedPanels(const QRect& drawerFrame) {
    zec_ = std::make_unique<ZelkoEiwaController>();
    zec_->initController(drawerFrame, this,
                         {QString::fromLatin1(ZFDictTab), QString::fromLatin1(ZFDocuTab), QString::fromLatin1(ZFArchTab)});
}

// --- notifications

bool MyDocument::concerns(const ZelkoNotification& note) const {
    return note.object.canConvert<QObject*>() && note.object.value<QObject*>() == this;
}

bool MyDocument::namesMe(const ZelkoNotification& note) const {
    if (concerns(note)) return true;
    const QVariantMap map = note.object.toMap();
    for (const char* key : {"Doc", "zeAltWordParent", "zeAltTransParent", "Parent"}) {
        const QVariant v = map.value(QString::fromLatin1(key));
        if (v.canConvert<QObject*>() && v.value<QObject*>() == this) return true;
    }
    return false;
}

void MyDocument::observeNotifications() {
    if (observing_) return;
    observing_ = true;
    using Handler = void (MyDocument::*)(const ZelkoNotification&);
    struct Observation {
        const char* name;
        Handler handler;
        bool drawer;  // the object is a dictionary naming the document
    };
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
        center.addObserver(this, QString::fromLatin1(o.name), [this, o](const ZelkoNotification& note) {
            if (o.drawer ? namesMe(note) : concerns(note)) (this->*o.handler)(note);
        });
    }
}

void MyDocument::stopObserving() {
    if (!observing_) return;
    observing_ = false;
    ZelkoNotificationCenter::defaultCenter().removeObserver(this);
}

// --- menus and toolbar

ZECommandState MyDocument::commandState() const {
    ZECommandState s;
    s.threadFlag = threadFlag();
    s.readingMode = readingMode_;
    s.readingMedicalMode = readingMedicalMode_;
    s.lineSelectFlag = lineSelectFlag_;
    s.selectedRows = unsigned(lineSelectArray_.size());
    s.srcSelectFlag = srcSelectFlag_;
    s.dstSelectFlag = dstSelectFlag_;
    s.conSelectFlag = conSelectFlag_;
    s.rowCount = sentenceArray_->count();
    if (currentLine_ < sentenceArray_->count()) {
        s.currentStatus = sentenceArray_->statusAtIndex(currentLine_);
        s.currentDirection = sentenceArray_->directionAtIndex(currentLine_);
    }
    s.firstResponderHasSelection = selectionProbe_ && selectionProbe_();
    return s;
}

bool MyDocument::validateMenuItem(int tag) const { return menuItemEnabled(tag, commandState()); }

bool MyDocument::validateToolbarItem(const QString& identifier) {
    const bool enabled = toolbarItemEnabled(identifier, commandState());
    // A failure stays in the status line until the user does something else.
    if (enabled && isTranslateToolbarItem(identifier) && !failureShown_)
        setStatusText(app_.localizedString(QStringLiteral("Status Idle")));
    return enabled;
}

bool MyDocument::isRowTextView(const QObject* view) const { return sentenceArray_->indexOfView(view) != kZENotFound; }

bool MyDocument::statusLineOfText(const QObject* view) const {
    const unsigned row = sentenceArray_->indexOfView(view);
    return row != kZENotFound && sentenceArray_->statusAtIndex(row);
}

bool MyDocument::statusLineOfHeader(const QObject* header) const {
    const unsigned row = sentenceArray_->indexOfHeader(header);
    return row != kZENotFound && sentenceArray_->statusAtIndex(row);
}

std::vector<ZEMenuEntry> MyDocument::contextMenuLine(const QObject* view) const {
    const bool textView = isRowTextView(view);
    const bool status = textView ? statusLineOfText(view) : statusLineOfHeader(view);
    return rowMenuEntries(commandState(), textView, status);
}

std::vector<ZEMenuEntry> MyDocument::contextMenuTop(int tag) const { return columnHeaderMenuEntries(commandState(), tag); }

MyDocument::StyleMenu MyDocument::makeStyle() {
    StyleMenu menu;
    for (int n = 0; n < kZelkoStyleMaxStyles; ++n) {
        ZelkoStyleTitle record;
        zelkoStyleTitleID(&record, n);
        if (record.styleID == -1) continue;
        const QByteArray bytes(reinterpret_cast<const char*>(record.title + 1), record.title[0]);
        const QString title = ZelkoCommonModule::sjisDataToNSString(bytes);
        if (title.isNull()) continue;
        menu.titles << title;
    }
    const int current = app_.currentStyleID();
    menu.selected = current >= 0 && current < menu.titles.size() ? current : -1;
    if (zec_) zec_->setDocStyle(current);
    return menu;
}

void MyDocument::setStatusText(const QString& text) {
    failureShown_ = false;
    if (statusText_ == text) return;
    statusText_ = text;
    emit statusTextChanged(text);
}

void MyDocument::reportFailure(const QString& message) {
    setStatusText(message);
    failureShown_ = true;
}

void MyDocument::textDidChange(ZEPane pane) {
    if (applyingRun_) return;
    updateChangeCount();
    clearAltWord();
    if (currentLine_ >= sentenceArray_->count()) return;
    sentenceArray_->postInfoAtIndex(currentLine_).clear();
    if (pane == ZEPane::Result) {
        sentenceArray_->setStatusAtIndex(currentLine_, !sentenceArray_->dstStorageAtIndex(currentLine_)->isEmpty());
        return;
    }
    sentenceArray_->setStatusAtIndex(currentLine_, false);
    sentenceArray_->setJudgeAtIndex(currentLine_, false);
}

void MyDocument::performCloseFromAllClose(bool terminate) {
    terminateFlag_ = terminate;
    emit closeRequested();
}

bool MyDocument::perform(const QString& action, int tag) {
    using Command = void (MyDocument::*)();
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
    if (action == QLatin1String("allTranslation:")) {
        allTranslation(tag);
        return true;
    }
    if (action == QLatin1String("selTranslation:")) {
        selTranslation(tag);
        return true;
    }
    const auto it = commands.find(action);
    if (it == commands.end()) return performMenuCommand(action, tag);
    (this->*(it->second))();
    return true;
}

