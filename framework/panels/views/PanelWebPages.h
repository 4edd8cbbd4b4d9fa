// What the panels' web views share: the page that takes a window a link asks for and loads
// its address in the panel's own view instead, and the context menu without the items that
// would open another window or hand a link or image on.
#pragma once

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

class NewWindowCatcher : public QWebEnginePage {
public:
    NewWindowCatcher(QWebEngineProfile* profile, QWebEngineView* target) : QWebEnginePage(profile, target), target_(target) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (target_) target_->setUrl(url);
        deleteLater();
        return false;
    }

private:
    QPointer<QWebEngineView> target_;
};

// Pops the view's standard context menu up at `at`, less those items.
void popUpPanelContextMenu(QWebEngineView& view, const QPoint& at);

// Readies a panel's view of pages from the web: no plug-ins and no scripts (so no window a
// script opens), local pages kept from remote addresses, and that context menu.
void preparePanelWebView(QWebEngineView& view);
