#include "apps/updater/core/CompanionControl.h"

#include "apps/updater/core/UpdaterKeys.h"

#include "platform/appkit/AppBundle.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <QtGlobal>

#include <chrono>
#include <csignal>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {

// A desktop entry's Exec value for one program path: quoted, with the reserved characters
// escaped and "%" doubled, so that blanks ("Application Support") and odd characters survive.
QString quotedExec(const QString& program) {
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\");
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString bundleProgram(const QString& path) {
    const appkit::AppBundle bundle(path.toStdString());
    if (!bundle.isValid()) return {};
    QString executable = QString::fromStdString(bundle.info().stringAt("CFBundleExecutable").value_or(""));
    if (executable.isEmpty()) executable = bundle.name();
    if (executable.contains(QLatin1Char('/'))) return {};
    return QDir(path).filePath(QStringLiteral("Contents/MacOS/") + executable);
}

bool ownedByUs(pid_t pid) {
    struct stat info;
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    return ::stat(proc.constData(), &info) == 0 && info.st_uid == ::getuid();
}

// Until the companion just started has registered (or has ended), for a few seconds at most, so
// that a stop that follows at once finds it. The event loop runs meanwhile.
void awaitRegistration(pid_t pid) {
    for (int look = 0; look < 100; ++look) {
        if (messaging::ProcessRegistry::lookup(pid) || !messaging::ProcessRegistry::processStartTime(pid)) return;
        if (QCoreApplication::instance()) {
            QEventLoop pause;
            QTimer::singleShot(50, &pause, &QEventLoop::quit);
            pause.exec();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

}  // namespace

bool launchApplicationBundle(const QString& path, const QStringList& arguments, qint64* pid) {
    const QString program = bundleProgram(path);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) return false;
    return QProcess::startDetached(program, arguments, QDir::homePath(), pid);
}

CompanionControl::CompanionControl(const QString& resourcesFolder, const QString& bundleName)
    : resources_(resourcesFolder), bundleName_(bundleName) {}

CompanionControl CompanionControl::forUpdater(const appkit::AppBundle& updater) {
    const QString name = QString::fromStdString(updater.info().stringAt(kDaemonInfoKey).value_or(""));
    if (updater.path().isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
    return CompanionControl(QDir(updater.path()).filePath(QStringLiteral("Contents/Resources")), name);
}

QString CompanionControl::path() const {
    return bundleName_.isEmpty() ? QString() : QDir(resources_).filePath(bundleName_);
}

QString CompanionControl::processName() const { return QFileInfo(bundleName_).completeBaseName(); }

bool CompanionControl::start() const {
    if (bundleName_.isEmpty()) {
        qWarning("Error launsh damon");
        return false;
    }
    if (pidLaunchedApplication(processName()) != 0) return true;
    const QString bundle = path();
    qint64 pid = 0;
    // A bundle that could not be started is tried once more, as a workspace does.
    if (launchApplicationBundle(bundle, {}, &pid) ||
        (QFileInfo::exists(QDir(bundle).filePath(QStringLiteral("Contents/Info.plist"))) &&
         launchApplicationBundle(bundle, {}, &pid))) {
        awaitRegistration(pid_t(pid));
        return true;
    }
    qWarning("Error launsh damon");
    return false;
}

void CompanionControl::stop() const {
    if (bundleName_.isEmpty()) return;
    if (const pid_t pid = pidLaunchedApplication(processName())) killTargetPID(pid, processName());
}

pid_t CompanionControl::pidLaunchedApplication(const QString& processName) {
    if (processName.isEmpty()) return 0;
    for (const messaging::RegisteredProcess& p : messaging::ProcessRegistry::list())
        if (p.name == processName && ownedByUs(p.pid)) return p.pid;
    return 0;
}

bool CompanionControl::killTargetPID(pid_t pid, const QString& processName) {
    if (pid <= 0 || processName.isEmpty()) return false;
    // Checked again just before the signal: the entry must still be that process (its start
    // time matches, which lookup() sees to), under exactly that name, and ours.
    const auto entry = messaging::ProcessRegistry::lookup(pid);
    if (!entry || entry->name != processName || !ownedByUs(pid)) return false;
    if (::kill(pid, SIGTERM) != 0) return false;
    // A restart follows a stop at once: wait (a little, bounded) until the process is gone, so
    // that its registry entry does not pass for the new companion.
    for (int look = 0; look < 150 && messaging::ProcessRegistry::processStartTime(pid) == entry->started; ++look)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
}

QString CompanionControl::autostartFile() const {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("autostart/") + processName() + QStringLiteral(".desktop"));
}

bool CompanionControl::writeAutostartEntry() const {
    const QString program = bundleProgram(path());
    if (program.isEmpty()) return false;
    const QString file = autostartFile();
    QDir().mkpath(QFileInfo(file).path());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=%1\n"
                              "Comment=Starts the Orvantide update check at the chosen interval.\n"
                              "Exec=%2\n"
                              "Terminal=false\n"
                              "NoDisplay=true\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(processName(), quotedExec(program));
    out.write(entry.toUtf8());
    return out.commit();
}

void CompanionControl::removeAutostartEntry() const {
    if (!bundleName_.isEmpty()) QFile::remove(autostartFile());
}

}  // namespace updater
