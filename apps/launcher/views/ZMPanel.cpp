#include "apps/launcher/views/ZMPanel.h"

#include "apps/launcher/core/ZMAppletLauncher.h"
#include "apps/launcher/core/ZMNames.h"
#include "apps/launcher/views/ZMImages.h"
#include "apps/launcher/views/ZMToolbarSheet.h"

#include "framework/services/ZelkoNotificationCenter.h"

#include "platform/appkit/AppShell.h"
#include "platform/appkit/WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kStartWidth = 720;
constexpr int kStartHeight = 440;

// The applets of the Tools pull-down, by their tags; 0 is the menu's own image, 18 the medical
// dictionary, which goes with the separator before it when that dictionary is not installed.
struct ToolEntry {
    int tag;
    const char* titleKey;
};
constexpr ToolEntry kToolEntries[] = {{2, "TETool"},  {5, "UDTool"},  {4, "TBTool"},  {16, "GRTool"},
                                      {14, "SBTool"}, {15, "QTTool"}, {12, "ZEMTool"}, {17, "CETool"}};

}  // namespace

// --- result area --------------------------------------------------------------------------------

void ZMQuickView::setTab(const QString& identifier, QWidget* view) {
    if (!view) view = new QWidget;
    if (QWidget* old = tabs_.value(identifier)) {
        removeWidget(old);
        old->deleteLater();
    }
    view->setObjectName(identifier);
    addWidget(view);
    tabs_[identifier] = view;
}

void ZMQuickView::selectTab(const QString& identifier) {
    if (QWidget* view = tabs_.value(identifier)) setCurrentWidget(view);
}

QString ZMQuickView::currentIdentifier() const { return tabs_.key(currentWidget()); }

// --- panel --------------------------------------------------------------------------------------

ZMPanel::ZMPanel(ZMAppController& controller, const ZMImages& images) : controller_(controller), images_(images) {
    setObjectName(QStringLiteral("zelkoPanel"));
    appkit::markMainWindow(*this);
    setWindowTitle(QStringLiteral("OrvantideMenu"));
    setAcceptDrops(true);
    // Above other applications' windows from the start, and so for good: switching the flag
    // makes the window anew, and the window system gives a new window the keyboard, taking it
    // from the program the user is typing in every time the launcher leaves the front. Its own
    // windows (alerts, the preferences, the drawer) belong to it and stay above it.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(6, 4, 6, 6);
    column->setSpacing(4);
    auto* strip = new QHBoxLayout;
    field_ = new QLineEdit(central);
    field_->setObjectName(QStringLiteral("zelkoField"));
    field_->setClearButtonEnabled(true);
    naviTitle_ = new QLabel(central);
    naviTitle_->setObjectName(QStringLiteral("naviTitle"));
    naviTitle_->setAlignment(Qt::AlignCenter);
    naviTitle_->hide();
    progressSpinning_ = new QProgressBar(central);
    progressSpinning_->setObjectName(QStringLiteral("progressSpinning"));
    progressSpinning_->setRange(0, 0);
    progressSpinning_->setTextVisible(false);
    progressSpinning_->setFixedWidth(40);
    progressSpinning_->hide();
    strip->addWidget(field_, 1);
    strip->addWidget(naviTitle_, 1);
    strip->addWidget(progressSpinning_);
    column->addLayout(strip);
    superView_ = new QWidget(central);
    auto* holder = new QVBoxLayout(superView_);
    holder->setContentsMargins(0, 0, 0, 0);
    quickView_ = new ZMQuickView(superView_);
    quickView_->setController(&controller_);
    holder->addWidget(quickView_);
    column->addWidget(superView_, 1);
    setCentralWidget(central);

    buildToolbar();
    resize(kStartWidth, kStartHeight);
    bind();

    connect(field_, &QLineEdit::textEdited, &controller_, &ZMAppController::setFieldText);
    connect(field_, &QLineEdit::returnPressed, &controller_, [this] { controller_.enteredText(); });
}

QToolButton* ZMPanel::pullDown(const QString& identifier, QMenu* menu) {
    const ZMToolbarItemSpec spec = toolbarItemSpec(identifier, controller_.pelmarkItem());
    auto* button = new QToolButton(toolbar_);
    button->setObjectName(identifier);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setText(controller_.localized(spec.labelKey));
    button->setToolTip(controller_.localized(spec.toolTipKey));
    button->setMenu(menu);
    return button;
}

