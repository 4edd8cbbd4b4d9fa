/*
 * Builds the main window and keeps it in step with the controller, which holds the dictionaries,
 * the entries and the selection. User input is passed on to the controller; its signals come back
 * to refill the tables, switch or scroll the entry panes, open alerts and enable commands. Tables
 * are filled under the filling_ flag, so that selections made by code are not taken for the
 * user's. Closing goes through closeEvent, which puts an unsaved entry away first when the user
 * asked for the close and then ends the application.
 */
#include "apps/vizuzuruz/views/UDEMainWindow.h"

#include "apps/vizuzuruz/views/EJEntryPane.h"
#include "apps/vizuzuruz/views/TJAlert.h"
#include "apps/vizuzuruz/views/TJEntryPane.h"
#include "apps/vizuzuruz/views/UDEToolbar.h"

#include "platform/appkit/AppShell.h"
#include "platform/appkit/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include <utility>

namespace vizuzuruz {

namespace {

// Keys and titles run in step: the index is the table column, the first array is handed to
// cellValue and the second gives the header text. A column added to one needs its place in the
// other, and the fixed count of 4 in the constructor and in reloadTables must follow.
const char* const kItemColumns[] = {"original", "pos", "translate", "dictionary"};
const char* const kItemColumnTitles[] = {"ColumnOriginal", "ColumnPos", "ColumnTranslate", "ColumnDictionary"};

}  // namespace

// Asks before the base class sees the press, since that is where the selection would change. A
// refused press is accepted and dropped, so the old row stays selected. Below the last row rowAt
// gives -1, and the press goes on without a question.
void UDEItemList::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(static_cast<int>(event->position().y()));
    if (row >= 0 && shouldSelectRow && !shouldSelectRow(row)) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

// A refused key press answers NoUpdate, which leaves the selection as it was. Other events, and
// calls without an event such as those made by code, take the table's usual course.
QItemSelectionModel::SelectionFlags UDEItemList::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    // Clicks were asked about as they were pressed; moves by the keyboard are asked here.
    if (event && event->type() == QEvent::KeyPress && index.isValid() && shouldSelectRow && !shouldSelectRow(index.row()))
        return QItemSelectionModel::NoUpdate;
    return QTableWidget::selectionCommand(index, event);
}

