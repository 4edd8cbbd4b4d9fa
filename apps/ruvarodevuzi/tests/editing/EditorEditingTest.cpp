// Row editing in a document window: the keys a source pane hands to its document (Return
// splits, Delete at the start merges, Up and Down cross rows, nothing while an input method
// composes), Select All, word clicks with their alternatives in the menus and the drawer,
// pastes re-split into rows through the engine bridge, and a text another application sends
// becoming a new document's translated rows.
#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"
#include "apps/ruvarodevuzi/RuvarodevuziEvents.h"

#include "framework/panels/views/PanelViews.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/tests/TestSupport.h"
#include "platform/messaging/EventPort.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/SpinUntil.h"

#include <QClipboard>
#include <QDockWidget>
#include <QFile>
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

// The fixture drives a real document window: open creates it and stores it in window_, focus puts
// the insertion point in a pane, key sends a key press, and sources reads the rows back. The other
// helpers go through window_, so a test calls open before them, except the last test, whose
// windows are made by the document controller.
class EditorEditingTest : public EngineWindowTest {
protected:
    MyDocument& open(const QStringList& sources) {
        window_ = &openWindow(sources);
        MyDocument& doc = window_->document();
        // Clears the changed mark, so that a later isDocumentEdited check reports an edit made by
        // the test and not the filling of the rows.
        doc.updateChangeCount(false);
        return doc;
    }
    // Reads the source storages afresh in row order at each call, so a comparison covers the
    // number of rows as well as their text.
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
        // Focus changes are let through first, and the current line is set after them, so the
        // document and the focused pane agree on the row before a key arrives.
        QCoreApplication::processEvents();
        window_->document().setCurrentLine(row);
        QTextCursor c = v->textCursor();
        // The first setPosition moves anchor and position together, the second the position alone.
        // With at 2 and length 9 the selection runs from 2 to 11; with length 0 it is a plain
        // insertion point.
        c.setPosition(at);
        c.setPosition(at + length, QTextCursor::KeepAnchor);
        // textCursor returns a copy, so the moves above have no effect on the view until the
        // cursor is set back.
        v->setTextCursor(c);
        return v;
    }
    // sendEvent delivers synchronously and does not take ownership, so the event can live on the
    // stack and the effects of its handler can be checked as soon as key returns. No release event
    // follows.
    static void key(QWidget* v, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(v, &press);
    }
    // Gives null when nothing, or a widget of another class, has the focus. Comparing the result
    // is fine then, but a test must check it before calling through it.
    ZETextView* focused() const { return qobject_cast<ZETextView*>(QApplication::focusWidget()); }
    // A QPointer turns null when the window is destroyed, so it does not dangle if the window goes
    // before the fixture.
    QPointer<DocumentWindow> window_;
};

TEST_F(EditorEditingTest, ReturnSplitsTheRowAtTheInsertionPoint) {
    MyDocument& doc = open({"The patient had fever. It resolved.", "Rest."});
    // Row 0 gets a translated status and one info record beforehand, so the checks after the split
    // can see both being reset.
    doc.sentenceArray().setStatusAtIndex(0, true);
    doc.sentenceArray().postInfoAtIndex(0).push_back(PlistValue(PlistDict{}));
    // Position 23 is just after the blank that follows "fever.", so the blank stays at the end of
    // the upper row and the new row begins with "It".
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
    // Positions 2 to 11 of "It resolved." hold " resolved". Deleting them leaves "It.", and the
    // split at 2 then gives "It" and ".".
    key(focus(1, 2, 9), Qt::Key_Return);
    EXPECT_EQ(sources(), QStringList({"The patient had fever. ", "It", ".", "Rest.", ""}));

    // The translation pane edits as usual: no split.
    ZETextView* result = focus(0, 0, 0, ZEPane::Result);
    key(result, Qt::Key_Return);
    EXPECT_EQ(doc.sentenceArray().count(), 5u);
}

