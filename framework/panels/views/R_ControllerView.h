// The RSS panel's widgets over its logic: along the top the mode button (translate E-J, J-E),
// the add button, the action menu and the browser pop-up; below, the page view, whose page
// asks the panel what each load may do and opens new windows in place. Scripts, plug-ins and
// windows opened by scripts are off.
#pragma once

#include "framework/panels/R_Controller.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>

class EngineViewActions;
class QComboBox;
class QLabel;
class QProgressBar;
class QToolButton;
class WebActionMenuControllerFW;
class ZEFWebView;

class R_ControllerView : public R_Controller {
    Q_OBJECT
public:
    R_ControllerView();
    ~R_ControllerView() override;

    void initialize(const PanelSetup& setup) override;
    QObject* view() const override { return myView_; }

    QWidget* myView() const { return myView_; }
    QToolButton* modeButton(int segment) const { return segment == 1 ? modeJE_ : modeEJ_; }
    QToolButton* addButton() const { return addButton_; }
    QToolButton* notesButton() const { return notesButton_; }
    QToolButton* actionButton() const { return actionButton_; }
    QComboBox* transportButton() const { return transportButton_; }
    // The page view, made when first wanted.
    ZEFWebView* rssView() const;
    QWidget* webSpinning() const;

    // What the panel says about an address that gave no feed page.
    QLabel* messageLabel() const { return messageLabel_; }

private:
    void buildView(const QRect& frame);
    void makeRssView();
    void showButtons();

    QPointer<QWidget> myView_;
    QToolButton* modeEJ_ = nullptr;
    QToolButton* modeJE_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QToolButton* notesButton_ = nullptr;
    QToolButton* actionButton_ = nullptr;
    QComboBox* transportButton_ = nullptr;
    QProgressBar* ownSpinner_ = nullptr;
    QPointer<QWidget> hostSpinner_;
    QLabel* messageLabel_ = nullptr;
    QWidget* rssViewFrame_ = nullptr;
    ZEFWebView* rssView_ = nullptr;
    bool reloadedAfterCrash_ = false;
    QUrl takenOverUrl_;  // the last address the panel read itself instead of the page
    std::unique_ptr<EngineViewActions> actions_;
    std::unique_ptr<WebActionMenuControllerFW> webActionMenuController_;
};
