/*
 * Brings the suite manager up in stages: the installation check, the add-in tables, the styles,
 * the window with its four panes, and the handler for events from other applications. A stage that
 * fails sets failure_, opens an alert and returns, and the later stages don't run. The launch flow
 * itself is put off until the event loop runs. On quitting, the event handler goes before the
 * settings are saved, and the destructor takes the window down ahead of the objects it shows.
 */
#include "apps/manager/ManagerApplication.h"

#include "apps/manager/ManagerEvents.h"
#include "apps/manager/views/AddinPanes.h"
#include "apps/manager/views/ManagerAlerts.h"
#include "apps/manager/views/StylePane.h"

#include "framework/services/ZelkoPath.h"
#include "platform/appkit/AppShell.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace manager;

namespace {

// The alert that ends a start which cannot go on; the program then exits with status 1.
void alertAndEnd(const QString& header, const QString& message, const QString& button, bool beep) {
    if (beep) QApplication::beep();
    QMessageBox* alert = makeAlert(nullptr, header, message, button);
    QObject::connect(alert, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    // open() doesn't wait: the constructor returns with the alert still up, and the exit happens
    // in the event loop once the user has closed it. The loop must therefore run after a failed
    // start too.
    alert->open();
}

void applicationCaution(const ManagerResources& resources) {
    alertAndEnd(resources.text(QStringLiteral("ApplicationCautionHeader")),
                resources.text(QStringLiteral("ApplicationCautionMessagePRO")), resources.text(QStringLiteral("AlertClose")),
                true);
}

}  // namespace

ManagerApplication::ManagerApplication(appkit::AppShell& shell) : shell_(shell) {
    const ManagerResources resources = ManagerResources::fromBundle(shell.bundle());
    controller_ = std::make_unique<ZManagerController>(shell.defaults(), QString::fromLatin1(kZelkoMedicalPathPlist));
    if (const int error = controller_->installationError()) {
        failure_ = 1;
        std::fprintf(stderr, "OrvantideManager: the path list of the installation is damaged (error %d)\n", error);
        QString message = resources.text(QStringLiteral("Failed Instlation Contents"));
        message.replace(QStringLiteral("%d"), QString::number(error));
        alertAndEnd(resources.text(QStringLiteral("Invalid Instlation Header")), message,
                    resources.text(QStringLiteral("Invalid Instlation Close")), false);
        return;
    }
    // The Mail script folder, then the Office and Mail applications present.
    addins_ = std::make_unique<AddinInstaller>(shell.defaults(), resources, AddinFiles::ofInstallation(resources));
    addins_->createMailScriptFolder();
    // False means that there is no add-in list at all. A list whose applications are all absent
    // passes, with empty tables.
    if (!addins_->searchOfficeApplication()) {
        failure_ = 1;
        std::fprintf(stderr, "OrvantideManager: neither the bundle's DefaultAddin.plist nor a saved add-in list\n");
        applicationCaution(resources);
        return;
    }
    styles_ = std::make_unique<StyleStorage>(shell.defaults(), resources, StyleFiles::ofInstallation(resources),
                                             makeTranslationStyleService());
    stylePane_ = std::make_unique<AppController>(*styles_, shell.defaults(), resources);
    window_ = std::make_unique<ZManagerWindow>(*controller_, resources);
    auto* stylePane = new StylePane(*stylePane_, resources);
    // The pane numbers are shared with other code: AddinInstaller::selectionDidChange answers for
    // the Office table only in pane 1 and for the Mail table only in pane 2.
    window_->setPaneContent(0, stylePane);
    // Asked at each use, so the panes learn which one is shown at that moment.
    const auto shownPane = [this] { return window_->currentPane(); };
    auto* office = new OfficePane(*addins_, resources, window_->infoField(1), shownPane);
    window_->setPaneContent(1, office);
    window_->setPaneContent(2, new MailPane(*addins_, resources, window_->infoField(2), shownPane));
    auto* safari = new SafariPane(*addins_, resources, window_->infoField(3));
    window_->setPaneContent(3, safari);
    // The style file menu: export and import while the style pane is shown.
    QMenu* styleMenu = window_->fileMenu();
    const QList<QAction*> styleItems = stylePane->styleMenuActions();
    // value(0) is null for an empty menu, and the items are then appended. After the insertion,
    // the index styleItems.size() is the first of the earlier entries: with two style items the
    // separator goes before entry 2.
    styleMenu->insertActions(styleMenu->actions().value(0), styleItems);
    styleMenu->insertSeparator(styleMenu->actions().value(styleItems.size()));
    // Whether an item is valid depends on the pane shown, so it is worked out every time the menu
    // opens.
    QObject::connect(styleMenu, &QMenu::aboutToShow, styleMenu, [this, styleItems] {
        const QString shown = ZManagerController::paneIdentifier(window_->currentPane());
        for (QAction* item : styleItems) item->setEnabled(stylePane_->validateMenuItem(item->text(), shown));
    });
    if (!stylePane_->awakeFromNib()) {
        failure_ = 1;
        std::fprintf(stderr, "OrvantideManager: the style plist can be read neither from %s nor from %s\n",
                     qUtf8Printable(styles_->files().userPlist), qUtf8Printable(styles_->files().seedPlist));
        applicationCaution(resources);
        return;
    }
    // The handler keeps a reference to the style pane's controller, so it is installed only after
    // the styles have loaded.
    installManagerEvents(shell.port(), *stylePane_);
    window_->awakeFromNib();
    if (const std::optional<int> tool = controller_->toolPopupIndex()) office->officeToolPopup()->setCurrentIndex(*tool);
    office->writeOffieTool();
    window_->show();
    // Connected only at this point, so a start that failed above writes no settings when it ends.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [this, office] {
        // The shell closes its port once the loop has ended: the handler goes first.
        removeManagerEvents(shell_.port());
        office->writeOffieTool();
        controller_->applicationWillTerminate(addins_->rows(AddinInstaller::OfficeTable), addins_->rows(AddinInstaller::MailTable));
    });
    controller_->setLaunchSteps([this, safari] {
        // Scripts earlier versions left go, with one alert saying so.
        const QString removed = addins_->oldscriptUninstall();
        // The text is empty unless at least one old folder was removed.
        if (!removed.isEmpty()) {
            QApplication::beep();
            const ManagerResources r = ManagerResources::fromBundle(shell_.bundle());
            alertQueue().exec(*makeAlert(window_.get(), r.text(QStringLiteral("OldScriptIsDeleteHeader")), removed,
                                         r.text(QStringLiteral("AlertClose"))));
        }
        safari->refresh();
    });
    // A zero timer fires when the event loop runs, after this constructor has returned.
    QTimer::singleShot(0, qApp, [this] { controller_->applicationDidFinishLaunching(*window_); });
}

void ManagerApplication::bringToFront() {
    // There is no window when the start ended at one of the first two checks.
    if (!window_) return;
    // Clears the minimised bit alone, so a maximised window comes back maximised.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

ManagerApplication::~ManagerApplication() {
    // The pane's view goes with the window, before the controller it shows.
    window_.reset();
}
