/*
 * Builds the integration panes and passes the user's clicks on to AddinInstaller, which holds the
 * rows and does the work. The Office and Mail panes share one table class: a tick goes to the
 * installer, and the box is then redrawn from the installer's rows. Texts come from
 * ManagerResources by key, and outcomes appear in a status view owned elsewhere, which may be
 * null. The installer is held by reference and must outlive the panes that use it.
 */
#include "apps/manager/views/AddinPanes.h"

#include "apps/manager/core/ZManagerController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace manager {

namespace {

// A record without the key gives an empty cell instead of an error.
QString textAt(const platform::PlistValue& record, const char* key) {
    return QString::fromStdString(record.stringAt(key).value_or(""));
}

QLabel* wrapped(const QString& text) {
    // Created without a parent; the pane or note owns it once it is added to a layout there.
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// A window with a text and one button that closes it.
QDialog* makeNote(QWidget* parent, const QString& name, const QString& text, const QString& button) {
    auto* note = new QDialog(parent);
    note->setObjectName(name);
    auto* layout = new QVBoxLayout(note);
    layout->addWidget(wrapped(text));
    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton(button, QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    // Accepting only hides the dialog, because it is not set to delete itself on closing. The
    // panes can therefore keep the pointer and show the same note again; the parent deletes it.
    QObject::connect(close, &QPushButton::clicked, note, &QDialog::accept);
    note->resize(400, 130);
    return note;
}

}  // namespace

// The status view is checked before each use, but shownPane is called without a check, so it must
// hold a function.
AddinTable::AddinTable(AddinInstaller& installer, ManagerResources resources, int table, int pane, QTextEdit* status,
                       std::function<int()> shownPane, QWidget* parent)
    : QWidget(parent),
      installer_(installer),
      resources_(std::move(resources)),
      tableTag_(table),
      pane_(pane),
      status_(status),
      shownPane_(std::move(shownPane)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool office = table == AddinInstaller::OfficeTable;
    // The column count also tells reload later whether there is a version to fill in.
    table_ = new QTableWidget(0, office ? 3 : 2);
    table_->setObjectName(office ? QStringLiteral("officeTableView") : QStringLiteral("mailTableView"));
    QStringList headers{resources_.text(QStringLiteral("OfficeTableValue")), resources_.text(QStringLiteral("OfficeTableApp"))};
    if (office) headers << resources_.text(QStringLiteral("OfficeTableVersion"));
    table_->setHorizontalHeaderLabels(headers);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(table_);
    // Qt sends itemChanged for changes made by code as well as by the user. Without the filling_
    // test, filling the table would install or remove add-ins.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == 0) setInstalled(item->row(), item->checkState() == Qt::Checked);
    });
    connect(table_, &QTableWidget::itemSelectionChanged, this, &AddinTable::selectionChanged);
    // The signals are already connected here, so this first fill depends on the guard too.
    reload();
}

void AddinTable::reload() {
    // Covers the selection signal as well, which can come when the row count shrinks.
    filling_ = true;
    const platform::PlistArray& rows = installer_.rows(tableTag_);
    table_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const platform::PlistValue& record = rows[std::size_t(r)];
        auto* tick = new QTableWidgetItem;
        // Setting the flags explicitly leaves out editing, so the cell offers just the box.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(record.booleanAt(kInstallStatus).value_or(false) ? Qt::Checked : Qt::Unchecked);
        // The table takes ownership and deletes the item that was in the cell before.
        table_->setItem(r, 0, tick);
        table_->setItem(r, 1, new QTableWidgetItem(textAt(record, kAppName)));
        if (table_->columnCount() > 2) table_->setItem(r, 2, new QTableWidgetItem(textAt(record, kAppVersion)));
    }
    filling_ = false;
}

