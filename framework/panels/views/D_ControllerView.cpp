/*
 * Builds the literature-search form in code and ties each control to PubMedSearchControllerFW,
 * which holds the actual state. User actions are passed to that form object; its formChanged and
 * candidatesChanged signals bring showForm and showCandidates to copy the state back into the
 * widgets. The controls are connected through signals that only user actions raise, such as
 * activated, clicked and textEdited, so refreshing the widgets does not call the form again.
 * buildView must have made all the widgets before either refresh runs.
 */
#include "framework/panels/views/D_ControllerView.h"

#include "framework/panels/views/PanelWidgets.h"
#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoApplet.h"
#include "framework/services/ZelkoPath.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

using Form = PubMedSearchControllerFW;

QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }

QColor toQColor(const ZelkoColor& c) { return QColor::fromRgbF(c.redF(), c.greenF(), c.blueF(), c.alphaF()); }

void paintSwatch(QPushButton& button, const ZelkoColor& colour) {
    // name() yields #rrggbb without the alpha, so red at half opacity (1, 0, 0, 0.5) is still
    // shown as solid #ff0000.
    button.setStyleSheet(QStringLiteral("background-color: %1").arg(toQColor(colour).name()));
}

}  // namespace

D_ControllerView::~D_ControllerView() {
    // Deletes the widget only while it has no parent; otherwise the parent does it. If it is
    // already destroyed, the QPointer reads null.
    if (myView_ && !myView_->parent()) delete myView_.data();
}

QLineEdit* D_ControllerView::field(Form::Field field) const {
    // showForm uses the result without a null check, so a field added to its list needs a case
    // here too.
    switch (field) {
        case Form::JournalField: return journalTextField_;
        case Form::YearField: return pYear_;
        case Form::VolumeField: return pVolume_;
        case Form::IssueField: return pIssue_;
        case Form::AuthorField: return authorName_;
        case Form::WordsField: return titleWords_;
    }
    return nullptr;
}

