/*
 * Plays one clip at a time by feeding it to an external program. play checks the bytes, finds the
 * program, stops the previous clip, writes the new one to a temporary file and starts a process
 * that reads it. process_ is the state shared by the finished handler, isPlaying, waitForFinished
 * and stop. It stays set after a clip has ended by itself, so a set pointer does not mean that
 * sound is playing.
 */
#include "framework/bookdict/views/SoundPlayer.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace bookdict {

namespace {

// The form name "WAVE" stands at offset 8 of a RIFF file, so 12 bytes are the least that can be
// tested.
bool isWave(const uint8_t* data, std::size_t length) {
    return data && length >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
}

// The clip in a new private file; an empty path when it cannot be written.
std::filesystem::path writeClip(const uint8_t* data, std::size_t length) {
    platform::TempFile file;
    try {
        file = platform::makeTempFileIn(platform::runtimeDirectory(), "sound-", ".wav");
    } catch (const std::exception& e) {
        std::cerr << "Sound file error: " << e.what() << "\n";
        return {};
    }
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(file.fd, data + done, length - done);
        // A write interrupted by a signal is tried again; a short write goes on from the bytes
        // already done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(file.fd);
    if (done != length) {
        std::cerr << "Sound file error: cannot write " << file.path << "\n";
        std::filesystem::remove(file.path);
        return {};
    }
    return file.path;
}

}  // namespace

SoundPlayer::SoundPlayer(Settings settings, QObject* parent) : QObject(parent), settings_(std::move(settings)) {}

SoundPlayer::~SoundPlayer() { stop(); }

bool SoundPlayer::findPlayer() {
    // Only a successful search is remembered, so a player installed later is found by the next
    // play.
    if (!playerPath_.isEmpty()) return true;
    QString path = settings_.program.contains(QLatin1Char('/')) ? settings_.program
                                                                 : QStandardPaths::findExecutable(settings_.program);
    QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isExecutable()) return false;
    playerPath_ = info.absoluteFilePath();
    return true;
}

SoundPlayer::Result SoundPlayer::play(const uint8_t* wave, std::size_t length) {
    if (!isWave(wave, length)) return NotWave;
    if (!findPlayer()) {
        std::fputs("QuickTime error\n", stdout);
        std::fflush(stdout);
        return NoPlayer;
    }
    // Stopping comes after both checks, so bytes that are no WAVE file leave a clip already
    // playing undisturbed.
    stop();
    const std::filesystem::path clip = writeClip(wave, length);
    if (clip.empty()) return NoPlayer;

    auto process = std::make_unique<QProcess>();
    process->setProgram(playerPath_);
    process->setArguments(settings_.arguments);
    process->setStandardInputFile(QString::fromStdString(clip.string()));
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QProcess* p = process.get();
    connect(p, &QProcess::finished, this, [this, p](int code, QProcess::ExitStatus how) {
        // The end of a process that is no longer the current one must not overwrite the result of
        // a newer clip.
        if (process_.get() != p) return;
        lastExit_ = how == QProcess::NormalExit ? code : -1;
        if (*lastExit_ != 0) std::cerr << "Sound player error (" << *lastExit_ << ")\n";
        emit finished(*lastExit_);
    });
    // Set before the start, because the handler above accepts only the process held here.
    process_ = std::move(process);
    lastExit_.reset();
    // The input file is opened before the player is started: from here on it needs no name.
    p->start(QIODevice::NotOpen);
    std::filesystem::remove(clip);
    // Blocks until the program has started or failed to, so Started is not returned for a program
    // that could not be run.
    if (!p->waitForStarted(-1)) {
        std::cerr << "Sound player error: " << p->errorString().toStdString() << "\n";
        process_.reset();
        return NoPlayer;
    }
    return Started;
}

bool SoundPlayer::isPlaying() const { return process_ && process_->state() != QProcess::NotRunning; }

bool SoundPlayer::waitForFinished(int msecs) {
    if (!isPlaying()) return true;
    return process_->waitForFinished(msecs);
}

void SoundPlayer::stop() {
    if (!process_) return;
    // Taking the process out and disconnecting it first means that a stopped clip neither emits
    // finished nor sets lastExit_.
    std::unique_ptr<QProcess> p = std::move(process_);
    p->disconnect(this);
    if (p->state() != QProcess::NotRunning) {
        // The player gets one second to end by itself; then it is killed and waited for, so this
        // call can block that long.
        p->terminate();
        if (!p->waitForFinished(1000)) {
            p->kill();
            p->waitForFinished(-1);
        }
    }
}

SoundPlayer& sharedSoundPlayer() {
    // Kept with the application object, so that a clip still playing is stopped before the
    // application's own teardown.
    static QPointer<SoundPlayer> player;
    // The pointer turns null when the application object deletes the player, and a later call then
    // makes a new one.
    if (!player) player = new SoundPlayer({}, QCoreApplication::instance());
    return *player;
}

int ImportWAVDataFromMemory(const void* data, int32_t length) {
    // A negative length has to be caught before the cast, which would turn it into a huge size.
    if (!data || length <= 0) return SoundPlayer::NotWave;
    return sharedSoundPlayer().play(static_cast<const uint8_t*>(data), std::size_t(length));
}

}  // namespace bookdict
