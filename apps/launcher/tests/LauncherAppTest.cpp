// The launcher with its window: hosted in this test program under its creator code, requests
// from a second process, drops, pictures of the panel; and the staged program itself.
#include "LauncherTestSupport.h"

#include "apps/launcher/LauncherApplication.h"
#include "apps/launcher/core/ZMNames.h"
#include "apps/launcher/views/ZMPanel.h"
#include "apps/launcher/core/PrefGeneral.h"
#include "apps/launcher/core/QuickNaviController.h"
#include "apps/launcher/core/NewsController.h"
#include "apps/launcher/views/PrefController.h"
#include "apps/launcher/views/ZMWebDrawer.h"
#include "apps/launcher/views/ZMWebView.h"
#include "framework/panels/views/ZFWDictTabView.h"
#include "framework/services/PanelServices.h"
#include "framework/services/tests/LocalHttpServer.h"

#include "framework/bookdict/views/ZelkoResultView.h"
#include "platform/PropertyList.h"
#include "platform/messaging/EventPort.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/FileBytes.h"
#include "platform/testing/support/WindowPictures.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/S_Controller.h"
#include "framework/panels/views/S_ControllerView.h"
#include "framework/panels/ZFWDictTabModel.h"
#include "framework/panels/PanelEnginePaths.h"
#include "framework/panels/PanelHostDefaults.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/panels/views/QTTextView.h"
#include "framework/panels/views/Q_Controller.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolBar>
#include <QMimeData>
#include <QProcess>
#include <QTableView>
#include <QDropEvent>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>