void ZMPanel::buildToolbar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QString::fromLatin1(ZMToolbarIdentifier));
    toolbar_->setMovable(false);
    // Qt's own menu on a tool bar offers to hide it, by a title it has none of: an unnamed item
    // that would leave the window without its buttons and no way back. Its menu here customises.
    toolbar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolbar_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("toolbarMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(controller_.localized(QStringLiteral("CustomizeToolbar")), this, &ZMPanel::customizeToolbar);
        menu->popup(toolbar_->mapToGlobal(at));
    });
    toolbar_->setIconSize(QSize(28, 28));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, toolbar_);
    selectable_ = new QActionGroup(this);
    selectable_->setExclusive(true);

    const int pelmark = controller_.pelmarkItem();
    for (const ZMToolbarItemSpec& spec : toolbarItemSpecs(pelmark)) {
        if (spec.image.isEmpty()) continue;  // the pull-downs
        auto* action = new QAction(images_.icon(spec.image), controller_.localized(spec.labelKey), this);
        action->setObjectName(spec.identifier);
        action->setToolTip(controller_.localized(spec.toolTipKey));
        action->setData(spec.tag);
        if (toolbarSelectableItems().contains(spec.identifier)) {
            action->setCheckable(true);
            selectable_->addAction(action);
        }
        const QString identifier = spec.identifier;
        connect(action, &QAction::triggered, &controller_, [this, identifier] { controller_.toolbarItemUsed(identifier); });
        items_[identifier] = action;
    }

    toolMenu_ = new QMenu(this);
    toolMenu_->addAction(images_.icon(QStringLiteral("QKMenuIcon")), QStringLiteral("OrvantideMenu"))->setData(0);
    // Only the applications that are installed.
    for (const ToolEntry& entry : kToolEntries)
        if (ZMAppletLauncher::isInstalled(entry.tag, controller_))
            toolMenu_->addAction(controller_.localized(QString::fromLatin1(entry.titleKey)))->setData(entry.tag);
    toolMenu_->addSeparator();
    if (pelmark == 2 || pelmark == 3)
        toolMenu_->addAction(QFileInfo(controller_.localized(QStringLiteral("Pelmark6Path"))).completeBaseName())
            ->setData(18);
    // The launcher quits from its menu and with Ctrl+Q wherever the panel has the keys.
    addAction(appkit::addQuitItem(*toolMenu_, controller_.localized(QStringLiteral("QuitItem"))));
    connect(toolMenu_, &QMenu::triggered, &controller_, [this](QAction* item) {
        if (item->data().isValid())
            emit controller_.toolbarActionRequested(ZMToolbarAction::ToolAction, item->data().toInt(),
                                                    QString::fromLatin1(ZMToolbarToolIdentifier));
    });
    // The Help pull-down's items by their tags: 1 the assistant, 2 the navigation page, 3 the
    // online help.
    helpMenu_ = new QMenu(this);
    helpMenu_->addAction(controller_.localized(QStringLiteral("HelpMenuAssistant")))->setData(1);
    helpMenu_->addAction(controller_.localized(QStringLiteral("HelpMenuNavi")))->setData(2);
    helpMenu_->addSeparator();
    helpMenu_->addAction(images_.icon(QStringLiteral("helpIcon16.tif")), controller_.localized(QStringLiteral("HelpMenuHelp")))
        ->setData(3);
    connect(helpMenu_, &QMenu::triggered, &controller_, [this](QAction* item) {
        if (!item->data().isValid()) return;
        emit controller_.toolbarActionRequested(ZMToolbarAction::HelpAction, item->data().toInt(),
                                                QString::fromLatin1(ZMToolbarHelpPullDownIdentifier));
    });

    showToolbarItems();
    connect(&controller_, &ZMAppController::toolbarItemsChanged, this, &ZMPanel::showToolbarItems);
}

