// Find next across the rows' panes with its wrap-around, the find panel's actions, the menu
// commands by tag and name, and the world clock and converter requests that reach the tools
// application (a fake peer in its place).
#include "apps/ruvarodevuzi/core/EditorNotifications.h"
#include "apps/ruvarodevuzi/core/FindCommands.h"
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAltTransController.h"
#include "apps/ruvarodevuzi/core/ZEConfTransController.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/FindPanel.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "framework/panels/PanelBeep.h"
#include "framework/services/ZelkoCommunication.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/WindowPictures.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace editortest;

namespace {

bool waitUntil(const std::function<bool()>& done) { return testsupport::spinUntil(done, 60000); }

// Every line logged while it lives.
class LogLines {
public:
    // The shared buffer is emptied here, so a new instance starts without lines of an earlier one.
    // The previous handler is kept so that the destructor can put it back. Until then messages are
    // stored and not passed on to it.
    LogLines() {
        lines_.clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines_ << m; });
    }
    ~LogLines() { qInstallMessageHandler(previous_); }
    const QStringList& lines() const { return lines_; }

private:
    // Qt takes a plain function pointer as its message handler, so the lambda can capture nothing
    // and has to store into a static list. Two instances alive at once would share that list, and
    // the second would empty what the first had gathered.
    static inline QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

// The rows of the find cases: source, translation, confirmation.
const QStringList kRows[] = {
    {"no match here", "nothing", "empty"},
    {"a fever began", "x", "y"},
    {"s2", "fever and fever", "fever again"},
    {"fever at three", "t", "u"},
    {"row four", "v", "w"},
};
// Follows the table when a row is added, but the traces expected by the order test spell out five
// rows and have to be changed by hand.
constexpr unsigned kRowCount = std::size(kRows);

// The panes searched, "row.pane@from", the hit as "=position".
std::string trace(const ZEFindOutcome& outcome) {
    std::string out;
    for (const ZEFindStep& s : outcome.steps) {
        if (!out.empty()) out += ' ';
        out += std::to_string(s.row) + '.' + std::to_string(s.pane) + '@' + std::to_string(s.from);
        // A negative hit marks a pane searched in vain and adds no equals sign. Position 0 is a
        // real hit, so "2.2@0=0" is written out in full.
        if (s.hit >= 0) out += '=' + std::to_string(s.hit);
    }
    return out;
}

// Compares the whole trace, which fixes the order of the search and not just its hit. The first
// pass runs from the start to the last pane of the last row, the second from row 0 to the end of
// the starting row. An absent word searched from 2.1@3 therefore takes 17 steps through 15 panes,
// with 2.1 and 2.2 visited twice.
TEST(EditorFindOrder, PanesAreSearchedInOrderAndWrapRoundToTheStartingRow) {
    const auto text = [](unsigned row, int pane) { return kRows[row][pane]; };
    // The 15 steps of one full pass from the top. The case starting at 0.0@8 cuts off the first
    // six characters, "0.0@0 " with its space, to put its own first step there, and then appends
    // the second look at that pane.
    const std::string everyPane = "0.0@0 0.1@0 0.2@0 1.0@0 1.1@0 1.2@0 2.0@0 2.1@0 2.2@0 3.0@0 3.1@0 3.2@0 4.0@0 4.1@0 4.2@0";
    const struct {
        const char* what;
        unsigned row;
        int pane;
        qsizetype from;
        const char* query;
        std::string expected;
    } cases[] = {
        {"the next hit in the same pane", 2, 1, 5, "fever", "2.1@5=10"},
        {"then the row's confirmation", 2, 1, 15, "fever", "2.1@15 2.2@0=0"},
        {"then the next row's source", 2, 2, 5, "fever", "2.2@5 3.0@0=0"},
        {"round from the last row to row 1", 3, 0, 0, "began",
         "3.0@0 3.1@0 3.2@0 4.0@0 4.1@0 4.2@0 0.0@0 0.1@0 0.2@0 1.0@0=8"},
        {"nowhere: every pane, the starting row twice", 2, 1, 3, "cough",
         "2.1@3 2.2@0 3.0@0 3.1@0 3.2@0 4.0@0 4.1@0 4.2@0 0.0@0 0.1@0 0.2@0 1.0@0 1.1@0 1.2@0 2.0@0 2.1@0 2.2@0"},
        {"before the starting point in the starting row", 3, 0, 14, "three",
         "3.0@14 3.1@0 3.2@0 4.0@0 4.1@0 4.2@0 0.0@0 0.1@0 0.2@0 1.0@0 1.1@0 1.2@0 2.0@0 2.1@0 2.2@0 3.0@0=9"},
        {"row 0 after its only hit", 0, 0, 8, "match", "0.0@8 " + everyPane.substr(6, std::string::npos) + " 0.0@0=3"},
        {"from the very top: no second pass", 0, 0, 0, "cough", everyPane},
        {"an empty text is found nowhere", 0, 0, 0, "", everyPane},
        {"literal and case-sensitive", 0, 0, 0, "Fever", everyPane},
    };
    for (const auto& c : cases) {
        // The search gets its texts through a callback, so the order can be tested on the plain
        // table without a window or a document.
        const ZEFindOutcome outcome = findNextInRows(kRowCount, c.row, c.pane, c.from, QString::fromLatin1(c.query), text);
        EXPECT_EQ(trace(outcome), c.expected) << c.what;
        // The expected result is read off the expected trace: an equals sign means a hit. The
        // table needs no separate column that could disagree with it.
        EXPECT_EQ(outcome.found, c.expected.find('=') != std::string::npos) << c.what;
    }
    // With no rows there is no pane to start in, so the start values 0, 0, 0 must not lead to a
    // step.
    EXPECT_TRUE(findNextInRows(0, 0, 0, 0, QStringLiteral("x"), text).steps.empty());
}

