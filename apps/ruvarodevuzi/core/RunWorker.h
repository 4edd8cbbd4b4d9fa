// The worker thread of a document's translation runs: one run at a time, the run flag that
// Stop clears, the hand-over of work to the main thread (where every row is changed) while the
// worker waits, and what went wrong during the run for the status line at its end.
//
//   ZERunWorker runs(&document);
//   runs.start([&] { while (runs.running()) runs.performOnMainThread([&] { ... }); },
//              [&] { /* main thread, after the body */ });
//   runs.stop();          // the body sees running() false and ends after its row
//   runs.end();           // the window closes: a hand-over still waiting gives up; joins
//
// A stopped run's worker may outlast Stop by the row it is on: workerRunning() says so, and no
// new run starts before it has ended.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

class ZERunWorker {
public:
    // What failed during the run going (main thread): rows not translated, rows without a
    // back-translation, a split that ended the run; each with the last reason.
    struct Failures {
        int translate = 0, confirm = 0;
        QString translateReason, confirmReason, splitReason;
        bool any() const { return translate > 0 || confirm > 0 || !splitReason.isEmpty(); }
        // The status line's words for them ("Status SplitFailed", "Status TranslateFailed",
        // "Status ConfirmFailed" through `localize`), joined by an ideographic space; empty
        // when nothing failed.
        QString text(const std::function<QString(const QString&)>& localize) const;
    };

    // `context` lives on the main thread: the hand-overs run there.
    explicit ZERunWorker(QObject* context);
    ~ZERunWorker();
    ZERunWorker(const ZERunWorker&) = delete;
    ZERunWorker& operator=(const ZERunWorker&) = delete;

    // The run flag: set while a run goes, cleared by Stop or by the run's end.
    bool running() const { return running_.load(); }
    void setRunning(bool running) { running_.store(running); }
    // Whether a run's worker is still going.
    bool workerRunning() const { return workerRunning_.load(); }

    // Starts `body` on a new worker with the run flag set and the failures cleared; `finished`
    // runs on the main thread once the body has returned and the flag is cleared. False (and
    // nothing started) while a run or the worker of a stopped one is still going.
    bool start(std::function<void()> body, std::function<void()> finished);
    void stop() { setRunning(false); }
    // Stops the run and waits for its worker; a hand-over it waits for gives up.
    void end();
    // Waits, the event loop running, until no run's worker is left; false after `ms`.
    bool waitFor(int ms);

    // Runs `work` on the main thread and waits for it (at once on the main thread); false when
    // the run was ended first.
    bool performOnMainThread(const std::function<void()>& work);
    // Queues `work` on the main thread without waiting.
    void post(std::function<void()> work);

    // Main thread only.
    Failures& failures() { return failures_; }
    const Failures& failures() const { return failures_; }

private:
    QObject* context_;
    std::unique_ptr<QThread> worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> workerRunning_{false};
    // Guards the hand-over of main-thread work from the worker.
    std::mutex mainCallMutex_;
    std::condition_variable mainCallDone_;
    bool closing_ = false;
    Failures failures_;
};
