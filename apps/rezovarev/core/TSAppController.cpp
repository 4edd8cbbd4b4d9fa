// Start-up, the locks and the request handlers of the translation server. The engine runs
// behind the requests are in TSEngineRuns.cpp.
#include "apps/rezovarev/core/TSAppController.h"
#include "apps/rezovarev/core/TSCacheFiles.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"

#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/messaging/BusyRetry.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

using messaging::AppleEvent;
using messaging::Descriptor;
using messaging::keyDirectObject;

namespace {

// The status goes in the direct object as a bare integer, the reply form of the file, lock and
// query requests.
void replyStatus(AppleEvent& reply, int status) { reply.setParam(keyDirectObject, Descriptor::integer(status)); }

// Requests that return text answer with a pair of status and text. A refusal keeps that shape as 0
// and an empty text, so the sender can unpack it like a success.
void replyEmptyList(AppleEvent& reply) {
    reply.setParam(keyDirectObject, Descriptor::list({Descriptor::integer(0), Descriptor::text({})}));
}

// A refusal for a lock or a run in progress: status 0 as ever, marked so that the sender can
// tell it from a request that cannot succeed and try again later.
void replyBusyStatus(AppleEvent& reply) {
    replyStatus(reply, 0);
    messaging::markBusy(reply);
}
void replyBusyList(AppleEvent& reply) {
    replyEmptyList(reply);
    messaging::markBusy(reply);
}

void logCatch(const char* id) { qInfo("catch '%s'", id); }

}  // namespace

// The order matters: the path module is initialised and given its default path before the style
// module is pointed at folders that the path functions return.
TSAppController::TSAppController(const TSResources& resources) : resources_(resources) {
    zelkoPathInitialize();
    zelkoPathLoadDictAndHelper(resources.defaultPath);
    zelkoStyleInitialize();
    zelkoStyleSetTStyleUrl(zelkoPathTranslationStylePathURL());
    zelkoStyleSetTechDictUrl(zelkoPathTechnicalDicEngFolderURL(), zelkoPathTechnicalDicJpnFolderURL());
    zelkoStyleSetUserDictUrl(zelkoPathUserDicFolderURL());
    entityArray_ = ZelkoCommonModule::readEntityTable(resources.entityPlist);
}

// Shuts the modules down in the reverse order of the constructor, the style module before the path
// module it took its folders from.
TSAppController::~TSAppController() {
    zelkoStyleTerminate();
    zelkoPathTerminate();
}

// Settles the paths that the engine runs use, then the style. The progress panel stays allowed
// unless the settings file can be read and holds a boolean "ProgressPanel", so a missing or
// unreadable file leaves it on.
void TSAppController::applicationDidFinishLaunching() {
    flagProgressPanel = true;
    if (!resources_.settingsPlist.isEmpty()) {
        if (const auto settings = platform::tryReadPlistFile(resources_.settingsPlist.toStdString()))
            if (const auto allowed = settings->booleanAt("ProgressPanel")) flagProgressPanel = *allowed;
    }

    cachePath_ = zelkoPathCacheFolderURL();
    // The empty test comes first so that mkpath is tried only on a real path. The source and
    // result paths below are built from cachePath_, so the fallback has to be settled before them.
    if (cachePath_.isEmpty() || !QDir().mkpath(cachePath_)) cachePath_ = privateFallbackFolder();
    sourcePath_ = cachePath_ + QStringLiteral("/SourceFileTS.txt");
    resultPath_ = cachePath_ + QStringLiteral("/ResultFileTS.plist");
    ejEnginePath_ = zelkoPathTextEtoJEngine();
    jeEnginePath_ = zelkoPathTextJtoEEngine();
    dictPath_ = QStringLiteral("%1/ZP.plist").arg(zelkoPathPreferencesFolderURL());
    qInfo("%s", qUtf8Printable(dictPath_));
    qInfo("%s", qUtf8Printable(QStringLiteral("%1.plist").arg(zelkoPathTranslationStylePathURL())));
    chooseStyle();
}

