// What the manager writes, read by the rest of the suite: the translation server (the staged
// Rezovarev with the real textengine) and the framework's style registry in another process;
// and the exchange with the stand-in translation service on 127.0.0.1.
#include "apps/manager/core/AppController.h"

#include "apps/manager/tests/StyleTestSupport.h"

#include "framework/services/QkcFiles.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/messaging/AppleEvent.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "translate/client/QKTStyle.h"
#include "translate/client/ServiceSettings.h"
#include "translate/tests/StandInProcess.h"

#include <QElapsedTimer>
#include <QProcess>

#include <cstdlib>

using namespace manager;
using mgtest::readAll;
using mgtest::writeAll;
using platform::PlistArray;
using platform::PlistValue;

namespace {

// These two variables are set only for the child process. If both are present, the registry test
// below is registered.
constexpr const char* kChildHome = "ORVANTIDE_STYLE_CHILD_HOME";
constexpr const char* kChildOut = "ORVANTIDE_STYLE_CHILD_OUT";

class StyleSuiteTest : public mgtest::StyleFixture {
protected:
    // The pane writes the user's file, with the installation's technical dictionaries.
    AppController& start(std::unique_ptr<StyleService> realService = {}) {
        // Set before the storage is built from files, so that a technical dictionary named in a
        // style resolves to the installation's folder. The server test compares that full path.
        files.techEJFolder = zelkoPathTechnicalDicEngFolderURL();
        storage = realService ? std::make_unique<StyleStorage>(defaults, mgtest::resources(), files, std::move(realService))
                              : makeStorage();
        controller = std::make_unique<AppController>(*storage, defaults, mgtest::resources());
        EXPECT_TRUE(controller->awakeFromNib());
        return *controller;
    }
    std::unique_ptr<StyleStorage> storage;
    // Built from *storage and declared after it, so it is destroyed first and does not outlive the
    // storage.
    std::unique_ptr<AppController> controller;
};

// Run by the test below in a process of its own, and only there: the framework's registry of
// that home reads the launcher's English-to-Japanese style option and writes it to a file.
class StyleRegistryChild : public ::testing::Test {
    // HOME is replaced before anything else because the paths set up next depend on it. The path
    // setup then has to precede the style registry, which is given its file from there. Success is
    // 0 for the path call but 1 for the two style calls.
    void TestBody() override {
        ::setenv("HOME", std::getenv(kChildHome), 1);
        mgtest::application();
        gZelkoCommonModule = new ZelkoCommonModule();
        zelkoPathInitialize();
        ASSERT_EQ(zelkoPathLoadDictAndHelper(QString::fromLatin1(kZelkoMedicalPathPlist)), 0);
        zelkoStyleInitialize();
        zelkoStyleSetTStyleUrl(zelkoPathTranslationStylePathURL());
        // Starts at -1, which is not a style position, so an ID that was never filled in cannot
        // pass for a real one.
        std::int32_t id = -1;
        ASSERT_EQ(zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_ZM, &id), 1);
        ASSERT_EQ(zelkoStyleLoadTranslationStyleWithApp(ZELKO_APPLET_ZM), 1);
        writeAll(QString::fromLocal8Bit(std::getenv(kChildOut)),
                 QByteArray::number(id) + " " + QByteArray::number(zelkoStyleEtojStyle()));
    }
};
// Registers the test while static objects are initialised, before the test runner starts. In an
// ordinary run the variables are missing, the expression stops early and the test does not exist,
// so it cannot change HOME for the others.
[[maybe_unused]] const bool childRegistered =
    std::getenv(kChildHome) && std::getenv(kChildOut) &&
    (::testing::RegisterTest("StyleRegistryChild", "ReadsTheLaunchersStyle", nullptr, nullptr, __FILE__, __LINE__,
                             []() -> ::testing::Test* { return new StyleRegistryChild; }),
     true);