void AddinTable::setInstalled(int row, bool on) {
    // The edit may be refused or fail, so the new state is not assumed to be the one clicked.
    const AddinInstaller::Edit edit = installer_.setInstalled(tableTag_, row, on);
    if (edit.beep) QApplication::beep();
    // The box shows what is true now.
    filling_ = true;
    // A row without an item is skipped, which also avoids indexing the installer's rows with it.
    if (QTableWidgetItem* tick = table_->item(row, 0)) {
        const bool installed = installer_.rows(tableTag_)[std::size_t(row)].booleanAt(kInstallStatus).value_or(false);
        tick->setCheckState(installed ? Qt::Checked : Qt::Unchecked);
    }
    // Must be cleared before the row is selected below, or selectionChanged would return early and
    // the installer would not hear of the new row.
    filling_ = false;
    // Written before the selection moves, because selectionChanged runs inside selectRow and may
    // set the text itself.
    if (status_) status_->setPlainText(edit.status);
    // The selection change that follows keeps the edit's text.
    if (table_->currentRow() != row)
        table_->selectRow(row);
    else
        installer_.selectionDidChange(tableTag_, row, 0);
}

void AddinTable::selectionChanged() {
    if (filling_) return;
    // The visible pane is asked for at the moment of the change. No text leaves the status alone,
    // while an empty text would clear it; without a current row, -1 is passed on.
    const std::optional<QString> text = installer_.selectionDidChange(tableTag_, table_->currentRow(), shownPane_());
    if (text && status_) status_->setPlainText(*text);
}

OfficePane::OfficePane(AddinInstaller& installer, ManagerResources resources, QTextEdit* status,
                       std::function<int()> shownPane, QWidget* parent)
    : QWidget(parent), installer_(installer), resources_(std::move(resources)) {
    setObjectName(QStringLiteral("officeAddinView"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped(resources_.text(QStringLiteral("OfficeText"))));
    // The member resources_ is used from here on, since the parameter was moved from.
    table_ = new AddinTable(installer_, resources_, AddinInstaller::OfficeTable, 1, status, std::move(shownPane));
    layout->addWidget(table_, 1);
    auto* tool = new QHBoxLayout;
    tool->addWidget(new QLabel(resources_.text(QStringLiteral("ToolLabel"))));
    toolPopup_ = new QComboBox;
    toolPopup_->setObjectName(QStringLiteral("officeToolPopup"));
    // The order of this list fixes the index that writeOffieTool hands over. Each code is kept as
    // the item's data and its label is looked up as "Tool_" followed by the code.
    for (const QString& code : ZManagerController::gAppCreatorArray())
        toolPopup_->addItem(resources_.text(QStringLiteral("Tool_") + code), code);
    tool->addWidget(toolPopup_, 1);
    layout->addLayout(tool);
    // This signal comes only from a user's choice, so setting the index in code does not write the
    // settings.
    connect(toolPopup_, &QComboBox::activated, this, [this] { writeOffieTool(); });
    auto* buttons = new QHBoxLayout;
    auto* search = new QPushButton(resources_.text(QStringLiteral("SelectOfficeFolderButton")));
    auto* hint = new QPushButton(resources_.text(QStringLiteral("PowerPointButton")));
    buttons->addWidget(search);
    buttons->addStretch(1);
    buttons->addWidget(hint);
    layout->addLayout(buttons);
    powerPoint_ = makeNote(this, QStringLiteral("alertPowerPoint"), resources_.text(QStringLiteral("PowerPointHint")),
                           resources_.text(QStringLiteral("AlertClose")));
    connect(hint, &QPushButton::clicked, this, [this] {
        powerPoint_->show();
        // The note may already be open behind another window, where show alone would not bring it
        // forward.
        powerPoint_->raise();
    });
    connect(search, &QPushButton::clicked, this, [this] {
        auto* panel = new QFileDialog(window(), resources_.text(QStringLiteral("SelectOfficeFolder")));
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly);
        panel->setOption(QFileDialog::DontUseNativeDialog);
        // Each click makes a new dialog, so each has to delete itself when closed.
        panel->setAttribute(Qt::WA_DeleteOnClose);
        // Cancelling sends no fileSelected, so the table and the installer stay as they are.
        connect(panel, &QFileDialog::fileSelected, this, [this](const QString& folder) { selectOfficeFolder(folder); });
        // Returns at once; the choice arrives later through the connection above.
        panel->open();
    });
}

void OfficePane::writeOffieTool() { installer_.writeOffieTool(toolPopup_->currentText(), toolPopup_->currentIndex()); }

