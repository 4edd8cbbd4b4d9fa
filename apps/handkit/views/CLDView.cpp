/*
 * Builds the calendar tool's widgets and ties them to the controller, which holds the state. What
 * the user picks, types or clicks goes to the controller, and its signals bring the view back to
 * read the new values: calendarChanged leads to showCalendar, drawerChanged to showDrawer. The
 * view keeps no copy of the date or the drawer's contents. Writing those values into the widgets
 * must not look like user input, or each update would call the controller again.
 */
#include "apps/handkit/views/CLDView.h"

#include "apps/handkit/core/CLDControll.h"
#include "apps/handkit/views/HandkitAlert.h"
#include "apps/handkit/views/cTableView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace handkit {

namespace {

// For text that is shown but not typed; unlike a disabled field, it still lets the user select and
// copy.
QLineEdit* readOnlyField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    return field;
}

}  // namespace

// The controller is held by reference and must outlive the view. The widgets come first, then the
// connections, then a first fill by hand, since no signal has yet reported the controller's
// present state.
CLDView::CLDView(CLDControll& controller, Localizer localize, const std::filesystem::path& images, QWidget* parent)
    : QWidget(parent), controller_(controller), localize_(std::move(localize)) {
    countryPopup_ = new QComboBox(this);
    countryPopup_->addItems(controller_.countryTitles());
    countryPopup_->setIconSize(QSize(30, 20));
    // Flag i goes to menu item i, so countryTitles must list the countries in the order of
    // kCalendarCountries.
    for (std::size_t i = 0; i < kCalendarCountries.size(); ++i) {
        // A flag that is not there leaves its item without an image.
        const QIcon flag(QString::fromStdString((images / (std::string(kCalendarCountries[i].imageName) + ".png")).string()));
        // An icon made from a file name is not null even when the file is missing, so the test is
        // whether it offers a size.
        if (!flag.availableSizes().isEmpty())
            countryPopup_->setItemIcon(static_cast<int>(i), flag);
    }
    yearPopup_ = new QComboBox(this);
    // Filled once; showCalendar later moves only the selection, so the titles are not read again.
    yearPopup_->addItems(controller_.yearTitles());
    monthPopup_ = new QComboBox(this);
    // Months 1 to 12 land on indexes 0 to 11, so picking March sends 2 to setMonthIndex.
    for (int month = 1; month <= 12; ++month)
        monthPopup_->addItem(controller_.makeLocalizeMonth(month, true));
    auto* todayButton = new QPushButton(localize_(QStringLiteral("Today")), this);

    jMonthNameField_ = new QLabel(this);
    eMonthNameField_ = new QLabel(this);
    jYearNameField_ = new QLabel(this);
    QFont big = jMonthNameField_->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    jMonthNameField_->setFont(big);

    calendarTable_ = new cTableView(this);
    summaryField_ = new QLabel(this);
    summaryField_->setObjectName(QStringLiteral("selectedDay"));
    summaryField_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    infoDrawer_ = new QFrame(this);
    infoDrawer_->setFrameShape(QFrame::StyledPanel);
    infoDrawer_->setFixedWidth(230);
    ipDateField_ = readOnlyField(infoDrawer_);
    ipAmericaField_ = readOnlyField(infoDrawer_);
    ipEnglishField_ = readOnlyField(infoDrawer_);
    ipPresetField_ = readOnlyField(infoDrawer_);
    ipUserField_ = new QPlainTextEdit(infoDrawer_);
    ipAddButton_ = new QPushButton(localize_(QStringLiteral("ipAdd")), infoDrawer_);
    ipEditButton_ = new QPushButton(localize_(QStringLiteral("ipEdit")), infoDrawer_);
    ipDeleteButton_ = new QPushButton(localize_(QStringLiteral("ipDelete")), infoDrawer_);
    auto* drawerLayout = new QVBoxLayout(infoDrawer_);
    drawerLayout->addWidget(ipDateField_);
    drawerLayout->addWidget(ipAmericaField_);
    drawerLayout->addWidget(ipEnglishField_);
    drawerLayout->addWidget(new QLabel(localize_(QStringLiteral("presetLabel")), infoDrawer_));
    drawerLayout->addWidget(ipPresetField_);
    drawerLayout->addWidget(new QLabel(localize_(QStringLiteral("userLabel")), infoDrawer_));
    drawerLayout->addWidget(ipUserField_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ipAddButton_);
    buttons->addWidget(ipEditButton_);
    buttons->addWidget(ipDeleteButton_);
    drawerLayout->addLayout(buttons);

    auto* menus = new QHBoxLayout;
    menus->addWidget(countryPopup_);
    menus->addWidget(yearPopup_);
    menus->addWidget(monthPopup_);
    menus->addStretch();
    menus->addWidget(todayButton);
    auto* labels = new QHBoxLayout;
    labels->addWidget(jMonthNameField_);
    labels->addWidget(eMonthNameField_);
    labels->addStretch();
    labels->addWidget(jYearNameField_);
    auto* calendarColumn = new QVBoxLayout;
    calendarColumn->addLayout(menus);
    calendarColumn->addLayout(labels);
    calendarColumn->addWidget(calendarTable_, 1);
    calendarColumn->addWidget(summaryField_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(calendarColumn, 1);
    layout->addWidget(infoDrawer_);

    // A combo box emits activated only when the user chooses an item, so the setCurrentIndex calls
    // in showCalendar do not come back here as new choices.
    connect(countryPopup_, &QComboBox::activated, this, [this](int index) { controller_.setCountryIndex(index); });
    connect(yearPopup_, &QComboBox::activated, this, [this](int index) { controller_.setYearIndex(index); });
    connect(monthPopup_, &QComboBox::activated, this, [this](int index) { controller_.setMonthIndex(index); });
    connect(todayButton, &QPushButton::clicked, this, [this] { controller_.showToday(); });
    // textChanged also fires when the program sets the text, which is why showDrawer blocks the
    // field's signals while it writes.
    connect(ipUserField_, &QPlainTextEdit::textChanged, this,
            [this] { controller_.setUserText(ipUserField_->toPlainText()); });
    connect(ipAddButton_, &QPushButton::clicked, this, [this] { controller_.ipAdd(); });
    connect(ipEditButton_, &QPushButton::clicked, this, [this] { controller_.ipEdit(); });
    connect(ipDeleteButton_, &QPushButton::clicked, this, [this] { controller_.ipDelete(); });

    connect(&controller_, &CLDControll::calendarChanged, this, &CLDView::showCalendar);
    connect(&controller_, &CLDControll::drawerChanged, this, &CLDView::showDrawer);
    connect(&controller_, &CLDControll::focusUserField, this, [this] { ipUserField_->setFocus(); });
    connect(&controller_, &CLDControll::alertRequested, this,
            [this](const QString& header, const QString& message, const QString& button) {
                showAlert(this, localize_, header, message, button);
            });

    // The table needs its controller before showCalendar asks it to reload.
    calendarTable_->setController(&controller_);
    showCalendar();
    showDrawer();
}

// Runs after each calendarChanged and once from the constructor. It reads everything afresh, so it
// need not know what changed.
void CLDView::showCalendar() {
    countryPopup_->setCurrentIndex(controller_.countryIndex());
    yearPopup_->setCurrentIndex(controller_.yearIndex());
    monthPopup_->setCurrentIndex(controller_.monthIndex());
    jMonthNameField_->setText(controller_.jMonthName());
    eMonthNameField_->setText(controller_.eMonthName());
    jYearNameField_->setText(controller_.jYearName());
    calendarTable_->reload();
}

// Copies the controller's drawer state into the widgets. The summary below the grid is filled here
// too, although it lies outside the drawer and stays visible when the drawer is closed.
void CLDView::showDrawer() {
    const CalendarDrawer& drawer = controller_.drawer();
    infoDrawer_->setVisible(drawer.open);
    ipAmericaField_->setText(drawer.americaText);
    ipEnglishField_->setText(drawer.englishText);
    ipDateField_->setText(drawer.dateText);
    ipPresetField_->setText(drawer.presetText);
    summaryField_->setText(drawer.summaryText);
    // Replacing the text would move the cursor to the start and drop the undo history. While the
    // user types, the controller may already hold the same text, and then the field is left alone.
    if (ipUserField_->toPlainText() != drawer.userText) {
        // Without this, setPlainText would send the text back to setUserText as though the user
        // had typed it.
        const QSignalBlocker quiet(ipUserField_);
        ipUserField_->setPlainText(drawer.userText);
    }
    ipUserField_->setReadOnly(!drawer.userEditable);
    ipAddButton_->setEnabled(drawer.addEnabled);
    ipEditButton_->setEnabled(drawer.editEnabled);
    ipDeleteButton_->setEnabled(drawer.deleteEnabled);
}

}  // namespace handkit
