/*
 * Lays out the RSS settings and the list of sites over the tab's own model_. Buttons, pop-ups and
 * radios call the model; its dataSourceIsUpdated signal reloads the table, and loadPreferences
 * reads the settings back into the controls. Cell edits and row drags go through RssSiteTable,
 * which keeps no copy of the sites. A site's name can also be changed in a sheet: clickedEdit
 * fills it and notes the row in sheetRow_, and endSheet stores the name or drops it.
 */
#include "framework/panels/views/ZFWRssTabView.h"

#include "framework/panels/R_Controller.h"
#include "framework/panels/ZelkoEiwaController.h"
#include "framework/services/FrameworkResources.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }

constexpr const char* kDragType = "rssDDPboardType";
// The columns and the site keys they show.
constexpr const char* kColumns[] = {"rssNumber", "rssSiteName", "rssTransMode", "rssTransStyle"};
// The position in this list is the number stored for the site: 0 for no direction, 1 for E→J, 2
// for J→E. Reordering the titles would change the meaning of stored settings.
const QStringList& modeTitles() {
    static const QStringList titles = {QStringLiteral("—"), QStringLiteral("E→J"), QStringLiteral("J→E")};
    return titles;
}

// If the model gives no titles the list is empty, and data() then shows the style as a bare
// number.
QStringList styleTitles() { return ZFWRssTabModel::styleTitles(false).value_or(QStringList{}); }

// Pop-up cells of the mode and style columns.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The delegate is set for columns 2 and 3 alone, so a column other than 2 means the style.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* box = new QComboBox(parent);
        box->addItems(index.column() == 2 ? modeTitles() : styleTitles());
        return box;
    }
    // EditRole supplies the stored number instead of its title, and that number is the entry's
    // index in the box; setModelData writes the index back the same way.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
    }
};

}  // namespace

// The sites as a table; rows are dragged as their numbers, a property list, under
// "rssDDPboardType", and dropped only between rows.
class RssSiteTable : public QAbstractTableModel {
public:
    // The table refers to the tab's model and does not own it.
    RssSiteTable(ZFWRssTabModel& model, QObject* parent) : QAbstractTableModel(parent), model_(model) {}
    void reload() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : model_.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    // Sites are numbered from 1 in the first column, so row 0 shows 1. A missing name reads as an
    // empty string, a missing mode or style as 0.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        const platform::PlistValue site = model_.site(index.row());
        switch (index.column()) {
        case 0: return index.row() + 1;
        case 1: return QString::fromStdString(site.stringAt(kColumns[1]).value_or(""));
        default: {
            const int value = int(site.integerAt(kColumns[index.column()]).value_or(0));
            if (role == Qt::EditRole) return value;
            const QStringList titles = index.column() == 2 ? modeTitles() : styleTitles();
            // A mode of 1 shows as E→J, while a number without a title, such as 7, is shown as "7"
            // so that no index runs past the list.
            return value >= 0 && value < titles.size() ? titles[value] : QString::number(value);
        }
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* keys[] = {"", "ZFWRssSite", "ZFWRssMode", "ZFWRssStyle"};
        return section == 0 ? QStringLiteral("#") : localized(keys[section]);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::ItemIsDropEnabled;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
        // The number column comes from the row's position, so there is nothing in it to edit.
        if (index.column() > 0) flags |= Qt::ItemIsEditable;
        return flags;
    }
    // The name is stored as a string and the mode and style as integers, the types data() reads
    // back; another type would show there as empty or 0.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole || index.column() == 0) return false;
        if (index.column() == 1) model_.setValue(index.row(), kColumns[1], value.toString().toStdString());
        else model_.setValue(index.row(), kColumns[index.column()], std::int64_t(value.toInt()));
        emit dataChanged(index, index);
        return true;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {QLatin1String(kDragType)}; }
    // Selected rows bring one index per column, so counting column 0 alone lists a row once: rows
    // 1 and 3 arrive as eight indexes and are written as the array 1, 3.
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        platform::PlistValue rows{platform::PlistArray{}};
        for (const QModelIndex& index : indexes)
            if (index.column() == 0) rows.array().emplace_back(std::int64_t(index.row()));
        auto* data = new QMimeData;
        data->setData(QLatin1String(kDragType), QByteArray::fromStdString(platform::toXmlPlist(rows)));
        return data;
    }
    // A drop onto a row has a valid parent and a drop on the empty area has row -1; both are
    // refused, leaving the gaps between rows.
    bool canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const override {
        return data->hasFormat(QLatin1String(kDragType)) && !parent.isValid() && row >= 0;
    }
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override {
        if (!canDropMimeData(data, action, row, column, parent)) return false;
        QList<int> rows;
        // Data that cannot be parsed refuses the drop before the model is touched. Entries that
        // are not numbers are skipped.
        try {
            const platform::PlistValue list = platform::parsePlist(data->data(QLatin1String(kDragType)).toStdString());
            if (list.isArray())
                for (const platform::PlistValue& r : list.array())
                    if (r.isNumber()) rows << int(r.integer());
        } catch (const std::exception&) {
            return false;
        }
        moved = model_.moveRows(rows, row);
        return false;  // the list has been rebuilt: nothing for the view to remove
    }
    // The rows that moveRows returned, kept until the dataSourceIsUpdated handler takes them to
    // select them again.
    QList<int> moved;