namespace {

using zmtest::NotificationLog;

// Adds a second process to the running launcher's fixture, so that requests arrive through real
// messaging and not by a direct call.
class LauncherAppTest : public zmtest::RunningLauncherTest {
protected:
    // An ASSERT in here leaves just this function; the calling test goes on and then meets its own
    // waits.
    void send(const QStringList& arguments) {
        QProcess sender;
        sender.start(testpeers::sendProgram(), arguments);
        ASSERT_TRUE(sender.waitForStarted(5000));
        // Spins the event loop instead of blocking in waitForFinished, because the launcher that
        // receives the request lives in this same process and must go on handling events.
        ASSERT_TRUE(testsupport::spinUntil([&] { return sender.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    }
};

TEST_F(LauncherAppTest, TextFromAnotherApplicationIsLookedUp) {
    ZMPanel& panel = app_->panel();
    EXPECT_TRUE(panel.isVisible());
    NotificationLog log;
    send({"--no-reply", "mZM8", "misc", "zmME", "  aspirin "});
    // The sender may end before the launcher has acted on the event, so the test waits for the
    // notification itself.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !log.named(ZFDictLookupNotification).empty(); }, 60000));
    EXPECT_EQ(panel.field()->text(), "aspirin");
    const auto lookups = log.named(ZFDictLookupNotification);
    // One request must post exactly one look-up; setting the field and then entering its text must
    // not count twice.
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].object.toMap().value(ZFTextKey).toString(), "aspirin");
    EXPECT_EQ(lookups[0].object.toMap().value(ZFRowKey).toInt(), 0);

    // 'zmFI': the text of a file in the framework's cache folder, trimmed.
    testsupport::writeAll(zelkoPathCacheFolderURL() + "/abc", "\n\n  fever  \n");
    // The parameter is the name of the file inside the cache folder, not the text. The log still
    // holds the aspirin look-up, so the next wait is for a size of 2.
    send({"--no-reply", "mZM8", "misc", "zmFI", "abc"});
    ASSERT_TRUE(testsupport::spinUntil([&] { return log.named(ZFDictLookupNotification).size() == 2; }, 60000));
    EXPECT_EQ(panel.field()->text(), "fever");
}

// The framework's own look-up and quick-translation panels in the result area: a word sent by
// another program is listed from the sample books, and a quick translation shows the engine's
// Japanese.
TEST_F(LauncherAppTest, RealPanelsListTheSampleBooksAndTranslate) {
    ZMPanel& panel = app_->panel();
    ZMAppController& c = app_->controller();
    // The sample installation has no engine. The panel set goes with the launcher at the end of
    // the test, and with it this path.
    gZelkoEiwa->enginePaths().ejEnginePath = QStringLiteral(TEXTENGINE_PATH);
    // The controller hands out its panels by a common type; the casts give null if something other
    // than the framework's own panels is installed there.
    auto* lookup = dynamic_cast<S_Controller*>(c.panel(PanelTab::Dict));
    auto* quick = dynamic_cast<Q_Controller*>(c.panel(PanelTab::Quick));
    ASSERT_TRUE(lookup && quick);
    EXPECT_EQ(panel.quickView()->tab(ZMQuickDictSSIdentifier), lookup->view());
    EXPECT_EQ(panel.quickView()->tab(ZMQuickQTIdentifier), quick->view());

    // The word book ticked in the dictionary list of the preferences.
    auto* dictionaries = dynamic_cast<ZFWDictTabModel*>(gZelkoEiwa->dictionarySelection());
    ASSERT_TRUE(dictionaries);
    // toggleCheck reverses the tick, so a book that is already ticked must be left alone or it
    // would drop out of the search.
    for (int row = 0; row < dictionaries->count(); ++row)
        if (dictionaries->title(row) == "WORDBOOK" && !dictionaries->isChecked(row)) dictionaries->toggleCheck(row);
    NotificationLog log;
    send({"--no-reply", "mZM8", "misc", "zmME", " apple "});
    ASSERT_TRUE(testsupport::spinUntil([&] { return !log.named(ZFDictResultNotification).empty(); }, 30000));
    // The notification's object is the number 8, the value that PanelExpandedAndCollapsed posts by
    // hand to open the result area.
    EXPECT_EQ(log.named(ZFDictResultNotification)[0].object.toInt(), 8);
    QStringList titles, books;
    // Titles and books are read row by row in one statement, so both lists keep the order of the
    // result rows.
    for (int row = 0; row < int(lookup->results().size()); ++row)
        titles << lookup->indexTitle(row), books << lookup->dictionaryTitle(row);
    EXPECT_TRUE(titles.contains("apple")) << titles.join(", ").toStdString();
    EXPECT_TRUE(books.contains("WORDBOOK")) << books.join(", ").toStdString();
    EXPECT_TRUE(c.isSpring());
    EXPECT_EQ(panel.quickView()->currentIdentifier(), ZMQuickDictSSIdentifier);
    // The look-up controller is also the view object; this cast is how the test reaches the list
    // widget in it.
    auto* lookupView = dynamic_cast<S_ControllerView*>(lookup);
    ASSERT_TRUE(lookupView);
    EXPECT_TRUE(testsupport::waitUntilDrawn(*lookupView->ssListView()->viewport()));  // the list lays its rows out
    EXPECT_FALSE(testsupport::saveWindowPicture(panel, "launcher-lookup").empty());

    // Without an argument enteredText works on the field, so the mode and the text are set first.
    // The mode decides that the sentence goes to quick translation and not to the dictionaries.
    c.changeMode(ZMToolbarAlternateIdentifier);
    c.setFieldText("The patient has a fever.");
    c.enteredText();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !log.named(ZFQuickTranslationResultNotification).empty(); }, 60000));
    const QString japanese = quick->dstView()->toPlainText();
    // Looks for the one word for fever instead of the whole sentence, so that a different wording
    // by the engine still passes.
    EXPECT_TRUE(japanese.contains(QString::fromUtf8("熱"))) << japanese.toStdString();
    EXPECT_TRUE(c.isSpring());
    EXPECT_EQ(panel.quickView()->currentIdentifier(), ZMQuickQTIdentifier);
    EXPECT_FALSE(testsupport::saveWindowPicture(panel, "launcher-quick-translation").empty());
}

