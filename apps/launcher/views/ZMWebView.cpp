/*
 * Gives the launcher's web views one shared off-the-record profile and lets a policy decide where
 * the main frame may go. When a page asks for a new window, createWindow returns a HandOverPage,
 * which catches the first address, passes it to the new-window handler or else to the policy, and
 * deletes itself. The view offers the standard context menu after pruning it.
 */
#include "apps/launcher/views/ZMWebView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// Made at first use and never deleted, because a profile has to outlive the pages that use it.
QWebEngineProfile* launcherProfile() {
    static QWebEngineProfile* profile = new QWebEngineProfile();  // off the record
    return profile;
}

// A window asked for by a page: it hands its first address over and goes.
class HandOverPage : public QWebEnginePage {
public:
    HandOverPage(QWebEngineProfile* profile, std::function<void(const QUrl&)> handOver, QObject* parent)
        : QWebEnginePage(profile, parent), handOver_(std::move(handOver)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        // The exchange empties the callback before calling it, so a second request on this page
        // hands nothing over.
        if (handOver_) std::exchange(handOver_, {})(url);
        // The engine is still inside a call on this page, so the deletion waits for the event
        // loop.
        QTimer::singleShot(0, this, &QObject::deleteLater);
        return false;
    }

private:
    std::function<void(const QUrl&)> handOver_;
};

}  // namespace

void clearLauncherWebCache() {
    launcherProfile()->clearHttpCache();
    QWebEngineProfile::defaultProfile()->clearHttpCache();
}

ZMWebPage::ZMWebPage(QObject* parent) : QWebEnginePage(launcherProfile(), parent) {
    // The suite's pages need no plug-ins, and local pages reach no remote address by script.
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

bool ZMWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    // Subframes never reach the policy and load local files only. A main frame without a policy
    // loads any address.
    if (!isMainFrame || !policy_) return isMainFrame || url.isLocalFile();
    return policy_(url);
}

QWebEnginePage* ZMWebPage::createWindow(WebWindowType) {
    // The address comes later than the request for a window, and by then this page may be gone.
    QPointer<ZMWebPage> self(this);
    return new HandOverPage(profile(), [self](const QUrl& url) {
        if (!self) return;
        if (self->newWindow_) self->newWindow_(url);
        else if (!self->policy_ || self->policy_(url)) self->load(url);
    }, this);
}

ZMWebView::ZMWebView(QWidget* parent) : QWebEngineView(parent), page_(new ZMWebPage(this)) { setPage(page_); }

void ZMWebView::pruneContextMenu(QMenu* menu) const {
    // The page hands out the same QAction objects that its standard menu holds, so they can be
    // removed by pointer. Removing one that the menu lacks does nothing.
    for (const QWebEnginePage::WebAction action :
         {QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewBackgroundTab,
          QWebEnginePage::DownloadLinkToDisk, QWebEnginePage::CopyLinkToClipboard, QWebEnginePage::DownloadImageToDisk,
          QWebEnginePage::CopyImageToClipboard, QWebEnginePage::CopyImageUrlToClipboard,
          QWebEnginePage::DownloadMediaToDisk, QWebEnginePage::SavePage})
        menu->removeAction(page_->action(action));
}

void ZMWebView::contextMenuEvent(QContextMenuEvent* event) {
    if (!lastContextMenuRequest()) return QWebEngineView::contextMenuEvent(event);
    QMenu* menu = createStandardContextMenu();
    pruneContextMenu(menu);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
