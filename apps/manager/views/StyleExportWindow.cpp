/*
 * Lays out a pop-up of style names with an export and a close button. The owner calls fill()
 * before opening; a click on export just emits the chosen position, and the window stays open for
 * another.
 */
#include "apps/manager/views/StyleExportWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace manager {

StyleExportWindow::StyleExportWindow(const ManagerResources& resources, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("exportWindow"));
    setWindowTitle(resources.text(QStringLiteral("ExportWindowTitle")));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(resources.text(QStringLiteral("ExportStyleLabel"))));
    popup_ = new QComboBox;
    popup_->setObjectName(QStringLiteral("exportStylePopup"));
    popup_->setMinimumWidth(240);
    row->addWidget(popup_, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox;
    button_ = buttons->addButton(resources.text(QStringLiteral("ExportButton")), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(resources.text(QStringLiteral("AlertClose")), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(button_, &QPushButton::clicked, this, [this] { emit exportButtonAction(popup_->currentIndex()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 110);
}

void StyleExportWindow::fill(const QStringList& names, int selected) {
    popup_->clear();
    popup_->addItems(names);
    // A position outside the list falls back to 0: with 3 names, 3 gives 0. With no names the
    // pop-up stays at -1, and that is what the export button then sends.
    popup_->setCurrentIndex(selected >= 0 && selected < names.size() ? selected : 0);
}

}  // namespace manager
