/*
 * Shows queued alerts one after another. open() stores a maker function, and showNext() builds the
 * dialog when its turn comes; exec() waits in a local event loop until nothing is open and then
 * runs its dialog. Both ways end in finishedOne(), which wakes the waiting exec() calls and
 * schedules the next showNext(). The free functions build the message boxes.
 */
#include "apps/manager/views/ManagerAlerts.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace manager {

void AlertQueue::open(Rank rank, std::function<QDialog*()> make) {
    waiting_.push_back({rank, std::move(make)});
    showNext();
}

int AlertQueue::exec(QDialog& dialog) {
    // A modal run goes before the waiting ones: its caller waits for the answer.
    ++modalWaiting_;
    // A loop and not a single wait: several exec() calls may wake on one idle(), and the first to
    // go on makes the queue busy again.
    while (busy()) {
        QEventLoop loop;
        connect(this, &AlertQueue::idle, &loop, &QEventLoop::quit);
        loop.exec();
    }
    --modalWaiting_;
    running_ = true;
    const int result = dialog.exec();
    running_ = false;
    finishedOne();
    return result;
}

void AlertQueue::showNext() {
    if (busy() || modalWaiting_ > 0) return;
    while (!waiting_.empty()) {
        // min_element answers the first of equal elements, so the order of asking decides within a
        // rank.
        const auto next = std::min_element(waiting_.begin(), waiting_.end(),
                                           [](const Waiting& a, const Waiting& b) { return a.rank < b.rank; });
        const std::function<QDialog*()> make = std::move(next->make);
        waiting_.erase(next);
        QDialog* dialog = make ? make() : nullptr;
        if (!dialog) continue;
        shown_ = dialog;
        // shown_ is cleared before finishedOne(), otherwise busy() would still be true for whoever
        // idle() wakes.
        connect(dialog, &QDialog::finished, this, [this, dialog] {
            if (shown_ != dialog) return;
            shown_ = nullptr;
            finishedOne();
        });
        // One that goes without finishing (with its parent) does not hold the others back.
        connect(dialog, &QObject::destroyed, this, [this] {
            if (!busy()) finishedOne();
        });
        dialog->open();
        return;
    }
}

void AlertQueue::finishedOne() {
    emit idle();
    // After the dialog's own handlers, which may ask for the next alert themselves.
    QTimer::singleShot(0, this, &AlertQueue::showNext);
}

AlertQueue& alertQueue() {
    static QPointer<AlertQueue> queue;
    // qApp owns the queue; the QPointer turns null when it goes, and a later call makes a new one.
    if (!queue) queue = new AlertQueue(qApp);
    return *queue;
}

QMessageBox* makeAlert(QWidget* parent, const QString& header, const QString& message, const QString& button) {
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setText(header);
    box->setInformativeText(message);
    box->addButton(button, QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void runNameAlert(QWidget* parent, const ManagerResources& resources, const NameAlert& alert) {
    if (alert.beep) QApplication::beep();
    const QString header = alert.header.startsWith(QLatin1Char('"')) ? alert.header : resources.text(alert.header);
    QMessageBox* box = makeAlert(parent, header, resources.text(alert.message), resources.text(QStringLiteral("AlertClose")));
    box->exec();
}

}  // namespace manager
