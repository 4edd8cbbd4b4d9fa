// Runs one child process for the quick-translation panel and hands its output on untouched:
// standard output and standard error arrive together as raw bytes, in the pieces in which
// they came, and processFinished follows once the output has ended and been read to the end.
// Main thread: reads complete on the event loop.
#pragma once

#include "framework/services/ChildProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QTTaskWrapperController {
public:
    virtual ~QTTaskWrapperController() = default;
    virtual void processStarted() = 0;
    virtual void appendOutput(const QByteArray& data) = 0;
    virtual void processFinished() = 0;
};

// Raised by startProcess when the program cannot be started.
using QTTaskLaunchError = ChildLaunchError;

class QTTaskWrapper {
public:
    // `arguments`: the executable's path first, then its arguments in order. The controller is
    // not owned and must outlive the wrapper's reports.
    QTTaskWrapper(QTTaskWrapperController* controller, QStringList arguments);
    ~QTTaskWrapper();
    QTTaskWrapper(const QTTaskWrapper&) = delete;
    QTTaskWrapper& operator=(const QTTaskWrapper&) = delete;

    // Tells the controller, then starts the child. Throws QTTaskLaunchError.
    void startProcess();
    // Stops reading and ends the child.
    void stopProcess();

private:
    void readAvailable();
    void finish();

    QTTaskWrapperController* controller_;
    QStringList arguments_;
    std::unique_ptr<QProcess> task_;
};

// The command line the quick-translation panel runs: the engine, "-m" in the medical edition
// (else "-d" and the dictionaries' preferences file), "-i" style plist, "-s" style identifier,
// "-e" Shift-JIS source file, "-r" result plist.
QStringList quickTranslationArguments(const QString& engine, bool medical, const QString& dictionaryPreferences,
                                      const QString& stylePlist, int styleID, const QString& source,
                                      const QString& result);
