/*
 * Stores the start-at-login choice, hands navigation links to the browser and maps a stored mode
 * number back to its toolbar item.
 */
#include "apps/launcher/core/ZMModes.h"

#include "apps/launcher/core/ZMNames.h"

#include "framework/services/PanelServices.h"
#include "platform/appkit/AppDefaults.h"

void ModePref::setLoginWindow(bool flag) {
    loginWindow_ = flag;
    if (!defaults_) return;
    defaults_->set(ZMLoginwindow, platform::PlistValue(flag));
    defaults_->save();
}

void ModeNavi::transferURL(const QString& url) {
    if (!url.isEmpty()) openURLInBrowser(url);
}

const char* toolbarItemForStoredMode(int mode) {
    switch (mode) {
    case 2: return ZMToolbarTransIdentifier;
    case 4: return ZMToolbarNaviIdentifier;
    case 5: return ZMToolbarSearchIdentifier;
    case 7: return ZMToolbarRssIdentifier;
    case 11: return ZMToolbarNewsIdentifier;
    case 12: return ZMToolbarAlternateIdentifier;
    case 13: return ZMToolbarDocuIdentifier;
    case 14: return ZMToolbarArchIdentifier;
    // Value 1 ends here too; the automatic mode also stores 1, so it comes back as the dictionary.
    default: return ZMToolbarDictIdentifier;
    }
}
