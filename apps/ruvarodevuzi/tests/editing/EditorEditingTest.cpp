// Row editing in a document window: the keys a source pane hands to its document (Return
// splits, Delete at the start merges, Up and Down cross rows, nothing while an input method
// composes), Select All, word clicks with their alternatives, and pastes re-split into rows
// through the engine bridge.
#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "framework/panels/views/PanelViews.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextDocument>

using namespace editortest;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

class EditorEditingTest : public EngineWindowTest {
protected:
    MyDocument& open(const QStringList& sources) {
        window_ = &openWindow(sources);
        MyDocument& doc = window_->document();
        doc.updateChangeCount(false);
        return doc;
    }
    QStringList sources() const {
        QStringList list;
        const SentenceArray& rows = window_->document().sentenceArray();
        for (unsigned i = 0; i < rows.count(); ++i) list << rows.srcStorageAtIndex(i)->toPlainText();
        return list;
    }
    // Focuses the row's pane with the insertion point (or selection) given.
    ZETextView* focus(unsigned row, int at, int length = 0, ZEPane pane = ZEPane::Source) {
        ZETextView* v = window_->viewAt(row, pane);
        v->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        window_->document().setCurrentLine(row);
        QTextCursor c = v->textCursor();
        c.setPosition(at);
        c.setPosition(at + length, QTextCursor::KeepAnchor);
        v->setTextCursor(c);
        return v;
    }
    static void key(QWidget* v, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(v, &press);
    }
    ZETextView* focused() const { return qobject_cast<ZETextView*>(QApplication::focusWidget()); }
    QPointer<DocumentWindow> window_;
};

TEST_F(EditorEditingTest, ReturnSplitsTheRowAtTheInsertionPoint) {
    MyDocument& doc = open({"The patient had fever. It resolved.", "Rest."});
    doc.sentenceArray().setStatusAtIndex(0, true);
    doc.sentenceArray().postInfoAtIndex(0).push_back(PlistValue(PlistDict{}));
    key(focus(0, 23), Qt::Key_Return);
    EXPECT_EQ(sources(), QStringList({"The patient had fever. ", "It resolved.", "Rest."}));
    EXPECT_FALSE(doc.sentenceArray().statusAtIndex(0));
    EXPECT_TRUE(doc.sentenceArray().postInfoAtIndex(0).empty());
    EXPECT_EQ(doc.currentLine(), 1u);
    EXPECT_EQ(focused(), window_->viewAt(1, ZEPane::Source));
    EXPECT_TRUE(doc.isDocumentEdited());

    // At the end of a row (Enter alike): an empty row below; a selection is deleted first.
    key(focus(2, 5), Qt::Key_Enter);
    EXPECT_EQ(sources(), QStringList({"The patient had fever. ", "It resolved.", "Rest.", ""}));
    key(focus(1, 2, 9), Qt::Key_Return);
    EXPECT_EQ(sources(), QStringList({"The patient had fever. ", "It", ".", "Rest.", ""}));

    // The translation pane edits as usual: no split.
    ZETextView* result = focus(0, 0, 0, ZEPane::Result);
    key(result, Qt::Key_Return);
    EXPECT_EQ(doc.sentenceArray().count(), 5u);
}

TEST_F(EditorEditingTest, NothingIsHandedOverWhileAnInputMethodComposes) {
    MyDocument& doc = open({"Fever. Chills."});
    ZETextView* v = focus(0, 7);
    QInputMethodEvent composing(QStringLiteral("か"), {});
    QApplication::sendEvent(v, &composing);
    ASSERT_TRUE(v->hasMarkedText());
    key(v, Qt::Key_Return);
    key(v, Qt::Key_Backspace);
    EXPECT_EQ(doc.sentenceArray().count(), 1u);
    // Once committed, Return splits again.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(v, &commit);
    EXPECT_FALSE(v->hasMarkedText());
    key(v, Qt::Key_Return);
    EXPECT_EQ(doc.sentenceArray().count(), 2u);
}

