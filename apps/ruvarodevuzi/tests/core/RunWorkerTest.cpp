// The translation runs' worker on its own: hand-overs to the main thread, one run at a time,
// Stop and the window closing while the worker waits, and the status line's words for what
// failed.
#include "apps/ruvarodevuzi/core/RunWorker.h"

#include "platform/testing/support/SpinUntil.h"
#include "platform/testing/support/TestApplication.h"

#include <QGuiApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// The hand-overs need the main thread's event loop.
class RunWorkerTest : public ::testing::Test {
protected:
    RunWorkerTest() { testsupport::testApplication<QGuiApplication>(); }
};

TEST_F(RunWorkerTest, HandOversRunOnTheMainThreadInOrderAndTheEndComesLast) {
    QObject context;
    ZERunWorker runs(&context);
    std::vector<int> seen;  // main thread only
    std::atomic<bool> allOnMain{true};
    bool finished = false;
    ASSERT_TRUE(runs.start(
        [&] {
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE(runs.performOnMainThread([&, i] {
                    if (QThread::currentThread() != context.thread()) allOnMain = false;
                    seen.push_back(i);
                }));
            runs.post([&] { seen.push_back(99); });
        },
        [&] {
            EXPECT_FALSE(runs.running());
            finished = true;
        }));
    EXPECT_TRUE(runs.running());
    ASSERT_TRUE(runs.waitFor(10000));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 99}));
    EXPECT_FALSE(runs.workerRunning());
    // On the main thread a hand-over runs at once.
    bool direct = false;
    EXPECT_TRUE(runs.performOnMainThread([&] { direct = true; }));
    EXPECT_TRUE(direct);
}

TEST_F(RunWorkerTest, OneRunAtATimeUntilAStoppedWorkerHasEnded) {
    QObject context;
    ZERunWorker runs(&context);
    std::atomic<bool> release{false};
    std::atomic<int> rows{0};
    ASSERT_TRUE(runs.start(
        [&] {
            while (runs.running()) {
                ++rows;
                QThread::msleep(1);
            }
            // The row under way when Stop came.
            while (!release) QThread::msleep(1);
        },
        {}));
    EXPECT_FALSE(runs.start([] {}, {})) << "a second run while one goes";
    ASSERT_TRUE(testsupport::spinUntil([&] { return rows > 0; }, 10000));
    runs.stop();
    EXPECT_FALSE(runs.running());
    EXPECT_TRUE(runs.workerRunning());
    EXPECT_FALSE(runs.start([] {}, {})) << "a new run before the stopped worker ended";
    release = true;
    ASSERT_TRUE(runs.waitFor(10000));
    bool second = false;
    EXPECT_TRUE(runs.start([&] { second = true; }, {}));
    ASSERT_TRUE(runs.waitFor(10000));
    EXPECT_TRUE(second);
}

TEST_F(RunWorkerTest, EndingReleasesAWorkerWaitingForTheMainThread) {
    QObject context;
    ZERunWorker runs(&context);
    std::atomic<bool> waiting{false};
    std::atomic<int> answer{-1};
    bool ran = false;
    ASSERT_TRUE(runs.start(
        [&] {
            waiting = true;
            answer = runs.performOnMainThread([&] { ran = true; }) ? 1 : 0;
        },
        {}));
    // The main thread serves no events: the hand-over stays queued until the end.
    while (!waiting) QThread::msleep(1);
    runs.end();
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(runs.workerRunning());
    EXPECT_FALSE(runs.running());
    // The queued hand-over belongs to no run any more: whatever runs it later, the worker
    // has given it up.
    QCoreApplication::processEvents();
}

TEST_F(RunWorkerTest, FailuresAreClearedByANewRunAndWordedForTheStatusLine) {
    const auto localize = [](const QString& key) { return QStringLiteral("<%1 %2 %3>").arg(key); };
    struct Case {
        ZERunWorker::Failures failures;
        QString text;
    };
    const Case cases[] = {
        {{}, QString()},
        {{0, 0, {}, {}, "no server"}, "<Status SplitFailed no server %3>"},
        {{2, 0, "engine", {}, {}}, "<Status TranslateFailed 2 engine>"},
        {{1, 3, "a", "b", "c"}, "<Status SplitFailed c %3>　<Status TranslateFailed 1 a>　<Status ConfirmFailed 3 b>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.failures.any(), !c.text.isEmpty());
        EXPECT_EQ(c.failures.text(localize), c.text);
    }

    QObject context;
    ZERunWorker runs(&context);
    runs.failures().translate = 4;
    runs.failures().splitReason = QStringLiteral("x");
    ASSERT_TRUE(runs.start([] {}, {}));
    EXPECT_FALSE(runs.failures().any());
    ASSERT_TRUE(runs.waitFor(10000));
}

}  // namespace
