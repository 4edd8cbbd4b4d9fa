// The tools' alerts: a beep and a window-modal message box of a header, a message and one
// button, all string-table keys. The box does not block the caller.
#pragma once

#include "apps/handkit/core/HandkitSupport.h"

class QWidget;

namespace handkit {

void showAlert(QWidget* parent, const Localizer& localize, const QString& headerKey,
               const QString& messageKey, const QString& buttonKey);

}  // namespace handkit