void ZMPanel::showToolbarItems() {
    // The items' actions stay (with the mode they show); what stands between them is made anew.
    toolbar_->clear();
    qDeleteAll(placed_);
    placed_.clear();
    for (const QString& identifier : controller_.toolbarItems()) {
        if (identifier == QLatin1String(ZMToolbarSeparatorIdentifier)) {
            toolbar_->addSeparator();
        } else if (identifier == QLatin1String(ZMToolbarSpaceIdentifier)) {
            auto* space = new QWidget(toolbar_);
            space->setFixedWidth(32);
            placed_ << toolbar_->addWidget(space);
        } else if (identifier == QLatin1String(ZMToolbarToolIdentifier)) {
            placed_ << toolbar_->addWidget(pullDown(identifier, toolMenu_));
        } else if (identifier == QLatin1String(ZMToolbarHelpPullDownIdentifier)) {
            placed_ << toolbar_->addWidget(pullDown(identifier, helpMenu_));
        } else if (QAction* action = items_.value(identifier)) {
            toolbar_->addAction(action);
        }
    }
}

ZMToolbarSheet* ZMPanel::toolbarSheet() const { return toolbarSheet_; }

void ZMPanel::customizeToolbar() {
    if (toolbarSheet_) {
        toolbarSheet_->raise();
        toolbarSheet_->activateWindow();
        return;
    }
    toolbarSheet_ = new ZMToolbarSheet(controller_, images_, this);
    toolbarSheet_->setAttribute(Qt::WA_DeleteOnClose);
    toolbarSheet_->open();
}

void ZMPanel::layOut() {
    // Nested layouts place their widgets only on a resize event, which a hidden window does
    // not get: shown once off the screen, it gets them all.
    setAttribute(Qt::WA_DontShowOnScreen, true);
    show();
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
}

QRect ZMPanel::resultAreaFrame() const {
    return QRect(quickView_->mapTo(this, QPoint(0, 0)), quickView_->size());
}

void ZMPanel::hostPanels() {
    const struct {
        const char* identifier;
        PanelTab tab;
    } hosted[] = {{ZMQuickDictSSIdentifier, PanelTab::Dict}, {ZMQuickTransIdentifier, PanelTab::Trans},
                  {ZMQuickSearchIdentifier, PanelTab::Search}, {ZMQuickRssIdentifier, PanelTab::Rss},
                  {ZMQuickQTIdentifier, PanelTab::Quick}, {ZMQuickDocuIdentifier, PanelTab::Docu},
                  {ZMQuickArchIdentifier, PanelTab::Arch}, {ZMQuickTextIdentifier, PanelTab::Texttrans}};
    for (const auto& h : hosted) {
        ZelkoPanel* panel = controller_.panel(h.tab);
        quickView_->setTab(QString::fromLatin1(h.identifier), panel ? qobject_cast<QWidget*>(panel->view()) : nullptr);
    }
    quickView_->setTab(QString::fromLatin1(ZMQuickNaviIdentifier), nullptr);
    quickView_->setTab(QString::fromLatin1(ZMQuickNewsIdentifier), nullptr);
    quickView_->selectTab(controller_.currentTab());
}

void ZMPanel::bind() {
    connect(&controller_, &ZMAppController::fieldTextChanged, field_, [this](const QString& text) {
        if (field_->text() != text) field_->setText(text);
    });
    connect(&controller_, &ZMAppController::fieldAppearanceChanged, this, &ZMPanel::showFieldAppearance);
    connect(&controller_, &ZMAppController::quickViewChanged, quickView_, &ZMQuickView::selectTab);
    connect(&controller_, &ZMAppController::selectedItemChanged, this, [this](const QString& identifier) {
        if (QAction* action = items_.value(identifier); action && action->isCheckable()) action->setChecked(true);
    });
    connect(&controller_, &ZMAppController::itemImageChanged, this, [this](const QString& identifier, const QString& image) {
        if (QAction* action = items_.value(identifier)) action->setIcon(images_.icon(image));
    });
    connect(&controller_, &ZMAppController::newsBadgeChanged, this, [this](int count) {
        if (QAction* action = items_.value(QString::fromLatin1(ZMToolbarNewsIdentifier)))
            action->setIcon(QIcon(images_.newsBadge(count)));
    });
    connect(&controller_, &ZMAppController::frameChanged, this, [this](const QRect& frame) { applyFrame(frame); });
    connect(&controller_, &ZMAppController::sizeLimitsChanged, this,
            [this](const QSize& minimum, const QSize& maximum, bool) {
                setMinimumSize(minimum);
                setMaximumSize(maximum);
            });
    connect(&controller_, &ZMAppController::resultAreaAttached, superView_, &QWidget::setVisible);
    connect(&controller_, &ZMAppController::orderFront, this, [this] {
        // After a close from the window system Qt may count the panel as neither shown nor
        // hidden, and show() then does nothing: hidden first, it comes back.
        if (!isVisible()) hide();
        show();
        raise();
        activateWindow();
    });
    connect(&controller_, &ZMAppController::orderOut, this, &QWidget::hide);
    connect(&controller_, &ZMAppController::focusField, this, [this] {
        if (field_->isVisible()) field_->setFocus();
    });
    if (QScreen* screen = this->screen()) controller_.setScreen(screen->geometry());
    showFieldAppearance();
}

