// OrvantideMenu: the suite's launcher panel.
#include "apps/launcher/LauncherApplication.h"

#include "platform/appkit/AppShell.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    // The framework's panels show web views, which share one context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    appkit::AppShell shell(argc, argv,
                           QStringLiteral("Looks up and translates the text you type, drop or send from other "
                                          "applications, and starts the suite's applications. With --login it was "
                                          "started at login and quits when that is turned off."));
    if (shell.finished()) return shell.exitCode();
    LauncherApplication app(LauncherApplication::setupFor(shell), shell.port());
    if (!app.start()) return 0;
    return shell.exec();
}
