// A stand-in for one of the suite's applications in the messaging tests: it registers under
// the creator code in $PEER_CREATOR (after $PEER_DELAY_MS, as a slow start would), reads the
// requests it is told about, and answers or reports back to the process that sent them.
// It ends by itself after half a minute, so a failed test leaves nothing running.
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoCommunication.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/QkcProcess.h"

#include "platform/messaging/EventPort.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace messaging;

namespace {

QString env(const char* name) { return qEnvironmentVariable(name); }

void report(pid_t to, const QString& what, const AppleEvent* original = nullptr) {
    AppleEvent event{fourCC("misc"), fourCC("rcvd"), {}};
    event.setParam(keyDirectObject, Descriptor::utf8(what));
    if (original)
        for (const auto& [key, value] : original->params) event.setParam(key == keyDirectObject ? fourCC("orig") : key, value);
    sendAppleEvent(to, event, SendMode::NoReply, 5000);
}

void installHandlers(EventPort& port) {
    const FourCC misc = fourCC("misc");
    port.setHandler(misc, fourCC("zSIG"), [](const AppleEvent&, AppleEvent&) {
        // What the suite's applications do with a request: read it, act, delete it.
        const QString receiver = gZelkoCommunication->reciever();
        const QString data = gZelkoCommunication->param(QStringLiteral("ignored"));
        const QString sender = gZelkoCommunication->sender();
        gZelkoCommunication->deletePlist();
        ProcessSerialNumber back;
        const auto code = fourCCFromText(sender);
        if (code && qkcGetPSN2(*code, kQkcApplicationType, back) == kQkcNoErr)
            report(back.pid(), receiver + "|" + data + "|" + ZelkoCommunication::checkParam(data));
    });
    port.setHandler(misc, fourCC("wURL"), [](const AppleEvent& e, AppleEvent&) {
        const Descriptor* url = e.param(keyDirectObject);
        report(e.senderPid, QStringLiteral("wURL|") + (url ? url->toString() : QString()), &e);
    });
    port.setHandler(misc, fourCC("echo"), [](const AppleEvent& e, AppleEvent& reply) {
        reply.setParam(keyDirectObject, Descriptor::utf8(e.param(keyDirectObject)->toString().toUpper()));
        reply.setParam(fourCC("nmbr"), Descriptor::integer(*e.param(fourCC("nmbr"))->toInteger() * 2));
        reply.setParam(fourCC("file"), Descriptor::file(e.param(fourCC("file"))->toFilePath() + ".done"));
        QList<Descriptor> items = e.param(fourCC("list"))->items();
        std::reverse(items.begin(), items.end());
        reply.setParam(fourCC("list"), Descriptor::list(items));
    });
    port.setHandler(misc, fourCC("ask "), [](const AppleEvent& e, AppleEvent& reply) {
        // Asks the sender back while the sender is still waiting for this reply.
        AppleEvent question{fourCC("misc"), fourCC("qury"), {}};
        AppleEvent answer;
        const int status = sendAppleEvent(e.senderPid, question, SendMode::WaitReply, 5000, &answer);
        reply.setParam(fourCC("stat"), Descriptor::integer(status));
        if (const Descriptor* d = answer.param(keyDirectObject)) reply.setParam(keyDirectObject, *d);
    });
    port.setHandler(misc, fourCC("slow"), [](const AppleEvent&, AppleEvent& reply) {
        // Answers only as the peer ends, serving other events on the event loop meanwhile: the
        // sender's time-out runs out, and the quit event after it is still answered at once.
        QEventLoop untilTheEnd;
        untilTheEnd.exec();
        reply.setParam(keyDirectObject, Descriptor::utf8(QStringLiteral("late")));
    });
    port.setHandler(misc, fourCC("quit"), [](const AppleEvent&, AppleEvent&) {
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);

    gZelkoCommonModule = new ZelkoCommonModule;
    zelkoPathInitialize();
    zelkoPathLoadDictAndHelper(env("PEER_PATHS"));
    gZelkoCommunication = new ZelkoCommunication;

    const auto creator = fourCCFromText(env("PEER_CREATOR")).value_or(fourCC("zTL7"));
    std::unique_ptr<EventPort> port;
    QTimer::singleShot(env("PEER_DELAY_MS").toInt(), &app, [&] {
        port = std::make_unique<EventPort>(creator, typeApplication, QStringLiteral("Peer"));
        if (!port->isOpen()) {
            qWarning("%s", qPrintable(port->errorString()));
            QCoreApplication::exit(2);
            return;
        }
        installHandlers(*port);
    });
    const int status = app.exec();
    port.reset();
    delete gZelkoCommunication;
    zelkoPathTerminate();
    return status;
}
