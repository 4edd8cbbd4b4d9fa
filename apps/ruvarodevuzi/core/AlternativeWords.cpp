// Alternative words: the drawer of the clicked word's alternatives, the replacement of the
// word by the one chosen (in the drawer or in a pane's menu) with the learning request that
// makes later translations prefer it, and the clearing of what was learned.
#include "apps/ruvarodevuzi/core/MyDocument.h"

#include "apps/ruvarodevuzi/core/RowTextView.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"

#include "framework/services/ZelkoNotificationCenter.h"

#include <QDebug>
#include <QTextCursor>
#include <QTextDocument>

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

void MyDocument::alternateWord() {
    emit toolsCloseRequested();
    altWordController().open();
}

void MyDocument::clearAltWord() { clearAltWordSrcDst(currentLine()); }

void MyDocument::clearAltWordSrcDst(unsigned row) {
    if (row < sentenceArray().count()) {
        for (ZEPane pane : {ZEPane::Source, ZEPane::Result}) {
            if (ZERowTextView* view = ZERowTextView::of(sentenceArray().viewAtIndex(row, pane))) {
                view->clearWordHighlight();
                view->clearAltWord();
            }
        }
    }
    altWordController().clearAltWord();
}

PlistValue* MyDocument::currentWordRecord() {
    if (currentLine() >= sentenceArray().count()) return nullptr;
    PlistArray& records = sentenceArray().postInfoAtIndex(currentLine());
    if (postInfoCurrentNumber_ < 0 || size_t(postInfoCurrentNumber_) >= records.size()) return nullptr;
    return &records[size_t(postInfoCurrentNumber_)];
}

void MyDocument::learn(const PlistValue& request, bool clear, const char* writeError) {
    const int style = std::max(styleIndex(), 0);
    ZEEngineBridge& engines = bridge();
    engines.setEnvironment(style);
    const QString styleID = QString::number(style);
    if (sentenceArray().directionAtIndex(currentLine())) {
        engines.doLearning(request);
        return;
    }
    // The Japanese engine reads the request from the learning file; it is asked all the same
    // when the file could not be written.
    try {
        platform::writePlistFile(engines.learningPath().toStdString(), request);
    } catch (const std::exception&) {
        qWarning().noquote() << QString::fromLatin1(writeError).arg(engines.learningPath());
    }
    engines.learningEngine(false, styleID, clear);
}

void MyDocument::replaceAltWord(const QString& word, int tag) {
    PlistValue* record = currentWordRecord();
    if (!record) return;
    SentenceArray& rows = sentenceArray();
    QTextDocument* result = rows.dstStorageAtIndex(currentLine());
    learn(PlistValue(PlistDict{{"PosInf", *record},
                               {"AltIdx", std::int64_t(tag)},
                               {"Src", rows.srcStorageAtIndex(currentLine())->toPlainText().toStdString()},
                               {"Rst", result->toPlainText().toStdString()}}),
          false, "write error 5:%1");

    // The learning call may have run the event loop: the word is looked up again.
    record = currentWordRecord();
    if (!record) return;
    rememberRows();
    const qint64 length = result->characterCount() - 1;
    const qint64 ptr = std::clamp<qint64>(record->integerAt("rPtr").value_or(0), 0, length);
    const qint64 oldLength = std::clamp<qint64>(record->integerAt("rLen").value_or(0), 0, length - ptr);
    QTextCursor cursor(result);
    cursor.setPosition(int(ptr));
    cursor.setPosition(int(ptr + oldLength), QTextCursor::KeepAnchor);
    const bool wasApplying = std::exchange(applyingRun_, true);
    cursor.insertText(word);
    applyingRun_ = wasApplying;

    const std::int64_t delta = std::int64_t(word.size()) - record->integerAt("rLen").value_or(0);
    const std::uint64_t from = std::uint64_t(record->integerAt("rPtr").value_or(0));
    (*record)["rLen"] = std::int64_t(word.size());
    for (PlistValue& other : rows.postInfoAtIndex(currentLine())) {
        const std::int64_t at = other.integerAt("rPtr").value_or(0);
        if (std::uint64_t(at) > from) other["rPtr"] = at + delta;
    }
    // The user chose the word: a run asks before it replaces the translation.
    rows.setHandAtIndex(currentLine(), true);
    updateChangeCount();
}

void MyDocument::doAltWord(const ZelkoNotification& note) {
    const QVariantMap choice = note.object.toMap();
    replaceAltWord(choice.value(QStringLiteral("Wd")).toString(),
                   choice.value(QString::fromLatin1(ZEAltWordRowTagKey)).toInt());
}

void MyDocument::doAltWordClear(const ZelkoNotification&) {
    const PlistValue* record = currentWordRecord();
    if (!record) return;
    const SentenceArray& rows = sentenceArray();
    learn(PlistValue(PlistDict{{"PosInf", *record},
                               {"AltClear", "CLEAR"},
                               {"Src", rows.srcStorageAtIndex(currentLine())->toPlainText().toStdString()},
                               {"Rst", rows.dstStorageAtIndex(currentLine())->toPlainText().toStdString()}}),
          true, "write error 6:%1");
}
