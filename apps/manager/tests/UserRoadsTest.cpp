// The manager as a user meets it: its whole window at the size it opens with and where it
// opens, its quit item, the Mail pane's help for the system's script menu, what it says at
// start about the translation service, and one home that two starts of it (and the
// translation editor) write the styles of.
#include "apps/manager/core/AddinInstaller.h"
#include "apps/manager/core/AppController.h"
#include "apps/manager/core/ZManagerController.h"
#include "apps/manager/views/AddinPanes.h"
#include "apps/manager/views/StylePane.h"
#include "apps/manager/views/ZManagerWindow.h"

#include "apps/manager/tests/ManagerTestSupport.h"
#include "apps/manager/tests/StyleTestSupport.h"
#include "platform/testing/support/WindowPictures.h"

#include "framework/services/PanelServices.h"
#include "framework/services/tests/LocalHttpServer.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/appkit/WindowPlacement.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/SpinUntil.h"
#include "translate/client/ServiceSettings.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QComboBox>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <csignal>

using namespace manager;
using platform::PlistArray;
using platform::PlistValue;

namespace {

// The window as the application opens it on a fresh home: the style pane first.
class ManagerUserRoadsWindow : public mgtest::StyleFixture {
protected:
    void SetUp() override {
        StyleFixture::SetUp();
        mgtest::application();
        open();
    }
    // The window as ManagerApplication puts it together; its style pane reads the user's file.
    void open() {
        window.reset();
        controller.reset();
        main.reset();
        storage = makeStorage();
        controller = std::make_unique<AppController>(*storage, defaults, mgtest::resources());
        main = std::make_unique<ZManagerController>(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
        window = std::make_unique<ZManagerWindow>(*main, mgtest::resources());
        pane = new StylePane(*controller, mgtest::resources());
        window->setPaneContent(0, pane);
        ASSERT_TRUE(controller->awakeFromNib());
        window->awakeFromNib();
        window->show();
        QCoreApplication::processEvents();
    }
    // The manager's alerts and sheets now open, on top of each other.
    static QList<QDialog*> openAlerts() {
        QList<QDialog*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) shown << d;
        return shown;
    }
    static QString title(QDialog* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        return box ? box->text() : d->objectName();
    }
    void TearDown() override {
        window.reset();
        controller.reset();
        StyleFixture::TearDown();
    }
    // Whether the whole of the widget lies inside the window, where the user can reach it.
    bool wholeInWindow(const QWidget* w) const {
        return w->isVisible() && window->rect().contains(QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()));
    }

    std::unique_ptr<StyleStorage> storage;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<ZManagerController> main;
    std::unique_ptr<ZManagerWindow> window;
    StylePane* pane = nullptr;
};

TEST_F(ManagerUserRoadsWindow, OpensWithTheListButtonsInsideTheWindow) {
    EXPECT_FALSE(testsupport::saveWindowPicture(*window, "manager-full-window").empty());
    for (const auto which : {StylePane::Raise, StylePane::Down, StylePane::Add, StylePane::Remove}) {
        const QPushButton* button = pane->dicButton(0, which);
        ASSERT_TRUE(button);
        EXPECT_TRUE(wholeInWindow(button)) << button->text().toStdString() << " at "
                                           << button->mapTo(window.get(), QPoint(0, 0)).y() << " in a window "
                                           << window->height() << " high";
    }
}

// The window opened at (0, 0) with its title bar above the screen, and it had no quit item
// and no Ctrl+Q: only Alt+F4 ended it.
TEST_F(ManagerUserRoadsWindow, OpensWhereItsTitleBarCanBeReachedAndQuitsWithCtrlQ) {
    EXPECT_TRUE(appkit::titleBarReachable(*window)) << window->geometry().x() << "," << window->geometry().y();
    EXPECT_FALSE(window->testAttribute(Qt::WA_Moved)) << "a first start leaves the place to the window manager";
    // A frame remembered at the top edge comes back with room for the title bar.
    window->hide();
    defaults.set(kMyWindowFrame, QStringLiteral("0 0 720 700"));
    window->awakeFromNib();
    EXPECT_TRUE(appkit::titleBarReachable(*window)) << window->geometry().x() << "," << window->geometry().y();

    QAction* quit = nullptr;
    for (QAction* menu : window->menuBar()->actions())
        if (menu->menu())
            for (QAction* item : menu->menu()->actions())
                if (item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Q)) quit = item;
    ASSERT_TRUE(quit) << "no menu item with Ctrl+Q";
    EXPECT_EQ(quit->text(), mgtest::resources().text(QStringLiteral("MenuQuit")));
    window->show();
    bool ended = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window.get(), [&] { ended = true; });
    QTimer::singleShot(0, window.get(), [this] {
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(2); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ended);
}

