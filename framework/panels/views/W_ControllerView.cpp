/*
 * Builds a split view with a word list above and a web page below, and joins both to the base
 * class, which decides what is loaded and which row is current. A row picked by the user goes to
 * the base; rows, lists and addresses come back as signals. The flag selecting_ marks changes made
 * by the code itself, so they are not reported as picks. The web view is made when the first real
 * page is asked for, and from then on its main-frame loads are put to the base's policy.
 */
#include "framework/panels/views/W_ControllerView.h"

#include "framework/panels/views/EngineViewActions.h"
#include "framework/panels/views/PanelWebPages.h"
#include "framework/panels/views/PanelWidgets.h"
#include "framework/panels/views/ZEFCell.h"
#include "framework/panels/views/ZEFWebView.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoPath.h"
#include "framework/services/views/WebActionMenuControllerFW.h"

#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

constexpr int kBarHeight = 30;

QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }

// The page view's page: every load of the main frame is first put to the panel.
class SearchPage : public QWebEnginePage {
public:
    SearchPage(QWebEngineProfile* profile, W_Controller& panel, QWebEngineView* view)
        : QWebEnginePage(profile, view), panel_(panel), view_(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // Frames inside a page load without asking; only the address of the main frame is a matter
        // for the panel.
        if (!isMainFrame) return true;
        // Any answer other than Use stops the load in this view. Whether the type can be shown is
        // judged from the address alone, before the server has replied.
        return panel_.decidePolicy(url.toString(), W_ControllerView::canShowAddress(url)) == W_Controller::Policy::Use;
    }
    // The page for a new window shares this page's profile, and so its cookies and cache.
    QWebEnginePage* createWindow(WebWindowType) override { return new NewWindowCatcher(profile(), view_); }

private:
    W_Controller& panel_;
    QWebEngineView* view_;
};

}  // namespace

W_ControllerView::W_ControllerView() = default;

W_ControllerView::~W_ControllerView() {
    // A parentless split view is still this panel's to delete, and its children, the candidate
    // model among them, go with it. Otherwise the parent widget deletes it.
    if (webSplit_ && !webSplit_->parent()) delete webSplit_.data();
}

// Judges by the file extension in the last part of the path. "/v1.2/list" has no dot after the
// last slash and passes as HTML, "/photo.png" passes by its type, and "/data.zip" is refused.
bool W_ControllerView::canShowAddress(const QUrl& url) {
    static const QMimeDatabase types;
    const QString path = url.path();
    // An address without a file name is a page the server makes: HTML.
    if (path.isEmpty() || path.endsWith(u'/') || !path.section(u'/', -1).contains(u'.')) return true;
    // Matching by extension looks at the name only and does not try to open a local file of that
    // path.
    const QMimeType type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (type.isDefault()) return true;  // an extension nobody knows: let the page say
    for (const char* shown : {"text/plain", "text/html", "application/xhtml+xml", "application/xml", "image/png",
                              "image/jpeg", "image/gif", "image/svg+xml", "image/webp"})
        if (type.inherits(QLatin1String(shown))) return true;
    return false;
}

void W_ControllerView::initialize(const PanelSetup& setup) {
    // The base takes in the setup first, since buildView() already asks it for autoTranslation().
    W_Controller::initialize(setup);
    buildView(setup.frame);
}

