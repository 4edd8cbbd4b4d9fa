// The start-up and end of every application of the suite. A main() is a few lines:
//
//   int main(int argc, char** argv) {
//       appkit::AppShell shell(argc, argv, "Translates for the suite's applications.");
//       if (shell.finished()) return shell.exitCode();  // --help, or no event port
//       RezovarevApplication app(shell);                 // sets handlers on shell.port(),
//       return shell.exec();                             //   reads shell.defaults(), ...
//   }
//
// and its CMakeLists.txt stages it where the path plists place it (cmake/Orvantide.cmake):
//
//   orvantide_app(Rezovarev
//     SOURCES main.cpp RezovarevApplication.cpp LIBS rezovarev_core orvantide_appkit
//     SIGNATURE zUV8 zTS8                       # medical, general edition
//     PATH_KEY HelperPath/PathTextTranslation   # or ApplicationPath/TE, ...
//     STRINGS ${PROJECT_SOURCE_DIR}/data/apps/rezovarev/Localizable.plist
//     RESOURCES ${PROJECT_SOURCE_DIR}/data/apps/rezovarev/Entity.plist
//     FACELESS)
//
// Tests start the staged program ($<TARGET_PROPERTY:Rezovarev,ORVANTIDE_BUNDLE>) with
// QT_QPA_PLATFORM=offscreen, a private XDG_RUNTIME_DIR and HOME, and ORVANTIDE_LAUNCH_POLL
// shortened; platform/testing/peers/TestPeers.h gives them peers and engines to talk to.
//
// The shell
// - answers --help (and -h) with the usage, before any window system is touched;
// - makes the QApplication, named after the bundle (AppBundle::main()), so that the
//   framework's bundle identifier agrees with Info.plist (FacelessShell does all of this on a
//   QCoreApplication, for a program without windows);
// - applies $ORVANTIDE_LAUNCH_POLL to the launch polling (AppLifecycle.h);
// - opens the event port under the bundle's signature and name, so that other applications
//   find it in the process registry; events that come before exec() wait until it runs;
// - quits cleanly on the quit event 'aevt'/'quit' and on SIGTERM or SIGINT: the event loop
//   ends, QCoreApplication::aboutToQuit is emitted (connect there what the application must
//   do before it ends: store window frames, write files), modified defaults are saved and the
//   registry entry is removed before exec() returns;
// - keeps every window's title bar on a screen and closes secondary windows with Escape and
//   Ctrl+W (WindowPlacement.h).
#pragma once

#include "platform/appkit/FacelessShell.h"

#include <functional>

class QAction;
class QApplication;
class QMenu;

namespace appkit {

class AppShell : public FacelessShell {
public:
    // `summary`: one or two sentences on what the application does, for --help.
    AppShell(int& argc, char** argv, const QString& summary, Instances instances = Instances::Many);

    // Valid unless finished().
    QApplication& application();
};

// The item by which every application of the suite quits, at the end of `menu`, with Ctrl+Q.
// Without `quit` it ends the application as the quit event does (requestQuit()); an
// application that asks before it ends (unsaved documents) gives its own.
QAction* addQuitItem(QMenu& menu, const QString& text, std::function<void()> quit = {});

}  // namespace appkit
