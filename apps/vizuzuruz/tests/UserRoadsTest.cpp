// The dictionary editor as a user meets it: its module is the staged program, launched the way
// the editor launches it (from the path registry), and it may die or end under the editor; the
// whole editor as it starts, takes words from other applications, makes dictionaries and ends.
#include "apps/vizuzuruz/VizuzuruzApplication.h"
#include "apps/vizuzuruz/core/UDEAppController.h"
#include "apps/vizuzuruz/views/UDEMainWindow.h"
#include "apps/vizuzuruz/views/UDEToolbar.h"

#include "TJTestSupport.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/appkit/AppBundle.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/peers/TestPeers.h"
#include "platform/testing/support/ScopedEnv.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TemporaryHome.h"
#include "platform/testing/support/TestApplication.h"
#include "platform/testing/support/WindowPictures.h"
#include "translate/client/QKTDictionary.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <csignal>

namespace vizuzuruz {
namespace {

using messaging::fourCC;
using testing::strings;

// Typing into a field: keys for Latin letters, an input method's committed text for Japanese.
void type(QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    bool latin = true;
    for (QChar c : text) latin = latin && c.unicode() < 0x80;
    if (latin) {
        QTest::keyClicks(field, text);
        return;
    }
    field->setFocus(Qt::OtherFocusReason);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

std::optional<messaging::RegisteredProcess> runningModule() { return messaging::ProcessRegistry::find(fourCC("ZXue")); }

// Ends the module a test left running (it would end by itself, but later), and waits for it
// to be gone, so that the next test starts its own.
struct EndModules {
    ~EndModules() {
        testsupport::spinUntil([] {
            const auto module = runningModule();
            if (module) ::kill(module->pid, SIGTERM);
            return !module;
        }, 10000);
    }
};

// The path registry of the installation, as the editor sets it up when it is the first; read
// again for each test, whose home it names.
void loadRegistries() {
    if (!gZelkoCommonModule) {
        gZelkoCommonModule = new ZelkoCommonModule;
    } else {
        zelkoPathTerminate();
    }
    zelkoPathInitialize();
    ASSERT_EQ(zelkoPathLoadDictAndHelper(QString::fromLatin1(kZelkoMedicalPathPlist)), 0);
}

// The editor's controller over a folder with one English-to-Japanese dictionary, the module
// launched from the installation's path registry.
class VizuzuruzUserRoads : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::testApplication<QApplication>();
        messaging::setLaunchPolling({std::chrono::milliseconds(100), 100});
        loadRegistries();
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("user");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(EJ_STATIONERY, folder + "/a.eud2"));
        QFile::setPermissions(folder + "/a.eud2", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        controller = std::make_unique<UDEAppController>(strings(), std::make_unique<translate::QKTDictionary>("TEST"),
                                                        dir.filePath("OrvantideStyle2014.plist"));
        QObject::connect(controller.get(), &UDEAppController::alertRequested,
                         [this](const SyncAlert& a) { alerts.push_back(a); });
        controller->awakeFromNib(folder, true);
        controller->applicationDidFinishLaunching();
        ASSERT_TRUE(testsupport::spinUntil([&] { return controller->module().state() == UDEModuleClient::State::Ready; }, 15000));
        ASSERT_TRUE(runningModule());
    }

    // Types a noun and presses Save, as the user does.
    void addNoun(const QString& headword, const QString& translation) {
        controller->entryEjNew();
        UDEItemEBase& pane = *controller->ejPane(0);
        pane.originalField.text = headword;
        pane.controlTextDidChange(&pane.originalField);
        pane.translationField.text = translation;
        pane.controlTextDidChange(&pane.translationField);
        controller->entrySave();
    }
    QStringList listed() const {
        QStringList out;
        for (int i = 0; i < controller->itemArray().count(); ++i) out << controller->itemArray().originalLoc(i);
        return out;
    }

    EndModules endModules;
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<UDEAppController> controller;
    std::vector<SyncAlert> alerts;
};

TEST_F(VizuzuruzUserRoads, SaveAfterTheModuleDiedStartsItAgainAndKeepsEveryEntry) {
    addNoun("aspirinol", QString::fromUtf8("アスピリノール"));
    ASSERT_EQ(listed(), QStringList{"aspirinol"});
    const pid_t first = runningModule()->pid;
    ::kill(first, SIGKILL);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !runningModule(); }, 10000));

    // The save waits for the module that is started again, without holding the editor up.
    addNoun("heparinol", QString::fromUtf8("ヘパリノール"));
    EXPECT_TRUE(controller->moduleBusy());
    EXPECT_TRUE(controller->modeEdit);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !controller->modeEdit; }, 15000));
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
    EXPECT_FALSE(controller->moduleBusy());
    EXPECT_EQ(listed(), (QStringList{"aspirinol", "heparinol"}));
    const auto second = runningModule();
    ASSERT_TRUE(second);
    EXPECT_NE(second->pid, first);
}

