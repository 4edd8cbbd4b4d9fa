/*
 * Builds the example-archives panel out of Qt widgets and keeps them in step with the base
 * controller, which holds the query, the mode, the examples and the copy texts. What the user does
 * goes to the base through setQueryText, setMode and searchExampleArchives; results come back
 * through the listReloaded and queryChanged signals. The table reads archArray() through a model
 * that keeps no copy, so reload has to follow every change of that array. The widget pointers are
 * null until buildViews has run, so nothing else may touch them earlier.
 */
#include "framework/panels/views/A_ControllerView.h"

#include "framework/panels/views/ZEFCell.h"
#include "framework/services/FrameworkResources.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return hesperonLocalizedString(QString::fromUtf8(key)); }

// The examples' cell: the selection's background, then the two lines as bare text.
class ExampleCell : public ZEFCell {
public:
    using ZEFCell::ZEFCell;
    // The style paints only the item's panel, with the text cleared. It has to come before
    // ZEFCell::paint, or the background would cover the lines.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem inset = option;
        // Only the text moves in by 3 pixels; the background drawn above still fills the whole
        // cell.
        inset.rect = option.rect.adjusted(3, 0, 0, 0);
        if (option.state & QStyle::State_Selected)
            inset.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
        ZEFCell::paint(painter, inset, index);
    }
};

QToolButton* segment(const QString& text, int width, const QFont& font, bool checkable) {
    auto* button = new QToolButton();
    button->setText(text);
    button->setFont(font);
    button->setFixedWidth(width);
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

}  // namespace

// Row n is example n of archArray(), which lets doCopy pass a table row straight to copyTextFor.
class ArchiveListModel : public QAbstractListModel {
public:
    explicit ArchiveListModel(const A_Controller& panel) : panel_(panel) {}
    void reload() {
        // Nothing happens between the two calls because the data lives in the panel; the reset
        // only makes the table read it again.
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat list: only the invisible root has rows, so a valid parent answers 0.
        return parent.isValid() ? 0 : int(panel_.archArray().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        return panel_.archArray().value(index.row());
    }

private:
    const A_Controller& panel_;
};

A_ControllerView::A_ControllerView() : fontInfo_(QStringLiteral("Helvetica")) { fontInfo_.setPointSize(10); }

A_ControllerView::~A_ControllerView() {
    // A widget that was given a parent is left for that parent to delete. The QPointer is null if
    // the widget is already gone, which prevents a second delete.
    if (myView_ && !myView_->parent()) delete myView_.data();
}

void A_ControllerView::initialize(const PanelSetup& setup) {
    // The widgets come first, so view() already answers one while the base class initializes. The
    // signals are connected last, so anything the base emits during its own initialize does not
    // reach these handlers.
    buildViews(setup.frame);
    A_Controller::initialize(setup);
    connect(this, &A_Controller::listReloaded, this, &A_ControllerView::reload);
    connect(this, &A_Controller::queryChanged, this, [this](const QString& text) {
        // Text that is already shown is not set again, because setText would move the cursor to
        // the end while the user types in the middle of a word.
        if (queryField_->text() != text) queryField_->setText(text);
    });
}

void A_ControllerView::buildViews(const QRect& frame) {
    myView_ = new QWidget();
    myView_->setObjectName(QStringLiteral("archivesPanel"));
    myView_->resize(frame.size());
    auto* layout = new QVBoxLayout(myView_);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    auto* top = new QHBoxLayout();
    top->setSpacing(4);
    queryField_ = new QLineEdit(myView_);
    queryField_->setObjectName(QStringLiteral("queryField"));
    queryField_->setClearButtonEnabled(true);
    queryField_->setFont(fontInfo_);
    // textEdited fires for the user's edits but not for setText, so the queryChanged handler
    // cannot loop back through here.
    connect(queryField_, &QLineEdit::textEdited, this, [this](const QString& text) { setQueryText(text); });
    // Return in the field searches.
    connect(queryField_, &QLineEdit::returnPressed, this, [this] {
        // Hands over the field's text once more, so the search also covers text that was put there
        // by setText and raised no textEdited.
        setQueryText(queryField_->text());
        searchExampleArchives();
    });
    top->addWidget(queryField_, 1);
    andOr_ = new QButtonGroup(myView_);
    andOr_->setExclusive(true);
    for (int i = 0; i < 2; ++i) {
        QToolButton* button = segment(QLatin1String(i == 0 ? "AND" : "OR"), 35, fontInfo_, true);
        andOr_->addButton(button, i);
        top->addWidget(button);
    }
    // button() looks up by id, so And has to equal the 0 given to the AND button above.
    andOr_->button(And)->setChecked(true);
    connect(andOr_, &QButtonGroup::idClicked, this, [this](int id) { setMode(id == 0 ? And : Or); });
    layout->addLayout(top);

    auto* copyRow = new QHBoxLayout();
    copyRow->setSpacing(0);
    copyText_ = new QLabel(localized("ToCopy"), myView_);
    copyText_->setFont(fontInfo_);
    copyRow->addWidget(copyText_);
    copyRow->addSpacing(4);
    copyButtons_ = new QButtonGroup(myView_);
    // The group only supplies ids here: the buttons are not checkable, and ids 0 to 2 reach doCopy
    // as its segment.
    copyButtons_->setExclusive(false);
    const char* labels[3] = {"BothCopy", "SrcCopy", "DstCopy"};
    const int widths[3] = {70, 55, 55};
    for (int i = 0; i < 3; ++i) {
        QToolButton* button = segment(localized(labels[i]), widths[i], fontInfo_, false);
        button->setEnabled(false);
        copyButtons_->addButton(button, i);
        copyRow->addWidget(button);
    }
    connect(copyButtons_, &QButtonGroup::idClicked, this, &A_ControllerView::doCopy);
    copyRow->addStretch();
    layout->addLayout(copyRow);

    archTable_ = new QTableView(myView_);
    archTable_->setObjectName(QStringLiteral("ExampleArchives"));
    model_ = new ArchiveListModel(*this);
    // setModel does not take ownership, so the table is made the model's parent and deletes it.
    model_->setParent(archTable_);
    archTable_->setModel(model_);
    archTable_->horizontalHeader()->hide();
    archTable_->verticalHeader()->hide();
    archTable_->verticalHeader()->setDefaultSectionSize(34);
    archTable_->setAlternatingRowColors(true);
    archTable_->setShowGrid(false);
    archTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    archTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    archTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    archTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    archTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    archTable_->setItemDelegate(new ExampleCell(archTable_));
    // Takes off the layout's 2-pixel margins on both sides: a frame 300 wide gives 296. reload
    // uses this until the table is visible.
    frameWidth_ = frame.width() - 4;
    archTable_->setColumnWidth(0, frameWidth_);
    // Has to follow setModel, which gives the table a new selection model.
    connect(archTable_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const bool selected = archTable_->selectionModel()->hasSelection();
        for (QAbstractButton* button : copyButtons_->buttons()) button->setEnabled(selected);
    });
    layout->addWidget(archTable_, 1);

