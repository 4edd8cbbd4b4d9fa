// Ruvarodevuzi: the suite's translation editor.
#include "apps/ruvarodevuzi/RuvarodevuziApplication.h"

#include "platform/appkit/AppShell.h"

int main(int argc, char** argv) {
    appkit::AppShell shell(argc, argv,
                           QStringLiteral("Edits translations sentence by sentence: English and Japanese source rows, "
                                          "their translations and back-translations, with the dictionary panels."));
    // When the shell has already done its work, as after --help, its exit code is returned before
    // the editor's application object is built.
    if (shell.finished()) return shell.exitCode();
    RuvarodevuziApplication app(shell);
    return shell.exec();
}
