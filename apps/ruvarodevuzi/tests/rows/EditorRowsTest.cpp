// The rows of a document in its window: placing and merging rows, stacking, the selection made
// with the row headers (click, Command-click, context click, drag), locks and deleting rows.
#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"
#include "apps/ruvarodevuzi/tests/WindowTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"
#include "apps/ruvarodevuzi/views/ZEHeaderView.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/views/PanelViews.h"

#include <QComboBox>
#include <QScrollArea>
#include <QTextDocument>

using namespace editortest;

namespace {

class EditorRowsTest : public WithWindows<EditorTest> {
protected:
    // A window whose document holds rows with the sources "r0", "r1", ...
    MyDocument& open(unsigned rows) {
        QStringList sources;
        for (unsigned i = 0; i < rows; ++i) sources << QStringLiteral("r%1").arg(i);
        window_ = &openWindow(sources, {{900, 560}, false});
        MyDocument& doc = window_->document();
        doc.updateChangeCount(false);
        return doc;
    }
    QStringList sources() {
        QStringList list;
        SentenceArray& rows = window_->document().sentenceArray();
        for (unsigned i = 0; i < rows.count(); ++i) list << rows.srcStorageAtIndex(i)->toPlainText();
        return list;
    }
    // A mouse event on a header as the header posts it.
    void click(unsigned row, Qt::KeyboardModifiers keys = Qt::NoModifier, bool menu = false) {
        QVariantMap info{{ZEHeaderKey, QVariant::fromValue<QObject*>(window_->headerAt(row))},
                         {ZEEventKey, eventInfo(QPointF(3, 3), Qt::LeftButton, keys, menu ? "menu" : "down")}};
        if (menu) info.insert(ZEMenuKey, true);
        zelkoPostNotification(ZELineClickNotification, window_->document().notificationObject(), info);
    }
    // A drag from the header of row `from` to a point over row `to` (or `dy` beyond the rows).
    void drag(unsigned from, unsigned to, double beyond = 0) {
        const QRectF origin = window_->headerAt(from)->frame();
        const unsigned last = window_->document().sentenceArray().count() - 1;
        const QRectF target = window_->headerAt(std::min(to, last))->frame();
        const double y = target.y() + 3 - origin.y() + beyond;
        zelkoPostNotification(ZELineSerialClickNotification, window_->document().notificationObject(),
                              {{ZEHeaderKey, QVariant::fromValue<QObject*>(window_->headerAt(from))},
                               {ZEEventKey, eventInfo(QPointF(3, y), Qt::LeftButton, Qt::NoModifier, "drag")}});
    }
    bool paneSelected(unsigned row) const {
        ZETextView* v = window_->viewAt(row, ZEPane::Result);
        return v->palette().color(QPalette::Base) == QApplication::palette(v).color(QPalette::Highlight);
    }
    QPointer<DocumentWindow> window_;
};

TEST_F(EditorRowsTest, ANewRowGoesAfterItsRowAndTakesTheFocus) {
    MyDocument& doc = open(1);
    doc.newSentence(QStringLiteral("second"), 0, 3);
    ASSERT_EQ(doc.sentenceArray().count(), 2u);
    EXPECT_EQ(window_->headerAt(0)->lineNumber(), 1u);
    EXPECT_EQ(window_->headerAt(1)->lineNumber(), 2u);
    EXPECT_EQ(sources(), QStringList({"r0", "second"}));
    EXPECT_EQ(doc.currentLine(), 0u);
    EXPECT_EQ(doc.preResponder(), window_->viewAt(1, ZEPane::Source));
    EXPECT_TRUE(doc.isDocumentEdited());
    // Three lines high, below the first row; all three panes shown.
    EXPECT_DOUBLE_EQ(window_->headerAt(1)->frame().height(), doc.rows().initialRowHeight(3));
    EXPECT_GT(doc.rows().initialRowHeight(3), doc.rows().initialRowHeight(1));
    for (int pane = 0; pane < 3; ++pane) EXPECT_TRUE(window_->viewAt(1, ZEPane(pane))->isVisible());
    doc.resizeView();
    EXPECT_DOUBLE_EQ(window_->headerAt(1)->frame().y(), window_->headerAt(0)->frame().height() + 1);

    // In two-pane mode a new row's confirmation view and its separator stay out of sight.
    doc.setThreeSeparate(false);
    doc.newSentence(QStringLiteral("third"), 1, 1);
    EXPECT_FALSE(window_->viewAt(2, ZEPane::Confirmation)->isVisible());
    EXPECT_FALSE(window_->viewAt(2, ZEPane::Result)->verticalLine());
    EXPECT_TRUE(window_->viewAt(2, ZEPane::Source)->verticalLine());
}

TEST_F(EditorRowsTest, MergingARowAppendsItsTextAboveAndMarksTheDocumentChanged) {
    MyDocument& doc = open(3);
    doc.delSentence(QStringLiteral(" tail"), 2);
    EXPECT_EQ(sources(), QStringList({"r0", "r1 tail"}));
    EXPECT_EQ(doc.currentLine(), 1u);
    EXPECT_EQ(doc.preResponder(), window_->viewAt(1, ZEPane::Source));
    EXPECT_TRUE(doc.isDocumentEdited());
    doc.delSentence(QStringLiteral("x"), 0);  // no row above: nothing happens
    EXPECT_EQ(doc.sentenceArray().count(), 2u);
}

TEST_F(EditorRowsTest, StackingNeverShrinksTheRowsViewButDeletingDoes) {
    MyDocument& doc = open(40);
    const int tall = window_->documentView()->height();
    EXPECT_GE(tall, int(40 * (doc.minLineHeight() + 1)));
    // Shorter rows: the view keeps its height.
    for (unsigned row = 0; row < 40; ++row) {
        ZEHeaderView* h = window_->headerAt(row);
        h->setFrame(QRectF(h->frame().x(), h->frame().y(), h->frame().width(), doc.minLineHeight() / 2));
    }
    doc.resizeView();
    EXPECT_EQ(window_->documentView()->height(), tall);
    // Deleting shrinks it, but never below the scroll view's height - 2.
    doc.selectAllSentence();
    doc.doLineDelete();
    EXPECT_EQ(doc.sentenceArray().count(), 1u);
    const double removed = 39 * (doc.minLineHeight() / 2 + 1);
    EXPECT_EQ(window_->documentView()->height(),
              std::max(window_->scrollView()->viewport()->height() - 2, int(std::ceil(tall - removed))));
}

TEST_F(EditorRowsTest, HeaderClicksSelectRows) {
    MyDocument& doc = open(9);
    for (unsigned row : {1u, 2u, 3u}) click(row, row == 1 ? Qt::NoModifier : Qt::ControlModifier);
    EXPECT_EQ(doc.lineSelectArray(), QList<unsigned>({1, 2, 3}));

    // A plain click leaves only its row, current, with the insertion point in its source.
    click(5);
    EXPECT_EQ(doc.lineSelectArray(), QList<unsigned>({5}));
    EXPECT_EQ(doc.currentLine(), 5u);
    EXPECT_EQ(doc.preResponder(), window_->viewAt(5, ZEPane::Source));
    EXPECT_TRUE(paneSelected(5));
    EXPECT_FALSE(paneSelected(2));

    // Command-click adds, and a second one keeps the row selected.
    click(7, Qt::ControlModifier);
    EXPECT_EQ(doc.lineSelectArray(), QList<unsigned>({5, 7}));
    click(7, Qt::ControlModifier);
    EXPECT_EQ(doc.lineSelectArray(), QList<unsigned>({5, 7}));
    // Shift means nothing more than a plain click.
    click(3, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(doc.lineSelectArray(), QList<unsigned>({3}));

    // A context click on a selected row keeps the selection (and the current row); on another
    // row it selects that row alone.
    click(4, Qt::ControlModifier);
    click(3, Qt::NoModifier, true);
    EXPECT_EQ(doc.lineSelectArray(), QList<unsigned>({3, 4}));
    EXPECT_EQ(doc.currentLine(), 4u);
    click(8, Qt::NoModifier, true);
    EXPECT_EQ(doc.lineSelectArray(), QList<unsigned>({8}));

    // Column headers: tag 0 every row, 1 to 3 a whole column; a row click ends a column.
    zelkoPostNotification(ZEHeaderClickNotification, doc.notificationObject(), {{ZETagKey, 0}});
    EXPECT_EQ(doc.lineSelectArray().size(), 9);
    zelkoPostNotification(ZEHeaderClickNotification, doc.notificationObject(), {{ZETagKey, 2}});
    EXPECT_TRUE(doc.dstSelectFlag());
    EXPECT_TRUE(doc.lineSelectArray().isEmpty());
    EXPECT_TRUE(paneSelected(6));
    click(2);
    EXPECT_FALSE(doc.dstSelectFlag());
    EXPECT_EQ(doc.lineSelectArray(), QList<unsigned>({2}));
    EXPECT_FALSE(paneSelected(6));

    // Another document's clicks are not this one's.
    QObject other;
    zelkoPostNotification(ZELineClickNotification, QVariant::fromValue<QObject*>(&other),
                          {{ZEHeaderKey, QVariant::fromValue<QObject*>(window_->headerAt(6))}});
    EXPECT_EQ(doc.lineSelectArray(), QList<unsigned>({2}));
}

TEST_F(EditorRowsTest, DraggingSelectsFromTheAnchorToThePointer) {
    MyDocument& doc = open(8);
    struct Step {
        unsigned to;
        double beyond;
        QList<unsigned> selected;
    };
    // Mouse down on row 5, then the drag steps in order.
    const Step steps[] = {
        {2, 0, {2, 3, 4, 5}},
        {4, 0, {4, 5}},
        {5, 0, {5}},
        {6, 0, {5, 6}},
        {7, 200, {5, 6, 7}},  // below the last row after a downward move: through the last row
        {3, 0, {3, 4, 5}},
        {0, 0, {0, 1, 2, 3, 4, 5}},
    };
    click(5);
    for (const Step& step : steps) {
        drag(5, step.to, step.beyond);
        EXPECT_EQ(doc.lineSelectArray(), step.selected) << "to " << step.to;
        for (unsigned row = 0; row < 8; ++row) EXPECT_EQ(paneSelected(row), step.selected.contains(row)) << row;
    }
    EXPECT_EQ(doc.currentLine(), 5u);
    EXPECT_FALSE(doc.rows().scrollDown());
}

TEST_F(EditorRowsTest, TheLockBoxLocksTheRowAndMarksTheWindowEdited) {
    MyDocument& doc = open(2);
    ZEHeaderView* header = window_->headerAt(1);
    header->statusButton()->click();  // cleared: locked
    EXPECT_TRUE(doc.sentenceArray().lockAtIndex(1));
    EXPECT_TRUE(doc.isDocumentEdited());
    EXPECT_TRUE(window_->isWindowModified());
    header->statusButton()->click();
    EXPECT_FALSE(doc.sentenceArray().lockAtIndex(1));
    // Stacking shows every row's lock in its box.
    doc.sentenceArray().setLockAtIndex(0, true);
    doc.resizeView();
    EXPECT_FALSE(window_->headerAt(0)->statusButton()->isChecked());
}

TEST_F(EditorRowsTest, DeletingRowsKeepsTheOthersAndMarksTheDocumentChanged) {
    MyDocument& doc = open(6);
    click(2);
    click(4, Qt::ControlModifier);
    doc.doLineDelete();
    EXPECT_EQ(sources(), QStringList({"r0", "r1", "r3", "r5"}));
    EXPECT_EQ(doc.currentLine(), 1u);
    EXPECT_TRUE(doc.lineSelectArray().isEmpty());
    EXPECT_FALSE(doc.lineSelectFlag());
    EXPECT_TRUE(doc.isDocumentEdited());
    for (unsigned row = 0; row < 4; ++row) EXPECT_EQ(window_->headerAt(row)->lineNumber(), row + 1);
    // Stacked again: each row right below the one above.
    for (unsigned row = 1; row < 4; ++row) {
        const QRectF above = window_->headerAt(row - 1)->frame();
        EXPECT_DOUBLE_EQ(window_->headerAt(row)->frame().y(), above.y() + above.height() + 1);
    }

    // Nothing selected: the current row goes.
    doc.setCurrentLine(2);
    doc.doLineDelete();
    EXPECT_EQ(sources(), QStringList({"r0", "r1", "r5"}));
    EXPECT_EQ(doc.currentLine(), 1u);

    // Every row selected: one row stays, its three panes empty.
    doc.sentenceArray().dstStorageAtIndex(2)->setPlainText(QStringLiteral("result"));
    doc.selectAllSentence();
    doc.doLineDelete();
    ASSERT_EQ(doc.sentenceArray().count(), 1u);
    for (int pane = 0; pane < 3; ++pane) EXPECT_TRUE(doc.sentenceArray().storageAtIndex(0, ZEPane(pane))->isEmpty());
}

}  // namespace

TEST_F(EditorRowsTest, APanelRequestTakesTheSelectionTheFocusLeftBehind) {
    DocumentWindow& w = openWindow({"Acute heart failure.", "Fever and chills."});
    MyDocument& doc = w.document();
    ZETextView* second = w.viewAt(1, ZEPane::Source);
    doc.setMakeFirstResponder(second);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), second);
    second->setSelectedRange(10, 6);
    QStringList asked;
    ZelkoNotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(ZFDictLookupNotification),
                                                         [&](const ZelkoNotification& note) {
                                                             asked << note.object.toMap().value(ZFTextKey).toString();
                                                         });

    // The focus goes elsewhere (the selection collapses), then the request brings it back.
    w.zeStyle()->setFocus();
    QCoreApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), second);
    EXPECT_EQ(second->selectionLength(), 0);
    doc.perform(QStringLiteral("doLookupWord:"));
    EXPECT_EQ(asked, QStringList{"chills"});
    EXPECT_EQ(QApplication::focusWidget(), second);

    // Not once the text has changed meanwhile.
    w.zeStyle()->setFocus();
    QCoreApplication::processEvents();
    second->textCursor().insertText(QStringLiteral("High "));
    doc.perform(QStringLiteral("doLookupWord:"));
    EXPECT_EQ(asked, QStringList({"chills", ""}));
    ZelkoNotificationCenter::defaultCenter().removeObserver(this);
}
