// The toolbar's customisation: the items the toolbar may hold on one side, those it holds on
// the other, in order. Items move across, up and down; the default set comes back with one
// button. OK hands the choice to the controller, which keeps it and has the panel show it.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class ZMAppController;
class ZMImages;

class ZMToolbarSheet : public QDialog {
    Q_OBJECT
public:
    ZMToolbarSheet(ZMAppController& controller, const ZMImages& images, QWidget* parent);

    QListWidget* offered() const { return offered_; }
    QListWidget* chosen() const { return chosen_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* defaultButton() const { return default_; }
    // The items as the sheet holds them now.
    QStringList items() const;
    // Puts the item on the toolbar's list, before the selected row (at the end without one).
    void addItem(const QString& identifier);

private:
    QListWidgetItem* makeItem(const QString& identifier) const;
    void fill(const QStringList& chosen);
    void showButtons();
    void move(int by);

    ZMAppController& controller_;
    const ZMImages& images_;
    QListWidget* offered_ = nullptr;
    QListWidget* chosen_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* default_ = nullptr;
};
