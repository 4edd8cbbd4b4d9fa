// orvantide-send: sends an event to a running application of the suite and prints the reply.
//
//   orvantide-send [--timeout MS] [--no-reply] [--busy-wait MS] [--stay MS]
//                  TARGET CLASS ID [VALUE] [CODE=VALUE ...]
//
// TARGET is a creator code (the application registered under it) or a process id. A lone
// VALUE is the direct object; CODE=VALUE sets the parameter with that four-character code.
// Values are JSON as in platform/testing/events/EventValues.h: 12 is a 'long', "text" or any
// text that is no JSON is 'TEXT', [..] a list, {"utf8": ..}, {"file": ..}.
//
// The reply's direct object is printed on the first line (as JSON), every other parameter on
// a line of its own as CODE=VALUE. A reply that refuses the event because the receiver is busy
// (the translation server's lock refusal, marked 'busy') is not final: the event is sent again
// after a growing, jittered wait, for at most --busy-wait MS (default 20000, 0: never again).
// --stay MS keeps the program running that long after the reply, as a client that lives on.
// Exit status: 0 when the event was answered without error, 1 otherwise (the status on
// standard error: a timeout, nobody under that code, the reply's error number), 2 for a wrong
// command line, 3 when the receiver still refused it as busy at the end ("busy" on standard
// error).
#include "platform/messaging/BusyRetry.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"
#include "platform/testing/events/EventValues.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace messaging;

namespace {

[[noreturn]] void usageError(const QString& message) {
    std::fprintf(stderr, "orvantide-send: %s\n", qPrintable(message));
    std::exit(2);
}

FourCC code(const QString& text, const char* what) {
    if (auto c = fourCCFromText(text)) return *c;
    usageError(QStringLiteral("%1 \"%2\" is not a four-character code").arg(QLatin1String(what), text));
}

Descriptor value(const QString& text) {
    try {
        return testing_events::descriptorFromPlist(testing_events::plistFromJsonText(text));
    } catch (const testing_events::ValueError& e) {
        usageError(QString::fromStdString(e.what()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sends an event to a running application of the suite."));
    parser.addHelpOption();
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("How long to wait, in ms."),
                                     QStringLiteral("ms"), QString::number(kDefaultTimeoutMs));
    const QCommandLineOption noReply(QStringLiteral("no-reply"), QStringLiteral("Do not wait for a reply."));
    const QCommandLineOption busyWait(QStringLiteral("busy-wait"),
                                      QStringLiteral("How long to try again while the receiver is busy, in ms."),
                                      QStringLiteral("ms"), QStringLiteral("20000"));
    const QCommandLineOption stay(QStringLiteral("stay"), QStringLiteral("How long to go on running after the reply, in ms."),
                                  QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({timeout, noReply, busyWait, stay});
    parser.addPositionalArgument(QStringLiteral("target"), QStringLiteral("Creator code or process id."));
    parser.addPositionalArgument(QStringLiteral("class"), QStringLiteral("Event class, e.g. misc."));
    parser.addPositionalArgument(QStringLiteral("id"), QStringLiteral("Event id, e.g. svJS."));
    parser.addPositionalArgument(QStringLiteral("parameters"), QStringLiteral("[VALUE] [CODE=VALUE ...]"));
    parser.process(app);

    bool timeoutOk = false;
    const int timeoutMs = parser.value(timeout).toInt(&timeoutOk);
    if (!timeoutOk || timeoutMs < 0) usageError(QStringLiteral("--timeout takes milliseconds"));
    bool busyOk = false, stayOk = false;
    const int busyWaitMs = parser.value(busyWait).toInt(&busyOk);
    const int stayMs = parser.value(stay).toInt(&stayOk);
    if (!busyOk || busyWaitMs < 0) usageError(QStringLiteral("--busy-wait takes milliseconds"));
    if (!stayOk || stayMs < 0) usageError(QStringLiteral("--stay takes milliseconds"));
    const QStringList args = parser.positionalArguments();
    if (args.size() < 3) usageError(QStringLiteral("give a target, an event class and an id (see --help)"));

    AppleEvent event{code(args[1], "class"), code(args[2], "id"), {}};
    for (const QString& arg : args.mid(3)) {
        const auto key = arg.size() > 4 && arg[4] == QLatin1Char('=') ? fourCCFromText(arg.left(4)) : std::nullopt;
        const FourCC param = key ? *key : keyDirectObject;
        if (!key && event.param(keyDirectObject)) usageError(QStringLiteral("more than one direct object"));
        event.setParam(param, value(key ? arg.mid(5) : arg));
    }

    bool isPid = false;
    pid_t target = pid_t(args[0].toInt(&isPid));
    if (!isPid) {
        const auto entry = ProcessRegistry::find(code(args[0], "target"));
        if (!entry) {
            std::fprintf(stderr, "orvantide-send: nobody runs under '%s' (%d)\n", qPrintable(args[0]), kProcessNotFound);
            return 1;
        }
        target = entry->pid;
    }

    AppleEvent reply;
    const bool wait = !parser.isSet(noReply);
    BusyRetry retry({.budget = std::chrono::milliseconds(busyWaitMs)});
    int status = kNoErr;
    for (;;) {
        reply = AppleEvent();
        status = sendAppleEvent(target, event, wait ? SendMode::WaitReply : SendMode::NoReply, timeoutMs, &reply);
        if (!wait || status != kNoErr || !isBusyReply(reply) || !retry.waitBeforeNextTry()) break;
    }
    const bool busy = wait && status == kNoErr && isBusyReply(reply);
    if (wait) {
        if (const Descriptor* direct = reply.param(keyDirectObject))
            std::printf("%s\n", qPrintable(testing_events::jsonText(testing_events::plistFromDescriptor(*direct))));
        for (const auto& [key, v] : reply.params)
            if (key != keyDirectObject)
                std::printf("%s=%s\n", qPrintable(fourCCText(key)),
                            qPrintable(testing_events::jsonText(testing_events::plistFromDescriptor(v))));
    }
    std::fflush(stdout);
    if (stayMs > 0) BusyRetry::pause(std::chrono::milliseconds(stayMs));
    if (status != kNoErr) {
        std::fprintf(stderr, "orvantide-send: the event failed with status %d\n", status);
        return 1;
    }
    if (busy) {
        std::fprintf(stderr, "orvantide-send: busy: the receiver refused the event %d times\n", retry.retries() + 1);
        return 3;
    }
    return 0;
}
