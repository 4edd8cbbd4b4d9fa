// The web pane of a document window: the split view that stacks it over the rows, the pane
// itself (a bar of 22 points with back, forward and select-text, a busy indicator and the
// page's title, over the page), and the pages of the document's web views. The rules (when the
// pane opens, how high, where the divider may go, which selection counts) are in
// core/WebPaneRules.h; the document keeps the page's address and makes rows of the selection.
#pragma once

#include "apps/ruvarodevuzi/core/MyDocument.h"

#include <QPointer>
#include <QSplitter>
#include <QWebEnginePage>
#include <QWidget>

#include <functional>

class DocumentWindow;
class QLabel;
class QProgressBar;
class QToolButton;
class QWebEngineProfile;
class QWebEngineView;

// The profile of the editor's web views: off the record, nothing kept on disk.
QWebEngineProfile* editorWebProfile();

// The page of the web pane or of the print view: every main-frame navigation is told to the
// document as the start of a load of that view.
class ZEWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    ZEWebPage(MyDocument& document, MyDocument::WebView kind, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QPointer<MyDocument> document_;
    MyDocument::WebView kind_;
};

// The split view of the window: pane above, rows below. A double click on the divider asks for
// the pane to flip; a dragged divider goes where `constrain` lets it.
class MySplitView : public QSplitter {
    Q_OBJECT
public:
    explicit MySplitView(QWidget* parent = nullptr);
    // splitView:constrainSplitPosition:ofSubviewAt: (proposed position, divider index).
    std::function<int(int proposed, int index)> constrain;
    // The pane is to open once the split view has its height (it was asked to while the
    // window was still being set up).
    bool openWhenLaidOut = false;

signals:
    void flipResultSubView();
    // The split view has a height to share out.
    void laidOut();

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

class ZEWebPane : public QWidget {
    Q_OBJECT
public:
    ZEWebPane(MyDocument& document, QWidget* parent = nullptr);

    // The page's view, made when the first page is loaded (documents without a page have none).
    QWebEngineView* zeWebView() const { return zeWebView_; }
    QWebEngineView* makeWebView();
    QToolButton* zeWebBack() const { return zeWebBack_; }
    QToolButton* zeWebForward() const { return zeWebForward_; }
    QToolButton* zeWebSelectText() const { return zeWebSelectText_; }
    QProgressBar* zeWebProgress() const { return zeWebProgress_; }
    QLabel* zeWebTitle() const { return zeWebTitle_; }

    // Loads the document's page (its loadingURL).
    void loadDocumentPage();
    // Reads the page's selection (asynchronously: frames answer through the page's script) and
    // hands it to the document; `done` runs afterwards.
    void actionSelectText(std::function<void()> done = {});
    void actionBack();
    void actionForward();
    // The page below the bar, as high as the pane leaves it.
    void placePage();

signals:
    // A load failed (the error's description).
    void loadFailed(const QString& description);

protected:
    void resizeEvent(QResizeEvent* event) override;
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    MyDocument& document_;
    QWebEngineView* zeWebView_ = nullptr;
    QToolButton* zeWebBack_ = nullptr;
    QToolButton* zeWebForward_ = nullptr;
    QToolButton* zeWebSelectText_ = nullptr;
    QProgressBar* zeWebProgress_ = nullptr;
    QLabel* zeWebTitle_ = nullptr;
};

// The pane's geometry in the window: showWebView, hideWebSubView and the double-click toggle.
void showWebView(DocumentWindow& window);
void hideWebSubView(DocumentWindow& window);
void flipResultSubView(DocumentWindow& window);
// After the pane's height changed: the page below the bar, the rows laid out again.
void splitViewDidResizeSubviews(DocumentWindow& window);
// Wires the pane to its window and decides what it shows at set-up: a pending web address of
// the application becomes the document's page; without a page the pane is closed.
void setUpWebPane(DocumentWindow& window);
// Opens the pane and loads the document's page into it (after a document with a page was read).
void loadWebPane(DocumentWindow& window);
// A failed load of the pane or the print view: a sheet on the window ("Error", the error's
// description, "OK"), only while the window is the active one.
void showLoadErrorSheet(DocumentWindow& window, const QString& description);
