/*
 * Runs one body at a time on its own thread and carries work back to the context's thread as
 * queued calls. One flag asks the body to go on, a second tells whether the thread's work is still
 * under way. A blocked hand-over sleeps on the condition variable until its work is done or end()
 * sets closing_.
 */
#include "apps/ruvarodevuzi/core/RunWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

QString ZERunWorker::Failures::text(const std::function<QString(const QString&)>& localize) const {
    QStringList parts;
    if (!splitReason.isEmpty()) parts << localize(QStringLiteral("Status SplitFailed")).arg(splitReason);
    if (translate > 0) parts << localize(QStringLiteral("Status TranslateFailed")).arg(translate).arg(translateReason);
    if (confirm > 0) parts << localize(QStringLiteral("Status ConfirmFailed")).arg(confirm).arg(confirmReason);
    return parts.join(QStringLiteral("　"));
}

ZERunWorker::ZERunWorker(QObject* context) : context_(context) {}

ZERunWorker::~ZERunWorker() { end(); }

bool ZERunWorker::start(std::function<void()> body, std::function<void()> finished) {
    // One run per document; a stopped run's worker may still be finishing its row.
    if (running() || workerRunning()) return false;
    failures_ = {};
    setRunning(true);
    // workerRunning_ drops just before the thread itself ends; destroying a QThread that still
    // runs is fatal, so join it first.
    if (worker_) worker_->wait();
    workerRunning_.store(true);
    worker_.reset(QThread::create([this, body = std::move(body), finished = std::move(finished)] {
        body();
        setRunning(false);
        if (finished) QMetaObject::invokeMethod(context_, finished, Qt::QueuedConnection);
        // Cleared after `finished` is queued, so the last processEvents() in waitFor() can deliver
        // it.
        workerRunning_.store(false);
    }));
    worker_->start();
    return true;
}

void ZERunWorker::end() {
    setRunning(false);
    {
        std::lock_guard lock(mainCallMutex_);
        // Set under the mutex, or a worker between its check and its sleep would miss the wake-up.
        closing_ = true;
    }
    mainCallDone_.notify_all();
    if (worker_) worker_->wait();
    worker_.reset();
    std::lock_guard lock(mainCallMutex_);
    // Only after the join: reset earlier, a waking worker could see false and sleep on.
    closing_ = false;
}

bool ZERunWorker::waitFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (workerRunning() || running()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // The worker's last hand-overs (status, toolbar) are queued behind it.
    QCoreApplication::processEvents();
    return true;
}

bool ZERunWorker::performOnMainThread(const std::function<void()>& work) {
    // Queueing to the own thread and then waiting would deadlock.
    if (QThread::currentThread() == context_->thread()) {
        work();
        return true;
    }
    // Shared, since the queued call can outlive a wait that closing_ cut short.
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        context_,
        [this, work, done] {
            work();
            std::lock_guard lock(mainCallMutex_);
            *done = true;
            mainCallDone_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mainCallMutex_);
    mainCallDone_.wait(lock, [&] { return *done || closing_; });
    return *done;
}

void ZERunWorker::post(std::function<void()> work) { QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection); }
