// The manager as a user meets it: its whole window at the size it opens with, the Mail pane's
// help for the system's script menu, and one home that two starts of it (and the translation
// editor) write the styles of.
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
#include "platform/appkit/AppDefaults.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/SpinUntil.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QComboBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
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
