#include "apps/manager/ManagerApplication.h"

#include "apps/manager/views/ManagerAlerts.h"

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
    window_ = std::make_unique<ZManagerWindow>(*controller_, resources);
    window_->awakeFromNib();
    window_->show();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                     [this] { controller_->applicationWillTerminate({}, {}); });
    QTimer::singleShot(0, qApp, [this] { controller_->applicationDidFinishLaunching(*window_); });
}

ManagerApplication::~ManagerApplication() = default;
