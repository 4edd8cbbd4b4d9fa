// The alert shown when a sender's applet has no translation style: a title, a message and one
// button, not modal, so that requests go on being answered while it is up.
#pragma once

#include <QString>

class QMessageBox;

// A new alert that deletes itself when closed; the caller shows it.
QMessageBox* makeStyleAlert(const QString& title, const QString& message, const QString& button);