// Text under composition belongs to the input method, so Return and Backspace must not reach the
// document as row commands until it is committed. The insertion point at 7, before "Chills.", is a
// place where Return would otherwise split.
TEST_F(EditorEditingTest, NothingIsHandedOverWhileAnInputMethodComposes) {
    MyDocument& doc = open({"Fever. Chills."});
    ZETextView* v = focus(0, 7);
    QInputMethodEvent composing(QStringLiteral("か"), {});
    QApplication::sendEvent(v, &composing);
    // Makes sure the composition really began; without it the unchanged row count below would
    // prove nothing.
    ASSERT_TRUE(v->hasMarkedText());
    key(v, Qt::Key_Return);
    key(v, Qt::Key_Backspace);
    EXPECT_EQ(doc.sentenceArray().count(), 1u);
    // Once committed, Return splits again.
    QInputMethodEvent commit;
    // A commit string with no preedit text ends the composition and inserts the character, so the
    // next Return splits just after it.
    commit.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(v, &commit);
    EXPECT_FALSE(v->hasMarkedText());
    key(v, Qt::Key_Return);
    EXPECT_EQ(doc.sentenceArray().count(), 2u);
}

// Merging joins the row to the end of the one above, which becomes the current row and takes the
// focus. The steps build on each other, so row numbers in later calls refer to the already merged
// list.
TEST_F(EditorEditingTest, DeleteAtTheStartMergesIntoTheRowAbove) {
    MyDocument& doc = open({"r0", "r1", "r2", "r3"});
    key(focus(3, 0), Qt::Key_Backspace);
    EXPECT_EQ(sources(), QStringList({"r0", "r1", "r2r3"}));
    EXPECT_EQ(doc.currentLine(), 2u);
    EXPECT_EQ(focused(), window_->viewAt(2, ZEPane::Source));

    key(focus(0, 0), Qt::Key_Backspace);  // no row above
    EXPECT_EQ(sources(), QStringList({"r0", "r1", "r2r3"}));
    EXPECT_EQ(doc.currentLine(), 0u);

    // The selection covers "r2" in "r2r3". Since it starts at 0, the key joins the rows and
    // deletes nothing, giving "r1r2r3".
    key(focus(2, 0, 2), Qt::Key_Backspace);  // a selection from 0 merges too, text kept
    EXPECT_EQ(sources(), QStringList({"r0", "r1r2r3"}));
    // At 3 in "r1r2r3" the character before the insertion point is the second "r", so "r12r3" is
    // left and the row count stays at two.
    key(focus(1, 3), Qt::Key_Backspace);  // elsewhere: an ordinary delete
    EXPECT_EQ(sources(), QStringList({"r0", "r12r3"}));
}

TEST_F(EditorEditingTest, UpAndDownCrossRowsKeepingTheColumn) {
    MyDocument& doc = open({"A row of some twenty", "Short", "Third row text"});
    // Column 12 does not exist in "Short", so the insertion point stops at its end, 5.
    key(focus(0, 12), Qt::Key_Down);
    EXPECT_EQ(doc.currentLine(), 1u);
    // A fatal check, because the next line calls through focused, which may be null.
    ASSERT_EQ(focused(), window_->viewAt(1, ZEPane::Source));
    EXPECT_EQ(focused()->textCursor().position(), 5);

    key(focus(2, 3), Qt::Key_Up);  // from the one line, column 3: at column 3
    EXPECT_EQ(doc.currentLine(), 1u);
    EXPECT_EQ(focused()->textCursor().position(), 3);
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

// The command turns into a selection of row indexes held by the document, 0 to 2 here, and the
// pane that received the key keeps its text unselected.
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
    // The source and result spans are each a start and a length in characters. With no
    // alternatives given, the record still carries an AltInf array, an empty one.
    return PlistValue(PlistDict{{"sPtr", PlistValue(std::int64_t(s))}, {"sLen", PlistValue(std::int64_t(sl))},
                                {"rPtr", PlistValue(std::int64_t(r))}, {"rLen", PlistValue(std::int64_t(rl))},
                                {"AltInf", PlistValue(std::move(alts))}});
}