    archHit_ = new QLabel(myView_);
    archHit_->setObjectName(QStringLiteral("archHit"));
    archHit_->setFont(fontInfo_);
    archHit_->setFixedHeight(14);
    layout->addWidget(archHit_);
}

void A_ControllerView::reload() {
    model_->reload();
    // A model reset clears the selection without emitting selectionChanged, so the buttons must be
    // disabled here directly.
    for (QAbstractButton* button : copyButtons_->buttons()) button->setEnabled(false);
    // The column is as wide as the table, or as the widest line of an example. Before the table
    // is first laid out, its frame's width stands for it.
    int width = archTable_->isVisible() ? archTable_->viewport()->width() : frameWidth_ - 2 * archTable_->frameWidth();
    // The 6 extra pixels make room for the cell's 3-pixel inset. With a table 294 wide and a
    // longest line of 320, the column becomes 326 and the table scrolls sideways.
    const QFontMetrics metrics(archTable_->font());
    for (const QString& example : archArray())
        for (const QString& line : example.split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line) + 6);
    archTable_->setColumnWidth(0, width);
    // Without a query or with a null hitText() the label keeps its earlier text; an empty but
    // non-null one blanks it.
    if (!query().isEmpty() && !hitText().isNull()) archHit_->setText(hitText());
}

void A_ControllerView::doCopy(int segment) {
    const QModelIndexList rows = archTable_->selectionModel()->selectedRows();
    // With no row selected the clipboard keeps what it had.
    if (rows.isEmpty()) return;
    QApplication::clipboard()->setText(copyTextFor(segment, rows.first().row()));
}

// Like copyButton, answers null for an id its group lacks: valid ids are 0 and 1 here, 0 to 2
// there.
QAbstractButton* A_ControllerView::andOrButton(int segment) const { return andOr_->button(segment); }
QAbstractButton* A_ControllerView::copyButton(int segment) const { return copyButtons_->button(segment); }
