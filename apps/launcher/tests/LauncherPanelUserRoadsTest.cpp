// The launcher as a user meets it: a web page translated from a browser request or the
// drawer, the translation kinds of the preferences, alerts in view, the quit question, the
// help, the styles of an earlier version, and one language in every window.
#include "LauncherTestSupport.h"

#include "apps/launcher/core/NewsController.h"
#include "apps/launcher/core/ZMAppletLauncher.h"
#include "apps/launcher/core/ZMNames.h"
#include "apps/launcher/views/PrefController.h"
#include "apps/launcher/views/ZMPanel.h"
#include "apps/launcher/views/ZMUAssistantWindow.h"
#include "apps/launcher/views/ZMToolbarSheet.h"
#include "apps/launcher/views/ZMWebDrawer.h"

#include "framework/panels/ZFWPlistController.h"
#include "framework/panels/E_Controller.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/panels/views/PageWindow.h"
#include "framework/panels/views/R_ControllerView.h"
#include "framework/panels/views/ZEFWebView.h"
#include "framework/panels/views/S_ControllerView.h"
#include "framework/bookdict/views/ZelkoResultView.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/PanelServices.h"
#include "framework/services/ServiceNotifications.h"
#include "framework/services/TranslationController2.h"
#include "framework/services/ZelkoEiwaOnlineHelp.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoStyle.h"
#include "framework/services/tests/LocalHttpServer.h"
#include "platform/MacJapanese.h"
#include "platform/PropertyList.h"
#include "platform/appkit/QtTranslations.h"
#include "platform/messaging/AppleEvent.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/FileBytes.h"
#include "platform/testing/support/WebPageWaits.h"
#include "platform/testing/support/WindowPictures.h"
#include "platform/testing/support/WindowTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest/QTest>

namespace {

using zmtest::NotificationLog;

// What the framework shows and opens while it lives.
struct Shown {
    Shown() {
        setAlertPresenter([this](const QString& header, const QString& contents, const QString&) {
            alerts << header;
            texts << hesperonLocalizedStringOrKey(header) + "\n" + hesperonLocalizedStringOrKey(contents);
        });
        setURLOpener([this](const QString& url) { opened << url; });
    }
    ~Shown() {
        setAlertPresenter({});
        setURLOpener({});
    }
    QStringList alerts, texts, opened;
};

// The Shift-JIS file behind a file address, as text.
QString pageAt(const QString& url) {
    const QByteArray bytes = testsupport::readAll(QUrl(url).toLocalFile());
    return QString::fromStdString(platform::macjapanese::toUtf8(bytes.toStdString()));
}

// What textengine makes of one sentence, with the sample installation's style file and the
// style the launcher has chosen.
QString engineTranslation(const QString& text) {
    std::int32_t chosen = 0;
    if (!zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_ZM, &chosen)) chosen = 0;
    QTemporaryDir dir;
    testsupport::writeAll(dir.path() + "/s.txt", text.toUtf8());
    const QString style = QString::fromStdString(
        platform::resolveInstallPath("/Library/Application Support/Orvantide/Hesperon/OrvantideStyle2014.plist").string());
    QProcess engine;
    engine.start(QStringLiteral(TEXTENGINE_PATH),
                 {"-m", "-i", style, "-s", QString::number(chosen), "-e", dir.path() + "/s.txt", "-r", dir.path() + "/r.plist"});
    engine.waitForFinished(60000);
    QString out;
    const platform::PlistValue result = platform::readPlistFile((dir.path() + "/r.plist").toStdString());
    if (const platform::PlistArray* sentences = result.arrayAt("Sentence"))
        for (const platform::PlistValue& s : *sentences) out += QString::fromStdString(s.stringAt("Rst").value_or(""));
    return out;
}

