/*
 * Runs the companion's wait as a chain of single-shot timers. Each tick() reads the updater's
 * settings anew, works out the due time from the last check and either sleeps on or calls
 * requestCheck(), which sets the launch flag and starts the updater. The time of the last request
 * is saved in the companion's own defaults, so a restart continues the same wait. When checks are
 * off the timer is not armed again and finished() is emitted.
 */
#include "apps/updater/core/UpdaterCompanion.h"

#include "apps/updater/core/CompanionControl.h"
#include "apps/updater/core/UpdaterKeys.h"

#include "platform/appkit/AppBundle.h"
#include "platform/appkit/AppDefaults.h"
#include "platform/messaging/ProcessRegistry.h"

#include <QtGlobal>

#include <algorithm>

namespace updater {

namespace {

using namespace std::chrono_literals;

constexpr const char* kLastCheckKey = "LastCheck";
// The longest sleep: the companion looks again at least this often, so that a suspended
// machine or a changed clock does not delay a check by days.
constexpr std::chrono::seconds kLongestSleep = 1h;
// How soon to try again when the updater runs already or could not be started.
constexpr std::chrono::seconds kRetry = 10min;

// Gives an invalid date for a missing value or one of another type, which lets tick() fall through
// to its next source.
QDateTime dateOf(const platform::PlistValue* value) {
    if (!value || value->type() != platform::PlistValue::Type::Date) return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(value->date().unixSeconds * 1000));
}

platform::PlistDate plistNow() { return {double(QDateTime::currentSecsSinceEpoch())}; }

}  // namespace

std::optional<std::chrono::seconds> checkPeriod(std::int64_t interval) {
    switch (interval) {
    case 1: return 24h;
    case 2: return 7 * 24h;
    case 3: return 30 * 24h;
    case 4: return 1h;
    default: return std::nullopt;
    }
}

UpdaterCompanion::UpdaterCompanion(const QString& updaterBundle, appkit::AppDefaults& own,
                                   std::optional<std::chrono::seconds> period, QObject* parent)
    : QObject(parent), updaterBundle_(updaterBundle), own_(own), period_(period) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::VeryCoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &UpdaterCompanion::tick);
}

bool UpdaterCompanion::start() {
    // With checks off, finished() is emitted inside this call, so it must be connected before
    // start().
    tick();
    return due_.isValid();
}

void UpdaterCompanion::tick() {
    const appkit::AppBundle updater(updaterBundle_.toStdString());
    appkit::AppDefaults settings(updater.identifier());
    settings.load();
    const platform::PlistValue daemon = settings.entry(kDaemonKey);
    // A missing switch counts as on and a missing interval as 2, a week; a stored interval of 0
    // ends the companion like a switch turned off.
    const bool autoCheck = daemon.booleanAt(kAutoCheckKey).value_or(true);
    const auto period = checkPeriod(daemon.integerAt(kIntervalKey).value_or(kDefaultInterval));
    if (!autoCheck || !period) {
        due_ = {};
        emit finished();
        return;
    }
    // The override changes only the length: the stored interval must still be a valid one.
    const std::chrono::seconds length = period_.value_or(*period);

    QDateTime last = dateOf(own_.value(kLastCheckKey));
    if (!last.isValid()) last = dateOf(daemon.find(kLastUpdateKey));
    if (!last.isValid()) {
        // With no date at all the wait begins now, and is saved so that a restart does not begin
        // it over.
        own_.set(kLastCheckKey, plistNow());
        own_.save();
        last = QDateTime::currentDateTime();
    }
    due_ = last.addSecs(length.count());

    const QDateTime now = QDateTime::currentDateTime();
    // With a weekly interval and a last check 8 days ago, due_ was yesterday and wait is -86400
    // seconds, so a check is requested now; on success due_ moves to 7 days from now.
    std::chrono::seconds wait{now.secsTo(due_)};
    if (wait <= 0s) {
        if (requestCheck()) {
            own_.set(kLastCheckKey, plistNow());
            own_.save();
            due_ = now.addSecs(length.count());
            wait = length;
        } else {
            // due_ stays in the past, so the next tick tries again. A test period shorter than ten
            // minutes is used as the retry time instead.
            wait = std::min(length, kRetry);
        }
    }
    // A wait of 7 days is cut to one hour, after which tick() calculates again from the dates. The
    // lower bound keeps a test period of zero from firing without pause.
    timer_.start(std::chrono::duration_cast<std::chrono::milliseconds>(std::clamp(wait, 1s, kLongestSleep)));
}

bool UpdaterCompanion::requestCheck() {
    const appkit::AppBundle updater(updaterBundle_.toStdString());
    // A running updater is the user's: the check waits until it has ended.
    if (updater.signature() != 0 && messaging::ProcessRegistry::find(updater.signature())) {
        qInfo("The updater %s is running: the check waits for its end", qPrintable(updaterBundle_));
        return false;
    }

    appkit::AppDefaults settings(updater.identifier());
    // Settings that could not be read are not written back, since saving them could replace the
    // stored ones.
    if (!settings.load()) {
        qWarning("%s", qPrintable(settings.errorString()));
        return false;
    }
    platform::PlistValue daemon = settings.entry(kDaemonKey);
    daemon[kLaunchKey] = true;
    settings.set(kDaemonKey, daemon);
    // The flag has to be on disk before the updater starts, because the new process reads it from
    // there.
    if (!settings.save()) {
        qWarning("%s", qPrintable(settings.errorString()));
        return false;
    }
    if (!launchApplicationBundle(updaterBundle_, {QStringLiteral("daemon")})) {
        qWarning("The updater %s could not be started", qPrintable(updaterBundle_));
        return false;
    }
    emit updaterLaunched();
    return true;
}

}  // namespace updater
