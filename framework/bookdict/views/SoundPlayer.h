// Plays the sound clips of book entries (WAVE file bytes) through an outside player program.
//
// The clip goes to the player on its standard input from a private temporary file that is
// removed as soon as the player has it open, so nothing is left behind whatever happens to
// either process. Playing returns at once: the dictionary window stays live while the clip
// plays, and the player's end is noticed on the event loop.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace bookdict {

struct SoundPlayerSettings {
    // Found through PATH when it is not a path. Debian's ALSA player reads a WAVE stream from
    // its standard input.
    QString program = QStringLiteral("aplay");
    QStringList arguments = {QStringLiteral("-q")};
};

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    using Settings = SoundPlayerSettings;

    enum Result { Started = 0, NotWave = -1, NoPlayer = -2 };

    explicit SoundPlayer(Settings settings = {}, QObject* parent = nullptr);
    // Stops a clip still playing.
    ~SoundPlayer() override;

    // Hands the clip to the player and returns. A clip still playing is stopped first: the
    // newest click is the one the user wants to hear. The bytes stay the caller's.
    Result play(const uint8_t* wave, std::size_t length);
    bool isPlaying() const;
    // Waits for the clip to end (for callers without an event loop, and the tests).
    bool waitForFinished(int msecs);
    void stop();

    // The player found on first use; empty before that or when there is none.
    const QString& playerPath() const { return playerPath_; }
    // How the last clip's player ended: its exit code, or -1 after a crash.
    std::optional<int> lastExitCode() const { return lastExit_; }

signals:
    void finished(int exitCode);

private:
    bool findPlayer();

    Settings settings_;
    QString playerPath_;
    std::unique_ptr<QProcess> process_;
    std::optional<int> lastExit_;
};

// Plays WAVE file bytes with the process-wide player (made on first use, kept with the
// application object). Returns once the clip is handed over: 0, or the player's refusal
// (SoundPlayer::Result). Needs the application object.
int ImportWAVDataFromMemory(const void* data, int32_t length);
// The process-wide player itself, to set it up or watch it.
SoundPlayer& sharedSoundPlayer();

}  // namespace bookdict
