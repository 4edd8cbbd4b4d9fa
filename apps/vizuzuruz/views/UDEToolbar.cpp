/*
 * Builds a row of icon buttons on a main window and turns each click into a signal, so whoever is
 * connected carries out the action. Buttons are not kept as members, apart from the New one; they
 * are found again by object name, so the identifier given at creation must match the one used for
 * enabling. createToolbar comes first, and setNewMode after it, because the New button is created
 * with the "ej" picture.
 */
#include "apps/vizuzuruz/views/UDEToolbar.h"

#include <QIcon>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

namespace vizuzuruz {

UDEToolbar::UDEToolbar(QString images, std::function<QString(const QString&)> localize, QObject* parent)
    : QObject(parent), images_(std::move(images)), localize_(std::move(localize)) {}

QIcon UDEToolbar::icon(const QString& image) const { return QIcon(images_ + QLatin1Char('/') + image + ".png"); }

// Needs toolbar_ to be set, as the button is made its child; that parentage is also what lets
// item() find it by identifier.
QToolButton* UDEToolbar::addItem(const QString& identifier, const QString& image, const char* label, const char* tip) {
    auto* button = new QToolButton(toolbar_);
    button->setObjectName(identifier);
    button->setIcon(icon(image));
    button->setIconSize(QSize(32, 24));
    button->setMinimumSize(38, 32);
    button->setText(localize_(QString::fromLatin1(label)));
    button->setToolTip(localize_(QString::fromLatin1(tip)));
    // Icon and label, as the toolbar shows its items.
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // addWidget wraps the button in an action that has no text of its own, so the label is copied
    // to it.
    auto* action = toolbar_->addWidget(button);
    action->setText(button->text());
    return button;
}

void UDEToolbar::createToolbar(QMainWindow& window) {
    // The window owns the toolbar; this object keeps only a pointer to it.
    toolbar_ = new QToolBar(QStringLiteral("UDEToolbar"), &window);
    toolbar_->setObjectName(QStringLiteral("UDEToolbar"));
    toolbar_->setMovable(false);
    newSegmentItem_ = addItem(QStringLiteral("toolbarItemNew"), QStringLiteral("ej"), "Item New", "New Entry");
    // The mode is read at the time of the click, so setNewMode needs no reconnecting.
    connect(newSegmentItem_, &QToolButton::clicked, this, [this] { newModeJE_ ? emit noteJeNew() : emit noteEjNew(); });
    auto* edit = addItem(QStringLiteral("toolbarItemEdit"), QStringLiteral("Edit"), "Item Edit", "Edit Entry");
    connect(edit, &QToolButton::clicked, this, &UDEToolbar::noteEdit);
    toolbar_->addSeparator();
    auto* save = addItem(QStringLiteral("toolbarItemSave"), QStringLiteral("Save"), "Item Save", "Save Entry");
    connect(save, &QToolButton::clicked, this, &UDEToolbar::noteSave);
    toolbar_->addSeparator();
    auto* del = addItem(QStringLiteral("toolbarItemDelele"), QStringLiteral("Del"), "Item Delete", "Delete Entry");
    connect(del, &QToolButton::clicked, this, &UDEToolbar::noteDelete);
    window.addToolBar(Qt::TopToolBarArea, toolbar_);
}

// Null before createToolbar and for an unknown identifier, which is why the validate methods test
// the result and then do nothing.
QToolButton* UDEToolbar::item(const QString& identifier) const {
    return toolbar_ ? toolbar_->findChild<QToolButton*>(identifier) : nullptr;
}

void UDEToolbar::setNewMode(bool japaneseToEnglish) {
    newModeJE_ = japaneseToEnglish;
    if (newSegmentItem_) newSegmentItem_->setIcon(icon(japaneseToEnglish ? QStringLiteral("je") : QStringLiteral("ej")));
}

void UDEToolbar::validateToolbarNewItem(bool enabled) {
    if (auto* b = item(QStringLiteral("toolbarItemNew"))) b->setEnabled(enabled);
}
void UDEToolbar::validateToolbarEditItem(bool enabled) {
    if (auto* b = item(QStringLiteral("toolbarItemEdit"))) b->setEnabled(enabled);
}
void UDEToolbar::validateToolbarSaveItem(bool enabled) {
    if (auto* b = item(QStringLiteral("toolbarItemSave"))) b->setEnabled(enabled);
}
void UDEToolbar::validateToolbarDeleteItem(bool enabled) {
    if (auto* b = item(QStringLiteral("toolbarItemDelele"))) b->setEnabled(enabled);
}

}  // namespace vizuzuruz