TEST(EditorFindOrder, APaneIsScrolledWhollyIntoSight) {
    const QRectF visible(0, 100, 500, 200);  // 100 to 300
    // The expected point is the new origin of the visible area, not a distance, and an empty
    // optional means that the view stays. A frame from 280 to 330 gives 330 - 200 = 130. The tall
    // one from 80 to 480 gives 480 - 200 = 280, which leaves its top edge out of sight.
    const struct {
        QRectF frame;
        std::optional<QPointF> expected;
    } cases[] = {
        {{60, 120, 100, 40}, std::nullopt},               // in sight
        {{60, 100, 100, 200}, std::nullopt},              // exactly the visible area
        {{60, 280, 100, 50}, QPointF(0, 130)},            // below: its bottom edge to the bottom
        {{60, 40, 100, 30}, QPointF(0, 40)},              // above: its top edge to the top
        {{60, 80, 100, 400}, QPointF(0, 280)},            // taller than the area: the bottom wins
    };
    for (const auto& c : cases) EXPECT_EQ(findAssistScrollPoint(visible, c.frame), c.expected) << c.frame.y();
}

// A document that records the commands the menus reach.
class RecordingDocument : public MyDocument {
public:
    using MyDocument::MyDocument;
    // The overrides write here and do not call the base class, so a command leaves a line and
    // starts no translation or lookup. Tags are part of the line, which shows that they arrive
    // unchanged.
    QStringList calls;
    void allTranslation(int tag) override { calls << QStringLiteral("all %1").arg(tag); }
    void selTranslation(int tag) override { calls << QStringLiteral("sel %1").arg(tag); }
    void stopTranslation() override { calls << "stop"; }
    void confirmTranslation() override { calls << "confirm"; }
    void alternateTranslation() override { calls << "alternate"; }
    void alternateWord() override { calls << "altword"; }
    void doLookupWord() override { calls << "lookup"; }
    void doUDEdit() override { calls << "udedit"; }
    void doCaseEdit() override { calls << "caseedit"; }
    void doDocuSearch() override { calls << "docusearch"; }
    void doArchives() override { calls << "archives"; }
    void doZelkoNavi() override { calls << "navi"; }
    void doSrcCopy() override { calls << "srccopy"; }
    void doDstCopy() override { calls << "dstcopy"; }
    void doConCopy() override { calls << "concopy"; }
    void doLineDelete() override { calls << "linedelete"; }
};

// An empty subclass gives the menu tests a suite name of their own on top of the EditorTest
// fixture.
class EditorMenuCommandsTest : public EditorTest {};