// "インターネットに接続できません" while the suite's own service answered: the test fetched the
// maker's home page, not the service the styles go to.
TEST(ManagerUserRoads, TheConnectionTestAsksTheServiceItWillUse) {
    mgtest::application();
    mgtest::loadRegistries();
    TemporaryHome home;
    appkit::AppDefaults defaults(QStringLiteral("jp.orvantide.ManagerConnection"));
    LocalHttpServer service;
    service.serve(QString::fromLatin1(translate::kServicePath.data(), qsizetype(translate::kServicePath.size())),
                  "<html>service</html>");
    const translate::ServiceSettings saved = translate::serviceSettings();
    translate::ServiceSettings settings = saved;
    QString address = service.url(QString());
    while (address.endsWith(QLatin1Char('/'))) address.chop(1);
    settings.serviceAddress = address.toStdString();
    settings.siteURL = "http://127.0.0.1:1/";  // the maker's site out of reach
    settings.timeoutSeconds = 5;
    settings.connectTimeoutSeconds = 2;
    translate::setServiceSettings(settings);

    struct Prompts : ZManagerPrompts {
        void showConnectSheet() override { ++sheets; }
        void showConnectionNotice() override { ++notices; }
        int runSmallScreenCaution(int state) override { return state; }
        int screenWidth() const override { return 1600; }
        int sheets = 0, notices = 0;
    } prompts;
    ZManagerController c(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
    bool finished = false;
    QObject::connect(&c, &ZManagerController::launchFlowFinished, [&] { finished = true; });
    c.applicationDidFinishLaunching(prompts);
    EXPECT_TRUE(testsupport::spinUntil([&] { return finished; }, 20000));
    EXPECT_EQ(prompts.sheets, 0) << "the service answered";
    EXPECT_EQ(prompts.notices, 1);
    EXPECT_GE(service.requests(), 1);
    translate::setServiceSettings(saved);
}

// Without the service, the no-connection sheet came at every start, and opened over the alert
// that said the user's style file was damaged. The alerts come one at a time, the damaged file
// first; the sheet is shown once, later starts say it in the window's status line.
TEST_F(ManagerUserRoadsWindow, StartAlertsComeOneAtATimeTheProblemFirstAndTheOfflineSheetOnce) {
    // Opens the window and launches it without the service, looking at the open alerts from
    // inside whatever modal run is under way and closing each with Escape.
    const auto start = [this] {
        QStringList seen;
        int mostAtOnce = 0;
        QTimer looker;
        QObject::connect(&looker, &QTimer::timeout, [&] {
            const QList<QDialog*> shown = openAlerts();
            mostAtOnce = std::max(mostAtOnce, int(shown.size()));
            if (shown.isEmpty()) return;
            QDialog* top = shown.last();
            if (seen.isEmpty() || seen.last() != title(top)) seen << title(top);
            QTest::keyClick(top, Qt::Key_Escape);
        });
        looker.start(20);
        open();
        main->setConnectionTest([] { return false; });
        bool done = false;
        QObject scope;
        QObject::connect(main.get(), &ZManagerController::launchFlowFinished, &scope, [&] { done = true; });
        main->applicationDidFinishLaunching(*window);
        EXPECT_TRUE(testsupport::spinUntil([&] { return done && openAlerts().isEmpty(); }, 20000));
        QCoreApplication::processEvents();
        return std::make_pair(seen, mostAtOnce);
    };
    writeAll(files.userPlist, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Style</key><array><dict>");
    const auto [first, firstMost] = start();
    EXPECT_EQ(firstMost, 1) << first.join(" / ").toStdString();
    EXPECT_EQ(first, (QStringList{mgtest::resources().text(QStringLiteral("DamagedStyleFileAlertHeader")),
                                  mgtest::resources().text(QStringLiteral("Cant connect internet Header"))}));

    // The next start without the service: no sheet, a line in the window.
    const auto [second, secondMost] = start();
    EXPECT_TRUE(second.isEmpty()) << second.join(" / ").toStdString();
    QStatusBar* status = window->findChild<QStatusBar*>();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->currentMessage(), mgtest::resources().text(QStringLiteral("OfflineStatus")));
    EXPECT_FALSE(testsupport::saveWindowPicture(*window, "manager-offline-status").empty());

    // The service back: the line goes, and a later spell without it is said once again.
    main->setConnectionTest([] { return true; });
    main->setNoticeDelayMs(0);
    bool done = false;
    QObject scope;
    QObject::connect(main.get(), &ZManagerController::launchFlowFinished, &scope, [&] { done = true; });
    main->applicationDidFinishLaunching(*window);
    EXPECT_TRUE(testsupport::spinUntil([&] { return done; }, 20000));
    for (QDialog* d : openAlerts()) d->reject();
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(defaults.value(kConnectOfflineNoticed));
}

TEST(ManagerUserRoads, MailPaneOffersTheSystemsScriptApplicationsAndItsCaution) {
    struct Case {
        int version;
        const char* caution;
        const char* cautionText;
        const char* editor;
    } const cases[] = {
        {104, "alertWindow", "MailCautionTextOld", "AppleScript Editor.app"},
        {106, "alertWindowSL", "MailCautionTextSL", "AppleScript Editor.app"},
        {1009, "alertWindowSL", "MailCautionTextSL", "AppleScript Editor.app"},
        {1010, "alertWindowYosemite", "MailCautionText", "Script Editor.app"},
        {1015, "alertWindowYosemite", "MailCautionText", "Script Editor.app"},
    };
    mgtest::application();
    mgtest::loadRegistries();
    QTemporaryDir root, home;
    testsupport::ScopedEnv rootHere("ORVANTIDE_ROOT", root.path().toStdString());
    appkit::AppDefaults defaults(QStringLiteral("jp.orvantide.MailPaneRoads"));
    AddinFiles files;
    files.home = home.path();
    files.resourceFolder = mgtest::resources().resourceFolder();
    AddinInstaller installer(defaults, mgtest::resources(), files);
    QStringList opened;
    setURLOpener([&opened](const QString& url) { opened << url; });
    for (const Case& c : cases) {
        EXPECT_EQ(AddinInstaller::mailCautionWindowName(c.version), c.caution) << c.version;
        EXPECT_EQ(AddinInstaller::scriptEditorName(c.version), c.editor) << c.version;

        QTextEdit status;
        MailPane pane(installer, mgtest::resources(), &status, [] { return 2; }, nullptr, c.version);
        ASSERT_EQ(pane.cautionWindow()->objectName(), c.caution);
        const QList<QLabel*> texts = pane.cautionWindow()->findChildren<QLabel*>();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.front()->text(), mgtest::resources().text(QString::fromLatin1(c.cautionText)));

        // Not installed here: the pane says so.
        opened.clear();
        pane.scriptEditorButton()->click();
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(status.toPlainText(),
                  mgtest::resources().text(QStringLiteral("ScriptApplicationMissing")).arg(QString::fromLatin1(c.editor)));
        // Installed: handed to the desktop to open.
        const QString editor = root.path() + "/Applications/Utilities/" + c.editor;
        ASSERT_TRUE(QDir().mkpath(editor + "/Contents"));
        status.clear();
        pane.scriptEditorButton()->click();
        EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(editor).toString()});
        EXPECT_TRUE(status.toPlainText().isEmpty());
        QDir(editor).removeRecursively();
    }
    QTextEdit status;
    MailPane pane(installer, mgtest::resources(), &status, [] { return 2; });
    opened.clear();
    const QString utility = root.path() + "/Applications/Utilities/AppleScript Utility.app";
    ASSERT_TRUE(QDir().mkpath(utility));
    pane.scriptUtilityButton()->click();
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(utility).toString()});
    setURLOpener({});
}