void ZMPanel::showFieldAppearance() {
    field_->setVisible(controller_.fieldVisible());
    field_->setToolTip(controller_.fieldToolTip());
    naviTitle_->setVisible(controller_.captionVisible());
    naviTitle_->setText(controller_.captionText());
}

void ZMPanel::applyFrame(const QRect& frame) {
    // The limits of the old shape would hold the new one back; the controller sends the new
    // limits right after.
    applying_ = true;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    appkit::placeReachable(*this, frame);
    applying_ = false;
    // The window system may place the window otherwise (off its edges, say): the controller
    // keeps what it did.
    if (geometry() != frame) controller_.windowDidResize(geometry());
}

void ZMPanel::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (!applying_) controller_.windowDidResize(geometry());
}

void ZMPanel::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!applying_) controller_.windowDidResize(geometry());
}

void ZMPanel::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The panel floats once the launcher is in the background; a window of its own taking the
    // focus (an alert, the preferences) leaves it as it is.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !QApplication::activeWindow())
        controller_.windowDidResignKey();
    // The zoom button works only while the result area is shown: the collapsed panel keeps
    // its shape.
    if (event->type() == QEvent::WindowStateChange && isMaximized() && !controller_.isSpring())
        QTimer::singleShot(0, this, [this] {
            if (isMaximized() && !controller_.isSpring()) setWindowState(windowState() & ~Qt::WindowMaximized);
        });
}

void ZMPanel::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    controller_.setPanelVisible(true);
    // Where the window system put the window when it was shown.
    if (!testAttribute(Qt::WA_DontShowOnScreen)) controller_.windowDidResize(geometry());
}

void ZMPanel::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    controller_.setPanelVisible(false);
}

void ZMPanel::closeEvent(QCloseEvent* event) {
    // The panel closes; the user is asked whether the launcher ends too. With No it stays
    // closed, and the menu-bar icon brings it back (where there is no such icon, No opens the
    // panel again).
    event->accept();
    if (closeQuestion_) return;
    closeQuestion_ = new QMessageBox(QMessageBox::Question, controller_.localized(QStringLiteral("zelkoEiwaMenu")),
                                     controller_.localized(QStringLiteral("Terminate Menu Contents")), QMessageBox::NoButton);
    QPushButton* yes = closeQuestion_->addButton(controller_.localized(QStringLiteral("AlertYes")), QMessageBox::YesRole);
    QPushButton* no = closeQuestion_->addButton(controller_.localized(QStringLiteral("AlertNo")), QMessageBox::NoRole);
    closeQuestion_->setDefaultButton(yes);
    closeQuestion_->setAttribute(Qt::WA_DeleteOnClose);
    connect(closeQuestion_, &QMessageBox::finished, this, [this, yes, no] {
        QAbstractButton* answer = closeQuestion_->clickedButton();
        closeQuestion_ = nullptr;
        if (answer == yes) QCoreApplication::quit();
        // Only the user's own No: a question closed with every window (at the end of the
        // session, say) opens nothing.
        else if (answer == no && !statusItemShown_) controller_.viewPanel(true);
    });
    closeQuestion_->open();
}

void ZMPanel::dragEnterEvent(QDragEnterEvent* event) {
    pbString_ = event->mimeData()->hasText() ? event->mimeData()->text() : QString();
    if (pbString_.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ZMPanel::dragMoveEvent(QDragMoveEvent* event) {
    if (pbString_.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ZMPanel::dragLeaveEvent(QDragLeaveEvent* event) {
    pbString_.clear();
    QMainWindow::dragLeaveEvent(event);
}

void ZMPanel::dropEvent(QDropEvent* event) {
    const QString text = event->mimeData()->hasText() ? event->mimeData()->text() : QString();
    pbString_.clear();
    if (text.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    zelkoPostNotification(QString::fromLatin1(ZMDropNotification), text);
}