TEST_F(EditorMenuCommandsTest, TranslationItemsDispatchByTagAndToolItemsForward) {
    RecordingDocument doc(controller());
    // Commands answer to the tags 210 to 219, so 209 and 220 test both edges and 0 a tag far
    // outside. Tags 210 to 212 and 213 to 215 are handed on as arguments; from 216 on the tag only
    // picks the method.
    const struct {
        int tag;
        const char* call;  // null: nothing
    } tags[] = {{209, nullptr},   {210, "all 210"}, {211, "all 211"},   {212, "all 212"},     {213, "sel 213"},
                {214, "sel 214"}, {215, "sel 215"}, {216, "stop"},      {217, "confirm"},     {218, "alternate"},
                {219, "altword"}, {220, nullptr},   {0, nullptr}};
    for (const auto& t : tags) {
        doc.calls.clear();
        // The result tells whether the action name is known, not whether a command ran: it is true
        // for tag 209 as well, and only the recorded calls show the difference.
        EXPECT_TRUE(doc.perform(QStringLiteral("menuTranslation:"), t.tag));
        EXPECT_EQ(doc.calls, t.call ? QStringList{t.call} : QStringList{}) << t.tag;
    }
    const struct {
        const char* action;
        const char* call;
    } forwards[] = {{"callLookup:", "lookup"},       {"callVizuzuruz:", "udedit"},    {"callExemplon:", "caseedit"},
                    {"callExpArch:", "archives"},    {"callPubMed:", "docusearch"},   {"callUniversalAssistant:", "navi"},
                    {"callSrcCopy:", "srccopy"},     {"callDstCopy:", "dstcopy"},     {"callConCopy:", "concopy"},
                    {"callLineDel:", "linedelete"}};
    for (const auto& f : forwards) {
        doc.calls.clear();
        EXPECT_TRUE(doc.perform(QString::fromLatin1(f.action)));
        // Comparing the complete list also catches an action that reaches a second command besides
        // its own.
        EXPECT_EQ(doc.calls, QStringList{f.call}) << f.action;
    }
    EXPECT_FALSE(doc.perform(QStringLiteral("callNothing:")));

    // The font items only log; Find Previous does nothing.
    doc.sentenceArray().srcStorageAtIndex(0)->setPlainText(QStringLiteral("Fever."));
    doc.calls.clear();
    // Installed after the row's text is set, so the exact comparison below covers just the three
    // actions.
    LogLines log;
    EXPECT_TRUE(doc.perform(QStringLiteral("fontLarger:")));
    EXPECT_TRUE(doc.perform(QStringLiteral("fontSmaller:")));
    EXPECT_TRUE(doc.perform(QStringLiteral("prevFind:")));
    EXPECT_EQ(log.lines(), (QStringList{"fontLarger", "fontSmaller"}));
    EXPECT_EQ(doc.sentenceArray().srcStorageAtIndex(0)->toPlainText(), QStringLiteral("Fever."));
    EXPECT_TRUE(doc.calls.isEmpty());
}

