// The style pane ("Fashioner"): the nine applications as three segmented rows, the style menu
// with its rename button, and per language the dictionary lists or the options of the style
// shown. A thin view on AppController: it shows what the controller announces and hands the
// controls' actions to it.
#pragma once

#include "apps/manager/core/AppController.h"
#include "apps/manager/core/ManagerResources.h"

#include <QWidget>

#include <array>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace manager {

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
    QListWidget* styleList(int list) const { return styleLists_[std::size_t(list)]; }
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

private:
    void refillStylePopup();
    void showSegment(int segment);
    void showStyle();
    void reloadAllLists();
    void replayTabs();
    QWidget* makeSide(int side);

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
    std::array<QListWidget*, 6> styleLists_{};
    std::array<QListWidget*, 8> allLists_{};
    std::array<QComboBox*, 3> ejPopups_{};
    std::vector<QComboBox*> jePopups_;
    QDialog* styleNameWindow_ = nullptr;
    QLineEdit* styleNameField_ = nullptr;
    bool filling_ = false;
};

}  // namespace manager
