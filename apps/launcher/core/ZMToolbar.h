// The panel toolbar's items, as data: the views make the buttons from it, the controller reads
// the tags when an item is used. Tags mean modes for changeMode items and applets for
// appletAction items, so one number can mean two things in the two groups.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace appkit {
class AppDefaults;
}

// What an item does when used.
enum class ZMToolbarAction {
    ChangeMode,
    WebMode,
    AppletAction,
    ToolAction,
    HelpAction,
    PrefMode,
    HelpMode,
    UniversalAssistantMode,
};

struct ZMToolbarItemSpec {
    QString identifier;
    int tag = -1;  // -1: none
    QString labelKey;
    QString toolTipKey;
    QString image;  // empty for the pull-downs, which are views of their own
    ZMToolbarAction action = ZMToolbarAction::ChangeMode;
};

// The installed medical dictionary: 0 none, 1 edition 5, 2 edition 6 as an application,
// 3 edition 6 inside the dictionary browser.
using PelmarkItem = int;

// Every prepared item; "pelmarkTool" only when a medical dictionary is installed.
std::vector<ZMToolbarItemSpec> toolbarItemSpecs(PelmarkItem pelmark);
// The item's description; a default one (no identifier) when it is not prepared.
ZMToolbarItemSpec toolbarItemSpec(const QString& identifier, PelmarkItem pelmark);

QStringList toolbarDefaultItems(PelmarkItem pelmark);
QStringList toolbarAllowedItems(PelmarkItem pelmark);
// Whether an item can be offered: an applet item only when its application is installed.
using ZMToolbarItemInstalled = std::function<bool(const ZMToolbarItemSpec& item)>;
// The items the user chose for the toolbar (kept in the defaults under "NSToolbar Configuration
// zmToolBar", as "TB Item Identifiers"), less those no longer allowed or installed; the default
// items when none were chosen.
QStringList toolbarItems(const appkit::AppDefaults& defaults, PelmarkItem pelmark, const ZMToolbarItemInstalled& installed);
void saveToolbarItems(appkit::AppDefaults& defaults, const QStringList& items);
// The separator and the space may stand on the toolbar any number of times; every other item once.
bool toolbarItemRepeats(const QString& identifier);
// The items that stay highlighted as the current mode.
QStringList toolbarSelectableItems();

// The images loaded at start, in their order.
QStringList launcherImageNames();
