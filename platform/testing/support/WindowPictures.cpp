/*
 * Renders widgets off their windows with grab(), either to save a PNG or to poll until something
 * has been painted.
 */
#include "platform/testing/support/WindowPictures.h"

#include "platform/testing/support/SpinUntil.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace testsupport {

// Depends on the working directory at the time of the call.
std::filesystem::path pictureFolder() {
    auto dir = std::filesystem::current_path() / "pictures";
    std::filesystem::create_directories(dir);
    return dir;
}

std::filesystem::path saveWindowPicture(QWidget& widget, const std::string& name) {
    const std::filesystem::path file = pictureFolder() / (name + ".png");
    if (!widget.grab().toImage().save(QString::fromStdString(file.string()), "PNG")) return {};
    return file;
}

namespace {

// Compares each pixel with the top left one and stops at the first difference; a null image counts
// as not drawn.
bool pictureHasTwoColours(const QImage& image) {
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return true;
    return false;
}

}  // namespace

bool waitUntilDrawn(QWidget& widget, int ms) {
    // Each poll renders the widget afresh.
    return spinUntil([&] { return pictureHasTwoColours(widget.grab().toImage()); }, ms);
}

}  // namespace testsupport
