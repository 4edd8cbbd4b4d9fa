// The add-to-user-dictionary sheet's modal window: the candidate dictionaries in a one-column
// list, OK and Cancel. It shows what the controller lists and answers the row the user chose.
#pragma once

#include "framework/panels/AddUDController.h"

#include <QDialog>

class QTableWidget;

class AddUDWindow : public QDialog {
    Q_OBJECT
public:
    // One row per name, the first selected.
    explicit AddUDWindow(const QStringList& names, QWidget* parent = nullptr);

    QTableWidget* udSelectTableView() const { return table_; }
    // Runs the window modally: OK with the selected row, or Cancel.
    static AddUDController::Choice run(const AddUDController& controller);

private:
    QTableWidget* table_;
};