// Picks the user's style file when it reads as a dictionary with a "Style" array and a "Selection"
// dictionary, and the installed one otherwise. styleFallback_ becomes true only for a damaged user
// file; a user file that is simply absent also leads to the installed path, but without the flag
// or the warning.
void TSAppController::chooseStyle() {
    const QString user = zelkoPathTranslationStylePathURL();
    const QString userPlist = QStringLiteral("%1.plist").arg(user);
    const QString installed = zelkoStyleBaseURL();
    bool damaged = false;
    // exists() follows links and is false for a dangling one. The isSymLink test makes such a link
    // count as damaged instead of absent.
    if (QFileInfo::exists(userPlist) || QFileInfo(userPlist).isSymLink()) {
        const auto plist = platform::tryReadPlistFile(userPlist.toStdString());
        damaged = !plist || !plist->isDict() || !plist->arrayAt("Style") || !plist->dictAt("Selection");
        if (!damaged) {
            styleFallback_ = false;
            stylePath_ = userPlist;
            zelkoStyleSetTStyleUrl(user);
            return;
        }
    }
    styleFallback_ = damaged;
    stylePath_ = QStringLiteral("%1.plist").arg(installed);
    // The style check reads the same file as the run.
    zelkoStyleSetTStyleUrl(damaged ? installed : user);
    if (damaged)
        qWarning("Style file %s is damaged: translating with the installed style %s", qUtf8Printable(userPlist),
                 qUtf8Printable(stylePath_));
}