TEST_F(EditorEditingTest, DeleteAtTheStartMergesIntoTheRowAbove) {
    MyDocument& doc = open({"r0", "r1", "r2", "r3"});
    key(focus(3, 0), Qt::Key_Backspace);
    EXPECT_EQ(sources(), QStringList({"r0", "r1", "r2r3"}));
    EXPECT_EQ(doc.currentLine(), 2u);
    EXPECT_EQ(focused(), window_->viewAt(2, ZEPane::Source));

    key(focus(0, 0), Qt::Key_Backspace);  // no row above
    EXPECT_EQ(sources(), QStringList({"r0", "r1", "r2r3"}));
    EXPECT_EQ(doc.currentLine(), 0u);

    key(focus(2, 0, 2), Qt::Key_Backspace);  // a selection from 0 merges too, text kept
    EXPECT_EQ(sources(), QStringList({"r0", "r1r2r3"}));
    key(focus(1, 3), Qt::Key_Backspace);  // elsewhere: an ordinary delete
    EXPECT_EQ(sources(), QStringList({"r0", "r12r3"}));
}

TEST_F(EditorEditingTest, UpAndDownCrossRowsKeepingTheColumn) {
    MyDocument& doc = open({"A row of some twenty", "Short", "Third row text"});
    key(focus(0, 12), Qt::Key_Down);
    EXPECT_EQ(doc.currentLine(), 1u);
    ASSERT_EQ(focused(), window_->viewAt(1, ZEPane::Source));
    EXPECT_EQ(focused()->textCursor().position(), 5);

    key(focus(2, 3), Qt::Key_Up);  // from the one line, q = 3: at q + 1
    EXPECT_EQ(doc.currentLine(), 1u);
    EXPECT_EQ(focused()->textCursor().position(), 4);
    key(focus(2, 9), Qt::Key_Up);  // past the line's length: at the end
    EXPECT_EQ(focused()->textCursor().position(), 5);

    // Up from row 0 and Down from the last row only make the row current.
    key(focus(0, 4), Qt::Key_Up);
    EXPECT_EQ(doc.currentLine(), 0u);
    EXPECT_EQ(focused(), window_->viewAt(0, ZEPane::Source));
    EXPECT_EQ(focused()->textCursor().position(), 4);
    key(focus(2, 4), Qt::Key_Down);
    EXPECT_EQ(doc.currentLine(), 2u);
    EXPECT_EQ(focused()->textCursor().position(), 4);
}

