// The nine entry panes, drawn offscreen and saved as pictures.
#include "apps/vizuzuruz/core/UDETJController.h"
#include "apps/vizuzuruz/views/TJAlert.h"
#include "apps/vizuzuruz/views/TJEntryPane.h"
#include "TJTestSupport.h"

#include "platform/testing/support/TestApplication.h"
#include "platform/testing/support/WindowPictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace vizuzuruz;
using vizuzuruz::testing::strings;

// Each part of speech gets a pane of its own over the editor that editorFor returns for its code,
// all from one controller. The editor is cleared, put in edit mode and given a headword before its
// pane is built.
TEST(TJEntryPane, EveryPartOfSpeechHasAPaneSavedAsPicture)
{
    testsupport::testApplication<QApplication>();
    UDETJController c(strings());
    for (const auto& pos : kTJPartsOfSpeech) {
        UDEItemTJBase& editor = *c.editorFor(pos.code);
        editor.clearItem(pos.code);
        editor.setEditMode(1);
        editor.tjMidashiField.text = QStringLiteral("みほん");
        TJEntryPane pane(editor);
        pane.resize(480, pane.sizeHint().height());
        pane.refresh();
        // The code is added to 100 to name the picture, so code 3 is saved as TJEntryPane103 and
        // panes with different codes do not overwrite each other.
        const auto picture = testsupport::saveWindowPicture(pane, "TJEntryPane" + std::to_string(100 + pos.code));
        EXPECT_FALSE(picture.empty()) << pos.key;
    }
}

TEST(TJEntryPane, TypingFillsTheBaseWordsAndChoicesRunTheirActions)
{
    testsupport::testApplication<QApplication>();
    UDETJController c(strings());
    auto& noun = c.tjNoun;
    noun.clearItem(1);
    noun.setEditMode(1);
    TJEntryPane pane(noun);
    auto edits = pane.findChildren<QLineEdit*>();
    ASSERT_GE(edits.size(), 2);
    QLineEdit* translation = edits[1];
    translation->setFocus();
    // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand below. The
    // field itself stays empty, so the two words can only come from the signal's argument.
    translation->setText(QString());
    // textEdited is what typing emits.
    emit translation->textEdited(QStringLiteral("blood pressure"));
    EXPECT_EQ(noun.tjMotoTango.titles(), (QStringList{"blood", "pressure"}));
    QComboBox* plural = nullptr;
    // The pop-up is recognised by a title it holds, not by its position in the pane.
    for (QComboBox* box : pane.findChildren<QComboBox*>())
        if (box->findText(strings()("Fukisokuhenka")) >= 0)
            plural = box;
    ASSERT_NE(plural, nullptr);
    // A user's choice emits activated, while setting the index from code does not.
    emit plural->activated(plural->findText(strings()("Fukisokuhenka")));
    EXPECT_TRUE(noun.tjNounFukusuField.enabled);
}

TEST(TJEntryPane, NewEntryShowsThePaneTopWithTheHeadwordFocused)
{
    testsupport::testApplication<QApplication>();
    UDETJController c(strings());
    c.tjSahenNoun.clearItem(3);
    QWidget window;
    QScrollArea area(&window);
    // The scroll area takes ownership of the pane. The controller is declared before both, so the
    // editor outlives the pane that refers to it.
    auto* pane = new TJEntryPane(c.tjSahenNoun);
    area.setWidget(pane);
    // The area must be lower than the pane, or there would be nothing to scroll and the check for
    // 0 would prove nothing.
    area.resize(400, 120);
    window.show();
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    ASSERT_GT(area.verticalScrollBar()->value(), 0);
    pane->moveTopView();
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);

    // Focus starts on the last field, so the check passes only if the call moves it.
    pane->findChildren<QLineEdit*>().last()->setFocus();
    pane->makeFirstResponderMidashiField(&window);
    EXPECT_EQ(window.focusWidget(), pane->findChildren<QLineEdit*>().first());
}

TEST(TJEntryPane, StatusAlertShowsTheStatusMessageWithOneButton)
{
    testsupport::testApplication<QApplication>();
    QWidget window;
    window.resize(400, 300);
    window.show();
    QMessageBox* box = showTJAlert(&window, strings(), 4);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), strings()("TJEnglishEmptyError"));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().first()->text(), "OK");
    EXPECT_FALSE(testsupport::saveWindowPicture(*box, "TJAlert").empty());
    box->close();
    // These statuses have no alert, and the caller gets a null pointer instead of a box.
    for (int status : {0, 28, -1})
        EXPECT_EQ(showTJAlert(&window, strings(), status), nullptr) << status;
}
