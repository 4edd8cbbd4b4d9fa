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
    if (arguments_.isEmpty()) throw TaskLaunchError("no program to start");
    task_ = std::make_unique<QProcess>();
    task_->setProcessChannelMode(QProcess::MergedChannels);
    task_->setProgram(arguments_.first());
    task_->setArguments(arguments_.mid(1));
    QObject::connect(task_.get(), &QProcess::readyReadStandardOutput, task_.get(), [this] { readAvailable(); });
    QObject::connect(task_.get(), &QProcess::finished, task_.get(),
                     [this](int code, QProcess::ExitStatus how) { finish(how == QProcess::NormalExit ? code : -1); });
    task_->start(QIODevice::ReadOnly);
    if (!task_->waitForStarted(-1)) {
        const QString why = task_->errorString();
        task_->disconnect();
        task_.reset();
        throw TaskLaunchError("cannot start " + arguments_.first().toStdString() + ": " + why.toStdString());
    }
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
    if (!task_ || task_->state() == QProcess::NotRunning) return;
    task_->terminate();
    if (!task_->waitForFinished(3000)) {
        task_->kill();
        task_->waitForFinished(-1);
    }
}
