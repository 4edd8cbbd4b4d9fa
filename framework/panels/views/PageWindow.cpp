/*
 * Shows one page at a time in a single top-level window that deletes itself when closed. showPage
 * checks the address, makes the window if there is none, and hands the address to load, which
 * admits a local file to the page's allowed set before the view asks for it. The page then decides
 * on each navigation by scheme and by that set. The view's signals keep the address line, the
 * title and the back and forward buttons in step with what is shown.
 */
#include "framework/panels/views/PageWindow.h"

#include "framework/panels/views/PanelWebPages.h"
#include "framework/services/FrameworkResources.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Turns null by itself when the window is deleted on closing, which is how showPage knows to make
// a new one.
QPointer<PageWindow> PageWindow::window_;

namespace {

QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }

// Nothing the window loads is kept on disk.
QWebEngineProfile* pageProfile() {
    // A profile made without a storage name is off the record, so cookies and cache stay in
    // memory. It is shared by the pages of successive windows and is not deleted here.
    static QWebEngineProfile* profile = new QWebEngineProfile();
    return profile;
}

// Web pages, and the one local page the window was asked for; a page's links to other local
// files or to the suite's own schemes go nowhere.
class PageWindowPage : public QWebEnginePage {
public:
    PageWindowPage(QWebEngineView* view) : QWebEnginePage(pageProfile(), view), view_(view) {}
    // The fragment is dropped here and in the check below, so once help.html#a is allowed,
    // help.html#b is the same entry and jumps within the page work.
    void allowFile(const QUrl& url) { allowed_.insert(url.adjusted(QUrl::RemoveFragment)); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return true;
        return url.isLocalFile() && allowed_.contains(url.adjusted(QUrl::RemoveFragment));
    }
    // The catcher uses the same profile, so a link that asks for a new window stays off the record
    // too, and its address is loaded in view_.
    QWebEnginePage* createWindow(WebWindowType) override { return new NewWindowCatcher(profile(), view_); }

private:
    QWebEngineView* view_;
    QSet<QUrl> allowed_;  // back and forward reach the local pages shown before
};

}  // namespace

bool PageWindow::canShow(const QUrl& url) {
    return url.isLocalFile() || url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool PageWindow::showPage(const QString& address) {
    const QUrl url(address);
    if (!url.isValid() || !canShow(url) || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    if (!window_) {
        window_ = new PageWindow;
        // Gone before the application object, with its page before the web engine.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window_, [] { delete window_.data(); });
    }
    window_->load(url);
    window_->show();
    window_->raise();
    window_->activateWindow();
    return true;
}

PageWindow* PageWindow::current() { return window_; }

PageWindow::PageWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("pageWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(localized("PageWindowTitle"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    const auto button = [&](const char* name, const char* key) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(localized(key));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(b);
        return b;
    };
    back_ = button("pageBack", "WebBack");
    forward_ = button("pageForward", "WebForward");
    reload_ = button("pageReload", "WebReload");
    address_ = new QLineEdit(this);
    address_->setObjectName(QStringLiteral("pageAddress"));
    address_->setReadOnly(true);
    row->addWidget(address_, 1);
    column->addLayout(row);

    view_ = new QWebEngineView(this);
    view_->setObjectName(QStringLiteral("pageView"));
    // The view's settings belong to its current page, so the page has to be set before the
    // settings below are made; made earlier, they would go to the page being replaced.
    view_->setPage(new PageWindowPage(view_));
    // Turns remote access for local pages off, so this call must come before the line that turns
    // it on again for this window.
    preparePanelWebView(*view_);
    // A translated page is a local file whose pictures stay on its site.
    view_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    view_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    column->addWidget(view_, 1);

    connect(back_, &QToolButton::clicked, view_, &QWebEngineView::back);
    connect(forward_, &QToolButton::clicked, view_, &QWebEngineView::forward);
    connect(reload_, &QToolButton::clicked, view_, &QWebEngineView::reload);
    connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        address_->setText(url.toDisplayString());
        showActions();
    });
    connect(view_, &QWebEngineView::loadFinished, this, [this] { showActions(); });
    connect(view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
        // A page titled "Help" gives "Help - " followed by the window's own title; a page without
        // a title gives the window's title alone.
        setWindowTitle(title.isEmpty() ? localized("PageWindowTitle") : title + QStringLiteral(" - ") + localized("PageWindowTitle"));
    });
    showActions();

    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1024, 768);
    // The margins keep the window inside a small screen: 800 by 600 available gives 760 by 540,
    // while 1920 by 1040 gives the full 900 by 700.
    const QSize size(std::min(900, screen.width() - 40), std::min(700, screen.height() - 60));
    setGeometry(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

void PageWindow::load(const QUrl& url) {
    // The cast holds because the constructor gives the view a PageWindowPage and nothing here
    // replaces it. The file must be allowed before the load starts, or the page would refuse it.
    if (url.isLocalFile()) static_cast<PageWindowPage*>(view_->page())->allowFile(url);
    address_->setText(url.toDisplayString());
    view_->load(url);
}

void PageWindow::showActions() {
    back_->setEnabled(view_->history()->canGoBack());
    forward_->setEnabled(view_->history()->canGoForward());
}
