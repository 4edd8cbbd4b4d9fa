// OrvantideManager: the suite manager (translation styles, dictionary lists, installers).
#include "apps/manager/ManagerApplication.h"

#include "platform/appkit/AppShell.h"

int main(int argc, char** argv) {
    appkit::AppShell shell(argc, argv,
                           QStringLiteral("Manages the suite's translation styles and their dictionaries, and installs "
                                          "the office, mail and browser integration."));
    if (shell.finished()) return shell.exitCode();
    ManagerApplication app(shell);
    const int status = shell.exec();
    return app.failure() ? app.failure() : status;
}
