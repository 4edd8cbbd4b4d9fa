/*
 * Reads and writes the document's files. readFromFile only notes type and path; doOpen later fills
 * the rows, either from the property-list form, from the older binary form, or through the
 * importer hook. Saving starts at saveDocument, which asks for a name when needed, lets doSave
 * write the property list or a text export, and closes only after a successful write.
 * documentDictionary and doOpenZelko8 mirror each other, so a key added to one belongs in the
 * other. User interface work goes through hooks, and most of them may be unset.
 */
#include "apps/ruvarodevuzi/core/DocumentFiles.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/LineBreaks.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"
#include "apps/ruvarodevuzi/core/RowStorageText.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include "framework/services/ZFEngineKeys.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "platform/FileAccess.h"
#include "platform/ByteCursor.h"
#include "platform/MacJapanese.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

using platform::ByteCursor;
using platform::FileDataError;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

// Keys of the document file beside the engine's sentence keys.
constexpr const char* kDictInfoEJ = "DictInfoEJ";
constexpr const char* kDictInfoJE = "DictInfoJE";
constexpr const char* kStyleNumber = "StyleNumber";
constexpr const char* kAutoConfirm = "AutoConfirm";
constexpr const char* kURL = "URL";
constexpr const char* kTemplate = "Template";
constexpr const char* kCon = "Con";
constexpr const char* kPosInf = "PosInf";
constexpr const char* kLck = "Lck";
constexpr const char* kCase = "Case";
constexpr const char* kTma = "Tma";
// A translation made or chosen by hand; written only when so, and unknown to older editors,
// which read such a row as any other.
constexpr const char* kHand = "Hand";

// The registry holds at most 30 styles; larger numbers in a file read as the first.
constexpr std::int64_t kLastStyleNumber = 30;

using rowtext::setColor;
using rowtext::replaceText;
using rowtext::shiftJisLossy;

// A missing entry reads as an empty string, so callers need no test of their own.
QString stringOf(const PlistValue& dict, const char* key) {
    return QString::fromStdString(dict.stringAt(key).value_or(std::string()));
}

// Shift-JIS text of the older form; text that does not decode becomes the empty string.
QString fromSjis(std::span<const std::uint8_t> bytes) {
    const QString text = ZelkoCommonModule::sjisDataToNSString(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    return text.isNull() ? QString() : text;
}

// Given to the byte cursor as its way to report damage. It must throw, since the cursor's caller
// relies on not coming back with bytes that are not there; doOpenZelko6 catches the exception.
[[noreturn]] void raiseDamage(const std::string& file, const std::string& detail) { throw FileDataError(file, detail); }

}  // namespace

ZEDocumentFile::ZEDocumentFile(MyDocument& doc) : doc_(doc) {}

// The empty test comes first because every string contains the empty one: without it, a missing
// type name would turn all files into Zelko8.
ZEDocumentFile::OpenType ZEDocumentFile::openTypeForTypeName(const QString& typeName, const QString& te8TypeName) {
    if (!te8TypeName.isEmpty() && typeName.contains(te8TypeName, Qt::CaseInsensitive)) return Zelko8;
    if (typeName == QLatin1String("TE6DocumentType")) return Zelko6;
    if (typeName == QLatin1String("TextDocumentType") || typeName == QLatin1String("RtfDocumentType") ||
        typeName == QLatin1String("WordDocumentType"))
        return Text;
    if (typeName == QLatin1String("PdfDocumentType")) return Pdf;
    return None;
}

// The suffix is compared in lower case, so "Report.ZRD" is found as well. An unknown suffix gives
// an empty name, which openTypeForTypeName answers with None.
QString ZEDocumentFile::typeNameForFile(const QString& path, const QString& te8TypeName) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("zrd")) return te8TypeName;
    if (suffix == QLatin1String("te6")) return QStringLiteral("TE6DocumentType");
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("text")) return QStringLiteral("TextDocumentType");
    if (suffix == QLatin1String("rtf")) return QStringLiteral("RtfDocumentType");
    if (suffix == QLatin1String("doc") || suffix == QLatin1String("docx")) return QStringLiteral("WordDocumentType");
    if (suffix == QLatin1String("pdf")) return QStringLiteral("PdfDocumentType");
    return {};
}

