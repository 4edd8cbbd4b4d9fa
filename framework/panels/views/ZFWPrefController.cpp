/*
 * Builds the four tab views and a toolbar whose items lead to handlePref, which makes a view
 * current and sizes the window to it. A view has one parent at a time: showPanel moves it into the
 * floating panel, and handlePref puts it back into the stack when its tab is chosen. The
 * identifiers tie the parts together, serving as the views' object names, the toolbar items' keys
 * and the input of prefWindowSizes.
 */
#include "framework/panels/views/ZFWPrefController.h"

#include "framework/panels/views/ZFWBaseTabView.h"
#include "framework/panels/views/ZFWDictTabView.h"
#include "framework/panels/views/ZFWRssTabView.h"
#include "framework/panels/views/ZFWSearchTabView.h"
#include "framework/panels/views/ZFWTransTabView.h"
#include "framework/services/FrameworkResources.h"

#include "platform/appkit/WindowPlacement.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A row's position in kTabs is its tab number. The constructor's switch, tabViews_ and the
// accessors in the header rely on the same order, so a row cannot be moved alone.
struct TabDesign {
    const char* identifier;
    const char* image;  // framework resource of type "tif"
    const char* toolKey;
    QSize design;
    QStyle::StandardPixmap fallbackIcon;
};
// Design sizes of the tab views; the tabs' own contents come with their settings.
const TabDesign kTabs[4] = {
    {ZFWDictTabIdentifier,
     "ZFWDictPref",
     "ZFWDictPrefTool",
     {520, 380},
     QStyle::SP_FileDialogDetailedView},
    {ZFWTransTabIdentifier,
     "ZFWTransPref",
     "ZFWTransPrefTool",
     {520, 220},
     QStyle::SP_BrowserReload},
    {ZFWSearchTabIdentifier,
     "ZFWSearchPref",
     "ZFWSearchPrefTool",
     {520, 160},
     QStyle::SP_FileDialogContentsView},
    {ZFWRssTabIdentifier, "ZFWRssPref", "ZFWRssPrefTool", {520, 340}, QStyle::SP_DriveNetIcon},
};

// Gives -1 for an unknown identifier, on which handlePref leaves the window unchanged.
int tabNumber(const QString& identifier) {
    for (int i = 0; i < 4; ++i)
        if (identifier == QLatin1String(kTabs[i].identifier)) return i;
    return -1;
}

}  // namespace

// For the translation tab, 520 x 220, with a title bar of 28 and a toolbar of 50, the frame is 520
// x 298 and both minimum and maximum are 520 x 248. For the other two tabs the maximum stays a
// default QSize, whose isEmpty() is true.
PrefWindowSizes prefWindowSizes(const QString& identifier, QSize design, int titlebar,
                                int toolbar) {
    PrefWindowSizes sizes;
    sizes.frame = QSize(design.width(), design.height() + titlebar + toolbar);
    sizes.minimum = QSize(design.width(), design.height() + titlebar);
    if (identifier == QLatin1String(ZFWTransTabIdentifier) ||
        identifier == QLatin1String(ZFWSearchTabIdentifier))
        sizes.maximum = sizes.minimum;
    return sizes;
}

