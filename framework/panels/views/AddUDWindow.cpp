/*
 * Asks the user to pick one entry from a list and answers with a choice code and a row number.
 * run() copies the controller's rows into a string list, shows the dialog with exec() and turns
 * the result code into a Choice. The names keep their order on the way, so a row of the table is
 * also the controller's row.
 */
#include "framework/panels/views/AddUDWindow.h"

#include "framework/services/FrameworkResources.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

AddUDWindow::AddUDWindow(const QStringList& names, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AddUDController"));
    setWindowTitle(hesperonLocalizedStringOrKey(QStringLiteral("AddUDTitle")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(hesperonLocalizedStringOrKey(QStringLiteral("AddUDMessage"))));

    table_ = new QTableWidget(static_cast<int>(names.size()), 1);
    table_->setObjectName(QStringLiteral("udSelectTableView"));
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    for (int row = 0; row < names.size(); ++row) table_->setItem(row, 0, new QTableWidgetItem(names[row]));
    // With no names nothing is selected and currentRow() stays -1, so OK then answers row -1.
    if (!names.isEmpty()) table_->selectRow(0);
    layout->addWidget(table_);

    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(hesperonLocalizedStringOrKey(QStringLiteral("AddUDCancel")),
                                             QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(hesperonLocalizedStringOrKey(QStringLiteral("AddUDOK")),
                                         QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // Calling done() with the controller's own codes, in place of accept() and reject(), lets
    // run() compare the result of exec() with them directly.
    connect(ok, &QPushButton::clicked, this, [this] { done(AddUDController::kChoiceOK); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(AddUDController::kChoiceCancel); });
    // The first click of the pair has already made that row current, so run() reads the right one.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { done(AddUDController::kChoiceOK); });
    layout->addWidget(buttons);
    resize(320, 220);
}

AddUDController::Choice AddUDWindow::run(const AddUDController& controller) {
    QStringList names;
    for (int row = 0; row < controller.numberOfRows(); ++row) names << controller.objectValue(row);
    AddUDWindow window(names);
    const int code = window.exec();
    // Closing the window any other way counts as Cancel.
    if (code != AddUDController::kChoiceOK) return {AddUDController::kChoiceCancel, -1};
    return {AddUDController::kChoiceOK, window.table_->currentRow()};
}
