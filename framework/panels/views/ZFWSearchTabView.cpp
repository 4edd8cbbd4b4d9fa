/*
 * Shows the stored colour as a button's background and hands a newly chosen one to the model.
 * Loading replaces the member colour when the model has a stored one; otherwise the colour held so
 * far stays, at first the red set in the header. Loading and choosing both end in showColor, which
 * repaints the button from that member.
 */
#include "framework/panels/views/ZFWSearchTabView.h"

#include "framework/panels/ZFWSearchTabModel.h"
#include "framework/services/FrameworkResources.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ZFWSearchTabView::ZFWSearchTabView(const QRect& frame, QWidget* parent) : ZFWBaseTabView(frame, parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->addWidget(new QLabel(hesperonLocalizedStringOrKey(QStringLiteral("ZFWSearchColor"))));
    colorTrans_ = new QPushButton;
    colorTrans_->setObjectName(QStringLiteral("colorTrans"));
    colorTrans_->setFixedSize(52, 26);
    row->addWidget(colorTrans_);
    row->addStretch();
    connect(colorTrans_, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(color_, this);
        // Cancelling the dialog gives an invalid colour, which must not reach the store.
        if (chosen.isValid()) clickedColor(chosen);
    });
    showColor();
}

void ZFWSearchTabView::loadPreferences() {
    if (const auto stored = ZFWSearchTabModel::loadPreferences())
        color_ = QColor::fromRgbF(stored->redF(), stored->greenF(), stored->blueF(), stored->alphaF());
    showColor();
}

bool ZFWSearchTabView::clickedColor(const QColor& color) {
    color_ = color;
    showColor();
    return ZFWSearchTabModel::saveColor(
        ZelkoColor::fromRgbF(float(color.redF()), float(color.greenF()), float(color.blueF()), float(color.alphaF())));
}

void ZFWSearchTabView::showColor() {
    // name() gives #rrggbb, so alpha stays in color_ and goes to the store but does not show here.
    colorTrans_->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #777;").arg(color_.name()));
}
