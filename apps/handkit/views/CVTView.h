// The converter tool: input, category and unit menus, the results beside their unit names,
// and the rate drawer, bound to a CVTControll.
#pragma once

#include "apps/handkit/core/HandkitSupport.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace handkit {

class CVTControll;

class CVTView : public QWidget {
    Q_OBJECT
public:
    CVTView(CVTControll& controller, Localizer localize, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {760, 420}; }
    QFrame* rateDrawer() const { return drawer_; }
    QLineEdit* inputField() const { return inputField_; }
    QLineEdit* resultField(int index) const { return results_.at(static_cast<std::size_t>(index)); }
    QPushButton* okButton() const { return okButton_; }

signals:
    // The rate program's button.
    void rateProgramRequested();

private:
    void showResults();
    void showDrawer();

    CVTControll& controller_;
    Localizer localize_;
    QLineEdit* inputField_;
    QComboBox* categoryPopup_;
    QComboBox* unitPopup_;
    QCheckBox* indexCheck_;
    QLabel* userField_;
    std::array<QLabel*, 10> unitLabels_{};
    std::array<QLineEdit*, 10> results_{};
    QFrame* drawer_;
    std::array<QLineEdit*, 7> rateFields_{};
    QCheckBox* userRateCheck_;
    QLineEdit* userUnitField_;
    QLineEdit* userCountryField_;
    QLineEdit* urlField_;
    QPushButton* okButton_;
};

}  // namespace handkit
