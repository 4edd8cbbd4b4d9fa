/*
 * Builds the preferences form in the constructor and then keeps it in step with the controller. A
 * click or choice goes straight to the controller; its valuesChanged signal leads to showValues,
 * which reads the values back and writes them into the controls. Colour wells and check boxes sit
 * in maps keyed by the controller's tags, so a loop refreshes each group. The controller is held
 * by reference and must outlive its use here.
 */
#include "apps/ruvarodevuzi/views/ZEPrefWindow.h"

#include "apps/ruvarodevuzi/core/ZEPrefController.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An invalid colour leaves the well unfilled with a dashed edge. A valid one is written alpha
// first: red at alpha 128 becomes #80ff0000.
void paintWell(QPushButton& well, const QColor& color) {
    well.setStyleSheet(color.isValid() ? QStringLiteral("background-color: %1; border: 1px solid gray;").arg(color.name(QColor::HexArgb))
                                       : QStringLiteral("border: 1px dashed gray;"));
}

}  // namespace

ZEPrefWindow::ZEPrefWindow(ZEPrefController& controller, const std::function<QString(const QString&)>& localize,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), controller_(controller) {
    // Captures localize by reference, so it may run only during the constructor and must not be
    // captured by a connected slot. An empty function gives empty labels, where calling it would
    // throw.
    auto text = [&localize](const char* key) { return localize ? localize(QString::fromLatin1(key)) : QString(); };
    setWindowTitle(text("PrefTitle"));
    auto* column = new QVBoxLayout(this);

    auto* display = new QGroupBox(text("PrefDisplay"), this);
    auto* form = new QFormLayout(display);
    // Puts the new label into the member passed as field, where showValues finds it. The slot
    // takes tag by value because it runs long after this call. The widgets start under the display
    // box; the print font's row moves to the print box when its layout is added there.
    auto fontRow = [&](int tag, QLabel*& field) {
        auto* row = new QHBoxLayout;
        field = new QLabel(display);
        field->setFrameShape(QFrame::StyledPanel);
        auto* button = new QPushButton(text("PrefSelectFont"), display);
        connect(button, &QPushButton::clicked, this, [this, tag] { chooseFont(tag); });
        row->addWidget(field, 1);
        row->addWidget(button);
        return row;
    };
    form->addRow(text("PrefSentenceFont"), fontRow(0, displayFont_));
    auto well = [&](int tag, const char* key, QFormLayout* into, QWidget* owner) {
        auto* button = new QPushButton(owner);
        button->setFixedSize(44, 20);
        connect(button, &QPushButton::clicked, this, [this, tag] { chooseColor(tag); });
        wells_[tag] = button;
        into->addRow(text(key), button);
    };
    well(ZEPrefController::NormalColor, "PrefNormalColor", form, display);
    well(ZEPrefController::AlternateColor, "PrefAlternateColor", form, display);
    well(ZEPrefController::TmaColor, "PrefTmaColor", form, display);
    column->addWidget(display);

    auto* source = new QGroupBox(text("PrefSourceColoring"), this);
    auto* sourceForm = new QFormLayout(source);
    sourceSwitch_ = new QCheckBox(text("PrefSourceSwitch"), source);
    // clicked comes from the user's click and not from setChecked, so the refresh in showValues
    // does not call the controller back. The boxes below depend on the same.
    connect(sourceSwitch_, &QCheckBox::clicked, this, [this](bool on) { controller_.setSourceSwitch(on); });
    sourceTarget_ = new QComboBox(source);
    sourceTarget_->addItem(text("PrefTargetAll"), 0);
    sourceTarget_->addItem(text("PrefTargetCurrent"), 1);
    connect(sourceTarget_, &QComboBox::activated, this,
            [this](int index) { controller_.targetSourceSelect(sourceTarget_->itemData(index).toInt()); });
    sourceForm->addRow(sourceSwitch_, sourceTarget_);
    well(ZEPrefController::OneTechColor, "PrefOneTechColor", sourceForm, source);
    well(ZEPrefController::MultiTechColor, "PrefMultiTechColor", sourceForm, source);
    well(ZEPrefController::UserColor, "PrefUserColor", sourceForm, source);
    column->addWidget(source);

    auto* behaviour = new QGroupBox(text("PrefBehaviour"), this);
    auto* boxes = new QVBoxLayout(behaviour);
    const std::pair<ZEPrefController::Switch, const char*> switchKeys[] = {
        {ZEPrefController::UseTMA, "PrefUseTMA"},
        {ZEPrefController::OpenAltWordDrawer, "PrefOpenAltWordDrawer"},
        {ZEPrefController::SelectionRangeTranslate, "PrefSelectionRangeTranslate"},
        {ZEPrefController::AutoConfirmSwitch, "PrefAutoConfirmSwitch"},
        {ZEPrefController::DisplayHeader, "PrefDisplayHeader"},
    };
    for (const auto& [which, key] : switchKeys) {
        auto* box = new QCheckBox(text(key), behaviour);
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        const ZEPrefController::Switch s = which;
        connect(box, &QCheckBox::clicked, this, [this, s](bool on) { controller_.setSwitch(s, on); });
        switches_[which] = box;
        boxes->addWidget(box);
    }
    column->addWidget(behaviour);

    auto* print = new QGroupBox(text("PrefPrint"), this);
    auto* printForm = new QFormLayout(print);
    printForm->addRow(text("PrefPrintFont"), fontRow(1, printFont_));
    column->addWidget(print);

    auto* reset = new QPushButton(text("PrefReset"), this);
    connect(reset, &QPushButton::clicked, &controller_, &ZEPrefController::resetPreferences);
    column->addWidget(reset, 0, Qt::AlignRight);

    // Must stay last: showValues uses the labels, the switch and the combo box without null
    // checks. The direct call fills the form once; later refreshes come through the signal.
    connect(&controller_, &ZEPrefController::valuesChanged, this, &ZEPrefWindow::showValues);
    showValues();
}

void ZEPrefWindow::showValues() {
    displayFont_->setText(ZEPrefController::fontDescription(controller_.sentenceFont()));
    printFont_->setText(ZEPrefController::fontDescription(controller_.printFontInfo()));
    for (auto& [tag, button] : wells_) paintWell(*button, controller_.colorForTag(tag));
    for (auto& [which, box] : switches_) box->setChecked(controller_.switchState(ZEPrefController::Switch(which)));
    sourceSwitch_->setChecked(controller_.sourceSwitch());
    sourceTarget_->setEnabled(controller_.sourceTargetEnabled());
    // findData gives -1 for a tag that no entry carries; the first entry is shown then, as index
    // -1 would leave the box blank.
    const int index = sourceTarget_->findData(controller_.sourceTargetTag());
    sourceTarget_->setCurrentIndex(index >= 0 ? index : 0);
}

void ZEPrefWindow::showPreference() {
    show();
    raise();
    activateWindow();
}

void ZEPrefWindow::chooseColor(int tag) {
    const QColor color = QColorDialog::getColor(controller_.colorForTag(tag), this, QString(),
                                                QColorDialog::ShowAlphaChannel);
    if (color.isValid()) controller_.changedColor(tag, color);
}

void ZEPrefWindow::chooseFont(int tag) {
    // changeFont takes only the font, so the tag has to reach the controller first. It is sent
    // even if the dialog is then cancelled; the font changes only on OK.
    controller_.changedFont(tag);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, tag == 0 ? controller_.sentenceFont() : controller_.printFontInfo(), this);
    if (ok) controller_.changeFont(font);
}
