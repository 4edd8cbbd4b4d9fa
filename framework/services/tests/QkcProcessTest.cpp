#include "framework/services/QkcProcess.h"

#include "framework/services/QkcFiles.h"
#include "platform/testing/support/SpinUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

TEST(QkcProcess, WalkFindsThisProcessAndEnds) {
    ProcessSerialNumber psn;
    bool sawMe = false;
    int steps = 0;
    while (!qkcGetNextPSN(psn)) {
        sawMe |= psn == qkcGetMyPSN();
        ASSERT_LT(++steps, 1000000);
    }
    EXPECT_TRUE(sawMe);
    EXPECT_TRUE(psn.isEndMarker());

    QkcFileSpec me;
    ASSERT_EQ(qkcGetCurrentFSSpec(me), kQkcNoErr);
    EXPECT_EQ(me.name, "services_tests");
    OSType creator = 0;
    ASSERT_EQ(qkcGetCurrentCreator(creator), kQkcNoErr);
    EXPECT_EQ(creator, kQkcUnknownCode);
}

TEST(QkcProcess, NothingMatches) {
    ProcessSerialNumber psn{7, 7};
    EXPECT_EQ(qkcGetProcessSerialNumberByName("NoProcessIsCalledThis", psn), kQkcProcessNotFound);
    EXPECT_EQ(qkcGetPSN2(qkcFourCC("NONE"), kQkcApplicationType, psn), kQkcProcessNotFound);
    EXPECT_EQ(GetProcess(qkcFourCC("NONE"), psn), kQkcProcessNotFound);
    EXPECT_FALSE(qkcIsLaunchedApp(qkcFourCC("NONE"), kQkcApplicationType));
    try {
        qkcGetPSN(qkcFourCC("NONE"), kQkcApplicationType);
        FAIL() << "no error raised";
    } catch (const QkcProcessError& e) {
        EXPECT_EQ(e.status(), kQkcProcessNotFound);
    }
}

TEST(QkcProcess, LaunchedApplicationIsFoundByCreatorAndComesToTheFront) {
    QTemporaryDir tmp;
    // A name of this run's own: test runs of other build trees may launch theirs meanwhile.
    const QString name = QString("OrvTest%1").arg(::getpid());
    const QString program = tmp.path() + "/" + name;
    const unsigned run = static_cast<unsigned>(::getpid()) % 1000;
    const OSType creatorCode = qkcFourCC("T000") + (run / 100) * 0x10000 + (run / 10 % 10) * 0x100 + run % 10;
    ASSERT_TRUE(QFile::copy(SERVICES_TEST_SLEEPER, program));
    ASSERT_EQ(qkcSetFileTypeCreator(program, kQkcApplicationType, creatorCode), kQkcNoErr);

    // A descriptor of the launcher that a child would inherit (as a web engine's sockets are).
    const int held = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(held, 3);
    QkcFileSpec spec;
    ASSERT_TRUE(qkcCFStringToFSSpec(program, spec));
    ASSERT_EQ(LaunchTargetApplication(spec, true), kQkcNoErr);
    ::close(held);
    ProcessSerialNumber psn;
    ASSERT_EQ(GetProcess(creatorCode, psn), kQkcNoErr);
    // The launched program goes with the test, whatever the test finds.
    struct Reaper {
        pid_t pid;
        ~Reaper() { ::kill(pid, SIGKILL); }
    } reaper{psn.pid()};
    // It keeps nothing of the launcher's but the standard streams.
    EXPECT_FALSE(QFileInfo::exists(QString("/proc/%1/fd/%2").arg(psn.pid()).arg(held)));
    EXPECT_TRUE(qkcIsLaunchedApp(creatorCode, kQkcApplicationType));
    EXPECT_FALSE(qkcIsLaunchedApp(creatorCode, qkcFourCC("TEXT")));
    ProcessSerialNumber byName;
    EXPECT_EQ(qkcGetProcessSerialNumberByName(name, byName), kQkcNoErr);
    EXPECT_EQ(byName, psn);
    EXPECT_FALSE(qkcIsMyTopPSN());  // launched in front

    EXPECT_EQ(qkcMakeMeFront(), kQkcNoErr);
    EXPECT_TRUE(qkcIsMyTopPSN());
    EXPECT_EQ(qkcSetFront(psn), kQkcNoErr);
    EXPECT_FALSE(qkcIsMyTopPSN());

    ::kill(psn.pid(), SIGKILL);
    EXPECT_TRUE(testsupport::spinUntil([&] { return !qkcIsLaunchedApp(creatorCode, kQkcApplicationType); }, 10000));
    EXPECT_EQ(qkcSetFront(psn), kQkcProcessNotFound);

    QkcFileSpec missing{tmp.path().toStdString(), "Missing"};
    EXPECT_EQ(LaunchTargetApplication(missing, false), kQkcFileNotFound);
    // A file marked executable that is no program: the failed start is reported.
    QFile broken(tmp.path() + "/Broken");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a program\n");
    broken.close();
    ASSERT_TRUE(broken.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(LaunchTargetApplication(QkcFileSpec{tmp.path().toStdString(), "Broken"}, false), kQkcIOErr);
}

// Programs of another session (another runtime folder: another login, or another test run beside
// this one) cannot be reached through the event sockets of this one, so they are not found.
TEST(QkcProcess, ProgramsOfAnotherSessionAreNotFound) {
    QTemporaryDir tmp, otherSession;
    ASSERT_TRUE(otherSession.isValid());
    const QString name = QString("OrvOther%1").arg(::getpid());
    const QString program = tmp.path() + "/" + name;
    const OSType creatorCode = qkcFourCC("U000") + static_cast<unsigned>(::getpid()) % 100;
    ASSERT_TRUE(QFile::copy(SERVICES_TEST_SLEEPER, program));
    ASSERT_EQ(qkcSetFileTypeCreator(program, kQkcApplicationType, creatorCode), kQkcNoErr);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", otherSession.path());
    QProcess other;
    other.setProcessEnvironment(environment);
    other.start(program, {});
    ASSERT_TRUE(other.waitForStarted(30000));
    struct Reaper {
        QProcess& process;
        ~Reaper() {
            process.kill();
            process.waitForFinished(30000);
        }
    } reaper{other};

    ProcessSerialNumber psn;
    EXPECT_EQ(GetProcess(creatorCode, psn), kQkcProcessNotFound);
    EXPECT_EQ(qkcGetProcessSerialNumberByName(name, psn), kQkcProcessNotFound);

    // Seen from that session, it is there.
    const QByteArray ours = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", otherSession.path().toLocal8Bit());
    EXPECT_EQ(GetProcess(creatorCode, psn), kQkcNoErr);
    EXPECT_EQ(psn.pid(), other.processId());
    EXPECT_EQ(qkcGetProcessSerialNumberByName(name, psn), kQkcNoErr);
    qputenv("XDG_RUNTIME_DIR", ours);
}
