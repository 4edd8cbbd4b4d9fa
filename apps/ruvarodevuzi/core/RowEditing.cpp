// Row editing: the gestures the row text views hand to their document. Return splits the row,
// Delete at the start merges it into the row above, Up and Down cross into the neighbouring
// row, a click makes the row current and offers the alternatives of the clicked word, a paste
// into a source pane re-splits the text into rows, Select All selects every row; and the text
// another application sent becomes a new document's rows.
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/RowStorageText.h"

#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/LineBreaks.h"
#include "apps/ruvarodevuzi/core/PastedText.h"
#include "apps/ruvarodevuzi/core/RowTextView.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"
#include "apps/ruvarodevuzi/core/ZETemplateWordController.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "translate/client/QKTStyle.h"

#include <QDebug>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>

using platform::PlistArray;
using platform::PlistValue;

namespace {

// A key the note does not carry gives an invalid QVariant, which converts to an empty string, an
// empty map or 0. The handlers below rely on this and do not test for the key.
QVariant info(const ZelkoNotification& note, const char* key) { return note.userInfo.value(QString::fromLatin1(key)); }

int keyCodeOf(const ZelkoNotification& note) {
    // The event travels as a map inside the note's user info, hence the two look-ups; a missing
    // event reads as key code 0.
    return info(note, ZEEventKey).toMap().value(QStringLiteral("keyCode")).toInt();
}

QObject* viewOf(const ZelkoNotification& note) {
    const QVariant v = info(note, ZECurrentViewKey);
    return v.canConvert<QObject*>() ? v.value<QObject*>() : nullptr;
}

using rowtext::replaceText;

// A missing number reads as 0, so a record without a range looks like one of length 0 at the start
// of the text. Callers test the length before they highlight anything.
qint64 intOf(const PlistValue& record, const char* key) { return record.integerAt(key).value_or(0); }


}  // namespace

// --- keys

void MyDocument::keyDown(const ZelkoNotification& note) {
    SentenceArray& rows = sentenceArray();
    switch (keyCodeOf(note)) {
    case zekeys::Return:
    case zekeys::Enter: {
        // Return works on the current line, while the keys below first find the row of the view
        // that sent them.
        if (currentLine() >= rows.count()) return;
        clearAltWord();
        // The split changes the text the translation and its word records belong to. The records
        // hold offsets into the old text and would point at the wrong words, so they are emptied
        // in place, through the reference.
        rows.setStatusAtIndex(currentLine(), false);
        rows.postInfoAtIndex(currentLine()).clear();
        // The note carries the text for the new row, which is inserted directly below the current
        // one. That is why the current line then goes up by one: it follows the text to the new
        // row.
        newSentence(info(note, ZECopyStringKey).toString(), currentLine(), 0);
        resizeView();
        setCurrentLine(currentLine() + 1);
        if (QObject* source = rows.srcViewAtIndex(currentLine())) setMakeFirstResponder(source);
        return;
    }
    case zekeys::Delete: {
        const unsigned r = rows.indexOfView(viewOf(note));
        if (r == kZENotFound) return;
        setCurrentLine(r);
        // The first row has none above to merge into. It has still been made the current line by
        // then.
        if (r == 0) return;
        // The rows are remembered before the merge, while they still hold the state to go back to.
        rememberRows();
        delSentence(info(note, ZECurrentStringKey).toString(), r);
        return;
    }
    case zekeys::Up: {
        const unsigned r = rows.indexOfView(viewOf(note));
        if (r == kZENotFound) return;
        setCurrentLine(r);
        // At the first row the key only makes that row current. The test also keeps r - 1 from
        // wrapping round, since r is unsigned.
        if (r == 0) return;
        setCurrentLine(r - 1);
        // The crossing always ends in the source pane, whichever pane the key was pressed in.
        QObject* source = rows.srcViewAtIndex(currentLine());
        if (!source) return;
        setMakeFirstResponder(source);
        if (ZERowTextView* view = ZERowTextView::of(source))
            view->setSelectedLastLineBreak(info(note, ZECursorLocationKey).toLongLong());
        return;
    }
    case zekeys::Down: {
        const unsigned r = rows.indexOfView(viewOf(note));
        if (r == kZENotFound) return;
        setCurrentLine(r);
        // Written as r + 1 because the numbers are unsigned: with 3 rows, r = 2 gives 3 >= 3 and
        // the key stays in the row, and no subtraction can wrap at a count of 0.
        if (r + 1 >= rows.count()) return;
        setCurrentLine(r + 1);
        QObject* source = rows.srcViewAtIndex(currentLine());
        if (!source) return;
        setMakeFirstResponder(source);
        if (ZERowTextView* view = ZERowTextView::of(source))
            view->setSelectedFirstLineBreak(info(note, ZECursorLocationKey).toLongLong());
        return;
    }
    default:
        return;
    }
}