// Where the engine files go when the cache folder cannot be made: a folder only this user can
// reach, never fixed names in the shared temporary folder.
QString TSAppController::privateFallbackFolder() {
    // A throw from runtimeDirectory, a failed mkpath or a failed permission change all end at the
    // home folder below. The folder is returned only once its permissions are narrowed to the
    // owner.
    try {
        const QString folder = QString::fromStdString((platform::runtimeDirectory() / "Rezovarev").string());
        if (QDir().mkpath(folder) && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return folder;
    } catch (const std::exception&) {
    }
    return QDir::homePath();
}

QString TSAppController::utf16CopyPath() const { return cachePath_ + QStringLiteral("/ejdata.txt"); }

// ---- senders ---------------------------------------------------------------------------------

std::optional<TSProcess> TSAppController::senderProcess(const AppleEvent& event) {
    if (event.senderPid <= 0) return std::nullopt;
    const auto started = messaging::ProcessRegistry::processStartTime(event.senderPid);
    if (!started) return std::nullopt;
    return TSProcess{event.senderPid, *started};
}

// An unidentified sender or a null holder never matches, so two unknown processes are not taken
// for the same one.
bool TSAppController::isSameSender(const AppleEvent& event, const TSProcess& holder) {
    const auto sender = senderProcess(event);
    return sender && !holder.isNull() && *sender == holder;
}

// Tells whether the holder still runs. If pid 500 was recorded with one start time and now reports
// another, the holder has ended and its pid was reused, so the result is false.
bool TSAppController::checkPSN(const TSProcess& holder) {
    if (holder.isNull()) return false;
    const auto started = messaging::ProcessRegistry::processStartTime(holder.pid);
    return started && *started == holder.started;
}

// Asking also cleans up: a lock whose holder has ended is released here, and the call returns
// false. Use this instead of reading mOfficeLock wherever a dead client's lock must not block
// others.
bool TSAppController::officeLockHeld() {
    if (mOfficeLock && !checkPSN(mOfficePSN)) {
        mOfficeLock = false;
        mOfficePSN = {};
        qInfo("Set Unlock (svOS holder gone)");
    }
    return mOfficeLock;
}

// The same clean-up for the application lock, with its own flag and holder.
bool TSAppController::applicationLockHeld() {
    if (mApplicationLock && !checkPSN(mAppLockPSN)) {
        mApplicationLock = false;
        mAppLockPSN = {};
        qInfo("Set Unlock (svOL holder gone)");
    }
    return mApplicationLock;
}

// Prefers the direct object and otherwise accepts a sole parameter under any key. With no
// parameters, or several and no direct object, the result is null. The pointer refers into the
// event and is valid only as long as the event is.
const Descriptor* TSAppController::requestPayload(const AppleEvent& event) {
    if (const Descriptor* direct = event.param(keyDirectObject)) return direct;
    return event.params.size() == 1 ? &event.params.begin()->second : nullptr;
}

// ---- direct translation ----------------------------------------------------------------------

void TSAppController::appleEventDirect(const AppleEvent& event, AppleEvent& reply, int direction, int code,
                                       const char* logFormat) {
    // Without a payload the reply is the empty list, not marked busy, since sending the same
    // request again would not help.
    const Descriptor* parameter = requestPayload(event);
    if (!parameter) {
        replyEmptyList(reply);
        return;
    }
    const QByteArray payload = parameter->bytes();
    qInfo(logFormat, int(payload.size()));
    if (!loadTSM(event)) {
        replyEmptyList(reply);
        return;
    }
    // The counters restart for each request, so that progress does not continue from the previous
    // run.
    mProgressLine = 0;
    mTotalLine = 0;
    // Direction 0 means the text itself decides, read in the encoding given by code. A fixed
    // direction skips the judgement.
    if (direction == 0) direction = judgeTextEorJ(payload, code);
    translateDirect(direction, payload, code, reply, QStringLiteral("ZM"));
}

// Each format is handed to qInfo with exactly one int, the payload size, so it must keep a single
// %d.
static constexpr const char* kAutoLog = "appleEventAuto data size -> %d";
static constexpr const char* kEtoJLog = "appleEventEtoJ data size -> %d";
static constexpr const char* kJtoELog = "appleEventJtoE data size -> %d";

// This handler and the next two take Shift_JIS payloads and differ only in direction: judged from
// the text, English to Japanese, and Japanese to English.
void TSAppController::handleAppleEventsBA(const AppleEvent& e, AppleEvent& r) {
    logCatch("svBA");
    appleEventDirect(e, r, 0, kTSShiftJIS, kAutoLog);
}
void TSAppController::handleAppleEventsBE(const AppleEvent& e, AppleEvent& r) {
    logCatch("svBE");
    appleEventDirect(e, r, kTSEnglishToJapanese, kTSShiftJIS, kEtoJLog);
}
void TSAppController::handleAppleEventsBJ(const AppleEvent& e, AppleEvent& r) {
    logCatch("svBJ");
    appleEventDirect(e, r, kTSJapaneseToEnglish, kTSShiftJIS, kJtoELog);
}
// The same three directions for UTF-16 payloads. The code also reaches judgeTextEorJ, so a wrong
// one would have the bytes judged in the wrong encoding.
void TSAppController::handleAppleEventsUA(const AppleEvent& e, AppleEvent& r) {
    logCatch("svUA");
    appleEventDirect(e, r, 0, kTSUTF16, kAutoLog);
}
void TSAppController::handleAppleEventsUE(const AppleEvent& e, AppleEvent& r) {
    logCatch("svUE");
    appleEventDirect(e, r, kTSEnglishToJapanese, kTSUTF16, kEtoJLog);
}
void TSAppController::handleAppleEventsUJ(const AppleEvent& e, AppleEvent& r) {
    logCatch("svUJ");
    appleEventDirect(e, r, kTSJapaneseToEnglish, kTSUTF16, kJtoELog);
}

// ---- the application lock's translations -----------------------------------------------------

void TSAppController::applicationTranslation(const AppleEvent& event, AppleEvent& reply, const char* id,
                                             int direction) {
    // Only the lock's holder gets past this test. For anyone else, applicationLockHeld first drops
    // a lock whose holder has ended, so that case gets the plain empty list instead of the busy
    // one.
    if (!mApplicationLock || !isSameSender(event, mAppLockPSN)) {
        // Another client's lock: busy; no lock at all: the sender never took it.
        if (applicationLockHeld()) replyBusyList(reply);
        else replyEmptyList(reply);
        return;
    }
    logCatch(id);
    appleEventDirect(event, reply, direction, kTSShiftJIS,
                     direction == 0 ? kAutoLog : direction == kTSEnglishToJapanese ? kEtoJLog : kJtoELog);
}

void TSAppController::handleAppleEventsTA(const AppleEvent& e, AppleEvent& r) { applicationTranslation(e, r, "svTA", 0); }
void TSAppController::handleAppleEventsTE(const AppleEvent& e, AppleEvent& r) {
    applicationTranslation(e, r, "svTE", kTSEnglishToJapanese);
}
void TSAppController::handleAppleEventsTJ(const AppleEvent& e, AppleEvent& r) {
    applicationTranslation(e, r, "svTJ", kTSJapaneseToEnglish);
}

// ---- files -----------------------------------------------------------------------------------

void TSAppController::translateFile(const AppleEvent& event, AppleEvent& reply, int direction) {
    // Refused during a run and also while the office lock is held, even if the sender holds it
    // itself; under that lock, files go through translateOfficeFile.
    if (mTranslateLock || officeLockHeld()) {
        replyBusyStatus(reply);
        return;
    }
    const auto name = cacheFileNameAlloc(event, 0);
    if (!name) {
        replyStatus(reply, 0);
        return;
    }
    // A file that can't be read leaves source empty of a value, not an empty array. It is logged
    // as size 0 and judged as empty text, but translateCache receives the missing value and can
    // tell the two apart.
    const auto source = rezovarev::readCacheFile(*name);
    qInfo("cache file size = %d", source ? int(source->size()) : 0);
    if (!loadTSM(event)) {
        replyStatus(reply, 0);
        return;
    }
    mProgressLine = 0;
    mTotalLine = 0;
    if (direction == 0) direction = judgeTextEorJ(source.value_or(QByteArray()), kTSShiftJIS);
    replyStatus(reply, translateCache(direction, source, *name, QStringLiteral("ZM")));
}

void TSAppController::handleAppleEventsCA(const AppleEvent& e, AppleEvent& r) {
    logCatch("svCA");
    translateFile(e, r, 0);
}
void TSAppController::handleAppleEventsCE(const AppleEvent& e, AppleEvent& r) {
    logCatch("svCE");
    translateFile(e, r, kTSEnglishToJapanese);
}
void TSAppController::handleAppleEventsCJ(const AppleEvent& e, AppleEvent& r) {
    logCatch("svCJ");
    translateFile(e, r, kTSJapaneseToEnglish);
}

// The office variant of translateFile: it requires the office lock instead of refusing because of
// it, converts entities in the text before translating, and always judges the direction from the
// converted text. officeType is passed on to choose the cache file name.
void TSAppController::translateOfficeFile(const AppleEvent& event, AppleEvent& reply, int officeType) {
    // Not marked busy, because waiting does not help a sender when no office lock is held.
    if (!officeLockHeld()) {
        qInfo("Other");
        replyStatus(reply, 0);
        return;
    }
    // A run in progress owns the source and result files.
    if (mTranslateLock) {
        replyBusyStatus(reply);
        return;
    }
    const auto name = cacheFileNameAlloc(event, officeType);
    if (!name) {
        qInfo("Unknown");
        replyStatus(reply, 0);
        return;
    }
    std::optional<QByteArray> converted;
    // Entities are replaced in decoded text, which is then encoded to Shift_JIS again. An
    // unreadable file or a null text leaves converted without a value.
    if (const auto bytes = rezovarev::readCacheFile(*name)) {
        const QString text = convertEntities(ZelkoCommonModule::sjisDataToNSString(*bytes));
        if (!text.isNull()) converted = sjisLossy(text);
    }
    qInfo("cache file size = %d", converted ? int(converted->size()) : 0);
    if (!loadTSM(event)) {
        replyStatus(reply, 0);
        return;
    }
    mProgressLine = 0;
    mTotalLine = 0;
    const int direction = judgeTextEorJ(converted.value_or(QByteArray()), kTSShiftJIS);
    replyStatus(reply, translateCache(direction, converted, *name, QStringLiteral("ADD")));
}

void TSAppController::handleAppleEventsOT(const AppleEvent& e, AppleEvent& r) {
    logCatch("svOT");
    translateOfficeFile(e, r, 0);
}
void TSAppController::handleAppleEventsET(const AppleEvent& e, AppleEvent& r) {
    logCatch("svET");
    translateOfficeFile(e, r, 2);
}

// ---- the office lock -------------------------------------------------------------------------

void TSAppController::handleAppleEventsOS(const AppleEvent& event, AppleEvent& reply) {
    // The holder may ask again and gets 1 once more. The lock is a flag, not a count, so a single
    // 'svOE' ends it however often it was taken.
    if (officeLockHeld() && !isSameSender(event, mOfficePSN)) {
        replyBusyStatus(reply);
        return;
    }
    takeLock(event, reply, mOfficeLock, mOfficePSN, "svOS");
}

// Shared by both locks; the caller has already checked that the lock may be taken. Flag and holder
// must be set together: with a null holder, checkPSN would be false and the next check would drop
// the lock. That is why a sender that can't be identified gets status 0 and no lock.
void TSAppController::takeLock(const AppleEvent& event, AppleEvent& reply, bool& lock, TSProcess& holder,
                               const char* id) {
    holder = {};
    const auto sender = senderProcess(event);
    if (!sender) {
        replyStatus(reply, 0);
        return;
    }
    holder = *sender;
    lock = true;
    qInfo("Set Lock (%s)", id);
    replyStatus(reply, 1);
}

// Replies 1 whether or not a lock was set, so releasing twice does no harm to the sender.
void TSAppController::handleAppleEventsOE(const AppleEvent&, AppleEvent& reply) {
    replyStatus(reply, 1);
    if (mOfficeLock) {
        mOfficeLock = false;
        mOfficePSN = {};
        qInfo("Set Unlock (svOE)");
    }
}

// ---- the application lock --------------------------------------------------------------------

void TSAppController::handleAppleEventsOL(const AppleEvent& event, AppleEvent& reply) {
    // Stricter than 'svOS': a run or either lock refuses the request, and the current holder
    // asking again is refused as busy too.
    if (applicationLockHeld() || mTranslateLock || officeLockHeld()) {
        replyBusyStatus(reply);
        return;
    }
    takeLock(event, reply, mApplicationLock, mAppLockPSN, "svOL");
}

// Acts only for the holder and leaves the reply untouched, so a sender can't learn from it whether
// anything was released. The plain flag is enough here, since a sender that matches the holder was
// just found running.
void TSAppController::handleAppleEventsOR(const AppleEvent& event, AppleEvent&) {
    if (mApplicationLock && isSameSender(event, mAppLockPSN)) {
        mApplicationLock = false;
        qInfo("Set Unlock (svOR)");
        mAppLockPSN = {};
    }
}

// ---- queries, log-only events, quit ----------------------------------------------------------

void TSAppController::handleAppleEventsBS(const AppleEvent&, AppleEvent& reply) {
    logCatch("svBS");
    replyStatus(reply, officeLockHeld() || mTranslateLock ? 1 : 0);
}

// Narrower than 'svBS': only a run in progress counts, not a lock.
void TSAppController::handleAppleEventsOB(const AppleEvent&, AppleEvent& reply) {
    logCatch("svOB");
    replyStatus(reply, mTranslateLock ? 1 : 0);
}

void TSAppController::handleAppleEventsLK(const AppleEvent&, AppleEvent&) { logCatch("svLK"); }
void TSAppController::handleAppleEventsRL(const AppleEvent&, AppleEvent&) { logCatch("svRL"); }

// Ignored during a run or while a live client holds either lock; nothing is remembered, so the
// sender has to ask again later. The reply is left empty in both cases.
void TSAppController::handleAppleEventsQT(const AppleEvent&, AppleEvent&) {
    logCatch("svQT");
    if (mTranslateLock || officeLockHeld() || applicationLockHeld()) return;
    if (quit_) quit_();
}

// ---- look-up ---------------------------------------------------------------------------------

void TSAppController::handleAppleEventsJS(const AppleEvent& event, AppleEvent& reply) {
    logCatch("svJS");
    // Kept in a variable so that the busy mark at the end rests on the same answer as the refusal,
    // even if the state changes in between.
    const bool busy = officeLockHeld() || mTranslateLock;
    int status = busy ? 0 : 1;
    QByteArray text;
    if (status == 1) {
        if (event.params.size() != 1) {
            status = 0;
        } else if (!loadTSM(event)) {
            // The sender's applet has no style: refused like any request (the alert is shown).
            status = 0;
        } else {
            // requestPayload can't return null here: the size test above leaves exactly one
            // parameter, which it returns whatever its key.
            const QByteArray query = requestPayload(event)->bytes();
            if (!zelkoStyleLoadTranslationStyleWithApp(ZELKO_APPLET_ZM)) {
                status = -1;
            } else if (!lookup(query, false, QStringLiteral("ZM"))) {
                status = -2;
            } else {
                text = allocLookupResult().value_or(QByteArray());
                status = successStatus();
            }
        }
    }
    // Text goes out only with one of the two success statuses, so a sender never gets text beside
    // a failure.
    if (status != 1 && status != kTSInstalledStyleStatus) text.clear();
    reply.setParam(keyDirectObject, Descriptor::list({Descriptor::integer(status), Descriptor::text(text)}));
    if (busy) messaging::markBusy(reply);
}

// ---- progress --------------------------------------------------------------------------------

void TSAppController::startByTranslate(int totalLines) {
    mTotalLine = totalLines;
    qInfo("Total line %d", totalLines);
    if (flagProgressPanel && mTotalLine > 1 && progressView_) progressView_->showProgress();
}

void TSAppController::pickerByTranslate() {
    // A call that arrives while another is still updating the view returns at once, and its line
    // is not counted.
    if (pickerBusy_) return;
    pickerBusy_ = true;
    ++mProgressLine;
    // With 3 of 8 lines done, the view gets 37.5 and the log shows 37, as the cast drops the
    // fraction. A total of 0 gives 0 instead of a division by zero.
    const double percent = mTotalLine != 0 ? mProgressLine * 100.0 / mTotalLine : 0.0;
    qInfo("%d %% progressed", int(percent));
    if (flagProgressPanel && mTotalLine > 1 && progressView_) progressView_->setProgress(percent);
    pickerBusy_ = false;
}

// Tests the same conditions as startByTranslate, so mTotalLine has to keep its value until this
// call; reset to 0 earlier, it would leave the panel showing.
void TSAppController::endByTranslate() {
    qInfo("Idle");
    if (flagProgressPanel && mTotalLine > 1 && progressView_) progressView_->hideProgress();
}
