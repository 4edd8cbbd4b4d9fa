/*
 * Holds the manager's four panes in a stack and switches between them from the toolbar, the window
 * menu or a request of ZManagerController. All three routes end in selectToolbarAction(), which
 * shows the page, checks its button, takes the title from the controller and fits the window to
 * the pane. A pane's tag, 0 to 3, is also its index in the stack, the action group and the size
 * table, so kManagerPanes has to list the panes in tag order. awakeFromNib() restores the stored
 * frame and picks the first pane after construction. The connection sheets and the small-screen
 * caution go through the shared alert queue.
 */
#include "apps/manager/views/ZManagerWindow.h"

#include "apps/manager/views/ManagerAlerts.h"

#include "platform/appkit/AppShell.h"
#include "platform/appkit/WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace manager {

namespace {

// The size each pane asks of the window; the panes' own views fill them.
constexpr QSize kPaneSizes[] = {{720, 640}, {560, 420}, {560, 420}, {520, 300}};

// Tag 3 has no case of its own and takes the default icon.
QStyle::StandardPixmap paneIcon(int tag) {
    switch (tag) {
    case 0: return QStyle::SP_FileDialogDetailedView;
    case 1: return QStyle::SP_DriveNetIcon;
    case 2: return QStyle::SP_DirHomeIcon;
    default: return QStyle::SP_ComputerIcon;
    }
}

}  // namespace