// --- clicks

void MyDocument::doubleClick(const ZelkoNotification&) {
    // The first click made its view the responder the look-up reads.
    doLookupWord();
}

// A click moves the current line, recolours if need be, and then runs through the kinds of row in
// a fixed order: untranslated, case translation, tma, and last a row with word records. The
// earlier kinds return before any word is looked up, so a new kind must be placed before
// offerAlternatives().
void MyDocument::mouseDown(const ZelkoNotification& note) {
    SentenceArray& rows = sentenceArray();
    const ZEPrefController& prefs = app_.prefController();
    const bool currentOnly = prefs.sourceType() == 2;
    clearLineClick();
    // In this mode just the current row carries word colours. The row being left goes back to the
    // normal colour here, before setCurrentLine() below replaces the number that still points to
    // it.
    if (currentOnly && currentLine() < rows.count()) {
        for (QTextDocument* storage : {rows.srcStorageAtIndex(currentLine()), rows.dstStorageAtIndex(currentLine())}) {
            QTextCharFormat format;
            format.setForeground(prefs.normalColor());
            QTextCursor cursor(storage);
            cursor.select(QTextCursor::Document);
            // Merging changes the foreground and leaves the font as it is; colorStorage() on the
            // other hand sets a complete format.
            cursor.mergeCharFormat(format);
        }
    }
    QObject* v = viewOf(note);
    // Remembered before the row is looked up. toolSelection() later gives the focus back to this
    // view, after checking that it is a row text view.
    rows_.setPreResponder(v);
    const unsigned r = rows.indexOfView(v);
    if (r == kZENotFound) return;
    setCurrentLine(r);
    if (currentOnly) colorStorage(r);
    clearAltWordSrcDst(r);

    ZEAltWordController& drawer = altWordController();
    if (!rows.statusAtIndex(r)) {
        drawer.setHiddenAll(true);
        return;
    }
    if (rows.caseTransAtIndex(r)) {
        drawer.setHiddenAll(false);
        return;
    }
    if (const std::optional<PlistValue> tma = rows.tmaTransAtIndex(r)) {
        drawer.setTMA(int(tma->integer()));
        drawer.open();
        return;
    }
    // Word records have offsets for the source and the result pane only, so a click in another
    // pane of the row has no word to offer.
    if (v != rows.srcViewAtIndex(r) && v != rows.dstViewAtIndex(r)) {
        drawer.setHiddenAll(true);
        return;
    }
    const ClickedWord word = offerAlternatives(r, v);
    // The drawer is reloaded after offerAlternatives() has handed it the entries of the clicked
    // word; the other way round it would show what it held before.
    drawer.reloadData();
    const bool sourcePane = v == rows.srcViewAtIndex(r);
    QObject* other = sourcePane ? rows.dstViewAtIndex(r) : rows.srcViewAtIndex(r);
    // Both ranges must have a length: a word without a counterpart in the other pane is
    // highlighted in neither.
    if (word.found && word.len > 0 && word.otherLen > 0) {
        if (ZERowTextView* view = ZERowTextView::of(v)) view->setWordHighlight(word.ptr, word.len, prefs.alternateColor());
        if (ZERowTextView* view = ZERowTextView::of(other))
            view->setWordHighlight(word.otherPtr, word.otherLen, prefs.alternateColor());
    }
    const bool noWords = rows.postInfoAtIndex(r).empty();
    QTextDocument* clicked = sourcePane ? rows.srcStorageAtIndex(r) : rows.dstStorageAtIndex(r);
    // In a template document the template words take the place of the drawer, so this branch ends
    // here whether or not a word was found. A click beside the words clears the template word.
    if (templateDocumentFlag()) {
        ZETemplateWordController& templates = templateWordController();
        if (word.len > 0 && word.otherLen > 0) templates.setOriginalTemplateWord(textAt(clicked, word.ptr, word.len));
        if (word.found && !noWords) templates.open();
        else templates.cleartemplateWord();
        return;
    }
    if (!word.found || noWords) {
        drawer.setOriginalWord(QString());
        return;
    }
    // The drawer's original word is taken from the source text whichever pane was clicked. After a
    // click in the result pane, ptr and len come from rPtr and rLen, so the source range is in
    // otherPtr and otherLen.
    const qint64 sourcePtr = sourcePane ? word.ptr : word.otherPtr;
    const qint64 sourceLen = sourcePane ? word.len : word.otherLen;
    drawer.setOriginalWord(textAt(rows.srcStorageAtIndex(r), sourcePtr, sourceLen));
    // With the preference off the drawer is filled all the same, but this click does not open it.
    if (prefs.openAltWordDrawer()) {
        emit toolsCloseRequested();
        drawer.open();
    }
}

