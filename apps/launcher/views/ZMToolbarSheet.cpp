/*
 * Lets the user edit the toolbar's item list in a working copy, which is the right-hand list
 * widget itself. Adding, removing and restoring the defaults go through fill(), which rebuilds
 * both lists so that the left one shows what can still be added; move() only reorders rows in
 * place. The controller gets the result when the sheet is accepted, so cancelling has nothing to
 * undo. Changes of the current row in either list, and each fill(), refresh which buttons are
 * enabled.
 */
#include "apps/launcher/views/ZMToolbarSheet.h"

#include "apps/launcher/core/ZMAppController.h"
#include "apps/launcher/core/ZMNames.h"
#include "apps/launcher/views/ZMImages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each row keeps its identifier under this role, because the visible text is localized and cannot
// name the item.
constexpr int kIdentifierRole = Qt::UserRole;
}

ZMToolbarSheet::ZMToolbarSheet(ZMAppController& controller, const ZMImages& images, QWidget* parent)
    : QDialog(parent), controller_(controller), images_(images) {
    setObjectName(QStringLiteral("toolbarSheet"));
    setWindowTitle(controller_.localized(QStringLiteral("ToolbarSheetTitle")));
    const auto text = [this](const char* key) { return controller_.localized(QString::fromLatin1(key)); };

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(text("ToolbarOffered"), this), 0, 0);
    grid->addWidget(new QLabel(text("ToolbarChosen"), this), 0, 2);
    offered_ = new QListWidget(this);
    offered_->setObjectName(QStringLiteral("offeredItems"));
    chosen_ = new QListWidget(this);
    chosen_->setObjectName(QStringLiteral("chosenItems"));
    for (QListWidget* list : {offered_, chosen_}) {
        list->setIconSize(QSize(24, 24));
        list->setMinimumSize(200, 320);
    }
    grid->addWidget(offered_, 1, 0);
    grid->addWidget(chosen_, 1, 2);

    auto* middle = new QVBoxLayout;
    const auto button = [&](const char* name, const char* key) {
        auto* b = new QPushButton(text(key), this);
        b->setObjectName(QLatin1String(name));
        // In a dialog, Return presses a focused auto-default button; with that off, Return is left
        // to OK.
        b->setAutoDefault(false);
        middle->addWidget(b);
        return b;
    };
    middle->addStretch();
    add_ = button("toolbarAdd", "ToolbarAdd");
    remove_ = button("toolbarRemove", "ToolbarRemove");
    middle->addSpacing(12);
    up_ = button("toolbarUp", "ToolbarUp");
    down_ = button("toolbarDown", "ToolbarDown");
    middle->addStretch();
    grid->addLayout(middle, 1, 1);

    auto* buttons = new QDialogButtonBox(this);
    default_ = buttons->addButton(text("ToolbarDefault"), QDialogButtonBox::ResetRole);
    default_->setObjectName(QStringLiteral("toolbarDefault"));
    default_->setAutoDefault(false);  // Return accepts the sheet; it never resets the list
    QPushButton* ok = buttons->addButton(text("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(text("ToolbarCancel"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 2, 0, 1, 3);

    connect(add_, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = offered_->currentItem()) addItem(item->data(kIdentifierRole).toString());
    });
    connect(offered_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { addItem(item->data(kIdentifierRole).toString()); });
    // Shared by the Remove button and a double click. The refill puts the removed item back among
    // those offered and clears the selection, so the row is chosen again: with five rows, removing
    // row 4 selects min(4, 3) = 3, and removing the last one left gives -1, no selection.
    const auto removeSelected = [this] {
        const int row = chosen_->currentRow();
        if (row < 0) return;
        // takeItem() hands the item over to the caller, so it has to be deleted here.
        delete chosen_->takeItem(row);
        fill(items());
        chosen_->setCurrentRow(std::min(row, chosen_->count() - 1));
    };
    connect(remove_, &QPushButton::clicked, this, removeSelected);
    connect(chosen_, &QListWidget::itemDoubleClicked, this, removeSelected);
    connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { move(1); });
    connect(default_, &QPushButton::clicked, this, [this] {
        // Only what can be offered: the defaults less applets that are not installed.
        QStringList defaults;
        const QStringList offered = controller_.toolbarOfferedItems();
        for (const QString& identifier : toolbarDefaultItems(controller_.pelmarkItem()))
            if (offered.contains(identifier)) defaults << identifier;
        // This changes the working copy only; the toolbar itself waits for OK.
        fill(defaults);
    });
    connect(offered_, &QListWidget::currentRowChanged, this, &ZMToolbarSheet::showButtons);
    connect(chosen_, &QListWidget::currentRowChanged, this, &ZMToolbarSheet::showButtons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        controller_.setToolbarItems(items());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This comes last because fill() ends in showButtons(), which uses both lists and four of the
    // buttons.
    fill(controller_.toolbarItems());
}