void W_ControllerView::buildView(const QRect& frame) {
    webSplit_ = new QSplitter(Qt::Vertical);
    webSplit_->setObjectName(QStringLiteral("webSearchPanel"));
    webSplit_->resize(frame.size());
    webSplit_->setChildrenCollapsible(false);

    candidates_ = new QStringListModel(webSplit_);
    wordListView_ = new QListView;
    wordListView_->setObjectName(QStringLiteral("wordListView"));
    wordListView_->setModel(candidates_);
    wordListView_->setItemDelegate(new ZEFCell(wordListView_));
    wordListView_->setAlternatingRowColors(true);
    wordListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wordListView_->setSelectionMode(QAbstractItemView::SingleSelection);
    // This must follow setModel(), which gives the list a new selection model; a connection to an
    // earlier one would be lost. With no current row the base is told -1.
    QObject::connect(wordListView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                     [this](const QModelIndex& current) {
                         if (!selecting_) tableViewSelectionDidChange(current.isValid() ? current.row() : -1);
                     });
    webSplit_->addWidget(wordListView_);

    const PanelFrame pageArea = makePanelFrame(QStringLiteral("webResultFrame"), QSize(), kBarHeight);
    QHBoxLayout* row = pageArea.row;

    transButton_ = new QPushButton(localized("AutoTranslation"));
    transButton_->setObjectName(QStringLiteral("transButton"));
    transButton_->setCheckable(true);
    transButton_->setFlat(false);
    QFont small = transButton_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    transButton_->setFont(small);
    transButton_->setToolTip(localized("AutoTransTip"));
    // The starting state is set before toggled is connected, so that building the panel does not
    // count as the user switching the option.
    transButton_->setChecked(autoTranslation());
    QObject::connect(transButton_, &QPushButton::toggled, this, [this](bool on) { actionAutoTranslation(on); });
    row->addWidget(transButton_);

    actions_ = std::make_unique<EngineViewActions>();
    webActionMenuController_ = std::make_unique<WebActionMenuControllerFW>();
    // The menu works on the actions object and not on the web view, so it can be built now and the
    // view handed over later in makeWebResultView().
    webActionMenuController_->setWebView(actions_.get());
    actionButton_ = new QToolButton;
    actionButton_->setObjectName(QStringLiteral("actionButton"));
    actionButton_->setPopupMode(QToolButton::InstantPopup);
    actionButton_->setText(QStringLiteral("⚙"));
    actionButton_->setMenu(webActionMenuController_->menu());
    QObject::connect(webActionMenuController_->menu(), &QMenu::aboutToShow, this,
                     [this] { webActionMenuController_->updateMenu(); });
    row->addWidget(actionButton_);

    transportButton_ = new QToolButton;
    transportButton_->setObjectName(QStringLiteral("transportButton"));
    transportButton_->setPopupMode(QToolButton::InstantPopup);
    transportButton_->setToolTip(localized("BrowserTip"));
    dressButton(*transportButton_, "Transport", QSize(20, 16), "↗");
    auto* transportMenu = new QMenu(QStringLiteral("TransportMenu"), transportButton_);
    const struct {
        const char* title;
        const char* image;
        int tag;
    } targets[] = {{"TransportSB", "SB16", TransportBrowserApplet}, {"TransportSafari", "SafariIcon", TransportSafari}};
    for (const auto& target : targets) {
        // The suite's browser only where it is installed.
        if (target.tag == TransportBrowserApplet && !zelkoAppletInstalled(ZELKO_APPLET_SB)) continue;
        QAction* item = transportMenu->addAction(panelImage(target.image), localized(target.title));
        item->setData(target.tag);
        // The tag is copied, because the loop variable is gone by the time of the click. The
        // address is read at the click, so it is that of the page then shown, or empty without a
        // view.
        QObject::connect(item, &QAction::triggered, this, [this, tag = target.tag] {
            goTransport(tag, webResultView_ ? webResultView_->url().toString() : QString());
        });
    }
    transportButton_->setMenu(transportMenu);
    // There is no page to hand over yet; the first finished load enables the button.
    transportButton_->setEnabled(false);
    row->addWidget(transportButton_);

    progressSpinning_ = new QProgressBar;
    progressSpinning_->setObjectName(QStringLiteral("progressSpinning"));
    // An empty range makes the bar a busy indicator without a percentage.
    progressSpinning_->setRange(0, 0);
    progressSpinning_->setTextVisible(false);
    progressSpinning_->setFixedSize(16, 16);
    progressSpinning_->hide();
    row->addStretch();
    row->addWidget(progressSpinning_);
    webResultViewFrame_ = makePageHolder(QStringLiteral("webResultViewFrame"));
    pageArea.column->addWidget(webResultViewFrame_, 1);
    webSplit_->addWidget(pageArea.view);

    // The list takes half the panel, 50 points less in a panel taller than 100.
    const int height = frame.height();
    // A height of 400 gives 200 - 50 = 150 for the list and 250 for the page; a height of 100
    // gives 50 each. At 101 the list comes to 0, and the minimum sizes of the children then
    // decide.
    const int list = height / 2 - (height > 100 ? 50 : 0);
    webSplit_->setSizes({std::max(list, 0), std::max(height - list, 0)});

    QObject::connect(this, &W_Controller::loadingChanged, this, [this](bool loading) {
        // In this class only this handler hides the spinner after a load has shown it;
        // loadFinished leaves that to the base's signal.
        progressSpinning_->setVisible(loading);
        webActionMenuController_->setNowLoading(loading);
    });
    QObject::connect(this, &W_Controller::candidatesChanged, this, &W_ControllerView::showCandidates);
    QObject::connect(this, &W_Controller::serverBusy, this, [this] { showServerBusy(webSplit_); });
    QObject::connect(this, &W_Controller::askingCandidatesChanged, this, [this](bool asking) { showAsking(webSplit_, asking); });
    QObject::connect(this, &W_Controller::selectedRowChanged, this, [this](int row) {
        // The row comes from the base, so the flag keeps it from being sent straight back as a new
        // choice. A row outside the list gives an invalid index and leaves no row current.
        selecting_ = true;
        wordListView_->setCurrentIndex(candidates_->index(row));
        selecting_ = false;
    });
    // Emptied (as every text the launcher is given empties it) before any page: nothing to do.
    QObject::connect(this, &W_Controller::loadPage, this, [this](const QString& url) {
        // Calling webResultView() is what makes the view, hence the test of the bare pointer
        // first. Once a view exists, a clear page is loaded like any other.
        if (webResultView_ || !isClearPage(url)) webResultView()->setUrl(QUrl(url));
    });
}

ZEFWebView* W_ControllerView::webResultView() const {
    if (!webResultView_ && webResultViewFrame_) const_cast<W_ControllerView*>(this)->makeWebResultView();
    return webResultView_;
}

void W_ControllerView::makeWebResultView() {
    webResultView_ = new ZEFWebView(QRect());
    webResultView_->setObjectName(QStringLiteral("webResultView"));
    // The page is exchanged before the first address is set, so even the first load passes through
    // SearchPage. It keeps the profile of the view's own page and has the view as its parent, so
    // it is deleted with it.
    webResultView_->setPage(new SearchPage(webResultView_->page()->profile(), *this, webResultView_));
    preparePanelWebView(*webResultView_);

    webResultViewFrame_->layout()->addWidget(webResultView_);
    actions_->setView(webResultView_);
    QObject::connect(webResultView_, &QWebEngineView::loadStarted, this, [this] {
        progressSpinning_->show();
        actions_->setLoading(true);
        webActionMenuController_->setNowLoading(true);
    });
    // Failed loads are treated like successful ones. The address is taken from the view, so after
    // a redirect the base gets the final one.
    QObject::connect(webResultView_, &QWebEngineView::loadFinished, this, [this](bool) {
        transportButton_->setEnabled(true);
        actions_->setLoading(false);
        frameFinished(webResultView_->url().toString());
    });
}

void W_ControllerView::showCandidates() {
    // Replacing the strings resets the model, and any change of the current row that comes with it
    // must not reach the base as the user's pick.
    selecting_ = true;
    candidates_->setStringList(wordArray());
    selecting_ = false;
}

