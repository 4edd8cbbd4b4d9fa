// The launcher's preferences without their window: the general pane's four check boxes, which
// keep the flags of ModePref and are stored under "ZMPreferenceGeneral", the login item that
// the first box turns on and off, and the arithmetic that sizes the preferences window for a
// pane. The window (views/PrefController) binds to it.
//
//   PrefGeneral general(defaults, controller.modePref(), autostartWriter);
//   general.initializeSheet();
//   general.loadPreferencesItem();     // after launch: every flag follows its box
//   general.click(PrefGeneral::TopCheck, false);
//   general.savePreferencesItem();     // at quit
//
// Main thread only.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

namespace appkit {
class AppDefaults;
}
class ModePref;

// The general pane's dictionary and its keys, in the order they are loaded.
inline constexpr const char* ZMPreferenceGeneral = "ZMPreferenceGeneral";

class PrefGeneral {
public:
    enum Box { LoginWindow, TopCheck, AnimateDisplay, AssistantMode };
    static constexpr int kBoxCount = 4;
    static const char* key(Box box);

    // `autostart` is told whether the login item is to start the launcher (none: nothing).
    PrefGeneral(appkit::AppDefaults& defaults, ModePref& modePref, std::function<void(bool)> autostart = {});

    // The login box shows the flag the login-item check may have read.
    void initializeSheet();
    bool state(Box box) const { return boxes_[box]; }
    // A box was clicked (or set): its ModePref flag follows; the login box also writes
    // "ZMLoginwindow" and the login item.
    void click(Box box, bool on);
    // Each stored key sets its box, then every box's action runs, so every flag equals its box
    // (the stored value, or the layout's state when absent).
    void loadPreferencesItem();
    // The four boxes under their keys; other keys of the dictionary are kept.
    void savePreferencesItem();

private:
    appkit::AppDefaults& defaults_;
    ModePref& modePref_;
    std::function<void(bool)> autostart_;
    // The layout's states: login, on top and animation on, the assistant off.
    bool boxes_[kBoxCount] = {true, true, true, false};
};

// The preferences window for a pane, in Qt's terms (the top-left corner is the origin, sizes
// without the title bar, which the window system adds). `base` is the pane's design size,
// `current` the size the pane has now; resizable panes (dictionaries, RSS) keep the larger of
// the two and may grow further, the others take their design size and keep it. The left and
// top edges stay.
struct PrefPaneFrame {
    QRect frame;
    QSize minimum;
    QSize maximum;  // empty: unbounded
};
PrefPaneFrame prefPaneFrame(const QRect& oldFrame, QSize base, QSize current, bool resizable, int toolbarHeight);

// The XDG autostart entry of the login item: it starts `program` with "--login". `enabled`
// false marks it hidden (the autostart way to turn an entry off). False when it cannot be
// written; the folder is made when missing.
bool writeAutostartEntry(const QString& autostartFolder, const QString& program, bool enabled);