class LauncherPanelUserRoads : public zmtest::RunningLauncherTest {
protected:
    void send(const QStringList& arguments) {
        QProcess sender;
        sender.start(testpeers::sendProgram(), QStringList{"--no-reply", "mZM8"} + arguments);
        ASSERT_TRUE(sender.waitForStarted(5000));
        ASSERT_TRUE(testsupport::spinUntil([&] { return sender.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    }
    // A page request of the browser extension for `url`, as it reaches the launcher.
    void requestPage(const char* marker, const QString& url) {
        send({"GURL", "GURL", "x-orvantide:" + QString::fromLatin1(QUrl::toPercentEncoding(marker + url))});
    }

    // Before the launcher starts: for the test of an upgrade, the user's style file of an
    // earlier version.
    LauncherApplication::Setup setup() override {
        if (QLatin1String(::testing::UnitTest::GetInstance()->current_test_info()->name()).startsWith(
                QLatin1String("StylesOfAnEarlierVersion"))) {
            const QString folder = home() + "/Library/Preferences/Orvantide";
            QDir().mkpath(folder);
            userStyle_ = folder + "/" + kZelkoStyleFileName + ".plist";
            platform::PlistValue plist;
            plist["Version"]["Name"] = "an earlier version";
            plist["Style"] = platform::PlistArray{};
            platform::writePlistFile(userStyle_.toStdString(), plist);
        }
        return zmtest::RunningLauncherTest::setup();
    }

    QApplication* app = &zmtest::application();  // before the server's sockets
    LocalHttpServer server;
    QString userStyle_;
};

// A page named by a browser request is downloaded, translated by the HTML engine and opened in
// the user's browser; every ending, a failure included, lets the same page be asked for again.
TEST_F(LauncherPanelUserRoads, APageFromTheBrowserIsDownloadedTranslatedAndShown) {
    Shown shown;
    const QByteArray page =
        "<html><head><title>Clinic</title></head><body><p>The patient has a fever.</p>"
        "<img src=\"chart.png\"></body></html>";
    server.serve("/clinic/page.html", page);
    const QString url = server.url("/clinic/page.html");
    ZMAppController& c = app_->controller();

    requestPage("[qkurlJ]", url);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !shown.opened.isEmpty() || !shown.alerts.isEmpty(); }, 120000));
    ASSERT_EQ(shown.opened.size(), 1) << shown.texts.join(" / ").toStdString();
    EXPECT_EQ(server.requests(), 1);
    const QString translated = pageAt(shown.opened[0]);
    EXPECT_TRUE(QFileInfo(QUrl(shown.opened[0]).toLocalFile()).fileName().startsWith("J_"));
    EXPECT_TRUE(translated.contains(engineTranslation("The patient has a fever."))) << translated.toStdString();
    // Its pictures and links still lead to the site.
    EXPECT_TRUE(translated.contains("<base href=\"" + url + "\">")) << translated.toStdString();
    EXPECT_TRUE(c.webTransURL().isNull());

    // The same page again: a new translation, not a request dropped without a word.
    requestPage("[qkurlJ]", url);
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown.opened.size() == 2 || !shown.alerts.isEmpty(); }, 120000));
    EXPECT_EQ(server.requests(), 2);

    // A page that cannot be downloaded is said, and may be asked for again.
    const QString missing = server.url("/clinic/missing.html");
    requestPage("[qkurlEJ]", missing);
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown.alerts.size() == 1; }, 60000));
    EXPECT_EQ(shown.alerts, QStringList{"HTML Alert Header"});
    EXPECT_FALSE(shown.texts[0].contains("Alert")) << "the alert's texts are in the string table";
    ASSERT_TRUE(testsupport::spinUntil([&] { return c.webTransURL().isNull(); }, 10000));
    requestPage("[qkurlEJ]", missing);
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown.alerts.size() == 2; }, 60000));
    EXPECT_EQ(shown.opened.size(), 2);

    // Any web page can send such a request: a file of this computer is never read for it.
    requestPage("[qkurlJ]", QUrl::fromLocalFile(home() + "/private.html").toString());
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown.alerts.size() == 3; }, 60000));
    EXPECT_EQ(shown.alerts.last(), "Browser Alert Header");
    EXPECT_EQ(shown.opened.size(), 2);
}

// The drawer translates the page whose address the user gives it; without one it says so.
TEST_F(LauncherPanelUserRoads, TheDrawerTranslatesThePageAtTheAddressTyped) {
    Shown shown;
    server.serve("/leaflet.html", "<html><body><p>Take one tablet.</p></body></html>");
    ZMWebDrawer& drawer = app_->drawer();
    app_->controller().webMode();
    EXPECT_TRUE(drawer.isVisible());

    drawer.modeButton()->button(0)->click();
    ASSERT_EQ(shown.alerts, QStringList{"Browser Alert Header"});
    EXPECT_FALSE(shown.texts[0].contains("Browser Alert")) << shown.texts[0].toStdString();

    drawer.address()->setText(server.url("/leaflet.html"));
    drawer.modeButton()->button(1)->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !shown.opened.isEmpty() || shown.alerts.size() > 1; }, 120000));
    ASSERT_EQ(shown.opened.size(), 1) << shown.texts.join(" / ").toStdString();
    EXPECT_TRUE(pageAt(shown.opened[0]).contains(engineTranslation("Take one tablet.")));
    EXPECT_FALSE(testsupport::saveWindowPicture(drawer, "launcher-web-drawer").empty());
}