int OfficePane::selectOfficeFolder(const QString& folder) {
    const int added = installer_.selectOfficeFolder(folder);
    // The search can change the installer's rows, so the table is filled again before the count is
    // returned.
    table_->reload();
    return added;
}

MailPane::MailPane(AddinInstaller& installer, ManagerResources resources, QTextEdit* status,
                   std::function<int()> shownPane, QWidget* parent, int versionCode)
    : QWidget(parent) {
    setObjectName(QStringLiteral("mailTransView"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped(resources.text(QStringLiteral("MailText"))));
    // Takes a copy of the resources, because the parameter is still needed for the buttons and
    // texts below.
    table_ = new AddinTable(installer, resources, AddinInstaller::MailTable, 2, status, std::move(shownPane));
    layout->addWidget(table_, 1);
    auto* buttons = new QHBoxLayout;
    auto* caution = new QPushButton(resources.text(QStringLiteral("MailCautionButton")));
    buttons->addWidget(caution);
    buttons->addStretch(1);
    // The script menu is switched on in these two of the system's applications.
    utilityButton_ = new QPushButton(resources.text(QStringLiteral("AppleScriptUtilityButton")));
    editorButton_ = new QPushButton(resources.text(QStringLiteral("ScriptEditorButton")));
    buttons->addWidget(utilityButton_);
    buttons->addWidget(editorButton_);
    layout->addLayout(buttons);
    // Captures by value, since the constructor's parameters are gone by the time a button is
    // clicked.
    const auto launch = [resources, status](const QString& application) {
        const QString key = AddinInstaller::launchUtility(application);
        // An empty key means there is nothing to report. Without a status view the beep is left
        // out too.
        if (key.isEmpty() || !status) return;
        QApplication::beep();
        // The application's name fills the placeholder in the text.
        status->setPlainText(resources.text(key).arg(application));
    };
    connect(utilityButton_, &QPushButton::clicked, this, [launch] { launch(QStringLiteral("AppleScript Utility.app")); });
    connect(editorButton_, &QPushButton::clicked, this,
            [launch, versionCode] { launch(AddinInstaller::scriptEditorName(versionCode)); });
    // The caution of the running system: the systems before 10.6 and before 10.10 had their own.
    const QString window = AddinInstaller::mailCautionWindowName(versionCode);
    // The same window name serves as the dialog's object name and selects its text; a name other
    // than the two older ones gets the current text.
    const QString textKey = window == QLatin1String("alertWindow")     ? QStringLiteral("MailCautionTextOld")
                            : window == QLatin1String("alertWindowSL") ? QStringLiteral("MailCautionTextSL")
                                                                       : QStringLiteral("MailCautionText");
    // Only the note for this version code is built, not all three.
    caution_ = makeNote(this, window, resources.text(textKey), resources.text(QStringLiteral("AlertClose")));
    connect(caution, &QPushButton::clicked, this, [this] {
        caution_->show();
        caution_->raise();
    });
}

SafariPane::SafariPane(AddinInstaller& installer, ManagerResources resources, QTextEdit* status, QWidget* parent)
    : QWidget(parent), installer_(installer), resources_(std::move(resources)), status_(status) {
    setObjectName(QStringLiteral("safariView"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped(resources_.text(QStringLiteral("SafariText"))));
    check_ = new QCheckBox(resources_.text(QStringLiteral("SafariCheck")));
    check_->setObjectName(QStringLiteral("safariCheck"));
    layout->addWidget(check_);
    layout->addStretch(1);
    // clicked, unlike toggled, is not sent when code sets the box, so refresh cannot start an
    // installation.
    connect(check_, &QCheckBox::clicked, this, [this](bool on) {
        // The installer answers with the key of a text, not with the text itself.
        const QString key = installer_.checkSafari(on);
        if (status_) status_->setPlainText(resources_.text(key));
    });
    refresh();
}

// Asks the installer anew each time, so call it when the extension may have changed outside this
// pane.
void SafariPane::refresh() { check_->setChecked(installer_.isExtensionInstalled()); }

}  // namespace manager