TEST_F(StyleSuiteTest, TheServerAndTheRegistryReadWhatTheManagerWrote) {
    AppController& c = start();
    c.setSelectSeg(0);  // "ZM"
    c.changeStyle(1);
    c.optionPopupChange(0, 2);
    // Copied after the popup change, so storing it back keeps the new option and adds only the
    // dictionary list.
    PlistValue style = *storage->getStyleAtIndex(1);
    style["EJ"]["TD"] = PlistValue(PlistArray{PlistValue("Clinical Medicine.ZRet")});
    ASSERT_TRUE(storage->setStyle(1, style));
    // The server and the registry are told only the home folder and find the file themselves; if
    // the manager wrote elsewhere, the rest of the test would mean nothing.
    ASSERT_EQ(files.userPlist, home.path() + "/Library/Preferences/Orvantide/OrvantideStyle2014.plist");

    // The translation server of that home.
    QTemporaryDir runtime;
    // This process and the server get the same new runtime directory, the server through its own
    // environment below.
    testsupport::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path().toStdString());
    // A setting for the whole process, put back with an empty value once the server has been
    // stopped.
    messaging::setLaunchPolling({std::chrono::milliseconds(50), 400});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess server;
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(QStringLiteral(REZOVAREV_APP "/Contents/MacOS/Rezovarev"), {});
    ASSERT_TRUE(server.waitForStarted(10000));
    // A started process is not yet ready for events. The wait lasts until it has registered, which
    // also supplies the process ID the event is sent to.
    const auto found = messaging::waitForRegistration(messaging::fourCC("zUV8"), messaging::typeApplication);
    ASSERT_TRUE(found);
    messaging::AppleEvent e;
    e.eventClass = messaging::fourCC("misc");
    e.eventID = messaging::fourCC("svBE");
    e.setParam(messaging::keyDirectObject, messaging::Descriptor::text("The patient is stable."));
    messaging::AppleEvent reply;
    EXPECT_EQ(messaging::sendAppleEvent(found->pid, e, messaging::SendMode::WaitReply, 120000, &reply), messaging::kNoErr);
    // Stopped only after the reply has come; what the translation left behind is then read from
    // disk.
    server.kill();
    server.waitForFinished(5000);
    messaging::setLaunchPolling({});
    const messaging::Descriptor* direct = reply.param(messaging::keyDirectObject);
    ASSERT_TRUE(direct && direct->type() == messaging::typeList);
    EXPECT_EQ(direct->items().at(0).toInteger(), 1);

    // textengine ran with style 1, and its dictionary list names the technical dictionary.
    const PlistValue result =
        platform::readPlistFile((home.path() + "/Library/Preferences/Orvantide/Cache/ResultFileTS.plist").toStdString());
    // The number is the style chosen with changeStyle(1) above.
    EXPECT_EQ(result.integerAt("StyleNumber"), 1);
    const PlistValue zp = platform::readPlistFile((home.path() + "/Library/Preferences/Hesperon/ZP.plist").toStdString());
    const PlistArray* technical = zp.arrayAt("TechnicalDictionaryEJ");
    // Exactly one entry, because the style's list was replaced by a single name. The size is
    // checked before the first element is read.
    ASSERT_TRUE(technical && technical->size() == 1);
    EXPECT_EQ((*technical)[0].stringAt("Path"), (files.techEJFolder + "/Clinical Medicine.ZRet").toStdString());

    // The framework's registry in another process reads the new option.
    const QString out = scratch.path() + "/registry.txt";
    // The registry needs a process of its own because HOME and the framework's globals hold for a
    // whole process.
    QProcess child;
    QProcessEnvironment childEnv = QProcessEnvironment::systemEnvironment();
    childEnv.insert(kChildHome, home.path());
    childEnv.insert(kChildOut, out);
    child.setProcessEnvironment(childEnv);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same test program again; the two variables make the registry test exist there
    // and the filter selects it alone.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=StyleRegistryChild.*"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);
    // The style ID, then the English-to-Japanese option: style 1 from changeStyle(1) and the value
    // 2 from the popup. This also catches a child that ran no test, since its exit code could
    // still be 0.
    EXPECT_EQ(readAll(out), "1 2");
}

