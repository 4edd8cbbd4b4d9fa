// The rows of a document on their own: selecting with the row and column headers, dragging
// over the headers, deleting and merging rows, and the row heights taken from the preferences.
#include "apps/ruvarodevuzi/core/DocumentRows.h"

#include "platform/testing/support/TestApplication.h"

#include <QFont>
#include <QGuiApplication>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Records what the rows ask of their window: which panes are selected, what was placed.
class RecordingRowArea : public ZERowArea {
public:
    void placeRow(unsigned row, double, double h) override { placed.push_back({row, h}); }
    void resizeView() override { ++resized; }
    void shrinkDocumentView(double height) override { shrunk += height; }
    void setPaneSelected(unsigned row, int pane, bool selected) override {
        if (selected) panes.insert({row, pane});
        else panes.erase({row, pane});
    }
    void makeFirstResponder(QObject*) override {}
    void scrollRowToVisible(unsigned row) override { scrolledTo = row; }
    QRectF frameOfView(const QObject*) const override { return {}; }
    void showCaution(unsigned, bool) override {}

    bool rowSelected(unsigned row) const { return panes.count({row, 0}) && panes.count({row, 1}) && panes.count({row, 2}); }

    std::set<std::pair<unsigned, int>> panes;
    std::vector<std::pair<unsigned, double>> placed;
    int resized = 0;
    unsigned scrolledTo = kZENotFound;
    double shrunk = 0;
};

class DocumentRowsTest : public ::testing::Test {
protected:
    // The rows lay their text out in the platform's fonts.
    DocumentRowsTest() : rows_((testsupport::testApplication<QGuiApplication>(), style()), {}, nullptr, {[this] { ++edits_; }}) {
        rows_.setRowArea(&area_);
    }

    SentenceArray::Style style() {
        return {[] { return QFont(QStringLiteral("Sans"), 12); }, [] { return QColor(Qt::black); },
                [this] { return prefLineHeight_; }};
    }
    // `n` rows, the source of row i being "i".
    void fill(unsigned n) {
        rows_.sentenceArray().srcStorageAtIndex(0)->setPlainText(QStringLiteral("0"));
        for (unsigned i = 1; i < n; ++i) rows_.newSentence(QString::number(i), i - 1, 1);
        edits_ = 0;
    }
    QStringList sources() const {
        QStringList texts;
        for (unsigned i = 0; i < rows_.count(); ++i) texts << rows_.sentenceArray().srcStorageAtIndex(i)->toPlainText();
        return texts;
    }

    double prefLineHeight_ = 17.4;
    int edits_ = 0;
    RecordingRowArea area_;
    ZEDocumentRows rows_;
};

TEST_F(DocumentRowsTest, HeaderClicksSelectRowsAndAColumnClickStartsAfresh) {
    fill(6);
    struct Step {
        const char* what;
        unsigned row;
        bool adding, menu;
        QList<unsigned> selected;
        unsigned current;
    };
    const Step steps[] = {
        {"click", 3, false, false, {3}, 3},
        {"control-click adds", 1, true, false, {1, 3}, 1},
        {"control-click on a selected row keeps it", 3, true, false, {1, 3}, 3},
        {"context menu over a selected row keeps the selection", 1, false, true, {1, 3}, 3},
        {"context menu elsewhere selects that row alone", 5, false, true, {5}, 5},
        {"plain click replaces the selection", 0, false, false, {0}, 0},
    };
    for (const Step& s : steps) {
        rows_.clickRow(s.row, s.adding, s.menu);
        EXPECT_EQ(rows_.lineSelectArray(), s.selected) << s.what;
        EXPECT_TRUE(rows_.lineSelectFlag()) << s.what;
        EXPECT_EQ(rows_.currentLine(), s.current) << s.what;
        for (unsigned r = 0; r < 6; ++r) EXPECT_EQ(area_.rowSelected(r), s.selected.contains(r)) << s.what << " row " << r;
    }

    rows_.selectColumn(2);
    EXPECT_TRUE(rows_.dstSelectFlag() && rows_.columnSelected());
    EXPECT_TRUE(rows_.lineSelectArray().isEmpty());
    EXPECT_EQ(area_.panes.size(), 6u);  // the result pane of every row
    EXPECT_TRUE(area_.panes.count({4, 1}));
    // A row click after a column selection unselects the column first.
    rows_.clickRow(4, true, false);
    EXPECT_FALSE(rows_.columnSelected());
    EXPECT_EQ(rows_.lineSelectArray(), QList<unsigned>{4});
    EXPECT_FALSE(area_.panes.count({2, 1}));

    rows_.selectAll();
    EXPECT_EQ(rows_.lineSelectArray(), (QList<unsigned>{0, 1, 2, 3, 4, 5}));
    rows_.clearLineClick();
    EXPECT_FALSE(rows_.lineSelectFlag());
    EXPECT_TRUE(area_.panes.empty());
    EXPECT_EQ(edits_, 0);  // selecting is no change of the document
}

