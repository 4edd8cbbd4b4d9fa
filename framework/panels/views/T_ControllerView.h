// The text-translation panel's widgets over its logic: the mode label, the action menu's
// pull-down and the layout buttons across the top, the page view below.
#pragma once

#include "framework/panels/T_Controller.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class EngineViewActions;
class QButtonGroup;
class QLabel;
class QToolButton;
class WebActionMenuControllerFW;
class ZEFWebView;

class T_ControllerView : public T_Controller {
    Q_OBJECT
public:
    T_ControllerView();
    ~T_ControllerView() override;

    QObject* view() const override { return myView_; }
    QObject* webView() const override;

    QWidget* myView() const { return myView_; }
    QLabel* modeLabel() const { return modeLabel_; }
    QToolButton* actionButton() const { return actionButton_; }
    QButtonGroup* layoutButton() const { return layoutButton_; }
    // The page view, made when first wanted.
    ZEFWebView* transView() const;

protected:
    void buildView(const PanelSetup& setup) override;

private:
    void makeTransView();
    void applyFonts();
    void showProgress(bool shown);

    QPointer<QWidget> myView_;
    QLabel* modeLabel_ = nullptr;
    QToolButton* actionButton_ = nullptr;
    QButtonGroup* layoutButton_ = nullptr;
    QWidget* pageHolder_ = nullptr;
    ZEFWebView* transView_ = nullptr;
    QPointer<QObject> progressSpinning_;
    std::unique_ptr<EngineViewActions> actions_;
    std::unique_ptr<WebActionMenuControllerFW> webActionMenuController_;
};