TEST_F(LauncherAppTest, WithTheEditorChosenTranslationsGoToTheEditor) {
    const QString record = home() + "/editor-record.plist";
    // The editor is found by its bundle's name, as a workspace finds a running application.
    testpeers::FakePeerSpec spec;
    // completeBaseName drops the folder and the last suffix, so a path ending in "/Name.app" gives
    // "Name". The same name is used below to find the executable in the bundle.
    spec.name = QFileInfo(zelkoPathGetAppleyPath(ZELKO_APPLET_TE)).completeBaseName();
    spec.creator = QStringLiteral("mTE8");
    spec.record = record;
    spec.lifetimeMs = 20000;
    ASSERT_FALSE(spec.name.isEmpty());
    const QString bundle = testpeers::makeFakePeerApplication(home() + "/apps", spec);
    QProcess editor;
    editor.start(bundle + "/Contents/MacOS/" + spec.name, {});
    ASSERT_TRUE(editor.waitForStarted(5000));
    // waitForStarted just tells that the process exists. The text may be entered once the
    // launcher's own search finds the creator code, or there would be no running editor to send
    // to.
    ASSERT_TRUE(testsupport::spinUntil([] { return zelkoRunningApplication(messaging::fourCC("mTE8")).has_value(); }, 60000));
    ASSERT_TRUE(gZFWPlist);
    platform::PlistValue trans;
    trans[ZFWTransTabAppletItem] = 2;  // the translation editor
    gZFWPlist->setObjectForKey(trans, ZFWTransTabKey);
    NotificationLog log;
    app_->controller().enteredText(QVariantMap{{"Text", " 心臓の病気 "}, {"Dir", false}});
    // Checked straight after the call, before the event loop runs again: the choice between panel
    // and editor is made inside enteredText.
    EXPECT_TRUE(log.named(ZFJtoEQuickTranslationNotification).empty());
    ASSERT_TRUE(testsupport::spinUntil([&] { return QFileInfo::exists(record); }, 60000));
    const platform::PlistValue events = platform::readPlistFile(record.toStdString());
    ASSERT_EQ(events.array().size(), 1u);
    EXPECT_EQ(events.array()[0].stringAt("ID"), "zeTS");
    // "----" is the key of an Apple event's direct object. Here it carries a file name in the
    // cache folder, and the text itself travels in that file.
    const QString name = QString::fromStdString(events.array()[0].find("Parameters")->stringAt("----").value_or(""));
    EXPECT_FALSE(name.isEmpty());
    // Ten bytes for five characters: the blanks around the text are gone, and the file is not
    // UTF-8, which would take fifteen bytes.
    EXPECT_EQ(testsupport::readAll(zelkoPathCacheFolderURL() + "/" + name),
              QByteArray("\x90\x53\x91\x9f\x82\xcc\x95\x61\x8b\x43"));
    // Sets the target back to 0, so that later translations with this property list are not sent
    // to the editor.
    trans[ZFWTransTabAppletItem] = 0;
    gZFWPlist->setObjectForKey(trans, ZFWTransTabKey);
    // The wait lets the process end before its QProcess object goes out of scope.
    editor.kill();
    editor.waitForFinished(5000);
}

// Follows the panel's frame through collapsed, expanded, navigation and back to collapsed, then
// the drawer and the news badge. The steps build on each other: the frame noted at the start is
// what the later ones are compared with.
TEST_F(LauncherAppTest, PanelExpandedAndCollapsed) {
    ZMPanel& panel = app_->panel();
    ZMAppController& c = app_->controller();
    ASSERT_FALSE(c.isSpring());
    panel.move(120, 90);  // the user moves it
    QCoreApplication::processEvents();
    // Read after the events of the move have been handled, so that the launcher's own geometry has
    // caught up with the window's.
    const QRect collapsed = panel.geometry();
    EXPECT_EQ(collapsed, c.geometry().frame());
    EXPECT_FALSE(panel.quickView()->isVisible());
    EXPECT_FALSE(testsupport::saveWindowPicture(panel, "launcher-collapsed").empty());

    c.setFieldText("aspirin");
    // Posting the result notification directly opens the result area without a search, so no
    // dictionary has to be ticked.
    zelkoPostNotification(ZFDictResultNotification, 8);
    ASSERT_TRUE(c.isSpring());
    EXPECT_TRUE(panel.quickView()->isVisible());
    EXPECT_EQ(panel.geometry().top(), collapsed.top());  // the top edge stays
    EXPECT_GT(panel.geometry().height(), collapsed.height());
    EXPECT_EQ(panel.quickView()->currentIdentifier(), ZMQuickDictSSIdentifier);
    EXPECT_FALSE(testsupport::saveWindowPicture(panel, "launcher-expanded").empty());

    c.changeMode(ZMToolbarNaviIdentifier);
    // Navigation has a fixed size of its own, whatever the panel's size was before, and shows a
    // title in place of the input field.
    EXPECT_EQ(panel.geometry().size(), ZMPanelGeometry::kNaviSize);
    EXPECT_FALSE(panel.field()->isVisible());
    EXPECT_TRUE(panel.naviTitle()->isVisible());
    EXPECT_FALSE(testsupport::saveWindowPicture(panel, "launcher-navigation").empty());
    c.changeMode(ZMToolbarDictIdentifier);
    QCoreApplication::processEvents();
    // Leaving navigation gives the collapsed frame, position included, although the panel was
    // expanded before navigation was chosen.
    EXPECT_EQ(panel.geometry(), collapsed);

    // The drawer with the page-translation controls.
    c.webMode();
    // webMode is a toggle: the first call opens the drawer, the second one below closes it.
    ASSERT_TRUE(app_->drawer().isVisible());
    EXPECT_EQ(c.drawerState(), 2);
    EXPECT_FALSE(testsupport::saveWindowPicture(app_->drawer(), "launcher-drawer").empty());
    c.webMode();
    EXPECT_FALSE(app_->drawer().isVisible());
    // The closed state has also reached webController, whose savePreferences would now store 0.
    EXPECT_EQ(c.quickWebController().state(), 0);

    // The news button with its badge.
    emit c.newsBadgeChanged(12);
    // The signal is emitted by hand, so the badge can be drawn with a two-digit number without
    // fetching news.
    EXPECT_FALSE(testsupport::saveWindowPicture(*static_cast<QWidget*>(panel.toolbar()), "launcher-toolbar-news-12").empty());
}

