/*
 * Builds the converter tool and keeps it in step with its controller, which does the converting
 * and holds the rates. Edits, menu choices and clicks are passed on at once; the controller
 * answers with changed, which runs showResults, or drawerChanged, which runs showDrawer. Both read
 * the whole state again and write it into the widgets. The connections use signals that Qt emits
 * for user actions only, so these writes do not return to the controller. Rows are matched by
 * index throughout: categories, units, results and rates.
 */
#include "apps/handkit/views/CVTView.h"

#include "apps/handkit/core/CVTControll.h"
#include "apps/handkit/views/HandkitAlert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace handkit {

namespace {

// An entry's position is the category index exchanged with the controller, so the order must match
// the controller's. The array has a fixed size, and a name left out would be a null pointer.
const char* const kCategoryNameKeys[kCategoryCount] = {"cvtLength", "cvtArea", "cvtCapacity",
                                                       "cvtWeight", "cvtCurrency", "cvtTemperature"};
// Label k stands beside rate field k, which reports to the controller as number k. The last, at
// index 6, is the user's own currency.
const char* const kRateLabelKeys[kRateFieldCount] = {"USD", "CAD", "AUD", "EUR", "GBP", "KRW", "cvtUserCurrency"};

// Setting a line edit's text moves its cursor to the end and clears its undo history, so a field
// that already shows the text is not touched. This lets the user go on typing in the middle of a
// number while updates arrive.
void setTextQuietly(QLineEdit* field, const QString& text) {
    if (field->text() != text)
        field->setText(text);
}

}  // namespace

