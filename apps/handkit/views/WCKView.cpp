/*
 * Lays out the world clock tool and keeps its widgets in step with a WCLControll, which holds the
 * state. User input goes out through the connections as controller calls; the controller answers
 * with signals, and showRows() or showSearch() then rewrites the widgets from what it holds. Both
 * raise updating_ while they work, so that the selection and search text handlers do not send the
 * view's own changes back as input. The city column's delegate calls the controller directly and
 * leaves the table's model alone.
 */
#include "apps/handkit/views/WCKView.h"

#include "apps/handkit/core/WCLControll.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace handkit {

namespace {

// These are the table's column indexes, so their order must match the header labels and the column
// count set in the constructor.
enum Column { kTimeColumn, kInfoColumn, kAreaColumn };

// The city menu as the editor of a row's "areaColumn".
class CityMenuDelegate : public QStyledItemDelegate {
public:
    CityMenuDelegate(WCLControll& controller, QObject* parent) : QStyledItemDelegate(parent), controller_(controller) {}

    // Builds the list anew for each edit, so it follows the controller's present menu. Disabled
    // entries and separators are added as well: an entry's position in the box is the number that
    // setEditorData() reads and setModelData() sends, so leaving one out would shift the cities
    // after it. The model is a child of the box and goes with it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* menu = new QComboBox(parent);
        auto* model = new QStandardItemModel(menu);
        for (const CityMenuItem& item : controller_.cityMenu()) {
            auto* entry = new QStandardItem(item.title);
            entry->setEnabled(item.enabled);
            // QComboBox draws an entry with this accessible description as a separator line.
            if (item.separator)
                entry->setAccessibleDescription(QStringLiteral("separator"));
            model->appendRow(entry);
        }
        menu->setModel(model);
        return menu;
    }
    // The user role holds the menu position that showRows() stored for this row; -1 leaves the box
    // without a choice.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::UserRole).toInt());
    }
    // The choice goes to the controller, not into the table's model. The cell's text and stored
    // position are written in showRows(), from the controller's rows.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        controller_.chooseCity(index.row(), static_cast<QComboBox*>(editor)->currentIndex());
    }

private:
    WCLControll& controller_;
};

// Returns the cell's item and makes it on first use, so a refresh reuses the items of rows that
// stay; setItem() gives the new item to the table. Just the city column keeps the editable flag,
// which is why the edit triggers open an editor there and not on the clock or the text.
QTableWidgetItem* itemAt(QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        if (column != kAreaColumn)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        table->setItem(row, column, item);
    }
    return item;
}

}  // namespace

