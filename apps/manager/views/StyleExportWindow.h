// The export window: a pop-up of every style of the list (separators as plain items) and the
// button that exports the style chosen there, whichever the pane shows.
#pragma once

#include "apps/manager/core/ManagerResources.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace manager {

class StyleExportWindow : public QDialog {
    Q_OBJECT
public:
    explicit StyleExportWindow(const ManagerResources& resources, QWidget* parent = nullptr);

    // Refills the pop-up with the styles' names.
    void fill(const QStringList& names, int selected);
    QComboBox* exportStylePopup() const { return popup_; }
    QPushButton* exportButton() const { return button_; }

signals:
    // The export button: the position chosen in the pop-up.
    void exportButtonAction(int position);

private:
    QComboBox* popup_ = nullptr;
    QPushButton* button_ = nullptr;
};

}  // namespace manager
