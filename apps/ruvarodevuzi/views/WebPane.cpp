/*
 * Stacks a web page over a document window's rows and keeps the two in step. The document holds
 * the page's address, and almost every path starts by reading it: setUpWebPane wires the divider,
 * the layout signal and the load errors, then either closes the pane or opens it and starts the
 * load. The web view is made on the first load; from then on its page reports main-frame
 * navigations to the document, and a selection read by script goes back there too. A pane asked to
 * open before the window has a height waits in openWhenLaidOut until the split view is laid out.
 */
#include "apps/ruvarodevuzi/views/WebPane.h"

#include "apps/ruvarodevuzi/core/DocumentFiles.h"
#include "apps/ruvarodevuzi/core/WebPaneRules.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/views/DocumentWindow.h"

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitterHandle>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The selections of the page: the main frame's, and every other frame's in depth-first order,
// each frame after its own child frames. Frames of another origin cannot be read and count as
// without selection.
constexpr const char* kSelectionScript = R"JS((function () {
  function selectionOf(w) {
    try { var s = w.getSelection(); return s ? String(s) : ""; } catch (e) { return ""; }
  }
  function walk(w, out) {
    var n = 0;
    try { n = w.frames.length; } catch (e) { return; }
    for (var i = 0; i < n; ++i) {
      var f = null;
      try { f = w.frames[i]; } catch (e) { continue; }
      walk(f, out);
      out.push(selectionOf(f));
    }
  }
  var frames = [];
  walk(window, frames);
  return { main: selectionOf(window), frames: frames };
})())JS";

QToolButton* barButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    return button;
}

// Takes over dragging from QSplitterHandle so that each proposed position passes through the split
// view's `constrain` before the divider moves.
class MySplitHandle : public QSplitterHandle {
public:
    MySplitHandle(Qt::Orientation orientation, MySplitView* parent) : QSplitterHandle(orientation, parent), split_(parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Remembers where inside the handle the pointer took hold, so the divider does not jump to
        // the pointer on the first move.
        if (event->button() == Qt::LeftButton) offset_ = pick(event->position().toPoint());
        QSplitterHandle::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        // The pointer is mapped to the split view's coordinates and the grip offset taken off:
        // grabbed 3 pixels into the handle and dragged to 203, the divider is proposed at 200.
        int position = pick(parentWidget()->mapFromGlobal(event->globalPosition().toPoint())) - offset_;
        // QSplitter's handle 0 is a hidden one before the first widget, so the divider between
        // pane and rows is handle 1 and is passed on as index 0.
        if (split_->constrain) position = split_->constrain(position, split_->indexOf(this) - 1);
        // Besides moving the divider this emits splitterMoved, through which setUpWebPane has the
        // page and the rows laid out again.
        moveSplitter(position);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The divider is always moved while dragged: nothing is left to place on release.
        if (event->button() != Qt::LeftButton) QSplitterHandle::mouseReleaseEvent(event);
    }
    // The base class is not called; the request goes out as a signal, and flipResultSubView
    // decides whether the pane opens or closes.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) emit split_->flipResultSubView();
    }

private:
    int pick(const QPoint& p) const { return orientation() == Qt::Horizontal ? p.x() : p.y(); }
    MySplitView* split_;
    // Distance from the handle's leading edge to the pointer at the last left press.
    int offset_ = 0;
};

QString loadingURLOf(MyDocument& document) { return document.documentFile().loadingURL(); }

}  // namespace

// One profile shared by the pages, made on first use. It is deliberately kept for the life of the
// process, because a profile must outlive the pages that use it.
QWebEngineProfile* editorWebProfile() {
    static QWebEngineProfile* profile = new QWebEngineProfile();
    return profile;
}

// --- pages

ZEWebPage::ZEWebPage(MyDocument& document, MyDocument::WebView kind, QObject* parent)
    : QWebEnginePage(editorWebProfile(), parent), document_(&document), kind_(kind) {}

// Subframe loads, and loads after the document is gone, take the default path. A main-frame load
// is announced to the document before it is accepted, with the address percent-encoded, so the
// document receives plain ASCII.
bool ZEWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame || !document_) return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    const QString address = url.toString(QUrl::FullyEncoded);
    document_->webViewDidStartProvisionalLoad(kind_, address);
    return true;
}

