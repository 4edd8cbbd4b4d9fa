// The calendar tool: the country, year and month menus, the Today button, the month and era
// labels, the grid and the information drawer, bound to a CLDControll.
#pragma once

#include "apps/handkit/core/HandkitSupport.h"

#include <QWidget>

#include <filesystem>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace handkit {

class CLDControll;
class cTableView;

class CLDView : public QWidget {
    Q_OBJECT
public:
    // The country menu shows the flags found in `images` ("smalljap.png", ...).
    CLDView(CLDControll& controller, Localizer localize, const std::filesystem::path& images = {},
            QWidget* parent = nullptr);

    cTableView* calendarTable() const { return calendarTable_; }
    QFrame* infoDrawer() const { return infoDrawer_; }
    QPlainTextEdit* userField() const { return ipUserField_; }
    // The tool's size in the main window.
    QSize sizeHint() const override { return {820, 460}; }

private:
    void showCalendar();
    void showDrawer();

    CLDControll& controller_;
    Localizer localize_;
    QComboBox* countryPopup_;
    QComboBox* yearPopup_;
    QComboBox* monthPopup_;
    QLabel* jMonthNameField_;
    QLabel* eMonthNameField_;
    QLabel* jYearNameField_;
    cTableView* calendarTable_;
    QLabel* summaryField_;  // the selected day and its holidays
    QFrame* infoDrawer_;
    QLineEdit* ipAmericaField_;
    QLineEdit* ipDateField_;
    QLineEdit* ipEnglishField_;
    QLineEdit* ipPresetField_;
    QPlainTextEdit* ipUserField_;
    QPushButton* ipAddButton_;
    QPushButton* ipEditButton_;
    QPushButton* ipDeleteButton_;
};

}  // namespace handkit
