/*
 * Tests Handkit across process boundaries. The fixture runs the application inside the test
 * program and has a helper process send it requests, then checks which tool is shown, what it
 * received and that the request's cache file is gone. The last test instead starts the staged
 * program in a temporary home, finds it through its registration, ends it with a signal and reads
 * the settings it left behind.
 */
#include "apps/handkit/HandkitApplication.h"
#include "apps/handkit/core/AppController.h"
#include "apps/handkit/core/CVTControll.h"
#include "apps/handkit/core/WCLControll.h"
#include "apps/handkit/views/HandkitWindow.h"

#include "framework/services/tests/MessagingTestSupport.h"

#include "QStringPrinter.h"
#include "ViewSupport.h"

#include <QFileInfo>

#include <csignal>

using namespace messaging;

namespace handkit {
namespace {

const QString kBundle = QStringLiteral(HANDKIT_BUNDLE);

// Handkit hosted in this test program under its creator code; requests come from a second
// process, as another application of the suite sends them.
class HandkitAppTest : public MessagingTest {
protected:
    void SetUp() override {
        viewtest::app();  // the windows need a QApplication before the messaging set-up makes a core one
        MessagingTest::SetUp();
        loadPaths();
        // Opened before the application is made, because the application is constructed on this
        // port.
        port_ = std::make_unique<EventPort>(fourCC("zTL7"), typeApplication, QStringLiteral("Handkit"));
        ASSERT_TRUE(port_->isOpen());
        const std::filesystem::path home = home_.path().toStdString();
        app_ = std::make_unique<HandkitApplication>(
            HandkitApplication::Setup{defaults_, viewtest::stringTable(), kBundle.toStdString() + "/Contents/Resources",
                                      home / "Library/Preferences/jp.orvantide.ZelkoEiwaChart2007.plist"},
            *port_);
        app_->start();
    }
    void TearDown() override {
        // The application goes first, while the port and the messaging set-up it was built on
        // still exist.
        app_.reset();
        MessagingTest::TearDown();
    }
    // Sends one request from a helper process and returns when that process has ended. The
    // receiver lives in this process, so the wait spins the event loop; blocking here would keep
    // Handkit from handling the request. A failed ASSERT leaves only this function, and the
    // calling test goes on.
    void request(const char* receiver, const QString& text) {
        QProcess sender;
        sender.setProcessChannelMode(QProcess::ForwardedChannels);
        sender.start(QStringLiteral(HANDKIT_TEST_REQUEST), {QString::fromLatin1(receiver), text});
        ASSERT_TRUE(sender.waitForStarted(5000));
        ASSERT_TRUE(spinUntil([&] { return sender.state() == QProcess::NotRunning; }));
        EXPECT_EQ(sender.exitCode(), 0);
    }

    MemoryDefaults defaults_;
    std::unique_ptr<HandkitApplication> app_;
};

TEST_F(HandkitAppTest, CitySearchFromAnotherApplicationShowsTheWorldClock) {
    QStringList searched;
    QObject::connect(&app_->shell(), &AppController::searchCityRequested, [&](const QString& text) { searched << text; });
    ASSERT_EQ(app_->shell().selectedTag(), kCalendarTool);

    request("WCL", QStringLiteral(" Tokyo\n"));
    // The helper's end does not prove that the request has been handled, so the test waits for its
    // effect.
    ASSERT_TRUE(spinUntil([&] { return !searched.isEmpty(); }));
    // The blanks and the line break around the text are removed before the search, which matches
    // the English name and lists the city under its local one.
    EXPECT_EQ(searched, QStringList{"Tokyo"});
    EXPECT_EQ(app_->shell().selectedTag(), kWorldClockTool);
    EXPECT_EQ(app_->window().windowTitle(), "世界時計");
    EXPECT_TRUE(app_->worldClock().search().open);
    EXPECT_EQ(app_->worldClock().search().items, QStringList{"東京"});
    EXPECT_FALSE(QFileInfo::exists(gZelkoCommunication->getCacheFileName()));
    EXPECT_TRUE(viewtest::savePicture(app_->window(), "handkit-request-worldclock.png"));
}

TEST_F(HandkitAppTest, ConvertRequestShowsTheConverterWithTheValue) {
    // The request carries only a number, so category and unit are set beforehand: 12.5 × 2.54 =
    // 31.75.
    app_->converter().changeCategory(kLength);
    app_->converter().changeUnit(3);
    request("CVT", QStringLiteral("12.5"));
    ASSERT_TRUE(spinUntil([&] { return app_->shell().selectedTag() == kConverterTool; }));
    EXPECT_EQ(app_->converter().inputText(), "12.5");
    EXPECT_EQ(app_->converter().results()[0], "31.75");
    EXPECT_FALSE(QFileInfo::exists(gZelkoCommunication->getCacheFileName()));
    EXPECT_TRUE(viewtest::savePicture(app_->window(), "handkit-request-converter.png"));
}

// The staged program: --help, start-up offscreen, a clean end on SIGTERM.
TEST(HandkitProgram, StartsOffscreenAndEndsOnSigterm) {
    viewtest::app();
    const QString program = kBundle + "/Contents/MacOS/Handkit";
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A home and runtime directory of its own keep the run away from the user's settings and from
    // a Handkit that is already running, which would otherwise take over the second start.
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess help;
    help.setProcessEnvironment(env);
    help.start(program, {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("'zTL7'"));

    // The lookup below runs in this process, which must use the same runtime directory as the
    // child to find its registration.
    ScopedEnv runtimeHere("XDG_RUNTIME_DIR", runtime.path().toStdString());
    QProcess handkit;
    handkit.setProcessEnvironment(env);
    handkit.start(program, {});
    ASSERT_TRUE(handkit.waitForStarted(5000));
    const auto entry = waitForRegistration(fourCC("zTL7"), typeApplication, {std::chrono::milliseconds(50), 400});
    ASSERT_TRUE(entry);
    // Makes sure that the signal goes to the process started here.
    EXPECT_EQ(entry->pid, handkit.processId());
    ::kill(entry->pid, SIGTERM);
    ASSERT_TRUE(spinUntil([&] { return handkit.state() == QProcess::NotRunning; }));
    // By default SIGTERM kills a process, which Qt reports as CrashExit; NormalExit with code 0
    // shows that the signal led to an orderly end.
    EXPECT_EQ(handkit.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(handkit.exitCode(), 0) << handkit.readAllStandardError().toStdString();
    // What the tools store at the end reached the defaults file.
    const auto stored = platform::tryReadPlistFile(home.path().toStdString() +
                                                   "/Library/Preferences/jp.orvantide.ZelkoEiwaChart2007.plist");
    // The tools store their settings while the application is quitting, so the file is read only
    // after the process has ended.
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->find("CLDData"));
    EXPECT_TRUE(stored->find("CVTData"));
    // No tool was chosen during the run, so the stored tag is that of the calendar shown at
    // start-up.
    EXPECT_EQ(stored->stringAt("ToolbarTag"), "CLD");
}

}  // namespace
}  // namespace handkit
