/*
 * Builds the program from the outside in: the shell first, then, unless the shell already counts
 * as finished, the settings store, the application object and the reopen handler, and last the
 * event loop. The quit handler empties the pointer to the application, so that object ends before
 * the store, the bundle and the shell it was built on.
 */
#include "apps/handkit/HandkitApplication.h"

#include "platform/appkit/AppInstances.h"
#include "platform/appkit/AppShell.h"

#include <QApplication>

int main(int argc, char** argv) {
    // One Handkit per user: a second start brings the first to the front.
    appkit::AppShell shell(argc, argv, QStringLiteral("A holiday calendar, a unit and currency converter and a world clock."),
                           appkit::AppShell::Instances::Once);
    if (shell.finished())
        return shell.exitCode();
    const auto defaults = handkit::makeDefaultsStore(shell.defaults());
    const appkit::AppBundle& bundle = shell.bundle();
    auto app = std::make_unique<handkit::HandkitApplication>(
        handkit::HandkitApplication::Setup{*defaults, [&bundle](const QString& key) { return bundle.localizedString(key); },
                                           bundle.path().toStdString() + "/Contents/Resources",
                                           shell.defaults().file()},
        shell.port());
    app->start();
    appkit::handleReopenEvent(shell.port(), [&app] {
        // The pointer is captured by reference and is empty once aboutToQuit has been handled.
        if (app) app->bringToFront();
    });
    // The tools store their settings as the application ends.
    QObject::connect(&shell.application(), &QCoreApplication::aboutToQuit, [&app] { app.reset(); });
    return shell.exec();
}
