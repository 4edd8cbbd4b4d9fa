// A small application on the shell for the kit's tests. Besides what the shell gives it
// answers:
//   'test'/'ping'  -> "pong", and 'wait' the number of looks of 'test'/'wait' under way
//   'test'/'wait'  looks for an application under the creator code in the direct object as a
//                  launch does (the configured polling) -> 1 found or 0, and 'time' the ms taken
// and, as it quits, stores "Quit" = "clean" in its defaults.
#include "platform/appkit/AppShell.h"
#include "platform/messaging/EventPort.h"

#include <QApplication>
#include <QElapsedTimer>

using namespace messaging;

int main(int argc, char** argv) {
    appkit::AppShell shell(argc, argv, QStringLiteral("Stands in for an application of the suite."));
    if (shell.finished()) return shell.exitCode();

    const FourCC test = fourCC("test");
    // A test learns from it that a look has begun, instead of guessing at a delay.
    int looksUnderWay = 0;
    shell.port().setHandler(test, fourCC("ping"), [&looksUnderWay](const AppleEvent&, AppleEvent& reply) {
        reply.setParam(keyDirectObject, Descriptor::utf8(QStringLiteral("pong")));
        reply.setParam(fourCC("wait"), Descriptor::integer(looksUnderWay));
    });
    shell.port().setHandler(test, fourCC("wait"), [&looksUnderWay](const AppleEvent& e, AppleEvent& reply) {
        const Descriptor* code = e.param(keyDirectObject);
        QElapsedTimer clock;
        clock.start();
        ++looksUnderWay;
        const auto found = waitForRegistration(fourCCFromText(code ? code->toString() : QString()).value_or(0),
                                               typeApplication);
        --looksUnderWay;
        reply.setParam(keyDirectObject, Descriptor::integer(found ? 1 : 0));
        reply.setParam(fourCC("time"), Descriptor::integer(std::int32_t(clock.elapsed())));
    });
    QObject::connect(&shell.application(), &QCoreApplication::aboutToQuit,
                     [&shell] { shell.defaults().set("Quit", QStringLiteral("clean")); });
    return shell.exec();
}
