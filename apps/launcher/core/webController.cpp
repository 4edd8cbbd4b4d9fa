/*
 * Keeps the drawer state, the text colour and the typed address in memory, and moves the first two
 * to and from one defaults entry; the address is not stored. Page translation and colour changes
 * are passed on to gTranslationController2, and nothing happens while that pointer is null. An
 * invalid colour means that none was chosen: it is handed on as an empty optional but saved as
 * opaque black.
 */
#include "apps/launcher/core/webController.h"

#include "apps/launcher/core/ZMNames.h"

#include "framework/services/TranslationController2.h"
#include "framework/services/ZelkoCommonModule.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/ZelkoStyle.h"
#include "platform/appkit/AppDefaults.h"

#include <QUrl>

#include <optional>

namespace {
constexpr int kTargetBrowser = 2;  // the browser the launcher translates in

// What the user typed, as an address to download: "www.example.com/a" is an http address.
QString pageAddress(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return {};
    const QUrl url = QUrl::fromUserInput(text);
    return url.isValid() ? url.toString() : text;
}
}  // namespace

void webController::setState(int drawerState) {
    // A save made while the drawer still moves thus stores where it will end: 1 becomes 2, 3
    // becomes 0.
    if (drawerState == 1) state_ = kDrawerOpen;
    else if (drawerState == 3) state_ = kDrawerClosed;
    else state_ = drawerState;
}

void webController::loadPreferences(const appkit::AppDefaults& defaults) {
    const platform::PlistValue prefs = defaults.entry(ZMWebTrans);
    if (const auto drawer = prefs.integerAt(ZMWebTransDrawer)) {
        state_ = static_cast<int>(*drawer);
        if (state_ == kDrawerOpen) zelkoPostNotification(ZMOpenDrawerNotification);
    }
    if (const auto color = prefs.stringAt(ZMWebTransResultColor)) {
        // Four numbers separated by blanks; fewer give no colour.
        const ZelkoColor parsed = gZelkoCommonModule ? gZelkoCommonModule->stringToNSColor(QString::fromStdString(*color))
                                                     : ZelkoColor();
        // A string that does not parse leaves the colour as it was.
        if (parsed.isValid()) fontColor_ = parsed;
    }
}

void webController::savePreferences(appkit::AppDefaults& defaults) const {
    // Starts from the stored entry so that other keys in it survive; an entry that is no
    // dictionary is replaced.
    platform::PlistValue prefs = defaults.entry(ZMWebTrans);
    if (!prefs.isDict()) prefs = platform::PlistValue();
    prefs[ZMWebTransDrawer] = platform::PlistValue(state_);
    const ZelkoColor color = fontColor_.isValid() ? fontColor_ : ZelkoColor::fromRgbF(0, 0, 0, 1);
    // Same order and blanks as loadPreferences reads: black is "0.000000 0.000000 0.000000
    // 1.000000".
    prefs[ZMWebTransResultColor] = QString::asprintf("%f %f %f %f", color.redF(), color.greenF(), color.blueF(),
                                                     color.alphaF())
                                       .toStdString();
    defaults.set(ZMWebTrans, std::move(prefs));
}

void webController::doTranslate(int segment) const {
    std::int32_t style = 0;
    if (!zelkoStyleLoadTitleAndCurrentID(ZELKO_APPLET_ZM, &style)) style = 0;
    if (gTranslationController2)
        gTranslationController2->panelTranslation(segment, kTargetBrowser, style, 0,
                                                  fontColor_.isValid() ? std::optional(fontColor_) : std::nullopt,
                                                  pageAddress(address_));
}

void webController::setColorWTHelper() const {
    if (gTranslationController2)
        gTranslationController2->setTranslationColor(fontColor_.isValid() ? std::optional(fontColor_) : std::nullopt);
}
