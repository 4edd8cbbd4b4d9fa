// The web-search panel's widgets over its logic: the candidate list above; below, the control
// bar (automatic translation, action menu, hand-over menu, spinner) and the page view, whose
// page asks the panel what each load may do and opens new windows in place.
#pragma once

#include "framework/panels/W_Controller.h"

#include <QPointer>
#include <QSplitter>

#include <memory>

class EngineViewActions;
class QListView;
class QProgressBar;
class QPushButton;
class QStringListModel;
class QToolButton;
class WebActionMenuControllerFW;
class ZEFWebView;

class W_ControllerView : public W_Controller {
    Q_OBJECT
public:
    W_ControllerView();
    ~W_ControllerView() override;

    void initialize(const PanelSetup& setup) override;
    QObject* view() const override { return webSplit_; }

    QSplitter* webSplit() const { return webSplit_; }
    QListView* wordListView() const { return wordListView_; }
    QPushButton* transButton() const { return transButton_; }
    QToolButton* transportButton() const { return transportButton_; }
    QProgressBar* progressSpinning() const { return progressSpinning_; }
    // The page view, made when first wanted.
    ZEFWebView* webResultView() const;

    // Whether the page view can show what the address names (told by its file type).
    static bool canShowAddress(const QUrl& url);

private:
    void buildView(const QRect& frame);
    void makeWebResultView();
    void showCandidates();

    QPointer<QSplitter> webSplit_;
    QListView* wordListView_ = nullptr;
    QStringListModel* candidates_ = nullptr;
    QPushButton* transButton_ = nullptr;
    QToolButton* actionButton_ = nullptr;
    QToolButton* transportButton_ = nullptr;
    QProgressBar* progressSpinning_ = nullptr;
    QWidget* webResultViewFrame_ = nullptr;
    ZEFWebView* webResultView_ = nullptr;
    std::unique_ptr<EngineViewActions> actions_;
    std::unique_ptr<WebActionMenuControllerFW> webActionMenuController_;
    bool selecting_ = false;
};
