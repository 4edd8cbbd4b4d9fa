// fakepeer: plays another application of the suite in tests. See platform/testing/peers/TestPeers.h.
#include "platform/appkit/AppBundle.h"
#include "platform/appkit/AppLifecycle.h"
#include "platform/messaging/EventPort.h"
#include "platform/testing/events/EventValues.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace messaging;
using platform::PlistValue;

namespace {

// What one run needs, filled by readSettings. The times keep these defaults when neither an option
// nor the bundle gives a value, and an empty record path turns recording off.
struct Settings {
    FourCC creator = 0;
    QString name;
    PlistValue replies;
    QString record;
    int lifetimeMs = 30000;
    int registerDelayMs = 0;
};

[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "fakepeer: %s\n", qPrintable(message));
    std::exit(2);
}

// An option on the command line wins over the bundle's own value, so one bundle can serve several
// tests. The application object must exist first, since the parser takes its arguments from it.
Settings readSettings(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays an application of the suite in tests: registers under a creator code, answers events\n"
        "from a reply plist, records every event it receives, and ends by itself."));
    parser.addHelpOption();
    const QCommandLineOption creator(QStringLiteral("creator"), QStringLiteral("Creator code to register under."),
                                     QStringLiteral("code"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Name to register under."),
                                  QStringLiteral("name"));
    const QCommandLineOption replies(QStringLiteral("replies"), QStringLiteral("Reply plist."), QStringLiteral("file"));
    const QCommandLineOption record(QStringLiteral("record"), QStringLiteral("Where to record the events."),
                                    QStringLiteral("file"));
    const QCommandLineOption lifetime(QStringLiteral("lifetime"), QStringLiteral("End after this many ms."),
                                      QStringLiteral("ms"));
    const QCommandLineOption delay(QStringLiteral("register-delay"), QStringLiteral("Register after this many ms."),
                                   QStringLiteral("ms"));
    parser.addOptions({creator, name, replies, record, lifetime, delay});
    parser.process(app);

    const appkit::AppBundle& bundle = appkit::AppBundle::main();
    const PlistValue& info = bundle.info();
    // Integers are accepted beside strings because a plist may hold a time either way: integer
    // 5000 becomes "5000" here and is parsed again below.
    auto pick = [&](const QCommandLineOption& option, const char* infoKey) -> QString {
        if (parser.isSet(option)) return parser.value(option);
        if (auto s = info.stringAt(infoKey)) return QString::fromStdString(*s);
        if (auto i = info.integerAt(infoKey)) return QString::number(*i);
        return {};
    };

    Settings s;
    const QString code = parser.isSet(creator) ? parser.value(creator) : messaging::fourCCText(bundle.signature());
    if (auto c = fourCCFromText(code); c && *c != 0) s.creator = *c;
    else fail(QStringLiteral("no creator code (--creator, or the bundle's CFBundleSignature)"));
    s.name = parser.isSet(name) ? parser.value(name) : bundle.name();

    QString repliesFile = parser.isSet(replies) ? parser.value(replies)
                                                : bundle.resourcePath(QStringLiteral("FakePeerReplies"), QStringLiteral("plist"));
    // A reply file that cannot be read ends the run, because a peer without its replies would
    // answer the test with something else than was scripted.
    if (!repliesFile.isEmpty()) {
        try {
            s.replies = platform::readPlistFile(repliesFile.toStdString());
        } catch (const std::exception& e) {
            fail(QString::fromStdString(e.what()));
        }
    }
    s.record = pick(record, "FakePeerRecord");
    if (const QString v = pick(lifetime, "FakePeerLifetime"); !v.isEmpty()) s.lifetimeMs = v.toInt();
    if (const QString v = pick(delay, "FakePeerRegisterDelay"); !v.isEmpty()) s.registerDelayMs = v.toInt();
    return s;
}

