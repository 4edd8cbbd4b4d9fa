// The suite manager's main window: the toolbar of four panes over a stack of pane views, the
// no-internet sheet, the connection notice and the small-screen caution. A thin view on
// ZManagerController; the panes' contents come from their own views.
#pragma once

#include "apps/manager/core/ManagerResources.h"
#include "apps/manager/core/ZManagerController.h"

#include <QMainWindow>

#include <array>

class QActionGroup;
class QCheckBox;
class QDialog;
class QMenu;
class QStackedWidget;
class QTextEdit;
class QToolBar;

namespace manager {

class ZManagerWindow : public QMainWindow, public ZManagerPrompts {
    Q_OBJECT
public:
    ZManagerWindow(ZManagerController& controller, ManagerResources resources, QWidget* parent = nullptr);

    // Window set-up: the stored frame and the first pane.
    void awakeFromNib();
    // Switches to pane `tag`, keeping the window's top edge.
    void selectToolbarAction(int tag);
    // A pane's menu item (tags 0 to 3): the switch, with its toolbar item marked as selected.
    void selectToolbarActionforMenu(int tag);
    // Shows only the toolbar items named, in that order, and saves the arrangement.
    void setToolbarItems(const QStringList& identifiers);
    QStringList toolbarItems() const;
    QAction* toolbarItem(int tag) const;
    QMenu* toolbarMenu() const { return toolbarMenu_; }
    // The file menu: the quit item, under what the application adds.
    QMenu* fileMenu() const { return fileMenu_; }
    int currentPane() const;
    QWidget* paneView(int tag) const { return panes_[std::size_t(tag)]; }
    // Puts a pane's contents under its title (the window takes ownership).
    void setPaneContent(int tag, QWidget* content);
    QToolBar* toolbar() const { return toolbar_; }
    // The status view of panes 1 to 3; null for the style pane.
    QTextEdit* infoField(int tag) const { return infoFields_[std::size_t(tag)]; }
    QDialog* connectionNotice() const { return notice_; }
    QWidget* connectSheet() const { return connectSheet_; }

    // The sheet and the notice wait their turn among the manager's alerts (AlertQueue).
    void showConnectSheet() override;
    void showConnectionNotice() override;
    void showOfflineStatus(bool offline) override;
    int runSmallScreenCaution(int boxState) override;
    int screenWidth() const override;
    // The caution window, for pictures of it.
    QDialog* makeCautionWindow(int boxState, QCheckBox** box = nullptr);

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    QDialog* makeConnectSheet();
    QDialog* makeConnectionNotice();
    void buildMenus();
    void applyToolbarItems(const QStringList& identifiers);
    int toolbarHeight() const;
    int titlebarHeight() const;

    ZManagerController& controller_;
    ManagerResources resources_;
    QToolBar* toolbar_ = nullptr;
    QActionGroup* group_ = nullptr;
    QMenu* toolbarMenu_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::array<QWidget*, 4> panes_{};
    std::array<QTextEdit*, 4> infoFields_{};
    QDialog* notice_ = nullptr;
    QCheckBox* sslCheck_ = nullptr;
    QWidget* connectSheet_ = nullptr;
    bool settingUp_ = true;
};

}  // namespace manager
