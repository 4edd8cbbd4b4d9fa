/*
 * Starts what the toolbar's applet items and the Help pull-down stand for, and reports failures as
 * signals. An integer tag drives the work: appletAction sends 18 and 19 to their own starters,
 * turns any other into an applet number, checks that the application is installed and launches it.
 * The suite manager then also gets an event, at once or after one delayed look-up. Processes are
 * started and found through the replaceable functions in workspace_. The launcher is held by
 * reference and asked for strings and the dictionary's path at each use, so it must outlive this
 * object.
 */
#include "apps/launcher/core/ZMAppletLauncher.h"

#include "apps/launcher/core/LauncherText.h"
#include "apps/launcher/core/ZMAppController.h"
#include "apps/launcher/core/ZMNames.h"

#include "framework/panels/PanelEvents.h"
#include "framework/services/PanelServices.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoEiwaOnlineHelp.h"
#include "framework/services/ZelkoPath.h"
#include "platform/MacJapanese.h"
#include "platform/Paths.h"
#include "platform/messaging/EventPort.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

using messaging::AppleEvent;
using messaging::Descriptor;

namespace {

using launcher_text::toShiftJIS;

constexpr int kAppletManager = ZELKO_APPLET_ZEM;
// These are string-table keys, so their spelling must match the table. kNoApplet serves both a tag
// without an applet and a dictionary that cannot be started.
constexpr const char* kNoApplet = "Don't launch applet";
constexpr const char* kNotInstalled = "Applet NotInstalled";
constexpr const char* kNotLaunched = "Applet NotLaunched";
constexpr const char* kNoOCR = "Don't launch OCR";

QString resolved(const QString& path) {
    return QString::fromStdString(platform::resolveInstallPath(path.toStdString()).string());
}

// The title key of what a tag starts, as the toolbar and the Tools pull-down show it.
const char* titleKeyOfTag(int tag) {
    // Covers 18 and 19 as well, which appletOfTag leaves at 0. A tag added there needs a title
    // here too, or alerts show only the application's name.
    switch (tag) {
    case 2: return "TETool";
    case 4: return "TBTool";
    case 5: return "UDTool";
    case 6: return "IPTool";
    case 12: return "ZEMTool";
    case 14: return "SBTool";
    case 15: return "QTTool";
    case 16: return "GRTool";
    case 17: return "CETool";
    case 18: return "PelmarkTool";
    case 19: return "OcrTool";
    default: return nullptr;
    }
}

// A program named by the string table: a path, or a name on the PATH.
bool programFound(const QString& program) {
    // An empty name means the string table has no entry, which counts as not installed.
    if (program.isEmpty()) return false;
    if (program.contains(u'/')) return QFileInfo::exists(resolved(program));
    return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace

ZMAppletLauncher::ZMAppletLauncher(ZMAppController& launcher, QObject* parent) : QObject(parent), launcher_(launcher) {
    workspace_.launch = [](const QString& path, ProcessSerialNumber& psn, bool wait) {
        return ZelkoCommonModule::launchedApplication(path, psn, wait);
    };
    workspace_.find = [](const QString& name, ProcessSerialNumber& psn) {
        return ZelkoCommonModule::targetApplicationName(name, psn);
    };
    workspace_.start = [](const QString& program) {
        // An application bundle by its path, anything else as a program on the PATH.
        ProcessSerialNumber psn;
        // A result of 0, started but not yet seen, counts as success here; only -1 is a failure.
        if (program.contains(u'/')) return ZelkoCommonModule::launchedApplication(program, psn, false) != -1;
        const QString found = QStandardPaths::findExecutable(program);
        // Detached, so the program keeps running after the launcher quits.
        return !found.isEmpty() && QProcess::startDetached(found, {});
    };
    workspace_.open = [](const QString& target) { openURLInBrowser(target); };
}

// The 0 for an unlisted tag doubles as false: callers test the number before they ask the path
// registry about it.
int ZMAppletLauncher::appletOfTag(int tag) {
    switch (tag) {
    case 2: return ZELKO_APPLET_TE;
    case 4: return ZELKO_APPLET_TMA;
    case 5: return ZELKO_APPLET_UD;
    case 6: return ZELKO_APPLET_IP;
    case 12: return ZELKO_APPLET_ZEM;
    case 14: return ZELKO_APPLET_SB;
    case 15: return ZELKO_APPLET_ZEC;
    case 16: return ZELKO_APPLET_GR;
    case 17: return ZELKO_APPLET_TME;
    default: return 0;
    }
}

QByteArray ZMAppletLauncher::managerCode(bool medical) { return medical ? "mZM8" : "zZM8"; }

bool ZMAppletLauncher::isInstalled(int tag, const ZMAppController& launcher) {
    if (tag == 18) return launcher.pelmarkItem() != 0;
    if (tag == 19) return programFound(launcher.localized(QStringLiteral("GlyvoOcr")));
    const int applet = appletOfTag(tag);
    // With no applet number the test stops at 0, and the registry is not asked.
    return applet && zelkoAppletInstalled(applet);
}

QString ZMAppletLauncher::nameOfTag(int tag, const ZMAppController& launcher) {
    const char* key = titleKeyOfTag(tag);
    const QString title = key ? launcher.localized(QString::fromLatin1(key)) : QString();
    const int applet = appletOfTag(tag);
    // Only the last suffix is dropped: a path ending in "My.Tool.app" gives "My.Tool". With the
    // title "Editor" the alert then reads "Editor (My.Tool)"; when both are equal the name appears
    // once.
    const QString application = applet ? QFileInfo(zelkoPathGetAppleyPath(applet)).completeBaseName() : QString();
    if (title.isEmpty()) return application;
    if (application.isEmpty() || application == title) return title;
    return title + QStringLiteral(" (") + application + u')';
}

void ZMAppletLauncher::appletAction(int tag) {
    if (tag == 18) return launchPelmark();
    if (tag == 19) return launchOCR();
    const int applet = appletOfTag(tag);
    const QString title = QString::fromLatin1("zelkoEiwaMenu");
    if (!applet) return emit alertRequested(title, QString::fromLatin1(kNoApplet));
    // The user learns which application is missing, or which would not start.
    if (!isInstalled(tag, launcher_))
        return emit alertRequested(title, QString::fromLatin1(kNotInstalled), nameOfTag(tag, launcher_));
    const QString path = zelkoPathGetAppleyPath(applet);
    ProcessSerialNumber psn;
    // A result of 0 goes on as well; psn may then hold no process yet, which sendManagerPage
    // allows for.
    if (workspace_.launch(path, psn, false) == -1)
        return emit alertRequested(title, QString::fromLatin1(kNotLaunched), nameOfTag(tag, launcher_));
    if (applet == kAppletManager) sendManagerPage(path, psn);
}

// The manager is told to show the launcher's page; a manager just started is looked up again
// a second later, on a timer, so the panel stays responsive.
void ZMAppletLauncher::sendManagerPage(const QString& path, ProcessSerialNumber psn) {
    // The lambda captures nothing, so the timer below can keep a copy after this method has
    // returned.
    const auto send = [](const ProcessSerialNumber& target) {
        AppleEvent event{panelevents::kSuiteClass, messaging::fourCC("opTS"), {}};
        event.setParam(messaging::keyDirectObject, Descriptor::text(managerCode(zelkoType() != 0)));
        // Failures stop the sequence silently.
        if (target.pid() > 0) panelevents::sendToLaunched(target.pid(), event);
    };
    if (psn.pid() > 0) return send(psn);
    const QString name = QFileInfo(resolved(path)).fileName();
    // Having this object as the timer's context cancels the look-up if the object is destroyed
    // first. There is one retry: if the manager is still not found, no event is sent.
    QTimer::singleShot(kManagerRetryMs, this, [this, name, send] {
        ProcessSerialNumber found;
        if (workspace_.find(name, found)) send(found);
    });
}

void ZMAppletLauncher::helpAction(int tag) {
    switch (tag) {
    case 1: universalAssistantMode(); break;
    case 2: launcher_.changeMode(QString::fromLatin1(ZMToolbarNaviIdentifier)); break;
    case 3: helpMode(); break;
    default: break;
    }
}

void ZMAppletLauncher::helpMode() {
    // Offline, the maker's site is probed until its time limit: the panel keeps answering.
    ZelkoEiwaOnlineHelp::onlinehelpLater(ZELKO_APPLET_ZM, QStringLiteral("Hesperon2016"), this,
                                         [this](const QString& help, bool internet) {
                                             // An empty answer means no help was found, and
                                             // nothing opens.
                                             if (help.isEmpty()) return;
                                             workspace_.open(internet ? help : QUrl::fromLocalFile(help).toString());
                                         });
}

void ZMAppletLauncher::universalAssistantMode() {
    // With the always-on-top preference on, the panel is left alone; otherwise handleViewPanel
    // runs before the assistant is requested.
    if (!launcher_.needTop()) launcher_.handleViewPanel();
    emit assistantRequested();
}

void ZMAppletLauncher::launchPelmark() {
    const QString path = launcher_.pelmarkPath();
    // The empty test comes first because a missing table entry is empty too, and the two would
    // compare equal.
    if (!path.isEmpty() && path == launcher_.localized(QStringLiteral("QkedPelmark6Path"))) {
        // The dictionary lives in the dictionary browser: open it there, no search text.
        ProcessSerialNumber psn;
        // Waits for the browser, unlike appletAction, because the event below needs its process id
        // and there is no later retry.
        if (workspace_.launch(zelkoPathQkedApplicationURL(), psn, true) == -1) return;
        AppleEvent event{panelevents::kBrowserClass, panelevents::kBrowserSearch, {}};
        event.setParam(panelevents::kBrowserDictionary,
                       Descriptor::text(toShiftJIS(launcher_.localized(QStringLiteral("Pelmark6Dictionary")))));
        event.setParam(panelevents::kBrowserDirection,
                       Descriptor::text(toShiftJIS(launcher_.localized(QStringLiteral("ForwardSearchAE")))));
        if (psn.pid() > 0) panelevents::sendToLaunched(psn.pid(), event);
        return;
    }
    // Any other dictionary is started as a program of its own; an empty path goes straight to the
    // alert.
    if (path.isEmpty() || !workspace_.start(path))
        emit alertRequested(QString::fromLatin1("zelkoEiwaMenu"), QString::fromLatin1(kNoApplet));
}

void ZMAppletLauncher::launchOCR() {
    const QString program = launcher_.localized(QStringLiteral("GlyvoOcr"));
    // A missing table entry and a failed start give the same alert, since appletAction comes here
    // without checking isInstalled.
    if (program.isEmpty() || !workspace_.start(program))
        emit alertRequested(QString::fromLatin1("zelkoEiwaMenu"), QString::fromLatin1(kNoOCR));
}