TEST_F(VizuzuruzUserRoads, SaveWithoutAnyModuleKeepsTheEntryAndSaysSo) {
    // A module that cannot be started again: its path in the registry points nowhere.
    ::kill(runningModule()->pid, SIGKILL);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !runningModule(); }, 10000));
    const QString missing = dir.filePath("Nowhere/UserDictionaryEJ.app");
    ASSERT_TRUE(gZelkoCommonModule);
    zelkoPathTerminate();
    zelkoPathInitialize();
    const QString plist = dir.filePath("Path");
    QFile::copy(QString::fromStdString(platform::resolveInstallPath(std::string(kZelkoMedicalPathPlist) + ".plist").string()),
                plist + ".plist");
    auto paths = platform::tryReadPlistFile((plist + ".plist").toStdString());
    ASSERT_TRUE(paths);
    (*paths)["ModulePath"]["PathUEModule"] = missing.toStdString();
    platform::writePlistFile((plist + ".plist").toStdString(), *paths);
    zelkoPathLoadDictAndHelper(plist);

    addNoun("heparinol", QString::fromUtf8("ヘパリノール"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, strings()("UD Save Error Module"));
    EXPECT_TRUE(controller->modeEdit);
    EXPECT_EQ(controller->ejPane(0)->originalString, "heparinol");

    zelkoPathTerminate();
    zelkoPathInitialize();
    zelkoPathLoadDictAndHelper(QString::fromLatin1(kZelkoMedicalPathPlist));
}

// The module serves the dictionary editor: once the last editor has quit it ends too.
TEST(VizuzuruzUserRoadsModule, EndsWithTheLastEditor) {
    testsupport::testApplication<QApplication>();
    EndModules endModules;
    auto editor = std::make_unique<messaging::EventPort>(fourCC("mUD8"), messaging::typeApplication,
                                                         QStringLiteral("Vizuzuruz"));
    ASSERT_TRUE(editor->isOpen());
    ProcessSerialNumber psn{};
    ASSERT_EQ(ZelkoCommonModule::launchedApplication(QStringLiteral(VIZUZURUZ_UDMODULE), psn, true), 1);
    const pid_t module = static_cast<pid_t>(psn.lowLongOfPSN);
    ASSERT_TRUE(runningModule());
    EXPECT_EQ(runningModule()->pid, module);

    editor.reset();
    EXPECT_TRUE(testsupport::spinUntil([&] { return !runningModule() && ::kill(module, 0) != 0; }, 15000));
}

