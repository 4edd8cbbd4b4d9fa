// The launcher's modes: one object per mode, made once, the current one recognised by its
// class. A mode decides what text in the input field becomes (ZMAppController::enteredText),
// which result tab shows it and what is stored under "Mode" in "ZMAppInfo".
//
// ModePref is never the current mode: it carries the general preferences (start at login,
// always on top, animation, the assistant for Services).
#pragma once

#include <QString>

namespace appkit {
class AppDefaults;
}

class ModeBase {
public:
    virtual ~ModeBase() = default;
    // The toolbar tag that chooses this mode (ModeAuto: 3, which no item carries; 0 none).
    virtual int tag() const = 0;
    // What savePreferences stores under "Mode".
    virtual int storedValue() const { return tag(); }
    // The result tab of the mode; null when it has none.
    virtual const char* resultTab() const { return nullptr; }
    // The toolbar item that chooses it; null when none does.
    virtual const char* toolbarItem() const { return nullptr; }
};

#define ZM_DECLARE_MODE(Class, Tag, Tab, Item)                               \
    class Class : public ModeBase {                                          \
    public:                                                                  \
        int tag() const override { return Tag; }                             \
        const char* resultTab() const override { return Tab; }               \
        const char* toolbarItem() const override { return Item; }            \
    };

ZM_DECLARE_MODE(ModeDict, 1, "QuickDictSS", "dictTool")
ZM_DECLARE_MODE(ModeTrans, 2, "QuickTrans", "transTool")
ZM_DECLARE_MODE(ModeSearch, 5, "QuickSearch", "searchTool")
ZM_DECLARE_MODE(ModeRss, 7, "QuickRSS", "rssTool")
ZM_DECLARE_MODE(ModeNews, 11, "QuickNews", "newsTool")
ZM_DECLARE_MODE(ModeQT, 12, "QuickQT", "alternateTool")
ZM_DECLARE_MODE(ModeDocu, 13, "QuickDocu", "docuTool")
ZM_DECLARE_MODE(ModeArch, 14, "QuickArch", "archTool")
ZM_DECLARE_MODE(ModeUAssistant, 0, nullptr, nullptr)
#undef ZM_DECLARE_MODE

// The navigation page; its links open in the user's browser.
class ModeNavi : public ModeBase {
public:
    int tag() const override { return 4; }
    const char* resultTab() const override { return "QuickNavi"; }
    const char* toolbarItem() const override { return "naviTool"; }
    // Opens the address in the user's browser: handed over as one argument, never inside the
    // text of a script. Errors are not reported.
    static void transferURL(const QString& url);
};

// A look-up that falls back to translation when nothing is found; stored as the dictionary mode.
class ModeAuto : public ModeBase {
public:
    int tag() const override { return 3; }
    int storedValue() const override { return 1; }
    const char* resultTab() const override { return "QuickDictSS"; }
};

class ModePref : public ModeBase {
public:
    // `defaults`: where setLoginWindow writes "ZMLoginwindow"; none keeps the flag only here.
    explicit ModePref(appkit::AppDefaults* defaults = nullptr) : defaults_(defaults) {}
    int tag() const override { return 0; }

    bool loginWindow() const { return loginWindow_; }
    bool topWindow() const { return topWindow_; }
    bool animateDisplay() const { return animateDisplay_; }
    bool assistantMode() const { return assistantMode_; }
    // Also stores the flag under "ZMLoginwindow" and writes the defaults.
    void setLoginWindow(bool flag);
    void setTopWindow(bool flag) { topWindow_ = flag; }
    void setAnimateDisplay(bool flag) { animateDisplay_ = flag; }
    void setAssistantMode(bool flag) { assistantMode_ = flag; }

private:
    appkit::AppDefaults* defaults_;
    bool loginWindow_ = true;
    bool topWindow_ = true;
    bool animateDisplay_ = true;
    bool assistantMode_ = false;
};

// The toolbar item that a stored "Mode" value restores: unlisted values give "dictTool".
const char* toolbarItemForStoredMode(int mode);
