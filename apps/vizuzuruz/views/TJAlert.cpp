/*
 * Turns an alert into a window-modal message box that is opened without blocking. The answer comes
 * later through the alert's callback, and the box deletes itself on closing, so the returned
 * pointer is good only while it is open. A status alert takes the same path with one button and no
 * callback.
 */
#include "apps/vizuzuruz/views/TJAlert.h"

#include "apps/vizuzuruz/core/TJStatus.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace vizuzuruz {

QMessageBox* showSheet(QWidget* window, const SyncAlert& alert) {
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setWindowTitle(alert.title);
    if (alert.title.isEmpty()) {
        box->setText(alert.message);
    } else {
        box->setText(alert.title);
        box->setInformativeText(alert.message);
    }
    box->setStandardButtons(QMessageBox::NoButton);
    // Roles go by position, and a button after the third also gets RejectRole.
    const QMessageBox::ButtonRole roles[] = {QMessageBox::AcceptRole, QMessageBox::DestructiveRole,
                                             QMessageBox::RejectRole};
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < alert.buttons.size(); ++i)
        buttons.append(box->addButton(alert.buttons[i], roles[std::min(i, 2)]));
    if (!buttons.isEmpty()) box->setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    // Copied because the click comes after this function has returned, when the caller's alert may
    // be gone.
    auto done = alert.done;
    QObject::connect(box, &QMessageBox::buttonClicked, box, [buttons, done](QAbstractButton* clicked) {
        const int index = static_cast<int>(buttons.indexOf(clicked));
        const int code = index == 0 ? 1 : index == 1 ? 0 : -1;
        if (done) done(code);
    });
    box->open();
    return box;
}

QMessageBox* showTJAlert(QWidget* window, const TJStrings& strings, int status)
{
    // The message is fetched before the key is tested, so the lookup also runs for a status that
    // has no key.
    const QString message = tjStatusMessage(strings, status);
    if (!tjStatusMessageKey(status))
        return nullptr;
    return showSheet(window, SyncAlert{QString(), message, {QStringLiteral("OK")}, {}});
}

}  // namespace vizuzuruz
