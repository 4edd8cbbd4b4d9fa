// The alerts of the suite manager: a header, a message and one button, as the suite builds
// them from its string table.
#pragma once

#include "apps/manager/core/ManagerResources.h"
#include "apps/manager/core/techDicController.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QDialog;

namespace manager {

// The manager's own alerts and sheets, one at a time: one asked for while another is open waits
// for it, and of those waiting the most important comes first (the same rank: the first asked).
// Alerts stacked over each other hid a real problem under a notice about the connection.
class AlertQueue : public QObject {
    Q_OBJECT
public:
    enum Rank {
        Problem,     // something is wrong with the user's files
        Caution,     // something the manager did or the user should know (old scripts, screen)
        Connection,  // the service and its notice
    };
    using QObject::QObject;

    // Opens the dialog `make` gives (non-modally to this code) when its turn comes; `make` may
    // answer nothing, and the next one comes.
    void open(Rank rank, std::function<QDialog*()> make);
    // Runs `dialog` modally once no other alert is open, ahead of those waiting; answers its
    // result.
    int exec(QDialog& dialog);
    // Whether an alert is open.
    bool busy() const { return shown_ || running_; }

signals:
    void idle();

private:
    struct Waiting {
        Rank rank;
        std::function<QDialog*()> make;
    };
    void showNext();
    void finishedOne();

    std::vector<Waiting> waiting_;
    QPointer<QDialog> shown_;
    bool running_ = false;
    int modalWaiting_ = 0;
};

// The process's queue (the manager has one window).
AlertQueue& alertQueue();

// A new alert; the caller shows it (open() for a sheet, exec() for a modal one).
QMessageBox* makeAlert(QWidget* parent, const QString& header, const QString& message, const QString& button);

// Runs the alert of a refused dictionary name modally (with its beep): the header a key, or a
// ready text when it begins with a quotation mark; the button "AlertClose".
void runNameAlert(QWidget* parent, const ManagerResources& resources, const NameAlert& alert);

}  // namespace manager