// Lists each menu entry as its text and the number in its data, such as "発熱:1". That number is the
// place of the alternative in its record, counted from 0, and not its mID, which is 20 for this
// word.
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
    // Two spans tie the texts together: "Has" at 0..3 to "ある" at 2..4, and "fever" at 4..9 to "熱"
    // at 0..1. A click inside a span on either side leads to the same record.
    rows.postInfoAtIndex(0) = {record(0, 3, 2, 2, {}), record(4, 5, 0, 1, {{"熱", 10}, {"発熱", 20}})};
    rows.dstStorageAtIndex(1)->setPlainText(QStringLiteral("Has fever."));
    rows.setStatusAtIndex(1, true);
    rows.setDirectionAtIndex(1, false);
    rows.postInfoAtIndex(1) = {record(0, 1, 4, 5, {{"fever", 99999}, {"pyrexia", 5}, {"heat", 6}})};

    auto click = [&](unsigned row, ZEPane pane, int at) {
        // The notification names just the view, so the click position has to be in place as the
        // insertion point before it is posted.
        ZETextView* v = focus(row, at, 0, pane);
        zelkoPostNotification(ZEViewMouseDownNotification, doc.notificationObject(),
                              {{"zeCurrentView", QVariant::fromValue<QObject*>(v)}});
    };
    // Position 6 falls in 4..9, hence record 1. Both panes of the row get the same menu, whichever
    // was clicked.
    click(0, ZEPane::Source, 6);
    EXPECT_EQ(doc.postInfoCurrentNumber(), 1);
    EXPECT_EQ(menuWords(window_->viewAt(0, ZEPane::Source)), QStringList({"熱:0", "発熱:1"}));
    EXPECT_EQ(menuWords(window_->viewAt(0, ZEPane::Result)), QStringList({"熱:0", "発熱:1"}));
    click(0, ZEPane::Result, 3);  // the result's "ある": no alternatives; the menus are emptied
    EXPECT_EQ(doc.postInfoCurrentNumber(), 0);
    EXPECT_TRUE(menuWords(window_->viewAt(0, ZEPane::Source)).isEmpty());

    click(1, ZEPane::Source, 0);
    EXPECT_EQ(doc.currentLine(), 1u);
    // The record holds three alternatives and the first is left out, yet the others keep the
    // numbers 1 and 2. Renumbering them from 0 would make a chosen entry point at the wrong
    // alternative.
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
    // Three sentences and the empty row make four. The check is fatal because the ones below index
    // these rows, and on failure it prints the rows found.
    ASSERT_EQ(doc.sentenceArray().count(), 4u) << sources().join('|').toStdString();
    // simplified collapses runs of white space, but a blank beside a "|" would survive and fail
    // the comparison. Pasted rows thus end without the trailing blank that a split by Return
    // keeps.
    EXPECT_EQ(sources().mid(0, 3).join('|').simplified(),
              QStringLiteral("The patient had fever. | It resolved quickly. | He went home.").simplified().replace(" | ", "|"));
    EXPECT_EQ(sources().value(3), QString());
    const SentenceArray& rows = doc.sentenceArray();
    EXPECT_TRUE(rows.judgeAtIndex(0));
    EXPECT_TRUE(rows.judgeAtIndex(1));
    EXPECT_FALSE(rows.judgeAtIndex(2));
    // The empty last row becomes current and focused, so typing goes on below the pasted text.
    EXPECT_EQ(doc.currentLine(), 3u);
    EXPECT_EQ(focused(), window_->viewAt(3, ZEPane::Source));
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_EQ(doc.status().text(), controller().localizedString("Status Idle"));

    // Into a result pane the text goes into that pane only.
    ZETextView* result = focus(0, 0, 0, ZEPane::Result);
    QApplication::clipboard()->setText(QStringLiteral("x"));
    key(result, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(result->toPlainText(), QStringLiteral("x"));
    EXPECT_EQ(doc.sentenceArray().count(), 4u);
}

