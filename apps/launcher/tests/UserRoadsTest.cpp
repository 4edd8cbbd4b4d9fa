// The launcher panel as a user meets it: the zoom button of its window, and how it quits.
#include "LauncherTestSupport.h"

#include "apps/launcher/LauncherApplication.h"
#include "apps/launcher/views/ZMPanel.h"
#include "framework/services/PanelServices.h"

#include "platform/testing/support/SpinUntil.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

class LauncherUserRoads : public zmtest::RunningLauncherTest {};

// Zooming the collapsed panel would stretch a window that has nothing below its field: the
// zoom button works only while the result area shows.
TEST_F(LauncherUserRoads, ZoomWorksOnlyWhileTheResultAreaShows) {
    ZMPanel& panel = app_->panel();
    ZMAppController& c = app_->controller();
    panel.show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return panel.isVisible(); }, 5000));
    ASSERT_FALSE(c.isSpring());
    const QRect collapsed = panel.geometry();

    panel.setWindowState(panel.windowState() | Qt::WindowMaximized);
    EXPECT_TRUE(testsupport::spinUntil([&] { return !panel.isMaximized(); }, 5000));
    EXPECT_EQ(panel.geometry().height(), collapsed.height());

    c.setFieldText("aspirin");
    zelkoPostNotification(ZFDictResultNotification, 8);
    ASSERT_TRUE(c.isSpring());
    panel.setWindowState(panel.windowState() | Qt::WindowMaximized);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.isMaximized());
    panel.setWindowState(panel.windowState() & ~Qt::WindowMaximized);
}

// The launcher had no quit item and no Ctrl+Q: only closing the panel and answering its
// question ended it. Escape, which closes other windows, leaves the panel alone.
TEST_F(LauncherUserRoads, QuitsFromItsToolMenuAndWithCtrlQ) {
    ZMPanel& panel = app_->panel();
    panel.show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return panel.isVisible(); }, 5000));
    QAction* quit = nullptr;
    for (QAction* item : panel.toolMenu()->actions())
        if (item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Q)) quit = item;
    ASSERT_TRUE(quit) << "no item of the tool menu quits with Ctrl+Q";
    EXPECT_EQ(quit->text(), app_->controller().localized(QStringLiteral("QuitItem")));

    QTest::keyClick(&panel, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.isVisible());

    bool ended = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &panel, [&] { ended = true; });
    QTimer::singleShot(0, &panel, [&panel] {
        QApplication::setActiveWindow(&panel);
        QTest::keyClick(&panel, Qt::Key_Q, Qt::ControlModifier);
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(2); });  // never reached when it works
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ended);
}

}  // namespace
