// What Handkit's window tests share: the application object and the folder the windows are
// saved in as pictures.
#pragma once

#include "apps/handkit/core/HandkitSupport.h"

#include "platform/testing/support/TestApplication.h"
#include "platform/PropertyList.h"

#include <QApplication>
#include <QWidget>

#include <filesystem>

namespace handkit::viewtest {

inline QApplication& app() { return testsupport::testApplication<QApplication>(); }

// The shipped string table.
inline Localizer stringTable() {
    static const platform::PlistValue table =
        platform::readPlistFile(std::filesystem::path(HANDKIT_DATA_DIR) / "Localizable.plist");
    return [](const QString& key) {
        const auto text = table.stringAt(key.toStdString());
        return text ? QString::fromStdString(*text) : QString();
    };
}

inline bool savePicture(QWidget& widget, const char* name) {
    const auto dir = std::filesystem::current_path() / "pictures";
    std::filesystem::create_directories(dir);
    return widget.grab().save(QString::fromStdString((dir / name).string()));
}

}  // namespace handkit::viewtest
