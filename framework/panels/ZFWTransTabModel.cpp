/*
 * Holds the tab's two choices in memory and writes each one to the preferences file as it is made,
 * leaving the other entry alone. Separately, it starts the manager applet and sends it an event
 * that carries a signature.
 */
#include "framework/panels/ZFWTransTabModel.h"

#include "framework/panels/PanelEvents.h"
#include "framework/panels/ZFWPlistController.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoPath.h"
#include "platform/appkit/AppBundle.h"

#include <QDebug>
#include <QString>

namespace {

constexpr messaging::FourCC kOpenStyles = messaging::fourCC("opTS");

}  // namespace

void ZFWTransTabModel::loadPreferences() {
    // Cleared first, so that every early return leaves both tags at 0 and not at values from an
    // earlier load.
    transTag_ = modeTag_ = 0;
    if (!gZFWPlist) return;
    const auto stored = gZFWPlist->objectForKey(QLatin1String(ZFWTransTabKey));
    if (!stored || !stored->isDict()) return;
    transTag_ = int(stored->integerAt(ZFWTransTabAppletItem).value_or(0));
    modeTag_ = int(stored->integerAt(ZFWTransTabModeItem).value_or(0));
}

void ZFWTransTabModel::selectedTrans(int tag) {
    transTag_ = tag;
    if (gZFWPlist) gZFWPlist->setEntry(QLatin1String(ZFWTransTabKey), QLatin1String(ZFWTransTabAppletItem), std::int64_t(tag));
}

void ZFWTransTabModel::selectedMode(int tag) {
    modeTag_ = tag;
    if (gZFWPlist) gZFWPlist->setEntry(QLatin1String(ZFWTransTabKey), QLatin1String(ZFWTransTabModeItem), std::int64_t(tag));
}

bool ZFWTransTabModel::clickedZM(const QByteArray& signature) {
    QByteArray bytes = signature;
    // If the host has no signature either, the bytes stay empty and the event is sent with empty
    // text.
    if (bytes.isEmpty())
        if (const messaging::FourCC own = appkit::AppBundle::main().signature())
            bytes = QByteArray::fromStdString(messaging::fourCCText(own).toStdString());
    ProcessSerialNumber psn;
    // Fills psn, whose process id addresses the event below; hence nothing can be sent after a
    // failure.
    if (ZelkoCommonModule::launchedApplication(zelkoPathGetAppleyPath(ZELKO_APPLET_ZEM), psn, true) == -1) {
        qWarning("Manager launch error");
        return false;
    }
    messaging::AppleEvent event{panelevents::kSuiteClass, kOpenStyles, {}};
    // A signature is cut to its first four bytes; a shorter one goes as it is.
    event.setParam(messaging::keyDirectObject, messaging::Descriptor::text(bytes.left(4)));
    panelevents::sendToLaunched(psn.pid(), event);
    return true;
}
