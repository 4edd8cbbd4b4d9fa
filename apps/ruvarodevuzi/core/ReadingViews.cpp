// A document's reading views (the ruby page and the medical page shown instead of the rows),
// the colouring of words by the dictionary that gave them, and the tool commands that hand the
// selected text to the panels, the user dictionary editor, the launcher and the case editor,
// or copy a column.
#include "apps/ruvarodevuzi/core/ReadingViews.h"

#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/RowTextView.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "platform/appkit/AppBundle.h"
#include "translate/client/QKTStyle.h"

#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

using platform::PlistArray;
using platform::PlistValue;

namespace {

// The override lives in a function-local static, so it exists from its first use. The setter
// assigns through the returned reference, and one value serves every document of the process.
QString& resourceFolderSetting() {
    static QString folder;
    return folder;
}

// A page resource of the bundle as text; empty (and logged) when it cannot be read.
QString resourceText(const QString& name) {
    // The folder is asked for at every read, so an override set between two page builds counts
    // from the next one.
    QFile file(QDir(MyDocument::readingResourceFolder()).filePath(name));
    // The caller goes on with an empty header: the page is still built from its rows and its end.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "read error 4:" + file.fileName();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Each end closes what its header resource left open. The ruby page keeps its rows in a table,
// which must be closed before the body; the medical page has none. An end is appended once, after
// the last row, so a header whose open tags change needs its end changed too.
const char* const kRubyPageEnd = "</TBODY></TABLE>\n</body>\n</html>";
const char* const kMedicalPageEnd = "\n</body>\n</html>";

}  // namespace

// --- the medical books

bool ZEQkedMedicalBooks::exists(ZEReadingPage::Book book) const {
    // Without a book manager no book counts as installed, and lookup() below then finds nothing
    // either.
    if (!engine_) return false;
    switch (book) {
    case ZEReadingPage::Pelmark6: return engine_->existPelmark6();
    case ZEReadingPage::Tavmed20: return engine_->existTavmed20();
    case ZEReadingPage::Tavmed19: return engine_->existTavmed19();
    }
    return false;
}

// Only whether an entry was found is passed on; the entry itself is dropped. Term and title go to
// the engine as UTF-8.
bool ZEQkedMedicalBooks::lookup(const QString& term, const QString& title) {
    return engine_ && engine_->lookupQKED(term.toStdString(), true, title.toStdString()).has_value();
}

// --- the reading views

bool ZEReadingViews::toggle(Shown asked) {
    // The condition reads as (asked is Rows, or asked is already shown). With Reading shown,
    // asking for Reading gives Rows and false; asking for Medical gives Medical and true, without
    // passing through Rows.
    shown_ = asked == Shown::Rows || shown_ == asked ? Shown::Rows : asked;
    return webShown();
}

void MyDocument::setReadingResourceFolder(const QString& folder) { resourceFolderSetting() = folder; }

// An override wins over the bundle. With neither, the result is a null string rather than a path
// that starts at "/Contents".
QString MyDocument::readingResourceFolder() {
    if (!resourceFolderSetting().isEmpty()) return resourceFolderSetting();
    const QString bundle = appkit::AppBundle::main().path();
    return bundle.isEmpty() ? QString() : bundle + QStringLiteral("/Contents/Resources");
}

// Made on first use, so a document that never opens a reading view keeps no page. The page's
// localizer captures this document, which is why the views must not outlive it.
ZEReadingViews& MyDocument::reading() {
    if (!reading_) reading_ = std::make_unique<ZEReadingViews>([this](const QString& key) { return app_.localizedString(key); });
    return *reading_;
}

// This and the queries below test reading_ instead of calling reading(): they are const and must
// not create the views just to answer that none is shown.
bool MyDocument::readingTabShown() const { return reading_ && reading_->webShown(); }

bool MyDocument::readingMode() const { return reading_ && reading_->shown() == ZEReadingViews::Shown::Reading; }

bool MyDocument::readingMedicalMode() const { return reading_ && reading_->shown() == ZEReadingViews::Shown::Medical; }

QString MyDocument::readingPath() const { return reading_ ? reading_->readingPath : QString(); }

const ZEReadingPage& MyDocument::readingPage() const {
    // The result is a reference, so the answer for a document without views has to be an object
    // that outlives the call. It is const and shared by all documents.
    static const ZEReadingPage none({});
    return reading_ ? reading_->page : none;
}

// Goes through reading(), so books can be set before the first reading command. Setting null
// brings back the books of the application's manager.
void MyDocument::setMedicalBooks(std::unique_ptr<ZEReadingPage::MedicalBooks> books) {
    reading().books = std::move(books);
}

// For both commands toggle() has already gone back to the rows, so showRows() changes nothing
// there; it makes this method complete for other callers. The file is closed but its path is kept,
// and the next view of this document writes to the same file.
void MyDocument::leaveReadingTab() {
    ZEReadingViews& r = reading();
    r.showRows();
    r.readingFH.reset();
    emit readingTabChanged(false);
}

void MyDocument::openReadingFile() {
    ZEReadingViews& r = reading();
    const QString cache = app_.cachePath();
    // The page holds the document's text: the folder is the user's alone, whichever of the
    // reading view and the engines makes it first.
    ZelkoCommonModule::createDirectoriesAtPath(cache, 0700);
    // The name is made once and then reused. Document 3 gets ReadinFile_30.html: the document
    // number followed by readingNum, which is 0 the first time. A file of that name left in the
    // cache is removed and an empty one created in its place.
    if (r.readingPath.isEmpty()) {
        r.readingPath = QStringLiteral("%1/ReadinFile_%2%3.html").arg(cache).arg(documentNumber_).arg(r.readingNum++);
        QFile::remove(r.readingPath);
        QFile(r.readingPath).open(QIODevice::WriteOnly);
    }
    // The pages name their script and style sheet relatively: they lie beside them.
    ZEDocumentFile::copyPageResources(readingResourceFolder(), cache);
    // Switching straight from one reading view to the other does not pass through
    // leaveReadingTab(), so the other view's handle is closed here by the assignment, before the
    // file is opened again. WriteOnly empties the file. After a failed open the handle stays but
    // is not open, and readingWriteToReload() then skips the writing.
    r.readingFH = std::make_unique<QFile>(r.readingPath);
    if (!r.readingFH->open(QIODevice::WriteOnly)) qWarning().noquote() << "write error 6:" + r.readingPath;
}

void MyDocument::readTranslation() {
    ZEReadingViews& r = reading();
    // toggle() comes first because it decides what the command means: false says the page was
    // already shown and this call closes it.
    if (!r.toggle(ZEReadingViews::Shown::Reading)) {
        leaveReadingTab();
        return;
    }
    emit readingTabChanged(true);
    openReadingFile();
    // The font goes into the header text, so a changed preference shows when the page is next
    // built and not in a page already open.
    const QFont font = app_.prefController().sentenceFont();
    r.page.start(ZEReadingPage::rubyHeader(resourceText(QStringLiteral("RubyHeader.html")), font.family(), font.pointSizeF()),
                 ZEReadingPage::Ruby);
    procReadingHtml();
}

void MyDocument::readMedical() {
    ZEReadingViews& r = reading();
    if (!r.toggle(ZEReadingViews::Shown::Medical)) {
        leaveReadingTab();
        // The converter is dropped when this command closes its view. Changing to the ruby page
        // keeps it, and the test further down then reuses it on the way back.
        r.epwing2Html000002bc.reset();
        return;
    }
    emit readingTabChanged(true);
    // Opened here so that the page knows which books are installed; a book that cannot be
    // opened is logged by the book manager and gives no links.
    if (bookdict::ZelkoQkedEngine* engine = app_.zelkoQkedEngine())
        for (const char* key : ZEReadingPage::kBookTitleKeys) engine->loadEngine(app_.localizedString(QString::fromLatin1(key)).toStdString());
    openReadingFile();
    r.page.start(resourceText(QStringLiteral("SPModeHeader.html")), ZEReadingPage::Medical);
    if (!r.epwing2Html000002bc) {
        r.epwing2Html000002bc = std::make_unique<Epwing2Html000002bc_Mode>();
        // The converter's files go to the folder that also holds the page file.
        r.epwing2Html000002bc->setCachesFolder(app_.cachePath().toStdString());
    }
    procReadingMedicalHtml();
}

void MyDocument::procReadingHtml() {
    ZEReadingViews& r = reading();
    SentenceArray& rows = sentenceArray();
    status_.set(app_.localizedString(QStringLiteral("Status Translate")));
    const QString progress = app_.localizedString(QStringLiteral("Status Translation %d/%d"));
    const unsigned count = rows.count();
    // Rows are added in document order. A row not marked as translated gives its source alone; a
    // translated one gives source, result and word records together. Either call says through its
    // result whether the page should be written now, so a long document appears in parts.
    for (unsigned i = 0; i < count; ++i) {
        const QString source = rows.srcStorageAtIndex(i)->toPlainText();
        bool due;
        if (!rows.statusAtIndex(i)) {
            due = r.page.makeReadingSrc(source);
            // Locked rows are on the page but do not move the progress text. The number shown
            // counts from 1: the first of 10 rows reads as 1 and 10.
            if (!rows.lockAtIndex(i)) status_.set(ZEReadingPage::format(progress, {i + 1, count}));
        } else {
            due = r.page.makeReading(source, rows.dstStorageAtIndex(i)->toPlainText(), rows.postInfoAtIndex(i));
        }
        // A page written here has no closing tags yet. They are added after the loop, because rows
        // appended behind them would fall outside the table.
        if (due) readingWriteToReload();
    }
    r.page.append(QString::fromLatin1(kRubyPageEnd));
    // Written without asking whether it is due: this brings the rows since the last partial write
    // and the closing tags into the file. A document without rows gets its header and end this
    // way.
    readingWriteToReload();
    status_.set(app_.localizedString(QStringLiteral("Status Idle")));
    emit runStateChanged();
}

void MyDocument::procReadingMedicalHtml() {
    ZEReadingViews& r = reading();
    SentenceArray& rows = sentenceArray();
    // This adapter lives on the stack and the pointer below may point to it, so books must not be
    // kept beyond this call. Books set on the views take precedence and stay owned by them.
    ZEQkedMedicalBooks installed(app_.zelkoQkedEngine());
    ZEReadingPage::MedicalBooks* books = r.books ? r.books.get() : &installed;
    status_.set(app_.localizedString(QStringLiteral("Status Translate")));
    const QString progress = app_.localizedString(QStringLiteral("Status Translation %d/%d"));
    const unsigned count = rows.count();
    for (unsigned i = 0; i < count; ++i) {
        // A row whose translation the user wrote or changed by hand has a translation all the
        // same: the page shows what the document holds.
        if (rows.statusAtIndex(i) || !rows.dstStorageAtIndex(i)->isEmpty())
            r.page.makeReadingMedical(rows.srcStorageAtIndex(i)->toPlainText(), rows.dstStorageAtIndex(i)->toPlainText(),
                                      rows.postInfoAtIndex(i), books);
        else
            status_.set(ZEReadingPage::format(progress, {i + 1, count}));
    }
    r.page.append(QString::fromLatin1(kMedicalPageEnd));
    // The medical page is written once, when complete; unlike the ruby page it has no partial
    // writes.
    readingWriteToReload();
    status_.set(app_.localizedString(QStringLiteral("Status Idle")));
    emit runStateChanged();
}

void MyDocument::readingWriteToReload() {
    ZEReadingViews& r = reading();
    // Write errors are not reported: the view shows what the file holds.
    if (r.readingFH && r.readingFH->isOpen()) {
        // The whole page is written each time from the start. The old content is cut off first, or
        // a page shorter than the last one would keep that one's tail.
        r.readingFH->resize(0);
        r.readingFH->seek(0);
        r.readingFH->write(ZEReadingPage::pageBytes(r.page.text()));
        // The listener is given a path, not the text. Bytes still in QFile's buffer would be
        // missing when it reads the file, so they are flushed before the signal.
        r.readingFH->flush();
    }
    emit readingPageWritten(r.readingPath);
}

// --- word colouring

void MyDocument::colorStorage(unsigned row) {
    SentenceArray& rows = sentenceArray();
    // A row number beyond the end is ignored, so a caller may pass one that has gone stale.
    if (row >= rows.count()) return;
    colorStorage(rows.postInfoAtIndex(row), rows.directionAtIndex(row), rows.srcStorageAtIndex(row),
                 rows.dstStorageAtIndex(row));
}

// Each word record is traced to the kind of dictionary behind it, and its ranges in both panes are
// painted. User words get one colour and technical words one of two, depending on how many
// technical entries give the same word. Words of any other kind keep the format they have.
void MyDocument::colorStorage(const PlistArray& postInfo, bool english, QTextDocument* src, QTextDocument* dst) {
    const ZEPrefController& prefs = app_.prefController();
    const auto attributes = [&prefs](const QColor& color) {
        QTextCharFormat format;
        // paint() replaces the whole character format, so the font must be part of it; with the
        // colour alone the word would lose the sentence font.
        format.setFont(prefs.sentenceFont());
        format.setForeground(color);
        return format;
    };
    const QTextCharFormat oneTech = attributes(prefs.oneTechColor()), multiTech = attributes(prefs.multiTechColor()),
                          user = attributes(prefs.userColor());
    enum Kind { Other, Base, Technical, User, Special };
    // The two directions number their kinds differently: 2 is technical for English, 7 for the
    // other direction. English takes the kind from the id itself. The other direction first looks
    // the id up, as a decimal string, in dictInfoJE_; an id that is not there is Other.
    const auto kindOf = [&](qint64 id) {
        if (english) {
            switch (translate::QKTStyle::ejDictType(int(id))) {
            case 1: return Base;
            case 2: return Technical;
            case 3: return User;
            case 5: return Special;
            default: return Other;
            }
        }
        if (!dictInfoJE_.isDict()) return Other;
        const auto entry = dictInfoJE_.stringAt(std::to_string(id));
        if (!entry) return Other;
        switch (translate::QKTStyle::jeDictType(*entry)) {
        case 6: return Base;
        case 7: return Technical;
        case 8: return User;
        default: return Other;
        }
    };
    const auto paint = [](QTextDocument* storage, qint64 position, qint64 length, const QTextCharFormat& format) {
        if (!storage || position < 0 || length <= 0) return;
        // characterCount() includes the closing paragraph separator, so end is the length of the
        // text. For 10 characters it is 10: position 8 with length 5 paints 8 to 10, and position
        // 10 paints nothing. Without the limit the cursor would refuse a position past the end.
        const qint64 end = storage->characterCount() - 1;
        if (position >= end) return;
        QTextCursor cursor(storage);
        cursor.setPosition(int(position));
        cursor.setPosition(int(std::min(position + length, end)), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    };

    for (const PlistValue& record : postInfo) {
        if (!record.isDict()) continue;
        // Indexed by kind - Base, so Base, Technical and User must stay next to each other in the
        // enum in this order.
        int counts[3] = {0, 0, 0};  // base, technical, user
        bool missing = false;
        qint64 currentId = -1;
        const PlistArray* alternatives = record.arrayAt("AltInf");
        if (alternatives && !alternatives->empty()) {
            const PlistValue& first = alternatives->front();
            currentId = first.integerAt("mID").value_or(-1);
            const std::string word = first.stringAt("Wd").value_or("");
            const Kind kind = kindOf(currentId);
            // The first alternative is the word in use. The sign of a missing word is the Special
            // kind for English and id 99999 otherwise. Such a word is not counted, and it also
            // blocks the fallback to dID below.
            if (english ? kind == Special : currentId == 99999) missing = true;
            else if (kind == Base || kind == Technical || kind == User) counts[kind - Base] = 1;
            for (std::size_t i = 1; i < alternatives->size(); ++i) {
                const PlistValue& other = (*alternatives)[i];
                // Only alternatives that read the same as the word in use count. If the first is
                // technical and a second technical entry has the same Wd, counts[1] is 2 and the
                // word gets the multiTech colour; a technical entry with another Wd leaves it at
                // 1.
                if (other.stringAt("Wd").value_or("") != word) continue;
                const Kind otherKind = kindOf(other.integerAt("mID").value_or(-1));
                if (otherKind == Base || otherKind == Technical || otherKind == User) ++counts[otherKind - Base];
            }
        }
        qint64 deciding = currentId;
        // Nothing was counted, for example because the record has no alternatives: the record's
        // own dID decides instead. A technical dID is counted as one entry, so this way leads to
        // oneTech and never to multiTech.
        if (!counts[0] && !counts[1] && !counts[2] && !missing) {
            deciding = record.integerAt("dID").value_or(-1);
            if (kindOf(deciding) == Technical) ++counts[1];
        }
        // The kind of the deciding id chooses the colour, not the largest count. A base word with
        // a technical namesake has counts[1] at 1 but stays uncoloured.
        const Kind kind = kindOf(deciding);
        const QTextCharFormat* chosen = kind == User        ? &user
                                        : kind != Technical ? nullptr
                                        : counts[1] == 1    ? &oneTech
                                                            : &multiTech;
        if (!chosen) continue;
        // The defaults -1 and 0 are values paint() turns away, so a record with a range in one
        // pane alone is painted there alone.
        paint(src, record.integerAt("sPtr").value_or(-1), record.integerAt("sLen").value_or(0), *chosen);
        paint(dst, record.integerAt("rPtr").value_or(-1), record.integerAt("rLen").value_or(0), *chosen);
    }
}

// --- tool commands

QString MyDocument::toolSelection(bool restoreFocus) {
    if (restoreFocus) {
        QObject* focus = firstResponder_ ? firstResponder_() : nullptr;
        // Using a tool can take the focus off the row. The last clicked view gets it back, but
        // only if it is a row text view; a focus already in a row is left alone, so its present
        // selection counts.
        if (!isRowTextView(focus) && preResponder() && isRowTextView(preResponder())) {
            setMakeFirstResponder(preResponder());
            // The focus left it before this request: what was selected then is what is asked for.
            if (ZERowTextView* text = ZERowTextView::of(preResponder())) text->restoreSelectionBeforeFocusOut();
        }
    }
    // Read last, after focus and selection are back in place, since both decide what is selected.
    return selectedText();
}

// The look-up commands share this path and differ in the notification name alone. The text is
// posted even when empty, together with the parent that tells which document asked.
void MyDocument::postPanelRequest(const char* notification) {
    closeAltWordDrawer();
    emit toolsOpenRequested();
    const QString text = toolSelection(true);
    zelkoPostNotification(QString::fromLatin1(notification),
                          QVariantMap{{QString::fromLatin1(ZFParentKey), zfParent(this)}, {QString::fromLatin1(ZFTextKey), text}});
}

void MyDocument::doLookupWord() { postPanelRequest(ZFDictLookupNotification); }
void MyDocument::doDocuSearch() { postPanelRequest(ZFPubMedSearchNotification); }
void MyDocument::doArchives() { postPanelRequest(ZFExampleArchivesNotification); }

void MyDocument::doUDEdit() { app_.addToUD(toolSelection(true), styleIndex()); }

void MyDocument::doZelkoNavi() {
    const QString text = toolSelection(true);
    // Without a communication object the command does nothing more, though the focus has by then
    // gone back to the row.
    if (gZelkoCommunication) gZelkoCommunication->doCallNavi(text, QStringLiteral("mTE8"));
}

void MyDocument::doCaseEdit() {
    const QString path = zelkoPathGetAppleyPath(ZELKO_APPLET_TME);
    if (path.isEmpty()) return;
    // The answer is not looked at: a case editor that does not come up is the user's to see.
    ProcessSerialNumber psn{};
    ZelkoCommonModule::launchedApplication(path, psn, true);
}

void MyDocument::copyColumn(ZEPane pane) {
    const SentenceArray& rows = sentenceArray();
    QList<unsigned> order;
    // Selected rows are copied in the order the selection array holds them; without a line
    // selection the whole column is taken from top to bottom.
    if (lineSelectFlag()) order = lineSelectArray();
    else
        for (unsigned i = 0; i < rows.count(); ++i) order << i;
    QString text;
    for (unsigned row : order)
        if (row < rows.count()) text += rows.storageAtIndex(row, pane)->toPlainText() + u'\n';
    // The clipboard needs a GUI application. Under a plain QCoreApplication the cast gives null
    // and nothing is copied.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        application->clipboard()->setText(text);
}

void MyDocument::doSrcCopy() { copyColumn(ZEPane::Source); }
void MyDocument::doDstCopy() { copyColumn(ZEPane::Result); }
void MyDocument::doConCopy() { copyColumn(ZEPane::Confirmation); }
