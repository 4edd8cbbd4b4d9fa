// The look-up panel's widgets over its logic: the result list (entry and dictionary columns)
// above, the banner of the display mode with the point-size pop-up, and the entry display
// below, in a split view. The entry display is a text view, or, for a book with a display
// plug-in, a web view of the page the plug-in writes; links in either lead back here.
#pragma once

#include "framework/bookdict/views/ZelkoResultView.h"
#include "framework/panels/S_Controller.h"

#include <QPixmap>
#include <QPointer>

class QComboBox;
class QLabel;
class QSplitter;
class QTableView;
class QWebEngineView;
class LookupResultModel;
namespace bookdict {
class QkedConverter;
class ZelkoWordDataDrawEngine;
}  // namespace bookdict

class S_ControllerView : public S_Controller, public bookdict::ResultLinkHandler {
    Q_OBJECT
public:
    explicit S_ControllerView(std::shared_ptr<LookupPanelShare> share);
    ~S_ControllerView() override;

    void initialize(const PanelSetup& setup) override;
    QObject* view() const override { return myView_; }
    // Empties the list and the entry display.
    void clear() override;

    // Shows the entry of a row of the result list.
    void displaySelectedRow(int row);
    // The point size of the display: the tag of the selected size item. A size the pop-up
    // lacks changes nothing.
    int defaultFontSize() const override;
    void setDefaultFontSize(int points) override;
    // Hides or shows the figure windows of the entry view.
    void zubanHide(bool hide) override;
    // Accepted from the host's portable-player notices; nothing here depends on it.
    void updateTool(bool) {}

    // What the display shows: 1 the standard dictionary, 2 a translation, 3 a book entry.
    int resultType() const { return resultType_; }
    SDICHANDLE selectedDictEngine() const { return selectedDictEngine_; }
    unsigned long selectedDicID() const { return selectedDicID_; }
    bookdict::QkedConverter* pluginObject() const { return pluginObject_; }
    // Made when a plug-in page is first shown.
    QWebEngineView* ssResultWeb() const { return ssResultWeb_; }
    // The page a plug-in last wrote (and the web view shows).
    const QString& pluginPage() const { return pluginPage_; }
    // An in-page link of a plug-in page, as its web view reports it: "qked.addr=" and
    // "qked.dataid=" links follow the body link; false for any other address.
    bool followPageLink(const QString& url);

    QWidget* myView() const { return myView_; }
    QTableView* ssListView() const { return ssListView_; }
    QLabel* ssHeadView() const { return ssHeadView_; }
    bookdict::ZelkoResultView* ssResultView() const { return ssResultView_; }

    // ResultLinkHandler: links inside a shown book entry.
    void jumpHonbun(const bookdict::LinkData& link) override;
    void jumpZuban(const bookdict::LinkData& link, bookdict::ZelkoResultView* view) override;
    void jumpSound(const bookdict::LinkData& link) override;
    void jumpURL(const bookdict::LinkData& link) override;

private:
    void buildViews(const QRect& frame);
    void showHeadView(int mode);
    void showResultWeb(bool web);
    void displayStandard(const TarselData& record);
    void displayBook(const bookdict::WordData& record);
    // Has the plug-in write the body's page, cleans it and loads it.
    void showPluginPage(const uint8_t* body, uint32_t length, SDICADDRESS address, bool followed);

    // The entry drawing of all look-up views, kept in the panels' share.
    std::shared_ptr<bookdict::ZelkoWordDataDrawEngine> drawEngine_;
    QPointer<QWidget> myView_;
    QSplitter* ssSplit_ = nullptr;
    QTableView* ssListView_ = nullptr;
    LookupResultModel* model_ = nullptr;
    QWidget* ssDetailView_ = nullptr;
    QLabel* ssHeadView_ = nullptr;
    QLabel* ssHeadTitle_ = nullptr;
    QComboBox* ssHeadSize_ = nullptr;
    bookdict::ZelkoResultView* ssResultView_ = nullptr;
    QWebEngineView* ssResultWeb_ = nullptr;
    QPixmap banners_[4];
    int resultType_ = 0;
    SDICHANDLE selectedDictEngine_ = nullptr;
    unsigned long selectedDicID_ = 0;
    bookdict::QkedConverter* pluginObject_ = nullptr;
    QString pluginPage_;
};
