// The launcher with its window: hosted in this test program under its creator code, requests
// from a second process, drops, pictures of the panel; and the staged program itself.
#include "LauncherTestSupport.h"

#include "apps/launcher/LauncherApplication.h"
#include "apps/launcher/core/ZMNames.h"
#include "apps/launcher/views/ZMPanel.h"
#include "apps/launcher/views/ZMWebDrawer.h"

#include "framework/bookdict/views/ZelkoResultView.h"
#include "platform/PropertyList.h"
#include "platform/messaging/EventPort.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/FileBytes.h"
#include "platform/testing/support/WindowPictures.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/panels/ZFWPlistController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolBar>
#include <QMimeData>
#include <QProcess>
#include <QDropEvent>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>

namespace {

using zmtest::NotificationLog;

class LauncherAppTest : public zmtest::RunningLauncherTest {
protected:
    void send(const QStringList& arguments) {
        QProcess sender;
        sender.start(testpeers::sendProgram(), arguments);
        ASSERT_TRUE(sender.waitForStarted(5000));
        ASSERT_TRUE(zmtest::spinUntil([&] { return sender.state() == QProcess::NotRunning; }));
        EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    }
};

TEST_F(LauncherAppTest, TextFromAnotherApplicationIsLookedUp) {
    ZMPanel& panel = app_->panel();
    EXPECT_TRUE(panel.isVisible());
    NotificationLog log;
    send({"--no-reply", "mZM8", "misc", "zmME", "  aspirin "});
    ASSERT_TRUE(zmtest::spinUntil([&] { return !log.named(ZFDictLookupNotification).empty(); }));
    EXPECT_EQ(panel.field()->text(), "aspirin");
    const auto lookups = log.named(ZFDictLookupNotification);
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].object.toMap().value(ZFTextKey).toString(), "aspirin");
    EXPECT_EQ(lookups[0].object.toMap().value(ZFRowKey).toInt(), 0);

    // 'zmFI': the text of a file in the framework's cache folder, trimmed.
    testsupport::writeAll(zelkoPathCacheFolderURL() + "/abc", "\n\n  fever  \n");
    send({"--no-reply", "mZM8", "misc", "zmFI", "abc"});
    ASSERT_TRUE(zmtest::spinUntil([&] { return log.named(ZFDictLookupNotification).size() == 2; }));
    EXPECT_EQ(panel.field()->text(), "fever");
}

TEST_F(LauncherAppTest, WithTheEditorChosenTranslationsGoToTheEditor) {
    const QString record = home() + "/editor-record.plist";
    // The editor is found by its bundle's name, as a workspace finds a running application.
    testpeers::FakePeerSpec spec;
    spec.name = QFileInfo(zelkoPathGetAppleyPath(ZELKO_APPLET_TE)).completeBaseName();
    spec.creator = QStringLiteral("mTE8");
    spec.record = record;
    spec.lifetimeMs = 20000;
    ASSERT_FALSE(spec.name.isEmpty());
    const QString bundle = testpeers::makeFakePeerApplication(home() + "/apps", spec);
    QProcess editor;
    editor.start(bundle + "/Contents/MacOS/" + spec.name, {});
    ASSERT_TRUE(editor.waitForStarted(5000));
    ASSERT_TRUE(zmtest::spinUntil([] { return zelkoRunningApplication(messaging::fourCC("mTE8")).has_value(); }));
    ASSERT_TRUE(gZFWPlist);
    platform::PlistValue trans;
    trans[ZFWTransTabModeItem] = 1;  // the translation editor
    gZFWPlist->setObjectForKey(trans, ZFWTransTabKey);
    NotificationLog log;
    app_->controller().enteredText(QVariantMap{{"Text", " 心臓の病気 "}, {"Dir", false}});
    EXPECT_TRUE(log.named(ZFJtoEQuickTranslationNotification).empty());
    ASSERT_TRUE(zmtest::spinUntil([&] { return QFileInfo::exists(record); }));
    const platform::PlistValue events = platform::readPlistFile(record.toStdString());
    ASSERT_EQ(events.array().size(), 1u);
    EXPECT_EQ(events.array()[0].stringAt("ID"), "zeTS");
    const QString name = QString::fromStdString(events.array()[0].find("Parameters")->stringAt("----").value_or(""));
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(testsupport::readAll(zelkoPathCacheFolderURL() + "/" + name),
              QByteArray("\x90\x53\x91\x9f\x82\xcc\x95\x61\x8b\x43"));
    trans[ZFWTransTabModeItem] = 0;
    gZFWPlist->setObjectForKey(trans, ZFWTransTabKey);
    editor.kill();
    editor.waitForFinished(5000);
}

