/*
 * Lays a mode strip, a list button, a search field, a spinner and a stack of pages over one
 * controller, and keeps them in step through signals. A click or typed text goes to the
 * controller, and the widgets change when it signals back. The view is built before the panels, so
 * pages and menus are added when panelsCreated arrives. The two free functions bind a line edit to
 * the controller, whether it is this view's or another.
 */
#include "framework/panels/views/ZelkoEiwaView.h"

#include "framework/panels/ZelkoEiwaController.h"
#include "framework/panels/ZelkoEiwaMenus.h"
#include "framework/services/FrameworkResources.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include <string>

namespace {

constexpr int kSegmentWidth = 30;
constexpr int kRowHeight = 24;

// Returns no key for a null text, so dress can test for an empty label and fall back on the
// identifier.
QString localized(const char* key) {
    const QString text = hesperonLocalizedString(QLatin1String(key));
    return text.isNull() ? QString() : text;
}

// The segment's face: the framework's icon when installed, else a short label from the
// framework's string table (key: the tab item's identifier and "Label"), small enough for the
// segment.
void dress(QToolButton& button, PanelTab tab) {
    const PanelTabInfo& info = panelTabInfo(tab);
    const QString icon = hesperonResourcePath(QLatin1String(info.icon) + QStringLiteral(".tif"));
    if (QFileInfo::exists(icon)) {
        button.setIcon(QIcon(icon));
        button.setIconSize(QSize(22, 20));
    } else {
        // For the identifier "sTab" the key is "sTabLabel".
        const QString label = localized((std::string(info.identifier) + "Label").c_str());
        button.setText(label.isEmpty() ? QString::fromLatin1(info.identifier) : label);
        QFont small = button.font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        button.setFont(small);
    }
    button.setToolTip(localized(info.toolTipKey));
}

}  // namespace

ZelkoEiwaView::ZelkoEiwaView(ZelkoEiwaController& controller)
    : ZEFView(controller.frame()), controller_(controller) {
    setObjectName(QStringLiteral("zelkoEiwaView"));
    const QList<PanelTab> shown = controller.shownTabs();

    strip_ = new QWidget(this);
    modeControl_ = new QButtonGroup(this);
    modeControl_->setExclusive(true);
    // The button id is the position among the shown tabs, not the PanelTab value, and
    // selectSegment and segmentSelected use the same position. Segments start at x = 4, 34, 64 and
    // so on.
    for (int position = 0; position < shown.size(); ++position) {
        auto* segment = new QToolButton(strip_);
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        segment->setGeometry(4 + position * kSegmentWidth, 0, kSegmentWidth, kRowHeight);
        dress(*segment, shown[position]);
        modeControl_->addButton(segment, position);
    }
    // idClicked comes from a click and not from setChecked, so checking a segment on
    // segmentSelected below does not come back here as a new selection.
    connect(modeControl_, &QButtonGroup::idClicked, this, [this](int position) {
        controller_.selectSegment(position);
        controller_.selectMode();
    });
    connect(&controller, &ZelkoEiwaController::segmentSelected, this, [this](int position) {
        if (auto* segment = modeControl_->button(position)) segment->setChecked(true);
    });

    squareButton_ = new QPushButton(localized("DictList"), this);
    QFont small = squareButton_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    squareButton_->setFont(small);
    connect(squareButton_, &QPushButton::clicked, this, &ZelkoEiwaView::panelButton);
    // The menus are looked up at each press, as they may not exist yet when the view is built.
    connect(squareButton_, &QPushButton::clicked, this, [this] {
        if (auto* menus = dynamic_cast<ZelkoEiwaMenus*>(controller_.menus()))
            menus->panelButton(squareButton_->text());
    });

    searchField_ = new QLineEdit(this);
    bindSearchField(*searchField_, controller);

    progressSpinning_ = new QProgressBar(this);
    progressSpinning_->setObjectName(QStringLiteral("progressSpinning"));
    progressSpinning_->setRange(0, 0);  // indeterminate
    progressSpinning_->setTextVisible(false);
    progressSpinning_->hide();  // shown while a panel works

    tabView_ = new QStackedWidget(this);
    tabView_->setFrameShape(QFrame::StyledPanel);
    // Slots run in the order they were connected, so the pages are in the stack before the menus
    // are bound.
    connect(&controller, &ZelkoEiwaController::panelsCreated, this, &ZelkoEiwaView::addPanels);
    connect(&controller, &ZelkoEiwaController::panelsCreated, this, &ZelkoEiwaView::bindMenus);
    // Pages are indexed by the PanelTab value, unlike the strip, whose ids are positions among the
    // shown tabs.
    connect(&controller, &ZelkoEiwaController::panelShown, this,
            [this](PanelTab tab) { tabView_->setCurrentIndex(static_cast<int>(tab)); });
    layOut();
}

// Tabs missing from the strip get a page too; skipping one would shift the index of the pages
// after it and panelShown would bring up the wrong one.
void ZelkoEiwaView::addPanels() {
    // One page per panel in creation order, so a page's index is its tab.
    for (int i = 0; i < kPanelTabCount; ++i) {
        ZelkoPanel* panel = controller_.panel(static_cast<PanelTab>(i));
        auto* view = panel ? qobject_cast<QWidget*>(panel->view()) : nullptr;
        if (!view) view = new QWidget();  // a panel not built yet shows an empty page
        view->setObjectName(QLatin1String(panelTabInfo(static_cast<PanelTab>(i)).identifier));
        tabView_->addWidget(view);
    }
}

