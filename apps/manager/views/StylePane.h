// The style pane ("Fashioner"): the nine applications as three segmented rows, the style menu
// with its rename button, and per language the dictionary lists or the options of the style
// shown. A thin view on AppController: it shows what the controller announces and hands the
// controls' actions to it.
#pragma once

#include "apps/manager/core/AppController.h"
#include "apps/manager/core/ManagerResources.h"

#include <QListWidget>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QAction;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace manager {

class TechDicWindow;
class StyleExportWindow;

// A table of a style's dictionary list: rows are dragged as their row numbers under the type
// "row" and dropped between rows only; the pane decides.
class StyleDicTable : public QListWidget {
public:
    StyleDicTable(AppController& controller, std::function<void(const QList<int>&)> moved);
    // What a drag of these rows carries, and a drop of it above row `row`.
    QMimeData* dragData(const QList<int>& rows) const;
    bool dropRows(const QMimeData* data, int row);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void startDrag(Qt::DropActions actions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

private:
    int dropRowOf(QDropEvent* event) const;

    AppController& controller_;
    std::function<void(const QList<int>&)> moved_;
};

class StylePane : public QWidget {
    Q_OBJECT
public:
    StylePane(AppController& controller, ManagerResources resources, QWidget* parent = nullptr);

    QComboBox* stylePopup() const { return stylePopup_; }
    QLabel* appIcon() const { return appIcon_; }
    QPushButton* styleNameEditButton() const { return styleNameEditButton_; }
    QTabWidget* langChangeTab() const { return langChangeTab_; }
    // The lower page of a side (0 English-to-Japanese, 1 Japanese-to-English): 0 the style's
    // lists, 1 all user dictionaries, 2 all memories.
    QStackedWidget* csTab(int side) const { return csTab_[std::size_t(side)]; }
    StyleDicTable* styleList(int list) const { return styleLists_[std::size_t(list)]; }
    // On the page of a side: all user dictionaries (kind 0) or memories (1) of a direction
    // (0 English-to-Japanese, 1 Japanese-to-English).
    QListWidget* allList(int side, int kind, int direction) const {
        return allLists_[std::size_t((side * 2 + kind) * 2 + direction)];
    }
    QComboBox* ejOptionPopup(int tag) const { return ejPopups_[std::size_t(tag)]; }
    QComboBox* jeOptionPopup(int row) const { return jePopups_[std::size_t(row)]; }
    // Which segment button shows as selected; -1 for none.
    int selectedSegment() const;
    QDialog* styleNameWindow() const { return styleNameWindow_; }
    QLineEdit* styleNameField() const { return styleNameField_; }

    // The rename sheet and its OK button.
    void editStyleName();
    void snOKButtonAction();

    // The dictionary buttons of a side (0 English-to-Japanese, 1 Japanese-to-English).
    enum DicButton { Raise, Down, Add, Remove };
    QPushButton* dicButton(int side, DicButton which) const { return dicButtons_[std::size_t(side)][which]; }
    void removeTD(int side);
    void raiseUpTD(int side);
    void raiseDownTD(int side);
    // Add: the dictionary-list window on the side's page, window-modal.
    void loadTD(int side);
    TechDicWindow* listWindow() const { return listWindow_; }
    // The pane's new-dictionary sheet (tag as AppController::newUD) and its OK button.
    void newUD(int tag);
    void newDicOKButtonAction();
    QDialog* newDicWindow() const { return newDicWindow_; }
    QLineEdit* newDicNameField() const { return newDicNameField_; }

    // The style menu's export and import items (enabled while the style pane is shown), the
    // export window, and what they do once a file is chosen.
    QList<QAction*> styleMenuActions() const { return {exportAction_, exportWindowAction_, importAction_}; }
    void exportStyle();
    void exportStyle2();
    void importStyle();
    StyleExportWindow* exportWindow() const { return exportWindow_; }

private:
    void refillStylePopup();
    void showSegment(int segment);
    void showStyle();
    void reloadAllLists();
    void replayTabs();
    QWidget* makeSide(int side);
    void refreshButtons();
    void moveRow(int side, bool up);
    void reloadList(int list);
    void selectRows(int list, const QList<int>& rows);
    void saveStyleDialog(QWidget* parent, int position);

    AppController& controller_;
    ManagerResources resources_;
    std::array<QButtonGroup*, 3> segments_{};
    QLabel* appIcon_ = nullptr;
    QComboBox* stylePopup_ = nullptr;
    QPushButton* styleNameEditButton_ = nullptr;
    QTabWidget* langChangeTab_ = nullptr;
    std::array<QComboBox*, 2> editPopups_{};
    std::array<QStackedWidget*, 2> editTabs_{};
    std::array<QTabWidget*, 2> dictTypeTabs_{};
    std::array<QStackedWidget*, 2> csTab_{};
    std::array<StyleDicTable*, 6> styleLists_{};
    std::array<std::array<QPushButton*, 4>, 2> dicButtons_{};
    TechDicWindow* listWindow_ = nullptr;
    QDialog* newDicWindow_ = nullptr;
    QLineEdit* newDicNameField_ = nullptr;
    std::array<QLabel*, 3> newDicTexts_{};
    QAction* exportAction_ = nullptr;
    QAction* exportWindowAction_ = nullptr;
    QAction* importAction_ = nullptr;
    StyleExportWindow* exportWindow_ = nullptr;
    std::array<QListWidget*, 8> allLists_{};
    std::array<QComboBox*, 3> ejPopups_{};
    std::vector<QComboBox*> jePopups_;
    QDialog* styleNameWindow_ = nullptr;
    QLineEdit* styleNameField_ = nullptr;
    bool filling_ = false;
};

}  // namespace manager