// Two managers opened on one home, each with its window, both having read the same styles.
class ManagerUserRoadsTwoRuns : public mgtest::StyleFixture {
protected:
    struct Run {
        std::unique_ptr<StyleStorage> storage;
        std::unique_ptr<AppController> controller;
        std::unique_ptr<ZManagerController> main;
        std::unique_ptr<ZManagerWindow> window;
        StylePane* pane = nullptr;
    };
    void SetUp() override {
        StyleFixture::SetUp();
        mgtest::application();
        for (Run* run : {&first, &second}) {
            run->storage = makeStorage();
            run->controller = std::make_unique<AppController>(*run->storage, defaults, mgtest::resources());
            run->main = std::make_unique<ZManagerController>(defaults, QString::fromLatin1(kZelkoMedicalPathPlist));
            run->window = std::make_unique<ZManagerWindow>(*run->main, mgtest::resources());
            run->pane = new StylePane(*run->controller, mgtest::resources());
            run->window->setPaneContent(0, run->pane);
            ASSERT_TRUE(run->controller->awakeFromNib());
            run->window->awakeFromNib();
            run->window->show();
        }
        testsupport::spinPostedEvents();
    }
    void TearDown() override {
        for (Run* run : {&first, &second}) {
            run->window.reset();
            run->controller.reset();
        }
        StyleFixture::TearDown();
    }
    // The English-to-Japanese option 1 of the shown style, chosen in the pane.
    static void chooseOption(Run& run, int index) {
        QComboBox* popup = run.pane->ejOptionPopup(0);
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }
    // A style as the file holds it now, and its English-to-Japanese settings.
    PlistValue styleInFile(int position) { return userFile()["Style"].array()[std::size_t(position)]; }
    PlistValue ejInFile(int position) { return styleInFile(position)["EJ"]; }

