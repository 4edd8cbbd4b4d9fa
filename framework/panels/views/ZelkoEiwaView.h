// The content of the self-contained panel window, bound to its controller: the mode strip (one
// segment per shown tab), the dictionary-list button, the search field, the spinner and the
// tab view that holds the panels' views. The controller makes it through the factory that
// installPanelViews sets; the host puts it (controller.mainView()) into its window.
#pragma once

#include "framework/panels/views/ZEFView.h"

class QAction;
class QButtonGroup;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class ZelkoEiwaController;

class ZelkoEiwaView : public ZEFView {
    Q_OBJECT
public:
    explicit ZelkoEiwaView(ZelkoEiwaController& controller);

    QButtonGroup* modeControl() const { return modeControl_; }
    QLineEdit* searchField() const { return searchField_; }
    QPushButton* squareButton() const { return squareButton_; }
    QProgressBar* progressSpinning() const { return progressSpinning_; }
    QStackedWidget* tabView() const { return tabView_; }
    // The menu the search field's magnifier offers now.
    QMenu* fieldMenu() const;
    // The strip, the field and the largest panel's form at its smallest: a host that cannot
    // give the view that much puts it into a scroll area rather than squeeze the forms.
    QSize minimumSizeHint() const override;

signals:
    // The dictionary-list button was pressed.
    void panelButton();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void addPanels();
    void layOut();
    void bindMenus();

    ZelkoEiwaController& controller_;
    QWidget* strip_ = nullptr;
    QButtonGroup* modeControl_ = nullptr;
    QPushButton* squareButton_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QAction* magnifier_ = nullptr;
    QProgressBar* progressSpinning_ = nullptr;
    QStackedWidget* tabView_ = nullptr;
};

// Binds a line edit to a controller's search field: the host's own field in the host-laid form.
// Its magnifier offers the controller's menu of the tab in front (once the menus exist).
void bindSearchField(QLineEdit& field, ZelkoEiwaController& controller);
// Gives the field's magnifier the controller's current menu; the action it made.
QAction* bindSearchFieldMenu(QLineEdit& field, ZelkoEiwaController& controller);