// The preferences window: the framework's tabs and the general pane, each sized for itself; the
// general flags, the login item and their store.
TEST_F(LauncherAppTest, PreferencePanesAndTheGeneralFlags) {
    ZMAppController& c = app_->controller();
    PrefController& prefs = app_->prefController();
    QStringList offered;
    // The toolbar offers four panes, but handlePref below takes five: the search pane can be
    // selected though it has no button here.
    for (QAction* item : prefs.findChild<QToolBar*>(ZMPrefToolbarIdentifier)->actions()) offered << item->objectName();
    EXPECT_EQ(offered, QStringList({"dictPrefTool", "transPrefTool", "rssPrefTool", "generalPrefTool"}));
    c.toolbarItemUsed(ZMToolbarPrefIdentifier);
    ASSERT_TRUE(prefs.isVisible());
    prefs.move(150, 120);
    QCoreApplication::processEvents();
    // Panes differ in height; the top edge noted here must stay where it is while the window is
    // resized for each of them.
    const int top = prefs.geometry().top();
    for (const char* pane : {ZMPrefToolbarDictIdentifier, ZMPrefToolbarTransIdentifier, ZMPrefToolbarSearchIdentifier,
                             ZMPrefToolbarRssIdentifier, ZMPrefToolbarGeneralIdentifier}) {
        prefs.handlePref(pane);
        QCoreApplication::processEvents();
        EXPECT_EQ(prefs.selectedPane(), pane);
        EXPECT_EQ(prefs.geometry().top(), top) << pane;
        // Equal minimum and maximum sizes mean that the user cannot resize the window. The
        // dictionary and RSS panes are the two that can be resized.
        const bool fixed = prefs.minimumSize() == prefs.maximumSize();
        EXPECT_EQ(fixed, QString(pane) != ZMPrefToolbarDictIdentifier && QString(pane) != ZMPrefToolbarRssIdentifier)
            << pane;
        EXPECT_FALSE(testsupport::saveWindowPicture(prefs, std::string("launcher-pref-") + pane).empty());
    }
    // The dictionary pane is the framework's list of dictionaries.
    prefs.handlePref(ZMPrefToolbarDictIdentifier);
    EXPECT_TRUE(prefs.findChild<ZFWDictTabView*>());

    // After launch the flags follow the boxes; the login item starts the program with "--login".
    ASSERT_TRUE(testsupport::spinUntil([&] { return defaults_->value(ZMLoginwindow) != nullptr; }, 60000));
    const QString entry = home() + "/.config/autostart/OrvantideMenu.desktop";
    // The quotation mark closes the program's path before the option; inside the quotes "--login"
    // would be read as part of the path.
    EXPECT_TRUE(testsupport::readAll(entry).contains("/OrvantideMenu\" --login\n"));
    prefs.checkBox(PrefGeneral::TopCheck)->click();
    EXPECT_FALSE(c.needTop());
    prefs.checkBox(PrefGeneral::LoginWindow)->click();
    EXPECT_FALSE(defaults_->value(ZMLoginwindow)->boolean());
    // Turning the login item off keeps the file and marks it hidden, which desktops read as an
    // entry to be ignored at login.
    EXPECT_TRUE(testsupport::readAll(entry).contains("\nHidden=true\n"));
    c.handleViewPanel();  // the preferences go with the panel
    EXPECT_FALSE(prefs.isVisible());
    // The panels' settings live in the launcher's one working copy: a second copy of the same
    // file would be overwritten by whichever saved last.
    EXPECT_EQ(&panelHostDefaults(), defaults_.get());
    // The general flags are read from the store after terminate() has saved them. Startup and
    // Toplevel follow the two clicks above, while Animate keeps its default.
    app_->terminate();
    const platform::PlistValue stored = defaults_->entry(ZMPreferenceGeneral);
    EXPECT_EQ(stored.booleanAt("Startup"), false);
    EXPECT_EQ(stored.booleanAt("Toplevel"), false);
    EXPECT_EQ(stored.booleanAt("Animate"), true);
}

