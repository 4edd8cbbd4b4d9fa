/*
 * Turns requests to the translation server into events and its replies back into Qt values. Both
 * askCandidates and translateText take a process from findOrLaunchServer and send through ask,
 * which repeats a send the server refuses as busy. Text leaves as Shift-JIS bytes and comes back
 * through toUtf8, with byte limits applied before decoding. A translation is a fixed sequence of
 * lock, translate and release. The reply timeout and the retry policy are process-wide variables,
 * so a change reaches the requests of all callers.
 */
#include "framework/panels/RezovarevClient.h"

#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"
#include "platform/MacJapanese.h"
#include "platform/messaging/EventPort.h"
#include "platform/MacJapaneseFolding.h"

#include <QDebug>

namespace rezovarev {

using messaging::AppleEvent;
using messaging::Descriptor;

namespace {

constexpr messaging::FourCC kSuiteClass = messaging::fourCC("misc");

int replyTimeout = 0;
messaging::BusyRetryPolicy retryPolicy{.budget = std::chrono::seconds(10)};

void logLine(const char* line) { qWarning("%s", line); }

struct Answer {
    Descriptor direct;  // empty when the reply has none
    bool busy = false;  // still refused as busy when the retry budget was spent
};

// The direct object of a waiting send's reply, the event sent again while the server refuses
// it as busy; nothing when a send failed.
std::optional<Answer> ask(const ProcessSerialNumber& psn, const AppleEvent& event) {
    // Made once, outside the loop, so that one retry budget covers all tries; the reply timeout
    // below applies to each try anew.
    messaging::BusyRetry retry(retryPolicy);
    for (;;) {
        AppleEvent reply;
        if (messaging::sendAppleEvent(psn.pid(), event, messaging::SendMode::WaitReply, replyTimeoutMs(), &reply) !=
            messaging::kNoErr)
            return std::nullopt;
        const bool busy = messaging::isBusyReply(reply);
        // The wait runs only after a busy reply. When it answers false the budget is spent, and
        // the last busy reply is handed back with the flag set.
        if (!busy || !retry.waitBeforeNextTry()) {
            const Descriptor* direct = reply.param(messaging::keyDirectObject);
            return Answer{direct ? *direct : Descriptor(), busy};
        }
    }
}

}  // namespace

messaging::FourCC serverCreator() {
    return zelkoType() == ZELKO_TYPE_MEDICAL ? messaging::fourCC("zUV8") : messaging::fourCC("zTS8");
}

std::optional<ProcessSerialNumber> findOrLaunchServer() {
    ProcessSerialNumber psn;
    // Without the common module there is nothing to ask for a running process, so the launch is
    // tried directly.
    if (gZelkoCommonModule && gZelkoCommonModule->getPSN2Creator(serverCreator(), kQkcApplicationType, psn) == kQkcNoErr)
        return psn;
    if (ZelkoCommonModule::launchedApplication(zelkoPathHelperTextTranslation(), psn, true) != 1) return std::nullopt;
    return psn;
}

messaging::BusyRetryPolicy busyRetryPolicy() { return retryPolicy; }
void setBusyRetryPolicy(const messaging::BusyRetryPolicy& policy) { retryPolicy = policy; }

int replyTimeoutMs() { return replyTimeout > 0 ? replyTimeout : messaging::kDefaultTimeoutMs; }
void setReplyTimeoutMs(int milliseconds) { replyTimeout = milliseconds; }

QByteArray sjisPrefix(const QByteArray& bytes, int maxBytes) {
    if (bytes.size() <= maxBytes) return bytes;
    // Walks from the first byte because a trail byte can have the value of a lead byte, so looking
    // at the cut alone would not tell. With a limit of 2, one single-byte character followed by a
    // double-byte one gives 1 byte: end is 1, and 1 + 2 exceeds 2.
    int end = 0;
    while (end < maxBytes) {
        const int width = platform::macjapanese::isLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
        if (end + width > maxBytes) break;
        end += width;
    }
    return bytes.left(end);
}

QByteArray toShiftJIS(const QString& text) {
    return QByteArray::fromStdString(platform::macjapanese::engineBytes(text.toStdU16String()));
}

std::optional<CandidateReply> askCandidates(const QByteArray& query) {
    const auto psn = findOrLaunchServer();
    if (!psn) {
        logLine("Rezovarev launch error.");
        return std::nullopt;
    }
    AppleEvent event{kSuiteClass, kCandidates, {}};
    event.setParam(messaging::keyDirectObject, Descriptor::text(query));
    const auto answer = ask(*psn, event);
    const Descriptor* direct = answer ? &answer->direct : nullptr;
    if (!direct || direct->type() != messaging::typeList || direct->items().size() != 2) {
        logLine("Rezovarev communication error.");
        return std::nullopt;
    }
    CandidateReply reply;
    reply.busy = answer->busy;
    if (reply.busy) logLine("Rezovarev busy.");
    // The items are told apart by their type, so status and text may come in either order.
    for (const Descriptor& item : direct->items()) {
        if (item.type() == messaging::typeText) {
            // This cut may split a character, but candidateLines drops what follows the last
            // carriage return, so the broken end is not shown.
            reply.text = item.bytes().left(kCandidateTextBytes);
        } else if (item.type() == messaging::typeLong && item.toInteger()) {
            reply.status = *item.toInteger();
        } else {
            logLine("AppleEvent error.");
            return std::nullopt;
        }
    }
    return reply;
}

QStringList candidateLines(const QByteArray& text) {
    QStringList lines;
    qsizetype start = 0;
    // Two carriage returns in a row give an empty line, which keeps its place in the list: "a",
    // CR, CR, "b" gives "a" and "", and "b" is left out.
    for (qsizetype end; (end = text.indexOf('\r', start)) >= 0; start = end + 1) {
        const QByteArray line = sjisPrefix(text.mid(start, end - start), kCandidateLineBytes);
        // Bytes that are no Shift-JIS still give a line, with the replacement character.
        lines << QString::fromStdString(platform::macjapanese::toUtf8(line.toStdString()));
    }
    return lines;
}

TranslationReply translateText(const QString& text, bool toJapanese) {
    const QByteArray source = sjisPrefix(toShiftJIS(text), kTranslationBytes);
    const auto psn = findOrLaunchServer();
    if (!psn) return {};

    const auto lock = ask(*psn, AppleEvent{kSuiteClass, kLock, {}});
    if (lock && lock->busy) return {TranslationReply::Busy, {}};
    // An empty result stands for Failed, the default outcome. Once this test is passed the lock is
    // held, so no return may come before the release below.
    if (!lock || lock->direct.type() != messaging::typeLong || lock->direct.toInteger() != 1) return {};

    AppleEvent event{kSuiteClass, toJapanese ? kTranslateEJ : kTranslateJE, {}};
    event.setParam(messaging::keyDirectObject, Descriptor::text(source));
    const auto answer = ask(*psn, event);
    // The lock goes back whatever the translation gave.
    messaging::sendAppleEvent(psn->pid(), AppleEvent{kSuiteClass, kRelease, {}}, messaging::SendMode::NoReply);

    if (answer && answer->busy) return {TranslationReply::Busy, {}};
    if (!answer || answer->direct.type() != messaging::typeList) return {};
    QByteArray result;
    std::optional<int> status;
    for (const Descriptor& item : answer->direct.items()) {
        if (item.type() == messaging::typeText) result = sjisPrefix(item.bytes(), kTranslationBytes);
        else if (item.type() == messaging::typeLong) status = item.toInteger();
    }
    // A missing status counts as a failure, while a good status without a text item gives a
    // Translated reply with an empty text.
    if (!status || !isAnswered(*status)) return {};
    return {TranslationReply::Translated, QString::fromStdString(platform::macjapanese::toUtf8(result.toStdString()))};
}

std::optional<QString> translate(const QString& text, bool toJapanese) {
    TranslationReply reply = translateText(text, toJapanese);
    if (reply.outcome != TranslationReply::Translated) return std::nullopt;
    return std::move(reply.text);
}

}  // namespace rezovarev