private:
    ZFWRssTabModel& model_;
};

ZFWRssTabView::ZFWRssTabView(const QRect& frame, QWidget* parent) : ZFWBaseTabView(frame, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);

    auto* buttons = new QHBoxLayout;
    // Creates a button, stores it in the member passed by reference and adds it to the row, so the
    // calls below also set the order on screen.
    const auto button = [&](QToolButton*& field, const char* name, const char* key) {
        field = new QToolButton;
        field->setObjectName(QLatin1String(name));
        field->setText(localized(key));
        buttons->addWidget(field);
    };
    button(segmentReload_, "segmentReload", "ZFWRssReload");
    button(segmentEdit_, "segmentEdit", "ZFWRssRename");
    button(segmentRemove_, "segmentRemove", "ZFWRssRemove");
    buttons->addStretch();
    column->addLayout(buttons);

    auto* settings = new QGridLayout;
    // An entry carries its tag as item data. The model is given the tag and showSettings finds the
    // entry by it, so the order of entries is free but the tags are not.
    popupInterval_ = new QComboBox;
    popupInterval_->setObjectName(QStringLiteral("popupInterval"));
    popupInterval_->addItem(QStringLiteral("—"), 0);
    for (const auto& [key, tag] : {std::pair{"ZFWRssEvery30Minutes", 1}, {"ZFWRssEveryDay", 2}, {"ZFWRssEveryHour", 3}})
        popupInterval_->addItem(localized(key), tag);
    popupStock_ = new QComboBox;
    popupStock_->setObjectName(QStringLiteral("popupStock"));
    // The model gets the tag and not the title: choosing 100 sends 3. The titles go through
    // fromUtf8 because ∞ is not a Latin-1 character.
    for (const auto& [title, tag] : {std::pair{"∞", 0}, {"=", 1}, {"50", 2}, {"100", 3}})
        popupStock_->addItem(QString::fromUtf8(title), tag);
    radioOn_ = new QRadioButton(localized("ZFWRssForce"));
    radioOff_ = new QRadioButton(QStringLiteral("—"));
    auto* range = new QButtonGroup(this);
    // The ids are the values passed to actionRange: 0 for off, 1 for on.
    range->addButton(radioOff_, 0);
    range->addButton(radioOn_, 1);
    radioOff_->setChecked(true);
    settings->addWidget(new QLabel(localized("ZFWRssInterval")), 0, 0);
    settings->addWidget(popupInterval_, 0, 1);
    settings->addWidget(new QLabel(localized("ZFWRssStock")), 0, 2);
    settings->addWidget(popupStock_, 0, 3);
    settings->addWidget(radioOn_, 1, 1);
    settings->addWidget(radioOff_, 1, 2);
    column->addLayout(settings);

    table_ = new RssSiteTable(model_, this);
    listBookmark_ = new QTableView;
    listBookmark_->setObjectName(QStringLiteral("listBookmark"));
    listBookmark_->setModel(table_);
    // A view does not take ownership of its delegates, so the view is made their parent to have
    // them deleted with it.
    listBookmark_->setItemDelegateForColumn(2, new ChoiceDelegate(listBookmark_));
    listBookmark_->setItemDelegateForColumn(3, new ChoiceDelegate(listBookmark_));
    listBookmark_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected and dragged together, but the edit and remove buttons act on
    // the one row selectedRow gives.
    listBookmark_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listBookmark_->setDragDropMode(QAbstractItemView::DragDrop);
    listBookmark_->setDefaultDropAction(Qt::MoveAction);
    listBookmark_->setDragDropOverwriteMode(false);
    // Double-clicking is left out of the edit triggers because the doubleClicked handler below
    // uses it for the model's own action.
    listBookmark_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    listBookmark_->verticalHeader()->hide();
    listBookmark_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    listBookmark_->setColumnWidth(0, 30);
    column->addWidget(listBookmark_, 1);

    zfwRssEditSheet_ = new QDialog(this, Qt::Sheet);
    zfwRssEditSheet_->setObjectName(QStringLiteral("zfwRssEditSheet"));
    auto* form = new QFormLayout(zfwRssEditSheet_);
    editSite_ = new QLineEdit;
    editAddress_ = new QPlainTextEdit;
    // The address is there to be read; endSheet stores nothing but the name.
    editAddress_->setReadOnly(true);
    editAddress_->setFixedHeight(50);
    form->addRow(localized("ZFWRssSite"), editSite_);
    form->addRow(QStringLiteral("URL"), editAddress_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(box);
    connect(box, &QDialogButtonBox::accepted, this, [this] { endSheet(1); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { endSheet(0); });

    connect(segmentReload_, &QToolButton::clicked, this, [this] { model_.clickedReload(); });
    connect(segmentEdit_, &QToolButton::clicked, this, &ZFWRssTabView::clickedEdit);
    // With nothing selected the model is handed -1.
    connect(segmentRemove_, &QToolButton::clicked, this, [this] { model_.clickedRemove(selectedRow()); });
    // activated is sent for the user's choices alone, so showSettings can set the pop-ups without
    // writing the settings back.
    connect(popupInterval_, &QComboBox::activated, this,
            [this](int index) { model_.actionInterval(popupInterval_->itemData(index).toInt()); });
    connect(popupStock_, &QComboBox::activated, this,
            [this](int index) { model_.actionStock(popupStock_->itemData(index).toInt()); });
    connect(range, &QButtonGroup::idClicked, this, [this](int tag) { model_.actionRange(tag); });
    // Only the number and name columns start the action, so a double click on a mode or style cell
    // does nothing here.
    connect(listBookmark_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() <= 1) model_.myDoubleAction(index.row());
    });
    connect(&model_, &ZFWRssTabModel::dataSourceIsUpdated, this, [this] {
        // Taking the list and leaving it empty keeps a later update, not caused by a drag, from
        // selecting these rows again.
        const QList<int> moved = std::exchange(table_->moved, {});
        table_->reload();
        listBookmark_->clearSelection();
        // Select without Clear adds to the selection, so a group of moved rows stays selected
        // together; the view's own selectRow would keep just the last one.
        for (int row : moved) listBookmark_->selectionModel()->select(
            table_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    });
    table_->reload();
}

