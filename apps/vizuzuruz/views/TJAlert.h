// The editor's alert sheets: an alert of the controller as a window-modal sheet, and the alert
// of a Japanese-to-English status, its message with the single button "OK" that nothing waits
// for.
#pragma once

#include "apps/vizuzuruz/core/TJStrings.h"
#include "apps/vizuzuruz/core/UDEJServerSync.h"

class QMessageBox;
class QWidget;

namespace vizuzuruz {

// Shows an alert as a sheet of the window: the first button answers 1, the second 0, a third
// -1. Deletes itself when answered.
QMessageBox* showSheet(QWidget* window, const SyncAlert& alert);

// Opens the sheet of a status 1 to 27 and answers it (it deletes itself when closed); for any
// other status writes "tjStatus" to the log, shows nothing and answers null.
QMessageBox* showTJAlert(QWidget* window, const TJStrings& strings, int status);

}  // namespace vizuzuruz
