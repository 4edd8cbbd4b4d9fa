// The update checker's settings, the "Daemon" dictionary of its defaults (automatic checks,
// the interval, the first run's date and the one-shot "Launch"), as the settings window shows
// and changes them; the companion is started and stopped to match.
//
// The window's state lives here: the mode cell chosen (0 manual, 1 automatic), whether the
// interval pop-up is enabled, and its selected index (-1 for none). Item n - 1 of the pop-up
// stands for the interval n; the fourth item exists only in test mode.
#pragma once

#include "apps/updater/core/CompanionControl.h"

#include "platform/PropertyList.h"

#include <QObject>

namespace appkit {
class AppDefaults;
}

namespace updater {

class CycleSettings : public QObject {
    Q_OBJECT
public:
    CycleSettings(appkit::AppDefaults& defaults, CompanionControl companion, QObject* parent = nullptr);

    // Test mode offers the fourth interval.
    void setTestMode(bool testMode);
    int itemCount() const { return testMode_ ? 4 : 3; }

    // Applies the stored settings to the window, or makes them on the first run and starts the
    // companion. Answers the stored "Launch" (false when absent), which is reset to NO.
    bool firstRun();

    // The user chose a mode cell (its tag) or an interval item (its index).
    void actionCycleMode(int tag);
    void actionCycleTime(int index);

    // Starts (and registers for login) or stops the companion.
    void launchDaemon(bool start);

    int modeTag() const { return modeTag_; }
    bool timeEnabled() const { return timeEnabled_; }
    int timeIndex() const { return timeIndex_; }
    const CompanionControl& companion() const { return companion_; }

signals:
    // The window's state changed.
    void changed();

private:
    platform::PlistValue stored() const;
    void store(const platform::PlistValue& daemon);
    void selectInterval(std::int64_t interval);

    appkit::AppDefaults& defaults_;
    CompanionControl companion_;
    bool testMode_ = false;
    int modeTag_ = 1;
    bool timeEnabled_ = true;
    int timeIndex_ = 1;
};

}  // namespace updater
