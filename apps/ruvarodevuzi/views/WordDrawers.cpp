/*
 * Shows the state of two word models in drawers docked at the right of a document window. Each
 * constructor builds its widgets and connects them straight to the model's actions, and reload
 * copies the model's state back into the widgets. The drawers keep no word data of their own: a
 * click changes the model, and the change becomes visible through reload, which followDrawerModel
 * ties to the model. The models are held by reference and must outlive their drawers.
 */
#include "apps/ruvarodevuzi/views/WordDrawers.h"

#include "apps/ruvarodevuzi/core/MyDocument.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"
#include "apps/ruvarodevuzi/core/ZEAppController.h"
#include "apps/ruvarodevuzi/core/ZETemplateWordController.h"
#include "apps/ruvarodevuzi/views/EditorDrawers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The drawers' minimum content width.
constexpr int kWordDrawerWidth = 150;

void dockAtRight(QDockWidget& drawer, const char* name) { dockDrawerAtRight(drawer, name, kWordDrawerWidth); }

// Makes the two-column list both drawers use. Selecting single whole rows lets the current row
// stand for the chosen word, and with editing off a double click is free to mean "replace".
QTableWidget* wordTable(QWidget* parent) {
    auto* table = new QTableWidget(parent);
    table->setColumnCount(2);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

QString localized(MyDocument& document, const char* key) { return document.app().localizedString(QString::fromLatin1(key)); }

}  // namespace

// The document serves only to look up button and label texts and is not kept; later reads go
// through the model.
ZEAltWordDrawer::ZEAltWordDrawer(ZEAltWordController& model, MyDocument& document, QWidget* parent)
    : QDockWidget(parent), model_(model) {
    dockAtRight(*this, "zeAltWordDrawer");
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    altWordDrawerTitle_ = new QLabel(content);
    QFont bold = altWordDrawerTitle_->font();
    bold.setBold(true);
    altWordDrawerTitle_->setFont(bold);
    altWordOriginalTitle_ = new QLabel(localized(document, "ALT Original"), content);
    altWordOriginal_ = new QLabel(content);
    // Lets the user select the original word with the mouse and copy it.
    altWordOriginal_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    altWordMessage_ = new QLabel(content);
    // A long message breaks into lines instead of forcing the drawer wider.
    altWordMessage_->setWordWrap(true);
    altWordTableView_ = wordTable(content);
    clearButton_ = new QPushButton(localized(document, "ALT Clear"), content);
    replaceButton_ = new QPushButton(localized(document, "ALT Replace"), content);
    auto* close = new QPushButton(localized(document, "Drawer Close"), content);
    auto* original = new QHBoxLayout;
    original->addWidget(altWordOriginalTitle_);
    original->addWidget(altWordOriginal_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clearButton_);
    buttons->addStretch(1);
    buttons->addWidget(replaceButton_);
    buttons->addWidget(close);
    layout->addWidget(altWordDrawerTitle_);
    layout->addLayout(original);
    layout->addWidget(altWordMessage_);
    layout->addWidget(altWordTableView_, 1);
    layout->addLayout(buttons);
    setWidget(content);

    // The row is read when the action fires, not when it is connected. Without a current row it is
    // -1, which is passed on, so replaceAltWord has to accept that value.
    auto chosen = [this] { model_.replaceAltWord(altWordTableView_->currentRow()); };
    connect(altWordTableView_, &QTableWidget::cellDoubleClicked, this, chosen);
    connect(replaceButton_, &QPushButton::clicked, this, chosen);
    // Clearing and closing go directly to the model; the drawer does not change its own widgets on
    // these clicks.
    connect(clearButton_, &QPushButton::clicked, &model, &ZEAltWordController::clearLearning);
    connect(close, &QPushButton::clicked, &model, &ZEAltWordController::closeAltWord);
    // Must stay after the widgets are made, because reload uses all of them.
    followDrawerModel(this, model, &ZEAltWordDrawer::reload);
}

