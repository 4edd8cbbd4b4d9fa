/*
 * Starts a child process whose output and end are reported through callbacks on the event loop,
 * stops one, and prepares a forked child for exec.
 */
#include "framework/services/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <unistd.h>

std::unique_ptr<QProcess> startMergedChild(const QStringList& arguments, std::function<void()> readable,
                                           std::function<void(int status)> finished) {
    if (arguments.isEmpty()) throw ChildLaunchError("no program to start");
    auto child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->setProgram(arguments.first());
    child->setArguments(arguments.mid(1));
    QObject::connect(child.get(), &QProcess::readyReadStandardOutput, child.get(), std::move(readable));
    QObject::connect(child.get(), &QProcess::finished, child.get(),
                     [finished = std::move(finished)](int code, QProcess::ExitStatus how) {
                         finished(how == QProcess::NormalExit ? code : -1);
                     });
    child->start(QIODevice::ReadOnly);
    // Blocks without a time limit until the program runs or fails to start, so a failure reaches
    // the caller as an exception.
    if (!child->waitForStarted(-1)) {
        const QString why = child->errorString();
        child->disconnect();
        throw ChildLaunchError("cannot start " + arguments.first().toStdString() + ": " + why.toStdString());
    }
    return child;
}

void stopChild(QProcess& child) {
    if (child.state() == QProcess::NotRunning) return;
    child.terminate();
    // SIGTERM gets three seconds. SIGKILL cannot be ignored, so the second wait needs no limit.
    if (!child.waitForFinished(3000)) {
        child.kill();
        child.waitForFinished(-1);
    }
}

void resetForExec(int highestDescriptor) noexcept {
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    // Kernels without close_range or its close-on-exec flag make the call fail. The loop then
    // marks descriptors one by one, from 3 up to but not including highestDescriptor.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        for (int fd = 3; fd < highestDescriptor; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}