// --- the split view

MySplitView::MySplitView(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    // Sizes follow the divider during the drag, which is why the handle has nothing left to do on
    // release.
    setOpaqueResize(true);
    // hideWebSubView relies on this: a size of 0 closes a collapsible child, while another child
    // would be held at its minimum height.
    setChildrenCollapsible(true);
}

QSplitterHandle* MySplitView::createHandle() { return new MySplitHandle(orientation(), this); }

// laidOut comes from both the resize and the show handler, since the height may arrive before the
// split view is visible or after. A height no greater than the handle leaves nothing to share out
// and is not reported.
void MySplitView::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    if (isVisible() && height() > handleWidth()) emit laidOut();
}

void MySplitView::showEvent(QShowEvent* event) {
    QSplitter::showEvent(event);
    if (height() > handleWidth()) emit laidOut();
}

// --- the pane

ZEWebPane::ZEWebPane(MyDocument& document, QWidget* parent) : QWidget(parent), document_(document) {
    // The children have no layout manager; resizeEvent places them by hand. The web view is not
    // made here but in makeWebView.
    setObjectName(QStringLiteral("zeWebBrowse"));
    ZEAppController& app = document.app();
    zeWebBack_ = barButton(QStringLiteral("◀"), this);
    zeWebBack_->setObjectName(QStringLiteral("zeWebBack"));
    zeWebBack_->setToolTip(app.localizedString(QStringLiteral("WebBack")));
    zeWebForward_ = barButton(QStringLiteral("▶"), this);
    zeWebForward_->setObjectName(QStringLiteral("zeWebForward"));
    zeWebForward_->setToolTip(app.localizedString(QStringLiteral("WebForward")));
    zeWebSelectText_ = barButton(app.localizedString(QStringLiteral("WebSelectText")), this);
    zeWebSelectText_->setObjectName(QStringLiteral("zeWebSelectText"));
    zeWebProgress_ = new QProgressBar(this);
    // An empty range turns the bar into a busy indicator without a percentage.
    zeWebProgress_->setRange(0, 0);
    zeWebProgress_->setTextVisible(false);
    zeWebProgress_->hide();
    zeWebTitle_ = new QLabel(this);
    zeWebTitle_->setObjectName(QStringLiteral("zeWebTitle"));
    // There is no history yet; both buttons are set again after each successful load.
    zeWebBack_->setEnabled(false);
    zeWebForward_->setEnabled(false);

    connect(zeWebBack_, &QToolButton::clicked, this, &ZEWebPane::actionBack);
    connect(zeWebForward_, &QToolButton::clicked, this, &ZEWebPane::actionForward);
    // The lambda drops the button's checked flag, so `done` keeps its empty default.
    connect(zeWebSelectText_, &QToolButton::clicked, this, [this] { actionSelectText(); });
}

// Makes the view once and returns the same one afterwards. The page is a child of the view and
// goes with it.
QWebEngineView* ZEWebPane::makeWebView() {
    if (zeWebView_) return zeWebView_;
    zeWebView_ = new QWebEngineView(this);
    zeWebView_->setObjectName(QStringLiteral("zeWebView"));
    auto* page = new ZEWebPage(document_, MyDocument::WebView::Pane, zeWebView_);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    zeWebView_->setPage(page);

    // Shown here and hidden again by each of the three end states below, so a stopped or failed
    // load does not leave the indicator running.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { zeWebProgress_->show(); });
    connect(page, &QWebEnginePage::titleChanged, zeWebTitle_, &QLabel::setText);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            zeWebProgress_->hide();
            zeWebBack_->setEnabled(zeWebView_->history()->canGoBack());
            zeWebForward_->setEnabled(zeWebView_->history()->canGoForward());
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            zeWebProgress_->hide();
            // The pane does not show the error itself; setUpWebPane connects this signal to
            // showLoadErrorSheet.
            emit loadFailed(info.errorString());
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            zeWebProgress_->hide();
            break;
        default:
            break;
        }
    });
    // A child added to a parent that is already on screen stays hidden until it is shown, and no
    // resize need follow, so the page is placed here as well.
    zeWebView_->show();
    placePage();
    return zeWebView_;
}

