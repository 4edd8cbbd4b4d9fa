// The confirmation column and its back-translations, the selection-translation drawer and the
// alternative-translation drawer of a document window, over textengine and the stand-in
// service; each drawer is saved as a picture.
#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAltTransController.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZEConfTransController.h"
#include "apps/ruvarodevuzi/core/ZEEngineBridge.h"
#include "apps/ruvarodevuzi/core/ZEPrefController.h"
#include "apps/ruvarodevuzi/tests/EngineTestSupport.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"
#include "apps/ruvarodevuzi/views/EditorResources.h"
#include "apps/ruvarodevuzi/views/ZETextView.h"

#include "framework/panels/views/PanelViews.h"
#include "platform/testing/support/WindowPictures.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDockWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTextDocument>

using namespace editortest;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

namespace {

class EditorDrawersTest : public EngineWindowTest {
protected:
    DocumentWindow& open(const QStringList& sources) {
        DocumentWindow& w = openWindow(sources);
        w.document().updateChangeCount(false);
        return w;
    }
    // What the bridge's back-translation file holds first.
    static QString confirmed(MyDocument& doc) {
        const PlistValue file = platform::readPlistFile(doc.bridge().confirmPath().toStdString());
        return QString::fromStdString(file.arrayAt("Sentence")->front().stringAt("Rst").value_or(""));
    }
};

TEST_F(EditorDrawersTest, TheConfirmationCommandTogglesTheColumnAndTheAutomaticMode) {
    DocumentWindow& w = open({"Fever."});
    MyDocument& doc = w.document();
    const bool initially = doc.threeSeparate();
    EXPECT_EQ(doc.modeConfTrans(), initially);
    doc.perform(QStringLiteral("confirmTranslation:"));
    EXPECT_EQ(doc.threeSeparate(), !initially);
    EXPECT_EQ(doc.modeConfTrans(), !initially);
    EXPECT_EQ(w.conToolbarItem()->text(),
              controller().localizedString(!initially ? "UnConfirmTranslationTool" : "ConfirmTranslationTool"));
    EXPECT_EQ(w.viewAt(0, ZEPane::Confirmation)->isVisible(), !initially);
    if (!doc.threeSeparate()) doc.perform(QStringLiteral("confirmTranslation:"));
    ASSERT_TRUE(doc.threeSeparate());
    EXPECT_EQ(w.conToolbarItem()->text(), controller().localizedString("UnConfirmTranslationTool"));

    // The switch off: the column stays, the automatic mode stops.
    w.zeConfTransMode()->button(1)->click();
    EXPECT_TRUE(doc.threeSeparate());
    EXPECT_FALSE(doc.modeConfTrans());

    // During a run the command does nothing.
    doc.setThreadFlag(true);
    doc.perform(QStringLiteral("confirmTranslation:"));
    EXPECT_TRUE(doc.threeSeparate());
    doc.setThreadFlag(false);
}

TEST_F(EditorDrawersTest, ABackTranslationFillsTheStorageAndAFailureKeepsIt) {
    DocumentWindow& w = open({"Fever."});
    MyDocument& doc = w.document();
    QTextDocument* con = doc.sentenceArray().conStorageAtIndex(0);
    con->setPlainText(QStringLiteral("old"));
    doc.updateChangeCount(false);
    // The Japanese text goes to the stand-in service, which is not running: nothing changes.
    doc.doConfirmTranslation(QStringLiteral("患者は発熱を訴えた。"), false, con);
    EXPECT_EQ(con->toPlainText(), QStringLiteral("old"));
    EXPECT_EQ(doc.statusText(), controller().localizedString("Status Idle"));

    doc.doConfirmTranslation(QStringLiteral("The patient complained of fever. He rested."), true, con);
    EXPECT_NE(con->toPlainText(), QStringLiteral("old"));
    EXPECT_FALSE(con->toPlainText().isEmpty());
    EXPECT_EQ(con->toPlainText(), confirmed(doc));  // only the first sentence's result
    EXPECT_FALSE(doc.isDocumentEdited());
}

TEST_F(EditorDrawersTest, ASelectionIsTranslatedInTheDrawerByThePanesLanguage) {
    controller().prefController().setSwitch(ZEPrefController::SelectionRangeTranslate, true);
    DocumentWindow& w = open({"The patient complained of fever."});
    MyDocument& doc = w.document();
    ZEAltTransController& alt = doc.altTransController();
    alt.open();
    ZETextView* source = w.viewAt(0, ZEPane::Source);
    source->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    QTextCursor c = source->textCursor();
    c.setPosition(4);
    source->setTextCursor(c);
    // Shift-Right twice: one selection translation at a time.
    for (int i = 0; i < 7; ++i) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
        QApplication::sendEvent(source, &right);
    }
    EXPECT_TRUE(source->threadSelectTrans());
    QCoreApplication::processEvents();
    EXPECT_FALSE(source->threadSelectTrans());

