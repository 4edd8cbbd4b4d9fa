/*
 * Builds the pane where a style is picked, its dictionary lists are ordered and its options are
 * set, and ties it to an AppController. User actions go to the controller, whose signals make the
 * pane refill its widgets from the controller's state. While filling_ is set, the handlers that
 * test it ignore widget signals, so a refill is not taken for a user's choice. Lists are numbered
 * 0 to 5 and segments 0 to 8, and these numbers index the tables and widget arrays. Reloading a
 * list drops its selection, so the buttons are refreshed afterwards.
 */
#include "apps/manager/views/StylePane.h"

#include "apps/manager/core/StyleOptions.h"
#include "apps/manager/views/IconedCell.h"
#include "apps/manager/views/ManagerAlerts.h"
#include "apps/manager/views/StyleExportWindow.h"
#include "apps/manager/views/TechDicWindow.h"

#include "platform/PropertyList.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace manager {

namespace {

// The lists of a side in kStyleLists: English-to-Japanese 0-2, Japanese-to-English 3-5.
constexpr const char* kDictTypeTabs[] = {"TDTab", "UDTab", "UTMATab"};

constexpr const char* kRowType = "row";

// The row the buttons act on: the current row when selected, else the last selected one.
int selectedRowOf(const QListWidget* table) {
    // -1 stands for no selection and goes on to the controller as it is. In an extended selection
    // the current row can be unselected, hence the second test.
    const QList<QListWidgetItem*> selected = table->selectedItems();
    if (selected.isEmpty()) return -1;
    return table->currentItem() && table->currentItem()->isSelected() ? table->currentRow() : table->row(selected.last());
}

// A row of the dictionary tables: the cell draws a 16-point icon in a square of the row's height.
void addRow(QListWidget* list, const QIcon& icon, const QString& name) {
    auto* item = new QListWidgetItem(icon, name);
    // IconedCell takes the shorter side for its icon square, so the height of 19 also sets the
    // icon's width; its text offset of 22 counts on that.
    item->setSizeHint(QSize(200, 19));
    list->addItem(item);
}

}  // namespace

// The table does not reorder its own items. A drop goes to the controller as row numbers, and once
// it is accepted, moved is called with the rows to select afterwards.
StyleDicTable::StyleDicTable(AppController& controller, std::function<void(const QList<int>&)> moved)
    : controller_(controller), moved_(std::move(moved)) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setItemDelegate(new IconedCell(this));
}

QStringList StyleDicTable::mimeTypes() const { return {QString::fromLatin1(kRowType)}; }

// The rows travel as an XML property list holding an array of integers, which dropRows() parses
// again; rows 1 and 3 become the array [1, 3].
QMimeData* StyleDicTable::dragData(const QList<int>& rows) const {
    platform::PlistArray numbers;
    for (int r : rows) numbers.emplace_back(r);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRowType), QByteArray::fromStdString(platform::toXmlPlist(platform::PlistValue(numbers))));
    return data;
}

QMimeData* StyleDicTable::mimeData(const QList<QListWidgetItem*>& items) const {
    QList<int> rows;
    for (QListWidgetItem* item : items) rows << row(item);
    std::sort(rows.begin(), rows.end());
    return dragData(rows);
}

void StyleDicTable::startDrag(Qt::DropActions actions) {
    if (controller_.canDragRows()) QListWidget::startDrag(actions);
}

// Turns the indicator's place into the row before which the entries go: above row 2 gives 2, below
// row 2 gives 3, and empty space gives count(), behind the last row. -1 makes dropEvent() refuse.
int StyleDicTable::dropRowOf(QDropEvent* event) const {
    const QModelIndex at = indexAt(event->position().toPoint());
    switch (dropIndicatorPosition()) {
    case QAbstractItemView::AboveItem: return at.row();
    case QAbstractItemView::BelowItem: return at.row() + 1;
    case QAbstractItemView::OnViewport: return count();
    default: return -1;  // onto a row: refused
    }
}