ZFWPrefController::ZFWPrefController(ZelkoEiwaController* zelkoEiwa) : zfwZelkoEiwa_(zelkoEiwa) {
    zfwPrefWindow_ = new QMainWindow();
    zfwPrefWindow_->setObjectName(QStringLiteral("zfwPrefWindow"));
    zfwPrefTab_ = new QStackedWidget();
    zfwPrefWindow_->setCentralWidget(zfwPrefTab_);
    zfwPrefPanel_ = new QWidget(nullptr, Qt::Tool);
    zfwPrefPanel_->setLayout(new QVBoxLayout());
    zfwPrefPanel_->layout()->setContentsMargins(0, 0, 0, 0);

    for (int i = 0; i < 4; ++i) {
        const TabDesign& tab = kTabs[i];
        const QRect design(QPoint(0, 0), tab.design);
        switch (i) {
        case 0: tabViews_[i] = new ZFWDictTabView(design); break;
        case 1: tabViews_[i] = new ZFWTransTabView(design); break;
        case 2: tabViews_[i] = new ZFWSearchTabView(design); break;
        default: tabViews_[i] = new ZFWRssTabView(design); break;
        }
        // selectedTab returns this object name, so it must equal the identifier.
        tabViews_[i]->setObjectName(QLatin1String(tab.identifier));
        // Without a panel window controller the views keep the state their constructors gave them.
        if (zfwZelkoEiwa_) tabViews_[i]->loadPreferences(*zfwZelkoEiwa_);
        zfwPrefTab_->addWidget(tabViews_[i]);
    }

    toolbar_ = new QToolBar(QStringLiteral("ZelkoEiwaPref"));
    toolbar_->setObjectName(QStringLiteral("ZelkoEiwaPref"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setMovable(false);
    for (const TabDesign& tab : kTabs) {
        // The resource image is used when its file exists; otherwise the window style supplies a
        // standard icon.
        const QString image =
            hesperonResourcePath(QLatin1String(tab.image) + QStringLiteral(".tif"));
        const QIcon icon = QFileInfo::exists(image)
                               ? QIcon(image)
                               : zfwPrefWindow_->style()->standardIcon(tab.fallbackIcon);
        const QString label = hesperonLocalizedString(QLatin1String(tab.toolKey));
        auto* item = new QAction(icon, label, toolbar_);
        // The tooltip's key is the label's key with "Tip" added, for example "ZFWDictPrefToolTip".
        item->setToolTip(
            hesperonLocalizedString(QLatin1String(tab.toolKey) + QStringLiteral("Tip")));
        item->setCheckable(true);
        const QString identifier = QLatin1String(tab.identifier);
        connect(item, &QAction::triggered, this, [this, identifier] { handlePref(identifier); });
        toolbar_->addAction(item);
        toolbarItems_.insert(identifier, item);
    }
    zfwPrefWindow_->addToolBar(Qt::TopToolBarArea, toolbar_);
    // Comes last because handlePref needs the views in the stack, the filled toolbarItems_ and the
    // toolbar's height.
    handlePref(QLatin1String(ZFWDictTabIdentifier));
}

// Deleting a widget deletes its children, so a tab view goes with whichever of the two windows
// holds it. A view that has been given a parent elsewhere is left to that parent.
ZFWPrefController::~ZFWPrefController() {
    delete zfwPrefPanel_;
    delete zfwPrefWindow_;
}

QString ZFWPrefController::selectedTab() const {
    return zfwPrefTab_->currentWidget() ? zfwPrefTab_->currentWidget()->objectName() : QString();
}

void ZFWPrefController::showAllTab() {
    static_cast<ZFWRssTabView*>(rssTabView())->setParent(zfwPrefWindow_);
    zfwPrefWindow_->show();
    zfwPrefWindow_->raise();
}

// Adding the view to the panel's layout gives it a new parent and so takes it out of the tab
// stack. Titles are set for the dictionary and RSS tabs; another view leaves the title as it was.
void ZFWPrefController::showPanel(QWidget* tabView) {
    if (!tabView) return;
    static_cast<ZFWRssTabView*>(rssTabView())->setParent(zfwPrefPanel_);
    zfwPrefPanel_->layout()->addWidget(tabView);
    if (tabView == dictTabView())
        zfwPrefPanel_->setWindowTitle(hesperonLocalizedString(QStringLiteral("ZFWDictPrefTitle")));
    else if (tabView == rssTabView())
        zfwPrefPanel_->setWindowTitle(hesperonLocalizedString(QStringLiteral("ZFWRssPrefTitle")));
    tabView->show();
    zfwPrefPanel_->show();
    zfwPrefPanel_->raise();
}

void ZFWPrefController::showDictTabPanel() { showPanel(dictTabView()); }

void ZFWPrefController::showRssTabPanel() { showPanel(rssTabView()); }

void ZFWPrefController::hidePanel() { zfwPrefPanel_->hide(); }

double ZFWPrefController::toolbarHeight() const {
    if (!toolbar_ || toolbar_->isHidden()) return 0;
    return toolbar_->sizeHint().height();
}

// The difference covers the whole height of the window frame. Before the window has first been
// shown Qt knows no frame, and this gives 0.
double ZFWPrefController::titlebarHeight() const {
    return zfwPrefWindow_->frameGeometry().height() - zfwPrefWindow_->geometry().height();
}

void ZFWPrefController::handlePref(const QString& identifier) {
    const int number = tabNumber(identifier);
    if (number < 0) return;
    ZFWBaseTabView* view = tabViews_[number];
    // A view shown in the floating panel comes back to the window.
    if (zfwPrefTab_->indexOf(view) < 0) zfwPrefTab_->insertWidget(number, view);
    // The view is chosen by pointer, since its place in the stack can differ from its number while
    // another view is out in the panel.
    zfwPrefTab_->setCurrentWidget(view);
    // A click toggles a checkable action, so clicking the current tab would uncheck its item; this
    // loop checks it again. setChecked does not emit triggered, so handlePref is not called again.
    for (auto it = toolbarItems_.cbegin(); it != toolbarItems_.cend(); ++it)
        it.value()->setChecked(it.key() == identifier);

    const int titlebar = static_cast<int>(titlebarHeight());
    const int toolbar = static_cast<int>(toolbarHeight());
    const PrefWindowSizes sizes =
        prefWindowSizes(identifier, view->designRect().size(), titlebar, toolbar);
    // Qt sizes the window without its title bar, which the window system adds; the top edge
    // stays where it was.
    const QPoint top = zfwPrefWindow_->geometry().topLeft();
    // The limits are set before the resize, as an old maximum would cut the new size short. Qt
    // counts the toolbar but not the title bar: with 28 and 50, the translation tab's 248 becomes
    // 248 - 28 + 50 = 270, equal to the 298 - 28 asked for below, so its height is fixed.
    zfwPrefWindow_->setMinimumSize(sizes.minimum.width(),
                                   sizes.minimum.height() - titlebar + toolbar);
    if (sizes.maximum.isEmpty()) zfwPrefWindow_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    else
        zfwPrefWindow_->setMaximumSize(sizes.maximum.width(),
                                       sizes.maximum.height() - titlebar + toolbar);
    appkit::placeOrResizeWindow(*zfwPrefWindow_, QRect(top, QSize(sizes.frame.width(), sizes.frame.height() - titlebar)));
}