    ZEConfTransController& drawer = doc.confTransController();
    EXPECT_EQ(drawer.state(), ZEDrawerModel::Open);
    EXPECT_EQ(alt.state(), ZEDrawerModel::Closed);
    EXPECT_EQ(drawer.srcText()->toPlainText(), QStringLiteral("patient"));
    EXPECT_FALSE(drawer.dstText()->toPlainText().isEmpty());
    EXPECT_EQ(drawer.dstText()->toPlainText(), confirmed(doc));
    EXPECT_FALSE(drawer.inProgress());

    // The translation pane of an English row holds Japanese: it goes to the (absent) service,
    // and the drawer shows an empty translation.
    doc.translationSelectionRange(QStringLiteral("発熱"), 1);
    EXPECT_TRUE(drawer.dstText()->toPlainText().isEmpty());
    testsupport::saveWindowPicture(w, "editor-selection-drawer");
}

TEST_F(EditorDrawersTest, AlternativesAreAskedForTheSelectionAndAppliedToTheirRow) {
    DocumentWindow& w = open({"The patient complained of fever and chills.", "Rest."});
    MyDocument& doc = w.document();
    doc.setCurrentLine(0);
    doc.perform(QStringLiteral("alternateTranslation:"));
    const PlistValue request = platform::readPlistFile(doc.bridge().alternatePath().toStdString());
    EXPECT_EQ(request.integerAt("Start"), 0);
    EXPECT_EQ(request.integerAt("End"), 0);
    ZEAltTransController& drawer = doc.altTransController();
    EXPECT_EQ(drawer.state(), ZEDrawerModel::Open);

    ZETextView* source = w.viewAt(0, ZEPane::Source);
    QTextCursor c = source->textCursor();
    c.setPosition(10);
    c.setPosition(15, QTextCursor::KeepAnchor);
    source->setTextCursor(c);
    doc.perform(QStringLiteral("alternateTranslation:"));
    const PlistValue selected = platform::readPlistFile(doc.bridge().alternatePath().toStdString());
    EXPECT_EQ(selected.integerAt("Start"), 10);
    EXPECT_EQ(selected.integerAt("End"), 15);

    // A choice after moving to another row goes to the row of the alternatives, marks the
    // document edited; the same choice from another document's drawer changes nothing here.
    PlistArray alternatives{PlistDict{{"Rst", "患者は発熱と悪寒を訴えた。"}, {"PosInf", PlistArray{PlistDict{{"sPtr", 4}}}}},
                            PlistDict{{"Rst", "別訳"}, {"PosInf", PlistArray{}}}};
    drawer.setAltTrans(alternatives, 0);
    doc.setCurrentLine(1);
    doc.updateChangeCount(false);
    DocumentWindow& other = open({"Other."});
    other.document().altTransController().setAltTrans(alternatives, 0);
    other.document().altTransController().selectedAltTrans(1);
    EXPECT_EQ(doc.sentenceArray().dstStorageAtIndex(0)->toPlainText(), QString());
    EXPECT_FALSE(doc.isDocumentEdited());
    EXPECT_EQ(other.document().sentenceArray().dstStorageAtIndex(0)->toPlainText(), QStringLiteral("別訳"));

    drawer.selectedAltTrans(-1);
    drawer.selectedAltTrans(0);
    EXPECT_EQ(doc.sentenceArray().dstStorageAtIndex(0)->toPlainText(), QStringLiteral("患者は発熱と悪寒を訴えた。"));
    EXPECT_EQ(doc.sentenceArray().postInfoAtIndex(0), alternatives[0].arrayAt("PosInf") ? *alternatives[0].arrayAt("PosInf") : PlistArray{});
    EXPECT_EQ(doc.sentenceArray().dstStorageAtIndex(1)->toPlainText(), QString());
    EXPECT_TRUE(doc.isDocumentEdited());
    testsupport::saveWindowPicture(w, "editor-alternative-translation-drawer");
}

TEST_F(EditorDrawersTest, AlternativeRowsAreSeventeenPointsPerLineOfTheWidest) {
    ZEAltTransController drawer;
    const QString text = QStringLiteral("an alternative translation of some length");
    const double width = QFontMetricsF(QFont()).horizontalAdvance(text);
    drawer.setTableWidth(width / 2);
    drawer.setAltTrans(PlistArray{PlistDict{{"Rst", text.toStdString()}}, PlistDict{{"Rst", "short"}}}, 3);
    EXPECT_DOUBLE_EQ(drawer.rowHeight(), 34);
    EXPECT_EQ(drawer.objectValue(1), QStringLiteral("short"));
    drawer.setTableWidth(width * 2);
    drawer.resizeColumn();
    EXPECT_DOUBLE_EQ(drawer.rowHeight(), 17);
    drawer.clearAltTrans();
    EXPECT_EQ(drawer.numberOfRows(), 0);
}

}  // namespace
