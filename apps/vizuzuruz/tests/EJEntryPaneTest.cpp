// The seven English-to-Japanese panes on screen: each saved as a picture, typing reaching the
// editor, and the least scroll that brings a pane into sight.
#include "apps/vizuzuruz/views/EJEntryPane.h"

#include "TJTestSupport.h"

#include "platform/testing/support/TestApplication.h"
#include "platform/testing/support/WindowPictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace vizuzuruz {
namespace {

using testing::strings;

// One editor of each kind, held through the base class so a single loop can treat them alike.
std::vector<std::unique_ptr<UDEItemEBase>> allEditors() {
    std::vector<std::unique_ptr<UDEItemEBase>> out;
    out.push_back(std::make_unique<UDEItemENoun>(strings()));
    out.push_back(std::make_unique<UDEItemEVerb>(strings()));
    out.push_back(std::make_unique<UDEItemEAdjective>(strings()));
    out.push_back(std::make_unique<UDEItemEAdverb>(strings()));
    out.push_back(std::make_unique<UDEItemEPreposition>(strings()));
    out.push_back(std::make_unique<UDEItemEConjunctive>(strings()));
    out.push_back(std::make_unique<UDEItemEPrePhrase>(strings()));
    return out;
}

TEST(EJEntryPane, EveryPartOfSpeechHasAPaneSavedAsPicture) {
    testsupport::testApplication<QApplication>();
    // The temporary vector lives until the loop ends, so each editor outlives the pane that refers
    // to it.
    for (auto& editor : allEditors()) {
        editor->awakeFromNib();
        editor->setEditMode(1);
        editor->setStringToOriginalField("administer");
        editor->translationField.text = QString::fromUtf8("投与する");
        // Only the verb editor has this popup. It is given one selected entry here, before the
        // pane is built.
        if (auto* verb = dynamic_cast<UDEItemEVerb*>(editor.get())) {
            verb->jPastPopup.addItem(strings()("JidouSuitei"));
            verb->jPastPopup.selectFirst();
        }
        EJEntryPane pane(*editor, strings());
        pane.resize(480, pane.sizeHint().height());
        pane.refresh();
        // The editor's code in the name keeps the seven pictures from overwriting each other.
        const auto picture = testsupport::saveWindowPicture(pane, "EJEntryPane" + std::to_string(editor->code()));
        EXPECT_FALSE(picture.empty()) << editor->code();
    }
}

TEST(EJEntryPane, TypingReachesTheEditorAndTheTranslationAsksForCandidates) {
    testsupport::testApplication<QApplication>();
    UDEItemEAdjective adj(strings());
    adj.awakeFromNib();
    adj.setEditMode(1);
    std::vector<std::pair<std::string, QString>> notes;
    // Records each request the editor makes, so both its name and their number can be checked
    // below.
    adj.noteTranslation = [&](const char* name, const QString& text) { notes.emplace_back(name, text); };
    EJEntryPane pane(adj, strings());
    auto fields = pane.findChildren<QLineEdit*>();
    // Stops the test here if the count differs, since the fields are indexed below: 0 is the
    // headword, 1 the translation.
    ASSERT_EQ(fields.size(), 2);
    fields[0]->setFocus();
    fields[0]->insert("acute");
    emit fields[0]->textEdited(fields[0]->text());
    // Only the signal is sent and the field's own text is not set, so the editor must receive the
    // text through the signal's argument.
    emit fields[1]->textEdited(QString::fromUtf8("急性の"));
    EXPECT_EQ(adj.originalString, "acute");
    EXPECT_EQ(adj.translateString, QString::fromUtf8("急性の"));
    // Two fields were edited but one note is expected: the headword alone asks for nothing.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].first, kNoteAdjYakugo);

    // View mode: the fields cannot be typed into.
    adj.setEditMode(0);
    pane.refresh();
    EXPECT_TRUE(fields[0]->isReadOnly() && fields[1]->isReadOnly());
}

TEST(EJEntryPane, MoveTopIteViewScrollsThePaneIntoSight) {
    testsupport::testApplication<QApplication>();
    // Declared before the scroll area, so it is destroyed after the pane, which the area deletes
    // along with its content.
    UDEItemENoun noun(strings());
    noun.awakeFromNib();
    QScrollArea area;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* spacer = new QWidget;
    // Taller than the 200-pixel area, so the pane starts wholly below the visible part.
    spacer->setFixedHeight(600);
    layout->addWidget(spacer);
    auto* pane = new EJEntryPane(noun, strings());
    layout->addWidget(pane);
    area.setWidget(content);
    area.resize(400, 200);
    area.show();
    // Lets the layout and scroll range settle before positions are read.
    QApplication::processEvents();
    // The expected value below holds only for a scroll that starts at the top and moves down to
    // the pane.
    ASSERT_EQ(area.verticalScrollBar()->value(), 0);
    pane->moveTopIteView();
    const int y = pane->mapTo(content, QPoint(0, 0)).y();
    // The far edge of the form now meets the bottom of the visible part.
    EXPECT_EQ(area.verticalScrollBar()->value(), y + pane->height() - area.viewport()->height());
}

}  // namespace
}  // namespace vizuzuruz