// The translation tab's choice decides where typed text is translated; the quick panel's
// layout (the tab's mode) has no say in it. "Text translation" is the server-translation panel.
TEST_F(LauncherPanelUserRoads, TypedTextGoesWhereTheTranslationPreferenceSays) {
    ZMAppController& c = app_->controller();
    ASSERT_TRUE(gZFWPlist);
    // The translation server: a stand-in that grants its lock and answers with a translation.
    platform::PlistValue replies;
    const auto reply = [](platform::PlistValue direct) {
        platform::PlistValue entry;
        entry["Reply"] = std::move(direct);
        return entry;
    };
    replies["misc/svOL"] = reply(1);
    QByteArray translated = QByteArray::fromStdString(platform::macjapanese::fromUtf8("心臓は肥大している。").bytes);
    platform::PlistValue text;
    text["type"] = "TEXT";
    text["hex"] = translated.toHex().toStdString();
    replies["misc/svTE"] = reply(platform::PlistArray{1, text});
    testpeers::FakePeerSpec spec;
    spec.name = QStringLiteral("Rezovarev-%1").arg(QCoreApplication::applicationPid());
    spec.creator = QStringLiteral("zUV8");
    spec.replies = replies;
    spec.record = home() + "/server.plist";
    spec.lifetimeMs = 30000;
    platform::PlistValue paths =
        platform::readPlistFile(platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist"));
    paths["HelperPath"]["PathTextTranslation"] = testpeers::makeFakePeerApplication(home() + "/apps", spec).toStdString();
    platform::writePlistFile((home() + "/HesperonPath.plist").toStdString(), paths);
    zelkoPathTerminate();
    zelkoPathInitialize();
    zelkoPathLoadDictAndHelper(home() + "/HesperonPath");

    struct Case {
        int kind, layout;
        const char* posted;
        const char* tab;
    } cases[] = {
        {0, 1, ZFAutoQuickTranslationNotification, ZMQuickQTIdentifier},
        {0, 0, ZFAutoQuickTranslationNotification, ZMQuickQTIdentifier},
        {1, 0, ZFAutoTextTranslationNotification, ZMQuickTextIdentifier},
    };
    for (const Case& k : cases) {
        gZFWPlist->setEntry(ZFWTransTabKey, ZFWTransTabAppletItem, std::int64_t(k.kind));
        gZFWPlist->setEntry(ZFWTransTabKey, ZFWTransTabModeItem, std::int64_t(k.layout));
        c.changeMode(ZMToolbarAlternateIdentifier);
        NotificationLog log;
        c.setFieldText("The heart is enlarged.");
        c.enteredText();
        EXPECT_EQ(log.named(k.posted).size(), 1u) << k.kind << " " << k.layout;
        for (const char* other : {ZFAutoQuickTranslationNotification, ZFAutoTextTranslationNotification})
            if (QLatin1String(other) != QLatin1String(k.posted)) {
                EXPECT_TRUE(log.named(other).empty()) << other;
            }
        if (k.kind == 1) {
            // The server panel is in the result area and shows what it was given.
            EXPECT_EQ(c.currentTab(), k.tab);
            EXPECT_TRUE(c.isSpring());
            QWidget* shown = app_->panel().quickView()->tab(ZMQuickTextIdentifier);
            ASSERT_TRUE(shown);
            EXPECT_EQ(app_->panel().quickView()->currentWidget(), shown);
            auto* server = dynamic_cast<E_Controller*>(c.panel(PanelTab::Texttrans));
            ASSERT_TRUE(server);
            EXPECT_EQ(server->sourceText(), "The heart is enlarged.");
            EXPECT_EQ(server->resultText(), "心臓は肥大している。");
            EXPECT_FALSE(testsupport::saveWindowPicture(app_->panel(), "launcher-server-translation").empty());
        }
    }
    // A request of another program keeps its direction in the server panel too.
    NotificationLog log;
    c.enteredText(QVariantMap{{"Text", "心臓"}, {"Dir", false}});
    EXPECT_EQ(log.named(ZFJtoETextTranslationNotification).size(), 1u);
    // The stand-in goes with the test.
    if (const auto peer = messaging::ProcessRegistry::find(messaging::fourCC("zUV8")))
        messaging::sendAppleEvent(peer->pid, messaging::AppleEvent{messaging::fourCC("aevt"), messaging::fourCC("quit"), {}});
}

// A look-up that finds nothing says so in the panel instead of folding the panel away.
TEST_F(LauncherPanelUserRoads, ALookUpWithoutHitsSaysSoInThePanel) {
    ZMAppController& c = app_->controller();
    auto* lookup = dynamic_cast<S_ControllerView*>(c.panel(PanelTab::Dict));
    ASSERT_TRUE(lookup);
    c.changeMode(ZMToolbarDictIdentifier);
    c.springQuickViewHide(true);
    NotificationLog log;
    c.setFieldText(QStringLiteral("ぬらりひょん"));
    c.enteredText();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !log.named(ZFDictResultNotification).empty(); }, 60000));
    EXPECT_EQ(log.named(ZFDictResultNotification)[0].object.toInt(), 9);
    EXPECT_TRUE(c.isSpring());
    EXPECT_EQ(c.currentTab(), ZMQuickDictSSIdentifier);
    EXPECT_EQ(lookup->ssResultView()->toPlainText(), hesperonLocalizedString(QStringLiteral("No entries")));
    EXPECT_FALSE(testsupport::saveWindowPicture(app_->panel(), "launcher-lookup-nothing-found").empty());
}