class EditorFindTest : public EngineWindowTest {
protected:
    void SetUp() override {
        EngineWindowTest::SetUp();
        // The baseline is taken after the base set-up. beeps() subtracts it, so a test counts from
        // 0 whatever beeped before.
        beeps_ = panelBeepCount();
    }
    // A window whose rows hold `rows` (source, translation, confirmation), the first pane focused.
    DocumentWindow& open(const std::vector<QStringList>& rows) {
        QStringList sources;
        // value() gives an empty string past the end of the list, so a row may be given with fewer
        // than three texts.
        for (const QStringList& r : rows) sources << r.value(0);
        DocumentWindow& w = openWindow(sources);
        SentenceArray& array = w.document().sentenceArray();
        for (unsigned i = 0; i < rows.size(); ++i) {
            // openWindow takes the sources alone; the other two panes are filled directly in their
            // storages.
            array.dstStorageAtIndex(i)->setPlainText(rows[i].value(1));
            array.conStorageAtIndex(i)->setPlainText(rows[i].value(2));
        }
        // The texts went in after the window was opened, so the layout is brought up to date
        // before a test measures frames or scrolls.
        w.windowDidResize();
        // Comes last, after the filling. A test that later looks at the window's modified mark
        // then sees the effect of its own commands.
        w.document().updateChangeCount(false);
        return w;
    }
    static ZETextView* view(DocumentWindow& w, unsigned row, int pane) { return w.viewAt(row, ZEPane(pane)); }
    // Focuses the pane with the given selection.
    static void select(DocumentWindow& w, unsigned row, int pane, int from, int length) {
        ZETextView* v = view(w, row, pane);
        // The focus is set first and its events are handled before the range is, so that nothing
        // set off by the focus change can replace the selection the test starts from.
        v->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        v->setSelectedRange(from, length);
    }
    static std::pair<int, int> selection(DocumentWindow& w, unsigned row, int pane) {
        ZETextView* v = view(w, row, pane);
        return {v->selectionStart(), v->selectionLength()};
    }
    // Looks the menu up by its object name and the item by the tag in its data, so titles do not
    // matter. The result is null if either is absent, which trigger() reports.
    static QAction* findItem(DocumentWindow& w, int tag) {
        auto* menu = w.menuBar()->findChild<QMenu*>(QStringLiteral("findMenu"));
        if (!menu) return nullptr;
        for (QAction* a : menu->actions())
            if (a->data().toInt() == tag) return a;
        return nullptr;
    }
    static void trigger(DocumentWindow& w, int tag) {
        QAction* item = findItem(w, tag);
        // A failed ASSERT leaves this helper before the null item is used, but it does not end the
        // calling test, which goes on with its next line.
        ASSERT_TRUE(item) << tag;
        item->trigger();
        QCoreApplication::processEvents();
    }
    int beeps() const { return panelBeepCount() - beeps_; }
    int beeps_ = 0;
};

// Uses the rows of the order test in a real window. The start is the end of the selection in the
// focused pane, and the outcome is read from selections, focus and beeps, as there is no trace
// here.
TEST_F(EditorFindTest, FindNextWalksThePanesFromTheSelectionAndBeepsWithoutAHit) {
    std::vector<QStringList> rows(std::begin(kRows), std::end(kRows));
    DocumentWindow& w = open(rows);
    ASSERT_TRUE(w.document().threeSeparate());
    w.document().setFindQuery(QStringLiteral("fever"));
    // The insertion point after the first hit in row 2's translation.
    select(w, 2, 1, 0, 5);
    trigger(w, ZEFindNext);
    // The search starts at 5, the end of the selection, and the second word of "fever and fever"
    // begins at 10.
    EXPECT_EQ(selection(w, 2, 1), std::make_pair(10, 5));
    EXPECT_EQ(w.focusWidget(), view(w, 2, 1));
    trigger(w, ZEFindNext);
    // The last hit ended at 15, the end of that text, so the search moves on to the confirmation
    // of the same row.
    EXPECT_EQ(selection(w, 2, 2), std::make_pair(0, 5));
    EXPECT_EQ(selection(w, 2, 1), std::make_pair(15, 0)) << "searched from 15 without a hit";
    EXPECT_EQ(w.focusWidget(), view(w, 2, 2));
    trigger(w, ZEFindNext);
    EXPECT_EQ(selection(w, 3, 0), std::make_pair(0, 5));
    EXPECT_EQ(w.focusWidget(), view(w, 3, 0));
    EXPECT_EQ(beeps(), 0);

    // Round to row 1, every pane searched on the way losing its selection.
    select(w, 4, 2, 0, 1);
    // A selection in a pane that lies on the way round. It collapses to 0, where that pane's
    // search began, while the starting pane 4.2 collapses to 1, the end of its own selection.
    view(w, 0, 1)->setSelectedRange(2, 3);
    trigger(w, ZEFindNext);
    EXPECT_EQ(selection(w, 1, 0), std::make_pair(2, 5));
    EXPECT_EQ(selection(w, 4, 2), std::make_pair(1, 0));
    EXPECT_EQ(selection(w, 0, 1), std::make_pair(0, 0));
    EXPECT_EQ(w.focusWidget(), view(w, 1, 0));

    // Text before the insertion point of the starting row is found on the way round.
    w.document().setFindQuery(QStringLiteral("three"));
    select(w, 3, 0, 14, 0);
    // Position 14 is the end of "fever at three", so the first pass finds nothing in this pane.
    // The second pass takes it from 0 and reaches "three" at 9.
    trigger(w, ZEFindNext);
    EXPECT_EQ(selection(w, 3, 0), std::make_pair(9, 5));
    EXPECT_EQ(beeps(), 0);

    // Nowhere: a beep, the focus stays, the searched panes collapsed where they were searched.
    w.document().setFindQuery(QStringLiteral("cough"));
    // The selection covers 3 to 7, so the first look at this pane starts at 7 and the second,
    // after the wrap, at 0.
    select(w, 2, 1, 3, 4);
    trigger(w, ZEFindNext);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(w.focusWidget(), view(w, 2, 1));
    EXPECT_EQ(selection(w, 2, 1), std::make_pair(0, 0));  // searched again from 0 on the way round
    // An empty search text beeps as well.
    w.document().setFindQuery(QString());
    trigger(w, ZEFindNext);
    EXPECT_EQ(beeps(), 2);
    // Moving selections and focus must not count as a change to the document, or a mere search
    // would lead to the question about saving.
    EXPECT_FALSE(w.isWindowModified());
}

