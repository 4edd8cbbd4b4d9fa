// What the suite's web views offer their action menus and owners: the seam between the menu's
// decisions and a view of any kind.
#pragma once

#include <QString>

// What the menu needs of a web view.
class WebViewActions {
public:
    virtual ~WebViewActions() = default;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual bool isLoading() const = 0;
    virtual bool hasData() const = 0;
    virtual bool canMakeTextLarger() const = 0;
    virtual bool canMakeTextSmaller() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual void makeTextLarger() = 0;
    virtual void makeTextSmaller() = 0;
    // An empty name restores the page's own encoding.
    virtual void setCustomTextEncodingName(const QString& ianaName) = 0;
};

// Keeps the user's text size when the menu changes it.
class WebViewPreferenceOwner {
public:
    virtual ~WebViewPreferenceOwner() = default;
    virtual void saveWebViewPref() = 0;
};
