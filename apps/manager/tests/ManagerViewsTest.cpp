// The manager's windows offscreen, each saved as a picture in the build tree.
#include "apps/manager/core/ServerUDNameRelation.h"
#include "apps/manager/views/IconedCell.h"
#include "apps/manager/views/ManagerAlerts.h"
#include "apps/manager/views/TechDicWindow.h"
#include "apps/manager/views/ZManagerWindow.h"

#include "apps/manager/tests/ManagerTestSupport.h"

#include "platform/appkit/AppDefaults.h"
#include "platform/testing/support/WindowPictures.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>

using namespace manager;

namespace {

void savePicture(QWidget* w, const QString& name) {
    EXPECT_FALSE(testsupport::saveWindowPicture(*w, name.toStdString()).empty()) << name.toStdString();
}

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
    EXPECT_EQ(window.windowTitle(), "Translation Styles");
    EXPECT_EQ(window.toolbar()->actions().size(), 4);
    const char* names[] = {"Fashioner", "OA", "MT", "SE"};
    for (int tag : {0, 1, 2, 3}) {
        const QRect before = window.geometry();
        window.selectToolbarAction(tag);
        EXPECT_EQ(window.geometry().topLeft(), before.topLeft());
        EXPECT_EQ(window.geometry().width(), window.paneView(tag)->minimumWidth());
        EXPECT_EQ(defaults.string(kToolbarTag), names[tag]);
        savePicture(&window, QStringLiteral("manager-pane-%1").arg(names[tag]));
    }
    window.showConnectionNotice();
    savePicture(window.connectionNotice(), "manager-connection-notice");
    window.showConnectSheet();
    ASSERT_NE(window.connectSheet(), nullptr);
    savePicture(window.connectSheet(), "manager-no-internet");
    window.connectSheet()->close();
    QDialog* caution = window.makeCautionWindow(0);
    savePicture(caution, "manager-small-screen");
    QMessageBox* alert = makeAlert(&window, "The installation is damaged", "The suite's path list could not be read (error 18).", "Quit");
    savePicture(alert, "manager-installation-alert");
    delete alert;
    window.connectionNotice()->done(0);
}

TEST_F(ManagerViewsTest, DictionaryListWindowAndItsSheet) {
    gServerUDNameRelation().clear();
    techDicController model(mgtest::resources());
    model.setNotSelectedArray({"Clinical Medicine.ZRet", ".pmd.ZRet", "Cardiology.jtd"}, 0);
    model.setNotSelectedArray({"Notes.jud2", "Ward.jud2"}, 1);
    TechDicWindow window(model, mgtest::resources());
    window.prepare(false, 1);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Japanese-to-English Technical Dictionaries");
    ASSERT_EQ(window.table(0)->rowCount(), 3);
    EXPECT_EQ(window.table(0)->item(0, 1)->text(), "Clinical Medicine");
    EXPECT_EQ(window.table(0)->item(1, 1)->text(), "Pelmark Medical English");
    window.table(0)->item(2, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(model.getCheckedArray(0), QStringList{"Cardiology.jtd"});
    savePicture(&window, "manager-dictionary-list");
    window.newUD(2);
    savePicture(window.newDicSheet(), "manager-new-dictionary");
    window.newDicSheet()->done(0);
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
    IconedCell cell;
    view.setItemDelegate(&cell);
    view.resize(240, 60);
    view.show();
    const QRect rect = view.visualRect(model.index(0, 0));
    const QImage image = view.viewport()->grab().toImage();
    const int m = std::min(rect.width(), rect.height());
    EXPECT_EQ(QColor(image.pixel(rect.x() + m / 2, rect.y() + m / 2)), QColor(Qt::red));
    EXPECT_NE(QColor(image.pixel(rect.x() + m + 2, rect.y() + m / 2)), QColor(Qt::red));
    savePicture(&view, "manager-iconed-cell");
}

}  // namespace
