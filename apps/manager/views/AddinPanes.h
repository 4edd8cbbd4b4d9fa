// The integration panes of the manager window: Office (the add-in table, the tool the macros
// hand text to, the manual search of an Office folder and the PowerPoint hint), Mail (the
// script table and its caution window) and the browser extension's switch. Thin views on
// AddinInstaller; each writes its status into the pane's status view of the window.
#pragma once

#include "apps/manager/core/AddinInstaller.h"
#include "apps/manager/core/ZManagerController.h"
#include "apps/manager/core/ManagerResources.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QPushButton;
class QTableWidget;
class QTextEdit;

namespace manager {

// The table of one list (Office rows with their version, or Mail rows) with its tick boxes.
class AddinTable : public QWidget {
    Q_OBJECT
public:
    AddinTable(AddinInstaller& installer, ManagerResources resources, int table, int pane, QTextEdit* status,
               std::function<int()> shownPane, QWidget* parent = nullptr);
    QTableWidget* table() const { return table_; }
    void reload();
    // The tick box of a row turned on or off.
    void setInstalled(int row, bool on);

private:
    void selectionChanged();

    AddinInstaller& installer_;
    ManagerResources resources_;
    int tableTag_, pane_;
    QTextEdit* status_;
    std::function<int()> shownPane_;
    QTableWidget* table_ = nullptr;
    bool filling_ = false;
};

class OfficePane : public QWidget {
    Q_OBJECT
public:
    OfficePane(AddinInstaller& installer, ManagerResources resources, QTextEdit* status, std::function<int()> shownPane,
               QWidget* parent = nullptr);
    AddinTable* addins() const { return table_; }
    QComboBox* officeToolPopup() const { return toolPopup_; }
    // Writes the tool settings for the pop-up's item (at window set-up, on a change, at the end).
    void writeOffieTool();
    // The manual search of a chosen folder.
    int selectOfficeFolder(const QString& folder);
    QDialog* powerPointHint() const { return powerPoint_; }

private:
    AddinInstaller& installer_;
    ManagerResources resources_;
    AddinTable* table_ = nullptr;
    QComboBox* toolPopup_ = nullptr;
    QDialog* powerPoint_ = nullptr;
};

class MailPane : public QWidget {
    Q_OBJECT
public:
    // `versionCode`: the system's, as ZManagerController::getOSVersion gives it; it picks the
    // caution window and the script editor.
    MailPane(AddinInstaller& installer, ManagerResources resources, QTextEdit* status, std::function<int()> shownPane,
             QWidget* parent = nullptr, int versionCode = ZManagerController::getOSVersion());
    AddinTable* scripts() const { return table_; }
    QDialog* cautionWindow() const { return caution_; }
    QPushButton* scriptUtilityButton() const { return utilityButton_; }
    QPushButton* scriptEditorButton() const { return editorButton_; }

private:
    AddinTable* table_ = nullptr;
    QDialog* caution_ = nullptr;
    QPushButton* utilityButton_ = nullptr;
    QPushButton* editorButton_ = nullptr;
};

class SafariPane : public QWidget {
    Q_OBJECT
public:
    SafariPane(AddinInstaller& installer, ManagerResources resources, QTextEdit* status, QWidget* parent = nullptr);
    QCheckBox* safariCheck() const { return check_; }
    // The box shows whether the extension is installed.
    void refresh();

private:
    AddinInstaller& installer_;
    ManagerResources resources_;
    QTextEdit* status_;
    QCheckBox* check_ = nullptr;
};

}  // namespace manager