// Creates the widgets first, then the menus and status bar, then the connections, and fills
// everything last. The order matters, because the closing calls use the toolbar, the menu items
// and the pages made before them. The controller and the strings are kept by reference and must
// outlive the window.
UDEMainWindow::UDEMainWindow(UDEAppController& controller, const TJStrings& strings, const QString& images, Links links,
                             QWidget* parent)
    : QMainWindow(parent), controller_(controller), strings_(strings) {
    setObjectName(QStringLiteral("VizuzuruzWindow"));
    appkit::markMainWindow(*this);
    setWindowTitle(QStringLiteral("Vizuzuruz"));
    toolbar_ = new UDEToolbar(images, [&strings](const QString& key) { return strings(key); }, this);
    toolbar_->createToolbar(*this);
    connect(toolbar_, &UDEToolbar::noteEjNew, &controller_, &UDEAppController::entryEjNew);
    connect(toolbar_, &UDEToolbar::noteJeNew, &controller_, &UDEAppController::entryJeNew);
    connect(toolbar_, &UDEToolbar::noteEdit, &controller_, &UDEAppController::entryEdit);
    connect(toolbar_, &UDEToolbar::noteSave, &controller_, &UDEAppController::entrySave);
    connect(toolbar_, &UDEToolbar::noteDelete, &controller_, &UDEAppController::entryDelete);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    auto* filters = new QHBoxLayout;
    dictionaryPopup_ = new QComboBox(central);
    dictionaryPopup_->setObjectName(QStringLiteral("dictionaryPopup"));
    dictionaryPopup_->setMinimumWidth(160);
    directionPop_ = new QComboBox(central);
    directionPop_->setObjectName(QStringLiteral("directionPop"));
    // Each entry carries its tag as item data, because the order shown differs from the numbers:
    // the first entry has tag 4 and the second tag 0. Choices are therefore sent as tags and
    // looked up by tag, not by index.
    for (const auto& [tag, key] : {std::pair{4, "FilterAll"}, {0, "FilterBegins"}, {1, "FilterEnds"}, {2, "FilterEquals"}})
        directionPop_->addItem(text(key), tag);
    querySearch_ = new QLineEdit(central);
    querySearch_->setObjectName(QStringLiteral("querySearch"));
    querySearch_->setClearButtonEnabled(true);
    querySearch_->setPlaceholderText(text("SearchPlaceholder"));
    posPopup_ = new QComboBox(central);
    posPopup_->setObjectName(QStringLiteral("posPopup"));
    filters->addWidget(new QLabel(text("DictionaryLabel"), central));
    filters->addWidget(dictionaryPopup_);
    filters->addSpacing(12);
    filters->addWidget(directionPop_);
    filters->addWidget(querySearch_, 1);
    filters->addWidget(posPopup_);
    column->addLayout(filters);

    itemList_ = new UDEItemList(0, 4, central);
    itemList_->setObjectName(QStringLiteral("itemList"));
    QStringList titles;
    for (const char* key : kItemColumnTitles) titles << text(key);
    itemList_->setHorizontalHeaderLabels(titles);
    itemList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    itemList_->setSelectionMode(QAbstractItemView::SingleSelection);
    itemList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    itemList_->verticalHeader()->hide();
    itemList_->horizontalHeader()->setStretchLastSection(true);
    // Headwords and translations get the room; the part of speech and the dictionary take what
    // their texts need.
    itemList_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    itemList_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    itemList_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    itemList_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    itemList_->setWordWrap(false);
    itemList_->setTextElideMode(Qt::ElideRight);
    // Room for a screenful of entries, not three rows.
    const int rowHeight = itemList_->verticalHeader()->defaultSectionSize();
    // The minimum is the header, eight rows of the default height and the frame at top and bottom.
    // With a header of 25, rows of 30 and a frame of 1 that makes 25 + 240 + 2 = 267 pixels.
    itemList_->setMinimumHeight(itemList_->horizontalHeader()->sizeHint().height() + 8 * rowHeight + 2 * itemList_->frameWidth());
    // Both the mouse and the keyboard path of the list ask the controller through this one hook.
    itemList_->shouldSelectRow = [this](int row) { return controller_.tableViewShouldSelectRow(row); };

    itemTab_ = new QStackedWidget(central);
    itemTab_->setObjectName(QStringLiteral("itemTab"));
    // Every pane gets a scroll area of its own, and that area is the page of the stack. The tag
    // leads to the page number through pageOfTag_ and to the form through panes_, so both must be
    // set together.
    auto addPane = [this](int tag, ControlForm* pane) {
        auto* area = new QScrollArea(itemTab_);
        area->setWidgetResizable(true);
        area->setWidget(pane);
        pageOfTag_[tag] = itemTab_->addWidget(area);
        panes_[tag] = pane;
    };
    // English-to-Japanese panes use their code as tag, 0 to 6. Japanese-to-English panes add 100,
    // so code 5 becomes tag 105 and cannot meet the other 5.
    for (int code = 0; code <= 6; ++code) addPane(code, new EJEntryPane(*controller_.ejPane(code), strings));
    for (const auto& pos : kTJPartsOfSpeech)
        addPane(100 + pos.code, new TJEntryPane(*controller_.tj().editorFor(pos.code)));

    dictList_ = new QTableWidget(0, 2, central);
    dictList_->setObjectName(QStringLiteral("dictList"));
    dictList_->setHorizontalHeaderLabels({text("ColumnName"), text("ColumnNumber")});
    dictList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dictList_->setSelectionMode(QAbstractItemView::NoSelection);
    dictList_->verticalHeader()->hide();
    // The names get the room the counts do not need.
    dictList_->horizontalHeader()->setStretchLastSection(false);
    dictList_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    dictList_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    auto* lower = new QSplitter(Qt::Horizontal, central);
    lower->addWidget(itemTab_);
    lower->addWidget(dictList_);
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Vertical, central);
    split->setObjectName(QStringLiteral("listSplit"));
    split->addWidget(itemList_);
    split->addWidget(lower);
    split->setChildrenCollapsible(false);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    // The list starts 60 pixels above its minimum height; the splitter scales both sizes to the
    // room it really has.
    split->setSizes({itemList_->minimumHeight() + 60, 360});
    column->addWidget(split, 1);
    setCentralWidget(central);
    // Must come before the first validateToolbar below, which goes through the menu items made
    // here.
    buildMenus(links);

    statusText_ = new QLabel(this);
    statusText_->setObjectName(QStringLiteral("statusText"));
    busy_ = new QProgressBar(this);
    busy_->setObjectName(QStringLiteral("busyIndicator"));
    busy_->setRange(0, 0);  // turning: how long is not known
    busy_->setMaximumWidth(120);
    busy_->setMaximumHeight(14);
    busy_->setTextVisible(false);
    busy_->hide();
    statusBar()->addWidget(busy_);
    statusBar()->addWidget(statusText_, 1);

    // activated is sent for a user's choice and not for setCurrentIndex, so refilling these boxes
    // does not report back to the controller and needs no guard.
    connect(dictionaryPopup_, &QComboBox::activated, this, [this](int index) { controller_.chooseDictionary(index); });
    connect(directionPop_, &QComboBox::activated, this, [this](int index) {
        controller_.directionAction(directionPop_->itemData(index).toInt());
    });
    connect(posPopup_, &QComboBox::activated, this, [this](int index) {
        controller_.posAction(posPopup_->itemData(index).toInt());
    });
    connect(querySearch_, &QLineEdit::textEdited, &controller_, &UDEAppController::controlTextDidChange);
    connect(itemList_, &QTableWidget::itemSelectionChanged, this, [this] {
        // Unlike activated, this signal also follows changes made by code. Without the check,
        // filling the table would overwrite the controller's selected row and act as a click.
        if (filling_) return;
        const auto rows = itemList_->selectionModel()->selectedRows();
        // The row is stored before the click is reported, so the controller handles it with the
        // new selection; -1 stands for no row.
        controller_.setSelectedRow(rows.isEmpty() ? -1 : rows.first().row());
        controller_.clickedItemList();
    });

    connect(&controller_, &UDEAppController::listChanged, this, &UDEMainWindow::reloadTables);
    connect(&controller_, &UDEAppController::dictionariesChanged, this, [this] {
        fillDictionaryPopup();
        fillPosPopup();
        toolbar_->setNewMode(controller_.newModeJE());
        validateToolbar();
        showStatus();
    });
    // The controller already knows that its selection is gone, so the flag keeps this from coming
    // back to it as a click.
    connect(&controller_, &UDEAppController::selectionCleared, this, [this] {
        filling_ = true;
        itemList_->clearSelection();
        filling_ = false;
    });
    connect(&controller_, &UDEAppController::tabShown, this, &UDEMainWindow::showTab);
    connect(&controller_, &UDEAppController::paneScrolled, this, &UDEMainWindow::scrollPane);
    connect(&controller_, &UDEAppController::headwordFocused, this, &UDEMainWindow::focusHeadword);
    connect(&controller_, &UDEAppController::entryListFocused, this, [this] { itemList_->setFocus(Qt::OtherFocusReason); });
    connect(&controller_, &UDEAppController::panesChanged, this, &UDEMainWindow::refreshPanes);
    connect(&controller_, &UDEAppController::toolbarChanged, this, &UDEMainWindow::validateToolbar);
    connect(&controller_, &UDEAppController::alertRequested, this, [this](const SyncAlert& a) { showSheet(this, a); });
    connect(&controller_, &UDEAppController::busyChanged, this, &UDEMainWindow::showStatus);
    connect(&controller_, &UDEAppController::wordArrived, this, &UDEMainWindow::bringToFront);

    // The connections bring only later changes, so what the controller holds already is shown by
    // hand. The search field stays off until reloadTables asks whether a query is possible.
    fillDictionaryPopup();
    fillPosPopup();
    querySearch_->setEnabled(false);
    showTab(0);
    validateToolbar();
    resize(900, 720);
}

