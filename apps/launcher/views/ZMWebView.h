// The launcher's two pages of its own, the navigation page and the maker's news, are shown in
// this web view: its page asks a policy before it loads an address (so link files, web links
// and feeds can be taken elsewhere), new windows become loads of that same policy, and the
// context menu lacks the items that open or save links, images and frames elsewhere. Pages come
// from an off-the-record profile.
#pragma once

#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

class ZMWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // True: the view loads the address; false: it does not (the policy took care of it).
    using Policy = std::function<bool(const QUrl& url)>;
    explicit ZMWebPage(QObject* parent = nullptr);
    void setPolicy(Policy policy) { policy_ = std::move(policy); }
    // What a new-window action does with its address (by default: the policy, in this page).
    void setNewWindowHandler(std::function<void(const QUrl&)> handler) { newWindow_ = std::move(handler); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    Policy policy_;
    std::function<void(const QUrl&)> newWindow_;
};

// Empties the cache of the launcher's web views.
void clearLauncherWebCache();

class ZMWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit ZMWebView(QWidget* parent = nullptr);
    ZMWebPage* webPage() const { return page_; }
    // Takes the items that open or save links, images and frames elsewhere out of a menu of the
    // view's actions.
    void pruneContextMenu(QMenu* menu) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ZMWebPage* page_;
};
