// The manager's windows offscreen, each saved as a picture in the build tree.
#include "apps/manager/core/ServerUDNameRelation.h"
#include "apps/manager/views/IconedCell.h"
#include "apps/manager/views/ManagerAlerts.h"
#include "apps/manager/views/TechDicWindow.h"
#include "apps/manager/views/ZManagerWindow.h"

#include "apps/manager/tests/ManagerTestSupport.h"

#include "apps/manager/core/ManagerNotifications.h"

#include "framework/services/PanelServices.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/testing/support/WindowPictures.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>

using namespace manager;

namespace {

// Drives the manager's windows directly, without a second process, and compares what they show
// with the defaults, the models and the string table behind them. The fixture loads the path and
// style registries first, since controllers and folder lookups are built on them. Each test then
// creates its own defaults or model, puts a window on top and acts through menu actions, buttons,
// notifications or method calls. Where a folder or web page would be opened, a recording function
// takes the place of the URL opener and is removed again afterwards. Pictures are saved along the
// way, and an empty result from saving counts as a failure.
void savePicture(QWidget* w, const QString& name) {
    EXPECT_FALSE(testsupport::saveWindowPicture(*w, name.toStdString()).empty()) << name.toStdString();
}

// Googletest builds a new fixture object for each test, so each has its own `home`, made before
// SetUp runs. The registries are global and are loaded by the first test that asks for them; later
// calls find them and return.
class ManagerViewsTest : public ::testing::Test {
protected:
    void SetUp() override { mgtest::loadRegistries(); }
    TemporaryHome home;
};

TEST_F(ManagerViewsTest, MainWindowShowsEachPaneKeepingItsTopEdge) {
    appkit::AppDefaults defaults(QStringLiteral("jp.orvantide.ManagerViews"));
    ZManagerController controller(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
    ZManagerWindow window(controller, mgtest::resources());
    window.awakeFromNib();
    window.show();
    EXPECT_EQ(window.currentPane(), 0);
    EXPECT_EQ(window.windowTitle(), mgtest::resources().text("TransStyleProTab"));
    EXPECT_EQ(window.toolbar()->actions().size(), 4);
    const char* names[] = {"Fashioner", "OA", "MT", "SE"};
    // The tag serves as pane number, toolbar item and index into `names`: tag 2 must store "MT"
    // under the toolbar key.
    for (int tag : {0, 1, 2, 3}) {
        // Taken anew on each round, because the width changes with the pane while the top left
        // corner has to stay where it was.
        const QRect before = window.geometry();
        window.selectToolbarAction(tag);
        EXPECT_EQ(window.geometry().topLeft(), before.topLeft());
        EXPECT_EQ(window.geometry().width(), window.paneView(tag)->minimumWidth()) << tag;
        EXPECT_EQ(defaults.string(kToolbarTag), names[tag]);
        savePicture(&window, QStringLiteral("manager-pane-%1").arg(names[tag]));
    }
    window.showConnectionNotice();
    savePicture(window.connectionNotice(), "manager-connection-notice");
    // One alert at a time: the sheet opens once the notice is answered.
    window.showConnectSheet();
    // The request made while the notice is open creates no sheet yet, but it is not lost: the
    // sheet appears below once the notice is done.
    EXPECT_EQ(window.connectSheet(), nullptr);
    window.connectionNotice()->done(0);
    // The event loop has to run once between the end of the notice and the look for the sheet.
    QCoreApplication::processEvents();
    ASSERT_NE(window.connectSheet(), nullptr);
    savePicture(window.connectSheet(), "manager-no-internet");
    window.connectSheet()->close();
    QDialog* caution = window.makeCautionWindow(0);
    savePicture(caution, "manager-small-screen");
    QMessageBox* alert = makeAlert(&window, "The installation is damaged", "The suite's path list could not be read (error 18).", "Quit");
    savePicture(alert, "manager-installation-alert");
    delete alert;
}

// Two windows in turn share one controller and one defaults object. The inner block destroys the
// first window before the second is made, so the second can know the arrangement only from what
// was kept outside the window.
TEST_F(ManagerViewsTest, MenuAndRequestsSwitchPanesAndTheToolbarKeepsItsArrangement) {
    appkit::AppDefaults defaults(QStringLiteral("jp.orvantide.ManagerMenus"));
    ZManagerController controller(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
    {
        ZManagerWindow window(controller, mgtest::resources());
        window.awakeFromNib();
        window.show();
        QMenu* panes = window.menuBar()->findChild<QMenu*>("MenuWindow");
        ASSERT_NE(panes, nullptr);
        ASSERT_EQ(panes->actions().size(), 4);
        panes->actions().at(3)->trigger();
        EXPECT_EQ(window.currentPane(), 3);
        EXPECT_TRUE(window.toolbarItem(3)->isChecked());
        EXPECT_EQ(defaults.string(kToolbarTag), "SE");
        // The pane is checked straight after the post, with no turn of the event loop, so the
        // window has to switch within the call.
        zelkoPostNotification(kChangeOfficeToolbar);
        EXPECT_EQ(window.currentPane(), 1);
        EXPECT_TRUE(window.toolbarItem(1)->isChecked());
        zelkoPostNotification(kChangeToolbar);
        EXPECT_EQ(window.currentPane(), 0);

        // Unticking an item in the toolbar's menu hides it; the last one stays.
        window.toolbarMenu()->actions().at(2)->setChecked(false);
        // Menu actions are numbered like the panes, so action 2 is "MT". The others keep their
        // order.
        EXPECT_EQ(window.toolbarItems(), (QStringList{"Fashioner", "OA", "SE"}));
        window.setToolbarItems({"SE"});
        // "SE" is the only item left, so unticking it is refused: the list stays as it was and the
        // action gets its tick back.
        window.toolbarMenu()->actions().at(3)->setChecked(false);
        EXPECT_EQ(window.toolbarItems(), QStringList{"SE"});
        EXPECT_TRUE(window.toolbarMenu()->actions().at(3)->isChecked());
        // Deliberately not in pane order, so the reopened window shows that the order is kept as
        // well as the choice.
        window.setToolbarItems({"SE", "Fashioner"});
        QCoreApplication::processEvents();
        savePicture(&window, "manager-toolbar-customised");
    }
    ZManagerWindow reopened(controller, mgtest::resources());
    reopened.awakeFromNib();
    EXPECT_EQ(reopened.toolbarItems(), (QStringList{"SE", "Fashioner"}));
    EXPECT_FALSE(reopened.toolbarMenu()->actions().at(1)->isChecked());

    QMenu* help = reopened.menuBar()->findChild<QMenu*>("MenuHelp");
    ASSERT_NE(help, nullptr);
    QStringList opened;
    // The function holds a reference to the local `opened`, so it must be taken out again before
    // that list goes out of scope.
    setURLOpener([&opened](const QString& url) { opened << url; });
    help->actions().at(1)->trigger();
    setURLOpener({});
    EXPECT_EQ(opened, QStringList{mgtest::resources().text("oldEJTech")});
}

TEST_F(ManagerViewsTest, OpenFolderOpensTheFolderOfTheShownList) {
    techDicController model(mgtest::resources());
    TechDicWindow window(model, mgtest::resources());
    QStringList opened;
    setURLOpener([&opened](const QString& url) { opened << url; });
    struct Case {
        bool english;
        int tab;
        QString folder;
    } cases[] = {
        {true, 0, zelkoPathTechnicalDicEngFolderURL()},
        {true, 1, zelkoPathUserDicFolderURL()},
        {true, 2, zelkoPathUserTmaFolderURL()},
    };
    for (const Case& k : cases) {
        // An empty path would make the comparison below meaningless, so the test stops here
        // instead.
        ASSERT_FALSE(k.folder.isEmpty());
        // Emptied for each case, so the comparison also proves that one click opens exactly one
        // folder.
        opened.clear();
        window.prepare(k.english, 1);
        window.tabs()->setCurrentIndex(k.tab);
        window.openFolderButton()->click();
        EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(k.folder).toString()}) << k.tab;
    }
    // The Japanese-to-English list has no button; its technical folder is the Japanese one.
    model.setIsEJ(false);
    EXPECT_EQ(model.folderOfKind(0), zelkoPathTechnicalDicJpnFolderURL());
    // The cases above use kinds 0 to 2; the number after them is refused with false.
    EXPECT_FALSE(model.openFolder(3));
    setURLOpener({});
}

TEST_F(ManagerViewsTest, DictionaryListWindowAndItsSheet) {
    // The relation is global, so entries left by another test could otherwise change the names
    // shown here.
    gServerUDNameRelation().clear();
    techDicController model(mgtest::resources());
    // The names cover two ways of display: an ordinary file is shown without its extension, while
    // ".pmd.ZRet" gets a fixed title, checked below as "Pelmark Medical English".
    model.setNotSelectedArray({"Clinical Medicine.ZRet", ".pmd.ZRet", "Cardiology.jtd"}, 0);
    model.setNotSelectedArray({"Notes.jud2", "Ward.jud2"}, 1);
    TechDicWindow window(model, mgtest::resources());
    window.prepare(false, 1);
    window.show();
    EXPECT_EQ(window.windowTitle(), mgtest::resources().text("JE-TDEdit"));
    ASSERT_EQ(window.table(0)->rowCount(), 3);
    EXPECT_EQ(window.table(0)->item(0, 1)->text(), "Clinical Medicine");
    EXPECT_EQ(window.table(0)->item(1, 1)->text(), "Pelmark Medical English");
    // Column 0 holds the tick and column 1 the name. The tick reaches the model at once, and the
    // model answers with the full file name, not the shown text.
    window.table(0)->item(2, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(model.getCheckedArray(0), QStringList{"Cardiology.jtd"});
    savePicture(&window, "manager-dictionary-list");
    window.newUD(2);
    savePicture(window.newDicSheet(), "manager-new-dictionary");
    window.newDicSheet()->done(0);
    // A newly created dictionary joins its list already ticked: kind 1 began with two names and
    // now has three rows, with only the new one checked.
    window.setCreatedDictionary("Fresh.jud2", 1);
    EXPECT_EQ(model.getCheckedArray(1), QStringList{"Fresh.jud2"});
    EXPECT_EQ(window.table(1)->rowCount(), 3);
}

TEST_F(ManagerViewsTest, IconedCellDrawsTheIconInItsSquareAndTheNameBeside) {
    QStandardItemModel model;
    auto* item = new QStandardItem(QStringLiteral("Clinical Medicine"));
    QPixmap red(16, 16);
    red.fill(Qt::red);
    item->setData(QIcon(red), Qt::DecorationRole);
    model.appendRow(item);
    QTreeView view;
    view.setHeaderHidden(true);
    view.setModel(&model);
    // A view does not take ownership of its delegate, so the cell lives on the stack here for as
    // long as the test uses the view.
    IconedCell cell;
    view.setItemDelegate(&cell);
    view.resize(240, 60);
    view.show();
    // visualRect answers in viewport coordinates, which is why the viewport is grabbed and not the
    // whole view.
    const QRect rect = view.visualRect(model.index(0, 0));
    const QImage image = view.viewport()->grab().toImage();
    // The icon's square has the shorter side of the row. For a row of 200 by 20, m is 20: the
    // pixel at x + 10 lies in the middle of the icon and must be red, the one at x + 22 is just
    // past the square and must not be.
    const int m = std::min(rect.width(), rect.height());
    EXPECT_EQ(QColor(image.pixel(rect.x() + m / 2, rect.y() + m / 2)), QColor(Qt::red));
    EXPECT_NE(QColor(image.pixel(rect.x() + m + 2, rect.y() + m / 2)), QColor(Qt::red));
    savePicture(&view, "manager-iconed-cell");
}

}  // namespace