QString MyDocument::textAt(QTextDocument* text, qint64 ptr, qint64 len) {
    const QString plain = text ? text->toPlainText() : QString();
    if (ptr < 0 || ptr > plain.size()) return {};
    // The range is cut to the text. In a text of 6 characters, ptr 4 with len 5 gives the last 2;
    // a negative len counts as 0, and ptr 6 gives an empty string.
    return plain.mid(ptr, std::min<qint64>(std::max<qint64>(len, 0), plain.size() - ptr));
}

// Finds the first record whose range holds the insertion point and hands its alternatives to the
// drawer and to both panes. The returned word has the range in the clicked pane as ptr and len and
// its partner in the other pane as otherPtr and otherLen; found stays false when nothing matches.
MyDocument::ClickedWord MyDocument::offerAlternatives(unsigned row, QObject* v) {
    SentenceArray& rows = sentenceArray();
    ClickedWord word;
    ZERowTextView* view = ZERowTextView::of(v);
    if (!view) return word;
    const char *ptrKey = nullptr, *lenKey = nullptr, *otherPtr = nullptr, *otherLen = nullptr;
    if (v == rows.srcViewAtIndex(row)) {
        ptrKey = "sPtr", lenKey = "sLen", otherPtr = "rPtr", otherLen = "rLen";
    } else if (v == rows.dstViewAtIndex(row)) {
        ptrKey = "rPtr", lenKey = "rLen", otherPtr = "sPtr", otherLen = "sLen";
    } else {
        return word;
    }
    const qint64 p = view->selectionStart();
    const PlistArray& records = rows.postInfoAtIndex(row);
    const bool english = rows.directionAtIndex(row);
    ZEAltWordController& drawer = altWordController();
    for (size_t i = 0; i < records.size(); ++i) {
        const PlistValue& record = records[i];
        const qint64 ptr = intOf(record, ptrKey), len = intOf(record, lenKey);
        // Both ends belong to the word: a record at 3 with length 2 answers to positions 3, 4 and
        // 5. Where two words touch at 5, the one earlier in the records wins, because the loop
        // stops at the first match.
        if (p < ptr || p > ptr + len) continue;
        word.found = true;
        word.position = int(i);
        word.ptr = ptr, word.len = len;
        word.otherPtr = intOf(record, otherPtr), word.otherLen = intOf(record, otherLen);
        // Kept in the document as the number of the record last clicked. A click that meets no
        // record leaves the former number standing.
        postInfoCurrentNumber_ = int(i);
        const PlistArray* alternatives = record.arrayAt("AltInf");
        if (!alternatives || alternatives->empty()) {
            // The word in use is the one entry, except for an English word of the kind of
            // dictionary that offers none.
            const qint64 id = intOf(record, "dID");
            if (english && translate::QKTStyle::ejDictType(int(id)) == 5) break;
            // The word in use is read from the result text, not from the record. Its entry gets
            // index -1, since it has no place in an AltInf list.
            const QString inUse = textAt(rows.dstStorageAtIndex(row), intOf(record, "rPtr"), intOf(record, "rLen"));
            drawer.addAltInfo(PlistValue(platform::PlistDict{{"Wd", inUse.toStdString()}, {"mID", std::int64_t(id)}}),
                              english, -1);
            break;
        }
        for (size_t j = 0; j < alternatives->size(); ++j) {
            const PlistValue& alt = (*alternatives)[j];
            // Skipped entries keep their number: if entry 0 is left out, the next is still passed
            // on as 1, so j stays an index into AltInf.
            if (!english && intOf(alt, "mID") == translate::dtMissWord) continue;
            const QString text = QString::fromStdString(alt.stringAt("Wd").value_or(std::string()));
            // Both panes get the same words under the same numbers, whichever of them was clicked.
            for (ZEPane pane : {ZEPane::Source, ZEPane::Result})
                if (ZERowTextView* target = ZERowTextView::of(rows.viewAtIndex(row, pane)))
                    target->addAltWord(text, int(j));
            drawer.addAltInfo(alt, english, int(j));
        }
        break;
    }
    return word;
}

