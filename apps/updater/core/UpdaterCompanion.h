// The periodic-check companion: it lies in the updater's resources, waits the interval chosen
// in the updater's "Daemon" settings, then sets "Launch" there and starts the updater, which
// checks at once. It keeps the time of its last request in its own defaults ("LastCheck");
// before the first one the first run's "LastUpdate" counts. It ends when automatic checks are
// off.
//
// Interval tags: 1 a day, 2 a week, 3 thirty days, 4 (test mode) an hour.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace appkit {
class AppDefaults;
}

namespace updater {

// The wait an "Interval" tag stands for; nothing for 0 (checks off) and unknown tags.
std::optional<std::chrono::seconds> checkPeriod(std::int64_t interval);

class UpdaterCompanion : public QObject {
    Q_OBJECT
public:
    // `updaterBundle`: the updater's "<Name>.app"; `own`: the companion's defaults. A
    // `period` replaces the length of the chosen interval (for testers).
    UpdaterCompanion(const QString& updaterBundle, appkit::AppDefaults& own,
                     std::optional<std::chrono::seconds> period = std::nullopt, QObject* parent = nullptr);

    // Looks at the settings and waits for the next check. False (and finished()) when
    // automatic checks are off.
    bool start();

    // When the next request is due; invalid while checks are off.
    QDateTime nextCheck() const { return due_; }

signals:
    // Nothing more to do: automatic checks were turned off.
    void finished();
    // The updater was started with "Launch" set.
    void updaterLaunched();

private:
    void tick();
    bool requestCheck();

    QString updaterBundle_;
    appkit::AppDefaults& own_;
    std::optional<std::chrono::seconds> period_;
    QTimer timer_;
    QDateTime due_;
};

}  // namespace updater
