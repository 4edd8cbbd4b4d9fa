// The style pane in the manager's window offscreen: style requests sent by another process
// (orvantide-send) in both encodings, the lists of all user dictionaries, the options page; each
// saved as a picture in the build tree.
#include "apps/manager/ManagerEvents.h"
#include "apps/manager/core/AppController.h"
#include "apps/manager/core/StyleOptions.h"
#include "apps/manager/core/ZManagerController.h"
#include "apps/manager/views/StyleExportWindow.h"
#include "apps/manager/views/StylePane.h"
#include "apps/manager/views/TechDicWindow.h"
#include "apps/manager/views/ZManagerWindow.h"

#include "apps/manager/tests/StyleTestSupport.h"

#include "platform/messaging/EventPort.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/WindowPictures.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QMimeData>
#include <QTableWidget>
#include <QDialog>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

using namespace manager;

namespace {

// Exercises the style pane inside a real manager window, with a storage and controller working on
// the fixture's files. Input comes in two ways: as events sent by a separate process through the
// messaging port, and as actions on the pane's own lists, popups and sheets. Results are read back
// from the widgets and, for edits, from the user file, so both ends of the path are covered.
// Waiting is done by spinning the event loop, because the port that receives the events lives in
// this same process.
bool waitFor(const std::function<bool()>& done, int ms = 20000) { return testsupport::spinUntil(done, ms); }

// Keeps the order in which the list shows its rows, so comparisons also check the sorting.
QStringList itemsOf(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
}

// Storage, controller, window and pane are built on one another in that order. The pane refers to
// the controller and the controller to the storage, so each must outlive what was built on it.
class StylePaneTest : public mgtest::StyleFixture {
protected:
    void SetUp() override {
        StyleFixture::SetUp();
        ASSERT_TRUE(runtime.isValid());
        // Written before the storage and controller exist, so that the lists read at the start
        // already contain them. Ward comes before Common on purpose: the test of the lists expects
        // them sorted.
        for (const char* name : {"Clinic.eud2", "Common.eud2", "Ward.jud2", "Common.jud2"})
            mgtest::writeAll(files.userDicFolder + "/" + name, "");
        storage = makeStorage();
        controller = std::make_unique<AppController>(*storage, defaults, mgtest::resources());
        main = std::make_unique<ZManagerController>(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
        window = std::make_unique<ZManagerWindow>(*main, mgtest::resources());
        pane = new StylePane(*controller, mgtest::resources());
        // The pane is in its place before the controller and the window wake up, so their first
        // state is already shown in it.
        window->setPaneContent(0, pane);
        ASSERT_TRUE(controller->awakeFromNib());
        window->awakeFromNib();
        window->show();
    }
    void TearDown() override {
        // The window goes first, since the pane placed in it works on the controller; the base
        // class clears up its own part last.
        window.reset();
        controller.reset();
        StyleFixture::TearDown();
    }

    // orvantide-send from a process of its own, waiting until the event is delivered.
    void sendFromOther(const QString& value) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The sender must look in the same runtime folder as this process, or it would not find
        // the port opened here.
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        p.setProcessEnvironment(env);
        // The event is addressed by process number, and the target is this test program itself.
        p.start(testpeers::sendProgram(), {"--no-reply", QString::number(::getpid()), "misc", "opTS", value});
        ASSERT_TRUE(p.waitForStarted(10000));
        // Spins the event loop instead of blocking in waitForFinished, so that this process can
        // take in the event while the sender is still running.
        ASSERT_TRUE(waitFor([&] { return p.state() == QProcess::NotRunning; }));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    void savePicture(const char* name) {
        EXPECT_FALSE(testsupport::saveWindowPicture(*window, name).empty()) << name;
    }

    // Must stand before runtimeEnv, whose initialiser uses its path; members are built in the
    // order of their declaration.
    QTemporaryDir runtime;
    testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().toStdString()};
    std::unique_ptr<StyleStorage> storage;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<ZManagerController> main;
    std::unique_ptr<ZManagerWindow> window;
    StylePane* pane = nullptr;
};

TEST_F(StylePaneTest, ARequestFromAnotherProcessShowsAllUserDictionariesInEitherEncoding) {
    // Opened only now, when the fixture has already pointed XDG_RUNTIME_DIR to its own folder.
    messaging::EventPort port(messaging::fourCC("tSM8"));
    ASSERT_TRUE(port.isOpen()) << port.errorString().toStdString();
    installManagerEvents(port, *controller);
    // Moves away from pane 0, so that finding pane 0 in front later proves that the request
    // brought it there.
    window->selectToolbarActionforMenu(2);
    ASSERT_EQ(pane->selectedSegment(), 0);

    // Four bytes of Shift-JIS.
    sendFromOther("mUD8");
    ASSERT_TRUE(waitFor([&] { return pane->selectedSegment() == 5; }));
    EXPECT_EQ(window->currentPane(), 0);
    EXPECT_EQ(pane->csTab(0)->currentIndex(), 1);
    EXPECT_FALSE(pane->appIcon()->pixmap().isNull());
    // The files are split by extension: the two .eud2 names are in one list, the two .jud2 names
    // in the other.
    EXPECT_EQ(itemsOf(pane->allList(0, 0, 0)), (QStringList{"Clinic.eud2", "Common.eud2"}));
    EXPECT_EQ(itemsOf(pane->allList(0, 0, 1)), (QStringList{"Common.jud2", "Ward.jud2"}));
    savePicture("style-pane-user-dictionaries");

    // The same code in UTF-16 after a byte-order mark.
    controller->setSelectSeg(2);
    window->selectToolbarActionforMenu(3);
    ASSERT_EQ(pane->selectedSegment(), 2);
    // ff fe marks little-endian order, so each character follows with its low byte first: 6d 00 is
    // "m", 55 00 "U", 44 00 "D" and 38 00 "8", which again gives "mUD8".
    sendFromOther(R"({"type": "TEXT", "hex": "fffe6d00550044003800"})");
    ASSERT_TRUE(waitFor([&] { return pane->selectedSegment() == 5; }));
    EXPECT_EQ(window->currentPane(), 0);
    EXPECT_EQ(pane->csTab(1)->currentIndex(), 1);

    // "offi" brings up the office pane and leaves the segment.
    sendFromOther("offi");
    ASSERT_TRUE(waitFor([&] { return window->currentPane() == 1; }));
    EXPECT_EQ(pane->selectedSegment(), 5);
    // The handlers are taken off while both the port and the controller still exist; the port ends
    // with this test, the controller in TearDown.
    removeManagerEvents(port);
}

TEST_F(StylePaneTest, TheOptionsPageShowsTheStyleAndStoresTheChosenItem) {
    controller->setSelectSeg(2);  // "TE", style 0
    window->selectToolbarActionforMenu(0);  // the frame with the bars shown
    pane->langChangeTab()->setCurrentIndex(1);
    auto* edit = pane->langChangeTab()->widget(1)->findChild<QComboBox*>();
    ASSERT_TRUE(edit);
    edit->setCurrentIndex(1);
    QComboBox* article = pane->jeOptionPopup(20);
    ASSERT_EQ(article->objectName(), "GENE_ARTCL");
    EXPECT_EQ(article->currentData().toInt(), 3);  // "Default"
    article->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends the signal itself. Item 0 is then stored in the file as the text "the", not as its
    // number.
    emit article->activated(0);
    EXPECT_EQ(userFile()["Style"].array()[0].find("JE")->stringAt("GENE_ARTCL"), "the");
    // Style 0 cannot be renamed; style 3, chosen below, can.
    EXPECT_FALSE(pane->styleNameEditButton()->isEnabled());
    savePicture("style-pane-options");

    // The rename sheet keeps a refused name's sheet open.
    pane->stylePopup()->setCurrentIndex(3);
    emit pane->stylePopup()->activated(3);
    EXPECT_TRUE(pane->styleNameEditButton()->isEnabled());
    pane->editStyleName();
    // Spaces alone count as no name: after trimming nothing is left, so the sheet stays open with
    // an emptied field.
    pane->styleNameField()->setText("   ");
    pane->snOKButtonAction();
    EXPECT_TRUE(pane->styleNameWindow()->isVisible());
    EXPECT_EQ(pane->styleNameField()->text(), "");
    pane->styleNameField()->setText("Ward Notes");
    pane->snOKButtonAction();
    EXPECT_FALSE(pane->styleNameWindow()->isVisible());
    EXPECT_EQ(pane->stylePopup()->itemText(3), "Ward Notes");
}

TEST_F(StylePaneTest, TheDictionaryButtonsFollowTheLimitAndADropReordersTheList) {
    // Eight is the number at which the list is full: Add is off with eight entries and comes back
    // as soon as one is removed.
    QStringList eight;
    platform::PlistArray td;
    for (int i = 0; i < 8; ++i) {
        eight << QStringLiteral("Tech%1.ZRet").arg(i);
        // The header text has 28 characters, and zero bytes fill the file up to 64.
        mgtest::writeAll(files.techEJFolder + "/" + eight.last(), QByteArray("Orvantide E2J 5.0 Dictionary").leftJustified(64, '\0'));
        td.emplace_back(eight.last().toStdString());
    }
    controller->dictController(0).initializeDictionary();  // the files came after the start
    platform::PlistValue style = *storage->getStyleAtIndex(0);
    style["EJ"]["TD"] = platform::PlistValue(td);
    storage->setStyle(0, style);
    controller->setSelectSeg(2);  // "TE", style 0
    window->selectToolbarActionforMenu(0);
    StyleDicTable* table = pane->styleList(0);
    ASSERT_EQ(table->count(), 8);
    EXPECT_EQ(table->item(0)->text(), "Tech0");
    EXPECT_FALSE(pane->dicButton(0, StylePane::Add)->isEnabled());
    // No row has been chosen yet, so there is nothing to remove.
    EXPECT_FALSE(pane->dicButton(0, StylePane::Remove)->isEnabled());

    table->setCurrentRow(7);
    // Row 7 is the last of eight: it can move up but not down.
    EXPECT_TRUE(pane->dicButton(0, StylePane::Raise)->isEnabled());
    EXPECT_FALSE(pane->dicButton(0, StylePane::Down)->isEnabled());
    pane->dicButton(0, StylePane::Remove)->click();
    EXPECT_EQ(table->count(), 7);
    EXPECT_TRUE(pane->dicButton(0, StylePane::Add)->isEnabled());

    // Rows 0 and 2 dragged above row 4.
    std::unique_ptr<QMimeData> drag(table->dragData({0, 2}));
    ASSERT_TRUE(drag->hasFormat("row"));
    // The target row is counted before the dragged rows are taken out. Above row 4 there are Tech0
    // to Tech3; without Tech0 and Tech2, Tech1 and Tech3 remain, so the moved pair lands in rows 2
    // and 3, still in its own order and still selected.
    ASSERT_TRUE(table->dropRows(drag.get(), 4));
    QStringList shown;
    for (int i = 0; i < table->count(); ++i) shown << table->item(i)->text();
    EXPECT_EQ(shown, (QStringList{"Tech1", "Tech3", "Tech0", "Tech2", "Tech4", "Tech5", "Tech6"}));
    QList<int> selected;
    for (QListWidgetItem* item : table->selectedItems()) selected << table->row(item);
    // selectedItems promises no particular order, so the rows are sorted before they are compared.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (QList<int>{2, 3}));
    const platform::PlistValue file = userFile();
    // The drop is already stored: the file's list now begins with Tech1, under its full file name.
    EXPECT_EQ(file.find("Style")->array()[0].find("EJ")->arrayAt("TD")->at(0).string(), "Tech1.ZRet");
    savePicture("style-pane-dictionaries");

    // The add button opens the list window on the technical page.
    mgtest::writeAll(files.techEJFolder + "/Cardiology.ZRet", QByteArray("Orvantide E2J 5.0 Dictionary").leftJustified(64, '\0'));
    pane->dicButton(0, StylePane::Add)->click();
    ASSERT_TRUE(pane->listWindow()->isVisible());
    // Cardiology was written after the last initializeDictionary call and is listed all the same,
    // so opening the window looks at the folder again. Dictionaries already in the style are left
    // out; Tech7 is back because it was removed.
    EXPECT_EQ(pane->listWindow()->table(0)->rowCount(), 2);  // Cardiology and the one removed
    EXPECT_FALSE(testsupport::saveWindowPicture(*pane->listWindow(), "style-pane-list-window").empty());
    pane->listWindow()->table(0)->item(0, 0)->setCheckState(Qt::Checked);
    pane->listWindow()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(pane->listWindow()->isVisible());
    EXPECT_EQ(table->count(), 8);
    // The chosen dictionary goes to the end of the list, which is thereby full again with eight
    // entries.
    EXPECT_EQ(table->item(7)->text(), "Cardiology");

    // The pane's own sheet: a new English-to-Japanese memory joins the memory list.
    pane->newUD(2);
    ASSERT_TRUE(pane->newDicWindow()->isVisible());
    // The blanks at both ends are trimmed before the file name is made: the result is "Ward
    // Notes.etm2" in the memory folder.
    pane->newDicNameField()->setText(" Ward Notes ");
    EXPECT_FALSE(testsupport::saveWindowPicture(*pane->newDicWindow(), "style-pane-new-dictionary").empty());
    pane->newDicOKButtonAction();
    EXPECT_FALSE(pane->newDicWindow()->isVisible());
    EXPECT_TRUE(QFileInfo::exists(files.userTmaFolder + "/Ward Notes.etm2"));
    ASSERT_EQ(pane->styleList(2)->count(), 1);
    EXPECT_EQ(pane->styleList(2)->item(0)->text(), "Ward Notes");

    // In segment 5 nothing is dragged or dropped.
    controller->setSelectSeg(5);
    std::unique_ptr<QMimeData> again(table->dragData({0}));
    // The same table accepted a drop before; now the segment alone makes it refuse.
    EXPECT_FALSE(table->dropRows(again.get(), 2));

    // The export window lists every style.
    pane->exportStyle2();
    EXPECT_EQ(pane->exportWindow()->exportStylePopup()->count(), int(storage->getAllStyle()->size()));
    EXPECT_FALSE(testsupport::saveWindowPicture(*pane->exportWindow(), "style-export-window").empty());
    pane->exportWindow()->done(0);
}

}  // namespace