ZFWRssTabView::~ZFWRssTabView() = default;

// If the panel is absent or is not an R_Controller the cast gives null, and that null is passed on
// to the model.
void ZFWRssTabView::loadPreferences(ZelkoEiwaController& controller) {
    loadPreferences(dynamic_cast<R_Controller*>(controller.panel(PanelTab::Rss)));
}

// The model has to be loaded first, since both the controls and the table read from it.
void ZFWRssTabView::loadPreferences(R_Controller* panel) {
    model_.loadPreferences(panel);
    showSettings();
    table_->reload();
}

// A setting without a tag leaves its pop-up unchanged. A tag that matches no entry makes findData
// return -1, which shows the pop-up with nothing chosen.
void ZFWRssTabView::showSettings() {
    if (const auto interval = model_.intervalTag()) popupInterval_->setCurrentIndex(popupInterval_->findData(*interval));
    if (const auto stock = model_.stockTag()) popupStock_->setCurrentIndex(popupStock_->findData(*stock));
    (model_.forceTranslate() ? radioOn_ : radioOff_)->setChecked(true);
}

// With several rows selected this is the first one the selection model lists, which need not be
// the topmost; without a selection it is -1.
int ZFWRssTabView::selectedRow() const {
    const QModelIndexList rows = listBookmark_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void ZFWRssTabView::clickedEdit() {
    // An open sheet is cancelled before the new row is noted, because endSheet sets sheetRow_ back
    // to -1.
    if (zfwRssEditSheet_->isVisible()) endSheet(0);
    sheetRow_ = selectedRow();
    if (sheetRow_ < 0) return;
    const platform::PlistValue site = model_.site(sheetRow_);
    editSite_->setText(QString::fromStdString(site.stringAt(kNewsSiteNameKey).value_or("")));
    editAddress_->setPlainText(QString::fromStdString(site.stringAt(kNewsURLKey).value_or("")));
    // The flags are passed again because setParent without them would turn the dialog into an
    // embedded child widget. It also hides the dialog, so it comes before open().
    if (myParent_ && zfwRssEditSheet_->parentWidget() != myParent_) zfwRssEditSheet_->setParent(myParent_, Qt::Sheet);
    // open() returns at once; the result arrives later through the button box and endSheet.
    zfwRssEditSheet_->open();
}

// The name is stored for code 1 with a noted row; 0 discards it. Resetting sheetRow_ means that a
// second call cannot rename the row again.
void ZFWRssTabView::endSheet(int code) {
    zfwRssEditSheet_->hide();
    if (code == 1 && sheetRow_ >= 0) model_.rename(sheetRow_, editSite_->text());
    sheetRow_ = -1;
}