void D_ControllerView::buildView(const QRect& frame) {
    // The form object has to exist by now, since its menus and current choices are read while the
    // widgets are made.
    Form& form = *pubmedSearch();
    myView_ = new QWidget;
    myView_->setObjectName(QStringLiteral("literatureSearchPanel"));
    myView_->resize(frame.size());
    auto* layout = new QVBoxLayout(myView_);
    layout->setContentsMargins(6, 6, 6, 6);

    // Most widgets below are created without a parent; they get one when their layout joins the
    // layout of myView_.
    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(new QLabel(localized("SiteTitle")));
    sitePopup_ = new QComboBox;
    sitePopup_->setObjectName(QStringLiteral("sitePopup"));
    // Each entry carries its site tag as item data, so handlers and showForm work with tags and do
    // not depend on the order of the menu.
    for (int tag : form.siteTags()) sitePopup_->addItem(Form::siteTitle(tag), tag);
    QObject::connect(sitePopup_, &QComboBox::activated, this,
                     [this](int index) { pubmedSearch()->selectSite(sitePopup_->itemData(index).toInt()); });
    siteRow->addWidget(sitePopup_, 1);
    layout->addLayout(siteRow);

    // The journal controls share one container, so showForm can hide them together with their
    // labels.
    journalGroup_ = new QWidget;
    auto* journal = new QFormLayout(journalGroup_);
    journal->setContentsMargins(0, 0, 0, 0);
    journalPopup_ = new QComboBox;
    journalPopup_->setObjectName(QStringLiteral("journalPopup"));
    auto* journals = new QStandardItemModel(journalPopup_);
    for (const Form::JournalItem& item : form.journalMenu()) {
        auto* row = new QStandardItem(item.title);
        // UserRole is the default role of itemData() and findData(), which is how the handler
        // below and showForm find the tag.
        row->setData(item.tag, Qt::UserRole);
        // This role and text are how QComboBox marks its own separators, so the row is drawn as a
        // line. Disabling it keeps it from being chosen.
        if (item.separator) row->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole), row->setEnabled(false);
        journals->appendRow(row);
    }
    journalPopup_->setModel(journals);
    QObject::connect(journalPopup_, &QComboBox::activated, this,
                     [this](int index) { pubmedSearch()->selectJournal(journalPopup_->itemData(index).toInt()); });
    journal->addRow(localized("JournalSelectTitle"), journalPopup_);
    // edit is a reference to the member pointer, so each call fills in that member. The inner
    // lambda copies tag, because the parameters are gone by the time the signal fires.
    const auto addField = [this, journal](QLineEdit*& edit, Form::Field tag, const char* label, const char* name) {
        edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        QObject::connect(edit, &QLineEdit::textEdited, this,
                         [this, tag](const QString& text) { pubmedSearch()->controlTextDidChange(tag, text); });
        journal->addRow(localized(label), edit);
    };
    addField(journalTextField_, Form::JournalField, "JournalInputTitle", "journalTextField");
    addField(pYear_, Form::YearField, "YearTitle", "pYear");
    addField(pVolume_, Form::VolumeField, "VolumeTitle", "pVolume");
    addField(pIssue_, Form::IssueField, "IssueTitle", "pIssue");
    addField(authorName_, Form::AuthorField, "AuthorTitle", "authorName");
    auto* authorRow = new QHBoxLayout;
    firstAuthor_ = new QCheckBox(localized("FirstAuthorTitle"));
    firstAuthor_->setObjectName(QStringLiteral("firstAuthor"));
    lastAuthor_ = new QCheckBox(localized("LastAuthorTitle"));
    lastAuthor_->setObjectName(QStringLiteral("lastAuthor"));
    QObject::connect(firstAuthor_, &QCheckBox::clicked, this, [this](bool on) { pubmedSearch()->changeFirstAuthor(on); });
    QObject::connect(lastAuthor_, &QCheckBox::clicked, this, [this](bool on) { pubmedSearch()->changeLastAuthor(on); });
    authorRow->addWidget(firstAuthor_);
    authorRow->addWidget(lastAuthor_);
    authorRow->addStretch();
    // The empty label lines the two boxes up under the fields, not under the titles.
    journal->addRow(QString(), authorRow);
    layout->addWidget(journalGroup_);

    auto* wordsRow = new QHBoxLayout;
    titleWords_ = new QLineEdit;
    titleWords_->setObjectName(QStringLiteral("titleWords"));
    titleWords_->setPlaceholderText(localized("SearchWordsTitle"));
    QObject::connect(titleWords_, &QLineEdit::textEdited, this,
                     [this](const QString& text) { pubmedSearch()->controlTextDidChange(Form::WordsField, text); });
    QObject::connect(titleWords_, &QLineEdit::returnPressed, this, [this] { pubmedSearch()->goSearch(); });
    wordsRow->addWidget(titleWords_, 1);
    translateWordButton_ = new QPushButton(localized("TranslateWordTitle"));
    translateWordButton_->setObjectName(QStringLiteral("translateWordButton"));
    QObject::connect(translateWordButton_, &QPushButton::clicked, this, [this] { pubmedSearch()->translateWord(); });
    wordsRow->addWidget(translateWordButton_);
    layout->addLayout(wordsRow);

    // The view does not own its model, so myView_ is made the parent and deletes it.
    wordArray_ = new QStringListModel(myView_);
    wordsList_ = new QListView;
    wordsList_->setObjectName(QStringLiteral("wordsList"));
    wordsList_->setModel(wordArray_);
    wordsList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QObject::connect(wordsList_, &QListView::clicked, this,
                     [this](const QModelIndex& index) { pubmedSearch()->selectCandidate(index.row()); });
    layout->addWidget(wordsList_, 1);

    autoTranslate_ = new QCheckBox(localized("AutoTranslationTitle"));
    autoTranslate_->setObjectName(QStringLiteral("autoTranslate"));
    QObject::connect(autoTranslate_, &QCheckBox::clicked, this, [this](bool on) { pubmedSearch()->changeAutoTranslation(on); });
    layout->addWidget(autoTranslate_);

    targetBrowserBox_ = new QWidget;
    targetBrowserBox_->setObjectName(QStringLiteral("targetBrowser"));
    auto* browserRow = new QHBoxLayout(targetBrowserBox_);
    browserRow->setContentsMargins(0, 0, 0, 0);
    targetBrowser_ = new QButtonGroup(targetBrowserBox_);
    const char* rows[] = {"TargetBrowserApplet", "TargetBrowserOuter"};
    for (int row = 0; row < 2; ++row) {
        auto* radio = new QRadioButton(localized(rows[row]));
        // The ids 0 and 1 are the same values the form uses for its target browser.
        targetBrowser_->addButton(radio, row);
        browserRow->addWidget(radio);
    }
    // The suite's browser is offered only where it is installed; the user's browser then.
    if (!zelkoAppletInstalled(ZELKO_APPLET_SB)) {
        targetBrowser_->button(0)->hide();
        // Has to come before the setChecked below, which reads the choice back from the form; a
        // choice left at 0 would check the hidden button. That value must be 0 or 1, as button()
        // returns null for other ids.
        if (form.selectedTargetBrowser() == 0) pubmedSearch()->setTargetBrowser(1);
    }
    targetBrowser_->button(form.selectedTargetBrowser())->setChecked(true);
    QObject::connect(targetBrowser_, &QButtonGroup::idClicked, this, [this](int row) { pubmedSearch()->setTargetBrowser(row); });
    browserRow->addSpacing(12);
    browserRow->addWidget(new QLabel(localized("ResultColorTitle")));
    resultColor_ = new QPushButton;
    resultColor_->setObjectName(QStringLiteral("resultColor"));
    resultColor_->setFixedSize(36, 20);
    QObject::connect(resultColor_, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(toQColor(pubmedSearch()->resultColor()), myView_);
        // Cancelling the colour dialog yields an invalid colour, and the old one stays.
        if (!chosen.isValid()) return;
        pubmedSearch()->changeColor(ZelkoColor::fromRgbF(chosen.redF(), chosen.greenF(), chosen.blueF(), chosen.alphaF()));
        // Painted from the form and not from the chosen colour, so the swatch shows what the form
        // actually holds.
        paintSwatch(*resultColor_, pubmedSearch()->resultColor());
    });
    browserRow->addWidget(resultColor_);
    browserRow->addStretch();
    layout->addWidget(targetBrowserBox_);

    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(localized("ClearTitle"));
    clear->setObjectName(QStringLiteral("clearButton"));
    QObject::connect(clear, &QPushButton::clicked, this, [this] { pubmedSearch()->doClear(); });
    auto* search = new QPushButton(localized("SearchTitle"));
    search->setObjectName(QStringLiteral("searchButton"));
    search->setDefault(true);
    QObject::connect(search, &QPushButton::clicked, this, [this] { pubmedSearch()->goSearch(); });
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(search);
    layout->addLayout(buttons);

    // Connected only now, because showForm touches widgets from all the sections above. A
    // formChanged raised during the build, for instance by setTargetBrowser, is therefore not
    // heard, and the closing showForm call does the first fill.
    QObject::connect(&form, &Form::formChanged, this, &D_ControllerView::showForm);
    QObject::connect(&form, &Form::candidatesChanged, this, &D_ControllerView::showCandidates);
    QObject::connect(&form, &Form::serverBusy, this, [this] { showServerBusy(myView_); });
    QObject::connect(&form, &Form::askingCandidatesChanged, this, [this](bool asking) { showAsking(myView_, asking); });
    showForm();
}

