// The parts the panel window controller is built from, each behind a small interface: the eight
// panels, the mode strip with its search-field menus, the dictionary list of the preferences,
// the preferences window and the messages to outside applications. The panels, menus and
// preference tabs come in their own files; what has not been installed yet is a placeholder
// that ignores every request, so a host can already embed the controller.
#pragma once

#include "platform/PropertyList.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class ZelkoEiwaController;
struct PanelEnginePaths;

enum class PanelTab { Dict, Trans, Texttrans, Search, Rss, Quick, Docu, Arch };
inline constexpr int kPanelTabCount = 8;

struct PanelTabInfo {
    const char* name;        // the tab-name constant's value
    const char* identifier;  // the tab-view item's identifier
    const char* icon;        // segment icon, a framework resource of type "tif"
    const char* toolTipKey;  // key of the segment's tool tip in the framework's string table
};
// In the order the controller creates the panels (look-up, text translation, server
// translation, web search, RSS, quick, literature, archives).
const std::array<PanelTabInfo, kPanelTabCount>& panelTabs();
const PanelTabInfo& panelTabInfo(PanelTab tab);
std::optional<PanelTab> panelTabNamed(const QString& name);

// What a panel receives when the controller sets it up.
struct PanelSetup {
    QRect frame;
    const void* target = nullptr;
    QObject* progress = nullptr;  // the spinner (or the host's progress indicator)
    QObject* parentWindow = nullptr;
    int viewID = 0;
    bool upDown = true;       // quick panel: layout
    bool buttonHide = false;  // quick and server panels: hide the send buttons (no document)
    bool tipSB = false;       // quick panel: runs in the browser applet
    // Look-up and quick panels: the engine files of the process's panel set, which outlives
    // the panels.
    const PanelEnginePaths* enginePaths = nullptr;
};

// One panel. Each operation belongs to the panels named in its comment; the others ignore it.
class ZelkoPanel {
public:
    virtual ~ZelkoPanel() = default;
    virtual void initialize(const PanelSetup&) {}
    virtual QObject* view() const { return nullptr; }

    // Look-up, web search, RSS.
    virtual void clear() {}
    // Look-up: 1 the result list is full, 0 it holds hits, anything else nothing found or a
    // failure.
    virtual void setUnfound() {}
    // Look-up: it shows its not-found state (no hit), as set by setUnfound until the next clear.
    virtual bool showsUnfound() const { return false; }
    virtual int lookup(const QByteArray& query, const platform::PlistValue& dictItem, bool english,
                       int direction) {
        (void)query, (void)dictItem, (void)english, (void)direction;
        return -1;
    }
    virtual void setNewSelectRow(int) {}
    virtual int nowSelectedRow() const { return -1; }
    virtual void setDocStyle(int) {}
    // Look-up: the display mode of the dictionary library (0, 3, 4, 5).
    virtual void changeHeadView(int) {}
    // Look-up: the outside browser's list of books, read afresh.
    virtual platform::PlistArray qkedDictList() { return {}; }
    // Look-up: the entry display's point size (a size the pop-up lacks changes nothing) and its
    // figure windows.
    virtual void setDefaultFontSize(int) {}
    virtual int defaultFontSize() const { return 0; }
    virtual void zubanHide(bool) {}
    // Text translation.
    virtual void translation(const QString& text, int style, bool resultOnly) {
        (void)text, (void)style, (void)resultOnly;
    }
    virtual void translationDirection(const QString& text, int mode) { (void)text, (void)mode; }
    virtual void dropTranslation(const QString&) {}
    // Text translation: the direction tag of the translation menu (5 auto, 6 E-J, 7 J-E).
    virtual void setDirection(int) {}
    virtual QObject* webView() const { return nullptr; }
    // Server translation and quick translation: English source or not.
    virtual void setSource(const QString& text, bool english) { (void)text, (void)english; }
    // Web search.
    // The chosen site's address template (with "QKQUERY"); empty for none.
    virtual void setSite(const QString&) {}
    virtual void searchJ(const QByteArray&) {}
    // RSS.
    virtual void connectURLString(const QString&) {}
    virtual void setAlertSkip(bool) {}
    // Literature search, example archives.
    virtual void setQuery(const QString&) {}
};

// The mode strip's and the search field's menus.
class PanelMenus {
public:
    virtual ~PanelMenus() = default;
    // The tab comes to front: the search field, its menu and the dictionary-list button follow.
    virtual void selectMode(PanelTab) {}
    virtual void changeDict() {}
    virtual void changeRss() {}
    virtual void makeTransMenu() {}
    virtual void makeSearchMenu() {}
    virtual void slideTabForMenu(const QString&) {}
    virtual void selectTransModeMenu(int) {}
    // Display mode of the dictionary library: 0, 3, 4 or 5.
    virtual int modeTarsel() const { return 0; }
    // Search method of the book dictionaries: 0 forward, 1 backward, 2 full text.
    virtual int directionSS() const { return 0; }
    // The lowest of the look-up menu's tags 1 to 3 that is on, 0 for none (the outside
    // browser's search method).
    virtual int outsideDirection() const { return 0; }
    // The ticked search site's address template; empty for none.
    virtual QString urlSearch() const { return {}; }
};

// The dictionary list of the preferences' dictionary tab.
class DictionarySelection {
public:
    virtual ~DictionarySelection() = default;
    // Bit 1 the dictionary library, bit 2 the book dictionaries, bit 4 the translation
    // dictionaries; 64 the outside dictionary browser; 0 nothing selected.
    virtual int selectedDict() const { return 0; }
    virtual platform::PlistArray dictListArray() const { return {}; }
};

// What makes the parts. Each field may stay empty: the placeholder serves.
struct PanelFactories {
    std::function<std::unique_ptr<ZelkoPanel>(PanelTab, ZelkoEiwaController&)> panel;
    std::function<std::unique_ptr<PanelMenus>(ZelkoEiwaController&)> menus;
    std::function<std::unique_ptr<DictionarySelection>(ZelkoEiwaController&)> dictionarySelection;
    // The container view of the self-contained form (the views library makes it), made before
    // the panels; it finds the spinner to hand them as its child named "progressSpinning".
    std::function<QObject*(ZelkoEiwaController&)> mainView;
    // The preferences window (the views library makes it); owned by the controller.
    std::function<std::unique_ptr<QObject>(ZelkoEiwaController&)> preferences;
    // Hands a query to the outside dictionary browser: (mask, Shift-JIS query, English).
    std::function<void(int, const QByteArray&, bool)> outsideApplet;
};
// The process's factories, filled by whoever brings the parts (the views library, the panels,
// a test); controllers made afterwards use them.
PanelFactories& panelFactories();
