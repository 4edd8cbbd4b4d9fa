// The panels' widgets, offscreen, in one process (the web view among them starts its engine
// once): the drop views, the self-contained window bound to its controller, the preferences
// window, the cell and the split view. The windows are saved as pictures for a look.
#include "framework/panels/PanelNotifications.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/panels/views/DocuSplitView.h"
#include "framework/panels/views/PanelViews.h"
#include "framework/panels/views/ZEFCell.h"
#include "framework/panels/views/ZEFView.h"
#include "framework/panels/views/ZEFWebView.h"
#include "framework/panels/views/ZFWBaseTabView.h"
#include "framework/panels/views/ZFWPrefController.h"
#include "framework/panels/views/ZelkoEiwaView.h"
#include "framework/services/FrameworkResources.h"
#include "platform/testing/support/TestApplication.h"
#include "platform/testing/support/WindowPictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolBar>

using namespace panelstest;

namespace {

// Qt wants the shared OpenGL contexts attribute set before the application object exists, so the
// setup is skipped once there is one. The last argument of setenv, 0, keeps a value already in the
// environment.
QApplication& viewsApplication() {
    if (!QCoreApplication::instance()) {
        // The web engine runs as root without a display here.
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    return testsupport::testApplication<QApplication>();
}

// The application has to exist before a widget is made, so it comes first. Each test then starts
// with the view factories installed and may replace one, as the routing test does.
class PanelViews : public PanelsTest {
protected:
    void SetUp() override {
        viewsApplication();
        PanelsTest::SetUp();
        installPanelViews();
    }
};

// Sends a whole drag of `data` over the view: enter, then a drop or a leave.
struct DragResult {
    bool entered = false;
    // Read between the enter and the drop or leave, since the view forgets its string after
    // either.
    QString keptWhileOver;
    bool dropped = false;
};
// Sends the events directly to the view, so neither a pointer nor a shown window is needed. The
// drop is sent even after a refused enter, which lets a caller check that it is not accepted
// either.
template <class View>
DragResult drag(View& view, QMimeData& data, bool drop) {
    DragResult result;
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    result.entered = enter.isAccepted();
    result.keptWhileOver = view.pbString();
    if (drop) {
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
        result.dropped = event.isAccepted();
    } else {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&view, &leave);
    }
    return result;
}

// Runs a leave, a refused picture and a real drop in turn on a view that offers pbString. The list
// of posts must be empty at the start, because the check after the first two drags expects nothing
// in it.
template <class View>
void checkDrops(View& view, QVariantList& posts) {
    QMimeData text;
    text.setText(QStringLiteral("heart"));
    QMimeData picture;
    picture.setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));

    // Leaving without a drop posts nothing and forgets the string.
    DragResult left = drag(view, text, false);
    EXPECT_TRUE(left.entered);
    EXPECT_EQ(left.keptWhileOver, QStringLiteral("heart"));
    EXPECT_TRUE(view.pbString().isNull());
    // Something that is no string is refused and cannot be dropped.
    DragResult refused = drag(view, picture, true);
    EXPECT_FALSE(refused.entered);
    EXPECT_FALSE(refused.dropped);
    EXPECT_TRUE(posts.isEmpty());
    // A string dropped names the view and the text.
    DragResult dropped = drag(view, text, true);
    EXPECT_TRUE(dropped.dropped);
    EXPECT_TRUE(view.pbString().isNull());
    ASSERT_EQ(posts.size(), 1);
    // Taking the note out leaves the list empty for the next view checked against the same list.
    const QVariantMap note = posts.takeFirst().toMap();
    EXPECT_EQ(note.value(ZFViewPointerKey).value<QObject*>(), &view);
    EXPECT_EQ(note.value(ZFTextKey).toString(), QStringLiteral("heart"));
}

// Builds the note a view posts for a drop, so routing can be tested without sending drag events.
QVariantMap dropOn(QObject* view, const QString& text) {
    return {{ZFViewPointerKey, QVariant::fromValue(view)}, {ZFTextKey, text}};
}

}  // namespace

TEST_F(PanelViews, DropViewsPostOnlyADroppedString) {
    QVariantList& posts = watch(ZFDropNotification);
    ZEFView plain(QRect(0, 0, 120, 80));
    checkDrops(plain, posts);
    ZEFWebView web(QRect(0, 0, 120, 80));
    checkDrops(web, posts);
}

