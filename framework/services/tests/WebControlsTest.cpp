#include "framework/services/ProgressController2.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/WebActionMenuControllerFW.h"
#include "framework/services/WebTranslationKeys.h"
#include "framework/services/ZelkoNotificationCenter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QTableWidget>

TEST(TranslationController2, ProgressLines) {
    testApplication();
    TranslationController2 controller;
    ProgressController2& rows = controller.progressController();
    rows.addProgress("http://a.test/", "123456");
    struct Case {
        const char* output;
        double expected;
    } cases[] = {
        {"123456 0.500000\n", 0.5},
        {"123456 1.5\n", 0.5},          // not 16 characters
        {"123456 0.000000\n", 0.5},     // zero is no progress
        {"123456 1.500000\n", 0.5},     // beyond the end
        {"xx\n123456 0.750000\n", 0.75},  // a line among others
        {"123456 1.000000\n", 1.0},
    };
    for (const Case& c : cases) {
        controller.appendOutput(c.output);
        EXPECT_DOUBLE_EQ(rows.progressWithProgressID("123456")->value(), c.expected) << c.output;
    }
    // A task this controller did not start changes nothing.
    zelkoPostNotification(kTaskDidTerminateNotification, QVariantMap{{"ProcessID", 4242}});
    EXPECT_EQ(rows.countProgress(), 1);
}

TEST(TranslationController2, ParameterParts) {
    EXPECT_EQ(TranslationController2::baseURLOf("http://host.test/dir/page.html"), "http://host.test/dir/");
    EXPECT_EQ(TranslationController2::baseURLOf("https://host.test"), "https://host.test");
    EXPECT_EQ(TranslationController2::baseURLOf("ftp://host.test/a/b"), "ftp://host.test/a/b");
    EXPECT_EQ(TranslationController2::fontColorTag(QColor::fromRgbF(1, 0, 0)), "<FONT COLOR=\"ff0000\">");
    EXPECT_EQ(TranslationController2::fontColorTag(QColor::fromRgbF(0, 0.5, 1)), "<FONT COLOR=\"007fff\">");
    const QString id = TranslationController2::makeProgressID();
    EXPECT_EQ(id.size(), 6);
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit(); }));
}

TEST(ProgressController2, RowsAndWindowFrame) {
    testApplication();
    TemporaryHome home;
    QSettings().remove(ProgressWindowFrame2);
    {
        ProgressController2 rows;
        EXPECT_EQ(rows.addProgress("one", "111111"), 0);
        EXPECT_EQ(rows.addProgress("two", "222222"), 1);
        ASSERT_NE(rows.window(), nullptr);
        EXPECT_TRUE(rows.window()->isVisible());
        EXPECT_EQ(rows.window()->table()->rowCount(), 2);
        EXPECT_EQ(rows.progressWithProgressID("999999"), nullptr);
        rows.removeProgressWithProgressID("999999");
        rows.removeProgressWithProgressID("111111");
        ASSERT_EQ(rows.countProgress(), 1);
        EXPECT_EQ(rows.progress(0)->titleName(), "two");
        EXPECT_EQ(rows.window()->table()->rowCount(), 1);
        rows.window()->setGeometry(40, 50, 300, 120);
    }
    EXPECT_EQ(QSettings().value(ProgressWindowFrame2).toString(), "40 50 300 120");
    ProgressController2 next;
    EXPECT_EQ(next.window()->geometry(), QRect(40, 50, 300, 120));
}

namespace {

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
    testApplication();
    Owner owner;
    WebActionMenuControllerFW menu(&owner);
    const QList<QAction*> items = menu.menu()->actions();
    EXPECT_EQ(items[1]->data().toInt(), 1);
    EXPECT_EQ(items[2]->data().toInt(), 2);
    EXPECT_EQ(items[4]->data().toInt(), 3);
    EXPECT_EQ(items[5]->data().toInt(), 5);
    EXPECT_EQ(items[6]->data().toInt(), 6);

    menu.goBack(1);  // no view: nothing
    menu.updateMenu();
    FakeView view;
    menu.setWebView(&view);
    menu.goBack(2);  // wrong tag
    EXPECT_TRUE(view.calls.isEmpty());
    menu.goBack(1);
    menu.makeTextLarger(5);
    EXPECT_EQ(view.calls, (QStringList{"back", "larger"}));
    EXPECT_EQ(owner.saves, 1);
    menu.updateMenu();
    EXPECT_TRUE(menu.itemWithTag(1)->isEnabled());
    EXPECT_FALSE(menu.itemWithTag(2)->isEnabled());
    EXPECT_FALSE(menu.itemWithTag(6)->isEnabled());
    EXPECT_FALSE(menu.validateMenuItem(3));
    menu.setNowLoading(true);
    EXPECT_TRUE(menu.validateMenuItem(3));
    EXPECT_TRUE(menu.validateMenuItem(99));

    view.calls.clear();
    const QList<QAction*> encodings = menu.encodingMenu()->actions();
    for (QAction* a : encodings)
        if (!a->isSeparator() && (a->data().toUInt() == 0 || a->data().toUInt() == 8)) a->trigger();
    EXPECT_EQ(view.calls, (QStringList{"encoding:", "encoding:Shift_JIS"}));
}

TEST(RssWebView, DroppedTextIsAnnounced) {
    testApplication();
    RssWebView view;
    QStringList dropped;
    ZelkoNotificationCenter::defaultCenter().addObserver(&view, RWVPerformDragNotification,
                                                         [&](const ZelkoNotification& n) { dropped << n.object.toString(); });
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
    ZelkoNotificationCenter::defaultCenter().removeObserver(&view);
}
