#include "apps/manager/views/ManagerAlerts.h"

#include <QApplication>
#include <QPushButton>

namespace manager {

QMessageBox* makeAlert(QWidget* parent, const QString& header, const QString& message, const QString& button) {
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setText(header);
    box->setInformativeText(message);
    box->addButton(button, QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void runNameAlert(QWidget* parent, const ManagerResources& resources, const NameAlert& alert) {
    if (alert.beep) QApplication::beep();
    const QString header = alert.header.startsWith(QLatin1Char('"')) ? alert.header : resources.text(alert.header);
    QMessageBox* box = makeAlert(parent, header, resources.text(alert.message), resources.text(QStringLiteral("AlertClose")));
    box->exec();
}

}  // namespace manager
