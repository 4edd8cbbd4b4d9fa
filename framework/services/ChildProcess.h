// What the two child-process wrappers share: a child started with its standard output and
// standard error on one pipe, read on the event loop, and stopped politely first.
#pragma once

#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

// Raised when the program cannot be started.
class ChildLaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts arguments[0] with the other arguments. `readable` runs whenever output waits on the
// pipe, `finished` once with the exit status (-1 after a crash) when the child has ended and its
// pipe has been read to the end. Throws ChildLaunchError.
std::unique_ptr<QProcess> startMergedChild(const QStringList& arguments, std::function<void()> readable,
                                           std::function<void(int status)> finished);

// Asks the child to end, and ends it when it will not.
void stopChild(QProcess& child);

// In a forked child just before exec: the signal mask and SIGPIPE as a fresh program expects them,
// and every descriptor above the standard streams marked to close on exec (marked, not closed, so
// that a pipe the parent reads for an exec failure stays open until then). Async-signal-safe.
void resetForExec(int highestDescriptor) noexcept;
