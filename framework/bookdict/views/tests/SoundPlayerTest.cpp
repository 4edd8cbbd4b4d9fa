// The sound player: what it refuses, that it returns while the player still runs, that a new
// clip stops the one playing, that it leaves no file behind, and Debian's player on a real clip.
#include "framework/bookdict/views/SoundPlayer.h"
#include "framework/bookdict/views/tests/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace bookdict;
using namespace bookdict::viewtest;

namespace {

// A WAVE clip of 8-bit mono samples.
std::vector<uint8_t> wave(std::size_t samples, uint32_t rate = 22050) {
    std::vector<uint8_t> v(44 + samples, 128);
    auto put32 = [&](std::size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) v[at + std::size_t(i)] = uint8_t(x >> (8 * i));
    };
    auto put16 = [&](std::size_t at, uint16_t x) {
        v[at] = uint8_t(x);
        v[at + 1] = uint8_t(x >> 8);
    };
    std::memcpy(v.data(), "RIFF", 4);
    put32(4, uint32_t(36 + samples));
    std::memcpy(v.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate);
    put16(32, 1);
    put16(34, 8);
    std::memcpy(v.data() + 36, "data", 4);
    put32(40, uint32_t(samples));
    return v;
}

// A player that copies its input to a file and then keeps playing for a while.
SoundPlayer::Settings slowPlayer(const std::filesystem::path& out, const char* seconds = "1") {
    return {QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("cat > \"$1\"; exec sleep %1").arg(QLatin1String(seconds)),
             QStringLiteral("sh"), QString::fromStdString(out.string())}};
}

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int leftoverClips() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(platform::runtimeDirectory()))
        n += e.path().filename().string().rfind("sound-", 0) == 0;
    return n;
}

}  // namespace

TEST(SoundPlayer, RefusesWhatIsNoWaveAndSaysSoWhenThereIsNoPlayer) {
    app();
    SoundPlayer player;
    const std::vector<uint8_t> junk{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
    EXPECT_EQ(player.play(junk.data(), junk.size()), SoundPlayer::NotWave);
    EXPECT_EQ(player.play(nullptr, 0), SoundPlayer::NotWave);
    EXPECT_EQ(ImportWAVDataFromMemory(nullptr, 100), SoundPlayer::NotWave);
    EXPECT_EQ(ImportWAVDataFromMemory(junk.data(), -1), SoundPlayer::NotWave);
    EXPECT_FALSE(player.isPlaying());

    SoundPlayer none({QStringLiteral("/nonexistent/player"), {}});
    auto clip = wave(100);
    testing::internal::CaptureStdout();
    EXPECT_EQ(none.play(clip.data(), clip.size()), SoundPlayer::NoPlayer);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QuickTime error\n");
    EXPECT_FALSE(none.isPlaying());
}

TEST(SoundPlayer, ReturnsAtOnceAndPlaysAgainAfterTheFirstClipEnded) {
    app();
    testsupport::TempDir folder("bookdict-sound");
    const auto out = folder / "out.wav";
    const auto gate = folder / "gate";
    const int before = leftoverClips();
    SoundPlayer player(gatedPlayer(out, gate));
    auto clip = wave(3000);

    for (int round = 0; round < 2; ++round) {
        std::filesystem::remove(out);
        std::filesystem::remove(gate);
        ASSERT_EQ(player.play(clip.data(), clip.size()), SoundPlayer::Started);
        // The player cannot end before the gate opens: play() came back while it still runs.
        EXPECT_TRUE(player.isPlaying());
        // The clip reached the player and its file is gone already.
        EXPECT_EQ(leftoverClips(), before);
        openGate(gate);
        ASSERT_TRUE(player.waitForFinished(60000));
        EXPECT_EQ(player.lastExitCode(), 0);
        EXPECT_EQ(fileText(out), std::string(clip.begin(), clip.end()));
    }
    EXPECT_FALSE(player.playerPath().isEmpty());
}

TEST(SoundPlayer, ANewClipStopsTheOnePlaying) {
    app();
    testsupport::TempDir folder("bookdict-sound-stop");
    const auto out = folder / "out.wav";
    // The first clip plays for a day: the second can only start once it has been stopped.
    SoundPlayer player(slowPlayer(out, "86400"));
    auto first = wave(100), second = wave(200);
    ASSERT_EQ(player.play(first.data(), first.size()), SoundPlayer::Started);
    ASSERT_EQ(player.play(second.data(), second.size()), SoundPlayer::Started);
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
}

TEST(SoundPlayer, DebiansPlayerTakesTheBooksClip) {
    app();
    if (QStandardPaths::findExecutable(QStringLiteral("aplay")).isEmpty()) GTEST_SKIP() << "aplay is not installed";
    // The null device plays nothing but checks the clip as a real one would.
    SoundPlayer player({QStringLiteral("aplay"), {QStringLiteral("-q"), QStringLiteral("-D"), QStringLiteral("null")}});
    auto clip = wave(2205);
    ASSERT_EQ(player.play(clip.data(), clip.size()), SoundPlayer::Started);
    ASSERT_TRUE(player.waitForFinished(10000));
    EXPECT_EQ(player.lastExitCode(), 0);

    // The process-wide player hands the clip over and returns; without a sound card here the
    // player then gives up, which is its own business.
    ASSERT_EQ(ImportWAVDataFromMemory(clip.data(), int32_t(clip.size())), SoundPlayer::Started);
    EXPECT_TRUE(sharedSoundPlayer().waitForFinished(10000));
}
