// The dictionary editor as a user meets it: its module is the staged program, launched the way
// the editor launches it (from the path registry), and it may die or end under the editor.
#include "apps/vizuzuruz/core/UDEAppController.h"

#include "TJTestSupport.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TestApplication.h"
#include "translate/client/QKTDictionary.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

namespace vizuzuruz {
namespace {

using messaging::fourCC;
using testing::strings;

std::optional<messaging::RegisteredProcess> runningModule() { return messaging::ProcessRegistry::find(fourCC("ZXue")); }

// Ends the module a test left running (it would end by itself, but later).
struct EndModules {
    ~EndModules() {
        for (int i = 0; i < 3; ++i)
            if (const auto module = runningModule()) ::kill(module->pid, SIGTERM);
    }
};

// The editor's controller over a folder with one English-to-Japanese dictionary, the module
// launched from the installation's path registry.
class VizuzuruzUserRoads : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::testApplication<QApplication>();
        messaging::setLaunchPolling({std::chrono::milliseconds(100), 100});
        if (!gZelkoCommonModule) {
            gZelkoCommonModule = new ZelkoCommonModule;
            zelkoPathInitialize();
            ASSERT_EQ(zelkoPathLoadDictAndHelper(QString::fromLatin1(kZelkoMedicalPathPlist)), 0);
        }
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

    addNoun("heparinol", QString::fromUtf8("ヘパリノール"));
    EXPECT_TRUE(alerts.empty()) << alerts.front().message.toStdString();
    EXPECT_FALSE(controller->modeEdit);
    EXPECT_EQ(listed(), (QStringList{"aspirinol", "heparinol"}));
    const auto second = runningModule();
    ASSERT_TRUE(second);
    EXPECT_NE(second->pid, first);
}

TEST_F(VizuzuruzUserRoads, SaveWithoutAnyModuleKeepsTheEntryAndSaysSo) {
    // A module that cannot be started again: its path in the registry points nowhere.
    ::kill(runningModule()->pid, SIGKILL);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !runningModule(); }, 10000));
    controller->module().psnUserEtoJ = {};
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

}  // namespace
}  // namespace vizuzuruz
