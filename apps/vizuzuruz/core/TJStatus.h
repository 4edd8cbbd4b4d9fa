// The messages of the statuses that checkValue and the shell's save give (showTJAlert: shows
// the message of its status's key in an alert sheet with the single button "OK").
#pragma once

#include "apps/vizuzuruz/core/TJStrings.h"

namespace vizuzuruz {

// The message key of a status 1 to 27; null for any other status.
const char* tjStatusMessageKey(int status);
// The localized message of a status; for a status without a message, writes "tjStatus" to the
// log and answers an empty text (no alert is shown then).
QString tjStatusMessage(const TJStrings& strings, int status);

}  // namespace vizuzuruz
