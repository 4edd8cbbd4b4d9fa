/*
 * Shows the rows of techDicController as three tick-box tables and passes ticks, deletions and new
 * names back to it; the lists themselves stay in the model. One index, kind 0 to 2, picks the tab,
 * table, title and model list alike, while callers of prepare() count pages from 1. prepare() sets
 * texts, tables and buttons for a direction and has to run before the window is shown, as
 * openList() does. A new dictionary goes through newUD(), the name sheet and
 * newDicOKButtonAction(), and the sheet's finished signal gives the result to the model. After any
 * change of the model's rows, reloadTable() rebuilds the table concerned.
 */
#include "apps/manager/views/TechDicWindow.h"

#include "apps/manager/views/ManagerAlerts.h"

#include "framework/services/ZelkoPath.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace manager {

// Builds the widgets once, with empty tables; titles and rows come with prepare(). The model is
// held by reference and must outlive the window.
TechDicWindow::TechDicWindow(techDicController& model, ManagerResources resources, QWidget* parent)
    : QDialog(parent), model_(model), resources_(std::move(resources)) {
    setObjectName(QStringLiteral("techDicWindow"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget;
    const char* tabKeys[] = {"TechTab", "UserTab", "TMATab"};
    for (int kind = 0; kind < 3; ++kind) {
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        titles_[std::size_t(kind)] = new QLabel;
        pageLayout->addWidget(titles_[std::size_t(kind)]);
        auto* table = new QTableWidget(0, 2);
        table->setObjectName(QStringLiteral("table%1").arg(kind));
        table->horizontalHeader()->setVisible(false);
        table->verticalHeader()->setVisible(false);
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        table->horizontalHeader()->setStretchLastSection(true);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // itemChanged comes for changes made by code as well as for the user's clicks. filling_
        // tells them apart: without it, reloadTable() would write every tick it sets back into the
        // model. Column 1 holds the name and is ignored.
        connect(table, &QTableWidget::itemChanged, this, [this, kind](QTableWidgetItem* item) {
            if (!filling_ && item->column() == 0)
                model_.setChecked(kind, item->row(), item->checkState() == Qt::Checked);
        });
        pageLayout->addWidget(table);
        tables_[std::size_t(kind)] = table;
        tabs_->addTab(page, resources_.text(QString::fromLatin1(tabKeys[kind])));
    }
    layout->addWidget(tabs_);

    auto* row = new QHBoxLayout;
    openFolderButton_ = new QPushButton(resources_.text(QStringLiteral("OpenFolder")));
    removeFileButton_ = new QPushButton(resources_.text(QStringLiteral("RemoveFile")));
    auto* newUDButton = new QPushButton(resources_.text(QStringLiteral("NewUD")));
    auto* newTMAButton = new QPushButton(resources_.text(QStringLiteral("NewTMA")));
    row->addWidget(openFolderButton_);
    row->addWidget(removeFileButton_);
    row->addStretch(1);
    row->addWidget(newUDButton);
    row->addWidget(newTMAButton);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    // With no action set, OK simply closes the window. An action that answers false leaves it open
    // with its ticks as they are.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!okAction_ || okAction_()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The tags are those of newUD(): 2 for a user dictionary, 3 for a memory. They are one higher
    // than the kind of the table concerned.
    connect(newUDButton, &QPushButton::clicked, this, [this] { newUD(2); });
    connect(newTMAButton, &QPushButton::clicked, this, [this] { newUD(3); });
    connect(removeFileButton_, &QPushButton::clicked, this, &TechDicWindow::removeFileAction);
    connect(openFolderButton_, &QPushButton::clicked, this, [this] { model_.openFolder(tabs_->currentIndex()); });
    resize(520, 420);

    // The sheet that names a new dictionary.
    newDicWindow_ = new QDialog(this);
    newDicWindow_->setObjectName(QStringLiteral("newDicWindow"));
    newDicWindow_->setWindowModality(Qt::WindowModal);
    auto* grid = new QGridLayout(newDicWindow_);
    newDicTitleField_ = new QLabel;
    newDicNameField_ = new QLineEdit;
    newDicFolderTitleField_ = new QLabel;
    newDicFolderNameField_ = new QLabel;
    grid->addWidget(newDicTitleField_, 0, 0, 1, 2);
    grid->addWidget(newDicNameField_, 1, 0, 1, 2);
    grid->addWidget(newDicFolderTitleField_, 2, 0);
    grid->addWidget(newDicFolderNameField_, 2, 1);
    auto* sheetButtons = new QDialogButtonBox;
    QPushButton* create = sheetButtons->addButton(resources_.text(QStringLiteral("Create")), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = sheetButtons->addButton(resources_.text(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    grid->addWidget(sheetButtons, 3, 0, 1, 2);
    // Create is wired to the check and not to accept(), so a refused name leaves the sheet open
    // for correction.
    connect(create, &QPushButton::clicked, this, &TechDicWindow::newDicOKButtonAction);
    connect(cancel, &QPushButton::clicked, newDicWindow_, [this] { newDicWindow_->done(0); });
    // The one place where the model learns how the sheet ended: 1 from newDicOKButtonAction(), 0
    // from Cancel. Escape also arrives here as 0, because QDialog rejects on it.
    connect(newDicWindow_, &QDialog::finished, this, [this](int code) { model_.sheetDidEnd(code); });
    newDicWindow_->resize(440, 150);
}

// Rebuilds the table from the model's current rows. setItem() hands the new items to the table,
// which deletes the ones they replace, and a smaller row count drops the surplus rows with their
// items.
void TechDicWindow::reloadTable(int kind) {
    QTableWidget* table = tables_[std::size_t(kind)];
    // Has to be set before the first item goes in and cleared after the last, since the
    // itemChanged handler relies on it.
    filling_ = true;
    const QList<ListRow>& rows = model_.rows(kind);
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* tick = new QTableWidgetItem;
        // The flags leave out ItemIsEditable: the tick can be changed, the cell's text cannot.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(rows[r].checked ? Qt::Checked : Qt::Unchecked);
        table->setItem(r, 0, tick);
        auto* name = new QTableWidgetItem(model_.displayName(rows[r].name));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(r, 1, name);
    }
    filling_ = false;
}

// Brings the window to a direction and page without showing it. The page is clamped to 1..3 and
// becomes a tab index by subtracting one: page 2 opens tab 1, while page 0 counts as 1 and page 7
// as 3.
void TechDicWindow::prepare(bool english, int page) {
    page = std::clamp(page, 1, 3);
    setWindowTitle(resources_.text(techDicController::windowTitleKey(english, page)));
    for (QLabel* t : titles_) t->setText(resources_.text(english ? QStringLiteral("EJName") : QStringLiteral("JEName")));
    tabs_->setCurrentIndex(page - 1);
    for (int kind = 0; kind < 3; ++kind) {
        reloadTable(kind);
        tables_[std::size_t(kind)]->scrollToTop();
    }
    // The two buttons exclude each other: the folder button belongs to English-to-Japanese, the
    // delete button to Japanese-to-English.
    openFolderButton_->setVisible(english);
    removeFileButton_->setVisible(!english);
    model_.setIsEJ(english);
}

// Blocks until the window is closed and returns QDialog's code, 1 for OK and 0 for Cancel. The
// modality is set before exec() because it takes effect when a window is shown.
int TechDicWindow::openList(bool english, int page) {
    prepare(english, page);
    setWindowModality(Qt::ApplicationModal);
    const int code = exec();
    hide();
    return code;
}

// The model gets the tag first, then is asked for the texts that go with it. The three keys come
// as title, folder name, folder caption, which is not the order of the fields in the grid. open()
// returns at once; the outcome follows through the finished signal.
void TechDicWindow::newUD(int tag) {
    model_.newUD(tag);
    newDicNameField_->clear();
    const auto keys = model_.sheetTextKeys();
    newDicTitleField_->setText(resources_.text(keys[0]));
    newDicFolderNameField_->setText(resources_.text(keys[1]));
    newDicFolderTitleField_->setText(resources_.text(keys[2]));
    newDicWindow_->open();
}

void TechDicWindow::newDicOKButtonAction() {
    QString name = newDicNameField_->text();
    const std::optional<NameAlert> alert = model_.checkNewName(name);
    // Written back before the alert, so that the field shows the name as the check left it,
    // whether it passed or not.
    newDicNameField_->setText(name);
    if (alert) {
        runNameAlert(this, resources_, *alert);
        return;
    }
    // Closing with 1 emits finished, which passes the code on to the model's sheetDidEnd().
    newDicWindow_->done(1);
}

// Works on the user-dictionary table (kind 1) whichever tab is in front. A table can keep a
// current row while nothing is selected, so both are tested before the question is asked.
void TechDicWindow::removeFileAction() {
    QTableWidget* table = tables_[1];
    const int row = table->currentRow();
    if (row < 0 || table->selectedItems().isEmpty()) return;
    auto* box = new QMessageBox(this);
    box->setText(resources_.text(QStringLiteral("JEUserDeleteTitle")));
    box->setInformativeText(resources_.text(QStringLiteral("JEUserDeleteContents")));
    QPushButton* yes = box->addButton(resources_.text(QStringLiteral("AlertYes")), QMessageBox::AcceptRole);
    box->addButton(resources_.text(QStringLiteral("AlertNo")), QMessageBox::RejectRole);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The row is captured when the question opens; the window-modal box keeps the user from
    // changing the table until it is answered. The table is reloaded after the deletion because
    // the rows below it move up by one.
    connect(box, &QMessageBox::buttonClicked, this, [this, yes, row](QAbstractButton* b) {
        if (b != yes) return;
        model_.removeUserDictionary(row);
        reloadTable(1);
    });
    box->open();
}

// The table is refreshed before the alert, which blocks in exec(), so the new entry is already
// listed behind it. The beep and the alert appear when the model answers true.
void TechDicWindow::setCreatedDictionary(const QString& name, int kind) {
    const bool editorRuns = model_.setCreatedDictionary(name, kind);
    reloadTable(kind);
    if (editorRuns) {
        QApplication::beep();
        makeAlert(this, resources_.text(QStringLiteral("isLaunchingUDAlertHeader")),
                  resources_.text(QStringLiteral("isLaunchingUDAlertContents")), resources_.text(QStringLiteral("AlertClose")))
            ->exec();
    }
}

}  // namespace manager
