/*
 * Checks the list of dictionaries a look-up searches: its first contents, how order, check marks
 * and mode are stored and loaded again, and how the table and the panel window follow it. Most
 * tests load a model with made-up books, change it directly or through its view, and compare the
 * rows, the mask of checked dictionaries and the array in the preferences file. The fixture moves
 * HOME to a temporary directory before it creates the preferences controller, and counts or keeps
 * the notifications the model sends. The last test installs the real panels and goes from a typed
 * word to the hits shown.
 */
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/ZFWDictTabModel.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/views/PanelViews.h"
#include "framework/panels/views/S_ControllerView.h"
#include "framework/panels/views/ZFWDictTabView.h"
#include "framework/panels/views/ZFWPrefController.h"
#include "framework/panels/views/ZelkoEiwaView.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/TempDir.h"
#include "platform/testing/support/TestApplication.h"
#include "platform/testing/support/WindowPictures.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

QString localized(const char* key) { return hesperonLocalizedString(QLatin1String(key)); }

// Makes the book array that loadPreferences takes, in the order given: "WORDBOOK" becomes an entry
// with that Name and the Path "/books/WORDBOOK/CATALOGS". A renamed book therefore differs in both
// fields.
platform::PlistArray books(std::initializer_list<const char*> names) {
    platform::PlistArray out;
    for (const char* name : names) {
        platform::PlistValue book;
        book["Name"] = name;
        book["Path"] = std::string("/books/") + name + "/CATALOGS";
        out.push_back(book);
    }
    return out;
}

// "title" per entry, with "+" after the checked ones.
QStringList shape(const ZFWDictTabModel& model) {
    // Rows stay in model order, so one comparison covers titles, order and check marks.
    QStringList out;
    for (int row = 0; row < model.count(); ++row)
        out << model.title(row) + (model.isChecked(row) ? "+" : "");
    return out;
}

class DictTab : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::testApplication<QApplication>();
        // HOME is replaced before the preferences controller exists, so that its file belongs to
        // this test and the first load finds no earlier list.
        home_ = std::make_unique<testsupport::ScopedEnv>("HOME", temp_.path().string());
        plist_ = std::make_unique<ZFWPlistController>();
        savedType_ = gZelkoType;
        // Medical unless a test says otherwise, so the list starts with the translation dictionary
        // in row 0 and the books from row 1.
        gZelkoType = ZELKO_TYPE_MEDICAL;
        ZelkoNotificationCenter::defaultCenter().addObserver(this, ZFChangeDictNotification,
                                                             [this](const ZelkoNotification&) { ++changes_; });
        // Keeps only the list of the latest request. Both observers are registered under this, so
        // one removeObserver call drops them together.
        ZelkoNotificationCenter::defaultCenter().addObserver(
            this, ZFWDecodeQkedNotification,
            [this](const ZelkoNotification& note) { decoded_ = note.object.toList(); });
    }
    void TearDown() override {
        // The observers capture the fixture, so they must be gone before it is destroyed; a later
        // notification would call into a dead object.
        ZelkoNotificationCenter::defaultCenter().removeObserver(this);
        gZelkoType = savedType_;
        // The preferences controller ends while HOME still points at the temporary directory.
        plist_.reset();
        home_.reset();
    }
    // The list as stored in the preferences file.
    platform::PlistArray stored() const {
        const auto tab = gZFWPlist->objectForKey(ZFWDictTabKey);
        // A missing tab entry, or one without an array, reads as an empty list instead of a null
        // pointer.
        const platform::PlistArray* list = tab ? tab->arrayAt(ZFWDictTabQKEDItem) : nullptr;
        return list ? *list : platform::PlistArray{};
    }

    // Declared first and so destroyed last, after the members that depend on the directory.
    testsupport::TempDir temp_{"dict-tab"};
    std::unique_ptr<testsupport::ScopedEnv> home_;
    std::unique_ptr<ZFWPlistController> plist_;
    ZELKO_TYPE savedType_ = ZELKO_TYPE_GENERAL;
    int changes_ = 0;
    QVariantList decoded_;
};

}  // namespace

