#include "framework/services/QkcProcess.h"

#include "framework/services/ChildProcess.h"
#include "framework/services/QkcFiles.h"
#include "platform/Paths.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Starts `program` detached (a child of init, as a workspace starts applications) and gives its
// process id. It keeps standard input, output and error, and nothing else of this process: the
// descriptors a launcher holds (a web engine's sockets and shared memory, open files) would
// otherwise stay open in the launched application, keeping the launcher's helper processes
// alive after it ends. Qt's own detached start passes every descriptor on.
bool qkcStartDetachedAlone(const QString& program, qint64& pid) {
    const QByteArray path = QFile::encodeName(program);
    char* const argv[] = {const_cast<char*>(path.constData()), nullptr};
    struct rlimit limit {};
    const int highest = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? int(std::min<rlim_t>(limit.rlim_cur, 65536))
                            : 65536;
    // The child tells the program's process id on one pipe; the program tells on the other why
    // exec failed, and says nothing when it succeeded (exec closes the pipe).
    int told[2], failure[2];
    if (::pipe2(told, O_CLOEXEC) != 0) return false;
    if (::pipe2(failure, O_CLOEXEC) != 0) {
        ::close(told[0]);
        ::close(told[1]);
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here: the launcher may run other threads.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            resetForExec(highest);
            ::execv(argv[0], argv);
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(failure[1], &error, sizeof error);
            ::_exit(127);
        }
        [[maybe_unused]] const ssize_t written = ::write(told[1], &grandchild, sizeof grandchild);
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(told[1]);
    ::close(failure[1]);
    pid_t started = -1;
    int error = 0;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (::read(told[0], &started, sizeof started) != ssize_t(sizeof started)) started = -1;
        // Nothing to read once the program runs: its end of the pipe closed with exec.
        if (started > 0 && ::read(failure[0], &error, sizeof error) == ssize_t(sizeof error)) started = -1;
    }
    ::close(told[0]);
    ::close(failure[0]);
    if (started <= 0) return false;
    pid = started;
    return true;
}

// The runtime folder a process was started with, as its environment says; empty when it had none.
std::string startRuntimeFolder(const fs::path& process) {
    std::ifstream in(process / "environ", std::ios::binary);
    constexpr std::string_view key = "XDG_RUNTIME_DIR=";
    for (std::string entry; std::getline(in, entry, '\0');)
        if (entry.starts_with(key)) return entry.substr(key.size());
    return {};
}

