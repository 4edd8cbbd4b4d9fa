#include "apps/manager/views/ManagerAlerts.h"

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

}  // namespace manager
