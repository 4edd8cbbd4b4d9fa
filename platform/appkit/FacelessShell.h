// The start-up and end of a program of the suite without windows (the text server module, the
// user-dictionary module): what AppShell does, on a QCoreApplication, so that such a program
// links no Qt Gui. A main() is a few lines:
//
//   int main(int argc, char** argv) {
//       appkit::FacelessShell shell(argc, argv, "Keeps the user dictionaries for the editor.");
//       if (shell.finished()) return shell.exitCode();  // --help, or no event port
//       shell.port().setHandler(...);
//       return shell.exec();
//   }
//
// staged with orvantide_app(... FACELESS). AppShell.h says what the shell does; AppShell is this
// shell with a QApplication.
#pragma once

#include "platform/appkit/AppBundle.h"
#include "platform/appkit/AppDefaults.h"

#include <QString>

#include <memory>

class QCoreApplication;

namespace messaging {
class EventPort;
}

namespace appkit {

class FacelessShell {
public:
    // Once: a second start brings the running one to the front and ends (AppInstances.h).
    enum class Instances { Many, Once };

    // `summary`: one or two sentences on what the program does, for --help.
    FacelessShell(int& argc, char** argv, const QString& summary, Instances instances = Instances::Many);
    virtual ~FacelessShell();
    FacelessShell(const FacelessShell&) = delete;
    FacelessShell& operator=(const FacelessShell&) = delete;

    // True when main() should return exitCode() at once: --help was answered (0), another
    // instance of a single-instance program runs and was brought to the front (0), or the
    // event port could not be opened (1, the reason on standard error), as for a program
    // run outside its bundle, which has no creator code.
    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; }

    // Valid unless finished().
    QCoreApplication& application() { return *application_; }
    messaging::EventPort& port() { return *port_; }

    const AppBundle& bundle() const { return bundle_; }
    // The program's defaults, loaded on first use (an unreadable file is reported on standard
    // error and left as it is).
    AppDefaults& defaults();

    // Runs the event loop until the program quits; answers its exit status.
    int exec();

    // The --help text.
    QString usage() const;

protected:
    // Makes the application object, once the arguments asked for more than --help.
    using ApplicationMaker = std::unique_ptr<QCoreApplication> (*)(int& argc, char** argv);
    FacelessShell(int& argc, char** argv, const QString& summary, Instances instances, ApplicationMaker make);

private:
    const AppBundle& bundle_;
    QString summary_;
    std::unique_ptr<QCoreApplication> application_;
    std::unique_ptr<AppDefaults> defaults_;
    std::unique_ptr<messaging::EventPort> port_;
    bool finished_ = false;
    int exitCode_ = 0;
};

}  // namespace appkit
