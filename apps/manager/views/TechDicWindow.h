// The dictionary-list window: three tabs of tick-box tables (technical dictionaries, user
// dictionaries, translation memories), the folder and delete buttons, and the sheet that names
// a new user dictionary or memory. A thin view on techDicController.
#pragma once

#include "apps/manager/core/ManagerResources.h"
#include "apps/manager/core/techDicController.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace manager {

class TechDicWindow : public QDialog {
    Q_OBJECT
public:
    TechDicWindow(techDicController& model, ManagerResources resources, QWidget* parent = nullptr);

    // Fills the window for page 1 (technical), 2 (user dictionaries) or 3 (memories) of a
    // direction; openList() also runs it modally.
    void prepare(bool english, int page);
    int openList(bool english, int page);
    void reloadTable(int kind);
    QTableWidget* table(int kind) const { return tables_[std::size_t(kind)]; }
    QDialog* newDicSheet() const { return newDicWindow_; }
    QPushButton* openFolderButton() const { return openFolderButton_; }
    QTabWidget* tabs() const { return tabs_; }

    // The new-dictionary sheet for button tag 2 (user dictionary) or 3 (memory).
    void newUD(int tag);
    // The sheet's OK button: the checks, an alert for the first that fails.
    void newDicOKButtonAction();
    // Asks, then deletes the selected Japanese-to-English user dictionary.
    void removeFileAction();
    void setCreatedDictionary(const QString& name, int kind);
    // What the OK button does before the window closes; the window stays open when it answers
    // false.
    void setOKAction(std::function<bool()> action) { okAction_ = std::move(action); }

private:

    techDicController& model_;
    ManagerResources resources_;
    QTabWidget* tabs_ = nullptr;
    std::array<QTableWidget*, 3> tables_{};
    std::array<QLabel*, 3> titles_{};
    QPushButton* openFolderButton_ = nullptr;
    QPushButton* removeFileButton_ = nullptr;
    QDialog* newDicWindow_ = nullptr;
    QLineEdit* newDicNameField_ = nullptr;
    QLabel* newDicTitleField_ = nullptr;
    QLabel* newDicFolderNameField_ = nullptr;
    QLabel* newDicFolderTitleField_ = nullptr;
    bool filling_ = false;
    std::function<bool()> okAction_;
};

}  // namespace manager
