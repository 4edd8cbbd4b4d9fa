#include "apps/ruvarodevuzi/core/ZETextServer.h"

#include "apps/ruvarodevuzi/core/TextServerEvents.h"

#include "framework/services/QkcFiles.h"
#include "framework/services/QkcProcess.h"
#include "platform/Paths.h"
#include "platform/messaging/ProcessRegistry.h"

namespace {

bool processRuns(const ProcessSerialNumber& psn) {
    return !psn.isEndMarker() && psn.pid() > 0 && messaging::ProcessRegistry::lookup(psn.pid()).has_value();
}

}  // namespace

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

bool ZETextServer::ensureRunning(ProcessSerialNumber* psn) {
    std::lock_guard lock(mutex_);
    if (!processRuns(psn_)) {
        // The module is looked for by its code among this user's registered applications (a
        // process of the same name elsewhere is no module of ours), and launched when absent.
        if (const auto found = messaging::ProcessRegistry::find(textserver::kCreator)) {
            psn_ = ProcessSerialNumber::forPid(found->pid);
        } else {
            QkcFileSpec spec;
            const QString application = QString::fromStdString(platform::resolveInstallPath(path_.toStdString()).string());
            if (path_.isEmpty() || !qkcCFStringToFSSpec(application, spec) || LaunchTargetApplication(spec, false) != kQkcNoErr)
                return false;
            // A module that does not show up within the polling keeps the old number: the
            // request to it then fails.
            if (const auto registered = messaging::waitForRegistration(textserver::kCreator, messaging::typeApplication))
                psn_ = ProcessSerialNumber::forPid(registered->pid);
        }
    }
    if (psn) *psn = psn_;
    return true;
}
