// The action menu of the suite's web views (back, forward, stop, reload, larger and smaller
// text, and the text encoding), with its items enabled by the view's state, and the web view
// that takes dropped text and announces it with "rwvPerformDragNotification".
#pragma once

#include <QMenu>
#include <QString>
#include <QTextBrowser>

#include <memory>

class QAction;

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

// A page view over local HTML files with history and text size; its text encoding can be
// forced.
class ZelkoWebView : public QTextBrowser, public WebViewActions {
public:
    explicit ZelkoWebView(QWidget* parent = nullptr);

    bool canGoBack() const override { return isBackwardAvailable(); }
    bool canGoForward() const override { return isForwardAvailable(); }
    bool isLoading() const override { return false; }  // local pages load at once
    bool hasData() const override { return !document()->isEmpty(); }
    bool canMakeTextLarger() const override { return zoom_ < 8; }
    bool canMakeTextSmaller() const override { return zoom_ > -4; }
    void goBack() override { backward(); }
    void goForward() override { forward(); }
    void stopLoading() override {}
    void reload() override { QTextBrowser::reload(); }
    void makeTextLarger() override;
    void makeTextSmaller() override;
    void setCustomTextEncodingName(const QString& ianaName) override;
    const QString& customTextEncodingName() const { return encoding_; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    int zoom_ = 0;
    QString encoding_;
};

// A web view that accepts dropped text and announces it.
class RssWebView : public ZelkoWebView {
public:
    explicit RssWebView(QWidget* parent = nullptr);
    const QString& pbString() const { return pbString_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString pbString_;
    bool hasString_ = false;
};