    Run first, second;
};

TEST_F(ManagerUserRoadsTwoRuns, EachKeepsTheOthersChangesAndShowsThem) {
    const int shown = first.controller->selectedStyle();
    ASSERT_GT(shown, 0);
    ASSERT_EQ(second.controller->selectedStyle(), shown);
    const QString renamed = QString::fromUtf8("循環器ガイドライン");
    first.pane->editStyleName();
    first.pane->styleNameField()->setText(renamed);
    first.pane->snOKButtonAction();
    ASSERT_EQ(styleInFile(shown).stringAt("Name"), renamed.toStdString());

    // The second one changes the same style before it has read the rename: both stay.
    const int before = int(ejInFile(shown).integerAt("Opt1").value_or(0));
    const int other = before == 0 ? 1 : 0;
    chooseOption(second, other);
    EXPECT_EQ(styleInFile(shown).stringAt("Name"), renamed.toStdString());
    EXPECT_EQ(ejInFile(shown).integerAt("Opt1"), other);
    // And each window shows what the other did.
    ASSERT_TRUE(testsupport::spinUntil([&] { return second.pane->stylePopup()->itemText(shown) == renamed; }, 5000));
    ASSERT_TRUE(testsupport::spinUntil([&] { return first.pane->ejOptionPopup(0)->currentIndex() == other; }, 5000));

    // The translation editor lists a dictionary it has made in the style while both run.
    ASSERT_TRUE(QFile::copy(mgtest::stagedBundle().resourcePath("EJStationery", "eud2"), files.userDicFolder + "/Cardio.eud2"));
    PlistValue edited = userFile();
    edited["Style"].array()[std::size_t(shown)]["EJ"]["UD"] = PlistValue(PlistArray{PlistValue("Cardio.eud2")});
    writeUserFile(edited);
    ASSERT_TRUE(testsupport::spinUntil([&] { return first.pane->styleList(1)->count() == 1; }, 5000));
    EXPECT_EQ(first.pane->styleList(1)->item(0)->text(), "Cardio");
    chooseOption(first, before);
    const PlistValue ej = ejInFile(shown);
    const PlistArray* listed = ej.arrayAt("UD");
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(*listed, PlistArray{PlistValue("Cardio.eud2")});
    EXPECT_EQ(ej.integerAt("Opt1"), before);
    EXPECT_EQ(styleInFile(shown).stringAt("Name"), renamed.toStdString());
    ASSERT_TRUE(testsupport::spinUntil([&] { return second.pane->styleList(1)->count() == 1; }, 5000));
}

// The staged program started twice on one home: the second brings the first forward and ends.
TEST(ManagerUserRoads, ASecondStartBringsTheFirstForward) {
    mgtest::application();
    QTemporaryDir home;
    const QString run = home.filePath("run");
    ASSERT_TRUE(QDir().mkpath(run));
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", run);
    env.insert("ORVANTIDE_ROOT", ORVANTIDE_TEST_ROOT);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString program = QStringLiteral(MANAGER_APP "/Contents/MacOS/OrvantideManager");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", run.toStdString());
    ASSERT_TRUE(testsupport::spinUntil([] { return messaging::ProcessRegistry::find(messaging::fourCC("mSM8")).has_value(); }, 15000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    const auto manager = messaging::ProcessRegistry::find(messaging::fourCC("mSM8"));
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->pid, static_cast<pid_t>(first.processId()));

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    EXPECT_TRUE(first.waitForFinished(10000));
}

}  // namespace
