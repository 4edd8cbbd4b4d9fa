/*
 * Puts the three tools in one window with a toolbar that switches between them. A click only tells
 * the controller, whose toolSelected signal then makes showTool change the page, title and size.
 * In the other direction, moveEvent reports the window's new place to the controller, except while
 * the window is itself restoring or resizing its frame.
 */
#include "apps/handkit/views/HandkitWindow.h"

#include "apps/handkit/core/AppController.h"

#include "platform/appkit/WindowPlacement.h"

#include <QActionGroup>
#include <QIcon>
#include <QMenuBar>
#include <QMoveEvent>
#include <QStackedWidget>
#include <QToolBar>

namespace handkit {

HandkitWindow::HandkitWindow(AppController& controller, Localizer localize, std::array<QWidget*, 3> tools,
                             const std::filesystem::path& images, QWidget* parent)
    : QMainWindow(parent), controller_(controller), localize_(std::move(localize)), tools_(tools) {
    toolbar_ = addToolBar(QStringLiteral("zelkoToolbar"));
    toolbar_->setObjectName(QStringLiteral("zelkoToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    actions_ = new QActionGroup(this);
    actions_->setExclusive(true);
    // A tool's tag serves as its index among the actions, the stack's pages and tools_, so
    // kHandkitTools must list the tools by tag, from 0 up, in the order of the widgets passed in.
    for (const ToolInfo& tool : kHandkitTools) {
        QAction* action = toolbar_->addAction(localize_(QString::fromLatin1(tool.labelKey)));
        action->setObjectName(QString::fromLatin1(tool.identifier));
        action->setToolTip(localize_(QString::fromLatin1(tool.tipKey)));
        action->setIcon(QIcon(QString::fromStdString((images / (std::string(tool.image) + ".png")).string())));
        action->setCheckable(true);
        action->setData(tool.tag);
        actions_->addAction(action);
        const int tag = tool.tag;
        connect(action, &QAction::triggered, this, [this, tag] { controller_.selectToolbarAction(tag); });
    }

    stack_ = new QStackedWidget(this);
    for (QWidget* tool : tools_)
        stack_->addWidget(tool);
    setCentralWidget(stack_);

    appkit::markMainWindow(*this);
    // A frame remembered on a screen that is still there; else the window manager places it.
    if (const std::optional<QRect> frame = controller_.storedFrame()) {
        // Keeps moveEvent from reporting the restored position back as a move.
        restoring_ = true;
        appkit::restoreWindow(*this, *frame);
        restoring_ = false;
    }
    connect(&controller_, &AppController::toolSelected, this, &HandkitWindow::showTool);
    // The signal covers later choices only, so the tool already selected is shown by hand.
    showTool(controller_.selectedTag());
}

QWidget* HandkitWindow::currentTool() const { return stack_->currentWidget(); }

void HandkitWindow::showTool(int tag) {
    // A tag with no tool leaves the window as it is.
    if (tag < 0 || tag >= static_cast<int>(tools_.size()))
        return;
    // setChecked does not emit triggered, so this does not select the tool a second time.
    actions_->actions().at(tag)->setChecked(true);
    stack_->setCurrentIndex(tag);
    setWindowTitle(localize_(controller_.windowTitleKey()));
    QWidget* tool = tools_[static_cast<std::size_t>(tag)];
    // Everything above the tool: the menu bar (once it has menus) and the toolbar.
    const int bars = toolbar_->sizeHint().height() + (menuBar()->actions().isEmpty() ? 0 : menuBar()->sizeHint().height());
    // The frame is worked out from the present geometry, the tool's preferred size and the height
    // of the bars.
    const QRect frame = AppController::frameForTool(geometry(), tool->sizeHint(), bars);
    restoring_ = true;
    appkit::resizeWindow(*this, frame.size());
    restoring_ = false;
}

void HandkitWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Moves before the window is visible are not reported either.
    if (!restoring_ && isVisible())
        controller_.windowDidMove(geometry());
}

}  // namespace handkit
