/*
 * Shows the document's reading page in a web view laid over the window's content. The document's
 * signals drive it: a tab change shows or hides the view, and a written page is loaded. Clicks
 * pass through the page's navigation check, which lets local files through and turns book links
 * into a signal that goes back to the document.
 */
#include "apps/ruvarodevuzi/views/ReadingView.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

QWebEngineProfile* readingProfile() {
    // One profile serves all reading pages and is never deleted, because a profile must outlive
    // the pages that use it.
    static QWebEngineProfile* profile = new QWebEngineProfile();  // off the record
    return profile;
}

}  // namespace

ZEReadingWebPage::ZEReadingWebPage(QObject* parent) : QWebEnginePage(readingProfile(), parent) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);  // the page's own ShowDetail.js
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

bool ZEReadingWebPage::isDictionaryLink(const QUrl& url) {
    const QString address = url.toString();
    for (const char* prefix : {"qked.pmk6.", "qked.tav1.", "qked.tav2."})
        if (address.contains(QLatin1String(prefix))) return true;
    return false;
}

// Book links are tested first, because one resolved against the page file would itself count as a
// local file and be loaded. Other addresses that are not local files are refused.
bool ZEReadingWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    if (isDictionaryLink(url)) {
        emit dictionaryLinkClicked(url);
        return false;
    }
    return url.isLocalFile();
}

ZEReadingView::ZEReadingView(MyDocument& document, QWidget* content, int bottomMargin)
    : QWidget(content), document_(document), content_(content), bottomMargin_(bottomMargin) {
    setObjectName(QStringLiteral("zeReadBrowse"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view is a child of the content but in no layout of it, so it has to watch the content's
    // size itself.
    content_->installEventFilter(this);
    hide();

    connect(&document, &MyDocument::readingTabChanged, this, [this](bool web) {
        if (web) makeBrowser();
        // Placed on each change of tab, then raised when shown so that it covers its sibling
        // widgets.
        place();
        setVisible(web);
        if (web) raise();
    });
    connect(&document, &MyDocument::readingPageWritten, this, [this](const QString& path) {
        // The page is loaded even while the view is hidden, so it is ready when the tab changes.
        makeBrowser();
        browser_->load(QUrl::fromLocalFile(path));
    });
}

void ZEReadingView::makeBrowser() {
    // Made when first needed: a window that never shows a reading page starts no web engine.
    if (browser_) return;
    browser_ = new QWebEngineView(this);
    page_ = new ZEReadingWebPage(browser_);
    browser_->setPage(page_);
    layout()->addWidget(browser_);
    connect(browser_, &QWebEngineView::loadFinished, this, &ZEReadingView::pageLoaded);
    // Queued: the search launches the dictionary browser and waits for it with the event loop
    // running, which must not happen inside the page's navigation decision.
    connect(
        page_, &ZEReadingWebPage::dictionaryLinkClicked, &document_,
        [this](const QUrl& url) {
            document_.webViewDidStartProvisionalLoad(MyDocument::WebView::Reading, url.toString(QUrl::FullyEncoded));
        },
        Qt::QueuedConnection);
    emit browserMade(page_);
}

bool ZEReadingView::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on, so the content still handles its own resize.
    if (watched == content_ && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

// Coordinates are relative to the content. With a height of 400 and a margin of 22 the view is 378
// high; a content lower than the margin gives 0, not a negative height.
void ZEReadingView::place() { setGeometry(0, 0, content_->width(), std::max(0, content_->height() - bottomMargin_)); }