// The navigation page and the maker's news, the launcher's own web pages: link files open their
// path, web links go to the browser, the feed is shown as a page and counted.
TEST_F(LauncherAppTest, NavigationAndNewsPages) {
    // Collects the addresses that would go to the user's browser. The opener refers to this local
    // vector, so it is taken out again on the last line.
    std::vector<QString> browser;
    setURLOpener([&](const QString& url) { browser.push_back(url); });
    std::vector<QString> opened;
    app_->quickNavi().setOpener([&](const QString& path) {
        opened.push_back(path);
        return true;
    });
    ZMAppController& c = app_->controller();
    // The flag is shared with the connected function because the view outlives this test's
    // variables. It takes the value of ok, so a page that fails to load leaves it false and the
    // wait runs out.
    const auto loaded = [](ZMWebView* view) {
        auto done = std::make_shared<bool>(false);
        QObject::connect(view, &QWebEngineView::loadFinished, view, [done](bool ok) { *done = ok; });
        return done;
    };
    // The script runs later in the page's own process, so callers wait for the effect of the click
    // instead of expecting it on return.
    const auto click = [](ZMWebView* view, const QString& selector) {
        view->page()->runJavaScript(QStringLiteral("document.querySelector('%1').click()").arg(selector));
    };

    c.changeMode(ZMToolbarNaviIdentifier);
    ZMWebView* navi = app_->naviViewIfMade();
    ASSERT_TRUE(navi);
    const auto naviDone = loaded(navi);
    ASSERT_TRUE(testsupport::spinUntil([&] { return *naviDone; }, 30000));
    EXPECT_EQ(navi->url(), app_->quickNavi().naviURL());
    // A finished load does not mean that something has been painted; a picture taken too early
    // could be blank.
    EXPECT_TRUE(testsupport::waitUntilDrawn(*navi));  // the page is drawn after it has loaded
    EXPECT_FALSE(testsupport::saveWindowPicture(app_->panel(), "launcher-navigation-page").empty());
    click(navi, "#support");
    ASSERT_TRUE(testsupport::spinUntil([&] { return !browser.empty(); }, 60000));
    // The maker's page, as the tests' installation names it (on this machine).
    EXPECT_EQ(browser[0], "http://127.0.0.1:9/www.orvantide.co.jp/support/");
    click(navi, "#editor");
    ASSERT_TRUE(testsupport::spinUntil([&] { return !opened.empty(); }, 60000));
    EXPECT_TRUE(opened[0].endsWith("/Applications/Hesperon.localized/Ruvarodevuzi.app")) << opened[0].toStdString();
    EXPECT_EQ(navi->url(), app_->quickNavi().naviURL()) << "a link file is not shown";
    // The view's menu offers nothing that opens or saves elsewhere.
    QMenu menu;
    menu.addActions({navi->page()->action(QWebEnginePage::OpenLinkInNewWindow), navi->page()->action(QWebEnginePage::Copy),
                     navi->page()->action(QWebEnginePage::DownloadImageToDisk)});
    // Opening in a new window and saving an image are taken out of the menu; copying stays.
    navi->pruneContextMenu(&menu);
    EXPECT_EQ(menu.actions(), QList<QAction*>{navi->page()->action(QWebEnginePage::Copy)});

    // The news, from a feed served here.
    LocalHttpServer server;
    QFile feed(QStringLiteral(LAUNCHER_TEST_DATA "/qkNews.rss"));
    ASSERT_TRUE(feed.open(QIODevice::ReadOnly));
    server.serve("/rss/qkNews.rss", feed.readAll(), "application/rss+xml");
    // Names the local server as the host for the news. It is written before the mode changes,
    // since that change starts the fetch.
    testsupport::writeAll(home() + "/hosts", server.url("").toUtf8() + "\n");
    app_->news().setBundlePath(home() + "/OrvantideMenu.app");
    // Minus one means that no signal has come yet, which keeps it apart from a real count of 0.
    int badge = -1;
    QObject::connect(&c, &ZMAppController::newsBadgeChanged, [&](int count) { badge = count; });
    c.changeMode(ZMToolbarNewsIdentifier);
    // Waits for the count and for the view, because the view is made only when it is needed and is
    // used right after.
    ASSERT_TRUE(testsupport::spinUntil([&] { return badge >= 0 && app_->newsViewIfMade(); }, 60000));
    EXPECT_EQ(badge, 3);
    ZMWebView* news = app_->newsViewIfMade();
    const auto newsDone = loaded(news);
    ASSERT_TRUE(testsupport::spinUntil([&] { return *newsDone; }, 30000));
    EXPECT_EQ(news->url(), QUrl::fromLocalFile(app_->news().pagePath()));
    EXPECT_TRUE(testsupport::waitUntilDrawn(*news));  // the page is drawn after it has loaded
    EXPECT_FALSE(testsupport::saveWindowPicture(app_->panel(), "launcher-news").empty());
    click(news, "a");
    // The support link was the first address collected, so the news link makes two. The view must
    // still show the news page afterwards.
    ASSERT_TRUE(testsupport::spinUntil([&] { return browser.size() == 2; }, 60000));
    EXPECT_EQ(browser[1], "https://www.orvantide.co.jp/news/1");
    EXPECT_EQ(news->url(), QUrl::fromLocalFile(app_->news().pagePath()));

    // A page that is no feed: the "not RSS" alert.
    server.serve("/rss/qkNews.rss", "<html><body>maintenance</body></html>", "text/html");
    app_->news().connectURLString(server.url("/rss/qkNews.rss"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return app_->panel().findChild<QMessageBox*>("newsAlert") != nullptr; }, 60000));
    EXPECT_TRUE(app_->panel().findChild<QMessageBox*>("newsAlert")->text().contains(server.url("/rss/qkNews.rss")));
    setURLOpener({});
}

