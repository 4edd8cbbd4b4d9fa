// The launcher panel as a user meets it: the zoom button of its window.
#include "LauncherTestSupport.h"

#include "apps/launcher/LauncherApplication.h"
#include "apps/launcher/views/ZMPanel.h"
#include "framework/services/PanelServices.h"

#include "platform/testing/support/SpinUntil.h"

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

}  // namespace