// While the user types in another window, the launcher going to the background and coming
// back leaves the keyboard where it is: the panel floats above other windows from its start and
// its window is never made again, so the window system has nothing new to give the focus to.
TEST_F(LauncherPanelUserRoads, TextTypedInAnotherWindowStaysThereWhileThePanelFloats) {
    ZMPanel& panel = app_->panel();
    ZMAppController& c = app_->controller();
    panel.show();
    ASSERT_TRUE(testsupport::spinUntil([&] { return panel.isVisible() && panel.windowHandle(); }, 5000));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The editor of another program, in front with its field focused.
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("editor"));
    auto* text = new QLineEdit(&editor);
    editor.resize(400, 100);
    editor.show();
    editor.activateWindow();
    text->setFocus();
    ASSERT_TRUE(testsupport::spinUntil([&] { return QGuiApplication::focusWindow() == editor.windowHandle(); }, 5000));

    struct Watch : QObject {
        int hidden = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide) ++hidden;
            return false;
        }
    } watch;
    panel.installEventFilter(&watch);
    QWindow* const window = panel.windowHandle();
    const WId id = panel.winId();
    // The launcher leaves the front and comes back, as the window system reports it.
    for (int round = 0; round < 3; ++round) {
        c.applicationWillResignActive();
        c.handleApplicationDidResignActive();
        ASSERT_TRUE(testsupport::spinPostedEvents());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        c.applicationDidBecomeActive();
        ASSERT_TRUE(testsupport::spinPostedEvents());
    }
    panel.removeEventFilter(&watch);
    EXPECT_EQ(watch.hidden, 0);
    EXPECT_EQ(panel.windowHandle(), window);
    EXPECT_EQ(panel.winId(), id);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(QGuiApplication::focusWindow(), editor.windowHandle());
    EXPECT_EQ(text->text(), QStringLiteral("ababab"));
    EXPECT_TRUE(panel.field()->text().isEmpty()) << panel.field()->text().toStdString();
}

// An idle panel carries no web page: look-ups, which empty the web-search panel, and the modes
// whose panels have nothing to show yet make no web view (each starts the web engine's helper
// programs and composes every repaint of the panel, a blinking caret's included, with its
// page). The first page to show makes one.
TEST_F(LauncherPanelUserRoads, AnIdlePanelHasNoWebViewUntilAPageIsShown) {
    ZMAppController& c = app_->controller();
    ZMPanel& panel = app_->panel();
    panel.show();
    NotificationLog log;
    c.changeMode(ZMToolbarDictIdentifier);
    c.setFieldText(QStringLiteral("fever"));
    c.enteredText();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !log.named(ZFDictResultNotification).empty(); }, 60000));
    for (const char* mode : {ZMToolbarAlternateIdentifier, ZMToolbarDocuIdentifier, ZMToolbarArchIdentifier,
                             ZMToolbarRssIdentifier, ZMToolbarDictIdentifier}) {
        c.changeMode(mode);
        c.springQuickViewHide(false);
        ASSERT_TRUE(testsupport::spinPostedEvents());
        EXPECT_TRUE(panel.findChildren<QWebEngineView*>().isEmpty()) << mode;
    }
    EXPECT_TRUE(panel.findChildren<QWebEngineView*>().isEmpty());

    // A feed to read: its page is shown in a view made for it.
    server.serve("/ward.rss",
                 "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Ward</title><link>http://ward.example/</link>"
                 "<item><title>Visiting hours</title><link>http://ward.example/1</link></item></channel></rss>",
                 "application/rss+xml");
    c.changeMode(ZMToolbarRssIdentifier);
    auto* rss = dynamic_cast<R_ControllerView*>(c.panel(PanelTab::Rss));
    ASSERT_TRUE(rss);
    rss->connectURLString(server.url("/ward.rss"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return rss->isRDF() && !rss->loading(); }, 60000));
    EXPECT_EQ(panel.findChildren<QWebEngineView*>().size(), 1);
}

