/*
 * Keeps one property list per process in the runtime folder, so that processes can find each other
 * by creator and type or by process id. Ids are used again, so an entry counts only while the
 * start time stored in it equals the one /proc gives for that id now. list and lookup make this
 * check and clear away outdated entries, but not this process's own. find picks from list, and
 * whenRegistered and waitForRegistration repeat find until it succeeds or the looks are used up.
 */
#include "platform/messaging/ProcessRegistry.h"

#include "platform/FileAccess.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace messaging {

namespace {

constexpr std::string_view kEntrySuffix = ".plist";

std::atomic<std::int64_t> gPollInterval{3000};
std::atomic<int> gPollLooks{20};

fs::path entryPath(pid_t pid) { return ProcessRegistry::directory() / (std::to_string(pid) + std::string(kEntrySuffix)); }

std::optional<pid_t> pidOfEntryName(const std::string& name) {
    if (!name.ends_with(kEntrySuffix)) return std::nullopt;
    const std::string digits = name.substr(0, name.size() - kEntrySuffix.size());
    // At most nine digits keep the number within pid_t, so stol cannot throw. "4711.plist" gives
    // 4711, while ".plist" and "-5.plist" give nothing.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return pid_t(std::stol(digits));
}

std::optional<RegisteredProcess> readEntry(const fs::path& file, pid_t pid) {
    const auto plist = platform::tryReadPlistFile(file);
    if (!plist) return std::nullopt;
    const auto creator = plist->stringAt("Creator");
    const auto type = plist->stringAt("Type");
    const auto started = plist->integerAt("Started");
    const auto filePid = plist->integerAt("PID");
    // The id inside must match the one in the file name, so an entry that was copied or renamed is
    // not taken for another process.
    if (!creator || !type || !started || !filePid || *filePid != pid) return std::nullopt;
    const auto c = fourCCFromText(QString::fromStdString(*creator));
    const auto t = fourCCFromText(QString::fromStdString(*type));
    if (!c || !t) return std::nullopt;
    RegisteredProcess p;
    p.pid = pid;
    p.creator = *c;
    p.type = *t;
    p.name = QString::fromStdString(plist->stringAt("Name").value_or(""));
    p.started = std::uint64_t(*started);
    // The socket path is not stored but worked out again, so it must come from the same function
    // that the event port uses when it binds.
    p.socket = ProcessRegistry::socketPath(pid, p.started);
    return p;
}

// The socket goes too; its name carries the dead process's start time, so a later process
// that got the same id keeps its own.
void removeStale(pid_t pid, const std::optional<RegisteredProcess>& entry) {
    std::error_code ec;
    fs::remove(entryPath(pid), ec);
    if (entry) fs::remove(entry->socket, ec);
}

}  // namespace

fs::path ProcessRegistry::directory() {
    const fs::path dir = platform::runtimeDirectory() / "processes";
    std::error_code ec;
    fs::create_directory(dir, ec);
    return dir;
}

fs::path ProcessRegistry::socketPath(pid_t pid, std::uint64_t started) {
    return platform::runtimeDirectory() / ("psn-" + std::to_string(pid) + "-" + std::to_string(started));
}

std::optional<std::uint64_t> ProcessRegistry::processStartTime(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // The program name in parentheses may hold blanks; the fields after it do not.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    fields >> state;
    // A process that has ended but was not yet collected by its parent still has its stat file; it
    // counts as gone.
    if (state.empty() || state == "Z" || state == "X" || state == "x") return std::nullopt;
    std::string field;
    // The state was field 3, so skipping 18 more leaves field 22, the start time in clock ticks
    // since boot. If the line is too short, the stream fails and the read below gives nothing.
    for (int i = 4; i < 22 && fields >> field; ++i) {}  // fields 4 to 21
    std::uint64_t started = 0;
    if (!(fields >> started)) return std::nullopt;
    return started;
}

// The event port listens before it calls this, so that whoever finds the entry can already
// connect.
void ProcessRegistry::registerSelf(FourCC creator, FourCC type, const QString& name) {
    const pid_t me = ::getpid();
    const auto started = processStartTime(me);
    if (!started) throw std::runtime_error("cannot read this process's start time");
    platform::PlistValue entry;
    entry["PID"] = std::int64_t(me);
    entry["Creator"] = fourCCText(creator).toStdString();
    entry["Type"] = fourCCText(type).toStdString();
    entry["Name"] = name.toStdString();
    entry["Started"] = std::int64_t(*started);
    platform::writePlistFile(entryPath(me), entry, platform::FileAccess::Private);
}

void ProcessRegistry::unregisterSelf() {
    // Also when the runtime folder has gone (the session ended): nothing is left to remove then,
    // and a process on its way out must not die of it.
    try {
        std::error_code ec;
        fs::remove(entryPath(::getpid()), ec);
    } catch (const std::exception&) {
    }
}

