/*
 * Takes a program from its arguments to its exit status. The constructor works through steps that
 * can end the start: a request for help, a missing creator code, an instance already running, a
 * port that does not open. Each of these sets finished_ and leaves exitCode_ for main() to return.
 * Otherwise exec() runs the event loop, saves changed defaults and closes the port. Members set by
 * later steps stay null after an early end, so finished() must be checked before application() or
 * port() is used.
 */
#include "platform/appkit/FacelessShell.h"

#include "platform/appkit/AppInstances.h"
#include "platform/appkit/AppLifecycle.h"
#include "platform/messaging/EventPort.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace appkit {

namespace {

bool asksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

// "jp.orvantide.Rezovarev" -> "orvantide.jp", as Qt keeps an organisation's domain.
QString organizationDomainOf(const QString& identifier) {
    QStringList parts = identifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // An identifier without parts skips this, as removeLast() needs a non-empty list; one with a
    // single part, such as "Rezovarev", gives an empty domain.
    if (!parts.isEmpty()) parts.removeLast();
    std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char('.'));
}

}  // namespace

namespace {

std::unique_ptr<QCoreApplication> makeCoreApplication(int& argc, char** argv) {
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

FacelessShell::FacelessShell(int& argc, char** argv, const QString& summary, Instances instances)
    : FacelessShell(argc, argv, summary, instances, &makeCoreApplication) {}

FacelessShell::FacelessShell(int& argc, char** argv, const QString& summary, Instances instances,
                             ApplicationMaker make)
    : bundle_(AppBundle::main()), summary_(summary) {
    // Goes by the raw arguments, since no application object exists yet; usage() needs only
    // bundle_ and summary_, which are already set.
    if (asksForHelp(argc, argv)) {
        std::fputs(qPrintable(usage()), stdout);
        finished_ = true;
        return;
    }

    application_ = make(argc, argv);
    QCoreApplication::setApplicationName(bundle_.name());
    QCoreApplication::setOrganizationDomain(organizationDomainOf(bundle_.identifier()));
    if (!bundle_.version().isEmpty()) QCoreApplication::setApplicationVersion(bundle_.version());
    applyLaunchPollingFromEnvironment();
    // Must follow make(): the notifier that turns a signal into a quit becomes a child of the
    // application object.
    quitOnTerminationSignals();

    if (bundle_.signature() == 0) {
        std::fprintf(stderr, "%s: no creator code: the program runs outside its bundle\n", qPrintable(bundle_.name()));
        finished_ = true;
        exitCode_ = 1;
        return;
    }
    if (instances == Instances::Once && !claimSingleInstance(bundle_.signature())) {
        // exitCode_ stays 0, since giving way to the running instance is no failure.
        finished_ = true;
        return;
    }
    port_ = std::make_unique<messaging::EventPort>(bundle_.signature(), messaging::typeApplication, bundle_.name());
    if (!port_->isOpen()) {
        std::fprintf(stderr, "%s: cannot open the event port: %s\n", qPrintable(bundle_.name()),
                     qPrintable(port_->errorString()));
        finished_ = true;
        exitCode_ = 1;
        return;
    }
    handleQuitEvent(*port_);
}

// The port goes before the application object it lives on.
FacelessShell::~FacelessShell() {
    port_.reset();
    defaults_.reset();
}

AppDefaults& FacelessShell::defaults() {
    if (!defaults_) {
        defaults_ = std::make_unique<AppDefaults>(bundle_.identifier());
        // A failed load is reported once: the object is kept, so later calls return it without
        // another try.
        if (!defaults_->load()) std::fprintf(stderr, "%s\n", qPrintable(defaults_->errorString()));
    }
    return *defaults_;
}

int FacelessShell::exec() {
    if (finished_) return exitCode_;
    const int status = execUntilQuit();
    // Saved after the loop, so that changes made in slots on aboutToQuit are included; if
    // defaults() was never called there is nothing to write.
    if (defaults_ && defaults_->isModified() && !defaults_->save())
        std::fprintf(stderr, "%s\n", qPrintable(defaults_->errorString()));
    // Leave the registry now: nobody should send to an application that is ending.
    port_.reset();
    return status;
}

QString FacelessShell::usage() const {
    QString text = QStringLiteral("Usage: %1 [options]\n").arg(bundle_.name());
    if (!summary_.isEmpty()) text += summary_ + QLatin1Char('\n');
    // arg() fills only this literal, so a percent sign in summary_ stays as it is.
    text += QStringLiteral(
                "\nOptions:\n"
                "  -h, --help   show this text and end\n"
                "  Qt's own options (-platform offscreen, ...) are accepted too.\n"
                "\nThe application registers under the creator code '%1' and ends on the quit event\n"
                "'aevt'/'quit', on SIGTERM or SIGINT.\n"
                "\nEnvironment:\n"
                "  %2=<milliseconds>:<looks>   how long to look for an application it\n"
                "                                    launches (default 3000:20)\n"
                "  ORVANTIDE_ROOT                    root of the installation\n")
                .arg(messaging::fourCCText(bundle_.signature()), QString::fromLatin1(kLaunchPollVariable));
    return text;
}

}  // namespace appkit
