/*
 * Asks what to do when a user dictionary is missing, and acts on the answer once the box closes.
 * Depending on the missing dictionary's kind, the main button opens the manager or creates the
 * file and then delivers the word.
 */
#include "apps/ruvarodevuzi/views/UserDictionaryQuestion.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

// Returns while the question is still open. The box deletes itself on closing, so a caller must
// not keep the plain pointer beyond that.
QMessageBox* askToCreateUserDictionary(QWidget* parent, ZEAppController& app, const QString& word, int style,
                                       const ZEAppController::MissingUserDictionary& missing) {
    auto text = [&app](const char* key) { return app.localizedString(QString::fromLatin1(key)); };
    auto* box = new QMessageBox(QMessageBox::Question, text("UDMissingTitle"), QString(), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("userDictionaryQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QPushButton* go = nullptr;
    if (missing.japanese) {
        box->setIcon(QMessageBox::Information);
        box->setText(text("UDMissingJE").arg(missing.styleName));
        go = box->addButton(text("UDOpenManager"), QMessageBox::AcceptRole);
        box->addButton(text("OK"), QMessageBox::RejectRole);
    } else {
        // Both values are filled in by one call, so a "%2" inside the style name is not taken for
        // a placeholder.
        box->setText(text("UDMissingEJ").arg(missing.styleName, missing.fileName));
        go = box->addButton(text("UDCreate"), QMessageBox::AcceptRole);
        box->setDefaultButton(go);
        box->addButton(text("Cancel"), QMessageBox::RejectRole);
    }
    go->setObjectName(QStringLiteral("userDictionaryGo"));
    QPointer<QWidget> owner(parent);
    // The word, style and details are copied because the answer comes after this function has
    // returned. The application is held by reference and must outlive the box.
    QObject::connect(box, &QMessageBox::finished, box, [box, go, owner, &app, word, style, missing] {
        // Closing the box in another way, such as with Escape, changes nothing.
        if (box->clickedButton() != go) return;
        if (missing.japanese) {
            app.menuManager();
            return;
        }
        if (app.createUserDictionary(style, missing.fileName)) {
            // The word is delivered only after the dictionary has been created, so the user need
            // not enter it again.
            app.deliverToUD(word, style);
            return;
        }
        auto* failed = new QMessageBox(QMessageBox::Warning, app.localizedString(QStringLiteral("UDMissingTitle")),
                                       app.localizedString(QStringLiteral("UDCreateFailed")).arg(missing.fileName),
                                       QMessageBox::Ok, owner);
        failed->setObjectName(QStringLiteral("userDictionaryFailed"));
        failed->setAttribute(Qt::WA_DeleteOnClose);
        failed->open();
    });
    box->open();
    return box;
}
