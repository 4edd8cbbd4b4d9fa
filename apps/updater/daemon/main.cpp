// OrvantideUpdaterDaemon: the update checker's periodic-check companion. It lies in the
// updater's resources, has no window, and starts the updater whenever a check is due.
#include "apps/updater/core/UpdaterCompanion.h"

#include "platform/appkit/AppBundle.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/appkit/AppInstances.h"
#include "platform/appkit/AppLifecycle.h"
#include "platform/messaging/EventPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Usage: OrvantideUpdaterDaemon [--period SECONDS]\n"
    "Starts OrvantideUpdater whenever the interval chosen in its settings has passed, with\n"
    "\"Launch\" set in its \"Daemon\" settings so that it checks for updates at once. Ends when\n"
    "automatic checks are off, when the desktop session it runs in ends, on the quit event\n"
    "'aevt'/'quit', on SIGTERM or SIGINT.\n"
    "\nOptions:\n"
    "  --period SECONDS   wait this long between checks instead of the chosen interval\n"
    "  -h, --help         show this text and end\n";

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::chrono::seconds> period;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--period") == 0 && i + 1 < argc) {
            bool ok = false;
            const long long seconds = QString::fromLocal8Bit(argv[++i]).toLongLong(&ok);
            if (!ok || seconds <= 0) {
                std::fprintf(stderr, "OrvantideUpdaterDaemon: --period takes a positive number of seconds\n");
                return 2;
            }
            period = std::chrono::seconds(seconds);
        }
    }

    QCoreApplication application(argc, argv);
    const appkit::AppBundle& bundle = appkit::AppBundle::main();
    if (bundle.signature() == 0) {
        std::fprintf(stderr, "%s: no creator code: the program runs outside its bundle\n", qPrintable(bundle.name()));
        return 1;
    }
    appkit::quitOnTerminationSignals();
    // It serves the user's desktop session (its login item starts it there): it ends with it.
    // The session is looked at before the companion shows itself to others under its code, so
    // a session that ends as soon as they have seen it is not missed.
    appkit::SessionWatch session;
    messaging::EventPort port(bundle.signature(), messaging::typeApplication, bundle.name());
    if (!port.isOpen()) {
        std::fprintf(stderr, "%s: cannot open the event port: %s\n", qPrintable(bundle.name()),
                     qPrintable(port.errorString()));
        return 1;
    }
    appkit::handleQuitEvent(port);

    // <updater>.app/Contents/Resources/<companion>.app
    const QString updater = QDir::cleanPath(bundle.path() + QStringLiteral("/../../.."));
    appkit::AppDefaults own(bundle.identifier());
    own.load();
    updater::UpdaterCompanion companion(updater, own, period);
    QObject::connect(&companion, &updater::UpdaterCompanion::finished, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!companion.start()) return 0;
    return appkit::execUntilQuit();
}
