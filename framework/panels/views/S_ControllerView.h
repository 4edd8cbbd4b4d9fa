// The look-up panel's widgets over its logic: the result list (entry and dictionary columns)
// above, the banner of the display mode with the point-size pop-up, and the entry display
// below, in a split view.
#pragma once

#include "framework/bookdict/views/ZelkoResultView.h"
#include "framework/panels/S_Controller.h"

#include <QPixmap>
#include <QPointer>

class QComboBox;
class QLabel;
class QSplitter;
class QTableView;
class LookupResultModel;

class S_ControllerView : public S_Controller, public bookdict::ResultLinkHandler {
    Q_OBJECT
public:
    S_ControllerView();
    ~S_ControllerView() override;

    void initialize(const PanelSetup& setup) override;
    QObject* view() const override { return myView_; }

    // Shows the entry of a row of the result list.
    void displaySelectedRow(int row);
    // The point size of the display: the tag of the selected size item.
    int defaultFontSize() const;
    void setDefaultFontSize(int points) override;

    QWidget* myView() const { return myView_; }
    QTableView* ssListView() const { return ssListView_; }
    QLabel* ssHeadView() const { return ssHeadView_; }
    bookdict::ZelkoResultView* ssResultView() const { return ssResultView_; }

    // ResultLinkHandler: links inside a shown book entry.
    void jumpHonbun(const bookdict::LinkData& link) override;
    void jumpZuban(const bookdict::LinkData&, bookdict::ZelkoResultView*) override {}
    void jumpSound(const bookdict::LinkData&) override {}
    void jumpURL(const bookdict::LinkData&) override {}

private:
    void buildViews(const QRect& frame);
    void showHeadView(int mode);

    QPointer<QWidget> myView_;
    QSplitter* ssSplit_ = nullptr;
    QTableView* ssListView_ = nullptr;
    LookupResultModel* model_ = nullptr;
    QWidget* ssDetailView_ = nullptr;
    QLabel* ssHeadView_ = nullptr;
    QLabel* ssHeadTitle_ = nullptr;
    QComboBox* ssHeadSize_ = nullptr;
    bookdict::ZelkoResultView* ssResultView_ = nullptr;
    QPixmap banners_[4];
    int resultType_ = 0;
};