TEST_F(EditorFindTest, AHitOutOfSightIsScrolledIntoIt) {
    std::vector<QStringList> rows;
    // Forty rows make the content taller than the window. Only rows 1 and 37 will hold the word,
    // so Find Next goes back and forth between them.
    for (int i = 0; i < 40; ++i) rows.push_back({QStringLiteral("row %1 source").arg(i), QStringLiteral("row %1").arg(i), {}});
    rows[1][1] = QStringLiteral("the first fever");
    rows[37][2] = QStringLiteral("late fever");
    DocumentWindow& w = open(rows);
    QScrollBar* bar = w.scrollView()->verticalScrollBar();
    // Without room to scroll the bar would stay at 0 and the positions checked below would say
    // nothing.
    ASSERT_GT(bar->maximum(), 0);
    w.document().setFindQuery(QStringLiteral("fever"));

    // From the top down to row 37: its bottom edge comes to the bottom of the visible area.
    select(w, 1, 1, 15, 0);
    // The insertion point at 15 is the end of "the first fever", so the next search leaves row 1.
    // The bar must still be at 0 here, so that its later value is due to the find alone.
    ASSERT_EQ(bar->value(), 0);
    trigger(w, ZEFindNext);
    EXPECT_EQ(selection(w, 37, 2), std::make_pair(5, 5));
    const QRectF hit = w.frameOfView(view(w, 37, 2));
    const int height = w.scrollView()->viewport()->height();
    // The bar value that puts the pane's bottom edge at the bottom is that edge minus the viewport
    // height. The maximum caps it, since the row is near the end of the document.
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), int(std::lround(hit.bottom() - height))));
    // One unit is allowed for the rounding of the fractional frame to a whole bar value.
    EXPECT_GE(bar->value() + height, hit.bottom() - 1);

    // Round to row 1: its top edge comes to the top.
    trigger(w, ZEFindNext);
    EXPECT_EQ(selection(w, 1, 1), std::make_pair(10, 5));
    EXPECT_EQ(bar->value(), int(std::lround(w.frameOfView(view(w, 1, 1)).top())));
    // Already in sight: no scrolling.
    bar->setValue(0);
    // The selection in row 1 still ends at 15, so this goes down to row 37 again and gives the
    // position that the next search has to keep.
    trigger(w, ZEFindNext);
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), int(std::lround(hit.bottom() - height))));
    const int there = bar->value();
    // With the insertion point back at 0 the next search hits the same word in a pane already in
    // full view, the case for which no scroll point is due.
    view(w, 37, 2)->setSelectedRange(0, 0);
    trigger(w, ZEFindNext);
    EXPECT_EQ(selection(w, 37, 2), std::make_pair(5, 5));
    EXPECT_EQ(bar->value(), there);
    testsupport::saveWindowPicture(w, "editor-find-next");
}

