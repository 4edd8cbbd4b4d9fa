/*
 * Shows a ZFWDictTabModel as a two-column table with mode radios and move buttons. User actions go
 * straight to the model; the model's signals come back to reload the table, restore the selection
 * and set the buttons. Nothing is bound at construction, so the radios and buttons do nothing
 * until loadPreferences calls bind. The table holds no data of its own and reads the list afresh
 * whenever the view asks.
 */
#include "framework/panels/views/ZFWDictTabView.h"

#include "framework/panels/ZFWDictTabModel.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/FrameworkResources.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <QTableView>

#include <cstring>

namespace {

QString localized(const char* key) { return hesperonLocalizedString(QLatin1String(key)); }

constexpr int kListTop = 65;  // the list's top edge below the tab's
constexpr int kMargin = 20;
constexpr int kButtonWidth = 70;

}  // namespace

// The list as a table: "checkCell" (a check box) and "itemCell" (the title). A row is dragged
// as its index, 4 bytes in the machine's order, under "dictDDPboardType".
class DictListTableModel : public QAbstractTableModel {
public:
    // Keeps a reference to the list without owning it, so the list must outlive this table.
    explicit DictListTableModel(ZFWDictTabModel& list, QObject* parent)
        : QAbstractTableModel(parent), list_(list) {}
    // A full reset makes the view read the rows again, but it also clears the selection; the
    // listChanged handler in bind puts it back.
    void reload() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : list_.count(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (index.column() == 0 && role == Qt::CheckStateRole)
            return list_.isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        if (index.column() == 1 && role == Qt::DisplayRole) return list_.title(index.row());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? QString() : localized("DictList");
    }
    // While the list's cells are disabled the rows lack ItemIsEnabled, so they are greyed and the
    // user can neither check nor select them.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::ItemIsDropEnabled;  // drops go between rows only
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
        if (list_.cellsEnabled()) flags |= Qt::ItemIsEnabled;
        if (index.column() == 0) flags |= Qt::ItemIsUserCheckable;
        return flags;
    }
    bool setData(const QModelIndex& index, const QVariant&, int role) override {
        // A click flips the check, whatever state it carries.
        if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
        list_.toggleCheck(index.row());
        return true;
    }
    QStringList mimeTypes() const override { return {QLatin1String(kDictDragType)}; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    // The view passes one index per column, so dragging row 3 brings (3,0) and (3,1); removing
    // duplicates leaves the single row 3. Returning null makes the view start no drag.
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        QList<int> rows;
        for (const QModelIndex& index : indexes)
            if (!rows.contains(index.row())) rows.append(index.row());
        if (rows.size() != 1) return nullptr;  // a single row only
        const qint32 row = rows.front();
        QByteArray bytes(sizeof row, '\0');
        std::memcpy(bytes.data(), &row, sizeof row);
        auto* data = new QMimeData();
        data->setData(QLatin1String(kDictDragType), bytes);
        return data;
    }
    // Reads back what mimeData wrote. Missing data, another type or a length other than 4 bytes
    // gives -1; whether the number fits the list is left to validateDrop. The bytes are copied
    // with memcpy because the array need not be aligned for an integer.
    static int sourceRow(const QMimeData* data) {
        if (!data || !data->hasFormat(QLatin1String(kDictDragType))) return -1;
        const QByteArray bytes = data->data(QLatin1String(kDictDragType));
        if (bytes.size() != sizeof(qint32)) return -1;
        qint32 row = -1;
        std::memcpy(&row, bytes.constData(), sizeof row);
        return row;
    }
    // Here row is the gap to drop into: 0 above the first row, the row count below the last. A
    // drop onto a row comes with a valid parent, and one on the empty area with row -1, so both
    // are refused.
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                         const QModelIndex& parent) const override {
        return action == Qt::MoveAction && !parent.isValid() && row >= 0 &&
               list_.validateDrop(sourceRow(data), row, true);
    }
    // The checks run again at the drop itself, and a negative result from acceptDrop also counts
    // as a refusal.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override {
        if (!canDropMimeData(data, action, row, column, parent)) return false;
        return list_.acceptDrop(sourceRow(data), row) >= 0;
    }
    // The view would remove the dragged row after a move; the list has moved it already.
    bool removeRows(int, int, const QModelIndex&) override { return false; }

private:
    ZFWDictTabModel& list_;
};