// The handlers copy the link callbacks, so the caller's Links need not live on, and an empty
// callback makes its item do nothing. Items added through the local helper are recorded by tag for
// validateMenus; the others are not recorded, so they stay enabled.
void UDEMainWindow::buildMenus(const Links& links) {
    QMenu* app = menuBar()->addMenu(QStringLiteral("Vizuzuruz"));
    app->addAction(text("MenuPreferences"), this, [links] { if (links.preferences) links.preferences(); });
    // Through the window's close, which asks about an entry not saved.
    appkit::addQuitItem(*app, text("MenuQuit"), [this] {
        // A close made by code is not spontaneous, so this mark tells closeEvent that the user
        // asked for it.
        userClosing_ = true;
        close();
    });
    QMenu* file = menuBar()->addMenu(text("MenuFile"));
    auto add = [this](QMenu* menu, int tag, const char* key, std::function<void()> action) {
        QAction* item = menu->addAction(text(key));
        item->setData(tag);
        connect(item, &QAction::triggered, this, std::move(action));
        menuItems_[tag] = item;
    };
    add(file, kMenuImport, "MenuImport", [this] { menuImport(); });
    add(file, kMenuExport, "MenuExport", [this] { menuExport(); });
    file->addAction(text("MenuConvert"), this, [links] { if (links.convert) links.convert(); });
    QMenu* dict = menuBar()->addMenu(text("MenuDictionary"));
    add(dict, kMenuNew, "MenuNew", [this] { controller_.menuDict(kMenuNew); });
    add(dict, kMenuEdit, "MenuEdit", [this] { controller_.menuDict(kMenuEdit); });
    add(dict, kMenuSave, "MenuSave", [this] { controller_.menuDict(kMenuSave); });
    add(dict, kMenuDelete, "MenuDelete", [this] { controller_.menuDict(kMenuDelete); });
    dict->addSeparator();
    add(dict, kMenuNewDictionary, "MenuNewDictionary", [this] { newDictionary(); });
    QMenu* help = menuBar()->addMenu(text("MenuHelp"));
    help->addAction(text("MenuHelpItem"), this, [links] { if (links.help) links.help(); });
    help->addAction(text("MenuOrvantide"), this, [links] { if (links.homepage) links.homepage(); });
    help->addAction(text("MenuSupport"), this, [links] { if (links.support) links.support(); });
    // Checks the items again as a menu opens, so that they fit the state of that moment even if no
    // signal came before.
    for (QMenu* menu : {file, dict}) connect(menu, &QMenu::aboutToShow, this, &UDEMainWindow::validateMenus);
}