// Opens nothing yet. An unsupported type leaves the path and type of an earlier call in place.
bool ZEDocumentFile::readFromFile(const QString& path, const QString& typeName, const QString& te8TypeName) {
    const OpenType type = openTypeForTypeName(typeName, te8TypeName);
    if (type == None) {
        qWarning("unsupported format");
        return false;
    }
    openType_ = type;
    path_ = path;
    return true;
}

// Needs a path from readFromFile and does nothing without one. The readers' results are not passed
// on; failures show in the log only.
void ZEDocumentFile::doOpen() {
    if (path_.isEmpty()) return;
    // What a save of this document killed on its way left beside it.
    if (openType_ == Zelko8 || openType_ == Zelko6) platform::removeStaleTemporaries({QFile::encodeName(path_).toStdString()});
    switch (openType_) {
        case Zelko8: doOpenZelko8(); break;
        case Zelko6: doOpenZelko6(); break;
        case Text:
        case Pdf:
            if (hooks_.importer) hooks_.importer(openType_, path_);
            break;
        default: qWarning("error openType"); break;
    }
}

// Width in which a pane's text wraps, from the content width less 55. At 800, w is 745: three
// panes get 248, 248 and 249, two panes 372 and 373, each less 0.5. Rounding leftovers go to the
// last pane, so the parts add up to w. The lower bound of 1 keeps a very narrow window from giving
// zero or a negative width.
double ZEDocumentFile::paneWidth(int pane) const {
    const double w = (hooks_.contentWidth ? hooks_.contentWidth() : 800.0) - 55;
    if (doc_.threeSeparate()) {
        const double third = std::floor(w / 3);
        const double half = std::floor((w - third) / 2);
        const double widths[3] = {third, half, w - third - half};
        return std::max(1.0, widths[pane] - 0.5);
    }
    const double half = std::floor(w / 2);
    return std::max(1.0, (pane == 0 ? half : w - half) - 0.5);
}

// The row's height in lines is that of its tallest pane, each measured at its own width and with
// the sentence font. Empty texts are skipped, so a row with no text at all gives 0.
unsigned ZEDocumentFile::measuredLines(const QString& src, const QString& rst, const QString& con) const {
    const QFont font = doc_.app().prefController().sentenceFont();
    unsigned lines = 0;
    const QString* texts[3] = {&src, &rst, &con};
    for (int pane = 0; pane < 3; ++pane) {
        if (texts[pane]->isEmpty()) continue;
        QTextDocument measure;
        measure.setDefaultFont(font);
        measure.setTextWidth(paneWidth(pane));
        measure.setPlainText(*texts[pane]);
        lines = std::max(lines, countLineBreaks(measure));
    }
    return lines;
}

void ZEDocumentFile::selectStyle(int index) {
    selectedStyle_ = index;
    if (hooks_.selectStyle) hooks_.selectStyle(index);
    // The panels look up with the document's style: they hear of the choice as of the user's.
    doc_.styleAction();
}

void ZEDocumentFile::showProgress(bool shown) {
    // Set but never cleared here, so that after the progress is hidden it still tells that it was
    // shown; each reader resets it at its start.
    if (shown) progressShown_ = true;
    if (hooks_.showProgress) hooks_.showProgress(shown);
}

