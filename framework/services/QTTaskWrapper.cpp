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
    if (arguments_.isEmpty()) throw QTTaskLaunchError("no program to start");
    task_ = std::make_unique<QProcess>();
    task_->setProcessChannelMode(QProcess::MergedChannels);
    task_->setProgram(arguments_.first());
    task_->setArguments(arguments_.mid(1));
    QObject::connect(task_.get(), &QProcess::readyReadStandardOutput, task_.get(), [this] { readAvailable(); });
    // The pipe has been read to its end by the time the child is reported finished.
    QObject::connect(task_.get(), &QProcess::finished, task_.get(), [this] { finish(); });
    task_->start(QIODevice::ReadOnly);
    if (!task_->waitForStarted(-1)) {
        const QString why = task_->errorString();
        task_->disconnect();
        task_.reset();
        throw QTTaskLaunchError("cannot start " + arguments_.first().toStdString() + ": " + why.toStdString());
    }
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
    if (task_->state() != QProcess::NotRunning) {
        task_->terminate();
        if (!task_->waitForFinished(3000)) {
            task_->kill();
            task_->waitForFinished(-1);
        }
    }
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