// The whole editor, as its program puts it together, in a fresh home with a runtime folder of
// its own (so that no module runs when it starts), its event port open before it is made, as
// the application shell opens it.
class VizuzuruzUserRoadsApp : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::testApplication<QApplication>();
        messaging::setLaunchPolling({std::chrono::milliseconds(100), 100});
        loadRegistries();
        ASSERT_TRUE(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        folder = zelkoPathUserDicFolderURL();
        ASSERT_TRUE(folder.startsWith(home.path())) << folder.toStdString();
        ASSERT_TRUE(QDir().mkpath(folder));
        port = std::make_unique<messaging::EventPort>(fourCC("mUD8"), messaging::typeApplication, QStringLiteral("Vizuzuruz"));
        ASSERT_TRUE(port->isOpen()) << port->errorString().toStdString();
    }
    void TearDown() override {
        app.reset();
        port.reset();
    }
    void addDictionary(const QString& name) {
        ASSERT_TRUE(QFile::copy(EJ_STATIONERY, folder + "/" + name));
        QFile::setPermissions(folder + "/" + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Makes the editor; `spin` runs its start to the end (the module up, the first list read).
    void start(bool spin = true) {
        app = std::make_unique<VizuzuruzApplication>(bundle, defaults, *port);
        QObject::connect(&app->controller(), &UDEAppController::alertRequested,
                         [this](const SyncAlert& a) { alerts.push_back(a); });
        if (spin) waitForModule();
    }
    void waitForModule() {
        ASSERT_TRUE(testsupport::spinUntil([&] {
            return app->controller().launched() && app->controller().module().state() == UDEModuleClient::State::Ready;
        }, 15000));
        testsupport::spinPostedEvents();
    }
    // Another application hands a word over, as the add-to-dictionary command does.
    void sendWord(const QString& word, const QString& dictionary) {
        QProcess send;
        send.start(testpeers::sendProgram(), {"--no-reply", QString::number(::getpid()), "misc", "zRud", "udQU=" + word,
                                              "udNA=" + dictionary});
        ASSERT_TRUE(send.waitForFinished(10000));
        ASSERT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
    }
    UDEMainWindow& window() { return app->window(); }
    QList<QLineEdit*> fields(int pane) { return window().pane(pane)->findChildren<QLineEdit*>(); }
    QAbstractButton* toolbarItem(const char* identifier) { return window().toolbar().item(QString::fromLatin1(identifier)); }
    // The question on the window, if one is open.
    QMessageBox* sheet() {
        for (QMessageBox* box : window().findChildren<QMessageBox*>())
            if (box->isVisible()) return box;
        return nullptr;
    }
    void answer(const char* key) {
        QMessageBox* box = sheet();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == strings()(QString::fromLatin1(key))) {
                b->click();
                testsupport::spinPostedEvents();
                return;
            }
        FAIL() << "no button " << key;
    }
    QAction* quitItem() {
        for (QAction* item : window().menuBar()->findChildren<QAction*>())
            if (item->text() == strings()("MenuQuit")) return item;
        return nullptr;
    }
    QStringList popup() {
        QStringList items;
        for (int i = 0; i < window().dictionaryPopup()->count(); ++i) items << window().dictionaryPopup()->itemText(i);
        return items;
    }

    testsupport::TemporaryHome home;
    QTemporaryDir runtime;
    testsupport::ScopedEnv runtimeHere{"XDG_RUNTIME_DIR", runtime.path().toStdString()};
    EndModules endModules;
    appkit::AppBundle bundle{VIZUZURUZ_APP};
    appkit::AppDefaults defaults{QStringLiteral("jp.orvantide.VizuzuruzRoads")};
    QString folder;
    std::unique_ptr<messaging::EventPort> port;
    std::unique_ptr<VizuzuruzApplication> app;
    std::vector<SyncAlert> alerts;
};

TEST_F(VizuzuruzUserRoadsApp, AWordSentWhileTheEditorStartsArrivesInItsDictionary) {
    addDictionary("a.eud2");
    addDictionary("b.eud2");
    // Sent before the editor is made: it waits in the port, as one sent to a starting editor does.
    sendWord("aspirinol", "B.EUD2");
    start();
    EXPECT_EQ(window().dictionaryPopup()->currentText(), "b.eud2");
    EXPECT_TRUE(app->controller().modeEdit);
    EXPECT_EQ(window().shownTab(), 0);
    EXPECT_EQ(fields(0).value(0)->text(), "aspirinol");
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(testsupport::saveWindowPicture(window(), "vizuzuruz-word-at-start").empty());

    // A dictionary the translation editor made a moment before its word, while an entry is
    // being typed here: the entry is asked about, then the word goes to the new dictionary.
    type(fields(0).value(2), QString::fromUtf8("アスピリノール"));
    addDictionary("c.eud2");
    sendWord("heparinol", "c.eud2");
    ASSERT_TRUE(testsupport::spinUntil([&] { return sheet() != nullptr; }, 5000));
    EXPECT_EQ(sheet()->text(), strings()("Save Before Word."));
    answer("Save");
    ASSERT_TRUE(testsupport::spinUntil([&] { return window().dictionaryPopup()->currentText() == "c.eud2"; }, 5000));
    EXPECT_EQ(fields(0).value(0)->text(), "heparinol");
    EXPECT_EQ(popup(), (QStringList{"a.eud2", "b.eud2", "c.eud2"}));
    // The first word was stored where it was sent.
    const auto& rows = app->controller().dictRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].name, "b.eud2");
    EXPECT_EQ(rows[1].count, 1);

    // A dictionary that is nowhere is said, not silently passed over.
    sendWord("warfarinol", "nowhere.eud2");
    ASSERT_TRUE(testsupport::spinUntil([&] { return sheet() != nullptr; }, 5000));
    answer("NotSave");
    ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.empty(); }, 5000));
    EXPECT_EQ(alerts.back().message, strings()("AddWordNoDictionary").arg("warfarinol", "nowhere.eud2"));
    EXPECT_FALSE(app->controller().modeEdit);
}

