#include "framework/services/QTTaskWrapper.h"

#include <QProcess>

QTTaskWrapper::QTTaskWrapper(QTTaskWrapperController* controller, QStringList arguments)
    : controller_(controller), arguments_(std::move(arguments)) {}

QTTaskWrapper::~QTTaskWrapper() {
    stopProcess();
    // The panel may let go of its wrapper from inside processFinished, while the task is still
    // delivering that signal: the task goes once control is back in the event loop.
    if (task_) task_.release()->deleteLater();
}

void QTTaskWrapper::startProcess() {
    if (controller_) controller_->processStarted();
    task_ = startMergedChild(arguments_, [this] { readAvailable(); }, [this](int) { finish(); });
}

void QTTaskWrapper::readAvailable() {
    const QByteArray data = task_->readAll();
    if (!data.isEmpty() && controller_) controller_->appendOutput(data);
}

void QTTaskWrapper::finish() {
    readAvailable();
    task_->disconnect();
    QTTaskWrapperController* controller = controller_;
    controller_ = nullptr;  // a finished wrapper reports nothing more
    if (controller) controller->processFinished();
}

void QTTaskWrapper::stopProcess() {
    if (!task_) return;
    task_->disconnect();
    stopChild(*task_);
}

QStringList quickTranslationArguments(const QString& engine, bool medical, const QString& dictionaryPreferences,
                                      const QString& stylePlist, int styleID, const QString& source,
                                      const QString& result) {
    QStringList args{engine};
    if (medical)
        args << QStringLiteral("-m");
    else
        args << QStringLiteral("-d") << dictionaryPreferences;
    args << QStringLiteral("-i") << stylePlist << QStringLiteral("-s") << QString::number(styleID)
         << QStringLiteral("-e") << source << QStringLiteral("-r") << result;
    return args;
}