// Asks the controller about each recorded item by its tag, so a new item in the map needs an
// answer there too.
void UDEMainWindow::validateMenus() {
    for (auto it = menuItems_.begin(); it != menuItems_.end(); ++it) it.value()->setEnabled(controller_.validateMenuItem(it.key()));
}

// Sets buttons and menu items in one go, so the two ways to a command change together. showStatus
// ends with this call, which means that a change of the busy state also updates the commands.
void UDEMainWindow::validateToolbar() {
    toolbar_->validateToolbarNewItem(controller_.canNew());
    toolbar_->validateToolbarEditItem(controller_.canEdit());
    toolbar_->validateToolbarSaveItem(controller_.canSave());
    toolbar_->validateToolbarDeleteItem(controller_.canDelete());
    validateMenus();
}

// Rebuilds the box in the order of the controller's list, so an index in the box is an index in
// that list. chooseDictionary is given that index and relies on this.
void UDEMainWindow::fillDictionaryPopup() {
    dictionaryPopup_->clear();
    for (const UDEDictRecord& d : controller_.dictionaries()) dictionaryPopup_->addItem(d.name(), d.type);
    dictionaryPopup_->setCurrentIndex(controller_.selectedDictionary());
}

// The two directions number their entries differently. With the Japanese-to-English menu "all" is
// 0 and the parts of speech are 100 plus their code; otherwise "all" is 100 and the parts are 0 to
// 6. So 0 means "all" in one and a part of speech in the other, and the filter must be read with
// the direction in mind.
void UDEMainWindow::fillPosPopup() {
    posPopup_->clear();
    if (controller_.jeMenu()) {
        posPopup_->addItem(text("PosAll"), 0);
        for (const auto& pos : kTJPartsOfSpeech) posPopup_->addItem(text(pos.key), 100 + pos.code);
    } else {
        posPopup_->addItem(text("PosAll"), 100);
        for (int code = 0; code <= 6; ++code) posPopup_->addItem(text(ejPartOfSpeechKey(code)), code);
    }
    // findData gives -1 for a filter that is not in this list, and max turns that into 0, the
    // "all" entry.
    posPopup_->setCurrentIndex(std::max(0, posPopup_->findData(controller_.posFilter())));
}