// The stand-in service, on an ephemeral port of 127.0.0.1, storing under a folder of its own.
struct StandInService : translate::testing::StandInProcess {
    explicit StandInService(const QString& storage)
        : StandInProcess(QStringLiteral(ORVANTIDE_PYTHON),
                         QStringLiteral(ORVANTIDE_SOURCE_DIR "/outside/soapservice/soapservice.py"), storage) {}
};

TEST_F(StyleSuiteTest, TheStandInServiceMirrorsItsDictionariesAndChangesWhileItIsDownStayHere) {
    StandInService stand(scratch.path() + "/service");
    ASSERT_GT(stand.port(), 0);
    // Also a setting for the whole process, made before the service object is created and reset at
    // the end of the test.
    translate::setServiceSettings(stand.settings());

    // Another computer of the account left its styles and two dictionaries on the service.
    PlistArray theirs{seed()["Style"].array()[0], seed()["Style"].array()[1]};
    // The new name tells the downloaded styles from the seed's, which are otherwise the same.
    theirs[1]["Name"] = PlistValue("From the ward computer");
    const PlistArray relation{makeRelationEntry("Listed.jud2", "M_0000.jud2"), makeRelationEntry("Missing.jud2", "M_0001.jud2")};
    {
        // Uses the same account but goes past the manager's storage, so the service has styles
        // while this side has no stored time.
        translate::QKTStyle other(stand.settings().account, true);
        std::string sent;
        ASSERT_TRUE(other.sendRegistStyle(theirs, &relation, sent, false));
    }
    writeAll(files.userDicFolder + "/Listed.jud2", "listed");
    // Not in the service's list, so it has to be moved to the removed folder. Missing.jud2 is the
    // reverse: listed but not on disk, so it is created from the stationery.
    writeAll(files.userDicFolder + "/Offline.jud2", "made here while away");
    writeAll(files.userDicFolder + "/Common.eud2", "english");

    AppController& c = start(makeTranslationStyleService());
    // Starting the manager does not synchronise by itself; that takes the notification posted
    // next.
    EXPECT_FALSE(defaults.value(kLastUpdate));
    // The results are checked directly afterwards without waiting, so the whole exchange has to
    // run within this call.
    zelkoPostNotification(QStringLiteral("SendPlistNoti"));

    EXPECT_EQ(c.styleTitles(), (QStringList{QString::fromStdString(*theirs[0].stringAt("Name")), "From the ward computer"}));
    EXPECT_EQ(readAll(files.userDicFolder + "/Listed.jud2"), "listed");
    EXPECT_EQ(readAll(files.userDicFolder + "/Common.eud2"), "english");
    EXPECT_EQ(readAll(files.userDicFolder + "/Removed/Offline.jud2"), "made here while away");
    EXPECT_EQ(readAll(files.userDicFolder + "/Missing.jud2"), readAll(files.jeStationery));
    OSType type = 0, creator = 0;
    ASSERT_EQ(qkcGetFileTypeCreator(files.userDicFolder + "/Missing.jud2", type, creator), 0);
    EXPECT_EQ(type, messaging::fourCC("ZRju"));
    EXPECT_EQ(gServerUDNameRelation(), relation);
    // The service chooses this time, so the test can only require that there is one and keep it
    // for the comparison after the service has stopped.
    const QString downloaded = defaults.string(kLastUpdate);
    EXPECT_FALSE(downloaded.isEmpty());

    // Down: the change is written here only, and the time stays.
    stand.stop();
    c.optionPopupChange(1, 2);
    // Popup 1 belongs to "Opt2": positions count from 0, the option keys from 1.
    EXPECT_EQ(userFile()["Style"].array()[c.selectedStyle()].find("EJ")->integerAt("Opt2"), 2);
    EXPECT_EQ(defaults.string(kLastUpdate), downloaded);
    translate::setServiceSettings({});
}

}  // namespace
