#include "apps/manager/ManagerApplication.h"

#include "apps/manager/ManagerEvents.h"
#include "apps/manager/views/ManagerAlerts.h"
#include "apps/manager/views/StylePane.h"

#include "framework/services/ZelkoPath.h"
#include "platform/appkit/AppShell.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace manager;

ManagerApplication::ManagerApplication(appkit::AppShell& shell) : shell_(shell) {
    const ManagerResources resources = ManagerResources::fromBundle(shell.bundle());
    controller_ = std::make_unique<ZManagerController>(shell.defaults(), QString::fromLatin1(kZelkoMedicalPathPlist));
    if (const int error = controller_->installationError()) {
        failure_ = 1;
        std::fprintf(stderr, "OrvantideManager: the path list of the installation is damaged (error %d)\n", error);
        QString message = resources.text(QStringLiteral("Failed Instlation Contents"));
        message.replace(QStringLiteral("%d"), QString::number(error));
        QMessageBox* alert = makeAlert(nullptr, resources.text(QStringLiteral("Invalid Instlation Header")), message,
                                       resources.text(QStringLiteral("Invalid Instlation Close")));
        QObject::connect(alert, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
        alert->open();
        return;
    }
    styles_ = std::make_unique<StyleStorage>(shell.defaults(), resources, StyleFiles::ofInstallation(resources),
                                             makeTranslationStyleService());
    stylePane_ = std::make_unique<AppController>(*styles_, shell.defaults(), resources);
    window_ = std::make_unique<ZManagerWindow>(*controller_, resources);
    window_->setPaneContent(0, new StylePane(*stylePane_, resources));
    if (!stylePane_->awakeFromNib()) {
        failure_ = 1;
        std::fprintf(stderr, "OrvantideManager: the style plist can be read neither from %s nor from %s\n",
                     qUtf8Printable(styles_->files().userPlist), qUtf8Printable(styles_->files().seedPlist));
        QApplication::beep();
        QMessageBox* alert = makeAlert(nullptr, resources.text(QStringLiteral("ApplicationCautionHeader")),
                                       resources.text(QStringLiteral("ApplicationCautionMessagePRO")),
                                       resources.text(QStringLiteral("AlertClose")));
        QObject::connect(alert, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
        alert->open();
        return;
    }
    installManagerEvents(shell.port(), *stylePane_);
    window_->awakeFromNib();
    window_->show();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [this] {
        // The shell closes its port once the loop has ended: the handler goes first.
        removeManagerEvents(shell_.port());
        controller_->applicationWillTerminate({}, {});
    });
    QTimer::singleShot(0, qApp, [this] { controller_->applicationDidFinishLaunching(*window_); });
}

ManagerApplication::~ManagerApplication() {
    // The pane's view goes with the window, before the controller it shows.
    window_.reset();
}
