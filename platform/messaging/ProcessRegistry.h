// Who of this user's applications runs, under which creator code: one entry per process in
// the private runtime folder (platform::runtimeDirectory()/processes), written by the
// process's event port when it opens and removed when it closes.
//
// An entry outlives a process that crashed. Such a stale entry (its process is gone, or the
// process id now belongs to a later process) is ignored and removed by whoever meets it.
#pragma once

#include "platform/messaging/AppleEvent.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace messaging {

inline constexpr FourCC typeApplication = fourCC("APPL");

struct RegisteredProcess {
    pid_t pid = 0;
    FourCC creator = 0;
    FourCC type = typeApplication;
    QString name;
    std::uint64_t started = 0;  // the process's start time, which tells a reused id apart
    std::filesystem::path socket;
};

// True when a process registered under `registered` is the one asked for by `asked`: the same
// code, or an alias of it.
bool creatorAnswersTo(FourCC registered, FourCC asked);

class ProcessRegistry {
public:
    static std::filesystem::path directory();
    // The socket the event port of the process with that id and start time listens on.
    static std::filesystem::path socketPath(pid_t pid, std::uint64_t started);

    // Records the calling process. Throws std::runtime_error when the folder cannot be written.
    static void registerSelf(FourCC creator, FourCC type, const QString& name);
    static void unregisterSelf();

    // Live entries only; stale ones met on the way are removed.
    static std::vector<RegisteredProcess> list();
    // The first live process under the creator code or one it is an alias of.
    static std::optional<RegisteredProcess> find(FourCC creator, FourCC type = typeApplication);
    static std::optional<RegisteredProcess> lookup(pid_t pid);

    // Start time of a running process (nothing for one that is gone or a zombie).
    static std::optional<std::uint64_t> processStartTime(pid_t pid);
};

// How long to look for an application that was just launched: every `interval`, at most
// `looks` looks (the first one at once).
struct LaunchPolling {
    std::chrono::milliseconds interval{3000};
    int looks = 20;
};
// The process-wide setting (tests shorten it).
LaunchPolling launchPolling();
void setLaunchPolling(LaunchPolling polling);
// Waits one interval between two looks: in a local event loop, so the user interface keeps
// running, or asleep without an application object.
void pauseBetweenLooks(std::chrono::milliseconds interval);

// Calls `done` once a process registers under creator and type, or with nothing when the looks
// run out. Looks on the calling thread's event loop, so it never blocks it; nothing is called
// when `context` is destroyed first.
void whenRegistered(FourCC creator, FourCC type, QObject* context,
                    std::function<void(std::optional<RegisteredProcess>)> done,
                    LaunchPolling polling = launchPolling());
// The same for a caller that needs the answer: waits in a local event loop, so the user
// interface keeps running (without an application object it simply sleeps between looks).
std::optional<RegisteredProcess> waitForRegistration(FourCC creator, FourCC type,
                                                     LaunchPolling polling = launchPolling());

}  // namespace messaging
