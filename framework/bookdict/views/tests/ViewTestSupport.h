// What the view tests share: the application object, the manager over the sample installation,
// and the folder the tests leave their pictures in for a look.
#pragma once

#include "framework/bookdict/ZelkoQkedEngine.h"
#include "platform/Paths.h"
#include "platform/testing/support/TestApplication.h"
#include "platform/testing/support/WindowPictures.h"

#include <QApplication>
#include <QImage>

#include <filesystem>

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

// The manager over the sample installation.
struct SampleBooks {
    std::filesystem::path temp = std::filesystem::temp_directory_path() / "bookdict-views";
    ZelkoQkedEngine manager{settings(temp)};
    SampleBooks() { app(); }
    ~SampleBooks() { std::filesystem::remove_all(temp); }
};

// Pixels of the image that are not the background.
inline int inkIn(const QImage& image, const QRect& area, QRgb background = qRgb(255, 255, 255)) {
    int ink = 0;
    QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ink += image.pixel(x, y) != background;
    return ink;
}

}  // namespace bookdict::viewtest
