// The literature-search panel: hosts the literature-search form and carries its searches out.
// A search request ("DoPubMedSearch2") opens the page in the user's browser or in the suite's
// browser applet, or first has it translated by the HTML engine through the translation
// controller, whose finished page (NCFinishWebSearchTranslatin2 with this panel's id and
// sender "D_Controller") is opened the same way.
//
// The form's widgets come from the views library (views/D_ControllerView); this class draws
// nothing. Main thread only.
#pragma once

#include "framework/panels/PanelParts.h"
#include "framework/panels/PubMedSearchControllerFW.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

class D_Controller : public QObject, public ZelkoPanel {
    Q_OBJECT
public:
    // Where a page goes.
    enum class PageTarget { BrowserApplet, Browser };

    D_Controller();
    ~D_Controller() override;

    void initialize(const PanelSetup& setup) override;
    void setQuery(const QString& text) override;

    PubMedSearchControllerFW* pubmedSearch() const { return pubmedSearch_.get(); }
    int viewID() const { return viewID_; }

    // The request's page: opened, or handed to the translation controller.
    void doPubMedSearch(const QVariantMap& request);
    // A finished translation: its page opened when it is this panel's.
    void webSearchFinishProcess(const QVariantMap& result);

    // Pages go to the browser applet inside the applet itself and when its row is chosen,
    // else to the user's browser.
    static PageTarget pageTarget(int hostApplet, int selectedTargetBrowser);
    // The address handed to the translation controller: escaped as UTF-8 when the request
    // says so, else as it came.
    static QString translationAddress(const QVariantMap& request);

protected:
    // The form's view, made by the views library; none without it.
    virtual void buildView(const QRect&) {}

private:
    void showPage(const QString& url) const;

    std::unique_ptr<PubMedSearchControllerFW> pubmedSearch_;
    int viewID_ = 0;
};