// Where no browser takes a page (xdg-open finds none), it is shown in the suite's own window.
struct NoBrowser {
    explicit NoBrowser(const QString& folder, int exitCode = 3) : path_(qgetenv("PATH")) {
        QDir().mkpath(folder);
        testsupport::writeAll(folder + "/xdg-open",
                              QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1/opened'\nexit %2\n").arg(folder).arg(exitCode).toUtf8());
        QFile::setPermissions(folder + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", (folder + ":").toLocal8Bit() + path_);
    }
    ~NoBrowser() { qputenv("PATH", path_); }
    QByteArray path_;
};

// The web tool is offered among the toolbar's items: the user puts it on the toolbar (kept for
// the next start), opens the drawer with it and has a page translated; no browser takes the
// translated page, so the suite's own window shows it.
TEST_F(LauncherPanelUserRoads, TheWebToolTranslatesAPageShownInTheSuitesWindowWithoutABrowser) {
    QStringList alerts;
    setAlertPresenter([&](const QString& header, const QString&, const QString&) { alerts << header; });
    ZMPanel& panel = app_->panel();
    ZMAppController& c = app_->controller();
    panel.show();
    ASSERT_FALSE(panel.toolbar()->actions().contains(panel.toolbarItem(ZMToolbarWebIdentifier)));

    // The toolbar's own menu customises it, and offers nothing nameless.
    emit panel.toolbar()->customContextMenuRequested(QPoint(2, 2));
    auto* menu = panel.findChild<QMenu*>(QStringLiteral("toolbarMenu"));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), c.localized("CustomizeToolbar"));
    menu->actions()[0]->trigger();
    menu->close();
    ZMToolbarSheet* sheet = panel.toolbarSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->isVisible());
    QListWidgetItem* web = nullptr;
    for (int row = 0; row < sheet->offered()->count(); ++row)
        if (sheet->offered()->item(row)->data(Qt::UserRole).toString() == ZMToolbarWebIdentifier)
            web = sheet->offered()->item(row);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->text(), c.localized("WebTool"));
    sheet->offered()->setCurrentItem(web);
    sheet->chosen()->setCurrentRow(1);
    sheet->addButton()->click();
    EXPECT_EQ(sheet->items().value(1), ZMToolbarWebIdentifier);
    EXPECT_FALSE(testsupport::saveWindowPicture(*sheet, "launcher-toolbar-sheet").empty());
    for (QAbstractButton* b : sheet->findChild<QDialogButtonBox*>()->buttons())
        if (b->text() == c.localized("OK")) b->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !panel.toolbarSheet(); }, 5000));
    QAction* webTool = panel.toolbarItem(ZMToolbarWebIdentifier);
    ASSERT_TRUE(webTool);
    ASSERT_EQ(panel.toolbar()->actions().indexOf(webTool), 1);
    // Kept: the next start shows the same toolbar.
    EXPECT_EQ(c.toolbarItems().value(1), ZMToolbarWebIdentifier);
    const platform::PlistValue stored = defaults_->entry("NSToolbar Configuration zmToolBar");
    ASSERT_TRUE(stored.arrayAt("TB Item Identifiers"));
    EXPECT_EQ(stored.arrayAt("TB Item Identifiers")->at(1).string(), ZMToolbarWebIdentifier);

    // The web tool opens the drawer, which translates the page at the address typed.
    server.serve("/ward.html", "<html><head><title>Ward</title></head><body><p>The patient has a fever.</p></body></html>");
    NoBrowser noBrowser(home() + "/bin");
    webTool->trigger();
    ZMWebDrawer& drawer = app_->drawer();
    ASSERT_TRUE(drawer.isVisible());
    drawer.address()->setText(server.url("/ward.html"));
    drawer.modeButton()->button(1)->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return PageWindow::current() && PageWindow::current()->isVisible(); }, 120000))
        << alerts.join(" / ").toStdString();
    PageWindow* shown = PageWindow::current();
    // The browser was asked first.
    EXPECT_TRUE(QFileInfo::exists(home() + "/bin/opened"));
    const QString text = testsupport::pageTextOnceShown(*shown->view()->page());
    EXPECT_TRUE(shown->view()->url().isLocalFile()) << shown->view()->url().toString().toStdString();
    EXPECT_TRUE(text.contains(engineTranslation("The patient has a fever."))) << text.toStdString();
    EXPECT_FALSE(testsupport::saveWindowPicture(*shown, "launcher-page-window").empty());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" / ").toStdString();
    shown->close();
    setAlertPresenter({});
}

