/*
 * Builds a parentless warning box that closing destroys, so a caller who keeps the pointer must
 * expect it to become invalid.
 */
#include "apps/rezovarev/views/TSStyleAlert.h"

#include <QMessageBox>

QMessageBox* makeStyleAlert(const QString& title, const QString& message, const QString& button) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, message);
    box->setText(title);
    box->setInformativeText(message);
    box->addButton(button, QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    return box;
}
