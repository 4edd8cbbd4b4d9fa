// Where the suite's windows open and how they close, as a user meets them on any application of
// the suite: a window placed at the top-left corner kept its title bar above the screen, a
// frame remembered on a screen that is gone came back off every screen, and the preferences
// and the dialogs answered neither Escape nor Ctrl+W.
#include "platform/appkit/AppShell.h"
#include "platform/appkit/WindowPlacement.h"
#include "platform/testing/support/TestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

class AppkitUserRoads : public ::testing::Test {
protected:
    void SetUp() override {
        appkit::installWindowKeeper(testsupport::testApplication<QApplication>());
        screen_ = QGuiApplication::primaryScreen()->availableGeometry();
    }
    QRect screen_;
};

TEST_F(AppkitUserRoads, WindowsArePlacedByTheirFrameInsideTheScreen) {
    const int title = appkit::kAssumedTitleBarHeight;
    const struct {
        const char* name;
        QRect asked;
        QRect expected;  // the client area; an empty one: left to the window manager
    } cases[] = {
        {"the top-left corner", QRect(0, 0, 300, 200), QRect(0, title, 300, 200)},
        {"above the screen", QRect(-1, -20, 300, 200), QRect(0, title, 300, 200)},
        {"over the right and bottom edges", QRect(screen_.right() - 100, screen_.bottom() - 50, 300, 200),
         QRect(screen_.right() + 1 - 300, screen_.bottom() + 1 - 200, 300, 200)},
        {"taller than the screen", QRect(10, 10, 300, screen_.height() + 100),
         QRect(10, title, 300, screen_.height() - title)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        appkit::placeWindow(window, c.asked);
        EXPECT_EQ(window.geometry(), c.expected);
        EXPECT_TRUE(appkit::titleBarReachable(window));
        QWidget restored;
        EXPECT_TRUE(appkit::restoreWindow(restored, c.asked));
        EXPECT_EQ(restored.geometry(), c.expected);
    }

    // A window that sizes itself to its content (the launcher's panel) may reach past an edge
    // as long as its title bar can be grabbed; one above the screen comes down.
    QWidget panel;
    const QRect wide(screen_.right() - 200, 100, 400, 200);
    appkit::placeReachable(panel, wide);
    EXPECT_EQ(panel.geometry(), wide);
    appkit::placeReachable(panel, QRect(-1, -20, 400, 200));
    EXPECT_EQ(panel.geometry(), QRect(0, title, 400, 200));

    // A frame remembered on a screen that is gone gives its size only: the window manager
    // places the window.
    QWidget gone;
    EXPECT_FALSE(appkit::restoreWindow(gone, QRect(-5000, -4000, 300, 200)));
    EXPECT_FALSE(gone.testAttribute(Qt::WA_Moved));
    EXPECT_EQ(gone.size(), QSize(300, 200));
    EXPECT_TRUE(appkit::titleBarReachable(gone));

    // A window sized before it is first shown is not pinned to (0, 0); once shown, it keeps its
    // corner as it changes size.
    QWidget preferences;
    appkit::placeOrResizeWindow(preferences, QRect(0, 0, 320, 240));
    EXPECT_FALSE(preferences.testAttribute(Qt::WA_Moved));
    EXPECT_EQ(preferences.size(), QSize(320, 240));
    preferences.show();
    appkit::placeWindow(preferences, QRect(50, 60, 320, 240));
    appkit::placeOrResizeWindow(preferences, QRect(50, 60, 400, 300));
    EXPECT_EQ(preferences.geometry(), QRect(50, 60, 400, 300));
}

// Escape and Ctrl+W close what is not a main window, once nothing inside it took the key; a
// main window keeps both; Ctrl+Q ends the application from any of them.
TEST_F(AppkitUserRoads, EscapeAndCtrlWCloseSecondaryWindowsAndCtrlQQuits) {
    QMainWindow main;
    appkit::markMainWindow(main);
    QMenu* file = main.menuBar()->addMenu(QStringLiteral("File"));
    int quits = 0;
    QAction* quit = appkit::addQuitItem(*file, QStringLiteral("Quit"), [&] { ++quits; });
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    const struct {
        const char* name;
        QKeyCombination key;
    } keys[] = {{"Escape", QKeyCombination(Qt::Key_Escape)}, {"Ctrl+W", Qt::CTRL | Qt::Key_W}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        QTest::keyClick(&main, k.key.key(), k.key.keyboardModifiers());
        EXPECT_TRUE(main.isVisible());

        QWidget preferences(&main, Qt::Window);
        auto* field = new QLineEdit(&preferences);
        (new QVBoxLayout(&preferences))->addWidget(field);
        preferences.show();
        field->setFocus();
        QTest::keyClick(field, k.key.key(), k.key.keyboardModifiers());
        EXPECT_FALSE(preferences.isVisible());

        QDialog dialog(&main);
        dialog.show();
        QTest::keyClick(&dialog, k.key.key(), k.key.keyboardModifiers());
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }

    QApplication::setActiveWindow(&main);
    QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

}  // namespace
