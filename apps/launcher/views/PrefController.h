// The launcher's preferences window: a toolbar of panes over a stack of them. Four panes are the
// framework's own preference tabs (dictionaries, translation, web search, RSS), taken over from
// the panel controller; the fifth is the launcher's general pane, a thin view of PrefGeneral.
// The search pane has its place but no toolbar item. The window sizes itself to each pane
// (prefPaneFrame). It belongs to the panel, so it keeps above the panel wherever that floats.
#pragma once

#include "apps/launcher/core/PrefGeneral.h"

#include <QMainWindow>
#include <QMap>

class QAction;
class QCheckBox;
class QStackedWidget;
class QToolBar;
class ZMAppController;
class ZMImages;

// Pane identifiers (the toolbar items' and the stack pages' names).
inline constexpr const char* ZMPrefToolbarIdentifier = "zmPrefToolBar";
inline constexpr const char* ZMPrefToolbarDictIdentifier = "dictPrefTool";
inline constexpr const char* ZMPrefToolbarTransIdentifier = "transPrefTool";
inline constexpr const char* ZMPrefToolbarSearchIdentifier = "searchPrefTool";
inline constexpr const char* ZMPrefToolbarRssIdentifier = "rssPrefTool";
inline constexpr const char* ZMPrefToolbarGeneralIdentifier = "generalPrefTool";

class PrefController : public QMainWindow {
    Q_OBJECT
public:
    // `panel`: the window it belongs to. The panel floats above other windows whenever it is
    // not the key window; a window of its own keeps above it, where an ordinary one would open
    // under it. Whoever owns this deletes it before the panel.
    PrefController(ZMAppController& parentController, PrefGeneral& general, const ZMImages& images,
                   QWidget* panel = nullptr);

    // The framework's four tab views and their design sizes.
    void setTabViews(QWidget* dict, QSize dictBase, QWidget* trans, QSize transBase, QWidget* search,
                     QSize searchBase, QWidget* rss, QSize rssBase);
    // Shows the pane and sizes the window for it; an unknown identifier is ignored.
    void handlePref(const QString& identifier);
    QString selectedPane() const;
    QAction* toolbarItem(const QString& identifier) const { return items_.value(identifier); }
    QCheckBox* checkBox(PrefGeneral::Box box) const { return boxes_[box]; }
    // The boxes show the model's states (after it loaded them).
    void showStates();
    int toolbarHeight() const;

signals:
    // The general pane's button: the panel's toolbar is to be customised.
    void customizeToolbarRequested();

private:
    void setPane(const QString& identifier, QWidget* view, QSize base);

    ZMAppController& parent_;
    PrefGeneral& general_;
    QToolBar* toolbar_ = nullptr;
    QStackedWidget* tabView_ = nullptr;
    QWidget* generalPane_ = nullptr;
    QMap<QString, QAction*> items_;
    QMap<QString, QSize> bases_;
    QCheckBox* boxes_[PrefGeneral::kBoxCount] = {};
};
