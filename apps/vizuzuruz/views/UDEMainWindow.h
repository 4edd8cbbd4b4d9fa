// The dictionary editor's main window: the dictionary pop-up and the filters above, the entry
// list and the dictionary table, the entry panes one per part of speech, the toolbar and the
// menus. It shows the controller's state and hands every action to it.
#pragma once

#include "apps/vizuzuruz/core/UDEAppController.h"

#include <QMainWindow>
#include <QMap>
#include <QTableWidget>

#include <functional>

class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QStackedWidget;

namespace vizuzuruz {

class ControlForm;
class UDEToolbar;

// The entry list: a row becomes selected only when the controller agrees.
class UDEItemList : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;
    std::function<bool(int)> shouldSelectRow;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
};

class UDEMainWindow : public QMainWindow {
    Q_OBJECT
public:
    struct Links {
        std::function<void()> help, homepage, support, convert, preferences;
    };
    UDEMainWindow(UDEAppController& controller, const TJStrings& strings, const QString& images, Links links,
                  QWidget* parent = nullptr);

    UDEToolbar& toolbar() const { return *toolbar_; }
    QComboBox* dictionaryPopup() const { return dictionaryPopup_; }
    QComboBox* directionPop() const { return directionPop_; }
    QComboBox* posPopup() const { return posPopup_; }
    QLineEdit* querySearch() const { return querySearch_; }
    UDEItemList* itemList() const { return itemList_; }
    QTableWidget* dictList() const { return dictList_; }
    QStackedWidget* itemTab() const { return itemTab_; }
    // The shown pane's tag ("0"-"6", "101"-"113").
    int shownTab() const;
    ControlForm* pane(int tag) const { return panes_.value(tag); }
    QAction* menuItem(int tag) const { return menuItems_.value(tag); }
    // Enables the menu items as validateMenuItem says.
    void validateMenus();
    // The export's save panel, as a sheet.
    void menuExport();
    void menuImport();
    // The entry font for the panes.
    void setEntryFont(const QFont& font);
    // Above the other windows, also when it was minimized (a second start, a word handed over).
    void bringToFront();
    // The sheet that makes a new English-to-Japanese dictionary (Japanese-to-English ones are
    // the suite manager's, and the sheet says so).
    QDialog* newDictionary();
    // The line at the foot of the window: why nothing can be entered, or what is waited for.
    QLabel* statusText() const { return statusText_; }
    QProgressBar* busyIndicator() const { return busy_; }

protected:
    // With an entry that was not saved, asks first (save, do not save, cancel).
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus(const Links& links);
    void fillDictionaryPopup();
    void fillPosPopup();
    void reloadTables();
    void refreshPanes();
    void showTab(int tag);
    void scrollPane(int tag);
    void focusHeadword(int tag);
    void validateToolbar();
    void showStatus();
    QString text(const char* key) const { return strings_(QString::fromLatin1(key)); }

    UDEAppController& controller_;
    const TJStrings& strings_;
    UDEToolbar* toolbar_;
    QComboBox* dictionaryPopup_;
    QComboBox* directionPop_;
    QLineEdit* querySearch_;
    QComboBox* posPopup_;
    UDEItemList* itemList_;
    QTableWidget* dictList_;
    QStackedWidget* itemTab_;
    QMap<int, ControlForm*> panes_;
    QMap<int, int> pageOfTag_;
    QMap<int, QAction*> menuItems_;
    QLabel* statusText_;
    QProgressBar* busy_;
    bool filling_ = false;
    bool closing_ = false;
    bool userClosing_ = false;
};

}  // namespace vizuzuruz
