// What the view tests share: the application object, the manager over the sample installation,
// and the folder the tests leave their pictures in for a look.
#pragma once

#include "framework/bookdict/ZelkoQkedEngine.h"
#include "framework/bookdict/views/SoundPlayer.h"
#include "platform/Paths.h"
#include "platform/testing/support/TempDir.h"
#include "platform/testing/support/TestApplication.h"
#include "platform/testing/support/WindowPictures.h"

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <fstream>

namespace bookdict::viewtest {

inline QApplication& app() { return testsupport::testApplication<QApplication>(); }

using testsupport::saveWindowPicture;
inline std::filesystem::path outputFolder() { return testsupport::pictureFolder(); }

inline std::filesystem::path samplePreferences() {
    return platform::resolveInstallPath(
        "/Library/Application Support/Orvantide/QKEDBrowser/jp.orvantide.QKEDBrowser.plist");
}

inline ZelkoQkedEngine::Settings settings(const std::filesystem::path& temp,
                                          const std::filesystem::path& preferences = samplePreferences()) {
    auto s = ZelkoQkedEngine::defaultSettings(temp / "QKED", temp / "Caches");
    s.browserPreferences = preferences;
    return s;
}

// The manager over the sample installation, with its settings and caches in a folder of its
// own: tests of this and other build trees run side by side.
struct SampleBooks {
    testsupport::TempDir temp{"bookdict-views"};
    ZelkoQkedEngine manager{settings(temp.path())};
    SampleBooks() { app(); }
};

// A sound player that copies the clip it is given to `out` and then plays on until the test
// creates `gate` (or a minute has gone, when it ends with status 1): a player that is still
// running shows that the caller did not wait for it, however slow the machine.
inline SoundPlayer::Settings gatedPlayer(const std::filesystem::path& out, const std::filesystem::path& gate) {
    return {QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("cat > \"$1\"; i=0; while [ ! -e \"$2\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done; "
                            "[ -e \"$2\" ]"),
             QStringLiteral("sh"), QString::fromStdString(out.string()), QString::fromStdString(gate.string())}};
}

// Lets a gated player end.
inline void openGate(const std::filesystem::path& gate) { std::ofstream created(gate); }

// Pixels of the image that are not the background.
inline int inkIn(const QImage& image, const QRect& area, QRgb background = qRgb(255, 255, 255)) {
    int ink = 0;
    QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ink += image.pixel(x, y) != background;
    return ink;
}

}  // namespace bookdict::viewtest
