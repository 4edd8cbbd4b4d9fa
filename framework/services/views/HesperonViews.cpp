/*
 * Connects the framework's core to its widgets by registering three callbacks: one makes the
 * progress window, the other two show alerts as modal message boxes. The core can thus ask for a
 * window or an alert without depending on widget classes.
 */
#include "framework/services/views/HesperonViews.h"

#include "framework/services/FrameworkResources.h"
#include "framework/services/PanelServices.h"
#include "framework/services/ZelkoEiwaOnlineHelp.h"
#include "framework/services/views/ProgressWindow2.h"

#include <QMessageBox>
#include <QtDebug>

void installHesperonViews() {
    setProgressViewFactory([] { return std::make_unique<ProgressWindow2>(); });
    setAlertPresenter([](const QString& header, const QString& contents, const QString& button) {
        // Logged before the box opens, because exec() returns only once the user has answered.
        qWarning().noquote() << hesperonLocalizedStringOrKey(header) + ": " +
                                    hesperonLocalizedStringOrKey(contents);
        QMessageBox box(QMessageBox::Warning, hesperonLocalizedStringOrKey(header),
                        hesperonLocalizedStringOrKey(contents));
        box.addButton(hesperonLocalizedStringOrKey(button), QMessageBox::AcceptRole);
        box.setObjectName(QStringLiteral("frameworkAlert"));
        // It holds the whole application until answered: it must not hide under a panel that
        // stays on top of other windows.
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box.exec();
    });
    ZelkoEiwaOnlineHelp::setAlertPresenter([](const QString& header, const QString& contents) {
        // The header serves as both window title and main text. Unlike the alert above, the
        // strings are shown as they come, with no lookup here.
        QMessageBox box(QMessageBox::Warning, header, header, QMessageBox::Ok);
        box.setInformativeText(contents);
        box.exec();
    });
}