bool ZEDocumentFile::doOpenZelko8() {
    const std::optional<PlistValue> file = platform::tryReadPlistFile(path_.toStdString());
    if (!file || !file->isDict()) {
        qWarning().noquote() << QStringLiteral("read error 6:%1").arg(path_);
        return false;
    }
    const ZEPrefController& prefs = doc_.app().prefController();
    SentenceArray& rows = doc_.sentenceArray();
    const PlistArray* sentences = file->arrayAt(ZFEngineSentenceKey);
    // A file without a sentence list is not refused: no rows are filled, but its style,
    // dictionaries and other settings are still taken.
    const std::size_t n = sentences ? sentences->size() : 0;
    progressShown_ = false;
    if (n > kQuietRows) showProgress(true);

    for (std::size_t i = 0; i < n; ++i) {
        const PlistValue& s = (*sentences)[i];
        const QString src = stringOf(s, ZFEngineSrcKey), rst = stringOf(s, ZFEngineRstKey), con = stringOf(s, kCon);
        const unsigned lines = measuredLines(src, rst, con);
        const unsigned row = unsigned(i);
        // Row 0 has to exist already and is filled in place; only the rows after it are made by
        // newSentence.
        if (i == 0) {
            replaceText(rows.srcStorageAtIndex(0), src, prefs.sentenceFont(), prefs.normalColor());
        } else {
            doc_.newSentence(src, row - 1, lines);
        }
        // The texts go in with the normal colour first. The marking below must come after this, or
        // it would be painted over.
        replaceText(rows.srcStorageAtIndex(row), src, prefs.sentenceFont(), prefs.normalColor());
        replaceText(rows.dstStorageAtIndex(row), rst, prefs.sentenceFont(), prefs.normalColor());
        replaceText(rows.conStorageAtIndex(row), con, prefs.sentenceFont(), prefs.normalColor());
        // The colour goes by the presence of the entry; documentDictionary writes it only for rows
        // where it is set.
        if (const auto caseFlag = s.booleanAt(kCase)) {
            rows.setCaseTransAtIndex(row, *caseFlag);
            setColor(rows.srcStorageAtIndex(row), prefs.tmaColor());
            setColor(rows.dstStorageAtIndex(row), prefs.tmaColor());
        }
        if (const PlistValue* tma = s.find(kTma)) {
            rows.setTMATransAtIndex(row, *tma);
            setColor(rows.srcStorageAtIndex(row), prefs.tmaColor());
            setColor(rows.dstStorageAtIndex(row), prefs.tmaColor());
        }
        if (const PlistArray* words = s.arrayAt(kPosInf)) {
            // A reference into the row's own list, so the words are added behind what the row
            // already holds.
            PlistArray& info = rows.postInfoAtIndex(row);
            info.insert(info.end(), words->begin(), words->end());
        }
        // A row lacking these entries counts as not judged, not translated and English.
        rows.setJudgeAtIndex(row, s.booleanAt(ZFEngineJudgeKey).value_or(false));
        rows.setStatusAtIndex(row, s.booleanAt(ZFEngineStatusKey).value_or(false));
        rows.setDirectionAtIndex(row, s.booleanAt(ZFEngineDirectionKey).value_or(true));
        // A row without lock entry was written before rows could be unlocked: it is locked.
        rows.setLockAtIndex(row, s.booleanAt(kLck).value_or(true));
        rows.setHandAtIndex(row, s.booleanAt(kHand).value_or(false));
        // The header shows a lock state of its own and must be told; a row may have none.
        if (ZERowHeader* header = rows.headerAtIndex(row)) header->setLock(rows.lockAtIndex(row));
    }
    doc_.resizeView();
    if (n > kQuietRows) showProgress(false);
    // Filling the rows is not an edit, so the document counts as unchanged, as after a successful
    // save.
    doc_.updateChangeCount(false);

    // An entry missing from the file leaves the document's information for that direction as it
    // was.
    ZEDictionaryInfo& info = doc_.dictInfo();
    if (const PlistValue* ej = file->find(kDictInfoEJ)) info.setEJ(*ej);
    if (const PlistValue* je = file->find(kDictInfoJE)) info.setJE(*je);
    info.handTo(doc_.altWordController());
    std::int64_t style = file->integerAt(kStyleNumber).value_or(0);
    // Both ends fall back to the first style: 30 is kept, while 31 and -1 become 0.
    if (style > kLastStyleNumber || style < 0) style = 0;
    selectStyle(int(style));
    // The switch and the column go together, as the confirmation command turns them.
    if (const auto autoConfirm = file->booleanAt(kAutoConfirm)) doc_.setConfirmationColumn(*autoConfirm);
    if (const auto url = file->stringAt(kURL)) loadingURL_ = QString::fromStdString(*url);
    if (const auto tmpl = file->booleanAt(kTemplate)) templateFlag_ = *tmpl;
    return true;
}

