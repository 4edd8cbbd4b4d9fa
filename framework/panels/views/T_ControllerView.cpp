/*
 * Builds the widgets of a panel and ties them to the signals of its base class: the label, layout
 * buttons, fonts and page address follow the base, while clicks and zoom go back to it. The page
 * view is made late, by the first call of transView(), usually when a page is to be loaded.
 * buildView() has to come first, because the holder and the actions object that the page view is
 * fitted into are made there.
 */
#include "framework/panels/views/T_ControllerView.h"

#include "framework/panels/PanelNotifications.h"
#include "framework/panels/views/EngineViewActions.h"
#include "framework/panels/views/PanelWidgets.h"
#include "framework/panels/views/ZEFWebView.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoNotificationCenter.h"
#include "framework/services/views/WebActionMenuControllerFW.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineSettings>

namespace {
constexpr int kBarHeight = 30;
QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }
}  // namespace

T_ControllerView::T_ControllerView() = default;

T_ControllerView::~T_ControllerView() {
    // Once placed in a window the widget belongs to its parent, so only a parentless one is
    // deleted here. The pointer turns null by itself if Qt has already destroyed the widget.
    if (myView_ && !myView_->parent()) delete myView_.data();
}

// Unlike transView(), this does not make the page view, so it is null until then.
QObject* T_ControllerView::webView() const { return transView_; }

void T_ControllerView::buildView(const PanelSetup& setup) {
    const PanelFrame frame = makePanelFrame(QStringLiteral("textTranslationPanel"), setup.frame.size(), kBarHeight);
    myView_ = frame.view;
    QHBoxLayout* row = frame.row;
    modeLabel_ = new QLabel(modeField());
    modeLabel_->setObjectName(QStringLiteral("modeField"));
    modeLabel_->setAlignment(Qt::AlignCenter);
    modeLabel_->setFrameShape(QFrame::Box);
    row->addWidget(modeLabel_, 1);

    actions_ = std::make_unique<EngineViewActions>();
    actions_->zoomChanged = [this](double zoom) { setTextSizeMultiplier(static_cast<float>(zoom)); };
    webActionMenuController_ = std::make_unique<WebActionMenuControllerFW>(this);
    webActionMenuController_->setWebView(actions_.get());

    actionButton_ = new QToolButton;
    actionButton_->setObjectName(QStringLiteral("actionButton"));
    actionButton_->setPopupMode(QToolButton::InstantPopup);
    actionButton_->setText(QStringLiteral("⚙"));
    actionButton_->setToolTip(localized("ActionTip"));
    actionButton_->setMenu(webActionMenuController_->menu());
    // The menu is refreshed each time it is about to open, so its items need no upkeep in between.
    QObject::connect(webActionMenuController_->menu(), &QMenu::aboutToShow, this,
                     [this] { webActionMenuController_->updateMenu(); });
    row->addWidget(actionButton_);

    layoutButton_ = new QButtonGroup(myView_);
    layoutButton_->setExclusive(true);
    const struct {
        const char* image;
        const char* tip;
        const char* label;
    } segments[] = {{"Jouge", "UpDownLayoutTip", "⬍"}, {"Sayuu", "SideUpLayoutTip", "⬌"}};
    // The loop index becomes the button's id, so layoutSegment(), actionLayout() and layoutChanged
    // share one numbering: 0 for up-down, 1 for side by side.
    for (int segment = 0; segment < 2; ++segment) {
        auto* button = new QToolButton;
        button->setObjectName(segment == 0 ? QStringLiteral("layoutUpDown") : QStringLiteral("layoutSideBySide"));
        button->setCheckable(true);
        button->setFixedWidth(28);
        button->setToolTip(localized(segments[segment].tip));
        dressButton(*button, segments[segment].image, QSize(22, 20), segments[segment].label);
        layoutButton_->addButton(button, segment);
        row->addWidget(button);
    }
    layoutButton_->button(layoutSegment())->setChecked(true);
    // idClicked comes from the user's clicks only; checking a button in code, as above and on
    // layoutChanged, does not call actionLayout() again.
    QObject::connect(layoutButton_, &QButtonGroup::idClicked, this, [this](int id) { actionLayout(id); });
    pageHolder_ = makePageHolder(QStringLiteral("transViewHolder"));
    frame.column->addWidget(pageHolder_, 1);

    progressSpinning_ = setup.progress;
    QObject::connect(this, &T_Controller::modeChanged, modeLabel_, &QLabel::setText);
    QObject::connect(this, &T_Controller::layoutChanged, this, [this](int segment) {
        if (QAbstractButton* b = layoutButton_->button(segment)) b->setChecked(true);
    });
    QObject::connect(this, &T_Controller::fontsChanged, this, &T_ControllerView::applyFonts);
    QObject::connect(this, &T_Controller::loadPage, this, [this](const QString& url) { transView()->setUrl(QUrl(url)); });
}

ZEFWebView* T_ControllerView::transView() const {
    // The getter is const to callers but fills transView_ on first use. Before buildView() there
    // is no holder and the result is null.
    if (!transView_ && pageHolder_) const_cast<T_ControllerView*>(this)->makeTransView();
    return transView_;
}

void T_ControllerView::makeTransView() {
    transView_ = new ZEFWebView(QRect());
    transView_->setObjectName(QStringLiteral("transView"));
    pageHolder_->layout()->addWidget(transView_);
    actions_->setView(transView_);
    QObject::connect(transView_, &QWebEngineView::loadStarted, this, [this] {
        actions_->setLoading(true);
        showProgress(true);
    });
    // The success flag is ignored: a failed load also stops the spinner and posts the
    // notification.
    QObject::connect(transView_, &QWebEngineView::loadFinished, this, [this](bool) {
        actions_->setLoading(false);
        showProgress(false);
        zelkoPostNotification(ZFTranslationResultNotification);
    });
    // Font changes that arrived before the view existed were dropped by applyFonts(), so the
    // current values are applied now.
    applyFonts();
}

void T_ControllerView::applyFonts() {
    if (!transView_) return;
    transView_->settings()->setFontSize(QWebEngineSettings::DefaultFontSize, defaultFontSize());
    transView_->settings()->setFontSize(QWebEngineSettings::DefaultFixedFontSize, defaultFixedFontSize());
    // The zoom comes on top of the font sizes: a default size of 16 with a multiplier of 1.5 shows
    // as 24.
    transView_->setZoomFactor(textSizeMultiplier());
}

void T_ControllerView::showProgress(bool shown) {
    // The spinner belongs to the host. If it was not given, has been destroyed or is no widget,
    // the cast yields null and nothing happens.
    if (auto* spinner = qobject_cast<QWidget*>(progressSpinning_.data())) spinner->setVisible(shown);
}