TEST_F(DictTab, FirstStartListsTheEditionsDictionariesThenTheBooksUnchecked) {
    const QString standard = localized("StandardDictionary"), translation = localized("TranslationDictionary");
    // An empty title would make the expected rows below say nothing.
    ASSERT_FALSE(standard.isEmpty());
    struct Case {
        ZELKO_TYPE edition;
        QStringList shape;
    };
    const Case cases[] = {
        {ZELKO_TYPE_GENERAL, {standard + "+", translation + "+", "WORDBOOK", "MEDICAL"}},
        {ZELKO_TYPE_MEDICAL, {translation + "+", "WORDBOOK", "MEDICAL"}},
    };
    for (const Case& c : cases) {
        // Each edition needs a first start of its own: the stored file goes before the new
        // controller is made, otherwise the second case would load the list saved by the first.
        QFile::remove(plist_->thisPreference());
        plist_ = std::make_unique<ZFWPlistController>();
        gZelkoType = c.edition;
        ZFWDictTabModel model;
        model.loadPreferences(books({"WORDBOOK", "MEDICAL"}));
        EXPECT_EQ(shape(model), c.shape);
        EXPECT_EQ(stored(), model.dictListArray()) << "saved at once";
        EXPECT_EQ(decoded_.size(), c.shape.size()) << "the look-up panel is asked to prepare the list";
        // Translation dictionary checked, books not: mask 4 (and 1 for the standard one).
        EXPECT_EQ(model.selectedDict(), c.edition == ZELKO_TYPE_GENERAL ? 1 | 4 : 4);
    }
}

TEST_F(DictTab, StoredOrderAndChecksSurviveAndARenamedBookComesLastUnchecked) {
    ZFWDictTabModel first;
    first.loadPreferences(books({"WORDBOOK", "MEDICAL", "SYMBOLS"}));
    // The rows are translation, WORDBOOK, MEDICAL, SYMBOLS. Row 2 is checked and then moved up
    // past WORDBOOK.
    first.toggleCheck(2);  // MEDICAL
    first.clickedUP(2);
    ASSERT_EQ(shape(first), QStringList({localized("TranslationDictionary") + "+", "MEDICAL+", "WORDBOOK", "SYMBOLS"}));

    ZFWDictTabModel second;
    // The stored order wins over the order given here, so MEDICAL stays ahead of SYMBOLS. WORDBOOK
    // is no longer offered and drops out, while "WORDBOOK 2" counts as a new book and goes to the
    // end.
    second.loadPreferences(books({"SYMBOLS", "MEDICAL", "WORDBOOK 2"}));
    EXPECT_EQ(shape(second),
              QStringList({localized("TranslationDictionary") + "+", "MEDICAL+", "SYMBOLS", "WORDBOOK 2"}));
    // 4 for the translation dictionary and 2 for a checked book, 6 together.
    EXPECT_EQ(second.selectedDict(), 2 | 4);
}

TEST_F(DictTab, ModeThreeMasksEverythingAsTheOutsideBrowser) {
    ZFWDictTabModel model;
    model.loadPreferences(books({"WORDBOOK"}));
    // Reset after the load, so that only the two changes below are counted.
    changes_ = 0;
    model.toggleCheck(1);
    EXPECT_EQ(model.selectedDict(), 2 | 4);
    model.selectedRadio(3);
    // The mode replaces the mask instead of adding a bit to it: 64, not 64 with the 6 from before.
    EXPECT_EQ(model.selectedDict(), 64);
    EXPECT_FALSE(model.cellsEnabled());
    EXPECT_EQ(changes_, 2) << "a toggle and the mode each tell the menus";

    // The mode is stored and comes back with the next load.
    ZFWDictTabModel again;
    again.loadPreferences(books({"WORDBOOK"}));
    EXPECT_EQ(again.getApplet(), 3);
    EXPECT_EQ(again.selectedDict(), 64);
    again.selectedRadio(0);
    // The check marks were kept while the mode hid them, so going back to mode 0 gives 6 again.
    EXPECT_EQ(again.selectedDict(), 2 | 4);
}