// Reads big-endian numbers: a 4-byte style, 4 skipped bytes and a 4-byte record count, then the
// records. A record holds a 1-byte status, a 2-byte direction, 4 skipped bytes, source and result
// as length-prefixed Shift-JIS, and groups of items that are stepped over. False means damage, yet
// the rows read before it stay in the document.
bool ZEDocumentFile::doOpenZelko6() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("read error 14:%1").arg(path_);
        return false;
    }
    const QByteArray bytes = file.readAll();
    ByteCursor in(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                std::size_t(bytes.size())),
                  path_.toStdString(), raiseDamage);
    const ZEPrefController& prefs = doc_.app().prefController();
    SentenceArray& rows = doc_.sentenceArray();
    progressShown_ = false;
    bool damaged = false;
    // Declared outside the try because it is needed after it. If the damage comes before the count
    // is read, it stays 0 and the progress, never shown, is not hidden either.
    std::uint32_t records = 0;
    try {
        selectStyle(int(in.u32be()));
        in.skip(4);
        records = in.u32be();
        if (records > kQuietRows) showProgress(true);
        for (std::uint32_t k = 0; k < records; ++k) {
            // Every record is read whole before its row is made, so a damaged record adds none.
            const bool status = in.u8() != 0;
            const bool direction = in.u16be() != 0;
            in.skip(4);
            // The 4-byte length is read first and moves the cursor to the text that it measures.
            const QString src = fromSjis(in.bytes(in.u32be()));
            const QString rst = fromSjis(in.bytes(in.u32be()));
            const std::uint16_t groups = in.u16be();
            for (std::uint16_t g = 0; g < groups; ++g) {
                // The item count lies at the end of the 34-byte group header and is read ahead of
                // the cursor, so the whole header is checked first. For a group at position 100
                // the count is at 132 and the items start at 134.
                in.require(in.position(), 34);
                const std::uint16_t items = in.u16beAt(in.position() + 32);
                in.skip(34);
                for (std::uint16_t item = 0; item < items; ++item) {
                    // An item is a 4-byte length, that many bytes and 2 more: a length of 6 moves
                    // the cursor by 12 in all. Nothing of it is kept, but it must be passed
                    // exactly, or the next record would start at the wrong byte.
                    in.skip(in.u32be());
                    in.skip(2);
                }
            }
            doc_.newSentence(QString(), k, 0);
            rows.setStatusAtIndex(k, status);
            rows.setDirectionAtIndex(k, direction);
            // The older form has no such flag, so it is set for every row.
            rows.setJudgeAtIndex(k, true);
            replaceText(rows.srcStorageAtIndex(k), src, prefs.sentenceFont(), prefs.normalColor());
            replaceText(rows.dstStorageAtIndex(k), rst, prefs.sentenceFont(), prefs.normalColor());
        }
    } catch (const FileDataError& error) {
        damaged = true;
        platform::noteFileDataError(error);
    }
    // Done after damage as well, so that the rows that were read are laid out.
    doc_.resizeView();
    emit doc_.relayoutRequested();
    if (records > kQuietRows) showProgress(false);
    if (damaged) qWarning().noquote() << QStringLiteral("read error 14:%1").arg(path_);
    return !damaged;
}

