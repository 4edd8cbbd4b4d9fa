/*
 * Turns calls on the editor's records into event exchanges with a separate process, addressed by
 * the pid in psnUserEtoJ. The public operations pack their parameters, pass through send(), which
 * lets an event out only in state Ready, and then check the reply's types before using it. start()
 * and a polling timer move the state from Down or Failed through Starting to Ready or Failed.
 * readEtoJData() fills one of five shared record buffers and addEtoJData() sends the buffer chosen
 * by currentTag, so both tag and buffer must be set before adding.
 */
#include "apps/vizuzuruz/core/UDEModuleClient.h"

#include "apps/vizuzuruz/core/UDEItemE.h"
#include "framework/protocols/EJModuleEvents.h"

#include "framework/services/QkcFiles.h"
#include "framework/services/QkcProcess.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QFileInfo>

#include <algorithm>

namespace vizuzuruz {

using namespace ejevents;
using messaging::AppleEvent;
using messaging::Descriptor;

// The buffers start zero-filled at full length, so a record sent before anything was read is blank
// rather than empty.
UDEModuleClient::UDEModuleClient()
    : user35Noun(ejrecord::noun::kSize, '\0'), user35Verb(ejrecord::verb::kSize, '\0'),
      user35Adj(ejrecord::adj::kSize, '\0'), user35Adv(ejrecord::adv::kSize, '\0'),
      user35Prepos(ejrecord::prepos::kSize, '\0') {}

// The new state is stored before the callback runs, so the callback reads it from state(). It runs
// inside the caller, which can be send() or start(), and setting the same state again is silent.
void UDEModuleClient::setState(State state) {
    if (state_ == state) return;
    state_ = state;
    if (stateChanged) stateChanged();
}

// The look timer is stopped first, or a launch still pending could replace this pid later. A pid
// of 0 means no module and gives Down.
void UDEModuleClient::setModuleProcess(pid_t pid) {
    if (look_) look_->stop();
    psnUserEtoJ = ProcessSerialNumber::forPid(pid);
    setState(pid ? State::Ready : State::Down);
}

// psnUserEtoJ changes only when a module is found. With a creator code the answer is final: the
// search by name below is used only for a module without one.
bool UDEModuleClient::findRunning() {
    // The module of this session: the one registered here under its creator code.
    if (moduleCreator_) {
        if (const auto found = messaging::ProcessRegistry::find(moduleCreator_)) {
            psnUserEtoJ = ProcessSerialNumber::forPid(found->pid);
            return true;
        }
        return false;
    }
    // A name match alone is not enough: the process must also be in the registry, so one that is
    // running but not yet registered does not count as found.
    ProcessSerialNumber psn;
    if (!ZelkoCommonModule::targetApplicationName(QFileInfo(modulePath_).fileName(), psn) ||
        !messaging::ProcessRegistry::lookup(psn.pid()))
        return false;
    psnUserEtoJ = psn;
    return true;
}

// True means only that the launch was accepted; whether the module has come up is learned from
// findRunning().
bool UDEModuleClient::launch() {
    QkcFileSpec spec;
    return qkcCFStringToFSSpec(modulePath_, spec) && LaunchTargetApplication(spec, false) == kQkcNoErr;
}

// Goes on only from Down or Failed, so a failed start can be tried again. The state may already be
// Ready on return, when a running module was found, and send() therefore checks it a second time.
void UDEModuleClient::start() {
    if (state_ == State::Starting || state_ == State::Ready) return;
    psnUserEtoJ = {};
    // A new module has no dictionary chosen: the next opening names it again.
    currentDict.reset();
    const QString registered = zelkoPathUserEtoJEngine();
    if (registered.isEmpty()) return setState(State::Failed);
    modulePath_ = QString::fromStdString(platform::resolveInstallPath(registered.toStdString()).string());
    moduleCreator_ = 0;
    const auto info = platform::tryReadPlistFile((modulePath_ + QStringLiteral("/Contents/Info.plist")).toStdString());
    // A missing or unreadable signature leaves 0, which makes findRunning() search by the bundle's
    // file name.
    if (info && info->isDict())
        moduleCreator_ = messaging::fourCCFromText(QString::fromStdString(info->stringAt("CFBundleSignature").value_or("")))
                             .value_or(0);
    if (findRunning()) return setState(State::Ready);
    if (!launch()) return setState(State::Failed);
    relaunches_ = 0;
    // Looked for often, so that the editor uses it as soon as it answers, for as long as a
    // launch is waited for anywhere in the suite.
    const messaging::LaunchPolling polling = messaging::launchPolling();
    // At least one interval is allowed even if the look count is 0. An interval of 200 ms with 50
    // looks, for example, gives 10 s.
    startDeadline_ = std::chrono::steady_clock::now() + polling.interval * std::max(polling.looks, 1);
    // One timer is made and reused by later starts, so the slot is connected once. It is a member,
    // so it ends together with the captured this.
    if (!look_) {
        look_ = std::make_unique<QTimer>();
        QObject::connect(look_.get(), &QTimer::timeout, [this] { lookForModule(); });
    }
    look_->start(lookInterval);
    setState(State::Starting);
}

// The module is looked for before the deadline is checked, so one that appears at the last moment
// is still accepted.
void UDEModuleClient::lookForModule() {
    if (findRunning()) {
        look_->stop();
        setState(State::Ready);
        return;
    }
    if (std::chrono::steady_clock::now() >= startDeadline_) {
        look_->stop();
        psnUserEtoJ = {};
        setState(State::Failed);
        return;
    }
    // One that ended before it answered is launched again, a few times at most.
    ProcessSerialNumber psn;
    // Only a process that is no longer found by name is relaunched, at most twice after the first
    // launch. The deadline stays as it was.
    if (relaunches_ < 2 && !ZelkoCommonModule::targetApplicationName(QFileInfo(modulePath_).fileName(), psn)) {
        ++relaunches_;
        launch();
    }
}

// Unknown codes fall to the noun record, so a reference can be returned for any code.
QByteArray& UDEModuleClient::recordOf(int code) {
    switch (code) {
    case ejrecord::kVerb: return user35Verb;
    case ejrecord::kAdjective:
    case ejrecord::kPrePhrase: return user35Adj;
    case ejrecord::kAdverb:
    case ejrecord::kConjunctive: return user35Adv;
    case ejrecord::kPreposition: return user35Prepos;
    default: return user35Noun;
    }
}

// An event asked for while the module is starting is dropped, not queued: the caller gets
// kModuleStarting and must ask again.
int UDEModuleClient::send(messaging::FourCC id, const AppleEvent& event, AppleEvent* reply) {
    if (state_ != State::Ready) {
        start();
        if (state_ != State::Ready)
            return lastStatus = state_ == State::Starting ? kModuleStarting : messaging::kProcessNotFound;
    }
    lastStatus = sendOnce(id, event, reply);
    const int status = lastStatus;
    // Killed, crashed or never started: the user's next step must not go nowhere. A module
    // that still runs is only not listening yet: it is left to come up.
    const pid_t pid = static_cast<pid_t>(psnUserEtoJ.lowLongOfPSN);
    // Both conditions are needed: a timeout from a living process is returned as it is, without a
    // restart.
    const bool gone = (status == messaging::kProcessNotFound || status == messaging::kConnectionInvalid) &&
                      (pid == 0 || !messaging::ProcessRegistry::processStartTime(pid));
    if (!gone) return status;
    // Copied now because start() clears currentDict. The state must also leave Ready first, or
    // start() would return at once.
    const std::optional<QString> dictionary = currentDict;
    setState(State::Down);
    start();
    if (state_ != State::Ready) return lastStatus = state_ == State::Starting ? kModuleStarting : status;
    // Another module answers already: it is given the dictionary the one that ended had.
    if (dictionary && id != kOpen) {
        // If the dictionary cannot be reopened, the event is withheld, since it would reach a
        // module without that dictionary; the first failure is returned.
        AppleEvent open;
        open.setParam(kKeyShor, Descriptor::text(dictionary->toUtf8()));
        if (sendOnce(kOpen, open, nullptr) != messaging::kNoErr) return lastStatus = status;
        currentDict = dictionary;
    }
    return lastStatus = sendOnce(id, event, reply);
}

// Class and id are set on a copy, which leaves the caller's event unchanged for send() to use
// again after a restart.
int UDEModuleClient::sendOnce(messaging::FourCC id, const AppleEvent& event, AppleEvent* reply) {
    if (psnUserEtoJ.lowLongOfPSN == 0) return messaging::kProcessNotFound;
    AppleEvent e = event;
    e.eventClass = kClass;
    e.eventID = id;
    AppleEvent r;
    const int status = messaging::sendAppleEvent(static_cast<pid_t>(psnUserEtoJ.lowLongOfPSN), e,
                                                 messaging::SendMode::WaitReply, timeoutMs, &r);
    if (reply) *reply = r;
    return status;
}

bool UDEModuleClient::openUserDict(const QString& path) {
    if (currentDict && *currentDict == path) return true;
    AppleEvent e;
    e.setParam(kKeyShor, Descriptor::text(path.toUtf8()));
    if (send(kOpen, e, nullptr) != messaging::kNoErr) {
        // Forgotten, so that opening it again tries again.
        currentDict.reset();
        return false;
    }
    currentDict = path;
    return true;
}

// Failure, a reply of another type and a negative count all give 0, so 0 does not prove that the
// dictionary is empty.
int UDEModuleClient::numberUser() {
    AppleEvent reply;
    if (send(kCount, {}, &reply) != messaging::kNoErr) return 0;
    const Descriptor* d = reply.param(messaging::keyDirectObject);
    return d && d->type() == messaging::typeLong ? std::max(0, d->toInteger().value_or(0)) : 0;
}

int UDEModuleClient::readEtoJData(int index) {
    AppleEvent e, reply;
    e.setParam(messaging::keyDirectObject, Descriptor::integer(index));
    if (send(kRead, e, &reply) != messaging::kNoErr) return -1;
    const Descriptor* list = reply.param(messaging::keyDirectObject);
    if (!list || list->type() != messaging::typeList) return -1;
    int code = -1;
    // The code must come before the data in the list, because it selects the buffer and its
    // length; data met earlier is passed over.
    for (const Descriptor& item : list->items()) {
        if (auto s = toShort(item)) {
            code = *s;
        } else if (item.type() == kTypeAny && code >= 0 && code <= 6) {
            // A short record is zero-filled, a long one cut to its kind's length.
            QByteArray& record = recordOf(code);
            record = item.bytes().left(ejrecord::sizeOf(code));
            record.append(QByteArray(ejrecord::sizeOf(code) - record.size(), '\0'));
        }
    }
    return code;
}

short UDEModuleClient::addEtoJData(int loc) {
    AppleEvent e;
    e.setParam(kKeyLoc, Descriptor::integer(loc));
    e.setParam(kKeyPos, Descriptor::integer(currentTag));
    e.setParam(kKeyData, Descriptor::text(recordOf(currentTag).left(ejrecord::sizeOf(currentTag))));
    return send(kWrite, e, nullptr) == messaging::kNoErr ? 0 : -1;
}

// The result is the module's own short, unlike addEtoJData(), which reports only whether the
// exchange succeeded.
short UDEModuleClient::removeEtoJData(int loc) {
    AppleEvent e, reply;
    e.setParam(kKeyLoc, Descriptor::integer(loc));
    if (send(kDelete, e, &reply) != messaging::kNoErr) return -1;
    const Descriptor* d = reply.param(messaging::keyDirectObject);
    return d ? toShort(*d).value_or(-1) : -1;
}

std::optional<UDEModuleClient::Candidates> UDEModuleClient::candidates(messaging::FourCC id, const QString& translation) {
    AppleEvent e, reply;
    e.setParam(kKeyShor, Descriptor::text(ejToSjis(translation)));
    if (send(id, e, &reply) != messaging::kNoErr) return std::nullopt;
    const Descriptor* list = reply.param(messaging::keyDirectObject);
    if (!list || list->type() != messaging::typeList) return std::nullopt;
    Candidates c;
    // Items are told apart by type, so count and block may come in either order.
    for (const Descriptor& item : list->items()) {
        if (item.type() == messaging::typeLong)
            c.count = item.toInteger().value_or(0);
        else if (item.type() == kTypeAny)
            c.block = item.bytes().left(ejrecord::kCandidateBlock);
    }
    // A count without its block, or one past it, takes only the slots that came.
    c.count = std::clamp(c.count, 0, std::min<int>(ejrecord::kMaxCandidates, c.block.size() / ejrecord::kCandidateSlot));
    // A count of 5 with a block of three whole slots becomes 3; a partial slot at the end is not
    // counted.
    return c;
}

// The callback keeps this client and the pane by reference, so both must exist whenever it is
// called. The pane's type, not the note's name, selects the question; other panes get no answer.
void UDEModuleClient::bindCandidates(UDEItemEBase& pane) {
    // The adjective's and the prepositional phrase's notes ask the same question.
    pane.noteTranslation = [this, &pane](const char*, const QString& translation) {
        if (auto* verb = dynamic_cast<UDEItemEVerb*>(&pane)) {
            if (auto c = eVerbKakokei(translation)) verb->setYakuKakokei(c->count, c->block.constData(), int(c->block.size()));
        } else if (auto* adj = dynamic_cast<UDEItemEAdjective*>(&pane)) {
            if (auto c = eAdjYakugo(translation)) adj->setYakuDoushi(c->count, c->block.constData(), int(c->block.size()));
        }
    };
}

std::optional<UDEModuleClient::Candidates> UDEModuleClient::eVerbKakokei(const QString& t) { return candidates(kVerbPast, t); }
std::optional<UDEModuleClient::Candidates> UDEModuleClient::eAdjYakugo(const QString& t) { return candidates(kAdjBase, t); }

}  // namespace vizuzuruz
