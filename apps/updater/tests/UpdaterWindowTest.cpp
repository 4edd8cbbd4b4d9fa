// The windows offscreen, bound to a controller, each saved as a picture.
#include "UpdaterTestSupport.h"

#include "apps/updater/views/CycleWindow.h"
#include "apps/updater/views/UpdaterWindow.h"

#include "platform/testing/support/WindowPictures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>


using namespace updatertest;

namespace {

// An empty result from saveWindowPicture counts as a failure to save.
bool savePicture(QWidget& widget, const char* name) { return !testsupport::saveWindowPicture(widget, name).empty(); }

}  // namespace

TEST_F(UpdaterTest, WindowShowsTheUpdateTabSizedToItAndAlertsEndTheApplication) {
    // The served version 2.1.2 is lower than the installed 2.1.3, but build 51 is above 50, and
    // that alone makes it an update.
    serveVersions(serverPlist(server_, {"2.1.2", "51"}, {"2.1.3", "50"}));
    // The package request is left unanswered, so the download cannot end before the test cancels
    // it.
    server_.hold("/packages/app.deb");
    updater::UpdaterWindow window(controller(), stringTable());
    window.show();
    controller().applicationDidFinishLaunching();
    const QSize currentSize = window.size();
    EXPECT_EQ(window.currentTab(), "CurrentVersion");
    EXPECT_TRUE(savePicture(window, "updater-current-version"));

    controller().updaterCheck();
    // Checked without running the event loop: the sheet has to be up by the time updaterCheck()
    // returns.
    EXPECT_TRUE(window.progressSheet()->isVisible());
    ASSERT_TRUE(spinUntil([&] { return controller().currentTab() == "ZelkoUpdate"; }));
    EXPECT_EQ(window.currentTab(), "ZelkoUpdate");
    EXPECT_FALSE(window.progressSheet()->isVisible());
    EXPECT_NE(window.size(), currentSize);
    EXPECT_EQ(window.titlebarHeight() >= 0, true);
    EXPECT_EQ(window.toolbarHeight(), 0);
    EXPECT_TRUE(savePicture(window, "updater-update-tab"));

    // The download button starts the download under the progress sheet; its cancel ends it all.
    window.startDownloadButton()->click();
    EXPECT_TRUE(window.progressSheet()->isVisible());
    // The count runs over the whole test: one request for the version list and one for the
    // package.
    ASSERT_TRUE(spinUntil([&] { return server_.requests() == 2; }));
    EXPECT_TRUE(savePicture(*window.progressSheet(), "updater-progress-sheet"));
    window.progressSheet()->findChild<QPushButton*>()->click();
    EXPECT_FALSE(window.progressSheet()->isVisible());
    ASSERT_NE(window.alertSheet(), nullptr);
    EXPECT_EQ(window.alertSheet()->text(), tr("AlertTitle2"));
    EXPECT_EQ(window.alertSheet()->informativeText(), tr("AlertMessage2"));
    EXPECT_EQ(window.alertSheet()->buttons().size(), 1);
    EXPECT_EQ(window.alertSheet()->buttons()[0]->text(), tr("Terminate"));
    EXPECT_TRUE(savePicture(*window.alertSheet(), "updater-alert"));
    // The cancel itself has already asked to quit, before the alert is dismissed.
    EXPECT_EQ(quits_, 1);
    window.alertSheet()->buttons()[0]->click();
    EXPECT_EQ(quits_, 2);  // dismissing asks again; quitting twice is harmless
}

TEST_F(UpdaterTest, ClosingTheWindowQuitsAndOutsideTestModeNoTestLabelShows) {
    // Must come before the first controller() call, which makes the controller; one made earlier
    // would already be in test mode.
    QFile::remove(dir_.filePath("hosts"));
    updater::UpdaterWindow window(controller(), stringTable());
    window.show();
    for (QLabel* label : window.findChildren<QLabel*>()) EXPECT_FALSE(label->isVisible() && label->text() == "TEST");
    window.close();
    EXPECT_EQ(quits_, 1);

    // Ctrl+Q, which did nothing, quits as the menu's quit item does.
    updater::UpdaterWindow again(controller(), stringTable());
    again.show();
    // Qt matches shortcuts against the active window, so the window is made active before the key
    // is sent.
    QApplication::setActiveWindow(&again);
    QTest::keyClick(&again, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(quits_, 2);
}

TEST_F(UpdaterTest, SettingsWindowFollowsAndChangesTheSettings) {
    // Put in place before the launch, so that switching checks on finds a companion to start.
    installCompanion();
    controller().applicationDidFinishLaunching();  // test mode: four intervals
    updater::CycleWindow window(controller().settings(), stringTable());
    window.actionCycleWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.cycleTime()->count(), 4);
    // The list index is the interval tag less one: index 1 is tag 2, a week, and choosing index 2
    // below stores 3.
    EXPECT_EQ(window.cycleTime()->currentIndex(), 1);
    EXPECT_EQ(window.cycleMode()->checkedId(), 1);
    EXPECT_TRUE(window.cycleTime()->isEnabled());
    EXPECT_TRUE(savePicture(window, "updater-settings"));

    window.cycleMode()->button(0)->click();
    EXPECT_FALSE(window.cycleTime()->isEnabled());
    EXPECT_EQ(window.cycleTime()->currentIndex(), 1);  // the choice stays for the next time
    // Off is stored as interval 0, while the disabled list keeps its index, so switching on again
    // has a choice to return to.
    EXPECT_EQ(defaults_->entry(updater::kDaemonKey).integerAt("Interval"), 0);

    window.cycleMode()->button(1)->click();
    // Emitted directly because setCurrentIndex() does not send activated(), the signal that stands
    // for a user's choice.
    window.cycleTime()->activated(2);
    EXPECT_EQ(defaults_->entry(updater::kDaemonKey).integerAt("Interval"), 3);
    // The companion starts as a process of its own and registers a little later, so the test waits
    // for its pid before ending it.
    ASSERT_TRUE(spinUntil([] { return updater::CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon") != 0; }));
    ::kill(updater::CompanionControl::pidLaunchedApplication("OrvantideUpdaterDaemon"), SIGTERM);
}