void MyDocument::selectAll(const ZelkoNotification&) { selectAllSentence(); }

// --- paste and text from another application

std::optional<QStringList> MyDocument::splitBlocksForRows(const QString& text, const char* readError) {
    // Each paragraph or line of a letter is split on its own, so that its last sentence ends a
    // row; the line breaks inside a paragraph only wrapped it.
    QStringList sentences;
    for (const QString& block : pastedBlocks(text)) {
        const std::optional<QStringList> split = splitForRows(block, readError);
        // One block that fails gives up the whole text. The callers change their rows only after a
        // complete split, so no half of a paste gets in.
        if (!split) return std::nullopt;
        sentences += *split;
    }
    return sentences;
}

std::optional<QStringList> MyDocument::splitForRows(const QString& text, const char* readError) {
    ZEEngineBridge& engines = bridge();
    // Held until the return, over both engine steps: they work through a result file that must not
    // be used by another run in between.
    auto lock = engines.lockResultFile();
    // Emptied before the split so that results left from earlier work do not mix with it, and
    // again after a split that succeeded.
    engines.clearServerArray();
    int direction = ZEEngineBridge::Unknown;
    // The direction is judged for each block passed in, so a paste may mix paragraphs of different
    // languages. A negative style index, meaning no style is chosen, counts as style 0.
    if (!engines.judgeEngine(text, direction, QString::number(std::max(styleIndex(), 0)))) {
        qWarning("judgeEngine error");
        return std::nullopt;
    }
    std::optional<QStringList> sentences = rowtext::splitSentences(engines, direction, readError);
    if (sentences) engines.clearServerArray();
    return sentences;
}

// The first sentence replaces the current row's text and the others are inserted below it in
// order. The result is the number of the last row filled: from row 2, three sentences fill rows 2,
// 3 and 4 and give 4. The current line is not moved; with no sentences, or no current row, nothing
// changes.
unsigned MyDocument::fillRows(const QStringList& sentences) {
    SentenceArray& rows = sentenceArray();
    if (sentences.isEmpty() || currentLine() >= rows.count()) return currentLine();
    const ZEPrefController& prefs = app_.prefController();
    replaceText(rows.srcStorageAtIndex(currentLine()), sentences.front(), prefs.sentenceFont(), prefs.normalColor());
    rows.setJudgeAtIndex(currentLine(), false);
    // The new rows' heights come from the lines their text takes in a source pane's width.
    double width = 0;
    // Without a row area or a source view the width stays 0, and each new row is then counted as
    // one line.
    if (rows_.rowArea())
        if (QObject* source = rows.srcViewAtIndex(currentLine())) width = rows_.rowArea()->frameOfView(source).width();
    QTextDocument measure;
    measure.setDefaultFont(prefs.sentenceFont());
    // QTextDocument has a margin of its own by default, which would narrow the lines and make the
    // count too high.
    measure.setDocumentMargin(0);
    if (width > 0) measure.setTextWidth(width);
    for (qsizetype k = 1; k < sentences.size(); ++k) {
        measure.setPlainText(sentences[k]);
        const unsigned lines = width > 0 ? countLineBreaks(measure) : 1;
        // For k = 1 this is the current row itself, for k = 2 the row just inserted, so the
        // sentences keep their order.
        const unsigned after = currentLine() + unsigned(k) - 1;
        newSentence(sentences[k], after, lines);
        // The flag goes to the row above the new one. With three sentences from row 2, rows 2 and
        // 3 get true, and row 4 keeps what newSentence() gave it.
        rows.setJudgeAtIndex(after, true);
    }
    return currentLine() + unsigned(sentences.size()) - 1;
}

