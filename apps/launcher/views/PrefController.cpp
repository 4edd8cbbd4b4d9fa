/*
 * Builds a window that shows one settings page at a time and fits its own size and limits to that
 * page. A fixed table describes the panes, and a pane's identifier links its action, its stack
 * page and its base size. The constructor makes the actions first, then a page for each pane, and
 * then selects the dictionary pane. Later calls may swap pages by identifier. Toolbar clicks and
 * page swaps both end in handlePref, which does the switching and sizing, so a pane needs its
 * action and page before it can be selected.
 */
#include "apps/launcher/views/PrefController.h"

#include "apps/launcher/core/ZMAppController.h"
#include "apps/launcher/views/ZMImages.h"
#include "apps/launcher/views/ZMWebView.h"

#include "platform/appkit/WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

struct PaneSpec {
    const char* identifier;
    // Serves as the item's text and the window title. With Tip appended it is the key of the
    // tooltip, so DictPrefTool needs a DictPrefToolTip string beside it.
    const char* labelKey;
    const char* image;
    bool offered;    // in the toolbar
    bool resizable;  // grows with its contents
};
const PaneSpec kPanes[] = {
    {ZMPrefToolbarDictIdentifier, "DictPrefTool", "DictPref.tif", true, true},
    {ZMPrefToolbarTransIdentifier, "TransPrefTool", "TransPref.tif", true, false},
    {ZMPrefToolbarSearchIdentifier, "SearchPrefTool", "SearchPref.tif", false, false},
    {ZMPrefToolbarRssIdentifier, "RssPrefTool", "RssPref.tif", true, true},
    {ZMPrefToolbarGeneralIdentifier, "GeneralPrefTool", "MedicalGeneralPref", true, false},
};

// Returns null for an identifier outside the table, which handlePref takes as its sign to do
// nothing. The pointer stays valid because the table is static.
const PaneSpec* paneSpec(const QString& identifier) {
    for (const PaneSpec& pane : kPanes)
        if (identifier == QLatin1String(pane.identifier)) return &pane;
    return nullptr;
}

}  // namespace

PrefController::PrefController(ZMAppController& parentController, PrefGeneral& general, const ZMImages& images,
                               QWidget* panel)
    : QMainWindow(panel, Qt::Window), parent_(parentController), general_(general) {
    setObjectName(QStringLiteral("PrefController"));
    tabView_ = new QStackedWidget(this);
    setCentralWidget(tabView_);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QString::fromLatin1(ZMPrefToolbarIdentifier));
    toolbar_->setMovable(false);
    // Qt's own menu on a tool bar offers to hide it, by a title it has none of: an unnamed item
    // that would leave the window without its buttons and no way back.
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, toolbar_);
    // An action group is exclusive by default, so checking one pane's item unchecks the one
    // before.
    auto* group = new QActionGroup(this);
    for (const PaneSpec& pane : kPanes) {
        const QString identifier = QString::fromLatin1(pane.identifier);
        auto* item = new QAction(images.icon(QString::fromLatin1(pane.image)),
                                 parent_.localized(QString::fromLatin1(pane.labelKey)), this);
        item->setObjectName(identifier);
        item->setToolTip(parent_.localized(QString::fromLatin1(pane.labelKey) + QStringLiteral("Tip")));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, identifier] { handlePref(identifier); });
        items_[identifier] = item;
        // A pane that is not offered still has its action in items_, so handlePref can check it
        // without a null test.
        if (pane.offered) toolbar_->addAction(item);
    }

    // The general pane.
    generalPane_ = new QWidget;
    auto* column = new QVBoxLayout(generalPane_);
    column->setContentsMargins(20, 16, 20, 16);
    // Indexed by PrefGeneral::Box, so the order here must follow that enum, or a box would show
    // one setting's label and change another.
    const char* labels[PrefGeneral::kBoxCount] = {"GeneralStartup", "GeneralToplevel", "GeneralAnimate",
                                                  "GeneralUAssistant"};
    for (int i = 0; i < PrefGeneral::kBoxCount; ++i) {
        const auto box = static_cast<PrefGeneral::Box>(i);
        boxes_[i] = new QCheckBox(parent_.localized(QString::fromLatin1(labels[i])), generalPane_);
        boxes_[i]->setObjectName(QString::fromLatin1(PrefGeneral::key(box)));
        // Connected to clicked, not toggled: setChecked in showStates then updates a box without
        // sending the value back to the model as if the user had chosen it.
        connect(boxes_[i], &QCheckBox::clicked, this, [this, box](bool on) { general_.click(box, on); });
        column->addWidget(boxes_[i]);
    }
    auto* clear = new QPushButton(parent_.localized(QStringLiteral("GeneralClearCache")), generalPane_);
    clear->setObjectName(QStringLiteral("clearCache"));
    clear->setToolTip(parent_.localized(QStringLiteral("GeneralClearCacheTip")));
    // The web views' cache; the launcher's own cache folder is emptied at every start.
    connect(clear, &QPushButton::clicked, this, [] { clearLauncherWebCache(); });
    column->addSpacing(8);
    column->addWidget(clear, 0, Qt::AlignLeft);
    auto* customize = new QPushButton(parent_.localized(QStringLiteral("CustomizeToolbar")), generalPane_);
    customize->setObjectName(QStringLiteral("customizeToolbar"));
    connect(customize, &QPushButton::clicked, this, &PrefController::customizeToolbarRequested);
    column->addWidget(customize, 0, Qt::AlignLeft);
    column->addStretch();
    showStates();
    setPane(QString::fromLatin1(ZMPrefToolbarGeneralIdentifier), generalPane_, QSize(440, 220));
    // Empty pages hold the places until setTabViews brings the real ones. Without them handlePref
    // would find no page and return early.
    for (const char* identifier : {ZMPrefToolbarDictIdentifier, ZMPrefToolbarTransIdentifier,
                                   ZMPrefToolbarSearchIdentifier, ZMPrefToolbarRssIdentifier})
        setPane(QString::fromLatin1(identifier), new QWidget, QSize(440, 300));
    resize(440, 300);
    handlePref(QString::fromLatin1(ZMPrefToolbarDictIdentifier));
}

