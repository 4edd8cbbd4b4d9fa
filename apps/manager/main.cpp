// OrvantideManager: the suite manager (translation styles, dictionary lists, installers).
#include "apps/manager/ManagerApplication.h"

#include "platform/appkit/AppInstances.h"
#include "platform/appkit/AppShell.h"

int main(int argc, char** argv) {
    // One manager per user: two would each write the styles as they last read them. A second
    // start brings the first to the front.
    appkit::AppShell shell(argc, argv,
                           QStringLiteral("Manages the suite's translation styles and their dictionaries, and installs "
                                          "the office, mail and browser integration. A second start brings the "
                                          "running manager to the front."),
                           appkit::AppShell::Instances::Once);
    if (shell.finished()) return shell.exitCode();
    ManagerApplication app(shell);
    appkit::handleReopenEvent(shell.port(), [&app] { app.bringToFront(); });
    const int status = shell.exec();
    return app.failure() ? app.failure() : status;
}
