/*
 * Stores a colour as one string of four numbers and reads it back through the shared preferences
 * file. Loading gives up at the first missing or unusable step, so the caller gets either a valid
 * colour or none.
 */
#include "framework/panels/ZFWSearchTabModel.h"

#include "framework/panels/ZFWPlistController.h"
#include "framework/services/ZelkoCommonModule.h"

#include <QString>

std::optional<ZelkoColor> ZFWSearchTabModel::loadPreferences() {
    if (!gZFWPlist) return std::nullopt;
    const auto stored = gZFWPlist->objectForKey(QLatin1String(ZFWSearchTabKey));
    if (!stored || !stored->isDict()) return std::nullopt;
    const auto text = stored->stringAt(ZFWSearchTabColorItem);
    if (!text) return std::nullopt;
    const ZelkoColor color = ZelkoCommonModule::stringToNSColor(QString::fromStdString(*text));
    if (!color.isValid()) return std::nullopt;
    return color;
}

bool ZFWSearchTabModel::saveColor(const ZelkoColor& color) {
    if (!gZFWPlist) return false;
    // %f writes six decimals, so opaque red becomes "1.000000 0.000000 0.000000 1.000000".
    const QString text = QString::asprintf("%f %f %f %f", double(color.redF()), double(color.greenF()),
                                           double(color.blueF()), double(color.alphaF()));
    return gZFWPlist->setEntry(QLatin1String(ZFWSearchTabKey), QLatin1String(ZFWSearchTabColorItem),
                               text.toStdString());
}
