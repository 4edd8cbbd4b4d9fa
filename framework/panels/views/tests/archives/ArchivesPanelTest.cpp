// The example-archives panel in the medical panel window: searches of the sample archive with
// AND and OR, blanks, the copy control and its pasteboard texts, and the panel as a picture.
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/PanelProcess.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/panels/views/A_ControllerView.h"
#include "framework/panels/views/PanelViews.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoPath.h"
#include "platform/testing/support/WindowPictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

using namespace panelstest;

namespace {

QString localized(const char* key) { return hesperonLocalizedString(QString::fromUtf8(key)); }

// Builds the real panel window for a document and keeps the view of its archives tab, so each test
// drives the panel through its own field, buttons and table.
class ArchivesPanel : public PanelsTest {
protected:
    void SetUp() override {
        testsupport::testApplication<QApplication>();
        PanelsTest::SetUp();
        // The path global is shared by the whole process, so its old value is kept for TearDown.
        // The new one must be in place before the controller is built, so that the panels are set
        // up from the medical sample.
        savedPaths_ = gDictAndHelperPath;
        gDictAndHelperPath = kZelkoMedicalPathPlist;
        // The real panels, menus and dictionary list.
        panelFactories().panel = nullptr;
        // All three factories are emptied before installPanelViews, so that nothing set earlier in
        // the process stands in for the real views.
        panelFactories().menus = nullptr;
        panelFactories().dictionarySelection = nullptr;
        installPanelViews();
        controller_ = std::make_unique<ZelkoEiwaController>();
        controller_->initController(QRect(0, 0, 380, 420), &document_, {ZFDictTab, ZFDocuTab, ZFArchTab});
        // The cast gives null if a factory made some other kind of panel. The fatal check then
        // keeps the test body from running with a null panel_.
        panel_ = dynamic_cast<A_ControllerView*>(controller_->panel(PanelTab::Arch));
        ASSERT_TRUE(panel_);
    }
    void TearDown() override {
        // The controller goes first, while the path global still has the value it was built with.
        controller_.reset();
        gDictAndHelperPath = savedPaths_;
        PanelsTest::TearDown();
    }
    QStringList sources() const {
        QStringList out;
        // An entry is the source sentence, a newline and the translation; section 0 to 0 keeps the
        // part before the first newline.
        for (const QString& example : panel_->archArray()) out << example.section(QLatin1Char('\n'), 0, 0);
        return out;
    }
    void search(const QString& query, A_Controller::Mode mode) {
        // The mode is set before the query because returnPressed starts the search. setText alone
        // does not send that signal, so it is emitted by hand.
        panel_->andOrButton(mode)->click();
        panel_->queryField()->setText(query);
        emit panel_->queryField()->returnPressed();
    }

    // Only the address counts: it is the parent the controller is built for, and a notification
    // must carry the same one to reach this panel.
    int document_ = 0;
    QString savedPaths_;
    std::unique_ptr<ZelkoEiwaController> controller_;
    // Borrowed from controller_, and not to be used once TearDown has reset that.
    A_ControllerView* panel_ = nullptr;
};

}  // namespace

TEST_F(ArchivesPanel, TheMedicalEditionSearchesTheSampleArchiveWithAndOrOr) {
    ASSERT_TRUE(panel_->archiveOpen());
    EXPECT_TRUE(panel_->andOrButton(0)->isChecked());

    // A request of the editor fills the field and searches at once (AND at start).
    zelkoPostNotification(ZFExampleArchivesNotification,
                          QVariantMap{{ZFParentKey, zfParent(&document_)}, {ZFTextKey, QStringLiteral("fever high")}});
    // No event loop runs between the post and these checks, so the request has to be handled in
    // full before the post returns.
    EXPECT_EQ(panel_->queryField()->text(), "fever high");
    EXPECT_EQ(sources(), QStringList({"The patient has a high fever."}));
    EXPECT_EQ(panel_->archArray().value(0), QString::fromUtf8("The patient has a high fever.\n患者は高熱がある。"));
    // The expected label is made from the localized pattern, so the check holds in whatever
    // language the resources give.
    EXPECT_EQ(panel_->archHit()->text(), localized("%d Hit").replace("%d", "1"));
    EXPECT_EQ(panel_->archTable()->model()->rowCount(), 1);

    search("fever high", A_Controller::Or);
    EXPECT_EQ(sources(), QStringList({"The patient has a high fever.", "The fever went down after the medicine."}));
    EXPECT_EQ(panel_->archHit()->text(), localized("%d Hit").replace("%d", "2"));

    // Full-width and plain blanks separate words; a query of blanks alone searches none.
    search(QString::fromUtf8("fever　　high "), A_Controller::And);
    // Two full-width blanks in a row and a trailing plain one leave no empty words behind: two
    // words come out, not four.
    EXPECT_EQ(panel_->searchedWords(), QList<QByteArray>({"fever", "high"}));
    EXPECT_EQ(sources().size(), 1);
    search(QString::fromUtf8("　 　"), A_Controller::And);
    EXPECT_TRUE(panel_->searchedWords().isEmpty());
    EXPECT_TRUE(panel_->archArray().isEmpty());
    // A query of blanks does reach the search and changes the label, unlike the empty query below.
    EXPECT_EQ(panel_->archHit()->text(), localized("NotArchive"));

    // An empty query ends before the search: the label keeps its text.
    search("fever", A_Controller::And);
    // The label of a successful search is remembered, because the empty query must clear the hits
    // and still leave this text standing.
    const QString label = panel_->archHit()->text();
    search("", A_Controller::And);
    EXPECT_TRUE(panel_->archArray().isEmpty());
    EXPECT_EQ(panel_->archHit()->text(), label);
}

