// The alerts of the suite manager: a header, a message and one button, as the suite builds
// them from its string table.
#pragma once

#include <QMessageBox>
#include <QString>

namespace manager {

// A new alert; the caller shows it (open() for a sheet, exec() for a modal one).
QMessageBox* makeAlert(QWidget* parent, const QString& header, const QString& message, const QString& button);

}  // namespace manager