void StyleDicTable::dragMoveEvent(QDragMoveEvent* event) {
    // The base class goes first because it works out the indicator position read below; its own
    // verdict on the event is then replaced.
    QListWidget::dragMoveEvent(event);
    const bool between = dropIndicatorPosition() != QAbstractItemView::OnItem;
    if (event->source() == this && event->mimeData()->hasFormat(QString::fromLatin1(kRowType)) && between)
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base dropEvent() is not called, as it would insert items of its own beside those of the
// controller. dropRows() runs after the source and the place have passed, since || stops at the
// first true test.
void StyleDicTable::dropEvent(QDropEvent* event) {
    const int at = dropRowOf(event);
    if (event->source() != this || at < 0 || !dropRows(event->mimeData(), at)) {
        event->ignore();
        return;
    }
    // The pane has rebuilt the rows: the drag must not take any away afterwards.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Reads all numbers before the controller is asked, so a payload with one wrong element changes
// nothing. False means refused: a missing format, a text that does not parse, a value that is not
// an array of integers, or a controller that answers nothing.
bool StyleDicTable::dropRows(const QMimeData* data, int at) {
    if (!data || !data->hasFormat(QString::fromLatin1(kRowType))) return false;
    const QByteArray bytes = data->data(QString::fromLatin1(kRowType));
    QList<int> rows;
    // An exception let out of here would pass through Qt's event handling, which does not support
    // that.
    try {
        const platform::PlistValue numbers = platform::parsePlist(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (!numbers.isArray()) return false;
        for (const platform::PlistValue& n : numbers.array()) {
            if (!n.isInteger()) return false;
            rows << int(n.integer());
        }
    } catch (const std::exception&) {
        return false;
    }
    const std::optional<QList<int>> moved = controller_.acceptDrop(rows, at);
    if (!moved) return false;
    moved_(*moved);
    return true;
}

StylePane::StylePane(AppController& controller, ManagerResources resources, QWidget* parent)
    : QWidget(parent), controller_(controller), resources_(std::move(resources)) {
    setObjectName(QStringLiteral("StylePane"));
    auto* layout = new QVBoxLayout(this);

    // The applications.
    auto* applications = new QHBoxLayout;
    for (int control = 0; control < 3; ++control) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        segments_[std::size_t(control)] = new QButtonGroup(this);
        // An exclusive group refuses to uncheck its checked button, but showSegment() must be able
        // to clear a whole group, as one segment is chosen over all three groups.
        segments_[std::size_t(control)]->setExclusive(false);
        for (int index = 0; index < 3; ++index) {
            // Control and index give one number from 0 to 8: control 1, index 2 is segment 5.
            // showSegment() and selectedSegment() use the same formula.
            const int segment = control * 3 + index;
            auto* button = new QToolButton;
            button->setCheckable(true);
            button->setText(resources_.text(QStringLiteral("Seg") + QLatin1String(kStyleSegments[std::size_t(segment)].key)));
            button->setObjectName(QStringLiteral("ZEAppSeg%1_%2").arg(control + 1).arg(index));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            segments_[std::size_t(control)]->addButton(button, index);
            row->addWidget(button);
        }
        connect(segments_[std::size_t(control)], &QButtonGroup::idClicked, this,
                [this, control](int index) { controller_.appSegChange(control, index); });
        applications->addLayout(row);
        applications->addSpacing(8);
    }
    applications->addStretch(1);
    appIcon_ = new QLabel;
    appIcon_->setFixedSize(32, 32);
    applications->addWidget(appIcon_);
    layout->addLayout(applications);

    // The style menu.
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(new QLabel(resources_.text(QStringLiteral("StyleLabel"))));
    stylePopup_ = new QComboBox;
    stylePopup_->setObjectName(QStringLiteral("stylePopup"));
    stylePopup_->setMinimumWidth(220);
    styleRow->addWidget(stylePopup_, 1);
    styleNameEditButton_ = new QPushButton(resources_.text(QStringLiteral("StyleNameEdit")));
    styleNameEditButton_->setObjectName(QStringLiteral("StyleNameEditButton"));
    styleRow->addWidget(styleNameEditButton_);
    layout->addLayout(styleRow);
    connect(stylePopup_, &QComboBox::activated, this, [this](int index) {
        if (!filling_) controller_.changeStyle(index);
    });
    connect(styleNameEditButton_, &QPushButton::clicked, this, &StylePane::editStyleName);

    // The two languages.
    langChangeTab_ = new QTabWidget;
    langChangeTab_->setObjectName(QStringLiteral("langChangeTab"));
    langChangeTab_->addTab(makeSide(0), resources_.text(QStringLiteral("EJTab")));
    langChangeTab_->addTab(makeSide(1), resources_.text(QStringLiteral("JETab")));
    // The controller is told this key and not the visible title, which comes from the string
    // table.
    langChangeTab_->tabBar()->setTabData(0, QStringLiteral("EJTab"));
    langChangeTab_->tabBar()->setTabData(1, QStringLiteral("JETab"));
    // Connected after the tabs are added: the first addTab() already changes the current index and
    // would tell the controller of a selection nobody made.
    connect(langChangeTab_, &QTabWidget::currentChanged, this, [this](int index) {
        if (filling_) return;
        controller_.tabViewDidSelect(langChangeTab_->tabBar()->tabData(index).toString());
        refreshButtons();
    });
    layout->addWidget(langChangeTab_, 1);

    // The rename sheet.
    styleNameWindow_ = new QDialog(this);
    styleNameWindow_->setObjectName(QStringLiteral("styleNameWindow"));
    styleNameWindow_->setWindowModality(Qt::WindowModal);
    auto* sheet = new QVBoxLayout(styleNameWindow_);
    sheet->addWidget(new QLabel(resources_.text(QStringLiteral("StyleNameText"))));
    styleNameField_ = new QLineEdit;
    sheet->addWidget(styleNameField_);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(resources_.text(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(resources_.text(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    sheet->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &StylePane::snOKButtonAction);
    connect(cancel, &QPushButton::clicked, styleNameWindow_, [this] { styleNameWindow_->done(0); });

    // The dictionary-list window and the pane's new-dictionary sheet.
    listWindow_ = new TechDicWindow(controller_.listWindow(), resources_, this);
    listWindow_->setOKAction([this] { return controller_.dicWindowOK(); });
    newDicWindow_ = new QDialog(this);
    newDicWindow_->setObjectName(QStringLiteral("NewDicWindow"));
    newDicWindow_->setWindowModality(Qt::WindowModal);
    auto* newDic = new QGridLayout(newDicWindow_);
    // newUD() sets these three texts by position: 0 stands above the field, and below it 2 is on
    // the left and 1 on the right.
    for (QLabel*& text : newDicTexts_) text = new QLabel;
    newDicNameField_ = new QLineEdit;
    newDic->addWidget(newDicTexts_[0], 0, 0, 1, 2);
    newDic->addWidget(newDicNameField_, 1, 0, 1, 2);
    newDic->addWidget(newDicTexts_[2], 2, 0);
    newDic->addWidget(newDicTexts_[1], 2, 1);
    auto* newDicButtons = new QDialogButtonBox;
    QPushButton* create = newDicButtons->addButton(resources_.text(QStringLiteral("Create")), QDialogButtonBox::AcceptRole);
    QPushButton* dontCreate = newDicButtons->addButton(resources_.text(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    newDic->addWidget(newDicButtons, 3, 0, 1, 2);
    connect(create, &QPushButton::clicked, this, &StylePane::newDicOKButtonAction);
    connect(dontCreate, &QPushButton::clicked, newDicWindow_, [this] { newDicWindow_->done(0); });
    newDicWindow_->resize(440, 150);

    // The style menu's items and the export window.
    exportAction_ = new QAction(resources_.text(QStringLiteral("StyleExportMenu")), this);
    exportWindowAction_ = new QAction(resources_.text(QStringLiteral("StyleExportWindowMenu")), this);
    importAction_ = new QAction(resources_.text(QStringLiteral("StyleInportMenu")), this);
    connect(exportAction_, &QAction::triggered, this, &StylePane::exportStyle);
    connect(exportWindowAction_, &QAction::triggered, this, &StylePane::exportStyle2);
    connect(importAction_, &QAction::triggered, this, &StylePane::importStyle);
    exportWindow_ = new StyleExportWindow(resources_, this);
    connect(exportWindow_, &StyleExportWindow::exportButtonAction, this,
            [this](int position) { saveStyleDialog(exportWindow_, position); });

    // The reloads come before refreshButtons(), because rebuilding a table drops its selection and
    // the button states follow from the selected row. Outside page 0 the lists of all files are on
    // show and need the reload as well.
    connect(&controller_, &AppController::listChanged, this, [this](int list) {
        reloadList(list);
        if (controller_.lowerPage() != 0) reloadAllLists();
        for (int kind = 0; kind < 3; ++kind) listWindow_->reloadTable(kind);
        refreshButtons();
    });
    // Both strings are ready text here, while alertRequested further down brings keys for the
    // string table. The queue's exec() returns after the user has answered.
    connect(&controller_, &AppController::alertTextRequested, this, [this](const QString& header, const QString& message) {
        QApplication::beep();
        // A damaged style file is said at start, before the notices about the connection.
        alertQueue().exec(*makeAlert(listWindow_->isVisible() ? static_cast<QWidget*>(listWindow_) : this, header,
                                     message, resources_.text(QStringLiteral("AlertClose"))));
    });
    connect(&controller_, &AppController::stylesReloaded, this, &StylePane::refillStylePopup);
    connect(&controller_, &AppController::segmentSelected, this, &StylePane::showSegment);
    connect(&controller_, &AppController::styleShown, this, &StylePane::showStyle);
    connect(&controller_, &AppController::langTabReplayRequested, this, &StylePane::replayTabs);
    connect(&controller_, &AppController::alertRequested, this, [this](const QString& header, const QString& message) {
        QApplication::beep();
        // An open sheet blocks the pane, so the alert belongs to whichever window is visible, the
        // rename sheet first, and can be answered there.
        QWidget* parent = styleNameWindow_->isVisible() ? static_cast<QWidget*>(styleNameWindow_)
                          : listWindow_->isVisible()   ? static_cast<QWidget*>(listWindow_)
                                                       : this;
        QMessageBox* box = makeAlert(parent, resources_.text(header), resources_.text(message),
                                     resources_.text(QStringLiteral("AlertClose")));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

// Builds one language's page; side 0 is English-to-Japanese and 1 Japanese-to-English. Two stacks
// lie inside each other: editPopup switches editTab between dictionaries and options, and on the
// dictionary page showSegment() switches cs between the style's own lists and those of all files.
// The widgets go into member arrays by position, where the other methods find them.
QWidget* StylePane::makeSide(int side) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* editPopup = new QComboBox;
    editPopup->addItem(resources_.text(QStringLiteral("DictEdit")), 0);
    editPopup->addItem(resources_.text(QStringLiteral("OptionEdit")), 1);
    editPopups_[std::size_t(side)] = editPopup;
    layout->addWidget(editPopup, 0, Qt::AlignLeft);
    auto* editTab = new QStackedWidget;
    editTabs_[std::size_t(side)] = editTab;
    layout->addWidget(editTab, 1);
    // currentIndexChanged also fires for a change by code, which showSegment() needs when it sends
    // the popup back to item 0.
    connect(editPopup, &QComboBox::currentIndexChanged, editTab, [editPopup, editTab] {
        editTab->setCurrentIndex(editPopup->currentData().toInt() == 0 ? 0 : 1);
    });

    // Page "Dict": the style's three lists, or all files of a kind in segments 5 and 6.
    auto* cs = new QStackedWidget;
    csTab_[std::size_t(side)] = cs;
    auto* types = new QTabWidget;
    dictTypeTabs_[std::size_t(side)] = types;
    for (int k = 0; k < 3; ++k) {
        // Number of the list over both sides: side 1 and k = 2 give 5, the Japanese-to-English
        // memories. It indexes kStyleLists and styleLists_ and is what dictController() takes.
        const int index = side * 3 + k;
        auto* list = new StyleDicTable(controller_, [this, index](const QList<int>& rows) {
            selectRows(index, rows);
            refreshButtons();
        });
        list->setObjectName(QStringLiteral("%1%2Table").arg(side == 0 ? "ej" : "je", QLatin1String(kStyleLists[std::size_t(index)].key)));
        styleLists_[std::size_t(index)] = list;
        connect(list, &QListWidget::itemSelectionChanged, this, [this] {
            if (!filling_) refreshButtons();
        });
        types->addTab(list, resources_.text(QString::fromLatin1(kDictTypeTabs[k])));
        types->tabBar()->setTabData(k, QString::fromLatin1(kDictTypeTabs[k]));
    }
    connect(types, &QTabWidget::currentChanged, this, [this, types](int index) {
        if (filling_) return;
        controller_.tabViewDidSelect(types->tabBar()->tabData(index).toString());
        refreshButtons();
    });
    auto* listsPage = new QWidget;
    auto* listsLayout = new QVBoxLayout(listsPage);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    listsLayout->addWidget(types, 1);
    auto* buttonRow = new QHBoxLayout;
    // The order must be that of Raise, Down, Add and Remove: the loop stores by position, while
    // the connections and refreshButtons() read by those names.
    const char* buttonKeys[] = {"DicRaise", "DicDown", "DicAdd", "DicRemove"};
    for (int b = 0; b < 4; ++b) {
        auto* button = new QPushButton(resources_.text(QString::fromLatin1(buttonKeys[b])));
        button->setObjectName(QStringLiteral("%1%2").arg(side == 0 ? "ej" : "je", QLatin1String(buttonKeys[b])));
        dicButtons_[std::size_t(side)][std::size_t(b)] = button;
        buttonRow->addWidget(button);
    }
    connect(dicButtons_[std::size_t(side)][Raise], &QPushButton::clicked, this, [this, side] { raiseUpTD(side); });
    connect(dicButtons_[std::size_t(side)][Down], &QPushButton::clicked, this, [this, side] { raiseDownTD(side); });
    connect(dicButtons_[std::size_t(side)][Add], &QPushButton::clicked, this, [this, side] { loadTD(side); });
    connect(dicButtons_[std::size_t(side)][Remove], &QPushButton::clicked, this, [this, side] { removeTD(side); });
    buttonRow->addStretch(1);
    for (int kind = 1; kind <= 2; ++kind) {
        auto* button = new QPushButton(resources_.text(kind == 1 ? QStringLiteral("NewUDButton") : QStringLiteral("NewTMAButton")));
        connect(button, &QPushButton::clicked, this, [this, kind] { newUD(kind); });
        buttonRow->addWidget(button);
    }
    listsLayout->addLayout(buttonRow);
    cs->addWidget(listsPage);
    // Both directions side by side: segments 5 and 6 are about every file of their kind.
    for (int kind = 0; kind < 2; ++kind) {
        auto* all = new QWidget;
        auto* allLayout = new QGridLayout(all);
        for (int direction = 0; direction < 2; ++direction) {
            const QString title = (kind == 0 ? QStringLiteral("AllUDTitle") : QStringLiteral("AllUTMATitle")) +
                                  (direction == 0 ? QStringLiteral("EJ") : QStringLiteral("JE"));
            allLayout->addWidget(new QLabel(resources_.text(title)), 0, direction);
            auto* list = new QListWidget;
            list->setItemDelegate(new IconedCell(list));
            // Eight lists share one array: side 1, kind 0, direction 1 is (2 + 0) * 2 + 1 = 5.
            // Each side has its own copies, since a widget can have just one parent.
            allLists_[std::size_t((side * 2 + kind) * 2 + direction)] = list;
            allLayout->addWidget(list, 1, direction);
            // Tags 10, 11: user dictionaries of each direction; 12, 13: memories.
            const int tag = 10 + kind * 2 + direction;
            auto* button = new QPushButton(resources_.text(kind == 0 ? QStringLiteral("NewUDButton") : QStringLiteral("NewTMAButton")));
            connect(button, &QPushButton::clicked, this, [this, tag] { newUD(tag); });
            allLayout->addWidget(button, 2, direction, Qt::AlignLeft);
        }
        cs->addWidget(all);
    }
    editTab->addWidget(cs);

    // Page "Option".
    auto* options = new QScrollArea;
    options->setWidgetResizable(true);
    auto* grid = new QWidget;
    auto* form = new QGridLayout(grid);
    if (side == 0) {
        // The tag is at once the place in kEjOptionKeys, the grid row and the number given to the
        // controller, and showStyle() sets the popups by it.
        for (int tag = 0; tag < int(kEjOptionKeys.size()); ++tag) {
            auto* popup = new QComboBox;
            const QString key = QStringLiteral("EJ_") + QLatin1String(kEjOptionKeys[std::size_t(tag)]);
            for (int item = 0; item < kEjOptionItems[std::size_t(tag)]; ++item)
                popup->addItem(resources_.text(QStringLiteral("%1_%2").arg(key).arg(item)));
            ejPopups_[std::size_t(tag)] = popup;
            form->addWidget(new QLabel(resources_.text(key)), tag, 0);
            form->addWidget(popup, tag, 1);
            connect(popup, &QComboBox::activated, this, [this, tag](int index) {
                if (!filling_) controller_.optionPopupChange(tag, index);
            });
        }
    } else {
        const auto rows = jeOptionRows();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            auto* popup = new QComboBox;
            popup->setObjectName(QString::fromLatin1(rows[r].key));
            for (int tag = 0; tag < rows[r].count(); ++tag) {
                const QString word = rows[r].valueForTag(tag);
                // Three steps to a title: the word's text for this very option, then the text
                // shared between options, then the word itself. The tag goes along as item data,
                // because the controller and showStyle() work with tags and not with item
                // positions.
                QString title = resources_.text(QStringLiteral("JE_%1_%2").arg(QLatin1String(rows[r].key), word));
                if (title.isEmpty()) title = resources_.text(QStringLiteral("JEWord_") + word);
                popup->addItem(title.isEmpty() ? word : title, tag);
            }
            jePopups_.push_back(popup);
            const QString label = resources_.text(QStringLiteral("JE_") + QLatin1String(rows[r].key));
            // Two options stand side by side, each taking a label and a popup column: r = 5 gives
            // row 2 and column 2, so its popup is in column 3.
            const int row = int(r) / 2, column = (int(r) % 2) * 2;
            form->addWidget(new QLabel(label.isEmpty() ? QString::fromLatin1(rows[r].key) : label), row, column);
            form->addWidget(popup, row, column + 1);
            connect(popup, &QComboBox::activated, this, [this, r, popup](int index) {
                if (!filling_) controller_.selectJeOptionPopup(int(r), popup->itemData(index).toInt());
            });
        }
    }
    // rowCount() is one behind the last used row; this empty row takes the spare height and keeps
    // the options together at the top.
    form->setRowStretch(form->rowCount(), 1);
    options->setWidget(grid);
    editTab->addWidget(options);
    return page;
}

int StylePane::selectedSegment() const {
    // The first checked button in order counts; with none checked the answer is -1.
    for (int control = 0; control < 3; ++control)
        for (int index = 0; index < 3; ++index)
            if (segments_[std::size_t(control)]->button(index)->isChecked()) return control * 3 + index;
    return -1;
}

void StylePane::refillStylePopup() {
    filling_ = true;
    stylePopup_->clear();
    const QStringList titles = controller_.styleTitles();
    for (int i = 0; i < titles.size(); ++i) {
        // A separator takes an index of its own in the combo box, so item i remains style i and
        // the index given to changeStyle() needs no conversion.
        if (controller_.isSeparatorAt(i))
            stylePopup_->insertSeparator(i);
        else
            stylePopup_->addItem(titles[i]);
    }
    stylePopup_->setCurrentIndex(controller_.selectedStyle());
    filling_ = false;
}

// Brings the whole pane to a segment: buttons, icon, lower page and then the style. segment must
// be 0 to 8, since it indexes kStyleSegments.
void StylePane::showSegment(int segment) {
    for (int control = 0; control < 3; ++control)
        for (int index = 0; index < 3; ++index)
            segments_[std::size_t(control)]->button(index)->setChecked(control * 3 + index == segment);
    // The bundle holds the images as PNG under the names' base.
    const QFileInfo image(QString::fromLatin1(kStyleSegments[std::size_t(segment)].image));
    // The image's own suffix is tried first, then the same base name as png. With neither found
    // the icon is cleared rather than left from the last segment.
    QString path = resources_.resource(image.completeBaseName(), image.suffix());
    if (path.isEmpty()) path = resources_.resource(image.completeBaseName(), QStringLiteral("png"));
    appIcon_->setPixmap(path.isEmpty() ? QPixmap() : QPixmap(path).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // 0 is the page of the style's own lists; 1 and 2 are the all-files pages, in the order
    // makeSide() added them.
    const int page = controller_.lowerPage();
    for (QStackedWidget* cs : csTab_) cs->setCurrentIndex(page);
    if (page != 0) {
        // The lists of every file show on the "Dict" page.
        for (QComboBox* edit : editPopups_) edit->setCurrentIndex(0);
        reloadAllLists();
    }
    showStyle();
}

void StylePane::reloadAllLists() {
    const QIcon icons[] = {style()->standardIcon(QStyle::SP_FileIcon), style()->standardIcon(QStyle::SP_FileDialogContentsView)};
    // User dictionaries: lists 1 (English-to-Japanese) and 4; memories: 2 and 5.
    const int sources[2][2] = {{1, 4}, {2, 5}};
    // Both sides show the same names, so each source is read twice: kind 1 with direction 0 takes
    // list 2 for side 0 and again for side 1.
    for (int side = 0; side < 2; ++side)
        for (int kind = 0; kind < 2; ++kind)
            for (int direction = 0; direction < 2; ++direction) {
                QListWidget* list = allList(side, kind, direction);
                list->clear();
                for (const QString& name : controller_.dictController(sources[kind][direction]).getAllDictionary())
                    addRow(list, icons[kind], name);
            }
}

// Copies the controller's state into the pane. The guard is dropped before the lists, since
// reloadList() sets it for itself; refreshButtons() comes last, when the old selection is gone.
void StylePane::showStyle() {
    filling_ = true;
    stylePopup_->setCurrentIndex(controller_.selectedStyle());
    styleNameEditButton_->setEnabled(controller_.styleNameEditable());
    for (int tag = 0; tag < int(ejPopups_.size()); ++tag) ejPopups_[std::size_t(tag)]->setCurrentIndex(controller_.ejOption(tag));
    for (std::size_t r = 0; r < jePopups_.size(); ++r) {
        // findData() seeks the item by its tag; for a tag that no item has, it answers -1 and the
        // popup keeps what it showed.
        const int at = jePopups_[r]->findData(controller_.jeOptionTag(int(r)));
        if (at >= 0) jePopups_[r]->setCurrentIndex(at);
    }
    filling_ = false;
    for (int i = 0; i < int(styleLists_.size()); ++i) reloadList(i);
    refreshButtons();
}

// Rebuilds one table from the controller's names, with displayName() giving the visible form. A
// number outside the lists is ignored. The selection is lost; a caller that wants one sets it
// again with selectRows().
void StylePane::reloadList(int list) {
    if (list < 0 || list >= int(styleLists_.size())) return;
    // The old value is put back at the end and not simply false, so that a call from inside
    // another refill does not end the outer guard.
    const bool wasFilling = filling_;
    filling_ = true;
    StyleDicTable* table = styleLists_[std::size_t(list)];
    table->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString& name : controller_.dictController(list).selectedDictionary())
        addRow(table, icon, controller_.listWindow().displayName(name));
    filling_ = wasFilling;
}

// Replaces the selection after a move. Rows that the table lacks are passed over, and an empty
// list leaves nothing selected.
void StylePane::selectRows(int list, const QList<int>& rows) {
    StyleDicTable* table = styleLists_[std::size_t(list)];
    const bool wasFilling = filling_;
    filling_ = true;
    table->clearSelection();
    for (int r : rows)
        if (QListWidgetItem* item = table->item(r)) item->setSelected(true);
    // selectedRowOf() prefers the current row, so the last of the moved rows becomes the one the
    // buttons act on. The Current flag alone leaves the selection as set above.
    if (!rows.isEmpty()) table->setCurrentRow(rows.last(), QItemSelectionModel::Current);
    filling_ = wasFilling;
}

// The controller decides what may be done with the selected row, and just the active list's side
// is updated. With no active list the buttons stay as they are.
void StylePane::refreshButtons() {
    const int list = controller_.activeList();
    if (list < 0) return;
    const DicButtonStates states = controller_.updateButton(selectedRowOf(styleLists_[std::size_t(list)]));
    const auto& buttons = dicButtons_[kStyleLists[std::size_t(list)].english ? 0 : 1];
    buttons[Raise]->setEnabled(states.up);
    buttons[Down]->setEnabled(states.down);
    buttons[Add]->setEnabled(states.add);
    buttons[Remove]->setEnabled(states.remove);
}

// The flag is true for side 1 here and in moveRow(), but true for side 0 in loadTD(), so it cannot
// be copied from one call to the other.
void StylePane::removeTD(int side) {
    const int list = controller_.activeList();
    if (list < 0) return;
    controller_.removeTD(side == 1, selectedRowOf(styleLists_[std::size_t(list)]));
    refreshButtons();
}

void StylePane::raiseUpTD(int side) { moveRow(side, true); }

void StylePane::raiseDownTD(int side) { moveRow(side, false); }

// A moved entry is selected again at the row the controller answers, so the next press moves the
// same entry on. A negative answer leaves the selection alone.
void StylePane::moveRow(int side, bool up) {
    const int list = controller_.activeList();
    if (list < 0) return;
    const int row = selectedRowOf(styleLists_[std::size_t(list)]);
    const int moved = up ? controller_.raiseUpTD(side == 1, row) : controller_.raiseDownTD(side == 1, row);
    if (moved >= 0) selectRows(list, {moved});
    refreshButtons();
}

// The controller answers the page the list window is to show, and prepare() gets it before open(),
// so the window appears already set for this side.
void StylePane::loadTD(int side) {
    const int page = controller_.loadTD(side == 0);
    listWindow_->prepare(side == 0, page);
    listWindow_->setWindowModality(Qt::WindowModal);
    listWindow_->open();
}

// tag is 1 or 2 from the lists page and 10 to 13 from the all-files pages. The controller answers
// three string keys for it, and the field is emptied so the last name is not offered again.
void StylePane::newUD(int tag) {
    const std::array<QString, 3> keys = controller_.newUD(tag);
    newDicNameField_->clear();
    for (std::size_t i = 0; i < keys.size(); ++i) newDicTexts_[i]->setText(resources_.text(keys[i]));
    newDicWindow_->open();
}

// The name goes back to the field before the alert, so the user sees it as the call left it. After
// an alert the sheet stays open for another try; without one it closes with 1.
void StylePane::newDicOKButtonAction() {
    QString name = newDicNameField_->text();
    const std::optional<NameAlert> alert = controller_.newDicOKButtonAction(name);
    newDicNameField_->setText(name);
    if (alert) {
        runNameAlert(newDicWindow_, resources_, *alert);
        return;
    }
    newDicWindow_->done(1);
}

void StylePane::saveStyleDialog(QWidget* parent, int position) {
    // The style is needed just now, for the suggested file name; the handler below keeps the
    // position and not the pointer, as the dialog is answered later.
    const platform::PlistValue* style = position >= 0 ? controller_.storage().getStyleAtIndex(std::size_t(position)) : nullptr;
    if (!style) {
        controller_.exportStyle(-1, QString());  // the export alert
        return;
    }
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(QStringLiteral("(*.qkstyle)"));
    dialog->setDefaultSuffix(QStringLiteral("qkstyle"));
    dialog->selectFile(QString::fromStdString(style->stringAt("Name").value_or("")) + QStringLiteral(".qkstyle"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this, position](const QString& path) {
        QString file = path;
        // Case does not matter in the test: "a" becomes "a.qkstyle", while "a.QKSTYLE" stays as it
        // is.
        if (!file.endsWith(QStringLiteral(".qkstyle"), Qt::CaseInsensitive)) file += QStringLiteral(".qkstyle");
        controller_.exportStyle(position, file);
    });
    dialog->open();
}

void StylePane::exportStyle() { saveStyleDialog(window(), controller_.selectedStyle()); }

void StylePane::exportStyle2() {
    QStringList names;
    // A style without a Name still adds an empty entry, because the position in the pop-up is used
    // as the position in the storage.
    if (const platform::PlistArray* styles = controller_.storage().getAllStyle())
        for (const platform::PlistValue& s : *styles) names << QString::fromStdString(s.stringAt("Name").value_or(""));
    exportWindow_->fill(names, controller_.selectedStyle());
    exportWindow_->setWindowModality(Qt::ApplicationModal);
    exportWindow_->open();
}

// The reading happens in the fileSelected handler, after this method has returned; cancelling
// imports nothing, and the dialog deletes itself on closing.
void StylePane::importStyle() {
    auto* dialog = new QFileDialog(window(), resources_.text(QStringLiteral("Select Import Style File")));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(QStringLiteral("(*.qkstyle)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { controller_.readImportStyle(path); });
    dialog->show();
}

// Tells the controller which tabs stand open without any being clicked, by the keys in the tab
// data. The type tab is that of the language side now in front, as each side has a tab widget of
// its own.
void StylePane::replayTabs() {
    const int side = langChangeTab_->currentIndex();
    const QString language = langChangeTab_->tabBar()->tabData(side).toString();
    QTabWidget* types = dictTypeTabs_[std::size_t(side)];
    controller_.changeLangTab(language, QString(), types->tabBar()->tabData(types->currentIndex()).toString());
}

// The controller gives the text to start from each time, so what was typed before a cancel does
// not come back.
void StylePane::editStyleName() {
    styleNameField_->setText(controller_.editStyleName());
    styleNameWindow_->open();
}

// Renamed alone closes the sheet; with any other result it stays for a correction, the field
// showing the name as the call left it.
void StylePane::snOKButtonAction() {
    QString name = styleNameField_->text();
    const AppController::RenameResult result = controller_.snOKButtonAction(name);
    styleNameField_->setText(name);
    if (result == AppController::RenameResult::Renamed) styleNameWindow_->done(1);
}

}  // namespace manager