TEST_F(LauncherAppTest, PanelExpandedAndCollapsed) {
    ZMPanel& panel = app_->panel();
    ZMAppController& c = app_->controller();
    ASSERT_FALSE(c.isSpring());
    panel.move(120, 90);  // the user moves it
    QCoreApplication::processEvents();
    const QRect collapsed = panel.geometry();
    EXPECT_EQ(collapsed, c.geometry().frame());
    EXPECT_FALSE(panel.quickView()->isVisible());
    EXPECT_FALSE(testsupport::saveWindowPicture(panel, "launcher-collapsed").empty());

    c.setFieldText("aspirin");
    zelkoPostNotification(ZFDictResultNotification, 8);
    ASSERT_TRUE(c.isSpring());
    EXPECT_TRUE(panel.quickView()->isVisible());
    EXPECT_EQ(panel.geometry().top(), collapsed.top());  // the top edge stays
    EXPECT_GT(panel.geometry().height(), collapsed.height());
    EXPECT_EQ(panel.quickView()->currentIdentifier(), ZMQuickDictSSIdentifier);
    EXPECT_FALSE(testsupport::saveWindowPicture(panel, "launcher-expanded").empty());

    c.changeMode(ZMToolbarNaviIdentifier);
    EXPECT_EQ(panel.geometry().size(), ZMPanelGeometry::kNaviSize);
    EXPECT_FALSE(panel.field()->isVisible());
    EXPECT_TRUE(panel.naviTitle()->isVisible());
    EXPECT_FALSE(testsupport::saveWindowPicture(panel, "launcher-navigation").empty());
    c.changeMode(ZMToolbarDictIdentifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.geometry(), collapsed);

    // The drawer with the page-translation controls.
    c.webMode();
    ASSERT_TRUE(app_->drawer().isVisible());
    EXPECT_EQ(c.drawerState(), 2);
    EXPECT_FALSE(testsupport::saveWindowPicture(app_->drawer(), "launcher-drawer").empty());
    c.webMode();
    EXPECT_FALSE(app_->drawer().isVisible());
    EXPECT_EQ(c.quickWebController().state(), 0);

    // The news button with its badge.
    emit c.newsBadgeChanged(12);
    EXPECT_FALSE(testsupport::saveWindowPicture(*static_cast<QWidget*>(panel.toolbar()), "launcher-toolbar-news-12").empty());
}

TEST_F(LauncherAppTest, DroppedStringsAreEntered) {
    ZMPanel& panel = app_->panel();
    NotificationLog log;
    QMimeData text;
    text.setText(QStringLiteral(" insulin "));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &drop);
    EXPECT_EQ(panel.field()->text(), "insulin");
    EXPECT_EQ(log.named(ZFDictLookupNotification).size(), 1u);

    // A drag without text is refused.
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    QDragEnterEvent refused(QPoint(20, 20), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &refused);
    EXPECT_FALSE(refused.isAccepted());

    // Text dropped on a book entry in the result view.
    bookdict::ZelkoResultView resultView;
    EXPECT_TRUE(resultView.dropReference(QStringLiteral("gastritis")));
    EXPECT_EQ(panel.field()->text(), "gastritis");
    EXPECT_EQ(log.named(ZFDictLookupNotification).size(), 2u);
}

TEST_F(LauncherAppTest, ThePanelFloatsWhileTheLauncherIsInTheBackground) {
    ZMPanel& panel = app_->panel();
    ZMAppController& c = app_->controller();
    c.applicationDidBecomeActive();
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.isVisible());
    c.applicationWillResignActive();
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.isVisible());
    // Without always-on-top it goes when the launcher does.
    c.modePref().setTopWindow(false);
    c.handleApplicationDidResignActive();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(LauncherAppTest, ClosingAsksAndNoKeepsTheLauncherRunning) {
    ZMPanel& panel = app_->panel();
    panel.close();
    ASSERT_TRUE(panel.closeQuestion());
    EXPECT_FALSE(panel.isVisible());
    QMessageBox* question = panel.closeQuestion();
    EXPECT_EQ(question->text(), zmtest::stagedBundle().localizedString("Terminate Menu Contents"));
    QAbstractButton* no = nullptr;
    for (QAbstractButton* b : question->buttons())
        if (b->text() == zmtest::stagedBundle().localizedString("AlertNo")) no = b;
    ASSERT_TRUE(no);
    no->click();
    EXPECT_FALSE(panel.closeQuestion());
    EXPECT_FALSE(panel.isVisible());
    app_->controller().handleViewPanel();  // the status item brings it back
    EXPECT_TRUE(panel.isVisible());
}