// fromUserInput accepts an address without a scheme and supplies one. With an empty address no web
// view is made.
void ZEWebPane::loadDocumentPage() {
    const QString url = loadingURLOf(document_);
    if (!url.isEmpty()) makeWebView()->load(QUrl::fromUserInput(url));
}

void ZEWebPane::actionBack() {
    if (zeWebView_) zeWebView_->back();
}

void ZEWebPane::actionForward() {
    if (zeWebView_) zeWebView_->forward();
}

// Without a view the document gets an empty selection at once and `done` runs before the call
// returns; with one, both happen later, when the script answers. Callers must cope with either
// order.
void ZEWebPane::actionSelectText(std::function<void()> done) {
    if (!zeWebView_) {
        document_.actionSelectText(QString());
        if (done) done();
        return;
    }
    // The frames answer later, through the page; the document may be gone by then.
    QPointer<MyDocument> document(&document_);
    // The script runs in a world of its own, so functions the page has redefined in its scripts do
    // not affect it.
    zeWebView_->page()->runJavaScript(QString::fromLatin1(kSelectionScript), QWebEngineScript::ApplicationWorld,
                                      [document, done](const QVariant& answer) {
                                          // The script's object arrives as a map with the keys
                                          // "main" and "frames". An answer of another kind gives
                                          // an empty map and so empty selections.
                                          const QVariantMap map = answer.toMap();
                                          const QString text = webpane::pickSelection(
                                              map.value(QStringLiteral("main")).toString(),
                                              map.value(QStringLiteral("frames")).toStringList());
                                          if (document) document->actionSelectText(text);
                                          // Runs even when the document has gone, so `done` must
                                          // not assume that it is still there.
                                          if (done) done();
                                      });
}

// Lays the bar out from left to right. The arrow buttons stand at 2 and 28 and select-text at 54.
// With a pane 400 wide and a select-text button 80 wide, x ends at 140, the indicator spans 330 to
// 390, and the title takes 184 from 140 to 324. In a narrow pane the title shrinks to 0 and the
// indicator stays at x, clear of the buttons.
void ZEWebPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int bar = int(webpane::kBarHeight);
    int x = 2;
    for (QWidget* button : {static_cast<QWidget*>(zeWebBack_), static_cast<QWidget*>(zeWebForward_)}) {
        button->setGeometry(x, 1, 24, bar - 2);
        x += 26;
    }
    const int selectWidth = zeWebSelectText_->sizeHint().width();
    zeWebSelectText_->setGeometry(x, 1, selectWidth, bar - 2);
    x += selectWidth + 6;
    zeWebProgress_->setGeometry(std::max(x, w - 70), 5, 60, bar - 10);
    zeWebTitle_->setGeometry(x, 1, std::max(0, w - x - 76), bar - 2);
    placePage();
}

void ZEWebPane::placePage() {
    if (!zeWebView_) return;
    // A pane no higher than its bar keeps its page's frame as it was.
    const std::optional<double> h = webpane::pageHeight(loadingURLOf(document_), height());
    const QRect page = zeWebView_->geometry();
    // The width follows the pane even when pageHeight gives no value and the old height is kept.
    zeWebView_->setGeometry(0, int(webpane::kBarHeight), width(), h ? int(*h) : page.height());
}

// --- the pane in its window

void showWebView(DocumentWindow& window) {
    MySplitView* split = window.zeSplit();
    // A window that is not shown yet has no height to give the pane: it opens when it has.
    if (!split->isVisible() || split->height() <= split->handleWidth()) {
        // Only the wish is recorded; the laidOut handler from setUpWebPane calls back here once
        // there is a height.
        split->openWhenLaidOut = true;
        return;
    }
    // Cleared so that a later resize does not reopen a pane the user has closed since.
    split->openWhenLaidOut = false;
    const QList<int> sizes = split->sizes();
    const double H = split->height();
    const double h = sizes.value(0);
    const int open = int(webpane::openedHeight(H, h, split->handleWidth()));
    // The two sizes and the handle add up to the full height: with 600 in total, a handle of 5 and
    // a pane of 300, the rows get 295.
    split->setSizes({open, std::max(0, int(H) - split->handleWidth() - open)});
    // setSizes does not emit splitterMoved, so the new layout has to be passed on by hand.
    splitViewDidResizeSubviews(window);
}