// This user's processes of this session, in ascending process ID. A session is what shares one
// runtime folder: the event sockets and the process registry live there, so a program of another
// session (another login, or another test run beside this one) could be seen but never reached.
std::vector<int> userProcesses() {
    std::vector<int> pids;
    std::error_code ec;
    const uid_t me = ::getuid();
    const pid_t self = ::getpid();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string session = runtime ? runtime : "";
    for (fs::directory_iterator it("/proc", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        struct stat st {};
        if (::stat(it->path().c_str(), &st) != 0 || st.st_uid != me) continue;
        const int pid = std::stoi(name);
        // This process counts whatever it has set since it started.
        if (pid != self && startRuntimeFolder(it->path()) != session) continue;
        pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

QString executableOf(int pid) {
    std::error_code ec;
    fs::path exe = fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", ec);
    if (ec) return {};
    std::string s = exe.string();
    // A program replaced on disk while it runs still counts as its file.
    constexpr std::string_view deleted = " (deleted)";
    if (s.ends_with(deleted)) s.resize(s.size() - deleted.size());
    return QString::fromStdString(s);
}

// The "<Name>.app" folder an executable sits in, or the executable itself.
QString applicationFileOf(const QString& executable) {
    const QFileInfo exe(executable);
    const QString macos = exe.absolutePath();
    if (QFileInfo(macos).fileName() == QLatin1String("MacOS")) {
        const QString contents = QFileInfo(macos).absolutePath();
        if (QFileInfo(contents).fileName() == QLatin1String("Contents")) {
            const QString package = QFileInfo(contents).absolutePath();
            if (package.endsWith(QLatin1String(".app"))) return package;
        }
    }
    return executable;
}

fs::path frontRecord() { return platform::runtimeDirectory() / "front-process"; }

// A process that has ended but not been reaped yet no longer has a program: not running.
bool isRunning(int pid) { return pid > 0 && !executableOf(pid).isEmpty(); }

}  // namespace

QkcProcessError::QkcProcessError(OSStatus status)
    : std::runtime_error("no such process (" + std::to_string(status) + ")"), status_(status) {}

bool qkcGetProcessInformation(const ProcessSerialNumber& psn, QkcProcessInfo& info) {
    if (psn.isEndMarker() || psn.highLongOfPSN != 0) return false;
    const QString exe = executableOf(psn.pid());
    if (exe.isEmpty()) return false;
    info.applicationPath = applicationFileOf(exe);
    info.name = QFileInfo(info.applicationPath).fileName();
    if (info.name.endsWith(QLatin1String(".app"))) info.name.chop(4);
    // What a running application registered under counts before the codes of its file.
    if (const auto registered = messaging::ProcessRegistry::lookup(psn.pid())) {
        info.type = registered->type;
        info.creator = registered->creator;
        return true;
    }
    OSType type = 0, creator = 0;
    qkcGetFileTypeCreator(info.applicationPath, type, creator);
    info.type = type ? type : kQkcApplicationType;
    info.creator = creator ? creator : kQkcUnknownCode;
    return true;
}

QString qkcApplicationExecutable(const QString& applicationPath) {
    const QFileInfo app(applicationPath);
    if (app.isDir() && applicationPath.endsWith(QLatin1String(".app"))) {
        QString name = app.fileName();
        name.chop(4);
        return app.absoluteFilePath() + QLatin1String("/Contents/MacOS/") + name;
    }
    return applicationPath;
}

ProcessSerialNumber qkcGetMyPSN() { return ProcessSerialNumber::forPid(::getpid()); }

OSStatus qkcSetFront(const ProcessSerialNumber& psn) {
    if (psn.isEndMarker() || !isRunning(psn.pid())) return kQkcProcessNotFound;
    try {
        const fs::path record = frontRecord();
        const fs::path temp = record.string() + "." + std::to_string(::getpid());
        {
            std::ofstream out(temp, std::ios::trunc);
            out << psn.pid() << '\n';
            if (!out) return kQkcIOErr;
        }
        std::error_code ec;
        fs::rename(temp, record, ec);
        return ec ? qkcStatusFromErrno(ec.value()) : kQkcNoErr;
    } catch (const std::system_error& e) {
        return qkcStatusFromErrno(e.code().value());
    }
}

OSStatus qkcMakeMeFront() { return qkcSetFront(qkcGetMyPSN()); }

bool qkcIsMyTopPSN() {
    try {
        std::ifstream in(frontRecord());
        int pid = 0;
        return (in >> pid) && pid == ::getpid();
    } catch (const std::system_error&) {
        return false;
    }
}

OSStatus qkcGetCurrentFSSpec(QkcFileSpec& spec) {
    const QString app = applicationFileOf(executableOf(::getpid()));
    return qkcCFStringToFSSpec(app, spec) ? kQkcNoErr : kQkcFileNotFound;
}

OSStatus qkcGetCurrentCreator(OSType& creator) {
    QkcProcessInfo info;
    if (!qkcGetProcessInformation(qkcGetMyPSN(), info)) return kQkcProcessNotFound;
    creator = info.creator;
    return kQkcNoErr;
}

bool qkcGetNextPSN(ProcessSerialNumber& psn) {
    const std::vector<int> pids = userProcesses();
    const int after = psn.isEndMarker() ? 0 : psn.pid();
    auto it = std::upper_bound(pids.begin(), pids.end(), after);
    if (it == pids.end()) {
        psn = {};
        return true;
    }
    psn = ProcessSerialNumber::forPid(*it);
    return false;
}

ProcessSerialNumber qkcGetPSN(OSType creator, OSType type) {
    // The suite's applications register themselves; only programs that do not (outside
    // modules started from their files) are looked for by the codes of their files.
    if (const auto registered = messaging::ProcessRegistry::find(creator, type))
        return ProcessSerialNumber::forPid(registered->pid);
    ProcessSerialNumber psn;
    while (!qkcGetNextPSN(psn)) {
        QkcProcessInfo info;
        if (qkcGetProcessInformation(psn, info) && info.creator == creator && info.type == type) return psn;
    }
    throw QkcProcessError(kQkcProcessNotFound);
}

OSStatus qkcGetPSN2(OSType creator, OSType type, ProcessSerialNumber& psn) {
    try {
        psn = qkcGetPSN(creator, type);
        return kQkcNoErr;
    } catch (const QkcProcessError& e) {
        return e.status();
    }
}

OSStatus GetProcess(OSType creator, ProcessSerialNumber& psn) {
    return qkcGetPSN2(creator, kQkcApplicationType, psn);
}

bool qkcIsLaunchedApp(OSType creator, OSType type) {
    ProcessSerialNumber psn;
    return qkcGetPSN2(creator, type, psn) == kQkcNoErr;
}

OSStatus qkcGetProcessSerialNumberByName(const QString& name, ProcessSerialNumber& psn) {
    ProcessSerialNumber walk;
    if (qkcGetNextPSN(walk)) return -1;
    const QByteArray wanted = name.toUtf8();
    do {
        QkcProcessInfo info;
        if (qkcGetProcessInformation(walk, info) && info.name.toUtf8().startsWith(wanted)) {
            psn = walk;
            return kQkcNoErr;
        }
    } while (!qkcGetNextPSN(walk));
    return kQkcProcessNotFound;
}

OSStatus LaunchTargetApplication(const QkcFileSpec& application, bool front) {
    if (application.empty()) return kQkcParamErr;
    const QString program = qkcApplicationExecutable(QString::fromStdString(application.path().string()));
    const QFileInfo exe(program);
    if (!exe.exists()) return kQkcFileNotFound;
    if (!exe.isFile() || !exe.isExecutable()) return kQkcAccessDenied;
    qint64 pid = 0;
    if (!qkcStartDetachedAlone(program, pid)) return kQkcIOErr;
    if (front) qkcSetFront(ProcessSerialNumber::forPid(int(pid)));
    return kQkcNoErr;
}