TEST_F(VizuzuruzUserRoadsApp, ClosingWithAnUnsavedEntryAsksFirst) {
    addDictionary("a.eud2");
    start();
    QAction* quit = quitItem();
    ASSERT_NE(quit, nullptr);
    // Nothing typed: nothing to ask.
    toolbarItem("toolbarItemNew")->click();
    ASSERT_TRUE(app->controller().modeEdit);
    EXPECT_FALSE(app->controller().hasUnsavedEntry());

    type(fields(0).value(0), "warfarinol");
    quit->trigger();
    testsupport::spinPostedEvents();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->text(), strings()("Save Before Close."));
    EXPECT_FALSE(testsupport::saveWindowPicture(window(), "vizuzuruz-close-asks").empty());
    answer("Cancel");
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(fields(0).value(0)->text(), "warfarinol");

    // Saved at the question: stored, then the window goes.
    type(fields(0).value(2), QString::fromUtf8("ワルファリノール"));
    quit->trigger();
    testsupport::spinPostedEvents();
    answer("Save");
    ASSERT_TRUE(testsupport::spinUntil([&] { return !window().isVisible(); }, 5000));
    // The two questions, and nothing else.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].message, strings()("Save Before Close."));
    ASSERT_EQ(app->controller().itemArray().count(), 1);
    EXPECT_EQ(app->controller().itemArray().originalLoc(0), "warfarinol");
}

TEST_F(VizuzuruzUserRoadsApp, TheWindowTakesKeysWhileItsModuleStartsAndSavesOnceItIsUp) {
    addDictionary("a.eud2");
    ASSERT_FALSE(runningModule());
    start(false);
    // The window is there before the module: it says what it waits for, and typing goes on.
    ASSERT_EQ(app->controller().module().state(), UDEModuleClient::State::Starting);
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().busyIndicator()->isVisible());
    EXPECT_EQ(window().statusText()->text(), strings()("ModuleStarting"));
    ASSERT_TRUE(toolbarItem("toolbarItemNew")->isEnabled());
    toolbarItem("toolbarItemNew")->click();
    ASSERT_TRUE(app->controller().modeEdit);
    type(fields(0).value(0), "clopidogrelol");
    type(fields(0).value(2), QString::fromUtf8("クロピドグレロール"));
    toolbarItem("toolbarItemSave")->click();
    EXPECT_TRUE(app->controller().modeEdit);  // stored once the module answers
    EXPECT_EQ(fields(0).value(0)->text(), "clopidogrelol");
    EXPECT_FALSE(testsupport::saveWindowPicture(window(), "vizuzuruz-module-starting").empty());

    waitForModule();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !app->controller().modeEdit; }, 10000));
    EXPECT_FALSE(window().busyIndicator()->isVisible());
    EXPECT_TRUE(alerts.empty());
    ASSERT_EQ(app->controller().itemArray().count(), 1);
    EXPECT_EQ(window().itemList()->item(0, 0)->text(), "clopidogrelol");
}