// Events are sent straight to the widgets, which handle them before sendEvent returns. That is why
// the checks follow without waiting.
TEST_F(LauncherAppTest, DroppedStringsAreEntered) {
    ZMPanel& panel = app_->panel();
    NotificationLog log;
    QMimeData text;
    text.setText(QStringLiteral(" insulin "));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &enter);
    // An accepted enter event is what lets a drop follow in a real drag, so it is checked on its
    // own.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &drop);
    EXPECT_EQ(panel.field()->text(), "insulin");
    EXPECT_EQ(log.named(ZFDictLookupNotification).size(), 1u);

    // A drag without text is refused.
    QMimeData image;
    // The data holds an image and no text; refusing it at the enter event means that no drop is
    // offered for it.
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    QDragEnterEvent refused(QPoint(20, 20), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &refused);
    EXPECT_FALSE(refused.isAccepted());

    // Text dropped on a book entry in the result view.
    bookdict::ZelkoResultView resultView;
    // The view is made on its own and is given no launcher, yet the dropped text ends up in the
    // launcher's field and is looked up like typed text.
    EXPECT_TRUE(resultView.dropReference(QStringLiteral("gastritis")));
    EXPECT_EQ(panel.field()->text(), "gastritis");
    // Two in total: insulin from the panel and gastritis from the result view.
    EXPECT_EQ(log.named(ZFDictLookupNotification).size(), 2u);
}

// Qt hides a window whose flags are changed until it is shown again. The flag therefore has to
// stay set through activation and deactivation, and visibility is checked along with it.
TEST_F(LauncherAppTest, ThePanelFloatsWhileTheLauncherIsInTheBackground) {
    ZMPanel& panel = app_->panel();
    ZMAppController& c = app_->controller();
    // It floats from the start, the launcher in front or not: its window is made once.
    c.applicationDidBecomeActive();
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.isVisible());
    c.applicationWillResignActive();
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.isVisible());
    // Without always-on-top it goes when the launcher does.
    c.modePref().setTopWindow(false);
    // With always-on-top off, the panel hides once the launcher has lost the foreground.
    c.handleApplicationDidResignActive();
    EXPECT_FALSE(panel.isVisible());
}

// With a status item, closing hides the panel and asks whether to quit. Answering no ends the
// question but leaves the panel hidden, and the launcher can still bring it back.
TEST_F(LauncherAppTest, ClosingAsksAndNoKeepsTheLauncherRunning) {
    ZMPanel& panel = app_->panel();
    panel.setStatusItemShown(true);  // a desktop with a tray
    panel.close();
    ASSERT_TRUE(panel.closeQuestion());
    EXPECT_FALSE(panel.isVisible());
    QMessageBox* question = panel.closeQuestion();
    EXPECT_EQ(question->text(), zmtest::stagedBundle().localizedString("Terminate Menu Contents"));
    QAbstractButton* no = nullptr;
    // The button is found by its text from the string table, so the search does not depend on the
    // order of the buttons.
    for (QAbstractButton* b : question->buttons())
        if (b->text() == zmtest::stagedBundle().localizedString("AlertNo")) no = b;
    ASSERT_TRUE(no);
    no->click();
    EXPECT_FALSE(panel.closeQuestion());
    EXPECT_FALSE(panel.isVisible());
    // The same call hid a visible panel in PreferencePanesAndTheGeneralFlags; on a hidden one it
    // shows it.
    app_->controller().handleViewPanel();  // the status item brings it back
    EXPECT_TRUE(panel.isVisible());
}

