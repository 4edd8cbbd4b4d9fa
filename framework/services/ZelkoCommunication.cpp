/*
 * Carries one text request from one application to another through a property list on disk and an
 * event without parameters. When sending, the do... methods build a dictionary and end in doAE,
 * which looks up the receiver, writes the file, then signals the running application or launches
 * it first. When receiving, the getters open the file afresh on each call, while loadPlist keeps a
 * copy in cDic_; deletePlist comes last, since it drops both. Both sides take the file's place
 * from getCacheFileName and give up when that is empty.
 */
#include "framework/services/ZelkoCommunication.h"

#include "framework/services/QkcFiles.h"
#include "framework/services/QkcProcess.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"

#include "platform/FileAccess.h"
#include "platform/Paths.h"
#include "platform/messaging/EventPort.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

ZelkoCommunication* gZelkoCommunication = nullptr;

namespace {

struct ReceiverRow {
    const char* code;
    OSType medical;
    OSType general;
    ZELKO_APPLET applet;
};

// CVT and WCL both lead to 'zTL7' and ZELKO_APPLET_ZEC in either edition, so only the "Reciever"
// entry in the file tells that application which of the two was meant.
constexpr ReceiverRow kReceivers[] = {
    {NaviAppName, qkcFourCC("mZM8"), qkcFourCC("zZM8"), ZELKO_APPLET_ZM},
    {TEAppName, qkcFourCC("mTE8"), qkcFourCC("zTE8"), ZELKO_APPLET_TE},
    {CVTAppName, qkcFourCC("zTL7"), qkcFourCC("zTL7"), ZELKO_APPLET_ZEC},
    {WCLAppName, qkcFourCC("zTL7"), qkcFourCC("zTL7"), ZELKO_APPLET_ZEC},
    {TMAAppName, qkcFourCC("mTM8"), qkcFourCC("zTM8"), ZELKO_APPLET_TMA},
    {GRAppName, qkcFourCC("mGR8"), qkcFourCC("zGR8"), ZELKO_APPLET_GR},
};

void sendSignal(const ProcessSerialNumber& psn) {
    qkcSetFront(psn);
    const messaging::AppleEvent event{kZelkoEventClass, kZelkoSignalEvent, {}};
    // A receiver that went away meanwhile finds the request when it next starts.
    messaging::sendAppleEvent(psn.pid(), event, messaging::SendMode::NoReply);
}

// The request holds what the user selected: readable by this user only.
void writeRequest(const QString& file, const platform::PlistValue& request) {
    platform::writePlistFile(file.toStdString(), request, platform::FileAccess::Private);
}

}  // namespace

// The match is exact and case-sensitive. "ZXte" gives 'mTE8' for the medical edition and 'zTE8'
// for any other; an unknown code gives nullopt, on which doAE writes nothing.
std::optional<ZelkoReceiver> zelkoReceiver(const QString& code, ZELKO_TYPE edition) {
    for (const auto& r : kReceivers)
        if (code == QLatin1String(r.code))
            return ZelkoReceiver{edition == ZELKO_TYPE_MEDICAL ? r.medical : r.general, r.applet};
    return std::nullopt;
}

// Asks the common module when the process has one, else searches directly; any status but
// kQkcNoErr counts as not running.
std::optional<ProcessSerialNumber> zelkoRunningApplication(OSType creator) {
    ProcessSerialNumber psn;
    const OSStatus status = gZelkoCommonModule ? gZelkoCommonModule->getPSN2Creator(creator, kQkcApplicationType, psn)
                                               : qkcGetPSN2(creator, kQkcApplicationType, psn);
    if (status != kQkcNoErr) return std::nullopt;
    return psn;
}

bool zelkoLaunchApplet(ZELKO_APPLET applet) {
    if (!gZelkoPath) return false;
    const QString path = zelkoPathGetAppleyPath(applet);
    if (path.isEmpty()) return false;
    const QString application = QString::fromStdString(platform::resolveInstallPath(path.toStdString()).string());
    QkcFileSpec spec;
    // qkcCFStringToFSSpec has to come first, as it fills the spec that the launch uses; the &&
    // skips the launch when it fails.
    return qkcCFStringToFSSpec(application, spec) && LaunchTargetApplication(spec, true) == kQkcNoErr;
}

ZelkoCommunication::ZelkoCommunication() = default;
ZelkoCommunication::~ZelkoCommunication() = default;