std::vector<RegisteredProcess> ProcessRegistry::list() {
    std::vector<RegisteredProcess> live;
    std::error_code ec;
    for (fs::directory_iterator it(directory(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const auto pid = pidOfEntryName(it->path().filename().string());
        if (!pid) continue;
        const auto entry = readEntry(it->path(), *pid);
        // A dead process has no start time, and an empty optional never equals a number, so this
        // one comparison covers both an ended process and a reused id.
        if (entry && processStartTime(*pid) == entry->started)
            live.push_back(*entry);
        else if (*pid != ::getpid())
            removeStale(*pid, entry);
    }
    // The longest-running first, as a walk over the process list would meet them.
    std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
        // Start times are in ticks, so two processes can share one; the id then settles the order.
        // As find takes the first match, the longest-running one wins.
        return a.started != b.started ? a.started < b.started : a.pid < b.pid;
    });
    return live;
}

// This works one way only: asking for 'ZXts' finds a server registered as 'zUV8', but asking for
// 'zUV8' does not find one registered as 'ZXts'.
bool creatorAnswersTo(FourCC registered, FourCC asked) {
    if (registered == asked) return true;
    // 'ZXts' is the translation server's old name: the medical or the general edition's.
    return asked == fourCC("ZXts") && (registered == fourCC("zUV8") || registered == fourCC("zTS8"));
}

std::optional<RegisteredProcess> ProcessRegistry::find(FourCC creator, FourCC type) {
    for (const auto& p : list())
        if (creatorAnswersTo(p.creator, creator) && p.type == type) return p;
    return std::nullopt;
}

std::optional<RegisteredProcess> ProcessRegistry::lookup(pid_t pid) {
    const auto entry = readEntry(entryPath(pid), pid);
    if (!entry) return std::nullopt;
    if (processStartTime(pid) != entry->started) {
        if (pid != ::getpid()) removeStale(pid, entry);
        return std::nullopt;
    }
    return entry;
}

LaunchPolling launchPolling() {
    return {std::chrono::milliseconds(gPollInterval.load()), gPollLooks.load()};
}

void setLaunchPolling(LaunchPolling polling) {
    gPollInterval = polling.interval.count();
    gPollLooks = polling.looks;
}

// done may run before this returns, when the process is already there or only one look is allowed,
// or later from the timer. If the context goes first, a pending done is never called.
void whenRegistered(FourCC creator, FourCC type, QObject* context,
                    std::function<void(std::optional<RegisteredProcess>)> done, LaunchPolling polling) {
    if (auto p = ProcessRegistry::find(creator, type)) {
        done(p);
        return;
    }
    if (polling.looks <= 1) {
        done(std::nullopt);
        return;
    }
    // The timer belongs to the context, so it dies with it and never calls into a dead caller.
    auto* timer = new QTimer(context);
    timer->setInterval(polling.interval);
    // The look above counts as the first. With 20 looks 3000 ms apart, the last comes after 19
    // intervals, 57 seconds.
    auto looks = std::make_shared<int>(1);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, looks, polling, creator, type, done = std::move(done)] {
        auto p = ProcessRegistry::find(creator, type);
        if (!p && ++*looks < polling.looks) return;
        // Stopped before done runs, because done may run an event loop in which another tick would
        // call it again. The timer is deleted later since its own signal is still being handled.
        timer->stop();
        timer->deleteLater();
        done(p);
    });
    timer->start();
}

void pauseBetweenLooks(std::chrono::milliseconds interval) {
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(interval);
        return;
    }
    // Events are handled during this pause, so the caller's state may have changed when it
    // returns.
    QEventLoop pause;
    QTimer::singleShot(interval, &pause, &QEventLoop::quit);
    pause.exec();
}

std::optional<RegisteredProcess> waitForRegistration(FourCC creator, FourCC type, LaunchPolling polling) {
    if (!QCoreApplication::instance()) {
        for (int look = 1;; ++look) {
            if (auto p = ProcessRegistry::find(creator, type)) return p;
            // Checked before the sleep, so no interval is wasted after the last look.
            if (look >= polling.looks) return std::nullopt;
            std::this_thread::sleep_for(polling.interval);
        }
    }
    QEventLoop loop;
    std::optional<RegisteredProcess> result;
    bool finished = false;
    whenRegistered(creator, type, &loop, [&](std::optional<RegisteredProcess> p) {
        result = std::move(p);
        finished = true;
        loop.quit();
    }, polling);
    // done may already have run inside whenRegistered. A quit before exec has no effect, so
    // starting the loop then would wait for ever.
    if (!finished) loop.exec();
    return result;
}

}  // namespace messaging