// The staged program, as the desktop starts it.
struct ProgramRun {
    // Stays -1 for a run that crashed or was killed, so such a run cannot pass for exit code 0.
    int exitCode = -1;
    QByteArray err;
};
// Runs the staged program with its own home folder until it ends or ready() holds, for 20 seconds
// at most. If it still runs then, it gets SIGTERM and 15 seconds to quit, so callers also see what
// the program saves on its way out.
ProgramRun runLauncher(const QString& home, const QStringList& arguments, const std::function<bool()>& ready) {
    // The runtime folder must exist and be open to its owner alone, hence mode 0700 before the
    // program starts.
    QDir().mkpath(home + "/run");
    ::chmod((home + "/run").toLocal8Bit().constData(), 0700);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The web engine's sandbox does not start for root or in many containers, where tests often
    // run.
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LAUNCHER_APP "/Contents/MacOS/OrvantideMenu"), arguments);
    EXPECT_TRUE(p.waitForStarted(5000));
    ProgramRun run;
    // The result is not needed: whether the time ran out or ready() held, the process state below
    // decides what happens next.
    testsupport::spinUntil([&] { return p.state() == QProcess::NotRunning || ready(); }, 20000);
    if (p.state() == QProcess::Running) {
        ::kill(pid_t(p.processId()), SIGTERM);
        EXPECT_TRUE(p.waitForFinished(15000));
    }
    run.err = p.readAllStandardError();
    // exitCode() has a meaning only after a normal exit.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}

TEST(LauncherProgramTest, StartsOffscreenAndKeepsItsFrameAtQuit) {
    // These tests have no launcher fixture, so the application object for the event loop is made
    // here.
    zmtest::application();
    QTemporaryDir home;
    const QString defaults = home.path() + "/Library/Preferences/jp.orvantide.OrvantideMenu.plist";
    // The defaults file appears with the first save, and the signal follows. Exit code 0 then
    // shows that SIGTERM is handled as a quit, since an unhandled signal would give -1.
    const ProgramRun run = runLauncher(home.path(), {}, [&] { return QFileInfo::exists(defaults); });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto stored = platform::tryReadPlistFile(defaults.toStdString());
    ASSERT_TRUE(stored);
    // A missing flag counts as false, so it fails the comparison instead of being read through a
    // null pointer.
    for (const char* flag : {ZMPrefPresetRSS, ZMPrefUserDataKey, ZMPrefAlias})
        EXPECT_EQ(stored->find(flag) ? stored->find(flag)->boolean() : false, true) << flag;
    // Quit (SIGTERM) after the first save: the frame and the mode are stored.
    const auto frame = stored->stringAt(ZMWindowFrame);
    ASSERT_TRUE(frame) << run.err.toStdString();
    // Eight parts separated by single blanks; a blank at the end would give a ninth, empty part.
    EXPECT_EQ(QString::fromStdString(*frame).split(' ').size(), 8);
    EXPECT_EQ(stored->find(ZMAppInfo)->integerAt("Mode"), 1);

    // A login start that the user turned off ends at once.
    platform::PlistValue off = *stored;
    off[ZMLoginwindow] = false;
    // The frame is stored at quit. With it removed here, its absence after the second run shows
    // that the program ended before it got that far.
    off.dict().erase(ZMWindowFrame);
    platform::writePlistFile(defaults.toStdString(), off);
    // ready() never holds, so the program has to end by itself. One that kept running would be
    // stopped by SIGTERM, also with exit code 0, but would have stored a frame again.
    const ProgramRun login = runLauncher(home.path(), {"--login"}, [] { return false; });
    EXPECT_EQ(login.exitCode, 0) << login.err.toStdString();
    EXPECT_FALSE(platform::readPlistFile(defaults.toStdString()).find(ZMWindowFrame));
}

