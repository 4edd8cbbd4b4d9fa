// The manager as a user meets it: its whole window at the size it opens with, and the Mail
// pane's help for the system's script menu.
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
#include "platform/testing/support/ScopedEnv.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

using namespace manager;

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

}  // namespace