// Rewrites the whole drawer from the model's display, so it can run at any time and needs no
// record of what changed.
void ZEAltWordDrawer::reload() {
    const ZEAltWordController::Display& shown = model_.display();
    altWordDrawerTitle_->setText(shown.title);
    // The model speaks of what is hidden and Qt of what is visible, hence the negations.
    altWordOriginalTitle_->setVisible(!shown.originalTitleHidden);
    altWordOriginal_->setText(shown.originalWord);
    altWordMessage_->setText(shown.message);
    altWordMessage_->setVisible(!shown.messageHidden);
    // Table, clear and replace appear and vanish together, since the buttons make no sense without
    // a list; the close button stays.
    altWordTableView_->setVisible(!shown.tableHidden);
    clearButton_->setVisible(!shown.tableHidden);
    replaceButton_->setVisible(!shown.tableHidden);
    const int rows = model_.numberOfRows();
    // Rows that remain keep their items until they are replaced below; going from 5 rows to 3
    // deletes the items of the last two.
    altWordTableView_->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        // The model's column constants serve as table columns too, so they must stay within the
        // two columns wordTable makes.
        for (int column : {ZEAltWordController::WordColumn, ZEAltWordController::DictionaryColumn}) {
            const ZEAltWordController::Cell cell = model_.objectValue(r, column);
            auto* item = new QTableWidgetItem(cell.text);
            // A cell without a valid colour keeps the table's normal text colour.
            if (cell.color.isValid()) item->setForeground(cell.color);
            // The table takes ownership of the item and deletes the one it replaces.
            altWordTableView_->setItem(r, column, item);
        }
    }
}

// Built like the other drawer, with an entry field in place of the original word.
ZETemplateWordDrawer::ZETemplateWordDrawer(ZETemplateWordController& model, MyDocument& document, QWidget* parent)
    : QDockWidget(parent), model_(model) {
    dockAtRight(*this, "zeTemplateWordDrawer");
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    auto* label = new QLabel(localized(document, "TW Word"), content);
    templateWordField_ = new QLineEdit(content);
    auto* lookUp = new QPushButton(localized(document, "TW Look Up"), content);
    templateWordTableView_ = wordTable(content);
    replaceButton_ = new QPushButton(localized(document, "ALT Replace"), content);
    auto* close = new QPushButton(localized(document, "Drawer Close"), content);
    auto* field = new QHBoxLayout;
    field->addWidget(templateWordField_, 1);
    field->addWidget(lookUp);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(replaceButton_);
    buttons->addWidget(close);
    layout->addWidget(label);
    layout->addLayout(field);
    layout->addWidget(templateWordTableView_, 1);
    layout->addLayout(buttons);
    setWidget(content);

    // textEdited reports typing but not setText, so the text reload writes into the field is not
    // sent back to the model.
    connect(templateWordField_, &QLineEdit::textEdited, &model, &ZETemplateWordController::setTemplateWord);
    // The Return key and the look-up button start the same search, on the word the model has
    // already received through textEdited.
    connect(templateWordField_, &QLineEdit::returnPressed, &model, &ZETemplateWordController::enterWord);
    connect(lookUp, &QPushButton::clicked, &model, &ZETemplateWordController::enterWord);
    // As in the other drawer, the row is -1 when no row is current.
    auto chosen = [this] { model_.replacetemplateWord(templateWordTableView_->currentRow()); };
    connect(templateWordTableView_, &QTableWidget::cellDoubleClicked, this, chosen);
    connect(replaceButton_, &QPushButton::clicked, this, chosen);
    connect(close, &QPushButton::clicked, &model, &ZETemplateWordController::closetemplateWord);
    followDrawerModel(this, model, &ZETemplateWordDrawer::reload);
}

void ZETemplateWordDrawer::reload() {
    // setText moves the cursor to the end. Skipping it when the text already matches lets the user
    // go on typing in the middle of a word.
    if (templateWordField_->text() != model_.templateWord()) templateWordField_->setText(model_.templateWord());
    replaceButton_->setEnabled(model_.replaceEnabled());
    replaceButton_->setVisible(!model_.replaceHidden());
    const int rows = model_.numberOfRows();
    // Old rows are cut off or new ones added first, then each remaining cell gets a fresh item
    // owned by the table.
    templateWordTableView_->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int column : {ZETemplateWordController::WordColumn, ZETemplateWordController::DictionaryColumn})
            templateWordTableView_->setItem(r, column, new QTableWidgetItem(model_.objectValue(r, column)));
}

// The window is the parent of both drawers and deletes them, so nothing is returned for the caller
// to keep.
void attachWordDrawers(QMainWindow& window, MyDocument& document) {
    auto* altWord = new ZEAltWordDrawer(document.altWordController(), document, &window);
    auto* templateWord = new ZETemplateWordDrawer(document.templateWordController(), document, &window);
    window.addDockWidget(Qt::RightDockWidgetArea, altWord);
    window.addDockWidget(Qt::RightDockWidgetArea, templateWord);
}
