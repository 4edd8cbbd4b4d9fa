// The editor's images, found by the names the editor gives them ("transExJ.tif",
// "caution.png"): the bundle's resource of that name, else one of the same base name in
// another format (the toolbar images are kept as SVG drawings).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace EditorResources {

// The folder the images come from: the running bundle's resources unless set (tests).
void setFolder(const QString& folder);
QString folder();
// The file for a name, or a null string.
QString path(const QString& name);
QPixmap image(const QString& name);
QIcon icon(const QString& name);

}  // namespace EditorResources
