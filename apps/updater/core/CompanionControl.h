// The periodic-check companion as the updater controls it: an application bundle in the
// updater's resources, started through its bundle, found through the process registry under
// its exact name and ended with SIGTERM by its own process id; and the desktop's autostart
// entry that starts it at login while automatic checks are on.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace appkit {
class AppBundle;
}

namespace updater {

// Starts the program of the application bundle at `path` ("<Name>.app", its program named by
// CFBundleExecutable), detached; its process id into `pid`. False when it is no bundle or the
// program cannot be started.
bool launchApplicationBundle(const QString& path, const QStringList& arguments = {}, qint64* pid = nullptr);

class CompanionControl {
public:
    CompanionControl() = default;
    // `bundleName`: the companion's bundle file name ("OrvantideUpdaterDaemon.app").
    CompanionControl(const QString& resourcesFolder, const QString& bundleName);
    // The companion of the updater's bundle: its resources folder and Info.plist "Daemon".
    static CompanionControl forUpdater(const appkit::AppBundle& updater);

    // The companion's bundle; empty when it has none.
    QString path() const;
    // Its bundle name less the extension: the name it registers under.
    QString processName() const;

    // Starts the companion unless it runs already, and waits a few seconds at most for it to
    // register. False, logged as "Error launsh damon", when it cannot be started.
    bool start() const;
    // Ends the running companion; nothing when none runs.
    void stop() const;

    // The registered process of this user with exactly that name; 0 when none runs.
    static pid_t pidLaunchedApplication(const QString& processName);
    // Sends SIGTERM to `pid` when it still is this user's process registered under exactly
    // `processName` (a process id reused meanwhile is left alone), and waits up to 3 seconds
    // for it to end. True when the signal was sent.
    static bool killTargetPID(pid_t pid, const QString& processName);

    // "$XDG_CONFIG_HOME/autostart/<processName>.desktop" (~/.config when unset).
    QString autostartFile() const;
    // Writes the entry that starts the companion at login; removes it.
    bool writeAutostartEntry() const;
    void removeAutostartEntry() const;

private:
    QString resources_;
    QString bundleName_;
};

}  // namespace updater
