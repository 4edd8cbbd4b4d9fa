/*
 * Puts up a tool's alert and returns while it is still open, with the header serving as both
 * window title and main text.
 */
#include "apps/handkit/views/HandkitAlert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace handkit {

void showAlert(QWidget* parent, const Localizer& localize, const QString& headerKey,
               const QString& messageKey, const QString& buttonKey) {
    QApplication::beep();
    auto* box = new QMessageBox(QMessageBox::Warning, localize(headerKey), localize(headerKey),
                                QMessageBox::NoButton, parent);
    box->setInformativeText(localize(messageKey));
    box->addButton(localize(buttonKey), QMessageBox::AcceptRole);
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace handkit