// Optional entries are written only when they say something, and the reader's defaults supply the
// rest. The cast is for postInfoAtIndex, which hands out a changeable list; nothing is changed
// through it here.
PlistValue ZEDocumentFile::documentDictionary() const {
    const SentenceArray& rows = doc_.sentenceArray();
    SentenceArray& mrows = const_cast<SentenceArray&>(rows);
    PlistArray sentences;
    for (unsigned i = 0; i < rows.count(); ++i) {
        PlistValue s;
        s[ZFEngineSrcKey] = rows.srcStorageAtIndex(i)->toPlainText().toStdString();
        s[ZFEngineRstKey] = rows.dstStorageAtIndex(i)->toPlainText().toStdString();
        s[kCon] = rows.conStorageAtIndex(i)->toPlainText().toStdString();
        s[ZFEngineHdKey] = std::string();
        s[kPosInf] = mrows.postInfoAtIndex(i);
        s[ZFEngineDirectionKey] = rows.directionAtIndex(i);
        s[ZFEngineJudgeKey] = rows.judgeAtIndex(i);
        s[ZFEngineStatusKey] = rows.statusAtIndex(i);
        s[kLck] = rows.lockAtIndex(i);
        if (rows.caseTransAtIndex(i)) s[kCase] = true;
        if (const auto tma = rows.tmaTransAtIndex(i)) s[kTma] = *tma;
        if (rows.handAtIndex(i)) s[kHand] = true;
        sentences.push_back(std::move(s));
    }
    PlistValue root;
    root[ZFEngineSentenceKey] = std::move(sentences);
    if (ZEDictionaryInfo::holds(doc_.dictInfoEJ())) root[kDictInfoEJ] = doc_.dictInfoEJ();
    if (ZEDictionaryInfo::holds(doc_.dictInfoJE())) root[kDictInfoJE] = doc_.dictInfoJE();
    // A negative index is written as 0, a value the reader accepts.
    root[kStyleNumber] = std::int64_t(std::max(0, doc_.styleIndex()));
    // Only the automatic mode is stored; on reading, it also decides whether the column is shown.
    root[kAutoConfirm] = doc_.modeConfTrans();
    if (!loadingURL_.isEmpty()) root[kURL] = loadingURL_.toStdString();
    if (templateFlag_) root[kTemplate] = true;
    return root;
}

// TextSource writes one line per row. TextResult folds neighbouring empty results into one empty
// line: "A", "", "", "B" become A, an empty line, B. TextBoth writes source and result and, after
// a result that is not empty, an empty line to part the pairs.
QByteArray ZEDocumentFile::textExport(int format) const {
    const SentenceArray& rows = doc_.sentenceArray();
    QByteArray out;
    bool blank = false;  // an empty line was just written
    // Writes one result and tells whether it had text; an empty one adds a line only if none was
    // just written.
    auto result = [&](const QString& text) {
        if (!text.isEmpty()) {
            out += shiftJisLossy(text) + '\n';
            blank = false;
            return true;
        }
        if (!blank) out += '\n';
        blank = true;
        return false;
    };
    for (unsigned i = 0; i < rows.count(); ++i) {
        const QString src = rows.srcStorageAtIndex(i)->toPlainText();
        const QString rst = rows.dstStorageAtIndex(i)->toPlainText();
        switch (format) {
            case TextSource: out += shiftJisLossy(src) + '\n'; break;
            case TextResult: result(rst); break;
            case TextBoth:
                out += shiftJisLossy(src) + '\n';
                // An empty source line already is the empty line, so a row with both texts empty
                // adds one line and not two.
                if (src.isEmpty()) blank = true;
                if (result(rst)) out += '\n';
                break;
            default: break;
        }
    }
    return out;
}

void ZEDocumentFile::failWrite() {
    if (hooks_.beep) hooks_.beep();
    qWarning("write error text");
}

bool ZEDocumentFile::doSave() {
    if (saveType_ == Document) {
        // A failed write leaves the document changed: what it holds is on no disk.
        const bool written = doSaveZelko();
        if (written) doc_.updateChangeCount(false);
        return written;
    }
    // A range test on the enumeration: the text formats must stay next to each other, with
    // TextBoth first and TextResult last. A text export leaves the change count alone, since it
    // holds only part of the document.
    if (saveType_ >= TextBoth && saveType_ <= TextResult) return doSaveText();
    return true;
}

// Turns a property-list error into the beep and a false result, so that callers need not catch it.
bool ZEDocumentFile::doSaveZelko() {
    try {
        platform::writePlistFile(path_.toStdString(), documentDictionary());
        return true;
    } catch (const platform::PlistError&) {
        failWrite();
        return false;
    }
}

