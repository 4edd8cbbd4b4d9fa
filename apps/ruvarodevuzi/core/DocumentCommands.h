// What the document window offers and when: the row and column-header context menus, the
// toolbar items with their default and allowed orders, and the enabling rules of the menu and
// toolbar commands, all decided from a snapshot of the document's state. The views turn the
// item lists into menus and toolbars and send the chosen action back to the document.
#pragma once

#include "platform/PropertyList.h"

#include <QString>
#include <QStringList>

#include <vector>

// The document's state that menus and toolbar depend on.
struct ZECommandState {
    bool threadFlag = false;          // a translation runs
    bool readingMode = false;         // a reading view is shown
    bool readingMedicalMode = false;
    bool lineSelectFlag = false;      // whole rows are selected
    unsigned selectedRows = 0;        // how many
    bool srcSelectFlag = false;       // a whole column is selected
    bool dstSelectFlag = false;
    bool conSelectFlag = false;
    unsigned rowCount = 1;
    bool currentStatus = false;       // the current row holds a translation
    bool currentDirection = true;     // the current row's source is English
    bool firstResponderHasSelection = false;

    bool reading() const { return readingMode || readingMedicalMode; }
    bool columnSelection() const { return srcSelectFlag || dstSelectFlag || conSelectFlag; }
};

// One entry of a context menu: an item (title key, action, tag; tag 0 means none) or a
// separator.
struct ZEMenuEntry {
    bool separator = false;
    QString key;
    QString action;
    int tag = 0;
    bool operator==(const ZEMenuEntry&) const = default;
};

// The items a row's text view or header puts at the top of its context menu. `rowStatus` is
// the status flag of the row the view belongs to. Nothing while a translation runs.
std::vector<ZEMenuEntry> rowMenuEntries(const ZECommandState& state, bool textView, bool rowStatus);
// The menu of a column header (0 the corner, 1 source, 2 result, 3 confirmation).
std::vector<ZEMenuEntry> columnHeaderMenuEntries(const ZECommandState& state, int tag);

// A toolbar item.
struct ZEToolbarItemInfo {
    const char* identifier;
    const char* labelKey;
    const char* tipKey;
    const char* image;
    const char* action;
    int tag;  // 0: none
};

inline constexpr const char* kZEToolbarIdentifier = "zeToolbar";
inline constexpr const char* kZEToolbarSeparator = "NSToolbarSeparatorItem";
inline constexpr const char* kZEToolbarSpace = "NSToolbarSpaceItem";
inline constexpr const char* kZEToolbarFlexibleSpace = "NSToolbarFlexibleSpaceItem";

const std::vector<ZEToolbarItemInfo>& toolbarItems();
const ZEToolbarItemInfo* toolbarItem(const QString& identifier);
QStringList toolbarDefaultItemIdentifiers();
QStringList toolbarAllowedItemIdentifiers();
// The toolbar's arrangement as the user left it, kept in the application's defaults under
// "NSToolbar Configuration zeToolbar" ("TB Item Identifiers"); the default arrangement when
// none was saved. Identifiers that are not allowed are dropped.
inline constexpr const char* kZEToolbarConfigurationKey = "NSToolbar Configuration zeToolbar";
QStringList toolbarItemIdentifiers(const platform::PlistValue* configuration);
platform::PlistValue toolbarConfiguration(const QStringList& identifiers);
// The arrangement with `identifier` shown or hidden: a shown item goes before the flexible
// space (or at the end), separators and spaces stay where they are.
QStringList toolbarWithItem(QStringList identifiers, const QString& identifier, bool shown);

// The six items that start a translation.
bool isTranslateToolbarItem(const QString& identifier);

// validateMenuItem: by the item's tag.
bool menuItemEnabled(int tag, const ZECommandState& state);
// validateToolbarItem: by the item's identifier.
bool toolbarItemEnabled(const QString& identifier, const ZECommandState& state);