// A note that names a view is routed by that view; one that carries just a string goes to the
// selected tab. The pages are declared before the controller and so outlive it.
TEST_F(PanelViews, DropsAreRoutedByTheViewAndTheSelectedTab) {
    int document = 0;
    ZEFWebView translationPage(QRect(0, 0, 100, 100)), otherPage(QRect(0, 0, 100, 100));
    record_.webViews[PanelTab::Trans] = &translationPage;
    record_.dictionaries = {dictionaryItem("Stedman")};
    // The routing is what counts here: the translation and web-search panels record.
    const auto views = panelFactories().panel;
    // Replaces the factory before the controller builds its panels and passes the other tabs on to
    // the one installed before.
    panelFactories().panel = [this, views](PanelTab tab, ZelkoEiwaController& c) -> std::unique_ptr<ZelkoPanel> {
        if (tab == PanelTab::Trans || tab == PanelTab::Search) return std::make_unique<RecordingPanel>(tab, record_);
        return views(tab, c);
    };
    ZelkoEiwaController controller;
    controller.initController(QRect(0, 0, 380, 460), &document,
                              {ZFDictTab, ZFTransTab, ZFSearchTab});
    ZEFView otherContainer(QRect(0, 0, 10, 10));
    // Empties the record of what building the panels left in it, so the comparisons below see just
    // the drops.
    take();

    // Neither view belongs to this controller, so nothing may be recorded, although otherPage has
    // the same class as the translation page.
    zelkoPostNotification(ZFDropNotification, dropOn(&otherContainer, "lung"));
    zelkoPostNotification(ZFDropNotification, dropOn(&otherPage, "lung"));
    EXPECT_EQ(take(), QStringList());
    zelkoPostNotification(ZFDropNotification, dropOn(&translationPage, "lung"));
    EXPECT_EQ(take(), QStringList({"tTab:drop lung"}));

    // The window's own view stands for the tab in front, here the dictionary, as no segment has
    // been chosen yet. Only the first two records are compared; what follows them is left open.
    zelkoPostNotification(ZFDropNotification, dropOn(controller.mainView(), "heart"));
    EXPECT_EQ(take().mid(0, 2), QStringList({"sTab:clear", "sTab:lookup heart Stedman E"}));
    // Segments count within the list given to initController: 2 is the search tab and 1 the
    // translation tab.
    controller.selectSegment(2);
    zelkoPostNotification(bookdict::kQKDropReferenceNote, QStringLiteral("cardiac"));
    EXPECT_EQ(take(), QStringList({"wTab:site https://example.org/?q=QKQUERY", "wTab:search cardiac"}));
    controller.selectSegment(1);
    zelkoPostNotification(bookdict::kQKDropReferenceNote, QStringLiteral("cardiac"));
    EXPECT_EQ(take(), QStringList({"tTab:drop cardiac"}));
}

// Checks both directions: notes sent to the controller move the strip, page and field, while a
// click and typing in the view change the controller.
TEST_F(PanelViews, TheSelfContainedWindowFollowsItsController) {
    int document = 0;
    ZelkoEiwaController controller;
    controller.initController(QRect(0, 0, 380, 460), &document, {ZFDictTab, ZFDocuTab, ZFArchTab});
    auto* view = qobject_cast<ZelkoEiwaView*>(controller.mainView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->modeControl()->buttons().size(), 3);
    // The strip has three segments, but the stack has a page for every tab, as the page index is
    // the tab's value.
    EXPECT_EQ(view->tabView()->count(), kPanelTabCount);
    EXPECT_EQ(controller.progress(), view->progressSpinning());
    // layOut leaves the field 4 points at the left and 24 at the right, and the tab view loses 65
    // points of height to the two rows above it.
    EXPECT_EQ(view->searchField()->width(), 380 - 28);
    EXPECT_EQ(view->tabView()->height(), 460 - 65);

    // The parent key names the document this controller was made for. The archive tab is third in
    // the list, so segment 2 gets checked.
    zelkoPostNotification(ZFExampleArchivesNotification,
                          QVariantMap{{ZFParentKey, zfParent(&document)}, {ZFTextKey, "heart"}});
    EXPECT_TRUE(view->modeControl()->button(2)->isChecked());
    EXPECT_EQ(view->tabView()->currentWidget()->objectName(), QStringLiteral("aTab"));
    // click() emits idClicked as a user's click does; setChecked would not reach the controller.
    view->modeControl()->button(0)->click();
    EXPECT_EQ(controller.frontTab(), PanelTab::Dict);
    EXPECT_EQ(view->tabView()->currentWidget()->objectName(), QStringLiteral("sTab"));

    // The field and the controller's text are one.
    zelkoPostNotification(ZFDictLookupNotification,
                          QVariantMap{{ZFParentKey, zfParent(&document)}, {ZFTextKey, " heart "}});
    // The blanks around the word in the note are gone in the field.
    EXPECT_EQ(view->searchField()->text(), QStringLiteral("heart"));
    view->searchField()->setText("lung");
    // setText emits no textEdited, so the signal is sent by hand to stand for typing.
    emit view->searchField()->textEdited("lung");
    EXPECT_EQ(controller.searchText(), QStringLiteral("lung"));

    // A hidden widget gets its resize event only when shown, so the view is shown before the new
    // size is checked.
    view->show();
    view->resize(480, 520);
    EXPECT_EQ(view->searchField()->width(), 480 - 28);
    EXPECT_EQ(view->tabView()->height(), 520 - 65);
    EXPECT_FALSE(testsupport::saveWindowPicture(*view, "panel-window").empty());
}

