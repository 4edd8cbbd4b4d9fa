#include "framework/services/QkcProcess.h"

#include "framework/services/QkcFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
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
    const QString program = tmp.path() + "/OrvTestApp";
    ASSERT_TRUE(QFile::copy(SERVICES_TEST_SLEEPER, program));
    ASSERT_EQ(qkcSetFileTypeCreator(program, kQkcApplicationType, qkcFourCC("OTST")), kQkcNoErr);

    QkcFileSpec spec;
    ASSERT_TRUE(qkcCFStringToFSSpec(program, spec));
    ASSERT_EQ(LaunchTargetApplication(spec, true), kQkcNoErr);
    ProcessSerialNumber psn;
    ASSERT_EQ(GetProcess(qkcFourCC("OTST"), psn), kQkcNoErr);
    EXPECT_TRUE(qkcIsLaunchedApp(qkcFourCC("OTST"), kQkcApplicationType));
    EXPECT_FALSE(qkcIsLaunchedApp(qkcFourCC("OTST"), qkcFourCC("TEXT")));
    ProcessSerialNumber byName;
    EXPECT_EQ(qkcGetProcessSerialNumberByName("OrvTest", byName), kQkcNoErr);
    EXPECT_EQ(byName, psn);
    EXPECT_FALSE(qkcIsMyTopPSN());  // launched in front

    EXPECT_EQ(qkcMakeMeFront(), kQkcNoErr);
    EXPECT_TRUE(qkcIsMyTopPSN());
    EXPECT_EQ(qkcSetFront(psn), kQkcNoErr);
    EXPECT_FALSE(qkcIsMyTopPSN());

    ::kill(psn.pid(), SIGKILL);
    for (int i = 0; i < 100 && qkcIsLaunchedApp(qkcFourCC("OTST"), kQkcApplicationType); ++i) QThread::msleep(20);
    EXPECT_FALSE(qkcIsLaunchedApp(qkcFourCC("OTST"), kQkcApplicationType));
    EXPECT_EQ(qkcSetFront(psn), kQkcProcessNotFound);

    QkcFileSpec missing{tmp.path().toStdString(), "Missing"};
    EXPECT_EQ(LaunchTargetApplication(missing, false), kQkcFileNotFound);
}