TEST_F(EditorEditingTest, AWordClickSetsTheAlternativeWordDrawerByRowAndPane) {
    MyDocument& doc = open({"Has fever now.", "Case row.", "Memory row.", "Not yet."});
    SentenceArray& rows = doc.sentenceArray();
    rows.dstStorageAtIndex(0)->setPlainText(QStringLiteral("熱がある"));
    rows.setStatusAtIndex(0, true);
    PlistValue proper = record(10, 3, 3, 1, {});
    proper["dID"] = PlistValue(std::int64_t(30001));  // a kind of dictionary that offers nothing
    // The third record ties "now" at 10..13 to the result's last character and carries the
    // dictionary number set above.
    rows.postInfoAtIndex(0) = {record(0, 3, 2, 2, {}), record(4, 5, 0, 1, {{"熱", 10}, {"発熱", 20}}), proper};
    // Rows 1 and 2 count as translated but have no info records; the marks set next tell where
    // their translations came from. Row 3 stays untranslated.
    for (unsigned r : {1u, 2u}) rows.setStatusAtIndex(r, true);
    rows.setCaseTransAtIndex(1, true);
    rows.setTMATransAtIndex(2, PlistValue(std::int64_t(92)));
    ZEAltWordController& drawer = doc.altWordController();
    auto click = [&](unsigned row, ZEPane pane, int at) {
        ZETextView* v = focus(row, at, 0, pane);
        zelkoPostNotification(ZEViewMouseDownNotification, doc.notificationObject(),
                              {{"zeCurrentView", QVariant::fromValue<QObject*>(v)}});
    };
    // Returns the text of the first highlight, or an empty string when there is none, since front
    // must not be called on an empty list.
    auto highlighted = [&](unsigned row, ZEPane pane) {
        const QList<QTextEdit::ExtraSelection> marks = window_->viewAt(row, pane)->extraSelections();
        return marks.isEmpty() ? QString() : marks.front().cursor.selectedText();
    };

    // A word with alternatives: both offered, the word shown, both panes highlight it, and the
    // drawer takes the tools drawer's place.
    window_->setToolsDrawerOpen(true);
    click(0, ZEPane::Source, 6);
    ASSERT_EQ(drawer.numberOfRows(), 2);
    EXPECT_EQ(drawer.objectValue(1, ZEAltWordController::WordColumn).text, QStringLiteral("発熱"));
    EXPECT_EQ(drawer.display().originalWord, QStringLiteral("fever"));
    EXPECT_FALSE(drawer.display().tableHidden);
    EXPECT_TRUE(drawer.display().messageHidden);
    EXPECT_EQ(highlighted(0, ZEPane::Source), QStringLiteral("fever"));
    EXPECT_EQ(highlighted(0, ZEPane::Result), QStringLiteral("熱"));
    EXPECT_EQ(drawer.state(), ZEDrawerModel::Open);
    EXPECT_FALSE(window_->toolsDrawerOpen());

    // A word without alternatives offers itself, which changes nothing when chosen.
    click(0, ZEPane::Result, 3);
    ASSERT_EQ(drawer.numberOfRows(), 1);
    EXPECT_EQ(drawer.objectValue(0, ZEAltWordController::WordColumn).text, QStringLiteral("ある"));
    EXPECT_EQ(drawer.display().originalWord, QStringLiteral("Has"));
    // The one entry is "ある" itself, so replacing the word with it leaves the result as it was.
    drawer.replaceAltWord(0);
    EXPECT_EQ(rows.dstStorageAtIndex(0)->toPlainText(), QStringLiteral("熱がある"));
    // ... except an English word of the kind of dictionary that offers none.
    click(0, ZEPane::Source, 11);
    EXPECT_EQ(drawer.numberOfRows(), 0);
    EXPECT_TRUE(drawer.display().tableHidden);
    EXPECT_EQ(drawer.display().originalWord, QStringLiteral("now"));

    // By row and pane: what the drawer shows instead.
    const struct {
        unsigned row;
        ZEPane pane;
        bool messageHidden;
        QString title;
    } cases[] = {
        {3, ZEPane::Source, true, localized("ALT Title")},        // not translated
        {1, ZEPane::Source, false, localized("ALT Title")},       // from the example cases
        {2, ZEPane::Result, false, localized("TMA Title")},       // from a translation memory
        {0, ZEPane::Confirmation, true, localized("ALT Title")},  // the confirmation pane
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The drawer is closed before each click, so its state afterwards shows whether this click
        // opened it. Of the four cases, the translation memory row alone does.
        drawer.close();
        click(c.row, c.pane, 0);
        EXPECT_EQ(drawer.numberOfRows(), 0);
        EXPECT_TRUE(drawer.display().tableHidden);
        EXPECT_EQ(drawer.display().messageHidden, c.messageHidden);
        EXPECT_EQ(drawer.display().title, c.title);
        EXPECT_EQ(drawer.state() == ZEDrawerModel::Open, c.row == 2);
        // Row 0 still has "now" highlighted when the loop starts, so the first pass shows that a
        // click in another row removes the mark.
        EXPECT_TRUE(highlighted(0, ZEPane::Source).isEmpty());
    }
    // The last case hides the message, yet its text is still there: hiding and emptying are
    // separate.
    EXPECT_TRUE(drawer.display().message.isEmpty() == false);
}

