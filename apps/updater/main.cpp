// OrvantideUpdater: checks the update site for new versions of the suite and its dictionaries
// and hands a verified package to the desktop's installer.
#include "apps/updater/UpdaterApplication.h"

#include "platform/appkit/AppShell.h"

int main(int argc, char** argv) {
    appkit::AppShell shell(argc, argv,
                           QStringLiteral("Compares the installed versions of the suite and its dictionaries with the "
                                          "update site's, downloads the new package, checks its SHA-256 and opens "
                                          "it with the desktop's installer.\nThe argument \"daemon\" (given by the "
                                          "periodic-check companion) is accepted and changes nothing."));
    if (shell.finished()) return shell.exitCode();
    updater::UpdaterApplication app(shell.bundle(), shell.defaults());
    app.start();
    return shell.exec();
}