TEST(LauncherProgramTest, HelpDesktopEntryAndSignatures) {
    const auto help = testsupport::runProgram(QStringLiteral(LAUNCHER_APP "/Contents/MacOS/OrvantideMenu"), {"--help"});
    ASSERT_TRUE(help);
    EXPECT_EQ(help->exitCode, 0);
    EXPECT_TRUE(help->out.contains("--login"));
    const QByteArray desktop = testsupport::readAll(LAUNCHER_APP "/Contents/Resources/OrvantideMenu.desktop");
    // The path stands in quotation marks in the desktop entry, so an installation folder with
    // blanks still starts.
    EXPECT_TRUE(desktop.contains("Exec=\"" LAUNCHER_APP "/Contents/MacOS/OrvantideMenu\""));
    // The browser extension's addresses reach the running launcher through their own entry.
    const QByteArray url = testsupport::readAll(LAUNCHER_APP "/Contents/Resources/OrvantideMenu-url.desktop");
    // %u stands for a single address and lies outside the quotes, which fits main(): "--url" takes
    // exactly one argument.
    EXPECT_TRUE(url.contains("Exec=\"" LAUNCHER_APP "/Contents/MacOS/OrvantideMenu\" --url %u\n"));
    EXPECT_TRUE(url.contains("\nMimeType=x-scheme-handler/x-orvantide;\n"));
    // The two staged bundles carry the codes mZM8 and zZM8, the same two that the program's
    // forward() searches for a running launcher.
    EXPECT_EQ(zmtest::stagedBundle().signature(), messaging::fourCC("mZM8"));
    const appkit::AppBundle general(std::string(ORVANTIDE_TEST_ROOT) +
                                    "/Applications/ZelkoEiwa.localized/OrvantideMenu.app");
    EXPECT_EQ(general.signature(), messaging::fourCC("zZM8"));
}

// Every key the launcher names has a text; none of them is a format.
TEST(LauncherProgramTest, StringTableHoldsEveryKey) {
    // The keys are listed by hand, and the toolbar's label and tool tip keys are added from its
    // own table, so a new toolbar item is covered without a change here.
    QStringList keys = {"DictFieldToolTip", "TransFieldToolTip", "AutoFieldToolTip", "SearchFieldToolTip",
                        "RssFieldToolTip", "NaviTool", "NewsTool", "TranslateJTip", "TranslateEJTip",
                        "TranslateHLTip", "zelkoEiwaMenu", "Terminate Menu Contents", "AlertYes", "AlertNo",
                        "ModulesUserDicPath", "ModulesUserTMAPath", "Pelmark5Path", "QkedPelmark6Path",
                        "Pelmark6LionPath", "Pelmark6Path", "StarterZM", "Pelmark6ToolTip", "OK",
                        "Don't launch applet", "Don't launch OCR", "GlyvoOcr", "Pelmark6Dictionary",
                        "ForwardSearchAE", "Error", "Display_RSS Parse Error Alert Header",
                        "Display_NotRSS_Site Alert Header", "NaviURL", "DictPrefTool", "DictPrefToolTip",
                        "TransPrefTool", "TransPrefToolTip", "SearchPrefTool", "SearchPrefToolTip", "RssPrefTool",
                        "RssPrefToolTip", "GeneralPrefTool", "GeneralPrefToolTip", "GeneralStartup",
                        "GeneralToplevel", "GeneralAnimate", "GeneralUAssistant", "GeneralClearCache",
                        "CustomizeToolbar", "ToolbarSheetTitle", "ToolbarOffered", "ToolbarChosen", "ToolbarAdd",
                        "ToolbarRemove", "ToolbarUp", "ToolbarDown", "ToolbarDefault", "ToolbarSeparator",
                        "ToolbarSpace", "ToolbarCancel"};
    for (const ZMToolbarItemSpec& item : toolbarItemSpecs(1)) keys << item.labelKey << item.toolTipKey;
    for (const QString& key : keys) {
        const QString text = zmtest::stagedBundle().localizedString(key);
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        // The close question's message is shown through "%@": a '%' of its own would be read.
        EXPECT_FALSE(text.contains('%')) << key.toStdString();
    }
    // The news alerts fill in one site name, the applet alerts one application.
    for (const char* key : {"Display_RSS Parse Error Alert Contents", "Display_NotRSS_Site Alert Contents",
                            "Applet NotInstalled", "Applet NotLaunched", "News NotFetched Contents"}) {
        const QString text = zmtest::stagedBundle().localizedString(key);
        // One "%@" and one '%' in total mean that the only percent sign is the placeholder's. A
        // text such as "%@ 5%" would give 1 and 2 and fail.
        EXPECT_EQ(text.count("%@"), 1) << key;
        EXPECT_EQ(text.count('%'), 1) << key;
    }
}

}  // namespace
