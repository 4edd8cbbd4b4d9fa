// The settings window: manual or automatic checks, and the interval of automatic checks,
// bound to CycleSettings.
#pragma once

#include "apps/updater/core/AppController.h"
#include "apps/updater/core/CycleSettings.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;

namespace updater {

class CycleWindow : public QWidget {
    Q_OBJECT
public:
    CycleWindow(CycleSettings& settings, const Localizer& localize, QWidget* parent = nullptr);

    QButtonGroup* cycleMode() const { return cycleMode_; }
    QComboBox* cycleTime() const { return cycleTime_; }

    // Shows the window in front.
    void actionCycleWindow();

private:
    void showSettings();

    CycleSettings& settings_;
    QButtonGroup* cycleMode_ = nullptr;
    QComboBox* cycleTime_ = nullptr;
};

}  // namespace updater