// Shows the controller's entries, selection and dictionary counts again. The flag covers the whole
// refill, since both clearing and selecting rows would otherwise be reported as clicks; an early
// return added in between would have to reset it, or later clicks would be ignored.
void UDEMainWindow::reloadTables() {
    filling_ = true;
    UDEItemArray& items = controller_.itemArray();
    itemList_->setRowCount(items.count());
    // The table owns its items and deletes the old one when a cell is set again, so nothing is
    // freed here.
    for (int row = 0; row < items.count(); ++row)
        for (int c = 0; c < 4; ++c)
            itemList_->setItem(row, c, new QTableWidgetItem(controller_.cellValue(QString::fromLatin1(kItemColumns[c]), row)));
    itemList_->clearSelection();
    // A selected row below 0 means none, and the list then stays without a selection.
    if (controller_.selectedRow() >= 0) itemList_->selectRow(controller_.selectedRow());
    const auto& dicts = controller_.dictRows();
    dictList_->setRowCount(static_cast<int>(dicts.size()));
    for (int row = 0; row < dicts.size(); ++row) {
        dictList_->setItem(row, 0, new QTableWidgetItem(dicts[row].name));
        // A negative count is shown as an ellipsis instead of a number; 0 is shown as 0.
        const QString count = dicts[row].count < 0 ? QStringLiteral("…") : QString::asprintf("%d", dicts[row].count);
        dictList_->setItem(row, 1, new QTableWidgetItem(count));
    }
    querySearch_->setEnabled(controller_.queryEnabled());
    // An unknown tag falls back to the first entry, as in fillPosPopup.
    directionPop_->setCurrentIndex(std::max(0, directionPop_->findData(controller_.directionTag())));
    filling_ = false;
    validateMenus();
    showStatus();
}

// Shows one message by priority: the starting module first, then the lack of dictionaries, then a
// failed module, else nothing. The failure is mentioned only while a dictionary of type 0 is
// selected, so with another type the line stays empty.
void UDEMainWindow::showStatus() {
    const bool busy = controller_.moduleBusy();
    busy_->setVisible(busy);
    if (busy) {
        statusText_->setText(text("ModuleStarting"));
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        if (controller_.dictionaries().isEmpty())
            statusText_->setText(text("NoDictionaryHint"));
        else if (controller_.module().state() == UDEModuleClient::State::Failed && controller_.selectedRecord() &&
                 controller_.selectedType() == 0)
            statusText_->setText(text("ModuleMissing"));
        else
            statusText_->clear();
    }
    validateToolbar();
}

void UDEMainWindow::refreshPanes() {
    for (ControlForm* pane : panes_) pane->refresh();
}

// Looks up the tag by its page, the reverse of showTab; -1 means that no tag belongs to the
// current page.
int UDEMainWindow::shownTab() const { return pageOfTag_.key(itemTab_->currentIndex(), -1); }

void UDEMainWindow::showTab(int tag) {
    // The test keeps an unknown tag from being inserted by the index operator, which would give
    // page 0 and show the wrong pane.
    if (pageOfTag_.contains(tag)) itemTab_->setCurrentIndex(pageOfTag_[tag]);
}

// The two pane classes share no scrolling method, so the cast picks the right one. A tag whose
// pane is of neither class does nothing.
void UDEMainWindow::scrollPane(int tag) {
    if (auto* ej = qobject_cast<EJEntryPane*>(pane(tag)))
        ej->moveTopIteView();
    else if (auto* je = qobject_cast<TJEntryPane*>(pane(tag)))
        je->moveTopView();
}

// Passes this window along, and the pane takes the focus only if it belongs to it.
void UDEMainWindow::focusHeadword(int tag) {
    if (auto* ej = qobject_cast<EJEntryPane*>(pane(tag)))
        ej->makeFirstResponderOriginalField(this);
    else if (auto* je = qobject_cast<TJEntryPane*>(pane(tag)))
        je->makeFirstResponderMidashiField(this);
}

// Set on the stack, the font is inherited by the panes inside it, while the lists and the filter
// row keep theirs.
void UDEMainWindow::setEntryFont(const QFont& font) { itemTab_->setFont(font); }