// Creates an action and a page for each pane in one pass, which keeps the group's and the stack's
// order the same. The controller is held by reference and must outlive the window.
ZManagerWindow::ZManagerWindow(ZManagerController& controller, ManagerResources resources, QWidget* parent)
    : QMainWindow(parent), controller_(controller), resources_(std::move(resources)) {
    // Its title is what the window's context menu lists it by.
    toolbar_ = addToolBar(resources_.text(QStringLiteral("ToolbarTitle")));
    toolbar_->setObjectName(QStringLiteral("zelkoToolbar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setMovable(false);
    group_ = new QActionGroup(this);
    stack_ = new QStackedWidget(this);
    for (const ManagerPane& pane : kManagerPanes) {
        QAction* action = toolbar_->addAction(style()->standardIcon(paneIcon(pane.tag)),
                                              resources_.text(QString::fromLatin1(pane.labelKey)));
        action->setObjectName(QString::fromLatin1(pane.identifier));
        action->setToolTip(resources_.text(QString::fromLatin1(pane.tipKey)));
        action->setCheckable(true);
        action->setData(pane.tag);
        // A QActionGroup is exclusive by default, so checking one pane's button unchecks the
        // previous one.
        group_->addAction(action);
        // triggered comes from a user's click and not from setChecked(), so selectToolbarAction()
        // can check the button without calling itself again.
        connect(action, &QAction::triggered, this, [this, tag = pane.tag] { selectToolbarAction(tag); });

        auto* view = new QWidget;
        view->setObjectName(QString::fromLatin1(pane.identifier));
        view->setMinimumSize(kPaneSizes[pane.tag]);
        view->resize(kPaneSizes[pane.tag]);
        auto* layout = new QVBoxLayout(view);
        auto* title = new QLabel(resources_.text(QString::fromLatin1(pane.titleKey)));
        layout->addWidget(title);
        // Pane 0 gets no text field, which is why selectToolbarAction() tests the pointer before
        // clearing it. In the others the field lies under the stretch that setPaneContent()
        // replaces.
        if (pane.tag > 0) {
            infoFields_[std::size_t(pane.tag)] = new QTextEdit;
            infoFields_[std::size_t(pane.tag)]->setReadOnly(true);
            layout->addStretch(1);
            layout->addWidget(infoFields_[std::size_t(pane.tag)]);
        } else {
            layout->addStretch(1);
        }
        panes_[std::size_t(pane.tag)] = view;
        stack_->addWidget(view);
    }
    setCentralWidget(stack_);
    appkit::markMainWindow(*this);
    // The window takes each pane's size, not the largest pane's: the stack sets no minimum.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // Comes after the loop because it ends by arranging the toolbar, which needs the group's
    // actions to exist.
    buildMenus();
    // Ends the sheet's run whatever the controller does with it.
    connect(&controller_, &ZManagerController::launchFlowFinished, this, [] {});
    connect(&controller_, &ZManagerController::paneRequested, this, &ZManagerWindow::selectToolbarActionforMenu);
}

// Puts a pane's real view between its title (item 0) and, for panes 1 to 3, the text field.
// takeAt() passes ownership to the caller, hence the delete. On a second call item 1 is a widget
// and no spacer, so nothing is removed and the new view goes in above the earlier one. The stretch
// factor of 1 gives the view the spare height.
void ZManagerWindow::setPaneContent(int tag, QWidget* content) {
    auto* layout = static_cast<QVBoxLayout*>(panes_[std::size_t(tag)]->layout());
    // The stretch under the title gives way to the contents.
    if (layout->count() > 1 && layout->itemAt(1)->spacerItem()) delete layout->takeAt(1);
    layout->insertWidget(1, content, 1);
}

void ZManagerWindow::buildMenus() {
    // The style export and import go above the quit item (ManagerApplication puts them there).
    fileMenu_ = menuBar()->addMenu(resources_.text(QStringLiteral("MenuFile")));
    fileMenu_->setObjectName(QStringLiteral("MenuFile"));
    appkit::addQuitItem(*fileMenu_, resources_.text(QStringLiteral("MenuQuit")));
    QMenu* panes = menuBar()->addMenu(resources_.text(QStringLiteral("MenuWindow")));
    panes->setObjectName(QStringLiteral("MenuWindow"));
    for (const ManagerPane& pane : kManagerPanes) {
        QAction* item = panes->addAction(resources_.text(QString::fromLatin1(pane.labelKey)));
        item->setData(pane.tag);
        // Qt's digit keys are consecutive, so tag 0 gets Ctrl+1 and tag 3 gets Ctrl+4.
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + pane.tag)));
        connect(item, &QAction::triggered, this, [this, tag = pane.tag] { selectToolbarActionforMenu(tag); });
    }
    QMenu* help = menuBar()->addMenu(resources_.text(QStringLiteral("MenuHelp")));
    help->setObjectName(QStringLiteral("MenuHelp"));
    connect(help->addAction(resources_.text(QStringLiteral("MenuShowHelp"))), &QAction::triggered, this,
            [] { ZManagerController::showHelp(); });
    connect(help->addAction(resources_.text(QStringLiteral("MenuOldEJTech"))), &QAction::triggered, this,
            [this] { ZManagerController::aboutOldEJTech(resources_.text(QStringLiteral("oldEJTech"))); });
    connect(help->addAction(resources_.text(QStringLiteral("MenuOrvantidePage"))), &QAction::triggered, this,
            [] { ZManagerController::GotoOrvantidePage(); });

    // Customisation: the toolbar's context menu shows or hides each item; the arrangement is
    // saved as it changes and restored at the next start.
    toolbarMenu_ = new QMenu(this);
    for (const ManagerPane& pane : kManagerPanes) {
        QAction* shown = toolbarMenu_->addAction(resources_.text(QString::fromLatin1(pane.labelKey)));
        shown->setCheckable(true);
        shown->setData(QString::fromLatin1(pane.identifier));
        // Reads all ticks anew rather than the one that changed, so the list follows the menu's
        // order. With the last tick removed the list is empty; the toolbar still shows that item,
        // and applying toolbarItems() again sets its tick back. A list equal to what is shown is
        // not saved.
        connect(shown, &QAction::toggled, this, [this] {
            QStringList identifiers;
            for (QAction* a : toolbarMenu_->actions())
                if (a->isChecked()) identifiers << a->data().toString();
            if (identifiers.isEmpty())  // the last item stays
                applyToolbarItems(toolbarItems());
            else if (identifiers != toolbarItems())
                setToolbarItems(identifiers);
        });
    }
    toolbar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolbar_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { toolbarMenu_->popup(toolbar_->mapToGlobal(at)); });
    // Applies the stored arrangement without saving it; it needs both the toolbar's actions and
    // the menu's ticks in place.
    applyToolbarItems(controller_.toolbarConfiguration());
}

// Looks in the group and not in the toolbar, whose order changes with the user's arrangement.
QAction* ZManagerWindow::toolbarItem(int tag) const { return group_->actions().at(tag); }

// Gives the identifiers in toolbar order. It asks the action's own flag, which holds before the
// window is first shown, when no widget is visible yet.
QStringList ZManagerWindow::toolbarItems() const {
    QStringList shown;
    for (QAction* a : toolbar_->actions())
        if (a->isVisible()) shown << a->objectName();
    return shown;
}

// Rebuilds the toolbar's order and sets the menu's ticks to match. With items A B C D and the list
// C A, the toolbar ends up as C A B D, with B and D hidden. An identifier that no action carries
// is passed over.
void ZManagerWindow::applyToolbarItems(const QStringList& identifiers) {
    // The toolbar holds the items in the given order, the hidden ones after them.
    const QList<QAction*> all = group_->actions();
    // Taking an action off the toolbar does not delete it, so the same objects, with their
    // connections and checked state, can be added again in the new order.
    for (QAction* a : all) toolbar_->removeAction(a);
    for (const QString& identifier : identifiers)
        for (QAction* a : all)
            if (a->objectName() == identifier) toolbar_->addAction(a);
    for (QAction* a : all) {
        const bool shown = identifiers.contains(a->objectName());
        if (!shown) toolbar_->addAction(a);
        a->setVisible(shown);
    }
    for (QAction* box : toolbarMenu_->actions()) {
        // Without the blocker each setChecked() would run the toggled handler, which would read
        // half-updated ticks and save them as a new arrangement.
        const QSignalBlocker quiet(box);
        box->setChecked(identifiers.contains(box->data().toString()));
    }
}