// Builds a row that belongs to no list yet; the list it is added to takes ownership.
QListWidgetItem* ZMToolbarSheet::makeItem(const QString& identifier) const {
    auto* item = new QListWidgetItem;
    item->setData(kIdentifierRole, identifier);
    // Rows of one height, their titles in one column whether or not they have an image.
    item->setSizeHint(QSize(0, 30));
    // Made once and shared by the rows, at the 24 x 24 icon size set for both lists.
    static const QIcon blank = [] {
        QPixmap empty(24, 24);
        empty.fill(Qt::transparent);
        return QIcon(empty);
    }();
    item->setIcon(blank);
    if (identifier == QLatin1String(ZMToolbarSeparatorIdentifier)) {
        item->setText(controller_.localized(QStringLiteral("ToolbarSeparator")));
    } else if (identifier == QLatin1String(ZMToolbarSpaceIdentifier)) {
        item->setText(controller_.localized(QStringLiteral("ToolbarSpace")));
    } else {
        const ZMToolbarItemSpec spec = toolbarItemSpec(identifier, controller_.pelmarkItem());
        item->setText(controller_.localized(spec.labelKey));
        item->setToolTip(controller_.localized(spec.toolTipKey));
        // An item without an image, such as a pull-down, keeps the blank icon.
        if (!spec.image.isEmpty()) item->setIcon(images_.icon(spec.image));
    }
    return item;
}

// Rebuilds both lists from the given identifiers. The offered selection survives if its item is
// still offered; the chosen one is lost, so callers that need it set it afterwards.
void ZMToolbarSheet::fill(const QStringList& chosen) {
    // Copied out first, since clear() below deletes the items.
    const QString selected = offered_->currentItem() ? offered_->currentItem()->data(kIdentifierRole).toString() : QString();
    chosen_->clear();
    for (const QString& identifier : chosen) chosen_->addItem(makeItem(identifier));
    // What is on the toolbar is offered no more, but for the separator and the space.
    offered_->clear();
    for (const QString& identifier : controller_.toolbarOfferedItems()) {
        if (chosen.contains(identifier) && !toolbarItemRepeats(identifier)) continue;
        offered_->addItem(makeItem(identifier));
        if (identifier == selected) offered_->setCurrentRow(offered_->count() - 1);
    }
    // Called directly because refilling can leave the current row at -1 throughout, and then no
    // change signal comes.
    showButtons();
}

QStringList ZMToolbarSheet::items() const {
    QStringList list;
    for (int row = 0; row < chosen_->count(); ++row) list << chosen_->item(row)->data(kIdentifierRole).toString();
    return list;
}

// Inserts before the selected row, or at the end when none is selected: with a, b, c and row 1
// selected, the new item takes row 1 and b moves to row 2. The new item is then selected, so a
// further add lands before it.
void ZMToolbarSheet::addItem(const QString& identifier) {
    QStringList list = items();
    if (list.contains(identifier) && !toolbarItemRepeats(identifier)) return;
    const int row = chosen_->currentRow();
    const int at = row < 0 ? int(list.size()) : row;
    list.insert(at, identifier);
    fill(list);
    chosen_->setCurrentRow(at);
}

void ZMToolbarSheet::move(int by) {
    const int row = chosen_->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= chosen_->count()) return;
    // The item is taken out before the insertion, so the target counts rows without it: moving row
    // 1 of three down leaves two rows, and inserting at 2 puts it last. The set of items stays the
    // same, so no refill is needed.
    chosen_->insertItem(to, chosen_->takeItem(row));
    chosen_->setCurrentRow(to);
}

// With three rows chosen, row 0 can only go down and row 2 only up, as 2 + 1 < 3 fails; with no
// selection the row is -1 and all three row buttons are off.
void ZMToolbarSheet::showButtons() {
    add_->setEnabled(offered_->currentItem() != nullptr);
    const int row = chosen_->currentRow();
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < chosen_->count());
}
