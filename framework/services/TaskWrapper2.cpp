#include "framework/services/TaskWrapper2.h"

#include "framework/services/ZelkoNotificationCenter.h"

#include <QProcess>
#include <QVariantMap>

TaskWrapper2::TaskWrapper2(TaskWrapperController* controller, QStringList arguments)
    : controller_(controller), arguments_(std::move(arguments)) {}

TaskWrapper2::~TaskWrapper2() {
    controller_ = nullptr;
    stopProcess();
    // The owner may drop its wrapper from inside a signal of the task: the task goes once
    // control is back in the event loop.
    if (task_) task_.release()->deleteLater();
}

std::int64_t TaskWrapper2::startProcess() {
    if (controller_) controller_->processStarted();
    task_ = startMergedChild(arguments_, [this] { readAvailable(); }, [this](int status) { finish(status); });
    pid_ = task_->processId();
    return pid_;
}

void TaskWrapper2::readAvailable() {
    const QByteArray data = task_->readAll();
    if (data.isEmpty()) return;
    const QString text = decoder_.decode(data);
    if (!text.isEmpty() && controller_) controller_->appendOutput(text);
}

void TaskWrapper2::finish(int status) {
    readAvailable();
    task_->disconnect();
    TaskWrapperController* controller = controller_;
    controller_ = nullptr;  // a finished wrapper reports nothing more
    if (controller) controller->processFinished();
    if (!terminated_) {
        terminated_ = true;
        zelkoPostNotification(kTaskDidTerminateNotification,
                              QVariantMap{{"ProcessID", qint64(pid_)}, {"Status", status}});
    }
}

void TaskWrapper2::stopProcess() {
    // Unlike the quick task, the end of a stopped engine is still announced: its job's row and
    // entry go with it.
    if (task_) stopChild(*task_);
}
