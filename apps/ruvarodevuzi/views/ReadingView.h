// The "Web" side of a document window: the reading view (zeReadBrowse) that shows the document's
// reading page over the rows while a reading view is on. It lies over the window's content
// above the bottom bar, follows the document's reading tab and loads the page file each time
// the document writes it.
//
// Its page lets only the page's own files load (the page file, its script and style sheet);
// a click on a book link ("qked.pmk6.", "qked.tav1.", "qked.tav2." in the address) is not
// followed but reported with dictionaryLinkClicked (the search text after "=" is
// percent-encoded). The view hands such a click to the document as a load of the reading view,
// which asks the dictionary browser for the search.
#pragma once

#include <QWebEnginePage>
#include <QWidget>

class MyDocument;
class QWebEngineView;

class ZEReadingWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit ZEReadingWebPage(QObject* parent = nullptr);

    // Whether an address is one of the page's book links.
    static bool isDictionaryLink(const QUrl& url);

signals:
    void dictionaryLinkClicked(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

class ZEReadingView : public QWidget {
    Q_OBJECT
public:
    // Covers `content` but for its lowest `bottomMargin` pixels.
    ZEReadingView(MyDocument& document, QWidget* content, int bottomMargin);

    // Null until the document first shows or writes a page.
    QWebEngineView* zeReadBrowse() const { return browser_; }
    ZEReadingWebPage* page() const { return page_; }

signals:
    // The web view was made; its page reports the book links.
    void browserMade(ZEReadingWebPage* page);
    // A load of the page file ended.
    void pageLoaded(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void makeBrowser();

    MyDocument& document_;
    QWidget* content_;
    int bottomMargin_;
    QWebEngineView* browser_ = nullptr;
    ZEReadingWebPage* page_ = nullptr;
};
