// A small application on the shell for the kit's tests. Besides what the shell gives it
// answers:
//   'test'/'ping'  -> "pong"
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
    shell.port().setHandler(test, fourCC("ping"), [](const AppleEvent&, AppleEvent& reply) {
        reply.setParam(keyDirectObject, Descriptor::utf8(QStringLiteral("pong")));
    });
    shell.port().setHandler(test, fourCC("wait"), [](const AppleEvent& e, AppleEvent& reply) {
        const Descriptor* code = e.param(keyDirectObject);
        QElapsedTimer clock;
        clock.start();
        const auto found = waitForRegistration(fourCCFromText(code ? code->toString() : QString()).value_or(0),
                                               typeApplication);
        reply.setParam(keyDirectObject, Descriptor::integer(found ? 1 : 0));
        reply.setParam(fourCC("time"), Descriptor::integer(std::int32_t(clock.elapsed())));
    });
    QObject::connect(&shell.application(), &QCoreApplication::aboutToQuit,
                     [&shell] { shell.defaults().set("Quit", QStringLiteral("clean")); });
    return shell.exec();
}