// A page that no browser takes and that the suite's window cannot show either is named in an
// alert; a browser that takes the page leaves the suite's window closed.
TEST_F(LauncherPanelUserRoads, APageNoBrowserTakesIsNamedWhereItCannotBeShown) {
    QStringList alerts, texts;
    setAlertPresenter([&](const QString& header, const QString& contents, const QString&) {
        alerts << header;
        texts << hesperonLocalizedStringOrKey(contents);
    });
    {
        NoBrowser browser(home() + "/browser", 0);
        openURLInBrowser(server.url("/taken.html"));
        ASSERT_TRUE(testsupport::spinUntil([&] { return QFileInfo::exists(home() + "/browser/opened"); }, 10000));
        ASSERT_TRUE(testsupport::spinPostedEvents());
        EXPECT_TRUE(!PageWindow::current() || !PageWindow::current()->isVisible());
        EXPECT_TRUE(alerts.isEmpty());
    }
    NoBrowser none(home() + "/none");
    const QString address = QStringLiteral("ftp://127.0.0.1/leaflet.pdf");
    openURLInBrowser(address);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.isEmpty(); }, 10000));
    EXPECT_EQ(alerts, QStringList{"Browser NotOpened Header"});
    EXPECT_TRUE(texts[0].contains(address)) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains("NotOpened"));
    setAlertPresenter({});
}

// The Tools pull-down and the toolbar offer only the applications that are installed (the
// sample installation lacks the archive browser, the translation memory, the web browser, the
// example editor and the OCR program); one reached all the same is named in its alert.
TEST_F(LauncherPanelUserRoads, OnlyInstalledApplicationsAreOfferedAndAMissingOneIsNamed) {
    ZMPanel& panel = app_->panel();
    ZMAppController& c = app_->controller();
    QList<int> tools;
    for (QAction* item : panel.toolMenu()->actions())
        if (item->data().isValid() && item->data().toInt() != 0) tools << item->data().toInt();
    EXPECT_EQ(tools, (QList<int>{2, 5, 15, 12}));  // the editor, the dictionary editor, Handkit, the manager

    const QStringList offered = c.toolbarOfferedItems();
    for (const char* missing : {ZMToolbarTBIdentifier, ZMToolbarGRIdentifier, ZMToolbarSBIdentifier,
                                ZMToolbarCEIdentifier, ZMToolbarOCRIdentifier})
        EXPECT_FALSE(offered.contains(missing)) << missing;
    for (const char* installed : {ZMToolbarTEIdentifier, ZMToolbarUDIdentifier, ZMToolbarQTIdentifier,
                                  ZMToolbarZEMIdentifier, ZMToolbarWebIdentifier})
        EXPECT_TRUE(offered.contains(installed)) << installed;
    EXPECT_FALSE(c.toolbarItems().contains(ZMToolbarOCRIdentifier));
    // A toolbar kept from an installation that had the translation memory shows what is here.
    c.setToolbarItems({ZMToolbarDictIdentifier, ZMToolbarGRIdentifier, ZMToolbarTEIdentifier});
    EXPECT_EQ(c.toolbarItems(), (QStringList{ZMToolbarDictIdentifier, ZMToolbarTEIdentifier}));
    EXPECT_EQ(panel.toolbar()->actions().size(), 2);

    // The assistant's tasks can still ask for the translation memory: the alert names it.
    app_->applets().appletAction(16);
    auto* alert = panel.findChild<QMessageBox*>(QStringLiteral("appletAlert"));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->text().contains(c.localized("GRTool"))) << alert->text().toStdString();
    EXPECT_TRUE(alert->text().contains("Quernel")) << alert->text().toStdString();
    EXPECT_FALSE(alert->text().contains("%@"));
    alert->close();
}

// An alert of the launcher stays in view over the panel that floats above other windows, and
// the alert of an offline start says what could not be fetched.
TEST_F(LauncherPanelUserRoads, AnOfflineStartShowsItsAlertAboveThePanel) {
    ZMPanel& panel = app_->panel();
    ZMAppController& c = app_->controller();
    c.applicationWillResignActive();  // the panel floats, as at a start in the background
    ASSERT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(testsupport::spinUntil([&] { return panel.isActiveWindow(); }, 5000));
    // The news of an offline start: its host answers nothing (a port where no one listens).
    QTemporaryDir dir;
    testsupport::writeAll(dir.path() + "/hosts", "http://127.0.0.1:1\n");
    app_->news().setBundlePath(dir.path() + "/OrvantideMenu.app");
    app_->news().startProc(nullptr, {});
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(testsupport::spinUntil([&] { return (alert = panel.findChild<QMessageBox*>(QStringLiteral("newsAlert"))); }, 60000));
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(alert->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(alert->windowTitle(), c.localized("Error"));
    EXPECT_TRUE(alert->text().contains("http://127.0.0.1:1/rss/qkNews.rss")) << alert->text().toStdString();
    EXPECT_TRUE(alert->text().startsWith(c.localized("News NotFetched Contents").section("%@", 0, 0)))
        << alert->text().toStdString();
    alert->close();
}

// The preferences open above the panel even while it floats over other windows: the window
// system keeps a window above the one it belongs to. A right click on a tool bar brings no
// unnamed item that would hide it.
TEST_F(LauncherPanelUserRoads, ThePreferencesOpenAboveTheFloatingPanel) {
    ZMPanel& panel = app_->panel();
    ZMAppController& c = app_->controller();
    panel.show();
    c.applicationWillResignActive();
    ASSERT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    c.toolbarItemUsed(ZMToolbarPrefIdentifier);
    PrefController& prefs = app_->prefController();
    ASSERT_TRUE(prefs.isVisible());
    EXPECT_TRUE(prefs.isWindow());
    ASSERT_TRUE(prefs.windowHandle());
    EXPECT_EQ(prefs.windowHandle()->transientParent(), panel.windowHandle());

    for (QToolBar* bar : {panel.toolbar(), prefs.findChild<QToolBar*>()}) {
        ASSERT_TRUE(bar);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(bar, &event);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) {
                for (QAction* item : menu->actions()) EXPECT_FALSE(item->text().isEmpty()) << "a nameless item";
                menu->close();
            }
    }
    prefs.close();
}

