/*
 * Runs the manager from start to quit. The constructor sets up the path and style registries,
 * applicationDidFinishLaunching() keeps the prompts and tests the connection on a worker thread,
 * and connectionTested() acts on the two answers back on the application object's thread. Pane,
 * toolbar, window and consent choices live in the shared defaults, which each change saves at
 * once. The launch has to precede connectionTested(), which uses prompts_ without a check, and the
 * destructor waits for the worker before it takes the registries down.
 */
#include "apps/manager/core/ZManagerController.h"

#include "apps/manager/core/ManagerNotifications.h"

#include "framework/services/PanelServices.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoEiwaOnlineHelp.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/appkit/AppDefaults.h"
#include "translate/client/QKTStyle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

namespace manager {

ZManagerController::ZManagerController(appkit::AppDefaults& defaults, const QString& pathPlist)
    : defaults_(defaults), connectionTest_([] { return translate::QKTStyle::checkConnectionWithCurl(); }) {
    // The registries are filled only when this answers true; otherwise those already in place are
    // used and installationError_ keeps its 0.
    if (commonModule_.makeIfMissing()) {
        zelkoPathInitialize();
        installationError_ = zelkoPathLoadDictAndHelper(pathPlist);
        // Leaving here also skips the two observers below, so after a failed load the toolbar
        // notifications switch no pane.
        if (installationError_ != 0) return;
        zelkoStyleInitialize();
        // The style registry gets its folders from the path registry, so these calls must follow
        // zelkoPathLoadDictAndHelper().
        zelkoStyleSetTStyleUrl(zelkoPathTranslationStylePathURL());
        zelkoStyleSetTechDictUrl(zelkoPathTechnicalDicEngFolderURL(), zelkoPathTechnicalDicJpnFolderURL());
        zelkoStyleSetUserDictUrl(zelkoPathUserDicFolderURL());
    }
    // The pane is stored before the signal goes out, so a slot that asks initialPaneTag() already
    // gets the new one. The lambda holds a bare this, which is why the destructor removes the
    // observer.
    ZelkoNotificationCenter::defaultCenter().addObserver(this, kChangeToolbar, [this](const ZelkoNotification&) {
        selectPane(0);
        emit paneRequested(0);
    });
    ZelkoNotificationCenter::defaultCenter().addObserver(this, kChangeOfficeToolbar,
                                                         [this](const ZelkoNotification&) {
                                                             selectPane(1);
                                                             emit paneRequested(1);
                                                         });
}

ZManagerController::~ZManagerController() {
    // worker_ is a QPointer and turns null once the finished thread has deleted itself. A result
    // still queued after this wait finds its own QPointer null and is dropped.
    if (worker_) worker_->wait();
    ZelkoNotificationCenter::defaultCenter().removeObserver(this);
    // Registries set up by someone else stay. The style registry goes first because it was built
    // on the path registry.
    if (commonModule_.owns()) {
        zelkoStyleTerminate();
        zelkoPathTerminate();
        commonModule_.reset();
    }
}

// The position of a code is the pop-up index toolPopupIndex() answers, "mUD8" being 2, so a new
// order would make stored codes select other items.
const QStringList& ZManagerController::gAppCreatorArray() {
    static const QStringList codes{QStringLiteral("mZM8"), QStringLiteral("mTE8"), QStringLiteral("mUD8"),
                                   QStringLiteral("mTM8"), QStringLiteral("mTL8"), QStringLiteral("mSB8"),
                                   QStringLiteral("mCE8")};
    return codes;
}

// Goes down one component at a time: "A//B" under "/p" tries "/p/A", then "/p/A/B", and an empty
// `relative` succeeds at once. Folders made before a failure stay.
bool ZManagerController::createDirectoryFromPath(const QString& relative, const QString& parent) {
    QString path = parent;
    for (const QString& component : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + component;
        // exists() follows links and misses one whose target is gone; isSymLink() catches it, so
        // nothing is created over it.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) continue;
        if (!ZelkoCommonModule::createDirectoriesAtPath(path, 0755)) return false;
    }
    return true;
}

int ZManagerController::initialPaneTag() const {
    const QString stored = defaults_.string(kToolbarTag);
    for (const ManagerPane& p : kManagerPanes)
        if (stored == QLatin1String(p.identifier)) return p.tag;
    return 0;
}

// The tag doubles as the array index, which holds while each pane's tag equals its position in
// kManagerPanes. Tag 2 stores "MT" and answers "MailTranslationProTab"; a tag outside 0 to 3
// stores nothing and answers an empty string.
QString ZManagerController::selectPane(int tag) {
    if (tag < 0 || tag >= int(kManagerPanes.size())) return {};
    const ManagerPane& pane = kManagerPanes[std::size_t(tag)];
    defaults_.set(kToolbarTag, QString::fromLatin1(pane.identifier));
    defaults_.save();
    return QString::fromLatin1(pane.titleKey);
}

// Only the position of the old frame counts: a 600 x 400 pane with bars of 50 and 22 gives 600 x
// 472.
QRect ZManagerController::paneFrame(const QRect& oldFrame, QSize paneSize, int toolbarHeight, int titlebarHeight) {
    // The top edge stays: with y growing downwards that is the old y itself.
    return QRect(oldFrame.x(), oldFrame.y(), paneSize.width(), paneSize.height() + toolbarHeight + titlebarHeight);
}

std::optional<int> ZManagerController::toolPopupIndex() const {
    if (!defaults_.value(kToolPath)) return 0;
    const qsizetype index = gAppCreatorArray().indexOf(defaults_.string(kToolPath));
    if (index < 0) return std::nullopt;
    return int(index);
}

QString ZManagerController::paneIdentifier(int tag) {
    if (tag < 0 || tag >= int(kManagerPanes.size())) return {};
    return QString::fromLatin1(kManagerPanes[std::size_t(tag)].identifier);
}

// A stored list of "MT", "XX", "MT", "OA" comes out as "MT", "OA".
QStringList ZManagerController::toolbarConfiguration() const {
    QStringList shown;
    if (const platform::PlistValue* stored = defaults_.value(kToolbarConfiguration); stored && stored->isArray()) {
        for (const platform::PlistValue& item : stored->array()) {
            if (!item.isString()) continue;
            const QString identifier = QString::fromStdString(item.string());
            bool known = false;
            for (const ManagerPane& p : kManagerPanes) known = known || identifier == QLatin1String(p.identifier);
            if (known && !shown.contains(identifier)) shown << identifier;
        }
    }
    // An empty arrangement therefore cannot be kept: saving an empty list brings all four panes
    // back at the next read.
    if (shown.isEmpty())
        for (const ManagerPane& p : kManagerPanes) shown << QString::fromLatin1(p.identifier);
    return shown;
}

void ZManagerController::saveToolbarConfiguration(const QStringList& identifiers) {
    platform::PlistArray items;
    for (const QString& identifier : identifiers) items.emplace_back(identifier.toStdString());
    defaults_.set(kToolbarConfiguration, platform::PlistValue(std::move(items)));
    defaults_.save();
}

void ZManagerController::windowDidMove(const QString& frameString) {
    defaults_.set(kMyWindowFrame, frameString);
    defaults_.save();
}

QString ZManagerController::storedWindowFrame() const { return defaults_.string(kMyWindowFrame); }

void ZManagerController::applicationWillTerminate(const platform::PlistArray& officeRows,
                                                  const platform::PlistArray& mailRows) {
    // Both kinds end up in one array, Office rows first, with nothing stored to mark where the
    // Mail rows begin.
    platform::PlistArray office = officeRows;
    office.insert(office.end(), mailRows.begin(), mailRows.end());
    defaults_.set(kOffice, platform::PlistValue(std::move(office)));
    defaults_.save();
}

bool ZManagerController::shouldShowSmallScreenCaution(int screenWidth) const {
    // A width of 1023 still gets the caution, 1024 does not. The separate value() test keeps a
    // missing key, which shows no caution, apart from a stored 0.
    return screenWidth <= 1023 && defaults_.value(kNoDialogState) && defaults_.integer(kNoDialogState) == 0;
}

// The box state becomes "NoDialogState" as it is: 0 lets the caution come again, any other number
// ends it.
void ZManagerController::closeCautionDisplayWindow(int boxState) {
    defaults_.set(kNoDialogState, platform::PlistValue(boxState));
    defaults_.save();
}

void ZManagerController::applicationDidFinishLaunching(ZManagerPrompts& prompts) {
    // Only the address is kept, so the prompts must live as long as this controller may still call
    // them.
    prompts_ = &prompts;
    if (getOSVersion() >= 104) {
        const int width = prompts.screenWidth();
        if (shouldShowSmallScreenCaution(width))
            closeCautionDisplayWindow(prompts.runSmallScreenCaution(int(defaults_.integer(kNoDialogState))));
    }
    if (launchSteps_) launchSteps_();
    // The tests download the maker's page: never on the main thread.
    QPointer<ZManagerController> self(this);
    // The worker gets its own copy, so it never reads the controller's member from its thread.
    std::function<bool()> test = connectionTest_;
    QThread* worker = QThread::create([self, test] {
        const bool first = test();
        // The second test runs only after a first success, so the pair can be false/false,
        // true/false or true/true.
        const bool second = first && test();
        // Queued to the application object, the lambda runs on that object's thread, not the
        // worker's, and checks there whether the controller still exists.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, first, second] {
                if (self) self->connectionTested(first, second);
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker_ = worker;
    worker->start();
}

// No first answer leads to the offline path; a first without a second skips the notice but still
// posts kChangeLandTabNoti; both lead to the notice or to kSendPlistNoti. launchFlowFinished() is
// emitted on every path.
void ZManagerController::connectionTested(bool first, bool second) {
    prompts_->showOfflineStatus(!first);
    if (!first) {
        // Said once; later starts without the service say it in the window only.
        if (!defaults_.boolean(kConnectOfflineNoticed)) {
            defaults_.set(kConnectOfflineNoticed, platform::PlistValue(true));
            defaults_.save();
            prompts_->showConnectSheet();
        }
        emit launchFlowFinished();
        return;
    }
    // Clearing the mark lets the sheet appear again the next time the service is out of reach.
    if (defaults_.value(kConnectOfflineNoticed)) {
        defaults_.remove(kConnectOfflineNoticed);
        defaults_.save();
    }
    if (second) {
        if (defaults_.boolean(kConnectServer))
            zelkoPostNotification(kSendPlistNoti);
        else
            prompts_->showConnectionNotice();
    }
    zelkoPostNotification(kChangeLandTabNoti);
    emit launchFlowFinished();
}

void ZManagerController::connectSheetDidEnd(int returnCode) {
    if (returnCode != 1 || !prompts_) return;
    QPointer<ZManagerController> self(this);
    // With this as context the timer dies with the controller. "ConnectServer" is read when the
    // delay ends, so a change made meanwhile counts.
    QTimer::singleShot(noticeDelayMs_, this, [self] {
        if (!self || !self->prompts_) return;
        if (self->defaults_.boolean(kConnectServer))
            zelkoPostNotification(kSendPlistNoti);
        else
            self->prompts_->showConnectionNotice();
    });
}

void ZManagerController::actionPanel(bool checked) {
    // Stored before the post, so a receiver that reads the defaults sees the new choice. The post
    // goes out for an unticked box too.
    defaults_.set(kConnectServer, platform::PlistValue(checked));
    defaults_.save();
    zelkoPostNotification(kSendPlistNoti);
}

QString ZManagerController::helpPage() {
    bool internet = false;
    const QString page =
        ZelkoEiwaOnlineHelp::onlinehelp(kManagerHelpApplet, QString::fromLatin1(kManagerHelpPackage), &internet);
    if (page.isEmpty()) return {};
    return internet ? page : QUrl::fromLocalFile(page).toString();
}

void ZManagerController::showHelp() { showIndicatePage(helpPage()); }

void ZManagerController::aboutOldEJTech(const QString& address) { showIndicatePage(address); }

// Without a path registry the address is empty, and showIndicatePage() then opens nothing.
void ZManagerController::GotoOrvantidePage() { showIndicatePage(gZelkoPath ? zelkoPathHomepageURL() : QString()); }

bool ZManagerController::showIndicatePage(const QString& url) {
    // Only an absolute address reaches the opener: nothing it is handed can read as an option.
    const QUrl parsed(url);
    if (url.isEmpty() || !parsed.isValid() || parsed.isRelative() || url.startsWith(QLatin1Char('-'))) return false;
    openURLInBrowser(url);
    return true;
}

}  // namespace manager