// open() returns at once and the path arrives later through fileSelected. A cancelled panel sends
// no path, so nothing is imported, and it deletes itself in either case.
void UDEMainWindow::menuImport() {
    auto* panel = new QFileDialog(this, text("MenuImport"), QDir::homePath(), QStringLiteral("XML (*.xml)"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::fileSelected, &controller_, &UDEAppController::procImportFile);
    panel->open();
}

void UDEMainWindow::menuExport() {
    auto* panel = new QFileDialog(this, text("MenuExport"), QDir::homePath() + QStringLiteral("/UDExport.xml"),
                                  QStringLiteral("XML (*.xml)"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    // Completes a name typed without an ending, so "words" is saved as "words.xml".
    panel->setDefaultSuffix(QStringLiteral("xml"));
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::fileSelected, &controller_, [this](const QString& path) { controller_.procExportFile(path); });
    panel->open();
}

void UDEMainWindow::closeEvent(QCloseEvent* event) {
    // The user's close (the window's button, the quit command) asks; the end of the
    // application (its quit event, SIGTERM) does not wait for an answer.
    const bool byUser = event->spontaneous() || std::exchange(userClosing_, false);
    // The close is refused first, because the question is answered later. Once the entry is put
    // away, closing_ is set and the window is closed again; that second pass skips the question
    // and reaches the end. If the callback does not run, the window simply stays open.
    if (byUser && !closing_ && controller_.hasUnsavedEntry()) {
        event->ignore();
        controller_.whenEntryPutAway("Save Before Close.", [this] {
            closing_ = true;
            // Queued, so the window closes after the controller's callback has returned and not in
            // the middle of it.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        });
        return;
    }
    // Closing the window ends the application.
    event->accept();
    // Queued as well, so this close event is finished before the application leaves its event
    // loop.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void UDEMainWindow::bringToFront() {
    // Takes away only the minimized bit, so a maximized window comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Opens the sheet without waiting and returns it while it is still open. It deletes itself on
// closing, so the pointer must not be kept beyond that.
QDialog* UDEMainWindow::newDictionary() {
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("newDictionarySheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(text("NewDictionaryTitle"));
    auto* column = new QVBoxLayout(sheet);
    auto* about = new QLabel(text("NewDictionaryText"), sheet);
    about->setWordWrap(true);
    column->addWidget(about);
    auto* name = new QLineEdit(sheet);
    name->setObjectName(QStringLiteral("newDictionaryName"));
    name->setMaxLength(30);
    column->addWidget(name);
    auto* problem = new QLabel(sheet);
    problem->setObjectName(QStringLiteral("newDictionaryProblem"));
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: #b00000"));
    // Takes no room in the sheet until a name has been refused.
    problem->hide();
    column->addWidget(problem);
    auto* je = new QLabel(text("NewDictionaryJEText"), sheet);
    je->setWordWrap(true);
    column->addWidget(je);
    auto* buttons = new QDialogButtonBox(sheet);
    QPushButton* make = buttons->addButton(text("NewDictionaryCreate"), QDialogButtonBox::AcceptRole);
    make->setObjectName(QStringLiteral("newDictionaryCreate"));
    buttons->addButton(text("Cancel"), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    // The accept button is not tied straight to the sheet's accept: createDictionary runs first
    // and answers a string key if it refuses the name. An empty answer means success, and only
    // then does the sheet close.
    connect(buttons, &QDialogButtonBox::accepted, sheet, [this, sheet, name, problem] {
        // A name that cannot be used keeps the sheet open and says why.
        if (const auto key = controller_.createDictionary(name->text())) {
            QString why = strings_(*key);
            // arg is called only when the text has a place for the name, as Qt logs a warning
            // otherwise. The name is shown trimmed, so " abc " appears as "abc".
            if (why.contains(QLatin1String("%1"))) why = why.arg(name->text().trimmed());
            problem->setText(why);
            problem->show();
            name->setFocus(Qt::OtherFocusReason);
            return;
        }
        sheet->accept();
    });
    sheet->setMinimumWidth(420);
    sheet->open();
    name->setFocus(Qt::OtherFocusReason);
    return sheet;
}

}  // namespace vizuzuruz
