// The framework's widgets join its core here: an application that shows windows calls
// installHesperonViews() once, after its QApplication exists and before it makes the
// framework's controllers. From then on the progress controllers get their window and the
// framework's alerts (and the help command's) show as modal boxes as well as on the log.
#pragma once

void installHesperonViews();