void D_ControllerView::showForm() {
    const Form& form = *pubmedSearch();
    // findData answers -1 for a tag that is not in the menu, and setCurrentIndex(-1) then shows no
    // choice.
    sitePopup_->setCurrentIndex(sitePopup_->findData(form.selectedSite()));
    journalPopup_->setCurrentIndex(journalPopup_->findData(form.selectedJournal()));
    // A field is written only when its text differs. A formChanged that follows the user's own
    // typing thus leaves the cursor in place, where setText would send it to the end.
    for (auto tag : {Form::JournalField, Form::YearField, Form::VolumeField, Form::IssueField, Form::AuthorField,
                     Form::WordsField})
        if (QLineEdit* edit = field(tag); edit->text() != form.fieldText(tag)) edit->setText(form.fieldText(tag));
    firstAuthor_->setChecked(form.firstAuthor());
    lastAuthor_->setChecked(form.lastAuthor());
    autoTranslate_->setChecked(form.autoTranslate());
    translateWordButton_->setEnabled(form.translateWordEnabled());
    // Greying out and hiding are separate: this disables the single controls, while the group
    // below vanishes as a whole.
    for (QWidget* w : std::initializer_list<QWidget*>{journalPopup_, journalTextField_, pYear_, pVolume_, pIssue_,
                                                      authorName_, firstAuthor_, lastAuthor_})
        w->setEnabled(form.journalParamsEnabled());
    journalGroup_->setVisible(!form.journalGroupsHidden());
    targetBrowserBox_->setVisible(!form.browserControlsHidden());
    paintSwatch(*resultColor_, form.resultColor());
}

void D_ControllerView::showCandidates() {
    // Replacing the list resets the model and drops the selection, so the current row has to be
    // set afterwards. A negative candidate means none, and the list then stays unselected.
    wordArray_->setStringList(pubmedSearch()->wordArray());
    if (pubmedSearch()->selectedCandidate() >= 0)
        wordsList_->setCurrentIndex(wordArray_->index(pubmedSearch()->selectedCandidate()));
}