// Makes the magnifier's menu, then lets the field and button follow the menus object on each
// fieldChanged. Without menus, both stay as the constructor left them.
void ZelkoEiwaView::bindMenus() {
    magnifier_ = bindSearchFieldMenu(*searchField_, controller_);
    auto* menus = dynamic_cast<ZelkoEiwaMenus*>(controller_.menus());
    if (!menus) return;
    const auto follow = [this, menus] {
        searchField_->setVisible(!menus->fieldHidden());
        squareButton_->setVisible(!menus->buttonHidden());
        if (!menus->buttonHidden()) squareButton_->setText(menus->buttonTitle());
    };
    connect(menus, &ZelkoEiwaMenus::fieldChanged, this, follow);
    // Takes over the present state, since fieldChanged tells only of later changes.
    follow();
}

// Null until bindMenus has made the magnifier.
QMenu* ZelkoEiwaView::fieldMenu() const { return magnifier_ ? magnifier_->menu() : nullptr; }

// The 70 beside the strip are the button's 4 points of gap and 62 of width, plus 4 at the right
// edge (layOut).
QSize ZelkoEiwaView::minimumSizeHint() const {
    const QSize pages = tabView_->minimumSizeHint();
    // The tab view gets the height less the 65 points of strip and field (layOut).
    return QSize(std::max(controller_.modeStripWidth() + 70, pages.width()), 65 + pages.height());
}

void ZelkoEiwaView::resizeEvent(QResizeEvent* event) {
    ZEFView::resizeEvent(event);
    layOut();
}

// The 28 points taken from the field are 4 at the left and 24 at the right for the spinner: a view
// 380 wide gives a field of 352. The tab view takes its top from the controller but its height
// from this view, and max keeps a very small view from giving negative sizes.
void ZelkoEiwaView::layOut() {
    // Top row: strip and button; second row: field and spinner; the tab view takes the rest.
    const int stripWidth = controller_.modeStripWidth();
    strip_->setGeometry(0, 1, stripWidth, kRowHeight);
    squareButton_->setGeometry(stripWidth + 4, 3, 62, 20);
    searchField_->setGeometry(4, 30, std::max(0, width() - 24 - 4), 22);
    progressSpinning_->setGeometry(width() - 20, 33, 16, 16);
    const QRect tabs = controller_.tabViewFrame();
    tabView_->setGeometry(0, tabs.y(), width(), std::max(0, height() - 65));
}

// Typing reaches the controller through textEdited, which setText does not emit, so text set by
// the controller is not sent back to it.
void bindSearchField(QLineEdit& field, ZelkoEiwaController& controller) {
    field.setText(controller.searchText());
    QObject::connect(&field, &QLineEdit::textEdited, &controller,
                     &ZelkoEiwaController::controlTextDidChange);
    QObject::connect(&field, &QLineEdit::returnPressed, &controller,
                     &ZelkoEiwaController::insertNewline);
    QObject::connect(&controller, &ZelkoEiwaController::searchTextChanged, &field,
                     [&field](const QString& text) {
                         // Setting equal text would still move the cursor to the end while the
                         // user types in the middle.
                         if (field.text() != text) field.setText(text);
                     });
}

namespace {

// The widget form of one of the controller's menus; choosing an item calls the menu's action.
void fillMenu(QMenu& menu, const PanelMenu& model, ZelkoEiwaMenus& menus) {
    // Clearing drops the old actions together with their connections, so the menu can be filled
    // again for another tab.
    menu.clear();
    menu.setTitle(model.title());
    for (const PanelMenuItem& item : model.items()) {
        if (item.kind == PanelMenuItem::Kind::Separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.title);
        action->setEnabled(item.enabled());
        // Checkable comes before checked, as only a checkable action can be checked; a disabled
        // item therefore shows no mark.
        action->setCheckable(item.enabled());
        action->setChecked(item.on);
        if (!item.enabled()) continue;
        const int tag = item.tag;
        const QString title = model.title();
        // Title and tag are captured by value because the model's item may be gone when the action
        // fires. The title picks the method that gets the tag; an item of a menu with another
        // title does nothing.
        QObject::connect(action, &QAction::triggered, &menus, [&menus, title, tag] {
            if (title == QLatin1String("dMenu")) menus.selectDictModeMenu(tag);
            else if (title == QLatin1String("tMenu")) menus.selectTransModeMenu(tag);
            else if (title == QLatin1String("wMenu")) menus.selectSearchModeMenu(tag);
            else if (title == QLatin1String("rMenu")) menus.selectRssModeMenu(tag);
        });
    }
}

}  // namespace

// Returns null and leaves the field untouched when the controller has no ZelkoEiwaMenus yet. Each
// successful call adds another magnifier, so call it once per field.
QAction* bindSearchFieldMenu(QLineEdit& field, ZelkoEiwaController& controller) {
    auto* menus = dynamic_cast<ZelkoEiwaMenus*>(controller.menus());
    if (!menus) return nullptr;
    auto* magnifier = field.addAction(field.style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                      QLineEdit::LeadingPosition);
    magnifier->setObjectName(QStringLiteral("searchMenu"));
    auto* menu = new QMenu(&field);
    magnifier->setMenu(menu);
    // Opens the menu at the field's lower left corner.
    QObject::connect(magnifier, &QAction::triggered, &field, [&field, menu] {
        menu->popup(field.mapToGlobal(QPoint(0, field.height())));
    });
    // Refills the same QMenu, so the magnifier keeps its menu when the tab changes. The menu is
    // the connection's context: once it is deleted with the field, the lambda is no longer called.
    const auto rebuild = [menus, menu] {
        if (const PanelMenu* current = menus->fieldMenu()) fillMenu(*menu, *current, *menus);
        else menu->clear();
    };
    QObject::connect(menus, &ZelkoEiwaMenus::fieldChanged, menu, rebuild);
    rebuild();
    return magnifier;
}
