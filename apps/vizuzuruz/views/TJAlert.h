// The alert of a Japanese-to-English status: the message of the status in a sheet on the main
// window with the single button "OK"; nothing waits for it.
#pragma once

#include "apps/vizuzuruz/core/TJStrings.h"

class QMessageBox;
class QWidget;

namespace vizuzuruz {

// Opens the sheet of a status 1 to 27 and answers it (it deletes itself when closed); for any
// other status writes "tjStatus" to the log, shows nothing and answers null.
QMessageBox* showTJAlert(QWidget* window, const TJStrings& strings, int status);

}  // namespace vizuzuruz