// The staged program, as the desktop starts it.
struct ProgramRun {
    int exitCode = -1;
    QByteArray err;
};
ProgramRun runLauncher(const QString& home, const QStringList& arguments, const std::function<bool()>& ready) {
    QDir().mkpath(home + "/run");
    ::chmod((home + "/run").toLocal8Bit().constData(), 0700);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LAUNCHER_APP "/Contents/MacOS/OrvantideMenu"), arguments);
    EXPECT_TRUE(p.waitForStarted(5000));
    ProgramRun run;
    zmtest::spinUntil([&] { return p.state() == QProcess::NotRunning || ready(); }, 20000);
    if (p.state() == QProcess::Running) {
        ::kill(pid_t(p.processId()), SIGTERM);
        EXPECT_TRUE(p.waitForFinished(15000));
    }
    run.err = p.readAllStandardError();
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}

TEST(LauncherProgramTest, StartsOffscreenAndKeepsItsFrameAtQuit) {
    zmtest::application();
    QTemporaryDir home;
    const QString defaults = home.path() + "/Library/Preferences/jp.orvantide.OrvantideMenu.plist";
    const ProgramRun run = runLauncher(home.path(), {}, [&] { return QFileInfo::exists(defaults); });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto stored = platform::tryReadPlistFile(defaults.toStdString());
    ASSERT_TRUE(stored);
    for (const char* flag : {ZMPrefPresetRSS, ZMPrefUserDataKey, ZMPrefAlias})
        EXPECT_EQ(stored->find(flag) ? stored->find(flag)->boolean() : false, true) << flag;
    // Quit (SIGTERM) after the first save: the frame and the mode are stored.
    const auto frame = stored->stringAt(ZMWindowFrame);
    ASSERT_TRUE(frame) << run.err.toStdString();
    EXPECT_EQ(QString::fromStdString(*frame).split(' ').size(), 8);
    EXPECT_EQ(stored->find(ZMAppInfo)->integerAt("Mode"), 1);

    // A login start that the user turned off ends at once.
    platform::PlistValue off = *stored;
    off[ZMLoginwindow] = false;
    off.dict().erase(ZMWindowFrame);
    platform::writePlistFile(defaults.toStdString(), off);
    const ProgramRun login = runLauncher(home.path(), {"--login"}, [] { return false; });
    EXPECT_EQ(login.exitCode, 0) << login.err.toStdString();
    EXPECT_FALSE(platform::readPlistFile(defaults.toStdString()).find(ZMWindowFrame));
}

TEST(LauncherProgramTest, HelpDesktopEntryAndSignatures) {
    QProcess p;
    p.start(QStringLiteral(LAUNCHER_APP "/Contents/MacOS/OrvantideMenu"), {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("--login"));
    const QByteArray desktop = testsupport::readAll(LAUNCHER_APP "/Contents/Resources/OrvantideMenu.desktop");
    EXPECT_TRUE(desktop.contains("Exec=\"" LAUNCHER_APP "/Contents/MacOS/OrvantideMenu\""));
    EXPECT_EQ(zmtest::stagedBundle().signature(), messaging::fourCC("mZM8"));
    const appkit::AppBundle general(std::string(ORVANTIDE_TEST_ROOT) +
                                    "/Applications/ZelkoEiwa.localized/OrvantideMenu.app");
    EXPECT_EQ(general.signature(), messaging::fourCC("zZM8"));
}

// Every key the launcher names has a text; none of them is a format.
TEST(LauncherProgramTest, StringTableHoldsEveryKey) {
    QStringList keys = {"DictFieldToolTip", "TransFieldToolTip", "AutoFieldToolTip", "SearchFieldToolTip",
                        "RssFieldToolTip", "NaviTool", "NewsTool", "TranslateJTip", "TranslateEJTip",
                        "TranslateHLTip", "zelkoEiwaMenu", "Terminate Menu Contents", "AlertYes", "AlertNo",
                        "ModulesUserDicPath", "ModulesUserTMAPath", "Pelmark5Path", "QkedPelmark6Path",
                        "Pelmark6LionPath", "Pelmark6Path", "StarterZM", "Pelmark6ToolTip", "OK",
                        "Don't launch applet", "Don't launch OCR", "GlyvoOcr", "Pelmark6Dictionary",
                        "ForwardSearchAE", "Error", "Display_RSS Parse Error Alert Header",
                        "Display_NotRSS_Site Alert Header"};
    for (const ZMToolbarItemSpec& item : toolbarItemSpecs(1)) keys << item.labelKey << item.toolTipKey;
    for (const QString& key : keys) {
        const QString text = zmtest::stagedBundle().localizedString(key);
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        // The close question's message is shown through "%@": a '%' of its own would be read.
        EXPECT_FALSE(text.contains('%')) << key.toStdString();
    }
    // The news alerts fill in one site name.
    for (const char* key : {"Display_RSS Parse Error Alert Contents", "Display_NotRSS_Site Alert Contents"}) {
        const QString text = zmtest::stagedBundle().localizedString(key);
        EXPECT_EQ(text.count("%@"), 1) << key;
        EXPECT_EQ(text.count('%'), 1) << key;
    }
}

}  // namespace