// Applies what the controller gives back after saving, not the list passed in, so the toolbar
// agrees with the stored state.
void ZManagerWindow::setToolbarItems(const QStringList& identifiers) {
    controller_.saveToolbarConfiguration(identifiers);
    applyToolbarItems(controller_.toolbarConfiguration());
}

// Serves the menu items and the controller's paneRequested signal. The range test is needed here
// too, because toolbarItem() indexes the group without one.
void ZManagerWindow::selectToolbarActionforMenu(int tag) {
    if (tag < 0 || tag > 3) return;
    selectToolbarAction(tag);
    toolbarItem(tag)->setChecked(true);
}

// To be called once the panes are in place. The frame is restored first and the pane selected
// second, because the selection computes the window's new size from the geometry it finds.
void ZManagerWindow::awakeFromNib() {
    // Keeps moveEvent() from reporting the moves made here as if the user had made them.
    settingUp_ = true;
    // A frame remembered on a screen that is still there; else the window manager places it.
    const QString frame = controller_.storedWindowFrame();
    const QStringList parts = frame.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The stored text is "x y width height", as moveEvent() writes it: "100 80 720 640" gives a
    // window of 720 by 640 at (100, 80). Text with any other number of parts, the empty one
    // included, is ignored.
    if (parts.size() == 4)
        appkit::restoreWindow(*this, QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()));
    selectToolbarAction(controller_.initialPaneTag());
    settingUp_ = false;
}

int ZManagerWindow::currentPane() const { return stack_->currentIndex(); }

// Returns the height the window needs beyond the pane's own. The status bar is looked up among the
// children because QMainWindow::statusBar() would create one merely by being asked. With a menu of
// 22, a toolbar of 58 and a status line of 20 the sum is 100, or 80 while the status line is
// hidden.
int ZManagerWindow::toolbarHeight() const {
    // Everything above the pane: the window's menu bar and the toolbar unless hidden. Not
    // "visible": before the window is first shown nothing is, and the first pane's window would
    // then lose their height at its bottom edge (cutting off the buttons there).
    const int menu = menuBar()->isHidden() ? 0 : menuBar()->sizeHint().height();
    // The status line, where it is shown, lies below the pane.
    const QStatusBar* status = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    const int statusLine = status && !status->isHidden() ? status->sizeHint().height() : 0;
    return menu + statusLine + (toolbar_ && !toolbar_->isHidden() ? toolbar_->sizeHint().height() : 0);
}

int ZManagerWindow::titlebarHeight() const {
    // What the frame adds above the client area; nothing on a platform without decorations.
    return std::max(0, frameGeometry().height() - geometry().height());
}

// Can be called again for the pane already shown, which showOfflineStatus() uses to fit the window
// anew. Tags outside 0..3 are ignored, since the tag indexes several arrays below.
void ZManagerWindow::selectToolbarAction(int tag) {
    if (tag < 0 || tag > 3) return;
    stack_->setCurrentIndex(tag);
    group_->actions().at(tag)->setChecked(true);
    // The controller is told of the change and answers with the key of the title, not the title
    // itself.
    const QString titleKey = controller_.selectPane(tag);
    setWindowTitle(resources_.text(titleKey));
    if (infoFields_[std::size_t(tag)]) infoFields_[std::size_t(tag)]->clear();
    const QSize size = panes_[std::size_t(tag)] ? kPaneSizes[tag] : QSize(0, 0);
    // The content below the toolbar is the pane; the title bar is outside geometry() here.
    const QRect frame = ZManagerController::paneFrame(geometry(), size, toolbarHeight(), 0);
    // An explicit minimum would stop the window from shrinking, for instance from pane 0 at 720 by
    // 640 to pane 3 at 520 by 300, so it is lifted before the resize.
    setMinimumSize(0, 0);
    appkit::resizeWindow(*this, frame.size());
}

