// The action menu of the suite's web views (back, forward, stop, reload, larger and smaller
// text, and the text encoding), with its items enabled by the view's state.
#pragma once

#include "framework/services/WebViewActions.h"

#include <QMenu>
#include <QString>

#include <memory>

class QAction;

class WebActionMenuControllerFW {
public:
    enum Tag { Back = 1, Forward = 2, Stop = 3, Reload = 4, Larger = 5, Smaller = 6 };

    WebActionMenuControllerFW();
    explicit WebActionMenuControllerFW(WebViewPreferenceOwner* ownerTarget);
    ~WebActionMenuControllerFW();

    QMenu* menu() const { return actionMenu_.get(); }
    QMenu* encodingMenu() const { return encodingMenu_; }
    WebViewActions* webView() const { return webView_; }
    void setWebView(WebViewActions* view) { webView_ = view; }
    void setNowLoading(bool flag) { nowLoading_ = flag; }

    void updateMenu();
    void goBack(int senderTag);
    void goForward(int senderTag);
    void stopLoading(int senderTag);
    void reload(int senderTag);
    void makeTextLarger(int senderTag);
    void makeTextSmaller(int senderTag);
    void changeEncoding(const QAction* item);
    bool validateMenuItem(int tag) const;

    QAction* itemWithTag(int tag) const;

    // The encodings of the submenu: their numbers and character-set names.
    static QString ianaNameOfEncoding(unsigned number);

private:
    void build();
    void move(int senderTag, int wanted);
    void changeTextSize(int senderTag, int wanted);

    std::unique_ptr<QMenu> actionMenu_;
    QMenu* encodingMenu_ = nullptr;
    WebViewActions* webView_ = nullptr;
    bool nowLoading_ = false;
    WebViewPreferenceOwner* ownerTarget_ = nullptr;
};