// Closing the panel asks whether to quit; No keeps the launcher running with its panel closed.
// (Qt ends an application whose last window closes: the launcher lives on in its icon.)
TEST_F(LauncherPanelUserRoads, NoToTheQuitQuestionKeepsTheLauncherRunning) {
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    ZMPanel& panel = app_->panel();
    // With the menu-bar icon the panel stays closed until the icon is used; without one (a
    // desktop without a tray) No opens the panel again, or nothing would be left to reach.
    for (const bool statusItem : {true, false}) {
        panel.setStatusItemShown(statusItem);
        panel.show();
        // Closed as the window system closes it (its close button).
        ASSERT_TRUE(panel.windowHandle());
        panel.windowHandle()->close();
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), app_->controller().localized("Terminate Menu Contents"));
        QAbstractButton* no = nullptr;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == app_->controller().localized("AlertNo")) no = b;
        ASSERT_TRUE(no);
        QPointer<QMessageBox> gone(box);
        no->click();
        ASSERT_TRUE(testsupport::spinUntil([&] { return gone.isNull(); }, 5000));
        EXPECT_EQ(panel.isVisible(), !statusItem) << statusItem;
        if (statusItem) {
            // The menu-bar icon brings the panel back.
            app_->controller().handleViewPanel();
            EXPECT_TRUE(panel.isVisible());
        }
    }
}

// Help > Help opens the launcher's help page.
TEST_F(LauncherPanelUserRoads, HelpOpensTheHelpPage) {
    QStringList opened;
    ZMAppletLauncher::Workspace workspace;
    workspace.open = [&](const QString& what) { opened << what; };
    app_->applets().setWorkspace(workspace);
    ZelkoEiwaOnlineHelp::setProbeTimeout(std::chrono::milliseconds(500));
    QAction* help = nullptr;
    for (QAction* item : app_->panel().helpMenu()->actions())
        if (item->data().toInt() == 3) help = item;
    ASSERT_TRUE(help);
    help->trigger();
    // The maker's site is probed off the panel's thread: the page comes afterwards.
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !opened.isEmpty(); }, 10000));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith("/orvantidemenu.html")) << opened[0].toStdString();

    // The other items reach the navigation page and the assistant.
    for (QAction* item : app_->panel().helpMenu()->actions())
        if (item->data().toInt() == 2) item->trigger();
    EXPECT_EQ(app_->controller().currentTab(), ZMQuickNaviIdentifier);
}

// Qt's own texts (dialog buttons, the edit menu of a field) speak Japanese too.
TEST_F(LauncherPanelUserRoads, QtsOwnTextsSpeakJapanese) {
    ASSERT_TRUE(appkit::installQtJapaneseTranslations(*qApp));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Copy"), "&Copy");
    QMessageBox box(QMessageBox::Question, "t", "m", QMessageBox::Yes | QMessageBox::No);
    EXPECT_NE(box.button(QMessageBox::No)->text(), "&No");
}

