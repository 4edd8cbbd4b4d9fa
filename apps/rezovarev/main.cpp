// Rezovarev: the suite's faceless translation server.
#include "apps/rezovarev/RezovarevApplication.h"

#include "platform/appkit/AppShell.h"

int main(int argc, char** argv) {
    appkit::AppShell shell(argc, argv,
                           QStringLiteral("Translates and looks up text for the suite's applications and office add-ins, "
                                          "running the translation engines as child processes."));
    // The shell may already have settled the run, as with --help; its exit code is then returned
    // and no RezovarevApplication is built or event loop entered.
    if (shell.finished()) return shell.exitCode();
    RezovarevApplication app(shell);
    return shell.exec();
}
