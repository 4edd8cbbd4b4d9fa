#include "apps/ruvarodevuzi/core/ZETextServer.h"

#include "framework/protocols/TextServerEvents.h"

#include "framework/services/QkcFiles.h"
#include "framework/services/QkcProcess.h"
#include "platform/Paths.h"
#include "platform/appkit/AppLifecycle.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"

namespace {

bool processRuns(const ProcessSerialNumber& psn) {
    return !psn.isEndMarker() && psn.pid() > 0 && messaging::ProcessRegistry::lookup(psn.pid()).has_value();
}

}  // namespace

bool ZETextServer::quitUnlessUsed(pid_t self) {
    // Both editions' editors use the module; another one still running keeps it.
    for (const messaging::RegisteredProcess& process : messaging::ProcessRegistry::list())
        if (process.pid != self &&
            (process.creator == messaging::fourCC("mTE8") || process.creator == messaging::fourCC("zTE8")))
            return false;
    const auto module = messaging::ProcessRegistry::find(textserver::kCreator);
    if (!module) return false;
    const messaging::AppleEvent quit{appkit::kCoreEventClass, appkit::kQuitEvent, {}, 0};
    return messaging::sendAppleEvent(module->pid, quit, messaging::SendMode::NoReply) == messaging::kNoErr;
}

ZETextServer& ZETextServer::shared() {
    static ZETextServer server;
    return server;
}

void ZETextServer::setPath(const QString& path) {
    std::lock_guard lock(mutex_);
    path_ = path;
}

QString ZETextServer::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

ProcessSerialNumber ZETextServer::psn() const {
    std::lock_guard lock(mutex_);
    return psn_;
}

std::optional<messaging::RegisteredProcess> ZETextServer::waitForLaunch() {
    const messaging::LaunchPolling polling = messaging::launchPolling();
    for (int look = 1;; ++look) {
        if (auto found = messaging::ProcessRegistry::find(textserver::kCreator)) return found;
        {
            std::lock_guard lock(mutex_);
            if (!launching_) return std::nullopt;
        }
        if (look >= polling.looks) return std::nullopt;
        messaging::pauseBetweenLooks(polling.interval);
    }
}

bool ZETextServer::ensureRunning(ProcessSerialNumber* psn) {
    std::unique_lock lock(mutex_);
    if (!processRuns(psn_)) {
        // The module is looked for by its code among this user's registered applications (a
        // process of the same name elsewhere is no module of ours), and launched when absent.
        if (const auto found = messaging::ProcessRegistry::find(textserver::kCreator)) {
            psn_ = ProcessSerialNumber::forPid(found->pid);
        } else if (launching_) {
            // A module launched a moment ago registers only once it has started: a second
            // launch now would start a second module.
            lock.unlock();
            const auto registered = waitForLaunch();
            lock.lock();
            if (registered) psn_ = ProcessSerialNumber::forPid(registered->pid);
        } else {
            QkcFileSpec spec;
            const QString application = QString::fromStdString(platform::resolveInstallPath(path_.toStdString()).string());
            if (path_.isEmpty() || !qkcCFStringToFSSpec(application, spec)) return false;
            launching_ = true;
            lock.unlock();
            const bool launched = LaunchTargetApplication(spec, false) == kQkcNoErr;
            // A module that does not show up within the polling keeps the old number: the
            // request to it then fails.
            std::optional<messaging::RegisteredProcess> registered;
            if (launched) registered = messaging::waitForRegistration(textserver::kCreator, messaging::typeApplication);
            lock.lock();
            launching_ = false;
            if (!launched) return false;
            if (registered) psn_ = ProcessSerialNumber::forPid(registered->pid);
        }
    }
    if (psn) *psn = psn_;
    return true;
}