WCKView::WCKView(WCLControll& controller, Localizer localize, ClockFaces faces, QWidget* parent)
    : QWidget(parent), controller_(controller), localize_(std::move(localize)) {
    baseCityDate_ = new QLabel(this);
    QFont big = baseCityDate_->font();
    big.setPointSize(big.pointSize() + 3);
    baseCityDate_->setFont(big);

    table_ = new QTableWidget(0, 3, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Info"), QStringLiteral("areaColumn")});
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(68);
    table_->setColumnWidth(kTimeColumn, 72);
    table_->horizontalHeader()->setSectionResizeMode(kInfoColumn, QHeaderView::Stretch);
    table_->setColumnWidth(kAreaColumn, 200);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    // The table does not take ownership of a column's delegate, so both are made its children to
    // be deleted with it.
    table_->setItemDelegateForColumn(kTimeColumn, new ClockCellDelegate(std::move(faces), table_));
    table_->setItemDelegateForColumn(kAreaColumn, new CityMenuDelegate(controller_, table_));

    addButton_ = new QPushButton(localize_(QStringLiteral("wclAdd")), this);
    removeButton_ = new QPushButton(localize_(QStringLiteral("wclRemove")), this);
    auto* searchButton = new QPushButton(localize_(QStringLiteral("wclSearch")), this);
    mapSearchField_ = new QLineEdit(this);
    mapSearchField_->setPlaceholderText(localize_(QStringLiteral("wclMapSearch")));
    auto* browserButton = new QToolButton(this);
    browserButton->setPopupMode(QToolButton::InstantPopup);
    browserButton->setText(QStringLiteral("▾"));
    auto* browserMenu = new QMenu(browserButton);
    // An action group is exclusive by default: checking one browser unchecks the other.
    auto* browsers = new QActionGroup(browserMenu);
    const char* const browserKeys[2] = {"wclMakerBrowser", "wclDefaultBrowser"};
    // The loop index is both the place in browserKeys and the tag given to the controller, so
    // "wclDefaultBrowser" calls setBrowser(1). Reordering the keys would change what a tag means.
    for (int tag = 0; tag < 2; ++tag) {
        QAction* action = browserMenu->addAction(localize_(QString::fromLatin1(browserKeys[tag])));
        action->setCheckable(true);
        action->setChecked(controller_.browserTag() == tag);
        browsers->addAction(action);
        connect(action, &QAction::triggered, this, [this, tag] { controller_.setBrowser(tag); });
    }
    browserButton->setMenu(browserMenu);

    drawer_ = new QFrame(this);
    drawer_->setFrameShape(QFrame::StyledPanel);
    drawer_->setFixedWidth(230);
    csInputBox_ = new QComboBox(drawer_);
    csInputBox_->setEditable(true);
    // Without this, Return would add the typed text to the list, whose entries must stay those of
    // search.items, because selectSearchItem() is given a position in it.
    csInputBox_->setInsertPolicy(QComboBox::NoInsert);
    csInputBox_->lineEdit()->setPlaceholderText(localize_(QStringLiteral("wclSearchHint")));
    // The box says what it is for: the start of a city's name, in English or Japanese.
    auto* searchLabel = new QLabel(localize_(QStringLiteral("wclSearchLabel")), drawer_);
    searchLabel->setWordWrap(true);
    searchLabel->setBuddy(csInputBox_);
    csResultNumField_ = new QLabel(drawer_);
    csCityNameField_ = new QLineEdit(drawer_);
    csCityNameField_->setReadOnly(true);
    csCityTimeField_ = new QLineEdit(drawer_);
    csCityTimeField_->setReadOnly(true);
    csAddButton_ = new QPushButton(localize_(QStringLiteral("wclAddCity")), drawer_);
    auto* drawerLayout = new QVBoxLayout(drawer_);
    drawerLayout->addWidget(searchLabel);
    drawerLayout->addWidget(csInputBox_);
    drawerLayout->addWidget(csResultNumField_);
    drawerLayout->addWidget(csCityNameField_);
    drawerLayout->addWidget(csCityTimeField_);
    drawerLayout->addWidget(csAddButton_);
    drawerLayout->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton_);
    buttons->addWidget(removeButton_);
    buttons->addStretch();
    buttons->addWidget(mapSearchField_, 1);
    buttons->addWidget(browserButton);
    buttons->addWidget(searchButton);
    hours24Check_ = new QCheckBox(localize_(QStringLiteral("wcl24Hour")), this);
    hours24Check_->setChecked(controller_.is24Hour());
    auto* top = new QHBoxLayout;
    top->addWidget(baseCityDate_, 1);
    top->addWidget(hours24Check_);
    auto* main = new QVBoxLayout;
    main->addLayout(top);
    main->addWidget(table_, 1);
    main->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addWidget(drawer_);

    // Connected after the box got its first state above, so that setting it is not reported as a
    // change by the user.
    connect(hours24Check_, &QCheckBox::toggled, this, [this](bool on) { controller_.set24Hour(on); });
    connect(addButton_, &QPushButton::clicked, this, [this] { controller_.addAppointment(); });
    connect(removeButton_, &QPushButton::clicked, this, [this] { controller_.removeSelectedAppointment(); });
    connect(searchButton, &QPushButton::clicked, this, [this] { controller_.openDrawer(); });
    // textEdited is emitted for the user's edits and not for setText(), so the refresh in
    // showRows() needs no guard here.
    connect(mapSearchField_, &QLineEdit::textEdited, this, [this](const QString& text) { controller_.setMapSearchText(text); });
    // The searched text stays in the field but is selected, so typing replaces it.
    connect(mapSearchField_, &QLineEdit::returnPressed, this, [this] {
        controller_.searchMap();
        mapSearchField_->selectAll();
    });
    // Rows are selected whole and one at a time, so any selected item gives the row. An empty
    // selection is passed on as -1.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        if (updating_)
            return;
        const QList<QTableWidgetItem*> selected = table_->selectedItems();
        controller_.selectRow(selected.isEmpty() ? -1 : selected.first()->row());
    });
    connect(csInputBox_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!updating_)
            controller_.setSearchText(text);
    });
    connect(csInputBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] { controller_.csDoSearch(); });
    // activated comes from a choice by the user, not from setCurrentIndex(), so the refresh in
    // showSearch() does not count as one.
    connect(csInputBox_, &QComboBox::activated, this, [this](int item) { controller_.selectSearchItem(item); });
    connect(csAddButton_, &QPushButton::clicked, this, [this] { controller_.csAddCity(); });

    connect(&controller_, &WCLControll::rowsChanged, this, &WCKView::showRows);
    connect(&controller_, &WCLControll::searchChanged, this, &WCKView::showSearch);
    connect(&controller_, &WCLControll::baseDateChanged, baseCityDate_, &QLabel::setText);
    // This view sits inside a larger window, so the request is passed to its top-level window.
    connect(&controller_, &WCLControll::raiseWindow, this, [this] {
        window()->raise();
        window()->activateWindow();
    });
    // The signals report later changes only, so the first state is fetched here by hand.
    baseCityDate_->setText(controller_.baseCityDate());
    showRows();
    showSearch();
}