TEST_F(EditorEditingTest, ATextFromAnotherApplicationBecomesATranslatedDocument) {
    // The editor's event port in this process, and new documents in windows.
    messaging::EventPort port(messaging::fourCC("mTE8"), messaging::typeApplication, QStringLiteral("Ruvarodevuzi"));
    ASSERT_TRUE(port.isOpen()) << port.errorString().toStdString();
    installRuvarodevuziEvents(port, controller());
    // Documents made on request get a shown window that is also entered in windows_. The maker
    // returns the address of a document reached through its window, so the window has to outlive
    // the use of that pointer.
    controller().documentController().setMaker([this] {
        auto* w = new DocumentWindow(controller());
        windows_.append(w);
        w->show();
        w->windowDidResize();
        return &w->document();
    });
    // The event carries a bare file name, and the text is looked up in the cache folder, so the
    // file is written there. mkpath also succeeds when the folder already exists.
    const QString cache = zelkoPathCacheFolderURL();
    QDir().mkpath(cache);
    QFile text(cache + "/sent.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("The patient complained of fever.\nHis blood pressure remained stable.");
    // Closing flushes the buffered text, which must be on disk before the event makes the
    // application read it.
    text.close();

    QProcess send;
    // A separate program sends the event. start returns at once, and the event is handled in this
    // process while spinUntil runs.
    send.start(testpeers::sendProgram(), {"--no-reply", "mTE8", "misc", "zeTS", "sent.txt"});
    MyDocument* doc = nullptr;
    // Polled until the newest document has no run in progress and each of its rows is translated.
    // It also stores that document in doc, so doc is not null once the wait has succeeded.
    auto translated = [&] {
        const QList<MyDocument*> documents = controller().documentController().documents();
        doc = documents.isEmpty() ? nullptr : documents.back();
        if (!doc || doc->threadFlag() || doc->runs().workerRunning()) return false;
        const SentenceArray& rows = doc->sentenceArray();
        for (unsigned r = 0; r < rows.count(); ++r)
            if (!rows.statusAtIndex(r)) return false;
        return true;
    };
    ASSERT_TRUE(testsupport::spinUntil(translated, 90000));
    send.waitForFinished(30000);
    const SentenceArray& rows = doc->sentenceArray();
    ASSERT_EQ(rows.count(), 2u);
    EXPECT_EQ(rows.srcStorageAtIndex(0)->toPlainText().trimmed(), QStringLiteral("The patient complained of fever."));
    EXPECT_EQ(rows.srcStorageAtIndex(1)->toPlainText().trimmed(), QStringLiteral("His blood pressure remained stable."));
    for (unsigned r = 0; r < 2; ++r) EXPECT_FALSE(rows.dstStorageAtIndex(r)->toPlainText().isEmpty()) << r;
    EXPECT_TRUE(doc->isDocumentEdited());
    EXPECT_FALSE(controller().cacheFileZeTS());  // used once
    // The run's dictionary information went to the alternative-word drawer.
    ASSERT_TRUE(doc->altWordController().dictInfoEJ());
    EXPECT_FALSE(doc->altWordController().dictInfoEJ()->dict().empty());

    // A file that is not there: an empty document, nothing translated, the name logged.
    CapturedLog log;
    QProcess again;
    again.start(testpeers::sendProgram(), {"--no-reply", "mTE8", "misc", "zeTS", "missing.txt"});
    // Waiting for two or more and then requiring exactly two makes a surplus document fail at
    // once, with no waiting for the time limit.
    ASSERT_TRUE(testsupport::spinUntil([&] { return controller().documentController().documents().size() >= 2; }, 60000));
    ASSERT_EQ(controller().documentController().documents().size(), 2);
    again.waitForFinished(30000);
    MyDocument* empty = controller().documentController().documents().back();
    EXPECT_EQ(empty->sentenceArray().count(), 1u);
    EXPECT_FALSE(empty->threadFlag());
    // The filter matches the full path in the cache folder, and exactly one such line must have
    // been logged.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("read error 12:%1/missing.txt").arg(cache)).size() == 1) << log.lines().join('\n').toStdString();
}

}  // namespace
