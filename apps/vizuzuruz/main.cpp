// Vizuzuruz: the user dictionary editor.
#include "apps/vizuzuruz/VizuzuruzApplication.h"

#include "platform/appkit/AppInstances.h"
#include "platform/appkit/AppShell.h"

int main(int argc, char** argv) {
    // One dictionary editor per user: a second start brings the first to the front.
    appkit::AppShell shell(argc, argv,
                           QStringLiteral("Edits the user dictionaries: English-to-Japanese entries through the user "
                                          "dictionary module, Japanese-to-English entries kept in step with the service. "
                                          "A second start brings the running editor to the front."),
                           appkit::AppShell::Instances::Once);
    if (shell.finished()) return shell.exitCode();
    vizuzuruz::VizuzuruzApplication app(shell);
    appkit::handleReopenEvent(shell.port(), [&app] { app.bringToFront(); });
    return shell.exec();
}