// Waits on the event loop (other events are still received meanwhile). Without a time, until
// the peer ends.
void wait(int ms) {
    QEventLoop loop;
    // The loop is the timer's context, so a loop that ends early takes its timer with it. Waits
    // can nest: if an event with a delay of 500 ms arrives during a wait of 100 ms, the first wait
    // returns only after the second has finished.
    if (ms >= 0) QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class FakePeer {
public:
    explicit FakePeer(Settings settings) : s_(std::move(settings)) {}

    // Records before anything else, so that an event shows up in the record even while its reply
    // is delayed or withheld. The entry is looked up by class and id, as in "misc/svJS", and then
    // under "*".
    void answer(const AppleEvent& event, AppleEvent& reply) {
        recordEvent(event);
        const QString key = fourCCText(event.eventClass) + QLatin1Char('/') + fourCCText(event.eventID);
        const PlistValue* entry = s_.replies.find(key.toStdString());
        if (!entry) entry = s_.replies.find("*");
        if (!entry) {
            // Reached only without an entry: a script with "*" also catches the quit event, and
            // the peer then goes on unless that entry sets "Quit".
            if (event.eventClass == appkit::kCoreEventClass && event.eventID == appkit::kQuitEvent)
                QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
            else
                reply.setParam(keyErrorNumber, Descriptor::integer(kEventNotHandled));
            return;
        }
        // Tested first, so the entry's other keys have no effect. The wait lasts until the
        // application quits, and the throw keeps the handler from returning normally with an empty
        // reply.
        if (entry->booleanAt("NoReply").value_or(false)) {
            wait(-1);
            throw std::runtime_error("ended without answering");
        }
        if (auto delay = entry->integerAt("DelayMs"); delay && *delay > 0) wait(int(*delay));
        // A value of no event form throws ValueError out of this method, so the steps after it,
        // "Quit" included, do not run.
        if (const PlistValue* direct = entry->find("Reply")) reply.setParam(keyDirectObject, testing_events::descriptorFromPlist(*direct));
        if (const platform::PlistDict* params = entry->dictAt("Parameters"))
            for (const auto& [code, value] : *params)
                if (auto c = fourCCFromText(QString::fromStdString(code)))
                    reply.setParam(*c, testing_events::descriptorFromPlist(value));
        // The zero timer fires once control is back in an event loop, which lets this handler
        // return with its reply filled in before the application ends.
        if (entry->booleanAt("Quit").value_or(false))
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }

private:
    // A plist cannot be extended by appending, so the whole list is written again for each event:
    // after the third, the file holds three entries. A failed write is only reported, and the
    // event is still answered.
    void recordEvent(const AppleEvent& event) {
        if (s_.record.isEmpty()) return;
        PlistValue item;
        item["Class"] = fourCCText(event.eventClass).toStdString();
        item["ID"] = fourCCText(event.eventID).toStdString();
        item["Sender"] = std::int64_t(event.senderPid);
        item["Parameters"] = testing_events::plistFromParameters(event);
        recorded_.push_back(std::move(item));
        try {
            platform::writePlistFile(s_.record.toStdString(), PlistValue(recorded_));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fakepeer: %s\n", e.what());
        }
    }

    Settings s_;
    platform::PlistArray recorded_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Settings settings = readSettings(app);
    // The lifetime starts before registration and includes its delay: with a lifetime of 1000 and
    // a delay of 1500 the peer ends without having registered.
    QTimer::singleShot(settings.lifetimeMs, &app, &QCoreApplication::quit);
    appkit::quitOnTerminationSignals();

    // The peer gets a copy, because the timer below still reads the creator and name from
    // settings. It is declared before the port, whose handler refers to it.
    FakePeer peer(settings);
    std::unique_ptr<EventPort> port;
    QTimer::singleShot(settings.registerDelayMs, &app, [&] {
        port = std::make_unique<EventPort>(settings.creator, typeApplication, settings.name);
        if (!port->isOpen()) fail(port->errorString());
        port->setFallbackHandler([&peer](const AppleEvent& e, AppleEvent& reply) { peer.answer(e, reply); });
    });
    const int status = appkit::execUntilQuit();
    // Destroys the port while the peer and the application object still exist.
    port.reset();
    return status;
}
