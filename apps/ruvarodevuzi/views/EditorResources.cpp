/*
 * Turns an image name into a file in the resources folder, and that file into an icon or pixmap.
 * The folder is one shared setting; while it is empty, the running bundle's resources are used.
 */
#include "apps/ruvarodevuzi/views/EditorResources.h"

#include "platform/appkit/AppBundle.h"

#include <QDir>
#include <QFileInfo>

namespace EditorResources {

namespace {
QString& folderSetting() {
    static QString folder;
    return folder;
}
}  // namespace

void setFolder(const QString& folder) { folderSetting() = folder; }

QString folder() {
    // An empty setting counts as unset, so setting an empty string goes back to the bundle.
    if (!folderSetting().isEmpty()) return folderSetting();
    const QString bundle = appkit::AppBundle::main().path();
    return bundle.isEmpty() ? QString() : bundle + QStringLiteral("/Contents/Resources");
}

QString path(const QString& name) {
    const QString dir = folder();
    if (dir.isEmpty()) return {};
    const QString exact = dir + u'/' + name;
    if (QFileInfo::exists(exact)) return exact;
    // For "transExJ.tif" without an exact match this tries "transExJ.svg", then "transExJ.png".
    const QString base = QFileInfo(name).completeBaseName();
    for (const char* suffix : {".svg", ".png"}) {
        const QString other = dir + u'/' + base + QLatin1String(suffix);
        if (QFileInfo::exists(other)) return other;
    }
    return {};
}

QPixmap image(const QString& name) {
    const QString file = path(name);
    if (file.isEmpty()) return {};
    return icon(name).pixmap(QSize(32, 32));
}

QIcon icon(const QString& name) {
    const QString file = path(name);
    return file.isEmpty() ? QIcon() : QIcon(file);
}

}  // namespace EditorResources