TEST_F(PanelViews, ThePreferencesWindowSizesItselfForTheChosenTab) {
    const struct {
        const char* tab;
        // An empty QSize is invalid and means that the tab sets no maximum.
        QSize maximum;
    } cases[] = {
        {"DictTab", {}}, {"TransTab", {500, 250}}, {"SearchTab", {500, 250}}, {"RssTab", {}}};
    for (const auto& c : cases) {
        // The frame's height adds both extra heights to the form, 220 + 30 + 40 = 290, and the
        // minimum adds only the first, 220 + 30 = 250. Where a maximum is set it equals the
        // minimum, which fixes the size.
        const PrefWindowSizes sizes = prefWindowSizes(c.tab, QSize(500, 220), 30, 40);
        EXPECT_EQ(sizes.frame, QSize(500, 290)) << c.tab;
        EXPECT_EQ(sizes.minimum, QSize(500, 250)) << c.tab;
        EXPECT_EQ(sizes.maximum, c.maximum) << c.tab;
    }

    int document = 0;
    ZelkoEiwaController controller;
    controller.initController(QRect(0, 0, 380, 460), &document, {ZFDictTab});
    auto* preferences = qobject_cast<ZFWPrefController*>(controller.zfwPrefController());
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->selectedTab(), QStringLiteral("DictTab"));
    // The toolbar offers all four tabs although this controller shows only the dictionary.
    EXPECT_EQ(preferences->toolbar()->actions().size(), 4);

    preferences->handlePref("RssTab");
    // QWIDGETSIZE_MAX is Qt's value for a widget without a maximum, so this window can grow; the
    // search tab below has equal minimum and maximum heights. Going from one to the other also
    // shows that the earlier limit is replaced.
    EXPECT_EQ(preferences->window()->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(preferences->window()->width(), preferences->rssTabView()->designRect().width());
    preferences->handlePref("SearchTab");
    EXPECT_EQ(preferences->window()->maximumHeight(), preferences->window()->minimumHeight());
    EXPECT_EQ(preferences->selectedTab(), QStringLiteral("SearchTab"));

    // One tab alone in the floating panel, and back.
    preferences->showPanel(preferences->dictTabView());
    // window() gives the top-level widget above the view, so this tells that the view itself has
    // moved into the panel. The same test after handlePref shows that it has moved back.
    EXPECT_EQ(preferences->dictTabView()->window(), preferences->panel());
    EXPECT_EQ(preferences->panel()->windowTitle(), hesperonLocalizedString(QStringLiteral("ZFWDictPrefTitle")));
    preferences->hidePanel();
    preferences->handlePref("DictTab");
    EXPECT_EQ(preferences->dictTabView()->window(), preferences->window());

    // The caller owns the widget baseRect returns, hence the unique_ptr.
    std::unique_ptr<QWidget> design(preferences->transTabView()->baseRect());
    EXPECT_EQ(design->geometry(), preferences->transTabView()->designRect());

    preferences->showAllTab();
    EXPECT_FALSE(
        testsupport::saveWindowPicture(*preferences->window(), "preferences-window").empty());
}

TEST_F(PanelViews, TheCellDrawsStringsOnlyAndTheSplitViewAnnouncesItsSize) {
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QStringLiteral("heart"));
    // A number could be turned into text, yet the cell must leave this row blank.
    model.setData(model.index(1, 0), 42);
    ZEFCell cell;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 80, 20);
    // Black on the white image makes drawn text show up in the comparison whatever the platform's
    // palette is.
    option.palette.setColor(QPalette::Text, Qt::black);
    // Tells whether the cell changed any pixel, by comparing its image with an untouched white
    // one. The painter is ended first so that the drawing is complete.
    const auto paint = [&](int row) {
        QImage image(80, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        cell.paint(&painter, option, model.index(row, 0));
        painter.end();
        QImage blank(80, 20, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        return image != blank;
    };
    EXPECT_TRUE(paint(0));
    EXPECT_FALSE(paint(1));

    // Watching starts before the view exists, so no announcement is missed.
    QVariantList& posts = watch(DSVNotification);
    DocuSplitView split;
    split.resize(200, 100);
    split.show();
    // Resized again while visible, so that a resize event is delivered at once.
    split.resize(240, 120);
    EXPECT_FALSE(posts.isEmpty());
    EXPECT_FALSE(posts.last().isValid());  // no object
}
