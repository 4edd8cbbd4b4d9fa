/*
 * Keeps two radio buttons and an interval list in line with CycleSettings, which holds the state.
 * A click goes to the settings as an action, and their changed signal brings showSettings(), which
 * redraws the controls from the stored state.
 */
#include "apps/updater/views/CycleWindow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace updater {

CycleWindow::CycleWindow(CycleSettings& settings, const Localizer& localize, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings) {
    setWindowTitle(localize(QStringLiteral("SettingsTitle")));
    auto* manual = new QRadioButton(localize(QStringLiteral("CheckManual")));
    auto* automatic = new QRadioButton(localize(QStringLiteral("CheckAutomatic")));
    cycleMode_ = new QButtonGroup(this);
    // The ids are the mode tags: idClicked hands them to actionCycleMode(), and showSettings()
    // finds the button by modeTag().
    cycleMode_->addButton(manual, 0);
    cycleMode_->addButton(automatic, 1);
    cycleTime_ = new QComboBox;
    // Item n - 1 stands for the interval n; the fourth only in test mode.
    for (int n = 1; n <= settings_.itemCount(); ++n)
        cycleTime_->addItem(localize(QStringLiteral("Interval%1").arg(n)), n);

    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(localize(QStringLiteral("SettingsExplanation")));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    layout->addWidget(manual);
    layout->addWidget(automatic);
    auto* form = new QFormLayout;
    form->addRow(localize(QStringLiteral("IntervalLabel")), cycleTime_);
    layout->addLayout(form);
    layout->addStretch();

    // Both signals come from user actions only, so setting the controls in showSettings() does not
    // call the actions again.
    connect(cycleMode_, &QButtonGroup::idClicked, &settings_, &CycleSettings::actionCycleMode);
    connect(cycleTime_, &QComboBox::activated, &settings_, &CycleSettings::actionCycleTime);
    connect(&settings_, &CycleSettings::changed, this, &CycleWindow::showSettings);
    showSettings();
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void CycleWindow::showSettings() {
    // Removing items and setting the index would otherwise send index changes for states in
    // between.
    const QSignalBlocker block(cycleTime_);
    while (cycleTime_->count() > settings_.itemCount()) cycleTime_->removeItem(cycleTime_->count() - 1);
    if (QAbstractButton* cell = cycleMode_->button(settings_.modeTag())) cell->setChecked(true);
    cycleTime_->setEnabled(settings_.timeEnabled());
    // Index -1, used when no interval is chosen, leaves the list without a selection.
    cycleTime_->setCurrentIndex(settings_.timeIndex());
}

void CycleWindow::actionCycleWindow() {
    show();
    raise();
    activateWindow();
}

}  // namespace updater