void MyDocument::paste(const ZelkoNotification& note) {
    SentenceArray& rows = sentenceArray();
    if (currentLine() >= rows.count()) return;
    status_.set(app_.localizedString(QStringLiteral("Status Paste")));
    const int style = std::max(styleIndex(), 0);
    bridge().setEnvironment(style);
    QString text = rows.srcStorageAtIndex(currentLine())->toPlainText();
    // Location and length come from the note and are fitted to the stored text, first the one and
    // then the other: in 10 characters, location 8 and length 5 become 8 and 2. The paste replaces
    // that range, and the whole text of the row is split anew, not just the pasted part.
    const qsizetype at = std::clamp<qsizetype>(info(note, ZESelectLocationKey).toLongLong(), 0, text.size());
    const qsizetype length = std::clamp<qsizetype>(info(note, ZESelectLengthKey).toLongLong(), 0, text.size() - at);
    text.replace(at, length, info(note, ZEPasteStringKey).toString());

    // The former value is put back on every way out instead of false, so a paste inside a run that
    // has already set the flag does not clear it.
    const bool wasApplying = std::exchange(applyingRun_, true);
    const std::optional<QStringList> sentences = splitBlocksForRows(text, "read error 1:%1");
    if (!sentences) {
        applyingRun_ = wasApplying;
        status_.set(app_.localizedString(QStringLiteral("Status Idle")));
        return;
    }
    // Comes after the split, so a paste that failed remembers nothing, and before fillRows(),
    // which overwrites the current row.
    rememberRows();
    const unsigned last = fillRows(*sentences);
    emit windowResizeRequested();
    // The trailing empty row takes the insertion point.
    newSentence(QString(), last, 0);
    resizeView();
    setCurrentLine(last + 1);
    if (QObject* source = rows.srcViewAtIndex(currentLine())) setMakeFirstResponder(source);
    applyingRun_ = wasApplying;
    updateChangeCount();
    status_.set(app_.localizedString(QStringLiteral("Status Idle")));
}

void MyDocument::cachePaste() {
    // The request is used once, whatever becomes of it. It is taken before the module is
    // asked anything: while the editor waits for the module it serves other events, and the
    // next text sent must not take this document's place.
    const std::optional<QString> file = app_.takeCacheFileZeTS();
    const int style = std::max(styleIndex(), 0);
    bridge().setEnvironment(style);
    if (!file) return;
    const QString text = ZelkoCommonModule::readTextOfFile(*file);
    // Null stands for a file that could not be read. A file that is merely empty gives an empty
    // string that is not null, and goes on.
    if (text.isNull()) {
        qWarning().noquote() << QStringLiteral("read error 12:%1").arg(*file);
        return;
    }
    const bool wasApplying = std::exchange(applyingRun_, true);
    const std::optional<QStringList> sentences = splitBlocksForRows(text, "read error 13:%1");
    if (sentences) {
        fillRows(*sentences);
        resizeView();
    }
    applyingRun_ = wasApplying;
    // The test is repeated here so that the flag above is put back after a failed split too. Only
    // text that did become rows is counted as a change and translated.
    if (!sentences) return;
    updateChangeCount();
    // Unlike a paste, sent text is translated at once, and no empty row is added below it.
    allTranslation(0);
}
