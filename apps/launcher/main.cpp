// OrvantideMenu: the suite's launcher panel.
#include "apps/launcher/LauncherApplication.h"
#include "apps/launcher/LauncherEvents.h"

#include "platform/appkit/AppInstances.h"
#include "platform/appkit/AppShell.h"
#include "platform/messaging/EventPort.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <cstdio>
#include <cstring>

namespace {

// "--url URL" (the desktop entry of the extension's URL scheme) and "--service" (text on
// standard input, the Services entry) hand their request to the launcher that runs.
int forward(int argc, char** argv) {
    // No window is needed to pass a request on, so a core application is enough.
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    messaging::AppleEvent event;
    if (arguments.value(1) == QLatin1String("--url")) {
        // Program name, flag and address make three arguments. Wrong usage ends with 2, a request
        // that could not be passed on with 1.
        if (arguments.size() != 3) {
            std::fputs("OrvantideMenu: --url takes one address\n", stderr);
            return 2;
        }
        event = launcherURLEvent(arguments[2]);
    } else {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly)) return 1;
        const QByteArray bytes = input.readAll();
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        // The decoder's error state is known only after decoding. A zero byte is valid UTF-8, so
        // it needs a test of its own.
        if (decoder.hasError() || bytes.contains('\0')) {
            std::fputs("Unsupported data type\n", stderr);
            return 1;
        }
        if (text.isEmpty()) {
            std::fputs("No String data\n", stderr);
            return 1;
        }
        event = launcherServiceEvent(text);
    }
    // The launcher runs under one of two creator codes. The first one found gets the event, and a
    // failed send ends with 1 without trying the other.
    for (const messaging::FourCC creator : {messaging::fourCC("mZM8"), messaging::fourCC("zZM8")})
        if (const auto launcher = messaging::ProcessRegistry::find(creator))
            return messaging::sendAppleEvent(launcher->pid, event) == 0 ? 0 : 1;
    std::fputs("OrvantideMenu: the launcher is not running\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before the shell exists, because a second ordinary start would just bring the running
    // launcher to the front. The flag counts in first place only.
    if (argc >= 2 && (std::strcmp(argv[1], "--url") == 0 || std::strcmp(argv[1], "--service") == 0))
        return forward(argc, argv);
    // The framework's panels show web views, which share one context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Qt wants the attribute above set before the application object is made, so the shell comes
    // after it.
    appkit::AppShell shell(argc, argv,
                           QStringLiteral("Looks up and translates the text you type, drop or send from other "
                                          "applications, and starts the suite's applications. With --login it was "
                                          "started at login and quits when that is turned off. --url URL hands a "
                                          "browser-extension request to the running launcher, --service the text "
                                          "on standard input (the Services entry). A second start brings the "
                                          "running launcher to the front."),
                           appkit::AppShell::Instances::Once);
    if (shell.finished()) return shell.exitCode();
    // Declared after the shell whose port it uses, so it is destroyed before the shell.
    LauncherApplication app(LauncherApplication::setupFor(shell), shell.port());
    // A start that declines is a normal end, hence 0.
    if (!app.start()) return 0;
    // The handler refers to app, which lives until exec() has returned.
    appkit::handleReopenEvent(shell.port(), [&app] { app.controller().bringToFront(); });
    return shell.exec();
}