TEST_F(ArchivesPanel, TheKeyListHoldsWhatFitsIn900Bytes) {
    QStringList words;
    for (int i = 0; i < 150; ++i) words << QStringLiteral("word%1").arg(i, 3, 10, QLatin1Char('0'));  // 8 bytes each
    search(words.join(' '), A_Controller::Or);
    // The 150 words would need 1200 bytes. Each takes its 7 characters and one byte more, so 112
    // words fill 896 bytes and a 113th would need 904. The integer division gives the same 112.
    EXPECT_EQ(panel_->searchedWords().size(), 900 / 8);
    EXPECT_EQ(panel_->archHit()->text(), localized("NotArchive"));
}

TEST_F(ArchivesPanel, TheCopyControlFollowsTheSelectionAndCopiesItsSegments) {
    search("fever", A_Controller::Or);
    // Fatal, because row 1 is selected below and must exist.
    ASSERT_EQ(panel_->archArray().size(), 2);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(panel_->copyButton(i)->isEnabled());
    panel_->archTable()->selectRow(1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(panel_->copyButton(i)->isEnabled());

    struct Case {
        int segment;
        const char* copied;
    };
    // Segment 0 is the whole example, 1 the source and 2 the translation. Each click has to
    // replace the clipboard text left by the one before.
    for (const Case& c : {Case{0, "The fever went down after the medicine.\n薬を飲んだ後、熱が下がった。"},
                          Case{1, "The fever went down after the medicine."}, Case{2, "薬を飲んだ後、熱が下がった。"}}) {
        panel_->copyButton(c.segment)->click();
        EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(c.copied)) << c.segment;
    }

    // An example without its translation has one line.
    EXPECT_EQ(A_Controller::copyText(QStringLiteral("Only the source.\n"), 0), "Only the source.\n");
    // The missing translation counts as an empty second line: segment 0 keeps the newline, segment
    // 1 drops it and segment 2 is empty.
    EXPECT_EQ(A_Controller::copyText(QStringLiteral("Only the source.\n"), 1), "Only the source.");
    EXPECT_EQ(A_Controller::copyText(QStringLiteral("Only the source.\n"), 2), "");
    // Blank lines are skipped before the segments are counted, so the source is found even behind
    // two leading newlines.
    EXPECT_EQ(A_Controller::copyText(QStringLiteral("\n\nSource\n\nTranslation"), 0), "Source\nTranslation");

    // A new search empties the selection and disables the control again.
    search("rest", A_Controller::And);
    EXPECT_FALSE(panel_->copyButton(0)->isEnabled());
}

TEST_F(ArchivesPanel, TheColumnGrowsToTheWidestLineButNeverBelowTheTable) {
    QWidget* view = panel_->myView();
    view->resize(380, 420);
    view->show();
    // The viewport has its real width only after the shown window has been laid out.
    QApplication::processEvents();
    search("patient", A_Controller::Or);
    const int table = panel_->archTable()->viewport()->width();
    EXPECT_EQ(panel_->archTable()->columnWidth(0), table);

    panel_->archTable()->setFixedWidth(140);
    QApplication::processEvents();
    // The search is repeated after the table has shrunk, so that the column is fitted against the
    // new width. At 140 pixels the sentence is wider than the viewport and decides the column.
    search("patient", A_Controller::Or);
    const QFontMetrics metrics(panel_->archTable()->font());
    EXPECT_GE(panel_->archTable()->columnWidth(0), metrics.horizontalAdvance("The patient has a high fever."));
    EXPECT_GT(panel_->archTable()->columnWidth(0), panel_->archTable()->viewport()->width());
    view->hide();
}

TEST_F(ArchivesPanel, ThePanelIsDrawn) {
    QWidget* view = panel_->myView();
    view->resize(380, 300);
    search("fever", A_Controller::Or);
    panel_->archTable()->selectRow(0);
    view->show();
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWindowPicture(*view, "archives-panel").empty());
    view->hide();
}

// Uses no fixture, since that one sets up the medical sample; the panel is initialized directly,
// without a controller.
TEST(ArchivesPanelGeneral, TheGeneralEditionOpensNoArchive) {
    testsupport::testApplication<QApplication>();
    const ZELKO_TYPE saved = gZelkoType;
    gZelkoType = ZELKO_TYPE_GENERAL;
    A_ControllerView panel;
    panel.initialize(PanelSetup{QRect(0, 0, 200, 200)});
    // A check that does not end the test, so the edition global is put back even when it fails.
    EXPECT_FALSE(panel.archiveOpen());
    gZelkoType = saved;
}