TEST_F(EditorEditingTest, SelectAllSelectsRowsNotText) {
    MyDocument& doc = open({"r0", "r1", "r2"});
    ZETextView* v = focus(1, 1);
    key(v, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(doc.lineSelectFlag());
    EXPECT_EQ(doc.lineSelectArray(), QList<unsigned>({0, 1, 2}));
    EXPECT_FALSE(v->textCursor().hasSelection());
}

// A translated English row: "fever" (source 4..9) became the result's 0..3, with alternatives;
// a Japanese row's missing-word alternative is offered nowhere.
PlistValue record(int s, int sl, int r, int rl, std::vector<std::pair<std::string, int>> alternatives) {
    PlistArray alts;
    for (auto& [word, id] : alternatives) alts.push_back(PlistValue(PlistDict{{"Wd", PlistValue(word)}, {"mID", PlistValue(std::int64_t(id))}}));
    return PlistValue(PlistDict{{"sPtr", PlistValue(std::int64_t(s))}, {"sLen", PlistValue(std::int64_t(sl))},
                                {"rPtr", PlistValue(std::int64_t(r))}, {"rLen", PlistValue(std::int64_t(rl))},
                                {"AltInf", PlistValue(std::move(alts))}});
}

QStringList menuWords(ZETextView* v) {
    QStringList words;
    for (QAction* a : v->altMenu()->actions()) words << QStringLiteral("%1:%2").arg(a->text()).arg(a->data().toInt());
    return words;
}

TEST_F(EditorEditingTest, AWordClickOffersItsAlternativesInBothPanes) {
    MyDocument& doc = open({"Has fever now.", "熱がある。"});
    SentenceArray& rows = doc.sentenceArray();
    rows.dstStorageAtIndex(0)->setPlainText(QStringLiteral("熱がある"));
    rows.setStatusAtIndex(0, true);
    rows.postInfoAtIndex(0) = {record(0, 3, 2, 2, {}), record(4, 5, 0, 1, {{"熱", 10}, {"発熱", 20}})};
    rows.dstStorageAtIndex(1)->setPlainText(QStringLiteral("Has fever."));
    rows.setStatusAtIndex(1, true);
    rows.setDirectionAtIndex(1, false);
    rows.postInfoAtIndex(1) = {record(0, 1, 4, 5, {{"fever", 99999}, {"pyrexia", 5}, {"heat", 6}})};

    auto click = [&](unsigned row, ZEPane pane, int at) {
        ZETextView* v = focus(row, at, 0, pane);
        zelkoPostNotification(ZEViewMouseDownNotification, doc.notificationObject(),
                              {{"zeCurrentView", QVariant::fromValue<QObject*>(v)}});
    };
    click(0, ZEPane::Source, 6);
    EXPECT_EQ(doc.postInfoCurrentNumber(), 1);
    EXPECT_EQ(menuWords(window_->viewAt(0, ZEPane::Source)), QStringList({"熱:0", "発熱:1"}));
    EXPECT_EQ(menuWords(window_->viewAt(0, ZEPane::Result)), QStringList({"熱:0", "発熱:1"}));
    click(0, ZEPane::Result, 3);  // the result's "ある": no alternatives; the menus are emptied
    EXPECT_EQ(doc.postInfoCurrentNumber(), 0);
    EXPECT_TRUE(menuWords(window_->viewAt(0, ZEPane::Source)).isEmpty());

    click(1, ZEPane::Source, 0);
    EXPECT_EQ(doc.currentLine(), 1u);
    EXPECT_EQ(menuWords(window_->viewAt(1, ZEPane::Result)), QStringList({"pyrexia:1", "heat:2"}));

    rows.setStatusAtIndex(1, false);  // untranslated: nothing offered
    click(1, ZEPane::Source, 0);
    EXPECT_TRUE(menuWords(window_->viewAt(1, ZEPane::Result)).isEmpty());
}

TEST_F(EditorEditingTest, APasteIsSplitIntoRowsFollowedByAnEmptyRow) {
    MyDocument& doc = open({""});
    QApplication::clipboard()->setText(QStringLiteral("The patient had fever. It resolved quickly.\nHe went home."));
    ZETextView* v = focus(0, 0);
    key(v, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(doc.sentenceArray().count(), 4u) << sources().join('|').toStdString();
    EXPECT_EQ(sources().mid(0, 3).join('|').simplified(),
              QStringLiteral("The patient had fever. | It resolved quickly. | He went home.").simplified().replace(" | ", "|"));
    EXPECT_EQ(sources().value(3), QString());
    const SentenceArray& rows = doc.sentenceArray();
    EXPECT_TRUE(rows.judgeAtIndex(0));
    EXPECT_TRUE(rows.judgeAtIndex(1));
    EXPECT_FALSE(rows.judgeAtIndex(2));
    EXPECT_EQ(doc.currentLine(), 3u);
    EXPECT_EQ(focused(), window_->viewAt(3, ZEPane::Source));
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_EQ(doc.statusText(), controller().localizedString("Status Idle"));

    // Into a result pane the text goes into that pane only.
    ZETextView* result = focus(0, 0, 0, ZEPane::Result);
    QApplication::clipboard()->setText(QStringLiteral("x"));
    key(result, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(result->toPlainText(), QStringLiteral("x"));
    EXPECT_EQ(doc.sentenceArray().count(), 4u);
}

}  // namespace