TEST_F(EditorFindTest, TheFindItemsReachTheDocumentFromAnyPane) {
    DocumentWindow& w = open({{"The patient had a fever.", "発熱", "He had fever."}, {"fever again", "", ""}});
    MyDocument& doc = w.document();
    // The panel exists as a child of the window before it is first shown, so it can be found by
    // name while still hidden.
    auto* panel = w.findChild<ZEFindPanel*>(QStringLiteral("findPanel"));
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());

    // Use Selection for Find from the confirmation pane: the panel's field shows it.
    select(w, 0, 2, 7, 5);
    trigger(w, ZEFindSetString);
    // In "He had fever." the word starts at 7 and is 5 long; the query takes the word without the
    // full stop.
    EXPECT_EQ(doc.findQuery(), QStringLiteral("fever"));
    EXPECT_EQ(panel->findQuery()->text(), QStringLiteral("fever"));
    // Find Previous does nothing, Find Next goes on from the selection.
    trigger(w, ZEFindPrevious);
    EXPECT_EQ(selection(w, 0, 2), std::make_pair(7, 5));
    trigger(w, ZEFindNext);
    // The search starts at 12, where only the full stop is left, so the next hit is at the start
    // of row 1's source.
    EXPECT_EQ(selection(w, 1, 0), std::make_pair(0, 5));

    // Show Find Panel from the translation pane; Next in the panel, from the row view that
    // was the window's focus.
    select(w, 0, 1, 0, 0);
    trigger(w, ZEFindShowPanel);
    ASSERT_TRUE(panel->isVisible());
    // Changing the field is enough: the document's query follows at once, without Return or a
    // click.
    panel->findQuery()->setText(QStringLiteral("patient"));
    EXPECT_EQ(doc.findQuery(), QStringLiteral("patient"));
    panel->nextButton()->click();
    // From row 0's translation the search passes through row 1, wraps round and finds "patient" at
    // 4 in row 0's source.
    EXPECT_EQ(selection(w, 0, 0), std::make_pair(4, 7));
    EXPECT_EQ(w.focusWidget(), view(w, 0, 0));
    EXPECT_EQ(beeps(), 0);
    testsupport::saveWindowPicture(*panel, "editor-find-panel");

    // A notification of another document changes nothing here.
    select(w, 0, 1, 0, 0);
    QAction other;
    // The foreign action carries a valid Find Next tag, so the document has to tell it apart by
    // the object and not by the tag.
    other.setData(int(ZEFindNext));
    zelkoPostNotification(QString::fromLatin1(ZEFindNotification), QVariant::fromValue<QObject*>(&other),
                          {{QString::fromLatin1(ZEEventKey), QVariant::fromValue<QObject*>(&other)}});
    // The query is still "patient", which a search from here would find in the source pane. The
    // focus staying in the translation shows that no search ran, and the beep count rules out one
    // without a hit.
    EXPECT_EQ(w.focusWidget(), view(w, 0, 1));
    EXPECT_EQ(beeps(), 0);
}

TEST_F(EditorFindTest, TheDrawersCloseByTheirItems) {
    DocumentWindow& w = open({{"Fever.", "", ""}});
    MyDocument& doc = w.document();
    // The drawers are opened first, so that being closed is the result of the command and not the
    // state they began in. Two of them belong to controllers of the document and the third to the
    // window; perform() reaches them all.
    doc.confTransController().open();
    doc.perform(QStringLiteral("hideConfirmTranslation:"));
    EXPECT_EQ(doc.confTransController().state(), ZEDrawerModel::Closed);
    doc.altTransController().open();
    doc.perform(QStringLiteral("hideAlternateTranslation:"));
    EXPECT_EQ(doc.altTransController().state(), ZEDrawerModel::Closed);
    w.setToolsDrawerOpen(true);
    ASSERT_TRUE(w.toolsDrawerOpen());
    doc.perform(QStringLiteral("hideTools:"));
    EXPECT_FALSE(w.toolsDrawerOpen());
    doc.perform(QStringLiteral("hideTools:"));  // stays closed: not a toggle
    EXPECT_FALSE(w.toolsDrawerOpen());
}

