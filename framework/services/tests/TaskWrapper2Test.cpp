/*
 * Tests two parts that meet when a task ends: TaskWrapper2, which hands a child's output to its
 * controller as text, and ZelkoNotificationCenter, which announces the end. The first test listens
 * to both and so fixes their order, the controller's finish before the notification. The others
 * cover a failed start, the delivery rules on a private centre, and the framework's names on the
 * shared one. Observers on the shared centre must be removed before the locals they refer to go
 * away.
 */
#include "framework/services/TaskWrapper2.h"

#include "framework/bookdict/BookNotifications.h"
#include "framework/services/ServiceNotifications.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

namespace {

// The first test's notification observer appends to this same list, so the order between callbacks
// and notification can be compared.
class TaskRecorder : public TaskWrapperController {
public:
    void processStarted() override { events << "started"; }
    void appendOutput(const QString& output) override { events << "output:" + output; }
    void processFinished() override { events << "finished"; }
    QStringList events;
};

}  // namespace

TEST(TaskWrapper2, TextIsDecodedAcrossPiecesAndTheEndIsAnnounced) {
    testApplication();
    TaskRecorder r;
    QEventLoop loop;
    qint64 ended = 0;
    // No child can exit with -2, so a notification that never comes cannot pass for a status.
    int status = -2;
    // The address of r identifies the observer for the removal below. The handler refers to locals
    // of this test, so it must not stay in the shared centre.
    ZelkoNotificationCenter::defaultCenter().addObserver(&r, kTaskDidTerminateNotification, [&](const ZelkoNotification& n) {
        ended = n.object.toMap().value("ProcessID").toLongLong();
        status = n.object.toMap().value("Status").toInt();
        r.events << "terminated";
        // The notification ends the wait, not processFinished(), because it comes later and would
        // otherwise be missed.
        loop.quit();
    });
    // "あ" in UTF-8 is cut between two writes; standard error joins standard output.
    TaskWrapper2 task(&r, {"/bin/sh", "-c", "printf '\\343\\201'; sleep 0.3; printf '\\202 ok' >&2; exit 3"});
    // The first write holds only two of the three bytes E3 81 82. They are held back until the
    // rest arrives, so two writes give a single output event and no broken character.
    const std::int64_t pid = task.startProcess();
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    ZelkoNotificationCenter::defaultCenter().removeObserver(&r);

    // processID() must still answer after the child has ended.
    EXPECT_EQ(pid, task.processID());
    EXPECT_EQ(ended, pid);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(r.events, (QStringList{"started", QString::fromUtf8("output:あ ok"), "finished", "terminated"}));
}

TEST(TaskWrapper2, ProgramThatCannotStart) {
    testApplication();
    TaskRecorder r;
    TaskWrapper2 task(&r, {"/nonexistent/htmlengine"});
    EXPECT_THROW(task.startProcess(), TaskLaunchError);
    // As the start is reported before the launch is tried, "started" is heard even though an
    // exception follows, and no finish is.
    EXPECT_EQ(r.events, QStringList{"started"});
}

TEST(ZelkoNotificationCenter, ObserversByNameAndRemovalWhilePosting) {
    ZelkoNotificationCenter center;
    QStringList heard;
    // Only the addresses count, as the observers' identities; the values are never read.
    int a = 0, b = 0;
    center.addObserver(&a, "One", [&](const ZelkoNotification& n) {
        heard << "a:" + n.object.toString();
        center.removeObserver(&b);  // b, next in line, hears nothing more
    });
    center.addObserver(&b, "One", [&](const ZelkoNotification&) { heard << "b"; });
    // An empty name subscribes to every notification, so "Two" reaches this entry alone.
    center.addObserver(&b, {}, [&](const ZelkoNotification& n) { heard << "all:" + n.name; });
    center.post("Two");
    center.post("One", "x");
    center.post("One", "y");
    // Posting "One" runs a first, and that removes both entries of b, so neither "b" nor "all:One"
    // appears. The second post removes b again, which does no harm.
    EXPECT_EQ(heard, (QStringList{"all:Two", "a:x", "a:y"}));
}

// Every notification of the framework goes through the one centre, under the name its observers
// (panels, hosts, the other process's side) spell, with its object and user info intact.
TEST(ZelkoNotificationCenter, CarriesEveryFrameworkNotification) {
    // Names are matched as strings, so a letter changed on one side alone would cut off observers
    // that spell the name themselves.
    const struct {
        const char* constant;
        const char* spelled;
    } names[] = {
        {kTaskDidTerminateNotification, "ZelkoTaskDidTerminate"},
        {kQKTransTerminateNote, "QKTransTerminateNote"},
        {NCFinishWebSearchTranslatin2, "NCFinishWebSearchTranslatin2"},
        {NCFinishTextTranslation2, "NCFinishTextTranslation2"},
        {RSSTranslateFinishProcess2, "RSSTranslateFinishProcess2"},
        {NCFinishWebSearchTransWithDictionary2, "NCFinishWebSearchTransWithDictionary2"},
        {NCFinishPageTransWithDictionary2, "NCFinishPageTransWithDictionary2"},
        {NCFinishTextTransWithDictionary2, "NCFinishTextTransWithDictionary2"},
        {ReloadSite2, "ReloadSite2"},
        {NCFinishDownloadHTML2, "NCFinishDownloadHTML2"},
        {NCSiteIsUpdated2, "NCSiteIsUpdated2"},
        {RWVPerformDragNotification, "rwvPerformDragNotification"},
        {bookdict::kQKHonmonNote, "QKHonmonNote"},
        {bookdict::kQKDropReferenceNote, "QKDropReferenceNote"},
    };
    int all = 0, byName = 0;
    std::vector<ZelkoNotification> heard;
    auto& center = ZelkoNotificationCenter::defaultCenter();
    center.addObserver(&all, {}, [&](const ZelkoNotification& n) { heard.push_back(n); });
    for (const auto& n : names) {
        int hits = 0;
        // The handler counts into a local of this loop pass, so it has to be removed before the
        // pass ends.
        center.addObserver(&byName, n.spelled, [&](const ZelkoNotification&) { ++hits; });
        // The lower-cased object differs from the name in each row, so a mix-up of the two fields
        // would show.
        zelkoPostNotification(n.constant, QString(n.spelled).toLower(), {{bookdict::kQKPostMySelfKey, n.spelled}});
        center.removeObserver(&byName);
        EXPECT_EQ(hits, 1) << n.spelled;
    }
    center.removeObserver(&all);
    // The loop below indexes both lists together, so the sizes must agree first; a stray extra
    // notification fails here too.
    ASSERT_EQ(heard.size(), std::size(names));
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].name, names[i].spelled);
        EXPECT_EQ(heard[i].object.toString(), QString(names[i].spelled).toLower());
        // The key is spelled out here but was posted through its constant, so this also fixes the
        // constant's text.
        EXPECT_EQ(heard[i].userInfo.value("QKPostMySelf").toString(), names[i].spelled);
    }
}
