/*
 * Mirrors the stored update-check settings in three window fields, the mode, whether the pop-up is
 * enabled and its index, and keeps the companion process in step. firstRun() fills the fields from
 * the defaults; afterwards the two action methods change them, save the dictionary, emit changed()
 * and restart or stop the companion. Each change rewrites a copy of the whole dictionary, so keys
 * it does not touch survive. setTestMode() belongs before firstRun(), since a stored test interval
 * is mapped to an item only there.
 */
#include "apps/updater/core/CycleSettings.h"

#include "apps/updater/core/UpdaterKeys.h"

#include "platform/appkit/AppDefaults.h"

#include <QDateTime>
#include <QtGlobal>

#include <cstdio>

namespace updater {

CycleSettings::CycleSettings(appkit::AppDefaults& defaults, CompanionControl companion, QObject* parent)
    : QObject(parent), defaults_(defaults), companion_(std::move(companion)) {}

void CycleSettings::setTestMode(bool testMode) {
    testMode_ = testMode;
    // Leaving test mode with the fourth item selected (index 3 of now 3 items) falls back to index
    // 1; the stored interval is not touched.
    if (timeIndex_ >= itemCount()) timeIndex_ = kDefaultInterval - 1;
    emit changed();
}

platform::PlistValue CycleSettings::stored() const {
    const platform::PlistValue* daemon = defaults_.value(kDaemonKey);
    return daemon && daemon->isDict() ? *daemon : platform::PlistValue();
}

void CycleSettings::store(const platform::PlistValue& daemon) {
    defaults_.set(kDaemonKey, daemon);
    if (!defaults_.save()) std::fprintf(stderr, "%s\n", qPrintable(defaults_.errorString()));
}

void CycleSettings::selectInterval(std::int64_t interval) {
    if (interval == 0)
        timeIndex_ = -1;
    else if (interval == kTestInterval && !testMode_)
        timeIndex_ = kDefaultInterval - 1;  // shown as the default; the stored 4 stays
    else if (interval >= 1 && interval <= itemCount())
        timeIndex_ = int(interval - 1);
    else
        timeIndex_ = -1;  // a value no item stands for
}

bool CycleSettings::firstRun() {
    bool launch = false;
    const platform::PlistValue* found = defaults_.value(kDaemonKey);
    if (found && found->isDict()) {
        platform::PlistValue daemon = *found;
        if (auto l = daemon.booleanAt(kLaunchKey)) launch = *l;
        // Launch is a one-shot request: it is read above and saved as false here, so the next
        // start does not check again.
        daemon[kLaunchKey] = false;

        if (auto autoCheck = daemon.booleanAt(kAutoCheckKey)) {
            modeTag_ = *autoCheck ? 1 : 0;
            timeEnabled_ = *autoCheck;
        } else {
            daemon[kAutoCheckKey] = true;
            modeTag_ = 1;
            timeEnabled_ = true;
        }
        if (auto interval = daemon.integerAt(kIntervalKey)) {
            selectInterval(*interval);
        } else {
            daemon[kIntervalKey] = kDefaultInterval;
            timeIndex_ = kDefaultInterval - 1;
        }
        store(daemon);
        emit changed();
        return launch;
    }

    platform::PlistValue daemon;
    daemon[kAutoCheckKey] = true;
    daemon[kIntervalKey] = kDefaultInterval;
    daemon[kLastUpdateKey] = platform::PlistDate{double(QDateTime::currentSecsSinceEpoch())};
    modeTag_ = 1;
    timeEnabled_ = true;
    timeIndex_ = kDefaultInterval - 1;
    store(daemon);
    emit changed();
    launchDaemon(true);
    return launch;
}

void CycleSettings::actionCycleMode(int tag) {
    platform::PlistValue daemon = stored();
    modeTag_ = tag != 0 ? 1 : 0;
    // Index 2 is stored as interval 3. Turning checks off stores 0 but keeps timeIndex_, so
    // turning them on again in this session restores the choice; after a restart the 0 reads back
    // as -1.
    if (modeTag_) {
        // With no interval chosen (checks were off) the default one is taken, so that the
        // companion never runs without an interval.
        if (timeIndex_ < 0) timeIndex_ = kDefaultInterval - 1;
        timeEnabled_ = true;
        daemon[kAutoCheckKey] = true;
        daemon[kIntervalKey] = timeIndex_ + 1;
    } else {
        timeEnabled_ = false;
        daemon[kAutoCheckKey] = false;
        daemon[kIntervalKey] = 0;
    }
    store(daemon);
    emit changed();
    launchDaemon(modeTag_ != 0);
}

void CycleSettings::actionCycleTime(int index) {
    if (index < 0 || index >= itemCount()) return;
    // start() leaves a running companion alone, so the old one must end first for the new interval
    // to be read at once.
    launchDaemon(false);
    timeIndex_ = index;
    platform::PlistValue daemon = stored();
    daemon[kIntervalKey] = index + 1;
    store(daemon);
    emit changed();
    launchDaemon(true);
}

void CycleSettings::launchDaemon(bool start) {
    if (start) {
        if (companion_.start()) companion_.writeAutostartEntry();
    } else {
        companion_.stop();
        // Stopping before an interval change keeps the entry; only turning checks off drops it.
        if (modeTag_ == 0) companion_.removeAutostartEntry();
    }
}

}  // namespace updater
