#include "framework/panels/views/R_ControllerView.h"

#include "framework/panels/views/EngineViewActions.h"
#include "framework/panels/views/PanelWebPages.h"
#include "framework/panels/views/PanelWidgets.h"
#include "framework/panels/views/ZEFWebView.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/views/WebActionMenuControllerFW.h"

#include <QComboBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

constexpr int kBarHeight = 30;

QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }

// Every load of the main frame is first put to the panel; the address of the last one it took
// over is kept in `takenOver`.
class RssPage : public QWebEnginePage {
public:
    RssPage(QWebEngineProfile* profile, R_Controller& panel, QWebEngineView* view, QUrl& takenOver)
        : QWebEnginePage(profile, view), panel_(panel), view_(view), takenOver_(takenOver) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (!isMainFrame) return true;
        // An address given to the view (by the panel: the field, the subscriptions, the
        // preference tab) is the user's; any other is a link of the page.
        if (panel_.decidePolicy(url.toString(), type == NavigationTypeTyped) == R_Controller::Policy::Use)
            return true;
        takenOver_ = url;
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return new NewWindowCatcher(profile(), view_); }

private:
    R_Controller& panel_;
    QWebEngineView* view_;
    QUrl& takenOver_;
};

QToolButton* barButton(const QString& name, const char* image, const char* tip, const char* label, int width) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    dressButton(*button, image, QSize(26, 12), label);
    button->setToolTip(localized(tip));
    button->setFixedSize(width, 24);
    button->setAutoRaise(false);
    return button;
}

}  // namespace

R_ControllerView::R_ControllerView() = default;

R_ControllerView::~R_ControllerView() {
    if (myView_ && !myView_->parent()) delete myView_.data();
}

QWidget* R_ControllerView::webSpinning() const { return hostSpinner_ ? hostSpinner_.data() : ownSpinner_; }

void R_ControllerView::initialize(const PanelSetup& setup) {
    hostSpinner_ = qobject_cast<QWidget*>(setup.progress);
    buildView(setup.frame);
    R_Controller::initialize(setup);
}

void R_ControllerView::buildView(const QRect& frame) {
    myView_ = new QWidget;
    myView_->setObjectName(QStringLiteral("rssPanel"));
    myView_->resize(frame.size());
    auto* column = new QVBoxLayout(myView_);
    column->setContentsMargins(0, 0, 2, 0);
    column->setSpacing(0);
    auto* bar = new QWidget;
    bar->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(4);

    // The mode button's two segments and the add button act on a click and stay unselected.
    modeEJ_ = barButton(QStringLiteral("modeEJ"), "RSS_EJ", "RSSTranslateEJTip", "E→J", 30);
    modeJE_ = barButton(QStringLiteral("modeJE"), "RSS_JE", "RSSTranslateJETip", "J→E", 30);
    addButton_ = barButton(QStringLiteral("addButton"), "RSS_Plus", "RSSBookmarkAddTip", "+", 36);
    QObject::connect(modeEJ_, &QToolButton::clicked, this, [this] { doTranslate(0); });
    QObject::connect(modeJE_, &QToolButton::clicked, this, [this] { doTranslate(1); });
    QObject::connect(addButton_, &QToolButton::clicked, this, [this] { doAdd(); });
    auto* modeButton = new QWidget;
    modeButton->setObjectName(QStringLiteral("modeButton"));
    auto* segments = new QHBoxLayout(modeButton);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    segments->addWidget(modeEJ_);
    segments->addWidget(modeJE_);
    row->addWidget(modeButton);
    row->addWidget(addButton_);
    // The shown feed's items as notes on a portable player.
    notesButton_ = new QToolButton;
    notesButton_->setObjectName(QStringLiteral("notesButton"));
    notesButton_->setText(localized("RSSiPodOut"));
    notesButton_->setToolTip(localized("RSSiPodOutTip"));
    notesButton_->setFixedHeight(24);
    QObject::connect(notesButton_, &QToolButton::clicked, this, [this] { rssiPodOut(); });
    row->addWidget(notesButton_);

    actions_ = std::make_unique<EngineViewActions>();
    webActionMenuController_ = std::make_unique<WebActionMenuControllerFW>();
    webActionMenuController_->setWebView(actions_.get());
    actionButton_ = new QToolButton;
    actionButton_->setObjectName(QStringLiteral("actionButton"));
    actionButton_->setPopupMode(QToolButton::InstantPopup);
    actionButton_->setText(QStringLiteral("⚙"));
    actionButton_->setFixedSize(56, 26);
    actionButton_->setMenu(webActionMenuController_->menu());
    QObject::connect(webActionMenuController_->menu(), &QMenu::aboutToShow, this,
                     [this] { webActionMenuController_->updateMenu(); });
    row->addWidget(actionButton_);

    transportButton_ = new QComboBox;
    transportButton_->setObjectName(QStringLiteral("transportButton"));
    transportButton_->setToolTip(localized("BrowserTip"));
    transportButton_->setIconSize(QSize(16, 16));
    if (browserAppletInstalled()) transportButton_->addItem(panelImage("SB16"), localized("UseSB"), BrowserApplet);
    transportButton_->addItem(panelImage("SafariIcon"), localized("UseSafari"), BrowserSafari);
    transportButton_->setMinimumWidth(56);
    const auto showTag = [this](int tag) {
        const int index = transportButton_->findData(tag);
        QSignalBlocker quiet(transportButton_);
        transportButton_->setCurrentIndex(index >= 0 ? index : 0);
    };
    QObject::connect(transportButton_, &QComboBox::activated, this,
                     [this](int index) { selectTransport(transportButton_->itemData(index).toInt()); });
    QObject::connect(this, &R_Controller::browserTagChanged, this, showTag);
    row->addWidget(transportButton_);
    row->addStretch();
    if (!hostSpinner_) {
        ownSpinner_ = new QProgressBar;
        ownSpinner_->setObjectName(QStringLiteral("webSpinning"));
        ownSpinner_->setRange(0, 0);
        ownSpinner_->setTextVisible(false);
        ownSpinner_->setFixedSize(16, 16);
        ownSpinner_->hide();
        row->addWidget(ownSpinner_);
    }
    column->addWidget(bar);

    // An address that gave no feed page is said here, above the page that stays on screen.
    messageLabel_ = new QLabel;
    messageLabel_->setObjectName(QStringLiteral("rssMessage"));
    messageLabel_->setWordWrap(true);
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setStyleSheet(QStringLiteral("background: #fff4d6; color: #7a2e00; padding: 4px;"));
    messageLabel_->hide();
    column->addWidget(messageLabel_);
    QObject::connect(this, &R_Controller::messageChanged, messageLabel_, [this](const QString& message) {
        messageLabel_->setText(message);
        messageLabel_->setVisible(!message.isEmpty());
    });

    rssViewFrame_ = makePageHolder(QStringLiteral("rssViewFrame"));
    column->addWidget(rssViewFrame_, 1);

    QObject::connect(this, &R_Controller::loadingChanged, this, [this](bool on) {
        if (QWidget* spinner = webSpinning()) spinner->setVisible(on);
        webActionMenuController_->setNowLoading(on);
    });
    QObject::connect(this, &R_Controller::buttonsChanged, this, &R_ControllerView::showButtons);
    QObject::connect(this, &R_Controller::loadPage, this, [this](const QString& url) {
        if (rssView_ || !isClearPage(url)) rssView()->setUrl(QUrl(url));
    });
    showTag(browserTag());
    showButtons();
}