ZFWDictTabView::ZFWDictTabView(const QRect& frame, QWidget* parent) : ZFWBaseTabView(frame, parent) {
    radioQuick_ = new QRadioButton(localized("ZFWDictQuickMode"), this);
    radioQKED_ = new QRadioButton(localized("ZFWDictQKEDMode"), this);
    radioQuick_->setChecked(true);
    auto* radios = new QButtonGroup(this);
    // The button ids are the model's mode numbers, 0 and 3, which showMode compares against;
    // change them together.
    radios->addButton(radioQuick_, 0);
    radios->addButton(radioQKED_, 3);
    // idClicked comes from user clicks alone, so showMode can set the radios without sending the
    // mode back to the model.
    connect(radios, &QButtonGroup::idClicked, this, [this](int tag) {
        if (model_) model_->selectedRadio(tag);
    });

    listDict_ = new QTableView(this);
    listDict_->setObjectName(QStringLiteral("listDict"));
    listDict_->verticalHeader()->hide();
    listDict_->verticalHeader()->setDefaultSectionSize(20);
    listDict_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listDict_->setSelectionMode(QAbstractItemView::SingleSelection);
    listDict_->setDragDropMode(QAbstractItemView::DragDrop);
    // With overwriting off, the view offers the gaps between rows as drop places, which
    // canDropMimeData needs.
    listDict_->setDragDropOverwriteMode(false);
    listDict_->setDropIndicatorShown(true);
    listDict_->setDefaultDropAction(Qt::MoveAction);
    listDict_->setShowGrid(false);

    buttonUP_ = new QPushButton(localized("ZFWDictUp"), this);
    buttonDOWN_ = new QPushButton(localized("ZFWDictDown"), this);
    buttonUP_->setEnabled(false);
    buttonDOWN_->setEnabled(false);
    connect(buttonUP_, &QPushButton::clicked, this, [this] {
        if (model_) model_->clickedUP(selectedRow());
    });
    connect(buttonDOWN_, &QPushButton::clicked, this, [this] {
        if (model_) model_->clickedDOWN(selectedRow());
    });

    // Placed last because buttonWidth asks the finished buttons for their size. In a tab 520 wide
    // with buttons of 70, the list gets 520 - 60 - 70 = 390 and the buttons start at 430, leaving
    // 20 on either side of them.
    radioQuick_->setGeometry(kMargin, 12, width() - 2 * kMargin, 20);
    radioQKED_->setGeometry(kMargin, 34, width() - 2 * kMargin, 20);
    listDict_->setGeometry(kMargin, kListTop, width() - 3 * kMargin - buttonWidth(), 200);
    buttonUP_->setGeometry(width() - kMargin - buttonWidth(), kListTop, buttonWidth(), 26);
    buttonDOWN_->setGeometry(width() - kMargin - buttonWidth(), kListTop + 30, buttonWidth(), 26);
}

// The move buttons are as wide as the wider of their titles needs, at least the usual width.
int ZFWDictTabView::buttonWidth() const {
    return std::max({kButtonWidth, buttonUP_->sizeHint().width(), buttonDOWN_->sizeHint().width()});
}

// If the controller's selection is missing or of another type, the tab stays as it is. Without a
// look-up panel the model is loaded with an empty list of books.
void ZFWDictTabView::loadPreferences(ZelkoEiwaController& controller) {
    auto* model = dynamic_cast<ZFWDictTabModel*>(controller.dictionarySelection());
    if (!model) return;
    ZelkoPanel* lookup = controller.panel(PanelTab::Dict);
    loadPreferences(*model, lookup ? lookup->qkedDictList() : platform::PlistArray{});
}

// Binding comes first so that signals the model sends while loading already reach the table and
// radios.
void ZFWDictTabView::loadPreferences(ZFWDictTabModel& model, const platform::PlistArray& installed) {
    bind(model);
    model.loadPreferences(installed);
}

// Loading the same model again must not connect its signals a second time, or one change would run
// the handlers twice.
void ZFWDictTabView::bind(ZFWDictTabModel& model) {
    if (model_ == &model) return;
    model_ = &model;
    table_ = new DictListTableModel(model, this);
    listDict_->setModel(table_);
    listDict_->setColumnWidth(0, 24);
    listDict_->horizontalHeader()->setStretchLastSection(true);
    // The reset in reload clears the selection without a selectionChanged signal, so the row is
    // noted before and selected after, and the buttons are updated by hand.
    connect(&model, &ZFWDictTabModel::listChanged, this, [this] {
        const int selected = selectedRow();
        table_->reload();
        if (selected >= 0) selectRow(selected);
        updateButtons();
    });
    connect(&model, &ZFWDictTabModel::entryMoved, this, &ZFWDictTabView::selectRow);
    connect(&model, &ZFWDictTabModel::modeChanged, this, &ZFWDictTabView::showMode);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(listDict_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ZFWDictTabView::updateButtons);
    // The signals report later changes; the present mode is fetched once here.
    showMode(model.getApplet());
}

// An exclusive group ignores unchecking its checked radio, so checking the other one makes the
// switch. A mode other than 0 or 3 leaves the radios as they were.
void ZFWDictTabView::showMode(int mode) {
    radioQuick_->setChecked(mode == 0);
    radioQKED_->setChecked(mode == 3);
    if (table_) table_->reload();  // the cells follow the mode
    update();
}

// Gives -1 when nothing is selected or no table is set yet, since a view without a model has no
// selection model.
int ZFWDictTabView::selectedRow() const {
    const QModelIndexList rows = listDict_->selectionModel() ? listDict_->selectionModel()->selectedRows()
                                                             : QModelIndexList();
    return rows.size() == 1 ? rows.front().row() : -1;
}

// Rows outside the table are ignored. The buttons are updated directly because selecting the
// already selected row sends no signal, though its neighbours may have changed.
void ZFWDictTabView::selectRow(int row) {
    if (!table_ || row < 0 || row >= table_->rowCount()) return;
    listDict_->selectRow(row);
    updateButtons();
}

void ZFWDictTabView::updateButtons() {
    const int row = selectedRow();
    buttonUP_->setEnabled(model_ && model_->canMoveUp(row));
    buttonDOWN_->setEnabled(model_ && model_->canMoveDown(row));
}

void ZFWDictTabView::resizeEvent(QResizeEvent* event) {
    ZFWBaseTabView::resizeEvent(event);
    // The list grows with a taller tab, its top edge staying where it is; it never shrinks here.
    const int wanted = height() - kListTop - kMargin;
    // At a tab height of 380 the wanted height is 380 - 65 - 20 = 295, so the list grows from 200
    // to 295. The width likewise only grows, and the buttons follow its right edge.
    QRect list = listDict_->geometry();
    if (wanted > list.height()) list.setHeight(wanted);
    list.setWidth(std::max(list.width(), width() - 3 * kMargin - buttonWidth()));
    listDict_->setGeometry(list);
    buttonUP_->move(list.right() + kMargin, kListTop);
    buttonDOWN_->move(list.right() + kMargin, kListTop + 30);
}