// The web views' menus speak Japanese too, and the web engine is started in Japanese (its own
// pages, and the language pages are asked for).
TEST_F(LauncherPanelUserRoads, TheWebViewsMenusSpeakJapanese) {
    ASSERT_TRUE(appkit::installQtJapaneseTranslations(*qApp));
    EXPECT_EQ(QLocale().bcp47Name(), "ja");
    server.serve("/ward.rss",
                 "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Ward</title><link>http://ward.example/</link>"
                 "<item><title>Visiting hours</title><link>http://ward.example/1</link></item></channel></rss>",
                 "application/rss+xml");
    ZMAppController& c = app_->controller();
    c.changeMode(ZMToolbarRssIdentifier);
    auto* rss = dynamic_cast<R_ControllerView*>(c.panel(PanelTab::Rss));
    ASSERT_TRUE(rss);
    rss->connectURLString(server.url("/ward.rss"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return rss->isRDF() && !rss->loading(); }, 60000));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (QWebEnginePage::WebAction action :
         {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload, QWebEnginePage::Copy,
          QWebEnginePage::Paste, QWebEnginePage::SelectAll, QWebEnginePage::SavePage, QWebEnginePage::ViewSource,
          QWebEnginePage::InspectElement, QWebEnginePage::OpenLinkInThisWindow}) {
        const QString text = rss->rssView()->pageAction(action)->text();
        EXPECT_FALSE(text.isEmpty()) << action;
        EXPECT_FALSE(text.contains(latin)) << text.toStdString();
    }
}

// Every window of the launcher in Japanese, its labels with room for their texts.
TEST_F(LauncherPanelUserRoads, EveryWindowSpeaksJapaneseWithRoomForItsLabels) {
    // Names that stay as they are: the suite's programs, the sites and the encodings.
    static const QRegularExpression allowed(
        QStringLiteral("^(OrvantideMenu|OrvantideManager|Orvantide|Pelmark|Dolmetra|Quernel|Exemplon|Zodaziv|"
                       "Vizuzuruz|Ruvarodevuzi|Handkit|OCR|RSS|Web|OK|Office|Return|ISO|Latin|Mac|Roman|UTF|EUC|JIS|"
                       "PubMed|Google|Scholar|CiteSeer|NextBIO|FDA|National|Library|Medicine|Merck|Manuals|Online|"
                       "NII|MHLW|PLoS|STAGE|NextBio|AND|WORDBOOK|Unicode)$"));
    // Qt's own texts speak as the program's do.
    ASSERT_TRUE(appkit::installQtJapaneseTranslations(*qApp));
    QStringList english, clipped;
    const auto look = [&](QWidget* window) {
        english << testsupport::englishTexts(window, allowed);
        clipped << testsupport::clippedTexts(window);
    };
    ZMAppController& c = app_->controller();
    ZMPanel& panel = app_->panel();
    look(&panel);
    c.webMode();
    look(&app_->drawer());
    app_->assistantWindow().show();
    look(&app_->assistantWindow());
    // Each pane of the preferences, shown at its own size.
    PrefController& prefs = app_->prefController();
    prefs.show();
    for (QAction* pane : prefs.findChildren<QAction*>()) {
        if (pane->objectName().isEmpty()) continue;
        pane->trigger();
        ASSERT_TRUE(testsupport::spinPostedEvents());  // the pane is laid out at its size
        look(&prefs);
        EXPECT_FALSE(testsupport::saveWindowPicture(prefs, "launcher-prefs-" + pane->objectName().toStdString()).empty());
    }
    // Each panel of the result area.
    for (const char* mode : {ZMToolbarDictIdentifier, ZMToolbarAlternateIdentifier, ZMToolbarDocuIdentifier,
                             ZMToolbarArchIdentifier, ZMToolbarRssIdentifier}) {
        c.changeMode(mode);
        c.springQuickViewHide(false);
        ASSERT_TRUE(testsupport::spinPostedEvents());  // the panel is laid out
        look(&panel);
        EXPECT_FALSE(testsupport::saveWindowPicture(panel, std::string("launcher-ja-") + mode).empty());
    }
    // The journals of the literature search go by their own names.
    english.erase(std::remove_if(english.begin(), english.end(),
                                 [](const QString& e) { return e.startsWith(QLatin1String("journalPopup: ")) && !e.contains(QLatin1String("input")); }),
                  english.end());
    english.removeDuplicates();
    clipped.removeDuplicates();
    EXPECT_TRUE(english.isEmpty()) << english.join("\n").toStdString();
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join("\n").toStdString();
}

// The user's styles of another version are set aside at the start, and the user is told where.
TEST_F(LauncherPanelUserRoads, StylesOfAnEarlierVersionAreKeptAndTheUserIsTold) {
    ASSERT_FALSE(userStyle_.isEmpty());
    ASSERT_FALSE(QFileInfo::exists(userStyle_));
    const QString moved = app_->controller().movedStyleFile();
    ASSERT_TRUE(QFileInfo::exists(moved)) << moved.toStdString();
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return app_->panel().findChild<QMessageBox*>(QStringLiteral("styleAlert")) != nullptr; }, 5000));
    auto* alert = app_->panel().findChild<QMessageBox*>(QStringLiteral("styleAlert"));
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(alert->text().contains(moved)) << alert->text().toStdString();
    EXPECT_EQ(alert->windowTitle(), app_->controller().localized("StyleMovedHeader"));
}

}  // namespace
