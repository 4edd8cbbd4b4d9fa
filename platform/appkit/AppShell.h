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
//   framework's bundle identifier agrees with Info.plist;
// - applies $ORVANTIDE_LAUNCH_POLL to the launch polling (AppLifecycle.h);
// - opens the event port under the bundle's signature and name, so that other applications
//   find it in the process registry; events that come before exec() wait until it runs;
// - quits cleanly on the quit event 'aevt'/'quit' and on SIGTERM or SIGINT: the event loop
//   ends, QCoreApplication::aboutToQuit is emitted (connect there what the application must
//   do before it ends: store window frames, write files), modified defaults are saved and the
//   registry entry is removed before exec() returns.
#pragma once

#include "platform/appkit/AppBundle.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/messaging/AppleEvent.h"

#include <QString>

#include <memory>

class QApplication;

namespace messaging {
class EventPort;
}

namespace appkit {

class AppShell {
public:
    // Once: a second start brings the running one to the front and ends (AppInstances.h).
    enum class Instances { Many, Once };

    // `summary`: one or two sentences on what the application does, for --help.
    AppShell(int& argc, char** argv, const QString& summary, Instances instances = Instances::Many);
    ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // True when main() should return exitCode() at once: --help was answered (0), another
    // instance of a single-instance application runs and was brought to the front (0), or the
    // event port could not be opened (1, the reason on standard error), as for a program
    // run outside its bundle, which has no creator code.
    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; }

    // Valid unless finished().
    QApplication& application() { return *application_; }
    messaging::EventPort& port() { return *port_; }

    const AppBundle& bundle() const { return bundle_; }
    // The application's defaults, loaded on first use (an unreadable file is reported on
    // standard error and left as it is).
    AppDefaults& defaults();

    // Runs the event loop until the application quits; answers its exit status.
    int exec();

    // The --help text.
    QString usage() const;

private:
    const AppBundle& bundle_;
    QString summary_;
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<AppDefaults> defaults_;
    std::unique_ptr<messaging::EventPort> port_;
    bool finished_ = false;
    int exitCode_ = 0;
};

}  // namespace appkit
