// Vizuzuruz: the user dictionary editor.
#include "apps/vizuzuruz/VizuzuruzApplication.h"

#include "platform/appkit/AppShell.h"

int main(int argc, char** argv) {
    appkit::AppShell shell(argc, argv,
                           QStringLiteral("Edits the user dictionaries: English-to-Japanese entries through the user "
                                          "dictionary module, Japanese-to-English entries kept in step with the service."));
    if (shell.finished()) return shell.exitCode();
    vizuzuruz::VizuzuruzApplication app(shell);
    return shell.exec();
}