TEST_F(VizuzuruzUserRoadsApp, WithoutADictionaryItSaysWhyAndMakesOne) {
    start();
    EXPECT_TRUE(popup().isEmpty());
    EXPECT_FALSE(toolbarItem("toolbarItemNew")->isEnabled());
    EXPECT_FALSE(toolbarItem("toolbarItemSave")->isEnabled());
    window().validateMenus();
    EXPECT_FALSE(window().menuItem(kMenuNew)->isEnabled());
    EXPECT_FALSE(window().menuItem(kMenuSave)->isEnabled());
    EXPECT_EQ(window().statusText()->text(), strings()("NoDictionaryHint"));
    // The menu's New reached some other way says why nothing starts.
    app->controller().menuDict(kMenuNew);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, strings()("NoEJDictionaryMessage"));
    EXPECT_FALSE(app->controller().modeEdit);

    // Names a dictionary cannot have keep the sheet open and say why.
    QDialog* make = window().newDictionary();
    auto* name = make->findChild<QLineEdit*>("newDictionaryName");
    auto* create = make->findChild<QPushButton*>("newDictionaryCreate");
    auto* problem = make->findChild<QLabel*>("newDictionaryProblem");
    ASSERT_TRUE(name && create && problem);
    struct Case {
        QString name;
        const char* problem;
    } const refused[] = {
        {"   ", "NewDictionaryNoName"},
        {"cardio.logy", "NewDictionaryInvalidName"},
        {"cardio/logy", "NewDictionaryInvalidName"},
        {"cardio\\logy", "NewDictionaryInvalidName"},
        // 17 double-byte characters; 15 are accepted below.
        {QString::fromUtf8("循環器内科の用語をまとめた辞書です"), "NewDictionaryTooLong"},
    };
    for (const Case& c : refused) {
        name->setText(c.name);
        create->click();
        EXPECT_TRUE(make->isVisible()) << c.name.toStdString();
        QString why = strings()(QString::fromLatin1(c.problem));
        if (why.contains("%1")) why = why.arg(c.name.trimmed());
        EXPECT_EQ(problem->text(), why) << c.name.toStdString();
    }
    name->setText(QString::fromUtf8("循環器内科の用語をまとめる辞書"));
    create->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !make || !make->isVisible(); }, 5000));
    const QString made = QString::fromUtf8("循環器内科の用語をまとめる辞書.eud2");
    EXPECT_TRUE(QFile::exists(folder + "/" + made));
    EXPECT_EQ(window().dictionaryPopup()->currentText(), made);
    EXPECT_TRUE(toolbarItem("toolbarItemNew")->isEnabled());
    EXPECT_TRUE(window().statusText()->text().isEmpty());

    // The same name again (in other letter case) is refused.
    QDialog* again = window().newDictionary();
    again->findChild<QLineEdit*>("newDictionaryName")->setText(QString::fromUtf8("循環器内科の用語をまとめる辞書"));
    again->findChild<QPushButton*>("newDictionaryCreate")->click();
    EXPECT_EQ(again->findChild<QLabel*>("newDictionaryProblem")->text(),
              strings()("NewDictionaryExists").arg(QString::fromUtf8("循環器内科の用語をまとめる辞書")));
    again->reject();

    // One made elsewhere (the suite manager, the translation editor) is listed as it comes.
    addDictionary("Allergy.eud2");
    ASSERT_TRUE(testsupport::spinUntil([&] { return popup().contains("Allergy.eud2"); }, 5000));
    EXPECT_EQ(window().dictionaryPopup()->currentText(), made);
    QFile::remove(folder + "/Allergy.eud2");
    ASSERT_TRUE(testsupport::spinUntil([&] { return !popup().contains("Allergy.eud2"); }, 5000));
}

TEST_F(VizuzuruzUserRoadsApp, TheEntryListHasRoomForRowsAndWholeHeadwords) {
    addDictionary("cardiology.eud2");
    start();
    const QString longest = "hydroxychloroquine sulfate";
    for (const QString& word : {QString("aspirin"), longest, QString("metformin"), QString("warfarin")}) {
        toolbarItem("toolbarItemNew")->click();
        type(fields(0).value(0), word);
        type(fields(0).value(2), QString::fromUtf8("薬"));
        toolbarItem("toolbarItemSave")->click();
        ASSERT_FALSE(app->controller().modeEdit) << word.toStdString();
    }
    testsupport::spinPostedEvents();
    UDEItemList* list = window().itemList();
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_GE(list->viewport()->height(), 8 * list->verticalHeader()->defaultSectionSize());
    EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(longest) + 8);
    // The dictionary table beside the panes shows whole names too.
    auto* dicts = window().findChild<QTableWidget*>("dictList");
    ASSERT_NE(dicts, nullptr);
    EXPECT_GE(dicts->columnWidth(0), dicts->fontMetrics().horizontalAdvance("cardiology.eud2") + 8);
    EXPECT_FALSE(testsupport::saveWindowPicture(window(), "vizuzuruz-entry-list").empty());
}

// The staged program started twice on one home: the second brings the first forward and ends.
TEST(VizuzuruzUserRoadsInstances, ASecondStartBringsTheFirstForward) {
    testsupport::testApplication<QApplication>();
    QTemporaryDir home;
    const QString run = home.filePath("run");
    ASSERT_TRUE(QDir().mkpath(run));
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", run);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ORVANTIDE_LAUNCH_POLL", "100:50");
    const QString program = QStringLiteral(VIZUZURUZ_APP "/Contents/MacOS/Vizuzuruz");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", run.toStdString());
    EndModules endModules;
    ASSERT_TRUE(testsupport::spinUntil([] { return messaging::ProcessRegistry::find(fourCC("mUD8")).has_value(); }, 15000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    const auto editor = messaging::ProcessRegistry::find(fourCC("mUD8"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->pid, static_cast<pid_t>(first.processId()));

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    EXPECT_TRUE(first.waitForFinished(10000));
}

}  // namespace
}  // namespace vizuzuruz