TEST_F(DictTab, RowsMoveByButtonsAndByDraggingBetweenRows) {
    ZFWDictTabView view(QRect(0, 0, 520, 380));
    ZFWDictTabModel model;
    view.loadPreferences(model, books({"B1", "B2"}));
    const QString t = localized("TranslationDictionary");
    ASSERT_EQ(shape(model), QStringList({t + "+", "B1", "B2"}));
    // The drags below call this item model directly, as the table would, so no mouse events are
    // needed.
    QAbstractItemModel& table = *view.listDict()->model();

    // No selection: neither button; the first row: only down; the last: only up.
    EXPECT_FALSE(view.buttonUP()->isEnabled());
    EXPECT_FALSE(view.buttonDOWN()->isEnabled());
    view.selectRow(0);
    EXPECT_FALSE(view.buttonUP()->isEnabled());
    EXPECT_TRUE(view.buttonDOWN()->isEnabled());
    // The selection moves along with the entry, so a second click would go on moving the same
    // dictionary.
    view.buttonDOWN()->click();
    EXPECT_EQ(shape(model), QStringList({"B1", t + "+", "B2"}));
    EXPECT_EQ(view.selectedRow(), 1);

    // Drags carry the row as 4 bytes; the third row dropped above the first gives 3, 1, 2, above
    // the second 1, 3, 2 (the moved entry selected); its own place and the one below it, and a
    // drop onto a row, are refused.
    const auto drag = [&table](int row) { return table.mimeData({table.index(row, 1)}); };
    std::unique_ptr<QMimeData> data(drag(2));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data(kDictDragType).size(), 4);
    // A drop at row n means above row n. For the dragged row 2, both 2 and 3 would leave the order
    // as it is.
    EXPECT_FALSE(table.canDropMimeData(data.get(), Qt::MoveAction, 2, 0, {}));
    EXPECT_FALSE(table.canDropMimeData(data.get(), Qt::MoveAction, 3, 0, {}));
    // Row and column -1 with a valid parent index is how Qt reports a drop onto an item.
    EXPECT_FALSE(table.canDropMimeData(data.get(), Qt::MoveAction, -1, -1, table.index(0, 0)));
    // B1, translation, B2 becomes B2, B1, translation.
    ASSERT_TRUE(table.dropMimeData(data.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_EQ(shape(model), QStringList({"B2", "B1", t + "+"}));
    EXPECT_EQ(view.selectedRow(), 0);
    // The data names a row, not an entry, so a new drag is needed after the order has changed. Row
    // 2 is now the translation dictionary, and dropping it above row 1 puts it between B2 and B1.
    data.reset(drag(2));
    ASSERT_TRUE(table.dropMimeData(data.get(), Qt::MoveAction, 1, 0, {}));
    EXPECT_EQ(shape(model), QStringList({"B2", t + "+", "B1"}));
    EXPECT_EQ(view.selectedRow(), 1);
    EXPECT_EQ(stored(), model.dictListArray());

    // A single entry can move nowhere.
    ZFWDictTabView lone(QRect(0, 0, 520, 380));
    ZFWDictTabModel one;
    // Without books the medical edition lists the translation dictionary alone, so the selected
    // row is first and last at once.
    lone.loadPreferences(one, {});
    lone.selectRow(0);
    EXPECT_FALSE(lone.buttonUP()->isEnabled());
    EXPECT_FALSE(lone.buttonDOWN()->isEnabled());
}

TEST_F(DictTab, CheckBoxClicksFlipAndTheCellsFollowTheMode) {
    ZFWDictTabView view(QRect(0, 0, 520, 380));
    ZFWDictTabModel model;
    view.loadPreferences(model, books({"WORDBOOK"}));
    QAbstractItemModel& table = *view.listDict()->model();
    // The row is unchecked already and the value passed is Unchecked too, so taking the value
    // literally would change nothing.
    ASSERT_TRUE(table.setData(table.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(model.isChecked(1)) << "a click flips whatever state it carries";
    EXPECT_TRUE(table.flags(table.index(1, 0)) & Qt::ItemIsEnabled);
    // The click has to reach the model as mode 3, and the cells then lose their enabled flag.
    view.radioQKED()->click();
    EXPECT_EQ(model.getApplet(), 3);
    EXPECT_FALSE(table.flags(table.index(1, 0)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(view.radioQKED()->isChecked());
    EXPECT_FALSE(view.radioQuick()->isChecked());
}

TEST_F(DictTab, TheTabIsDrawn) {
    // The general edition puts two dictionaries ahead of the books, so row 2, checked and selected
    // below, is WORDBOOK.
    gZelkoType = ZELKO_TYPE_GENERAL;
    ZFWDictTabView view(QRect(0, 0, 520, 380));
    ZFWDictTabModel model;
    view.loadPreferences(model, books({"WORDBOOK", "MEDICAL", "SYMBOLS", "EXAMPLES"}));
    model.toggleCheck(2);
    view.selectRow(2);
    view.resize(520, 380);
    EXPECT_FALSE(testsupport::saveWindowPicture(view, "dict-tab").empty());
}

TEST_F(DictTab, ThePanelWindowShowsBookHitsOfTheCheckedDictionaries) {
    // The sample browser list in this home; the window with its own strip, field and tabs.
    std::filesystem::create_directories(temp_.path() / "Library/Preferences");
    // The sample list is copied before the controller is created, because the books expected below
    // come from it.
    std::filesystem::copy_file(
        platform::resolveInstallPath("/Library/Application Support/Orvantide/QKEDBrowser/jp.orvantide.QKEDBrowser.plist"),
        temp_.path() / "Library/Preferences/jp.orvantide.QKEDBrowser.plist");
    testsupport::ScopedEnv tmp("TMPDIR", temp_.path().string());
    // The factories are shared by the process, so a copy is kept and put back at the end. The
    // inner block makes sure the controller is gone by then.
    const PanelFactories saved = panelFactories();
    installPanelViews();
    {
        int document = 0;
        ZelkoEiwaController controller;
        controller.initController(QRect(0, 0, 380, 460), &document, {ZFDictTab, ZFDocuTab, ZFArchTab});
        auto* list = dynamic_cast<ZFWDictTabModel*>(controller.dictionarySelection());
        ASSERT_TRUE(list);
        const QString translation = localized("TranslationDictionary");
        // Only the first three rows are compared, so the sample may list further books.
        ASSERT_EQ(shape(*list).mid(0, 3), QStringList({translation + "+", "WORDBOOK", "MEDICAL"}));
        // Row 0 starts checked and is switched off, row 1 is switched on, which leaves the mask at
        // 2.
        list->toggleCheck(0);
        list->toggleCheck(1);  // the word book alone
        ASSERT_EQ(list->selectedDict(), 2);

        controller.setSearchText("ap");
        controller.lookupButton();
        auto* panel = dynamic_cast<S_ControllerView*>(controller.panel(PanelTab::Dict));
        ASSERT_TRUE(panel);
        // The results are read straight after lookupButton returns, so the look-up must finish
        // within that call. The check is fatal because row 1 is read next.
        ASSERT_EQ(panel->results().size(), 2u);
        EXPECT_EQ(panel->ssListView()->model()->rowCount(), 2);
        EXPECT_EQ(panel->ssListView()->model()->index(1, 1).data().toString(), "WORDBOOK");
        EXPECT_TRUE(panel->ssResultView()->toPlainText().contains(QString::fromUtf8("りんご")));

        auto* window = qobject_cast<QWidget*>(controller.mainView());
        ASSERT_TRUE(window);
        window->resize(380, 460);
        window->show();
        QApplication::processEvents();
        EXPECT_FALSE(testsupport::saveWindowPicture(*window, "lookup-panel").empty());

        // The dictionary-list button shows the dictionaries tab alone; a tab switch hides it.
        auto* view = qobject_cast<ZelkoEiwaView*>(window);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->squareButton()->text(), localized("DictList"));
        view->squareButton()->click();
        auto* preferences = qobject_cast<ZFWPrefController*>(controller.zfwPrefController());
        ASSERT_TRUE(preferences);
        EXPECT_TRUE(preferences->panel()->isVisible());
        // The tab has to sit directly in the preferences panel, which is what showing it alone
        // means here.
        EXPECT_EQ(preferences->dictTabView()->parentWidget(), preferences->panel());
        controller.selectMode();
        EXPECT_FALSE(preferences->panel()->isVisible());
        ASSERT_TRUE(view->fieldMenu());
        EXPECT_EQ(view->fieldMenu()->actions().size(), 4) << "the books' header and three methods";
        // The test deletes the window itself, before the controller leaves the block. view points
        // to the same object and must not be used after this.
        delete window;
    }
    panelFactories() = saved;
}
