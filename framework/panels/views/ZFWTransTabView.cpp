/*
 * Builds two radio groups whose button ids are the model's tags, so a click passes its id straight
 * to the model and showState finds the button to check by the tag the model returns. The model
 * holds the state; the widgets are set from it after construction, after loading and after a
 * change of translation kind.
 */
#include "framework/panels/views/ZFWTransTabView.h"

#include "framework/services/FrameworkResources.h"
#include "framework/services/ZelkoPath.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
QString localized(const char* key) { return hesperonLocalizedStringOrKey(QLatin1String(key)); }
}  // namespace

ZFWTransTabView::ZFWTransTabView(const QRect& frame, QWidget* parent) : ZFWBaseTabView(frame, parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 18, 24, 18);
    radioTrans_ = new QButtonGroup(this);
    radioMode_ = new QButtonGroup(this);
    const auto radio = [&](QButtonGroup* group, const QString& title, int tag, int row, int column) {
        auto* button = new QRadioButton(title);
        // The group's name and the tag form the object name: tag 2 in radioTrans_ gives
        // "radioTrans2".
        button->setObjectName(QStringLiteral("%1%2").arg(group == radioTrans_ ? "radioTrans" : "radioMode").arg(tag));
        group->addButton(button, tag);
        grid->addWidget(button, row, column);
    };
    // How typed text is translated: in the quick panel, in the server-translation panel ("text
    // translation") or in the translation editor; and the quick panel's layout.
    radio(radioTrans_, localized("ZFWTransQuick"), 0, 0, 0);
    radio(radioTrans_, localized("ZFWTransText"), 1, 1, 0);
    radio(radioTrans_, localized("ZFWTransEditor"), 2, 2, 0);
    radio(radioMode_, localized("ZFWTransUpDown"), 0, 0, 1);
    radio(radioMode_, localized("ZFWTransSideBySide"), 1, 1, 1);
    fieldMode_ = new QLabel(localized("ZFWTransModeText"));
    fieldMode_->setObjectName(QStringLiteral("fieldMode"));
    fieldMode_->setWordWrap(true);
    grid->addWidget(fieldMode_, 3, 0, 1, 2);
    buttonManager_ = new QPushButton(localized("ZFWTransStyles"));
    buttonManager_->setObjectName(QStringLiteral("buttonManager"));
    grid->addWidget(buttonManager_, 4, 0, Qt::AlignLeft);
    grid->setRowStretch(5, 1);

    connect(radioTrans_, &QButtonGroup::idClicked, this, [this](int tag) {
        model_.selectedTrans(tag);
        // The model must have the new tag first, because showState asks it again whether the mode
        // radios are enabled.
        showState();
    });
    connect(radioMode_, &QButtonGroup::idClicked, this, [this](int tag) { model_.selectedMode(tag); });
    connect(buttonManager_, &QPushButton::clicked, this, [] { ZFWTransTabModel::clickedZM(); });
    showState();
}

void ZFWTransTabView::loadPreferences() {
    model_.loadPreferences();
    // Type 1 replaces the two texts set in the constructor; with another type they stay as built.
    if (zelkoType() == 1) {
        fieldMode_->setText(localized("ModeMessage"));
        buttonManager_->setText(localized("Fashioner"));
    }
    showState();
}

void ZFWTransTabView::showState() {
    // setChecked emits no idClicked, so showing the state does not write it back to the model. A
    // tag without a button gives null and leaves the group as it was.
    if (QAbstractButton* b = radioTrans_->button(model_.transTag())) b->setChecked(true);
    if (QAbstractButton* b = radioMode_->button(model_.modeTag())) b->setChecked(true);
    for (QAbstractButton* b : radioMode_->buttons()) b->setEnabled(model_.modeEnabled());
}
