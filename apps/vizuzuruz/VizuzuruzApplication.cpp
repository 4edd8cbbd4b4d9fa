/*
 * Builds the dictionary editor from an application bundle, saved defaults and an event port, and
 * takes it apart again. The constructor goes in order of need: path and style registries, string
 * table, controller, event handler, font preference, window. The controller is then started, and
 * its last start-up step waits for the event loop. The window frame travels between runs as a
 * string in the defaults, written at quit and read before the window is first shown.
 */
#include "apps/vizuzuruz/VizuzuruzApplication.h"

#include "apps/vizuzuruz/VizuzuruzEvents.h"
#include "apps/vizuzuruz/core/UDEAppController.h"
#include "apps/vizuzuruz/views/UDEMainWindow.h"
#include "apps/vizuzuruz/views/UDPrefController.h"

#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoEiwaOnlineHelp.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/appkit/AppShell.h"
#include "platform/appkit/WindowPlacement.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

namespace vizuzuruz {

namespace {

// The dictionary editor's page among the suite's help pages.
constexpr std::int32_t kHelpApplet = 4;

void openAddress(const QString& address) {
    if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
}

}  // namespace

// A window at 10, 20 of 800 by 600 gives "10 20 800 600", which frameFromString reads back to the
// same rectangle.
QString frameString(const QRect& frame) {
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

// Needs four whole numbers: "10 20 800" and "10 20 x 600" give nothing. Repeated blanks are
// skipped, and parts after the fourth are ignored.
std::optional<QRect> frameFromString(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 4) return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    // The position may be negative, as on a screen left of the main one, but a frame without area
    // is refused.
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

VizuzuruzApplication::VizuzuruzApplication(appkit::AppShell& shell, QObject* parent)
    : VizuzuruzApplication(shell.bundle(), shell.defaults(), shell.port(), parent) {}

// The bundle, the defaults and the port must outlive this object: members and the callbacks made
// here hold references to them.
VizuzuruzApplication::VizuzuruzApplication(const appkit::AppBundle& bundle, appkit::AppDefaults& defaults,
                                           messaging::EventPort& port, QObject* parent)
    : QObject(parent), defaults_(defaults), port_(port) {
    // True when no module existed yet. A host that has made one keeps its registries as they are,
    // and the destructor then leaves them alone too.
    if (commonModule_.makeIfMissing()) {
        zelkoPathInitialize();
        QString pathPlist = bundle.localizedString(QStringLiteral("DefaultPath"));
        if (pathPlist.isEmpty()) pathPlist = QString::fromLatin1(kZelkoMedicalPathPlist);
        zelkoPathLoadDictAndHelper(pathPlist);
        zelkoStyleInitialize();
        zelkoStyleSetTStyleUrl(zelkoPathTranslationStylePathURL());
        zelkoStyleSetTechDictUrl(zelkoPathTechnicalDicEngFolderURL(), zelkoPathTechnicalDicJpnFolderURL());
        zelkoStyleSetUserDictUrl(zelkoPathUserDicFolderURL());
    }
    strings_ = TJStrings::fromFile(bundle.resourcePath(QStringLiteral("Localizable"), QStringLiteral("plist")).toStdString());
    controller_ = std::make_unique<UDEAppController>(strings_, UDEJServerSync::installationClient(),
                                                     UDEJServerSync::installationStyleFile());
    // First of all: a word that another application sends while this one starts is kept by the
    // controller until the start has ended, not lost to a handler that is not there yet.
    installVizuzuruzEvents(port_, *controller_);
    controller_->setStationery(bundle.resourcePath(QStringLiteral("EJStationery"), QStringLiteral("eud2")));
    auto localize = [&bundle](const QString& key) { return bundle.localizedString(key); };
    pref_ = std::make_unique<UDPrefController>(
        defaults.string("UDFontName"),
        [&defaults](const QString& name) {
            // Saved at each change, not at quit, so the choice does not depend on how the run
            // ends.
            defaults.set("UDFontName", name);
            defaults.save();
        },
        localize);

    UDEMainWindow::Links links;
    links.help = [this] { jumpHelp(); };
    links.homepage = [] { openAddress(zelkoPathHomepageURL()); };
    links.support = [] { openAddress(zelkoPathSupportURL()); };
    links.convert = [&bundle] { openAddress(bundle.localizedString(QStringLiteral("oldEJUser"))); };
    links.preferences = [this] { pref_->showPreference(); };
    window_ = std::make_unique<UDEMainWindow>(*controller_, strings_, bundle.path() + QStringLiteral("/Contents/Resources"),
                                              links);
    // Set by hand once, since the signal connected below brings only later changes.
    window_->setEntryFont(pref_->fontInfo());
    connect(pref_.get(), &UDPrefController::fontChanged, window_.get(), &UDEMainWindow::setEntryFont);

    // Done before show(), so that the window does not jump; a missing or malformed string leaves
    // it where it is.
    if (const auto frame = frameFromString(defaults.string("UDFrameSize"))) appkit::restoreWindow(*window_, *frame);
    // The module is launched, not waited for: the window is there at once and says what it
    // waits for.
    controller_->awakeFromNib(zelkoPathUserDicFolderURL(), true);
    window_->show();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { applicationShouldTerminate(); });
    // Runs on the first turn of the event loop, after this constructor has returned. Until then
    // the controller queues the words that arrive.
    QTimer::singleShot(0, this, [this] { controller_->applicationDidFinishLaunching(); });
}

// The window goes before the controller it refers to, and the registries go last, if this object
// made them.
VizuzuruzApplication::~VizuzuruzApplication() {
    window_.reset();
    pref_.reset();
    controller_.reset();
    if (commonModule_.owns()) {
        zelkoStyleTerminate();
        zelkoPathTerminate();
        commonModule_.reset();
    }
}

void VizuzuruzApplication::applicationShouldTerminate() {
    // The shell closes its port once the loop has ended: the handler goes first.
    removeVizuzuruzEvents(port_);
    defaults_.set("UDFrameSize", frameString(window_->geometry()));
    defaults_.save();
}

void VizuzuruzApplication::bringToFront() {
    if (window_) window_->bringToFront();
}

void VizuzuruzApplication::jumpHelp() {
    bool internet = false;
    // The call also tells whether the page is a web address or a local path, which need different
    // kinds of URL.
    const QString page = ZelkoEiwaOnlineHelp::onlinehelp(kHelpApplet, QStringLiteral("Hesperon2016"), &internet);
    if (page.isEmpty()) return;
    QDesktopServices::openUrl(internet ? QUrl(page) : QUrl::fromLocalFile(page));
}

}  // namespace vizuzuruz
