// The world clock tool: the local date and time, the table of clock rows (clock, text, city
// menu), the add and remove buttons, the map search with its browser choice and the city
// search drawer, bound to a WCLControll.
#pragma once

#include "apps/handkit/core/HandkitSupport.h"
#include "apps/handkit/views/ClockControl.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace handkit {

class WCLControll;

class WCKView : public QWidget {
    Q_OBJECT
public:
    WCKView(WCLControll& controller, Localizer localize, ClockFaces faces, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {760, 460}; }
    QTableWidget* table() const { return table_; }
    QFrame* searchDrawer() const { return drawer_; }
    QPushButton* addButton() const { return addButton_; }
    QComboBox* searchBox() const { return csInputBox_; }

private:
    void showRows();
    void showSearch();

    WCLControll& controller_;
    Localizer localize_;
    QLabel* baseCityDate_;
    QCheckBox* hours24Check_;
    QTableWidget* table_;
    QPushButton* addButton_;
    QPushButton* removeButton_;
    QLineEdit* mapSearchField_;
    QFrame* drawer_;
    QComboBox* csInputBox_;
    QLabel* csResultNumField_;
    QLineEdit* csCityNameField_;
    QLineEdit* csCityTimeField_;
    QPushButton* csAddButton_;
    bool updating_ = false;
};

}  // namespace handkit
