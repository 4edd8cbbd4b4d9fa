/*
 * Shows a small frameless window under the panel and forwards its input to the controller's quick
 * web controller. The address goes over at every change, so a translation button or Return only
 * has to name the kind of translation. The text colour is read back from that controller whenever
 * the button is painted. Opening and closing follow the application controller's signals, and both
 * report the new state to it.
 */
#include "apps/launcher/views/ZMWebDrawer.h"

#include "apps/launcher/core/ZMAppController.h"
#include "apps/launcher/views/ZMImages.h"

#include "platform/appkit/WindowPlacement.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr QSize kContentSize{300, 40};

// An invalid colour becomes black, so that the button and the colour dialog have something to
// start from.
QColor toQColor(const ZelkoColor& c) {
    return c.isValid() ? QColor::fromRgbF(c.redF(), c.greenF(), c.blueF(), c.alphaF()) : QColor(Qt::black);
}
}  // namespace

ZMWebDrawer::ZMWebDrawer(ZMAppController& controller, const ZMImages& images, QWidget* panel)
    : QWidget(panel, Qt::Tool | Qt::FramelessWindowHint), controller_(controller), panel_(panel) {
    setObjectName(QStringLiteral("webDrawer"));
    resize(kContentSize);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    // No browser here lets us read the page it shows: the user names the page.
    address_ = new QLineEdit(this);
    address_->setObjectName(QStringLiteral("webAddress"));
    address_->setPlaceholderText(controller.localized(QStringLiteral("WebAddressPlaceholder")));
    address_->setToolTip(controller.localized(QStringLiteral("WebAddressTip")));
    address_->setClearButtonEnabled(true);
    address_->setMinimumWidth(160);
    row->addWidget(address_, 1);
    modeButton_ = new QButtonGroup(this);
    // The position in this table is the number doTranslate gets: J is 0, EJ is 1 and HL is 2.
    // Return sends 0 as well, so a new order here would change what the buttons and the key do.
    const struct {
        const char* image;
        const char* label;
        const char* tipKey;
    } segments[] = {{"TranslateJ", "J", "TranslateJTip"}, {"TranslateEJ", "EJ", "TranslateEJTip"}, {"TranslateHL", "HL", "TranslateHLTip"}};
    int index = 0;
    for (const auto& s : segments) {
        auto* button = new QPushButton(QString::fromLatin1(s.label), this);
        const QString image = QString::fromLatin1(s.image);
        if (images.has(image)) {
            // An image replaces the label, unscaled, and brings its tool tip.
            button->setText(QString());
            button->setIcon(images.icon(image));
            button->setIconSize(QSize(24, 24));
            button->setToolTip(controller.localized(QString::fromLatin1(s.tipKey)));
        }
        // The id is given explicitly because QButtonGroup would otherwise hand out negative ones.
        modeButton_->addButton(button, index++);
        row->addWidget(button);
    }
    fontColor_ = new QPushButton(this);
    fontColor_->setObjectName(QStringLiteral("fontColor"));
    fontColor_->setFixedSize(40, 24);
    row->addWidget(fontColor_);
    showColor();

    connect(address_, &QLineEdit::textChanged, this,
            [this](const QString& text) { controller_.quickWebController().setAddress(text); });
    connect(modeButton_, &QButtonGroup::idClicked, this,
            [this](int segment) { controller_.quickWebController().doTranslate(segment); });
    // Return translates the page into Japanese, as the first button does.
    connect(address_, &QLineEdit::returnPressed, this, [this] { controller_.quickWebController().doTranslate(0); });
    connect(fontColor_, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(toQColor(controller_.quickWebController().fontColor()), this);
        // A cancelled dialog answers with an invalid colour, and the old one stays.
        if (!chosen.isValid()) return;
        controller_.quickWebController().setFontColor(
            ZelkoColor::fromRgbF(chosen.redF(), chosen.greenF(), chosen.blueF(), chosen.alphaF()));
        controller_.quickWebController().setColorWTHelper();
        showColor();
    });
    connect(&controller_, &ZMAppController::openDrawer, this, &ZMWebDrawer::openDrawer);
    connect(&controller_, &ZMAppController::closeDrawer, this, &ZMWebDrawer::closeDrawer);
}

// name() gives the form #rrggbb without the alpha, so a half-transparent red is shown on the
// button as plain #ff0000.
void ZMWebDrawer::showColor() {
    fontColor_->setStyleSheet(
        QStringLiteral("background-color: %1;").arg(toQColor(controller_.quickWebController().fontColor()).name()));
}

void ZMWebDrawer::openDrawer() {
    // The colour may have been changed while the drawer was closed.
    showColor();
    const QRect frame = panel_->frameGeometry();
    // As wide as the panel, so that a long address stays readable.
    const int width = std::max(kContentSize.width(), frame.width());
    // A panel narrower than the drawer gets it centred: with a panel 240 wide at left 500, the
    // width is 300 and the left edge 500 + (240 - 300) / 2 = 470. For a wider panel the term is
    // zero. QRect's bottom() is the last row inside the frame, so one more pixel puts the drawer
    // right below it.
    appkit::placeWindow(*this, QRect(frame.left() + (frame.width() - width) / 2, frame.bottom() + 1, width,
                                     kContentSize.height()));
    show();
    controller_.setDrawerState(2);
}

void ZMWebDrawer::closeDrawer() {
    hide();
    controller_.drawerDidClose();
}
