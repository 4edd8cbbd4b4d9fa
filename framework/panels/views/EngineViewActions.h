// What the action menu (back, forward, stop, reload, text size, encoding) does with a panel's
// Qt WebEngine page view, once the panel has made it (until then the menu offers nothing). The
// text size is the view's zoom factor; a change is reported to whoever keeps it.
#pragma once

#include "framework/services/WebViewActions.h"

#include <functional>

class QWebEngineView;

class EngineViewActions : public WebViewActions {
public:
    explicit EngineViewActions(QWebEngineView* view = nullptr) : view_(view) {}
    void setView(QWebEngineView* view) { view_ = view; }

    bool canGoBack() const override;
    bool canGoForward() const override;
    bool isLoading() const override { return loading_; }
    bool hasData() const override;
    bool canMakeTextLarger() const override;
    bool canMakeTextSmaller() const override;
    void goBack() override;
    void goForward() override;
    void stopLoading() override;
    void reload() override;
    void makeTextLarger() override;
    void makeTextSmaller() override;
    void setCustomTextEncodingName(const QString& ianaName) override;

    void setLoading(bool loading) { loading_ = loading; }
    // Called with the new zoom factor after the menu changed it.
    std::function<void(double)> zoomChanged;

private:
    void zoomBy(double factor);

    QWebEngineView* view_;
    bool loading_ = false;
};