ZEFWebView* R_ControllerView::rssView() const {
    if (!rssView_ && rssViewFrame_) const_cast<R_ControllerView*>(this)->makeRssView();
    return rssView_;
}

// Made when first wanted: the web engine is heavy to start, and most windows never show the
// RSS panel.
void R_ControllerView::makeRssView() {
    rssView_ = new ZEFWebView(QRect());
    rssView_->setObjectName(QStringLiteral("rssView"));
    rssView_->setPage(new RssPage(rssView_->page()->profile(), *this, rssView_, takenOverUrl_));
    preparePanelWebView(*rssView_);
    rssViewFrame_->layout()->addWidget(rssView_);
    actions_->setView(rssView_);

    // A page whose renderer died (killed for memory on a loaded machine, say) would stay blank
    // with its buttons dead: the page shown is loaded again, once until a load succeeds, so that
    // a page that kills every renderer is not reloaded for ever.
    QObject::connect(rssView_->page(), &QWebEnginePage::renderProcessTerminated, this,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                         if (status == QWebEnginePage::NormalTerminationStatus || reloadedAfterCrash_) return;
                         reloadedAfterCrash_ = true;
                         QMetaObject::invokeMethod(
                             this, [this] { if (rssView_) rssView_->reload(); }, Qt::QueuedConnection);
                     });
    // A navigation the panel took over (a feed read first, a link handed to the browser) still
    // starts and ends a load of its own, while the page it came from stays on screen, buttons
    // and all: that load is not the page's. On a loaded machine its end may even come after the
    // panel has asked for the feed's page, which would count the feed as shown before it is.
    QObject::connect(rssView_->page(), &QWebEnginePage::loadingChanged, this,
                     [this](const QWebEngineLoadingInfo& load) {
                         if (load.url() == takenOverUrl_) return;
                         const QString address = load.url().toString();
                         if (load.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                             provisionalLoadStarted(address, true);
                             actions_->setLoading(true);
                             return;
                         }
                         const bool ok = load.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
                         if (ok) reloadedAfterCrash_ = false;
                         actions_->setLoading(false);
                         setURL(address);
                         setCanProvideSource(ok || isSuitePage(address));
                         frameFinished(true);
                     });
}

void R_ControllerView::showButtons() {
    if (!modeEJ_) return;
    modeEJ_->setEnabled(buttons().mode);
    modeJE_->setEnabled(buttons().mode);
    addButton_->setEnabled(buttons().add);
    notesButton_->setEnabled(buttons().notes);
    transportButton_->setEnabled(buttons().transport);
}