// The controller is held by reference and must outlive the view. The unit menu and all the values
// stay empty until the two calls at the end, which show the controller's present state.
CVTView::CVTView(CVTControll& controller, Localizer localize, QWidget* parent)
    : QWidget(parent), controller_(controller), localize_(std::move(localize)) {
    inputField_ = new QLineEdit(this);
    inputField_->setAlignment(Qt::AlignRight);
    categoryPopup_ = new QComboBox(this);
    for (const char* key : kCategoryNameKeys)
        categoryPopup_->addItem(localize_(QString::fromLatin1(key)));
    unitPopup_ = new QComboBox(this);
    unitPopup_->setMinimumWidth(140);
    auto* convertButton = new QPushButton(localize_(QStringLiteral("cvtConvert")), this);
    indexCheck_ = new QCheckBox(localize_(QStringLiteral("cvtIndex")), this);
    auto* drawerButton = new QPushButton(localize_(QStringLiteral("cvtRates")), this);
    userField_ = new QLabel(this);

    auto* top = new QHBoxLayout;
    top->addWidget(inputField_, 1);
    top->addWidget(unitPopup_);
    top->addWidget(convertButton);
    auto* options = new QHBoxLayout;
    options->addWidget(categoryPopup_);
    options->addWidget(indexCheck_);
    options->addStretch();
    options->addWidget(userField_);
    options->addWidget(drawerButton);

    auto* grid = new QGridLayout;
    // One row for each possible result, the value on the left and its unit on the right.
    // showResults hides the rows that a category does not use.
    for (int k = 0; k < kResultFieldCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        unitLabels_[i] = new QLabel(this);
        unitLabels_[i]->setMinimumWidth(140);
        results_[i] = new QLineEdit(this);
        results_[i]->setReadOnly(true);
        results_[i]->setAlignment(Qt::AlignRight);
        grid->addWidget(results_[i], k, 0);
        grid->addWidget(unitLabels_[i], k, 1);
    }
    auto* main = new QVBoxLayout;
    main->addLayout(top);
    main->addLayout(options);
    main->addLayout(grid);
    main->addStretch();

    drawer_ = new QFrame(this);
    drawer_->setFrameShape(QFrame::StyledPanel);
    drawer_->setFixedWidth(250);
    auto* rates = new QGridLayout(drawer_);
    // Each lambda copies k, so every field keeps its own row number after the loop. Each edit goes
    // out through setRateField, and Return or the loss of focus then reports that editing has
    // ended.
    for (int k = 0; k < kRateFieldCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        rateFields_[i] = new QLineEdit(drawer_);
        rateFields_[i]->setAlignment(Qt::AlignRight);
        rates->addWidget(new QLabel(localize_(QString::fromLatin1(kRateLabelKeys[k])), drawer_), k, 0);
        rates->addWidget(rateFields_[i], k, 1);
        connect(rateFields_[i], &QLineEdit::textEdited, this, [this, k](const QString& text) { controller_.setRateField(k, text); });
        connect(rateFields_[i], &QLineEdit::editingFinished, this, [this, k] { controller_.userTextDidEndEditing(k); });
    }
    userRateCheck_ = new QCheckBox(localize_(QStringLiteral("cvtUseUserCurrency")), drawer_);
    userUnitField_ = new QLineEdit(drawer_);
    userCountryField_ = new QLineEdit(drawer_);
    urlField_ = new QLineEdit(drawer_);
    auto* getRateButton = new QPushButton(localize_(QStringLiteral("cvtGetRate")), drawer_);
    auto* getRate2Button = new QPushButton(localize_(QStringLiteral("cvtGetRateByScript")), drawer_);
    auto* goURLButton = new QPushButton(localize_(QStringLiteral("cvtGoURL")), drawer_);
    okButton_ = new QPushButton(localize_(QStringLiteral("OK")), drawer_);
    // Counts the rows below the rates. Where two widgets share a row, only the second call
    // advances it. After rate rows 0 to 6 come the check box at 7, unit 8, country 9, rate buttons
    // 10, address 11 and OK at 12, which leaves 13 for the stretch.
    int row = kRateFieldCount;
    rates->addWidget(userRateCheck_, row++, 0, 1, 2);
    rates->addWidget(new QLabel(localize_(QStringLiteral("cvtUserUnit")), drawer_), row, 0);
    rates->addWidget(userUnitField_, row++, 1);
    rates->addWidget(new QLabel(localize_(QStringLiteral("cvtUserCountry")), drawer_), row, 0);
    rates->addWidget(userCountryField_, row++, 1);
    rates->addWidget(getRateButton, row, 0);
    rates->addWidget(getRate2Button, row++, 1);
    // The scheme is only a label, so it is not part of the text that setURLField receives.
    rates->addWidget(new QLabel(QStringLiteral("http://"), drawer_), row, 0);
    rates->addWidget(urlField_, row++, 1);
    rates->addWidget(goURLButton, row, 0);
    rates->addWidget(okButton_, row++, 1);
    rates->setRowStretch(row, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addWidget(drawer_);

    // textEdited is emitted for the user's edits but not for setText, so setTextQuietly needs no
    // signal blocker.
    connect(inputField_, &QLineEdit::textEdited, this, [this](const QString& text) { controller_.setInputText(text); });
    connect(inputField_, &QLineEdit::returnPressed, this, [this] { controller_.doConvert(); });
    connect(convertButton, &QPushButton::clicked, this, [this] { controller_.doConvert(); });
    connect(categoryPopup_, &QComboBox::activated, this, [this](int index) { controller_.changeCategory(index); });
    connect(unitPopup_, &QComboBox::activated, this, [this](int index) { controller_.changeUnit(index); });
    // clicked, unlike toggled, is not emitted by setChecked, so showResults can set the box
    // without calling checkIndexBox.
    connect(indexCheck_, &QCheckBox::clicked, this, [this](bool on) { controller_.checkIndexBox(on); });
    connect(drawerButton, &QPushButton::clicked, this, [this] { controller_.openDrawer(); });
    connect(userRateCheck_, &QCheckBox::clicked, this, [this](bool on) { controller_.checkUserBox(on); });
    connect(userUnitField_, &QLineEdit::textEdited, this, [this](const QString& text) { controller_.setUserUnitField(text); });
    // The tags tell the controller which field was left; the rate fields pass their index for the
    // same purpose.
    connect(userUnitField_, &QLineEdit::editingFinished, this, [this] { controller_.userTextDidEndEditing(kUserUnitTag); });
    connect(userCountryField_, &QLineEdit::textEdited, this, [this](const QString& text) { controller_.setUserCountryField(text); });
    connect(userCountryField_, &QLineEdit::editingFinished, this, [this] { controller_.userTextDidEndEditing(kUserCountryTag); });
    connect(urlField_, &QLineEdit::textEdited, this, [this](const QString& text) { controller_.setURLField(text); });
    connect(urlField_, &QLineEdit::editingFinished, this, [this] { controller_.userTextDidEndEditing(kURLTag); });
    connect(getRateButton, &QPushButton::clicked, this, [this] { controller_.getRate(); });
    connect(goURLButton, &QPushButton::clicked, this, [this] { controller_.goURL(); });
    connect(okButton_, &QPushButton::clicked, this, [this] { controller_.OKAction(); });
    // This button does not call the controller: the view passes the click on as its own signal,
    // for its owner to act on.
    connect(getRate2Button, &QPushButton::clicked, this, &CVTView::rateProgramRequested);

    connect(&controller_, &CVTControll::changed, this, &CVTView::showResults);
    connect(&controller_, &CVTControll::drawerChanged, this, &CVTView::showDrawer);
    connect(&controller_, &CVTControll::alertRequested, this,
            [this](const QString& header, const QString& message, const QString& button) {
                showAlert(this, localize_, header, message, button);
            });
    showResults();
    showDrawer();
}

// Rewrites the input, menus and results from the controller, whichever of them changed. The unit
// menu is brought up to date before its index is set, since the index refers to the new list.
void CVTView::showResults() {
    setTextQuietly(inputField_, controller_.inputText());
    categoryPopup_->setCurrentIndex(controller_.categoryIndex());
    const QStringList units = controller_.unitNames();
    // The menu is rebuilt only when the list differs in length or in its last name, so the lists
    // of two categories must differ in one of these. An empty new list against a filled menu
    // already differs in length, so last() is not called on an empty list.
    if (unitPopup_->count() != units.size() ||
        (unitPopup_->count() > 0 && unitPopup_->itemText(unitPopup_->count() - 1) != units.last())) {
        // Clearing and refilling moves the current index to -1 and then to 0; these passing values
        // are kept from listeners.
        const QSignalBlocker quiet(unitPopup_);
        unitPopup_->clear();
        unitPopup_->addItems(units);
    }
    unitPopup_->setCurrentIndex(controller_.unitIndex());
    indexCheck_->setChecked(controller_.isUseIndex());
    userField_->setText(controller_.userField());
    for (int k = 0; k < kResultFieldCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const QString& result = controller_.results()[i];
        results_[i]->setText(result);
        results_[i]->setVisible(!result.isEmpty());
        // The length is tested first, so units[k] is not read past its end. With three units, rows
        // 3 to 9 get no name, and a row with an empty result gets none either.
        unitLabels_[i]->setText(k < units.size() && !result.isEmpty() ? units[k] : QString());
    }
}

// Shows or hides the drawer and fills it even while it is closed, so it is up to date when it
// opens.
void CVTView::showDrawer() {
    const RateDrawer& drawer = controller_.drawer();
    drawer_->setVisible(drawer.open);
    for (std::size_t i = 0; i < rateFields_.size(); ++i)
        setTextQuietly(rateFields_[i], drawer.rateFields[i]);
    // Index 6 is the user's currency. Its rate, unit and country are enabled together by one flag.
    rateFields_[6]->setEnabled(drawer.userFieldsEnabled);
    userRateCheck_->setChecked(drawer.userRateCheck);
    setTextQuietly(userUnitField_, drawer.userUnitField);
    setTextQuietly(userCountryField_, drawer.userCountryField);
    userUnitField_->setEnabled(drawer.userFieldsEnabled);
    userCountryField_->setEnabled(drawer.userFieldsEnabled);
    setTextQuietly(urlField_, drawer.urlField);
    okButton_->setEnabled(drawer.okEnabled);
}

}  // namespace handkit