bool ZEDocumentFile::doSaveText() {
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure at
    // any of the three steps leaves an existing file as it was.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(textExport(saveType_)) < 0 || !file.commit()) {
        failWrite();
        return false;
    }
    return true;
}

// Any other argument, an empty one included, means a save that leaves the document open.
ZEDocumentFile::CloseType ZEDocumentFile::closeTypeOf(const QString& argument) {
    if (argument == QLatin1String("close")) return CloseOne;
    if (argument == QLatin1String("allClose")) return CloseAll;
    return CloseNone;
}

// A document opened from another format, such as a te6 or text file, has to ask for a name, so its
// source is not overwritten with the property-list form.
bool ZEDocumentFile::needsSaveSheet() const { return path_.isEmpty() || QFileInfo(path_).suffix() != QLatin1String("zrd"); }

QString ZEDocumentFile::proposedName(const QString& windowTitle) const {
    if (path_.isEmpty()) return windowTitle;
    // Only the last suffix is replaced: "report.v2.te6" is proposed as "report.v2.zrd".
    return QFileInfo(path_).completeBaseName() + QStringLiteral(".zrd");
}

// True only once the file is written. Cancelling and failing both withdraw a pending termination
// and send no close request, so unsaved work stays open.
bool ZEDocumentFile::saveDocument(const QString& argument, const QString& windowTitle) {
    const CloseType close = closeTypeOf(argument);
    if (needsSaveSheet()) {
        // Without the hook nobody can be asked, which counts as cancelled.
        const std::optional<SaveChoice> choice =
            hooks_.askSaveName ? hooks_.askSaveName(proposedName(windowTitle)) : std::nullopt;
        if (!choice) {
            // Cancelled: the document stays open, and so does the application it would end.
            doc_.setTerminateFlag(false);
            return false;
        }
        // Kept beyond this call: once a name ending in zrd is chosen, later saves write there
        // without asking.
        path_ = choice->path;
        saveType_ = choice->saveType;
    }
    if (!doSave()) {
        doc_.setTerminateFlag(false);
        return false;
    }
    if (close != CloseNone) emit doc_.closeRequested();
    // Sent only after this document is written, so a cancelled or failed save stops the closing of
    // the others.
    if (close == CloseAll) zelkoPostNotification(QString::fromLatin1(ZEAllCloseNotification));
    return true;
}

// Both outcomes close after saving; the selector only decides between this document and all of
// them.
bool ZEDocumentFile::saveDocumentWithDelegate(const QString& didSaveSelector, const QString& windowTitle) {
    const bool all = didSaveSelector.contains(QLatin1String("closeAllContext:"));
    return saveDocument(all ? QStringLiteral("allClose") : QStringLiteral("close"), windowTitle);
}

ZEDocumentFile::TemporaryPaths ZEDocumentFile::temporaryPaths(const QString& cache, unsigned number) {
    auto path = [&](const char* format) { return QString::fromLatin1(format).arg(cache).arg(number); };
    // The order must match the fields of TemporaryPaths, since they are filled by position. The
    // document number keeps documents apart that share a cache: number 3 gets SourceFile_3.txt.
    return {path("%1/SourceFile_%2.txt"),   path("%1/ConfSourceFile_%2.txt"), path("%1/AlternateFile_%2.plist"),
            path("%1/ResultFile_%2.plist"), path("%1/ConfirmFile_%2.plist"),  path("%1/PrintFile_%2.html"),
            path("%1/LearningFile_%2.plist")};
}

void ZEDocumentFile::copyPageResources(const QString& resources, const QString& cache) {
    for (const char* name : {"ShowDetail.js", "style.css"}) {
        const QString file = QString::fromLatin1(name);
        // QFile::copy does not overwrite, so a copy already in the cache stays as it is.
        QFile::copy(QDir(resources).filePath(file), QDir(cache).filePath(file));
    }
}

// Made on first use and then kept, since path, type and save choice live in it between calls.
ZEDocumentFile& MyDocument::documentFile() {
    if (!file_) file_ = std::make_unique<ZEDocumentFile>(*this);
    return *file_;
}
