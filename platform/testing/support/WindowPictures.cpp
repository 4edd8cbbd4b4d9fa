#include "platform/testing/support/WindowPictures.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace testsupport {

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

}  // namespace testsupport