void hideWebSubView(DocumentWindow& window) {
    MySplitView* split = window.zeSplit();
    // Drops a pending request to open too, which would otherwise undo this close at the next
    // layout.
    split->openWhenLaidOut = false;
    split->setSizes({0, std::max(0, split->height() - split->handleWidth())});
    splitViewDidResizeSubviews(window);
}

// The choice rests on the document's address and the pane's present height; a split view without
// children passes no height at all.
void flipResultSubView(DocumentWindow& window) {
    const QList<int> sizes = window.zeSplit()->sizes();
    const std::optional<double> pane = sizes.isEmpty() ? std::nullopt : std::optional<double>(sizes.front());
    switch (webpane::toggle(loadingURLOf(window.document()), pane)) {
    case webpane::Toggle::Open: showWebView(window); break;
    case webpane::Toggle::Close: hideWebSubView(window); break;
    case webpane::Toggle::None: break;
    }
}

void splitViewDidResizeSubviews(DocumentWindow& window) {
    // Without a page the rows are not laid out from here, so a caller that needs that must call
    // windowDidResize itself, as setUpWebPane does.
    if (loadingURLOf(window.document()).isEmpty()) return;
    window.webPane()->placePage();
    window.windowDidResize();
}

void showLoadErrorSheet(DocumentWindow& window, const QString& description) {
    // An error that arrives while another window is active is dropped, not kept for later.
    if (!window.isActiveWindow()) return;
    ZEAppController& app = window.document().app();
    auto* sheet = new QMessageBox(QMessageBox::Warning, app.localizedString(QStringLiteral("Error")), description,
                                  QMessageBox::NoButton, &window, Qt::Sheet);
    sheet->setObjectName(QStringLiteral("webErrorSheet"));
    sheet->addButton(app.localizedString(QStringLiteral("OK")), QMessageBox::AcceptRole);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the sheet is left to delete itself on closing.
    sheet->open();
}

// The connections are made before the first load, so a failure of that load is heard. Each uses
// the window as its context and ends with it.
void setUpWebPane(DocumentWindow& window) {
    MyDocument& document = window.document();
    MySplitView* split = window.zeSplit();
    // The address is read at each drag, so the rule follows a document that gains a page after
    // set-up.
    split->constrain = [&document](int proposed, int) {
        return int(webpane::constrainSplitPosition(loadingURLOf(document), proposed));
    };
    QObject::connect(split, &MySplitView::flipResultSubView, &window, [&window] { flipResultSubView(window); });
    QObject::connect(split, &QSplitter::splitterMoved, &window, [&window] { splitViewDidResizeSubviews(window); });
    QObject::connect(split, &MySplitView::laidOut, &window, [&window, split] {
        // Once the window's layout has settled: a first show resizes the split view more than
        // once on its way to the window's height.
        if (split->openWhenLaidOut)
            QTimer::singleShot(0, &window, [&window, split] {
                // Several layouts may each have queued a call. The first that opens the pane
                // clears the flag, and the rest then do nothing.
                if (split->openWhenLaidOut) showWebView(window);
            });
    });
    QObject::connect(window.webPane(), &ZEWebPane::loadFailed, &window,
                     [&window](const QString& description) { showLoadErrorSheet(window, description); });
    // Has to come before the test below, so that a pending address opens the pane.
    if (std::optional<QString> url = document.app().takeEnterURL()) document.documentFile().setLoadingURL(*url);
    if (loadingURLOf(document).isEmpty()) {
        hideWebSubView(window);
        window.windowDidResize();
    } else {
        loadWebPane(window);
    }
}

// Opens first, so the page is made at the pane's final height. If the opening is put off, the load
// still starts now and the page is placed when the pane opens.
void loadWebPane(DocumentWindow& window) {
    if (loadingURLOf(window.document()).isEmpty()) return;
    showWebView(window);
    window.webPane()->loadDocumentPage();
}
