#include "framework/services/TaskWrapper2.h"

#include "framework/services/ZelkoNotificationCenter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

namespace {

class Recorder : public TaskWrapperController {
public:
    void processStarted() override { events << "started"; }
    void appendOutput(const QString& output) override { events << "output:" + output; }
    void processFinished() override { events << "finished"; }
    QStringList events;
};

}  // namespace

TEST(TaskWrapper2, TextIsDecodedAcrossPiecesAndTheEndIsAnnounced) {
    testApplication();
    Recorder r;
    QEventLoop loop;
    qint64 ended = 0;
    int status = -2;
    ZelkoNotificationCenter::defaultCenter().addObserver(&r, kTaskDidTerminateNotification, [&](const ZelkoNotification& n) {
        ended = n.object.toMap().value("ProcessID").toLongLong();
        status = n.object.toMap().value("Status").toInt();
        r.events << "terminated";
        loop.quit();
    });
    // "あ" in UTF-8 is cut between two writes; standard error joins standard output.
    TaskWrapper2 task(&r, {"/bin/sh", "-c", "printf '\\343\\201'; sleep 0.3; printf '\\202 ok' >&2; exit 3"});
    const std::int64_t pid = task.startProcess();
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    ZelkoNotificationCenter::defaultCenter().removeObserver(&r);

    EXPECT_EQ(pid, task.processID());
    EXPECT_EQ(ended, pid);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(r.events, (QStringList{"started", QString::fromUtf8("output:あ ok"), "finished", "terminated"}));
}

TEST(TaskWrapper2, ProgramThatCannotStart) {
    testApplication();
    Recorder r;
    TaskWrapper2 task(&r, {"/nonexistent/htmlengine"});
    EXPECT_THROW(task.startProcess(), TaskLaunchError);
    EXPECT_EQ(r.events, QStringList{"started"});
}

TEST(ZelkoNotificationCenter, ObserversByNameAndRemovalWhilePosting) {
    ZelkoNotificationCenter center;
    QStringList heard;
    int a = 0, b = 0;
    center.addObserver(&a, "One", [&](const ZelkoNotification& n) {
        heard << "a:" + n.object.toString();
        center.removeObserver(&b);  // b, next in line, hears nothing more
    });
    center.addObserver(&b, "One", [&](const ZelkoNotification&) { heard << "b"; });
    center.addObserver(&b, {}, [&](const ZelkoNotification& n) { heard << "all:" + n.name; });
    center.post("Two");
    center.post("One", "x");
    center.post("One", "y");
    EXPECT_EQ(heard, (QStringList{"all:Two", "a:x", "a:y"}));
}
