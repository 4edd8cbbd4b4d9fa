// The launcher panel: the mode toolbar, the input field (or the caption that replaces it in
// the navigation and news modes), the progress indicator and the result area, a tab view that
// holds the framework's panels. A thin view over ZMAppController: it shows the controller's
// state, applies the frames it computes and reports what the window system did.
#pragma once

#include "apps/launcher/core/ZMAppController.h"

#include <QMainWindow>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QProgressBar;
class QToolBar;
class QToolButton;
class ZMImages;
class ZMToolbarSheet;

// The result area: one tab per result-area identifier ("QuickDictSS", ...).
class ZMQuickView : public QStackedWidget {
    Q_OBJECT
public:
    explicit ZMQuickView(QWidget* parent = nullptr) : QStackedWidget(parent) {}
    void setController(ZMAppController* controller) { myController_ = controller; }
    // Puts the view under the identifier (an empty page when there is none yet).
    void setTab(const QString& identifier, QWidget* view);
    void selectTab(const QString& identifier);
    QString currentIdentifier() const;
    QWidget* tab(const QString& identifier) const { return tabs_.value(identifier); }

private:
    ZMAppController* myController_ = nullptr;
    QMap<QString, QWidget*> tabs_;
};

class ZMPanel : public QMainWindow {
    Q_OBJECT
public:
    ZMPanel(ZMAppController& controller, const ZMImages& images);

    // Puts the framework's panels into the result area (the controller has hosted them).
    void hostPanels();
    // Lays the panel out without showing it, so that its parts have their sizes.
    void layOut();
    // The result area's frame inside the panel, for the framework's panels.
    QRect resultAreaFrame() const;

    QLineEdit* field() const { return field_; }
    QLabel* naviTitle() const { return naviTitle_; }
    QProgressBar* progressSpinning() const { return progressSpinning_; }
    ZMQuickView* quickView() const { return quickView_; }
    QToolBar* toolbar() const { return toolbar_; }
    QAction* toolbarItem(const QString& identifier) const { return items_.value(identifier); }
    QMenu* toolMenu() const { return toolMenu_; }
    // Opens the toolbar's customisation (the toolbar's context menu does); the sheet while open.
    void customizeToolbar();
    ZMToolbarSheet* toolbarSheet() const;
    QMenu* helpMenu() const { return helpMenu_; }
    // The question shown after the close button, while it is open.
    QMessageBox* closeQuestion() const { return closeQuestion_; }
    // Whether the menu-bar icon is there to bring the panel back. Without it, No to the quit
    // question leaves the panel open: a closed panel would leave the user nothing to reach.
    void setStatusItemShown(bool shown) { statusItemShown_ = shown; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildToolbar();
    // The items the user chose, in their order.
    void showToolbarItems();
    QToolButton* pullDown(const QString& identifier, QMenu* menu);
    void bind();
    void applyFrame(const QRect& frame);
    void showFieldAppearance();

    ZMAppController& controller_;
    const ZMImages& images_;
    QToolBar* toolbar_ = nullptr;
    QActionGroup* selectable_ = nullptr;
    QMap<QString, QAction*> items_;
    QMenu* toolMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QList<QAction*> placed_;  // the pull-downs and spaces on the toolbar now
    QPointer<ZMToolbarSheet> toolbarSheet_;
    QLineEdit* field_ = nullptr;
    QLabel* naviTitle_ = nullptr;
    QProgressBar* progressSpinning_ = nullptr;
    QWidget* superView_ = nullptr;
    ZMQuickView* quickView_ = nullptr;
    QMessageBox* closeQuestion_ = nullptr;
    bool statusItemShown_ = true;
    QString pbString_;  // the text of a drag in progress
    bool applying_ = false;
};
