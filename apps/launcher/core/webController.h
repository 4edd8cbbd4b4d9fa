// The controls of the panel's drawer that translate the page shown in the browser: the
// translation kind (three segments), the colour of translated text, and the drawer's state to
// restore at the next start. The widgets are in views/; this keeps the settings and asks the
// framework's translation controller for the work.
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

    // The segment's translation of the browser's page, with the launcher's style (0 when it
    // has none selected) and this colour.
    void doTranslate(int segment) const;
    // Hands the colour to the translation controller.
    void setColorWTHelper() const;

private:
    int state_ = kDrawerClosed;
    ZelkoColor fontColor_;
};
