#include "apps/vizuzuruz/views/TJAlert.h"

#include "apps/vizuzuruz/core/TJStatus.h"

#include <QMessageBox>

namespace vizuzuruz {

QMessageBox* showTJAlert(QWidget* window, const TJStrings& strings, int status)
{
    const QString message = tjStatusMessage(strings, status);
    if (!tjStatusMessageKey(status))
        return nullptr;
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setWindowTitle(QString());
    box->setText(message);
    box->setStandardButtons(QMessageBox::NoButton);
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->open();
    return box;
}

}  // namespace vizuzuruz