// Reports the position for the next start, in the form awakeFromNib() reads. Moves during set-up
// or while the window is not visible are not the user's and are left out.
void ZManagerWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (!settingUp_ && isVisible()) {
        const QRect g = geometry();
        controller_.windowDidMove(QStringLiteral("%1 %2 %3 %4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
    }
}

// The queue gets a function that builds the box instead of a finished box. showConnectionNotice()
// queues under the same Connection kind.
void ZManagerWindow::showConnectSheet() {
    alertQueue().open(AlertQueue::Connection, [this] { return makeConnectSheet(); });
}

QDialog* ZManagerWindow::makeConnectSheet() {
    auto* box = new QMessageBox(this);
    box->setIcon(QMessageBox::Warning);
    box->setText(resources_.text(QStringLiteral("Cant connect internet Header")));
    box->setInformativeText(resources_.text(QStringLiteral("Cant connect internet Contents")));
    QPushButton* continueButton = box->addButton(resources_.text(QStringLiteral("ContinueS")), QMessageBox::AcceptRole);
    box->addButton(resources_.text(QStringLiteral("CancelS")), QMessageBox::RejectRole);
    box->setDefaultButton(continueButton);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The controller gets 1 for the continue button and 0 for the other one. Comparing the pointer
    // avoids depending on button roles or texts.
    connect(box, &QMessageBox::buttonClicked, this, [this, continueButton](QAbstractButton* b) {
        controller_.connectSheetDidEnd(b == continueButton ? 1 : 0);
    });
    connectSheet_ = box;
    // The box deletes itself on closing, so the pointer has to be cleared then or it would dangle.
    connect(box, &QObject::destroyed, this, [this] { connectSheet_ = nullptr; });
    return box;
}

void ZManagerWindow::showConnectionNotice() {
    alertQueue().open(AlertQueue::Connection, [this] { return makeConnectionNotice(); });
}

// Built at the first call and kept: it has no delete-on-close, so later calls return the same
// dialog and the check box keeps its last state.
QDialog* ZManagerWindow::makeConnectionNotice() {
    if (!notice_) {
        notice_ = new QDialog(this);
        notice_->setObjectName(QStringLiteral("sslPanel"));
        notice_->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(notice_);
        auto* text = new QLabel(resources_.text(QStringLiteral("ConnectNoticeText")));
        text->setWordWrap(true);
        layout->addWidget(text);
        sslCheck_ = new QCheckBox(resources_.text(QStringLiteral("ConnectNoticeCheck")));
        layout->addWidget(sslCheck_);
        auto* buttons = new QDialogButtonBox;
        QPushButton* ok = buttons->addButton(resources_.text(QStringLiteral("ConnectNoticeOK")), QDialogButtonBox::AcceptRole);
        layout->addWidget(buttons);
        // Closes the sheet first, so it is already gone when the controller acts on the state of
        // the check box.
        connect(ok, &QPushButton::clicked, this, [this] {
            notice_->done(1000);
            controller_.actionPanel(sslCheck_->isChecked());
        });
        notice_->resize(420, 160);
    }
    return notice_;
}

void ZManagerWindow::showOfflineStatus(bool offline) {
    // Nothing to do when the line is already as wanted: offline with the bar shown, or online with
    // it hidden. This also spares the resize below.
    if (offline == !statusBar()->isHidden()) return;
    if (offline)
        statusBar()->showMessage(resources_.text(QStringLiteral("OfflineStatus")));
    statusBar()->setVisible(offline);
    // The pane keeps its size: the window grows or shrinks by the status line.
    selectToolbarAction(currentPane());
}

// Builds the caution without running it. boxOut may be null; if given, it receives the check box,
// which belongs to the dialog and is valid no longer than that. Any boxState other than 0 starts
// it ticked.
QDialog* ZManagerWindow::makeCautionWindow(int boxState, QCheckBox** boxOut) {
    auto* window = new QDialog(this);
    window->setObjectName(QStringLiteral("displayAlertWindow"));
    auto* layout = new QVBoxLayout(window);
    auto* text = new QLabel(resources_.text(QStringLiteral("SmallScreenCaution")));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* box = new QCheckBox(resources_.text(QStringLiteral("NoDialogCheck")));
    box->setChecked(boxState != 0);
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton(resources_.text(QStringLiteral("AlertClose")), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    connect(close, &QPushButton::clicked, window, &QDialog::accept);
    window->resize(380, 140);
    if (boxOut) *boxOut = box;
    return window;
}

// Blocks until the caution is closed and returns the tick as 1 or 0, however the dialog was ended.
// The state is read before deleteLater(), since the box goes with its window.
int ZManagerWindow::runSmallScreenCaution(int boxState) {
    QCheckBox* box = nullptr;
    QDialog* window = makeCautionWindow(boxState, &box);
    window->setWindowModality(Qt::ApplicationModal);
    alertQueue().exec(*window);
    const int state = box->isChecked() ? 1 : 0;
    window->deleteLater();
    return state;
}

// Gives 0 when there is no primary screen, so callers have to expect that value.
int ZManagerWindow::screenWidth() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

}  // namespace manager