TEST_F(DocumentRowsTest, DraggingOverTheHeadersSelectsTheRowsBetween) {
    fill(8);
    rows_.clickRow(3, false, false);
    rows_.dragToRow(6);
    EXPECT_EQ(rows_.lineSelectArray(), (QList<unsigned>{3, 4, 5, 6}));
    EXPECT_EQ(area_.scrolledTo, 6u);
    // Back up past the start: the rows below the start are let go.
    rows_.dragToRow(1);
    EXPECT_EQ(rows_.lineSelectArray(), (QList<unsigned>{1, 2, 3}));
    EXPECT_FALSE(rows_.scrollDown());
    // Beyond the rows the drag goes on the way it went last: to the top.
    rows_.dragToRow(kZENotFound);
    EXPECT_EQ(rows_.lineSelectArray(), (QList<unsigned>{0, 1, 2, 3}));
    rows_.dragToRow(7);
    rows_.dragToRow(kZENotFound);
    EXPECT_EQ(rows_.lineSelectArray(), (QList<unsigned>{3, 4, 5, 6, 7}));
    EXPECT_EQ(rows_.currentLine(), 3u);
    for (unsigned r = 0; r < 8; ++r) EXPECT_EQ(area_.rowSelected(r), r >= 3) << r;
}

TEST_F(DocumentRowsTest, DeletingTakesTheSelectionOrTheCurrentRowAndNeverTheLastRow) {
    struct Case {
        const char* what;
        QList<unsigned> selected;
        unsigned current;
        QStringList left;
        unsigned currentAfter;
    };
    const Case cases[] = {
        {"the selection, bottom up", {1, 3, 4}, 0, {"0", "2"}, 0},
        {"the current row without a selection", {}, 2, {"0", "1", "3", "4"}, 1},
        {"the first row", {0}, 3, {"1", "2", "3", "4"}, 0},
        {"a current row past the end", {}, 9, {"0", "1", "2", "3"}, 3},
        // Every row selected: one row stays, emptied and unselected.
        {"every row", {0, 1, 2, 3, 4}, 2, {""}, 0},
    };
    for (const Case& c : cases) {
        ZEDocumentRows rows(style(), {}, nullptr, {[this] { ++edits_; }});
        RecordingRowArea area;
        rows.setRowArea(&area);
        rows.sentenceArray().srcStorageAtIndex(0)->setPlainText(QStringLiteral("0"));
        for (unsigned i = 1; i < 5; ++i) rows.newSentence(QString::number(i), i - 1, 1);
        for (unsigned r : c.selected) rows.selectLine(r);
        rows.setCurrentLine(c.current);
        edits_ = 0;
        rows.deleteSelectedRows();
        QStringList left;
        for (unsigned i = 0; i < rows.count(); ++i) left << rows.sentenceArray().srcStorageAtIndex(i)->toPlainText();
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(rows.currentLine(), c.currentAfter) << c.what;
        EXPECT_TRUE(rows.lineSelectArray().isEmpty() && !rows.lineSelectFlag()) << c.what;
        EXPECT_EQ(edits_, 1) << c.what;
        EXPECT_GT(area.resized, 0) << c.what;
        if (c.left.size() == 1) {
            EXPECT_FALSE(area.rowSelected(0)) << c.what;
        }
    }
}

TEST_F(DocumentRowsTest, MergingARowAndRunInsertsKeepTheSelectionOnItsRows) {
    fill(4);
    rows_.delSentence(QStringLiteral(" and two"), 2);
    EXPECT_EQ(sources(), (QStringList{"0", "1 and two", "3"}));
    EXPECT_EQ(rows_.currentLine(), 1u);
    EXPECT_EQ(edits_, 1);
    rows_.delSentence(QStringLiteral("x"), 0);  // the first row has none above it
    rows_.delSentence(QStringLiteral("x"), 3);  // no such row
    EXPECT_EQ(sources(), (QStringList{"0", "1 and two", "3"}));
    EXPECT_EQ(edits_, 1);

    rows_.setLineSelection(true, {0, 1, 2});
    rows_.rowsInsertedBelow(1, 2);
    EXPECT_EQ(rows_.lineSelectArray(), (QList<unsigned>{0, 1, 4}));
}

TEST_F(DocumentRowsTest, RowHeightsFollowThePreferencesWithoutACopy) {
    EXPECT_DOUBLE_EQ(rows_.minLineHeight(), 18);  // whole points
    const double one = rows_.initialRowHeight(1);
    const double three = rows_.initialRowHeight(3);
    EXPECT_DOUBLE_EQ(one, 18);
    EXPECT_GT(three, one + 2 * 10);
    // The preference changes (a larger sentence font): the next row is placed at the new height.
    prefLineHeight_ = 30;
    EXPECT_DOUBLE_EQ(rows_.minLineHeight(), 30);
    rows_.newSentence(QStringLiteral("new"), 0, 1);
    ASSERT_EQ(area_.placed.size(), 1u);
    EXPECT_EQ(area_.placed[0], (std::pair<unsigned, double>{1, 30}));
}

}  // namespace
