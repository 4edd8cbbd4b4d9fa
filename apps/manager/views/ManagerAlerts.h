// The alerts of the suite manager: a header, a message and one button, as the suite builds
// them from its string table.
#pragma once

#include "apps/manager/core/ManagerResources.h"
#include "apps/manager/core/techDicController.h"

#include <QMessageBox>
#include <QString>

namespace manager {

// A new alert; the caller shows it (open() for a sheet, exec() for a modal one).
QMessageBox* makeAlert(QWidget* parent, const QString& header, const QString& message, const QString& button);

// Runs the alert of a refused dictionary name modally (with its beep): the header a key, or a
// ready text when it begins with a quotation mark; the button "AlertClose".
void runNameAlert(QWidget* parent, const ManagerResources& resources, const NameAlert& alert);

}  // namespace manager