// Replaces the page with this identifier, or adds one if there is none. The stack becomes the
// view's parent and so owns it. A new page goes to the end, so pages are found by name and not by
// index.
void PrefController::setPane(const QString& identifier, QWidget* view, QSize base) {
    for (int i = 0; i < tabView_->count(); ++i)
        if (tabView_->widget(i)->objectName() == identifier) {
            QWidget* old = tabView_->widget(i);
            tabView_->removeWidget(old);
            // removeWidget only takes the page out of the stack and does not delete it, so a
            // replaced page is disposed of here. A view set again under its own name must survive,
            // as it is added back below.
            if (old != view) old->deleteLater();
            break;
        }
    view->setObjectName(identifier);
    tabView_->addWidget(view);
    bases_[identifier] = base;
}

void PrefController::setTabViews(QWidget* dict, QSize dictBase, QWidget* trans, QSize transBase, QWidget* search,
                                 QSize searchBase, QWidget* rss, QSize rssBase) {
    // Remembered before the swaps, because removing the current page makes the stack show another
    // one. A null view leaves that pane's page and base size as they are.
    const QString selected = selectedPane();
    if (dict) setPane(QString::fromLatin1(ZMPrefToolbarDictIdentifier), dict, dictBase);
    if (trans) setPane(QString::fromLatin1(ZMPrefToolbarTransIdentifier), trans, transBase);
    if (search) setPane(QString::fromLatin1(ZMPrefToolbarSearchIdentifier), search, searchBase);
    if (rss) setPane(QString::fromLatin1(ZMPrefToolbarRssIdentifier), rss, rssBase);
    // Selects the pane again even if it was the current one, so that the window takes its size
    // from the new page and base.
    handlePref(selected);
}

QString PrefController::selectedPane() const {
    return tabView_->currentWidget() ? tabView_->currentWidget()->objectName() : QString();
}

void PrefController::showStates() {
    for (int i = 0; i < PrefGeneral::kBoxCount; ++i)
        boxes_[i]->setChecked(general_.state(static_cast<PrefGeneral::Box>(i)));
}

int PrefController::toolbarHeight() const {
    // A child of a hidden window counts as not visible, so before the window is shown the
    // toolbar's size hint is used. The result is 0 only when the window is visible and its toolbar
    // is not.
    return toolbar_->isVisible() || !isVisible() ? toolbar_->sizeHint().height() : 0;
}

void PrefController::handlePref(const QString& identifier) {
    const PaneSpec* pane = paneSpec(identifier);
    if (!pane) return;
    QWidget* view = nullptr;
    for (int i = 0; i < tabView_->count(); ++i)
        if (tabView_->widget(i)->objectName() == identifier) view = tabView_->widget(i);
    if (!view) return;
    // Taken before the switch. The page on display fills the stack, so the stack's size counts;
    // for any other page its own size is used.
    const QSize current = tabView_->currentWidget() == view ? tabView_->size() : view->size();
    tabView_->setCurrentWidget(view);
    // setChecked does not emit triggered, so this does not call handlePref again. It keeps the
    // toolbar in step when the pane is chosen from code.
    items_.value(identifier)->setChecked(true);
    setWindowTitle(parent_.localized(QString::fromLatin1(pane->labelKey)));
    const PrefPaneFrame sizes = prefPaneFrame(geometry(), bases_.value(identifier), current, pane->resizable, toolbarHeight());
    // The previous pane's limits have to go first, because Qt would hold the new frame within
    // them. The new limits follow once the window has its frame.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    appkit::placeOrResizeWindow(*this, sizes.frame);
    setMinimumSize(sizes.minimum);
    // An empty maximum, with a width or height of zero or less, means no upper limit, and the
    // window keeps QWIDGETSIZE_MAX from above.
    if (!sizes.maximum.isEmpty()) setMaximumSize(sizes.maximum);
}
