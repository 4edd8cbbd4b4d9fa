/*
 * Checks the progress window, the web action menu and the text-dropping web view against real
 * widgets. Each test first calls app(), because widgets need a running application and the views
 * have to be installed before a controller is made. The menu test replaces the page view and the
 * preference owner with recorders, so that it can compare the exact calls that got through. The
 * drop test sends Qt events straight to the viewport and listens at the notification center.
 */
#include "framework/services/ProgressController2.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/views/HesperonViews.h"
#include "framework/services/views/ProgressWindow2.h"
#include "framework/services/views/WebActionMenuControllerFW.h"
#include "framework/services/views/ZelkoWebView.h"

#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/TempDir.h"
#include "platform/testing/support/TestApplication.h"
#include "platform/testing/support/WindowPictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QTableWidget>

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// The views are installed as an application that shows windows installs them.
QApplication& app() {
    // A function-local static runs its initializer once, so the views are installed a single time
    // however many tests call this, and only after the application exists.
    static QApplication& application = []() -> QApplication& {
        QApplication& a = testsupport::testApplication<QApplication>();
        installHesperonViews();
        return a;
    }();
    return application;
}

}  // namespace

TEST(ProgressController2, RowsAndWindowFrame) {
    app();
    TempDir home("views-home");
    ScopedEnv homeEnv("HOME", home.path().string());
    // A frame stored earlier would place the first window, so the test starts without one.
    QSettings().remove(ProgressWindowFrame2);
    {
        ProgressController2 rows;
        EXPECT_EQ(rows.addProgress("one", "111111"), 0);
        EXPECT_EQ(rows.addProgress("two", "222222"), 1);
        ASSERT_NE(progressWindow(rows), nullptr);
        EXPECT_TRUE(progressWindow(rows)->isVisible());
        EXPECT_EQ(progressWindow(rows)->table()->rowCount(), 2);
        EXPECT_FALSE(
            testsupport::saveWindowPicture(*progressWindow(rows), "progress-window").empty());
        EXPECT_EQ(rows.progressWithProgressID("999999"), nullptr);
        // An unknown identifier must leave the rows alone: the count of 1 below comes from
        // removing "111111" only.
        rows.removeProgressWithProgressID("999999");
        rows.removeProgressWithProgressID("111111");
        ASSERT_EQ(rows.countProgress(), 1);
        EXPECT_EQ(rows.progress(0)->titleName(), "two");
        EXPECT_EQ(progressWindow(rows)->table()->rowCount(), 1);
        // Done last in the scope, because the stored frame is read only after the controller is
        // destroyed. The text holds x, y, width and height.
        progressWindow(rows)->setGeometry(40, 50, 300, 120);
    }
    EXPECT_EQ(QSettings().value(ProgressWindowFrame2).toString(), "40 50 300 120");
    // A second controller without any progress must already have its window at the stored frame.
    ProgressController2 next;
    EXPECT_EQ(progressWindow(next)->geometry(), QRect(40, 50, 300, 120));
}

namespace {

// Gives fixed answers except for going back, and records each command, so a test sees both what
// reached the view and in which order.
class FakeView : public WebViewActions {
public:
    bool canGoBack() const override { return back; }
    bool canGoForward() const override { return false; }
    bool isLoading() const override { return false; }
    bool hasData() const override { return true; }
    bool canMakeTextLarger() const override { return true; }
    bool canMakeTextSmaller() const override { return false; }
    void goBack() override { calls << "back"; }
    void goForward() override { calls << "forward"; }
    void stopLoading() override { calls << "stop"; }
    void reload() override { calls << "reload"; }
    void makeTextLarger() override { calls << "larger"; }
    void makeTextSmaller() override { calls << "smaller"; }
    // The name is recorded with a prefix, so an empty name still leaves the visible entry
    // "encoding:".
    void setCustomTextEncodingName(const QString& name) override { calls << "encoding:" + name; }
    bool back = true;
    QStringList calls;
};

struct Owner : WebViewPreferenceOwner {
    void saveWebViewPref() override { ++saves; }
    int saves = 0;
};

}  // namespace

TEST(WebActionMenuControllerFW, ActionsFollowTheViewAndTheirTags) {
    app();
    Owner owner;
    WebActionMenuControllerFW menu(&owner);
    const QList<QAction*> items = menu.menu()->actions();
    EXPECT_EQ(items[1]->data().toInt(), 1);
    EXPECT_EQ(items[2]->data().toInt(), 2);
    EXPECT_EQ(items[4]->data().toInt(), 3);
    EXPECT_EQ(items[5]->data().toInt(), 5);
    EXPECT_EQ(items[6]->data().toInt(), 6);

    // With no view set, neither the action nor the update of the items may fail.
    menu.goBack(1);  // no view: nothing
    menu.updateMenu();
    FakeView view;
    menu.setWebView(&view);
    // The tag must be the action's own: 2 belongs to Forward, so goBack passes nothing on.
    menu.goBack(2);  // wrong tag
    EXPECT_TRUE(view.calls.isEmpty());
    menu.goBack(1);
    menu.makeTextLarger(5);
    EXPECT_EQ(view.calls, (QStringList{"back", "larger"}));
    // Two commands reached the view, yet the owner is expected to save only once.
    EXPECT_EQ(owner.saves, 1);
    menu.updateMenu();
    EXPECT_TRUE(menu.itemWithTag(1)->isEnabled());
    EXPECT_FALSE(menu.itemWithTag(2)->isEnabled());
    EXPECT_FALSE(menu.itemWithTag(6)->isEnabled());
    EXPECT_FALSE(menu.validateMenuItem(3));
    // The view's own isLoading() stays false here, so the flag alone must be enough to allow Stop.
    menu.setNowLoading(true);
    EXPECT_TRUE(menu.validateMenuItem(3));
    // A tag outside the enumeration counts as valid.
    EXPECT_TRUE(menu.validateMenuItem(99));

    view.calls.clear();
    const QList<QAction*> encodings = menu.encodingMenu()->actions();
    // A separator without data also reads as 0, so it is skipped explicitly. Number 0 stands for
    // an empty encoding name and 8 for Shift_JIS, triggered in menu order.
    for (QAction* a : encodings)
        if (!a->isSeparator() && (a->data().toUInt() == 0 || a->data().toUInt() == 8)) a->trigger();
    EXPECT_EQ(view.calls, (QStringList{"encoding:", "encoding:Shift_JIS"}));
}

TEST(RssWebView, DroppedTextIsAnnounced) {
    app();
    RssWebView view;
    QStringList dropped;
    ZelkoNotificationCenter::defaultCenter().addObserver(
        &view, RWVPerformDragNotification,
        [&](const ZelkoNotification& n) { dropped << n.object.toString(); });
    // The drop handler relies on what the enter handler stored, so both events are sent, in this
    // order and with the same data. sendEvent returns after delivery, which lets the events live
    // on the stack.
    const auto drag = [&](QMimeData* data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &drop);
        return drop.isAccepted();
    };
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    EXPECT_FALSE(drag(&file));
    QMimeData text;
    text.setText("The patient has a fever.");
    EXPECT_TRUE(drag(&text));
    EXPECT_EQ(dropped, QStringList{"The patient has a fever."});
    EXPECT_TRUE(view.pbString().isEmpty());
    // The observer captures a local list by reference and the center outlives this test, so it is
    // removed before the locals go.
    ZelkoNotificationCenter::defaultCenter().removeObserver(&view);
}
