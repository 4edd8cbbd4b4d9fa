// The controls of the panel's drawer that translate a web page: the page's address (no
// browser here lets us read the page it shows), the translation kind (three segments), the
// colour of translated text, and the drawer's state to restore at the next start. The widgets
// are in views/; this keeps the settings and asks the framework's translation controller for
// the work, whose result opens in the user's browser.
#pragma once

#include "framework/services/ZelkoColor.h"

#include <QString>

namespace appkit {
class AppDefaults;
}

class webController {
public:
    // Drawer states: 0 closed, 1 opening, 2 open, 3 closing.
    static constexpr int kDrawerClosed = 0;
    static constexpr int kDrawerOpen = 2;

    int state() const { return state_; }
    // Opening counts as open, closing as closed.
    void setState(int drawerState);

    const ZelkoColor& fontColor() const { return fontColor_; }
    void setFontColor(const ZelkoColor& color) { fontColor_ = color; }

    // "ZMWebTrans": "Drawer" and "ResultColor" ("r g b a"). An open drawer posts
    // "zmOpenDrawerNotification" so that the panel opens it when shown.
    void loadPreferences(const appkit::AppDefaults& defaults);
    void savePreferences(appkit::AppDefaults& defaults) const;

    // The address of the page to translate, as the user typed it.
    const QString& address() const { return address_; }
    void setAddress(const QString& address) { address_ = address; }

    // The segment's translation of the page at the address, with the launcher's style (0 when
    // it has none selected) and this colour. Without an address the browser alert says so.
    void doTranslate(int segment) const;
    // Hands the colour to the translation controller.
    void setColorWTHelper() const;

private:
    int state_ = kDrawerClosed;
    ZelkoColor fontColor_;
    QString address_;
};