void ZelkoCommunication::doConvert(const QString& data, const QString& sender) { request(CVTAppName, data, sender); }
void ZelkoCommunication::doCitySearch(const QString& data, const QString& sender) { request(WCLAppName, data, sender); }
void ZelkoCommunication::doCallNavi(const QString& data, const QString& sender) { request(NaviAppName, data, sender); }
void ZelkoCommunication::doCallTMA(const QString& data, const QString& sender) { request(TMAAppName, data, sender); }
void ZelkoCommunication::doCallGR(const QString& data, const QString& sender) { request(GRAppName, data, sender); }

// The dictionary can be a local: doAE writes it out before returning, and the callback it may
// leave behind captures nothing.
void ZelkoCommunication::request(const char* receiver, const QString& data, const QString& sender) {
    platform::PlistValue dict;
    dict[KeyNameReciever] = receiver;
    dict[KeyNameSender] = sender.toStdString();
    dict[KeyNameData] = data.toStdString();
    doAE(&dict);
}

void ZelkoCommunication::doAE(const platform::PlistValue* request) {
    if (!request || !request->isDict()) return;
    const QString file = getCacheFileName();
    if (file.isEmpty()) return;
    const auto code = request->stringAt(KeyNameReciever);
    const auto receiver = code ? zelkoReceiver(QString::fromStdString(*code), zelkoType()) : std::nullopt;
    if (!receiver) return;  // nobody would ever read it
    try {
        // Written before any signal or launch, because the receiver takes the request from this
        // file. If writing fails, nobody is signalled.
        writeRequest(file, *request);
    } catch (const platform::PlistError&) {
        return;
    }
    if (const auto psn = zelkoRunningApplication(receiver->creator)) {
        sendSignal(*psn);
        return;
    }
    if (!zelkoLaunchApplet(receiver->applet)) return;
    // The launched application can take a while; look for it on the event loop rather than
    // holding up the user interface.
    messaging::whenRegistered(receiver->creator, kQkcApplicationType, &pending_,
                              [](std::optional<messaging::RegisteredProcess> launched) {
                                  if (launched) sendSignal(ProcessSerialNumber::forPid(launched->pid));
                              });
}

// No file name, an unreadable file, a plist that is no dictionary and a missing key all end as
// nullopt, which the public getters turn into a null string.
std::optional<QString> ZelkoCommunication::readValue(const char* key) const {
    const QString file = getCacheFileName();
    if (file.isEmpty()) return std::nullopt;
    const auto plist = platform::tryReadPlistFile(file.toStdString());
    if (!plist || !plist->isDict()) return std::nullopt;
    const auto value = plist->stringAt(key);
    return value ? std::optional<QString>(QString::fromStdString(*value)) : std::nullopt;
}

// A failed load returns false and leaves an earlier cDic_ in place, so test the result before
// using cDic().
bool ZelkoCommunication::loadPlist() {
    const QString file = getCacheFileName();
    if (file.isEmpty()) return false;
    auto plist = platform::tryReadPlistFile(file.toStdString());
    if (!plist || !plist->isDict()) return false;
    cDic_ = std::move(*plist);
    return true;
}

QString ZelkoCommunication::reciever() const { return readValue(KeyNameReciever).value_or(QString()); }
QString ZelkoCommunication::sender() const { return readValue(KeyNameSender).value_or(QString()); }
QString ZelkoCommunication::param(const QString&) const { return readValue(KeyNameData).value_or(QString()); }

void ZelkoCommunication::deletePlist() {
    const QString file = getCacheFileName();
    if (file.isEmpty()) return;
    // Unlike the readers, this accepts a plist of any kind, so one that is no dictionary is
    // removed too. When the file cannot be read, cDic_ is kept as well.
    const auto plist = platform::tryReadPlistFile(file.toStdString());
    if (!plist) return;
    cDic_.reset();
    std::error_code ec;
    std::filesystem::remove(file.toStdString(), ec);
}

QString ZelkoCommunication::checkParam(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("NO") : trimmed;
}

QString ZelkoCommunication::getCacheFileName() const {
    if (gZelkoCommonModule) {
        // With a common module but no cache folder the name is empty; there is no fallback to the
        // runtime folder, whose file has another name.
        const QString folder = gZelkoPath ? zelkoPathCacheFolderURL() : QString();
        return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(cacheFileName);
    }
    try {
        return QString::fromStdString((platform::runtimeDirectory() / tmpCacheFileName).string());
    } catch (const std::system_error&) {
        return {};
    }
}