// Brings the table, the two buttons and the map search field to the controller's state. Setting
// the row count deletes the items of surplus rows and makes room for new ones, which itemAt() then
// fills.
void WCKView::showRows() {
    updating_ = true;
    const auto& rows = controller_.appointments();
    const std::vector<CityMenuItem> menu = controller_.cityMenu();
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const AppointmentData& row = rows[static_cast<std::size_t>(r)];
        itemAt(table_, r, kTimeColumn)->setData(Qt::UserRole, row.time);
        itemAt(table_, r, kInfoColumn)->setText(row.info);
        QTableWidgetItem* city = itemAt(table_, r, kAreaColumn);
        // A negative position or an empty menu shows a blank city. The position is stored either
        // way, for the delegate's editor to start from.
        const int position = PopupCheck::popupLimitCheck(static_cast<int>(menu.size()), row.popupIndex);
        city->setText(position >= 0 && !menu.empty() ? menu[static_cast<std::size_t>(position)].title : QString());
        city->setData(Qt::UserRole, position);
    }
    // A negative selectedRow() means that no row is chosen, matching the -1 sent by the selection
    // handler.
    if (controller_.selectedRow() < 0)
        table_->clearSelection();
    else if (table_->currentRow() != controller_.selectedRow())
        table_->selectRow(controller_.selectedRow());
    addButton_->setEnabled(controller_.addEnabled());
    removeButton_->setEnabled(controller_.removeEnabled());
    // setText() moves the cursor to the end, so the field is left alone while it already holds the
    // same text; otherwise a refresh would disturb someone typing in the middle.
    if (mapSearchField_->text() != controller_.mapSearchText())
        mapSearchField_->setText(controller_.mapSearchText());
    updating_ = false;
}

// Shows or hides the drawer and refills it from the controller's search state.
void WCKView::showSearch() {
    updating_ = true;
    const CitySearch& search = controller_.search();
    drawer_->setVisible(search.open);
    {
        // Clearing and refilling the list changes the current item and the text several times; the
        // box's signals are held back until the final state is in.
        const QSignalBlocker quiet(csInputBox_);
        csInputBox_->clear();
        csInputBox_->addItems(search.items);
        if (search.selectedItem >= 0)
            csInputBox_->setCurrentIndex(search.selectedItem);
        // Must come last: choosing an item puts its title into the edit line, and this restores
        // the text of the search itself.
        csInputBox_->setEditText(search.inputText);
    }
    csInputBox_->lineEdit()->selectAll();
    csResultNumField_->setText(search.resultNum);
    csCityNameField_->setText(search.cityName);
    csCityTimeField_->setText(search.cityTime);
    csAddButton_->setEnabled(search.addEnabled);
    updating_ = false;
}

}  // namespace handkit