// The tools application in the registry: a fake peer that records what it receives.
class EditorToolsRequestTest : public EditorFindTest {
protected:
    void TearDown() override {
        // The peer is asked to end, killed if it does not, and waited for before the base class
        // tears down. If it was never started or has already ended, all of this is skipped.
        if (peer_.state() != QProcess::NotRunning) {
            peer_.terminate();
            if (!peer_.waitForFinished(30000)) peer_.kill();
            peer_.waitForFinished(30000);
        }
        EditorFindTest::TearDown();
    }
    bool startTools() {
        record_ = home() + "/tools.record.plist";
        // The process ID in the name keeps the peers of test programs that run at the same time
        // apart.
        const QString name = QStringLiteral("Handkit-%1").arg(QCoreApplication::applicationPid());
        peer_.start(testpeers::fakePeerProgram(),
                    {"--creator", "zTL7", "--name", name, "--record", record_, "--lifetime", "120000"});
        // A started process is not enough: the peer must also have entered itself in the registry
        // under its code, so the test waits for both.
        return peer_.waitForStarted(30000) &&
               waitUntil([] { return bool(messaging::ProcessRegistry::find(*messaging::fourCCFromText("zTL7"))); });
    }
    // The events recorded, once there are `count`.
    platform::PlistArray recorded(std::size_t count) {
        platform::PlistArray events;
        // The outcome of the wait is ignored. After a timeout the events read so far are returned,
        // so a caller has to assert the size before it indexes the list.
        waitUntil([&] {
            const auto record = platform::tryReadPlistFile(record_.toStdString());
            // A record that is absent or cannot be read yet leaves the last good list in place,
            // and the next round tries again.
            if (record && record->isArray()) events = record->array();
            return events.size() >= count;
        });
        return events;
    }
    static platform::PlistValue request() {
        // The request itself lies in the communication's cache file, apart from the event the peer
        // records. An unreadable file gives an empty value.
        return platform::tryReadPlistFile(gZelkoCommunication->getCacheFileName().toStdString()).value_or(platform::PlistValue());
    }
    QProcess peer_;
    QString record_;
};

TEST_F(EditorToolsRequestTest, WorldClockAndConverterSendTheSelectionToTheToolsApplication) {
    DocumentWindow& w = open({{"Flights from Tokyo cost 1,250.50 yen.", "", ""}});
    MyDocument& doc = w.document();
    ASSERT_TRUE(gZelkoCommunication);
    ASSERT_TRUE(startTools());

    select(w, 0, 0, 13, 5);
    EXPECT_TRUE(doc.validateMenuItem(231));
    doc.perform(QStringLiteral("callWorldClock:"));
    // A request has two halves: an event, which the peer records, and the cache file with the
    // receiver, the sender and the text. The event is awaited first, then the file is read.
    platform::PlistArray events = recorded(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].stringAt("Class"), "misc");
    EXPECT_EQ(events[0].stringAt("ID"), "zSIG");
    // In the event the sender is a process ID; in the request below the key of the same name holds
    // a code.
    EXPECT_EQ(events[0].integerAt("Sender"), QCoreApplication::applicationPid());
    platform::PlistValue sent = request();
    // The key is spelled this way in the stored request, and a lookup has to use the same spelling
    // to find the value.
    EXPECT_EQ(sent.stringAt("Reciever"), "WCL");
    EXPECT_EQ(sent.stringAt("Sender"), "mTE8");
    EXPECT_EQ(sent.stringAt("Data"), "Tokyo");

    // The number starts at 24 and is 8 characters long. It is expected as it stands in the text,
    // with its comma.
    select(w, 0, 0, 24, 8);
    doc.perform(QStringLiteral("callConverter:"));
    // The record keeps earlier events, so the wait is for two and the new one is at index 1.
    events = recorded(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].stringAt("ID"), "zSIG");
    sent = request();
    EXPECT_EQ(sent.stringAt("Reciever"), "CVT");
    EXPECT_EQ(sent.stringAt("Sender"), "mTE8");
    EXPECT_EQ(sent.stringAt("Data"), "1,250.50");

    // Without a row view as the focus nothing is asked.
    QFile::remove(gZelkoCommunication->getCacheFileName());
    w.zeStyle()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(doc.validateMenuItem(232));
    // Called in spite of the disabled item, so the command has to check the focus for itself.
    doc.perform(QStringLiteral("callConverter:"));
    // The file left by the previous request was removed above, so finding it again would mean that
    // a new one had been written.
    EXPECT_FALSE(QFile::exists(gZelkoCommunication->getCacheFileName()));
}

}  // namespace
