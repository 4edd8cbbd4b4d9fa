// Runs one HTML translation engine for the translation controller: its standard output and
// standard error, decoded as UTF-8, go to the controller as text; when the child has ended the
// controller hears processFinished, and then every observer of kTaskDidTerminateNotification
// hears of the process ID, whoever started it. Main thread: reads arrive on the event loop.
#pragma once

#include "framework/services/ChildProcess.h"
#include "framework/services/ServiceNotifications.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <cstdint>
#include <memory>

class TaskWrapperController {
public:
    virtual ~TaskWrapperController() = default;
    virtual void processStarted() = 0;
    virtual void appendOutput(const QString& output) = 0;
    virtual void processFinished() = 0;
};


using TaskLaunchError = ChildLaunchError;

class TaskWrapper2 {
public:
    // `arguments`: the executable's path first, then its arguments. The controller is not owned.
    TaskWrapper2(TaskWrapperController* controller, QStringList arguments);
    ~TaskWrapper2();
    TaskWrapper2(const TaskWrapper2&) = delete;
    TaskWrapper2& operator=(const TaskWrapper2&) = delete;

    // Tells the controller, starts the child and answers its process ID. Throws TaskLaunchError.
    std::int64_t startProcess();
    // Ends the child; what is still in the pipe reaches the controller, then processFinished.
    void stopProcess();
    std::int64_t processID() const { return pid_; }
    const QStringList& arguments() const { return arguments_; }

private:
    void readAvailable();
    void finish(int status);

    TaskWrapperController* controller_;
    QStringList arguments_;
    std::unique_ptr<QProcess> task_;
    QStringDecoder decoder_{QStringDecoder::Utf8};
    std::int64_t pid_ = 0;
    bool terminated_ = false;
};
